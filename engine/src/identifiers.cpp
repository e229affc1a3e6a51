#include "tessarin/identifiers.hpp"

#include <array>
#include <cstring>
#include <string_view>

#include "tessarin/count.hpp"

namespace tessarin {

namespace {

constexpr CountScale unix_milliseconds{unix_epoch, 1, 1000};
constexpr CountScale unix_seconds{unix_epoch, 1, 1};
constexpr CountScale gregorian_reform_ticks{seconds_of_1582_10_15, 1, 10000000};

constexpr char malformed_uuid[] =
    "Error: malformed UUID; it is 32 hexadecimal digits grouped 8-4-4-4-12.";
constexpr char malformed_ulid[] =
    "Error: malformed ULID; it is 26 characters of Crockford's base 32, without I, L, O and U.";
constexpr char malformed_objectid[] = "Error: malformed ObjectId; it is 24 hexadecimal digits.";

// The instant of a count of ticks from the scale's epoch, or false beyond the range.
bool instant_of_ticks(U64 ticks, const CountScale& scale, Instant& instant) {
  CountText count;
  count.whole = ticks;
  U128 units;
  if (!units_of_count(count, scale, units)) return false;
  instant = instant_of_units(units);
  return true;
}

// The whole ticks of the instant since the scale's epoch, when they are in
// [0, 2^bits); false otherwise.
bool ticks_of(const Instant& instant, const CountScale& scale, unsigned bits, U64& ticks) {
  const I128 count = ticks_at(units_since_epoch(instant, scale), scale, 0);
  if (count < 0 || count >= static_cast<I128>(U128{1} << bits)) return false;
  ticks = static_cast<U64>(count);
  return true;
}

constexpr bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Whether the count characters of text are all letters and digits.
bool all_letters_and_digits(const char* text, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (!is_decimal_digit(text[i]) && !is_ascii_letter(text[i])) return false;
  }
  return true;
}

// The value of count hexadecimal digits, or false at a character that is none.
bool hex_value(const char* text, std::size_t count, U64& value) {
  value = 0;
  std::size_t i = 0;
  for (std::uint32_t eight; count - i >= 8; i += 8) {
    if (!detail::read_eight_hex(text + i, eight)) return false;
    value = value << 32 | eight;  // of the first 16 digits, the rest shifted out as before
  }
  for (; i < count; ++i) {
    const unsigned digit = digit_value(text[i]);
    if (digit > 15) return false;
    value = value << 4 | digit;
  }
  return true;
}

char* put_hex(char* out, U64 value, unsigned digits) {
  for (; digits > 0; --digits) *out++ = "0123456789abcdef"[(value >> (4 * (digits - 1))) & 15];
  return out;
}

// ---------------------------------------------------------------- UUIDs

// Whether text begins as a UUID does, 8 and 4 hexadecimal digits each
// followed by a hyphen: no other notation begins so (a year of 8 digits has
// a month of 2 after it), and any other character of the text is then the
// UUID's own fault.
bool has_uuid_beginning(const char* text, std::size_t length) {
  U64 group;
  return length >= 14 && text[8] == '-' && text[13] == '-' && hex_value(text, 8, group) &&
         hex_value(text + 9, 4, group);
}

// The 32 digits of the canonical text as two halves, the hyphens taken
// out; false where a hyphen or a digit is not.
bool canonical_halves(const char* text, U64& high, U64& low) {
  char digits[32];
  std::memcpy(digits, text, 8);
  std::memcpy(digits + 8, text + 9, 4);
  std::memcpy(digits + 12, text + 14, 4);
  std::memcpy(digits + 16, text + 19, 4);
  std::memcpy(digits + 20, text + 24, 12);
  const bool hyphens = text[8] == '-' && text[13] == '-' && text[18] == '-' && text[23] == '-';
  return hyphens && hex_value(digits, 16, high) && hex_value(digits + 16, 16, low);
}

// The time that the UUID of these halves holds.
int read_uuid_halves(U64 high, U64 low, Instant& instant) {
  const unsigned version = static_cast<unsigned>(high >> 12) & 15;
  const bool rfc_variant = (low >> 62) == 2;  // 10 in the top bits
  bool in_range = true;
  switch (rfc_variant ? version : 0) {
    case 7:
      in_range = instant_of_ticks(high >> 16, unix_milliseconds, instant);
      break;
    case 1: {
      const U64 ticks = (high & 0xFFF) << 48 | ((high >> 16) & 0xFFFF) << 32 | high >> 32;
      in_range = instant_of_ticks(ticks, gregorian_reform_ticks, instant);
      break;
    }
    case 6: {
      const U64 ticks = (high >> 32) << 28 | ((high >> 16) & 0xFFFF) << 12 | (high & 0xFFF);
      in_range = instant_of_ticks(ticks, gregorian_reform_ticks, instant);
      break;
    }
    default:
      show_message("Error: this UUID holds no time.");
      return read_rejected;
  }
  if (!in_range) raise_range_error();
  return read_done;
}

int read_canonical_uuid(const char* text, Instant& instant) {
  U64 high, low;
  if (!canonical_halves(text, high, low)) {
    show_message(malformed_uuid);
    return read_rejected;
  }
  return read_uuid_halves(high, low, instant);
}

// The UUID of high's first 64 bits (version included), variant bits 10 and zeros.
char* put_uuid_text(char* out, U64 high) {
  out = put_hex(out, high >> 32, 8);
  *out++ = '-';
  out = put_hex(out, high >> 16, 4);
  *out++ = '-';
  out = put_hex(out, high, 4);
  std::memcpy(out, "-8000-000000000000", 18);
  return out + 18;
}

// ---------------------------------------------------------------- ULIDs

// Crockford's base 32, its digits as ULIDs write them.
constexpr char crockford_digits[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

// Each byte's value as a digit of either case; for none, 32 where it is a
// letter (I, L, O, U) and 64 where it is no letter or digit: one look-up a
// character, where a search of the alphabet took up to 32 comparisons.
constexpr unsigned crockford_letter = 32, crockford_other = 64;
constexpr std::array<unsigned char, 256> crockford_values = [] {
  std::array<unsigned char, 256> values{};
  values.fill(crockford_other);
  for (unsigned c = 'A'; c <= 'Z'; ++c) values[c] = values[c + 32] = crockford_letter;
  for (unsigned char i = 0; i < 32; ++i) {
    const auto digit = static_cast<unsigned char>(crockford_digits[i]);
    values[digit] = i;
    if (digit >= 'A' && digit <= 'Z') values[digit + 32] = i;  // its small letter
  }
  return values;
}();

// The value of a character in either case, or 32.
constexpr unsigned crockford_value(char c) { return crockford_values[static_cast<unsigned char>(c)]; }

// Whether the count characters at text spell lower, in any case.
bool spells_in_any_case(const char* text, std::size_t count, const char* lower) {
  for (std::size_t i = 0; i < count; ++i) {
    if (lower[i] == '\0' || ascii_lower(text[i]) != lower[i]) return false;
  }
  return lower[count] == '\0';
}

// 32 hexadecimal digits without hyphens (Python's uuid.hex, many databases)
// as the canonical text, when their version is one that holds a time (1, 6
// or 7) and their variant RFC 9562's: any other 32 digits are no UUID.
bool canonical_of_hex(const char* text, char (&canonical)[37]) {
  U64 high, low;
  if (!hex_value(text, 16, high) || !hex_value(text + 16, 16, low)) return false;
  const unsigned version = static_cast<unsigned>(high >> 12) & 15;
  if ((version != 1 && version != 6 && version != 7) || (low >> 62) != 2) return false;
  std::size_t from = 0;
  for (std::size_t i = 0; i < 36; ++i) {
    canonical[i] = i == 8 || i == 13 || i == 18 || i == 23 ? '-' : text[from++];
  }
  canonical[36] = '\0';
  return true;
}

}  // namespace

namespace {

// read_uuid for a text that may be a UUID.
[[gnu::flatten, gnu::noinline]] int read_uuid_text(const char* text, std::size_t length,
                                                   Instant& instant) {
  // The canonical text whole, as almost every UUID comes; any other text,
  // or a fault, below.
  if (U64 high, low; length == 36 && canonical_halves(text, high, low)) {
    return read_uuid_halves(high, low, instant);
  }
  // RFC 9562's URN: "urn:uuid:" and the canonical text.
  constexpr std::size_t urn_prefix = 9;
  if (length > urn_prefix && spells_in_any_case(text, urn_prefix, "urn:uuid:")) {
    text += urn_prefix;
    length -= urn_prefix;
    if (!has_uuid_beginning(text, length) || length != 36) {
      show_message(malformed_uuid);
      return read_rejected;
    }
    return read_canonical_uuid(text, instant);
  }
  char canonical[37];
  if (length == 32 && canonical_of_hex(text, canonical)) {
    return read_canonical_uuid(canonical, instant);
  }
  // In braces: the brace and a UUID's beginning, so that a JSON object
  // ("{\"t\":...}", "{\"$oid\":...}") is none.
  const bool braced = text[0] == '{' && has_uuid_beginning(text + 1, length - 1);
  if (!braced && !has_uuid_beginning(text, length)) return read_not_mine;
  if (length != (braced ? 38u : 36u) || (braced && text[37] != '}')) {
    show_message(malformed_uuid);
    return read_rejected;
  }
  return read_canonical_uuid(text + (braced ? 1 : 0), instant);
}

}  // namespace

int read_uuid(const char* text, std::size_t length, Instant& instant) {
  if (length < uuid_claimed_from || length > uuid_claimed_to) return read_not_mine;
  // Every UUID's text is a URN, braced, 32 hexadecimal digits or has its
  // first hyphen at 8: a date ("2026-12-24T04:01:02[Europe/Berlin]",
  // "2026-12-24T04:01:02.345678+01:00") is none at once.
  std::uint32_t first_eight;
  if (text[8] != '-' && text[0] != '{' && (text[0] | 0x20) != 'u' &&
      (length != 32 || !detail::read_eight_hex(text, first_eight))) {
    return read_not_mine;
  }
  return read_uuid_text(text, length, instant);
}

char* put_uuid7(const Instant& instant, char* out) {
  U64 ms;
  if (!ticks_of(instant, unix_milliseconds, 48, ms)) return nullptr;
  return put_uuid_text(out, ms << 16 | 0x7000);
}

char* put_uuid1(const Instant& instant, char* out) {
  U64 ticks;
  if (!ticks_of(instant, gregorian_reform_ticks, 60, ticks)) return nullptr;
  return put_uuid_text(
      out, (ticks & 0xFFFFFFFF) << 32 | ((ticks >> 32) & 0xFFFF) << 16 | 0x1000 | (ticks >> 48));
}

char* put_uuid6(const Instant& instant, char* out) {
  U64 ticks;
  if (!ticks_of(instant, gregorian_reform_ticks, 60, ticks)) return nullptr;
  return put_uuid_text(
      out, (ticks >> 28) << 32 | ((ticks >> 12) & 0xFFFF) << 16 | 0x6000 | (ticks & 0xFFF));
}

[[gnu::flatten]] int read_ulid(const char* text, std::size_t length, Instant& instant) {
  // 26 letters and digits, the first a digit: no other notation is written
  // so, and a number alone has fewer digits.
  if (length != 26 || !is_decimal_digit(text[0])) {
    return read_not_mine;
  }
  // The values of all 26 or-ed: a character of no letter or digit makes
  // the text none, a letter of none a malformed ULID.
  U64 ms = 0;
  unsigned values = 0;
  for (std::size_t i = 0; i < 10; ++i) {
    const unsigned value = crockford_value(text[i]);
    values |= value;
    ms = ms << 5 | (value & 31);
  }
  for (std::size_t i = 10; i < 26; ++i) values |= crockford_value(text[i]);
  if ((values & crockford_other) != 0) return read_not_mine;
  if ((values & crockford_letter) != 0) {
    show_message(malformed_ulid);
    return read_rejected;
  }
  // 0 to 7 first: 48 bits of time.
  if (crockford_value(text[0]) > 7) {
    show_message("Error: a ULID begins with 0 to 7; this one is beyond its 48 bits of time.");
    return read_rejected;
  }
  if (!instant_of_ticks(ms, unix_milliseconds, instant)) raise_range_error();
  return read_done;
}

char* put_ulid(const Instant& instant, char* out) {
  U64 ms;
  if (!ticks_of(instant, unix_milliseconds, 48, ms)) return nullptr;
  for (int i = 9; i >= 0; --i) *out++ = crockford_digits[(ms >> (5 * i)) & 31];
  std::memset(out, '0', 16);
  return out + 16;
}

// What the first 8 digits of a label of 1970 to 2106 are: 2^62's.
constexpr std::string_view label_of_unix_era = "40000000";
constexpr char ambiguous_label[] =
    "Error: 24 hexadecimal digits that begin with 40000000 are a TAI64N label or an ObjectId of "
    "2004-01-10T13:37:04Z; write @ before a label, or ObjectId(\"...\") around an ObjectId.";

bool begins_as_label_of_unix_era(const char* text) {
  for (std::size_t i = 0; i < label_of_unix_era.size(); ++i) {
    if (text[i] != label_of_unix_era[i]) return false;
  }
  return true;
}

[[gnu::flatten]] int read_objectid(const char* text, std::size_t length, Instant& instant) {
  if (length < objectid_claimed_from || length > objectid_claimed_to) return read_not_mine;
  U64 seconds, rest;
  // As the MongoDB shell and drivers write it: ObjectId("..."), ObjectId('...'),
  // new ObjectId("..."), and Extended JSON's {"$oid":"..."}. Whatever is
  // inside is an ObjectId's.
  const auto wrapped = [&text, &length](std::string_view before, std::string_view after) {
    if (length < before.size() + after.size() || std::string_view(text, before.size()) != before ||
        std::string_view(text + length - after.size(), after.size()) != after) {
      return false;
    }
    text += before.size();
    length -= before.size() + after.size();
    return true;
  };
  // Each wrapping by its first character: other texts of these lengths
  // ("filetime:" and 18 digits) are not compared with all six.
  const bool may_be_wrapped = text[0] == 'O' || text[0] == 'n' || text[0] == '{';
  if (may_be_wrapped &&
      (wrapped("ObjectId(\"", "\")") || wrapped("ObjectId('", "')") ||
       wrapped("new ObjectId(\"", "\")") || wrapped("new ObjectId('", "')") ||
       wrapped("{\"$oid\":\"", "\"}") || wrapped("{\"$oid\": \"", "\"}"))) {
    // the inside, judged below
  } else if (length != 24 || !hex_value(text, 8, seconds) ||
             !all_letters_and_digits(text + 8, 16)) {
    return read_not_mine;  // not 8 hexadecimal digits, then 16 letters and digits
  }
  if (length != 24 || !hex_value(text, 8, seconds) || !hex_value(text + 8, 16, rest)) {
    show_message(malformed_objectid);
    return read_rejected;
  }
  if (!may_be_wrapped && begins_as_label_of_unix_era(text)) {
    show_message(ambiguous_label);
    return read_rejected;
  }
  if (!instant_of_ticks(seconds, unix_seconds, instant)) raise_range_error();
  return read_done;
}

char* put_objectid(const Instant& instant, char* out) {
  U64 seconds;
  if (!ticks_of(instant, unix_seconds, 32, seconds)) return nullptr;
  // The one second whose ObjectIds begin as a TAI64N label of 1970 to 2106
  // does: written as the shell writes it, which reads back alone.
  const bool as_label = seconds == 0x40000000;
  if (as_label) out = static_cast<char*>(std::memcpy(out, "ObjectId(\"", 10)) + 10;
  out = put_hex(out, seconds, 8);
  std::memset(out, '0', 16);
  out += 16;
  if (as_label) out = static_cast<char*>(std::memcpy(out, "\")", 2)) + 2;
  return out;
}

// ---------------------------------------------------------------- TAI64

namespace {

// 2^62 + 10: the label of 1970-01-01T00:00:00 Unix time; labels from 2^63
// on are reserved.
constexpr U64 label_of_unix_epoch = (U64{1} << 62) + 10;
constexpr U64 label_end = U64{1} << 63;
constexpr U64 units_per_second = U64{1} << 32;
constexpr char label_fraction_message[] =
    "Error: a TAI64N label's nanoseconds, and a TAI64NA label's attoseconds, are at most 3b9ac9ff "
    "(999999999).";

}  // namespace

namespace {

// read_tai64 for a text of a label's length.
[[gnu::noinline]] int read_tai64_of_length(const char* text, std::size_t length, Instant& instant) {
  const bool at = text[0] == '@';
  const std::size_t digits = length - (at ? 1 : 0);
  if (digits != 16 && digits != 24 && digits != 32) return read_not_mine;
  const char* label = text + (at ? 1 : 0);
  // Without "@": 16 digits of 1970 to 2106 alone; 24 such, ambiguous with
  // an ObjectId; 32 are a UUID's. With it, a label of the range begins
  // with 4 to 7 (from 1970 on, below 2^63) or 3f (before): "@" and other
  // digits are GNU date's seconds.
  if (!at && (digits == 32 || !begins_as_label_of_unix_era(label))) return read_not_mine;
  if (at && (label[0] < '4' || label[0] > '7') && !(label[0] == '3' && (label[1] | 0x20) == 'f')) {
    return read_not_mine;
  }
  U64 seconds, nanoseconds = 0, attoseconds = 0;
  if (!hex_value(label, 16, seconds)) return read_not_mine;
  if ((digits >= 24 && !hex_value(label + 16, 8, nanoseconds)) ||
      (digits == 32 && !hex_value(label + 24, 8, attoseconds))) {
    return read_not_mine;  // an ObjectId's 16 letters and digits, or GNU date's seconds
  }
  if (nanoseconds > 999999999 || attoseconds > 999999999) {
    if (!at) return read_not_mine;
    show_message(label_fraction_message);
    return read_rejected;
  }
  if (!at && digits == 24) {
    show_message(ambiguous_label);
    return read_rejected;
  }
  if (seconds >= label_end) {
    show_message(tai64_range_message);
    return read_rejected;
  }
  // The seconds since the reckoning epoch, in [unix_epoch - 2^62 - 10, 2^62 - 10 + unix_epoch):
  // before the range below 0.
  const I128 since = static_cast<I128>(seconds) - label_of_unix_epoch + unix_epoch;
  if (since < 0) {
    raise_range_error();
    return read_done;
  }
  // The part of a second in 10^-18 s, rounded up to the next 2^-32 s:
  // 2^32 at most, which carries into the seconds.
  const U128 attos = U128{nanoseconds} * 1000000000 + attoseconds;  // < 10^18
  const U128 fraction = (attos * units_per_second + 999999999999999999) / 1000000000000000000;
  instant = instant_of_units((static_cast<U128>(since) << 32) + fraction);
  return read_done;
}

}  // namespace

int read_tai64(const char* text, std::size_t length, Instant& instant) {
  // The texts of other identifiers that it is asked about (a UUID's 36
  // characters) pass in a leaf: a label has 16, 24 or 32 digits, and "@".
  const std::uint64_t label_lengths = (1u << 16) | (1u << 17) | (1u << 24) | (1u << 25) |
                                      (std::uint64_t{1} << 32) | (std::uint64_t{1} << 33);
  if (length >= 64 || ((label_lengths >> length) & 1) == 0) return read_not_mine;
  return read_tai64_of_length(text, length, instant);
}

namespace {

// "@" and the label's 16 digits, then its nanoseconds' 8 where nanoseconds
// is true; nullptr where the label would be 2^63 or more.
char* put_label(const Instant& instant, char* out, bool nanoseconds) {
  if (instant.seconds >= label_end - label_of_unix_epoch + unix_epoch) return nullptr;
  *out++ = '@';
  out = put_hex(out, instant.seconds + (label_of_unix_epoch - unix_epoch), 16);
  if (!nanoseconds) return out;
  return put_hex(out, (U64{instant.fraction} * 1000000000) >> 32, 8);
}

}  // namespace

char* put_tai64(const Instant& instant, char* out) { return put_label(instant, out, false); }
char* put_tai64n(const Instant& instant, char* out) { return put_label(instant, out, true); }

// ---------------------------------------------------------------- KSUIDs

namespace {

constexpr char base62_digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr U64 ksuid_epoch = unix_epoch + 1400000000;  // seconds since the reckoning epoch
constexpr char malformed_ksuid[] =
    "Error: malformed KSUID; it is 27 characters of base 62, at most "
    "aWgEPTl1tmebfsQzFP4bxwgy80V.";

// A KSUID's 160-bit number as its first 21 base-62 digits and its last six:
// number = high * 62^6 + low, high < 62^21 < 2^126, low < 62^6 < 2^36.
constexpr U64 base62_six = U64{62} * 62 * 62 * 62 * 62 * 62;
constexpr U64 base62_ten = base62_six * 62 * 62 * 62 * 62;  // < 2^60
// 2^128 in five limbs of base 62^5 (each < 62^5 < 2^30), the least
// significant first: s * 2^128 is then s times each limb, the carries
// taken to the next, all in 64 bits.
constexpr U64 base62_five = U64{62} * 62 * 62 * 62 * 62;
constexpr auto two_128_in_fives = [] {
  std::array<U64, 5> limbs{};
  U128 rest = ~U128{0};  // 2^128 - 1, then 1 added to the lowest limb
  for (U64& limb : limbs) {
    limb = static_cast<U64>(rest % base62_five);
    rest /= base62_five;
  }
  if (rest != 0 || ++limbs[0] == base62_five) std::abort();  // not a constant
  return limbs;
}();

// The count base-62 digits of value at out, the last at out + count - 1.
void put_base62(char* out, std::uint32_t value, int count) {
  for (int i = count - 1; i >= 0; --i) {
    out[i] = base62_digits[value % 62];
    value /= 62;
  }
}

// Each byte's value as a base-62 digit, or 64 for none (no letter or digit).
constexpr std::array<unsigned char, 256> base62_values = [] {
  std::array<unsigned char, 256> values{};
  values.fill(64);
  for (unsigned char i = 0; i < 62; ++i) values[static_cast<unsigned char>(base62_digits[i])] = i;
  return values;
}();
constexpr unsigned base62_value(char c) { return base62_values[static_cast<unsigned char>(c)]; }

}  // namespace

int read_ksuid(const char* text, std::size_t length, Instant& instant) {
  // Every KSUID begins with 0 to 9, A to Z or a (2^160 - 1 is "aW..."):
  // "u" and digits, say, are a Unix count.
  if (length != 27 || base62_value(text[0]) > 36) return read_not_mine;
  // "U" and digits, and a unit, is a Unix count ("U1766548862345678901234ns"),
  // and "JD" or "MJD" and digits a Julian Day, however far out of range.
  const auto digits_after = [text](std::size_t from) {
    while (from < 27 && is_decimal_digit(text[from])) ++from;
    return from;
  };
  const std::size_t after_u = digits_after(1);
  if (text[0] == 'U' && (after_u == 27 || after_u == 25)) return read_not_mine;
  if ((text[0] == 'J' && text[1] == 'D' && digits_after(2) == 27) ||
      (text[0] == 'M' && text[1] == 'J' && text[2] == 'D' && digits_after(3) == 27)) {
    return read_not_mine;
  }
  // The digits' values or-ed: 64 among them where a character is none.
  unsigned values = 0;
  U64 first = 0;  // the first ten digits, < 62^10 < 2^60
  for (std::size_t i = 0; i < 10; ++i) {
    values |= base62_value(text[i]);
    first = first * 62 + base62_value(text[i]);
  }
  U64 next = 0;  // the next eleven, < 62^11 < 2^66: in 64 bits as ten and one
  for (std::size_t i = 10; i < 20; ++i) {
    values |= base62_value(text[i]);
    next = next * 62 + base62_value(text[i]);
  }
  U64 low = 0;  // the last six, < 62^6
  for (std::size_t i = 21; i < 27; ++i) {
    values |= base62_value(text[i]);
    low = low * 62 + base62_value(text[i]);
  }
  values |= base62_value(text[20]);
  if ((values & 64) != 0) return read_not_mine;
  // The first 21 digits, < 62^21.
  const U128 high = (U128{first} * base62_ten + next) * 62 + base62_value(text[20]);
  // number >> 64, from high's two halves: the lower's product with 62^6 is
  // below 2^100, the upper's (below 2^62) below 2^98.
  const U128 below = U128{static_cast<U64>(high)} * base62_six + low;
  const U128 above = U128{static_cast<U64>(high >> 64)} * base62_six + (below >> 64);
  if (above >> 96 != 0) {  // past 2^160 - 1
    show_message(malformed_ksuid);
    return read_rejected;
  }
  instant = {ksuid_epoch + static_cast<U64>(above >> 64), 0};  // the top 32 bits
  return read_done;
}

char* put_ksuid(const Instant& instant, char* out) {
  if (instant.seconds < ksuid_epoch || instant.seconds - ksuid_epoch > 0xFFFFFFFF) return nullptr;
  // The seconds s in the top 32 bits, the payload zero (the smallest KSUID
  // of the second): s * 2^128, limb by limb in base 62^5, five digits each
  // (s * limb + carry < 2^32 * 2^30 + 2^33), the last carry the first two.
  const U64 s = instant.seconds - ksuid_epoch;
  U64 carry = 0;
  for (int limb = 0; limb < 5; ++limb) {
    const U64 value = s * two_128_in_fives[static_cast<std::size_t>(limb)] + carry;
    put_base62(out + 22 - 5 * limb, static_cast<std::uint32_t>(value % base62_five), 5);
    carry = value / base62_five;
  }
  put_base62(out, static_cast<std::uint32_t>(carry), 2);  // < 62^2: 2^160 < 62^27
  return out + 27;
}

}  // namespace tessarin
