#include "tessarin/unix_time.hpp"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

#include "tessarin/count.hpp"

namespace tessarin {

namespace {
constexpr char malformed_unix_date[] = "Error: malformed Unix date.";
constexpr CountScale unix_seconds{unix_epoch, 1, 1};

// 10^19 - 1 < 2^64 - 1 < 10^20 - 1.
constexpr std::ptrdiff_t max_digits_without_overflow = 19;

// The instant of a count of seconds before or after 1970. Out of the
// Instant's range either way: before the reckoning epoch (negative count >
// unix_epoch) or after 2^64 - 1 s.
void set_count(Instant& instant, bool negative, U64 count) {
  instant.seconds = negative ? u64_sub(unix_epoch, count) : u64_add(unix_epoch, count);
  instant.fraction = 0;
}

// The count after "U" and the sign, up to the end, when it is not plain
// decimal of up to 19 digits: hexadecimal after "0x", more digits (a count
// beyond 2^64 - 1 raises the range error), or malformed.
[[gnu::noinline]] int read_other_count(const char* p, const char* end, bool negative,
                                       Instant& instant) {
  unsigned base = 10;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  // A letter here is a count in the wrong base ("U1f"), not a new notation.
  const char* after = p;
  const U64 count = is_ascii_alnum(*p) ? digits_to_u64(p, &after, base) : 0;
  if (after == p || after != end) {
    show_message(malformed_unix_date);
    return read_rejected;
  }
  set_count(instant, negative, count);
  return read_done;
}

// Whether a text after "U" ends in the unit of a finer count: "ms", "us",
// "\xB5s" (the micro sign) or "ns".
bool has_unit_suffix(const char* text, std::size_t length) {
  if (text[length - 1] != 's' || length < 3) return false;
  const char unit = text[length - 2];
  return unit == 'm' || unit == 'u' || unit == '\xB5' || unit == 'n';
}

// A count of the scale, read from the text between first and end; the range
// error for a moment outside the Instant's.
[[gnu::always_inline]] inline int read_unix_count_of(const CountScale& scale, unsigned syntax,
                                                    const char* first, const char* end,
                                                    const char* malformed, Instant& instant) {
  CountText count;
  if (!parse_count(first, end, syntax, count)) {
    show_message(malformed);
    return read_rejected;
  }
  U128 units;
  if (units_of_count(count, scale, units)) {
    instant = instant_of_units(units);
  } else {
    raise_range_error();
  }
  return read_done;
}

// GNU date's "@1766548862" and "@1766548862.345": seconds with any decimals.
[[gnu::noinline]] int read_seconds_after_at(const char* text, std::size_t length,
                                            Instant& instant) {
  return read_unix_count_of(unix_seconds, count_signed | count_decimals, text + 1, text + length,
                            "Error: malformed count of seconds after @.", instant);
}

// A finer Unix count: "U", the signed count with any decimals, and the
// unit of the scale.
[[gnu::always_inline]] inline int read_unit_count(const CountScale& scale, const char* unit,
                                                 const char* text, std::size_t length,
                                                 const char* malformed, Instant& instant) {
  if (text[0] != 'U' && text[0] != 'u') return read_not_mine;
  const std::size_t unit_length = std::strlen(unit);
  if (length < 1 + unit_length ||
      std::memcmp(text + length - unit_length, unit, unit_length) != 0) {
    return read_not_mine;
  }
  return read_unix_count_of(scale, count_signed | count_decimals, text + 1,
                            text + length - unit_length, malformed, instant);
}

constexpr CountScale unix_milliseconds{unix_epoch, 1, 1000};
constexpr CountScale unix_microseconds{unix_epoch, 1, 1000000};
constexpr CountScale unix_nanoseconds{unix_epoch, 1, 1000000000};
constexpr char malformed_milliseconds[] = "Error: malformed count of Unix milliseconds.";
constexpr char malformed_microseconds[] = "Error: malformed count of Unix microseconds.";
constexpr char malformed_nanoseconds[] = "Error: malformed count of Unix nanoseconds.";

// "U", the count of ticks rounded down, and the unit.
char* put_unit_count(const CountScale& scale, const char* unit, const Instant& instant, char* out) {
  *out++ = 'U';
  out = put_count(out, ticks_at(units_since_epoch(instant, scale), scale, 0), 0);
  while (*unit != '\0') *out++ = *unit++;
  return out;
}

// The text of both writers: "U", "-", "0x" and 20 digits at the most.
thread_local char unix_text[longest_text + 1];
}  // namespace

int read_unix(const char* text, Instant& instant) {
  return read_unix_sized(text, std::strlen(text), instant);
}

namespace {

// read_unix_sized for every text but the common one.
[[gnu::noinline]] int read_unix_other(const char* text, std::size_t length, Instant& instant) {
  const char* p = text;
  const char* const end = text + length;
  if (*p != 'U' && *p != 'u') {
    return *p == '@' ? read_seconds_after_at(text, length, instant) : read_not_mine;
  }
  ++p;
  const bool negative = *p == '-';
  if (negative) ++p;
  // Digits alone have no unit: a suffix is looked for only here.
  if (has_unit_suffix(text, length)) return read_not_mine;  // milli-, micro-, nanoseconds
  // Seconds with decimals, as "@" has them: "U1798084862.345678".
  const char* point = p;
  while (point != end && is_decimal_digit(*point)) ++point;
  if (point != p && point != end && (*point == '.' || *point == ',')) {
    return read_unix_count_of(unix_seconds, count_signed | count_decimals, text + 1, end,
                              malformed_unix_date, instant);
  }
  return read_other_count(p, end, negative, instant);
}

}  // namespace

int read_unix_sized(const char* text, std::size_t length, Instant& instant) {
  // The common case, "U" and 1 to 19 decimal digits (which cannot overflow),
  // in a leaf that saves no registers; the rest out of line.
  if (text[0] == 'U' || text[0] == 'u') {
    const bool negative = text[1] == '-';
    const char* const p = text + 1 + (negative ? 1 : 0);
    const char* const end = text + length;
    U64 count;
    if (p != end && end - p <= max_digits_without_overflow &&
        detail::read_decimal_run(p, end, count)) {
      set_count(instant, negative, count);
      return read_done;
    }
  }
  return read_unix_other(text, length, instant);
}

char* put_unix_in_base(const Instant& instant, char* out, unsigned base) {
  const bool after_epoch = u64_le(unix_epoch, instant.seconds);
  // Neither difference can wrap: the smaller value is subtracted.
  const U64 count = after_epoch ? instant.seconds - unix_epoch : unix_epoch - instant.seconds;
  *out++ = 'U';
  if (!after_epoch) *out++ = '-';
  if (base == 16) {
    *out++ = '0';
    *out++ = 'x';
  }
  return base == 16 ? append_digits(out, count, 16, 1) : put_decimal(out, count);
}

char* put_unix(const Instant& instant, char* out) { return put_unix_in_base(instant, out, 10); }
char* put_unix_hex(const Instant& instant, char* out) { return put_unix_in_base(instant, out, 16); }
const char* write_unix(const Instant& instant) {
  return write_in_buffer(unix_text, put_unix, instant);
}
const char* write_unix_hex(const Instant& instant) {
  return write_in_buffer(unix_text, put_unix_hex, instant);
}

[[gnu::flatten]] int read_unix_count(const char* text, std::size_t length, Instant& instant) {
  return read_unix_count_of(unix_seconds, count_signed | count_decimals | count_hex, text,
                            text + length, malformed_unix_date, instant);
}

[[gnu::flatten]] int read_unix_ms(const char* text, std::size_t length, Instant& instant) {
  // ASP.NET's JSON date, "/Date(1798084862345)/" or with the offset of the
  // local time it came from, "/Date(1798084862345+0100)/": the count is UTC
  // whatever the offset says.
  constexpr std::string_view before = "/Date(", after = ")/";
  if (text[0] == '/') {
    if (length < before.size() + after.size() + 1 ||
        std::string_view(text, before.size()) != before ||
        std::string_view(text + length - after.size(), after.size()) != after) {
      return read_not_mine;
    }
    const char* const first = text + before.size();
    const char* end = text + length - after.size();
    if (end - first > 5 && (end[-5] == '+' || end[-5] == '-') &&
        std::all_of(end - 4, end, is_decimal_digit)) {
      const int hhmm = ((end[-4] - '0') * 10 + (end[-3] - '0')) * 100 + (end[-2] - '0') * 10 +
                       (end[-1] - '0');
      if (hhmm / 100 > 23 || hhmm % 100 > 59) {
        show_message("Error: offset is out of range.");
        return read_rejected;
      }
      end -= 5;
    }
    return read_unix_count_of(unix_milliseconds, count_signed, first, end, malformed_milliseconds,
                              instant);
  }
  return read_unit_count(unix_milliseconds, "ms", text, length, malformed_milliseconds, instant);
}
namespace {
[[gnu::flatten, gnu::noinline]] int read_microseconds(const char* text, std::size_t length,
                                                      Instant& instant) {
  const int micro =
      read_unit_count(unix_microseconds, "us", text, length, malformed_microseconds, instant);
  if (micro != read_not_mine) return micro;
  // The micro sign in UTF-8, as a terminal passes it, and in Latin-1.
  const int utf8 = read_unit_count(unix_microseconds, "\xC2\xB5s", text, length,
                                   malformed_microseconds, instant);
  if (utf8 != read_not_mine) return utf8;
  return read_unit_count(unix_microseconds, "\xB5s", text, length, malformed_microseconds,
                         instant);
}
}  // namespace

int read_unix_us(const char* text, std::size_t length, Instant& instant) {
  // "us", "\xC2\xB5s" or "\xB5s" at the end, or none of them (a count of
  // another unit asks here on its way).
  if (length < 3 || text[length - 1] != 's' ||
      (text[length - 2] != 'u' && text[length - 2] != '\xB5')) {
    return read_not_mine;
  }
  return read_microseconds(text, length, instant);
}
[[gnu::flatten]] int read_unix_ns(const char* text, std::size_t length, Instant& instant) {
  return read_unit_count(unix_nanoseconds, "ns", text, length, malformed_nanoseconds, instant);
}

[[gnu::flatten]] int read_unix_ms_count(const char* text, std::size_t length, Instant& instant) {
  return read_unix_count_of(unix_milliseconds, count_signed | count_decimals, text, text + length,
                            malformed_milliseconds, instant);
}
[[gnu::flatten]] int read_unix_us_count(const char* text, std::size_t length, Instant& instant) {
  return read_unix_count_of(unix_microseconds, count_signed | count_decimals, text, text + length,
                            malformed_microseconds, instant);
}
[[gnu::flatten]] int read_unix_ns_count(const char* text, std::size_t length, Instant& instant) {
  return read_unix_count_of(unix_nanoseconds, count_signed | count_decimals, text, text + length,
                            malformed_nanoseconds, instant);
}

char* put_unix_ms(const Instant& instant, char* out) {
  return put_unit_count(unix_milliseconds, "ms", instant, out);
}
char* put_unix_us(const Instant& instant, char* out) {
  return put_unit_count(unix_microseconds, "us", instant, out);
}
char* put_unix_ns(const Instant& instant, char* out) {
  return put_unit_count(unix_nanoseconds, "ns", instant, out);
}

namespace {

// The units that a number's integer digits choose, as epoch converters
// choose them: [1, 11] seconds, then three digits a unit.
struct UnitBySize {
  const CountScale* scale;
  const char* note;
  const char* malformed;
};
constexpr UnitBySize units_by_size[] = {
    {&unix_seconds, "read as Unix seconds (up to 11 digits)", malformed_unix_date},
    {&unix_milliseconds, "read as Unix milliseconds (12 to 14 digits)", malformed_milliseconds},
    {&unix_microseconds, "read as Unix microseconds (15 to 17 digits)", malformed_microseconds},
    {&unix_nanoseconds, "read as Unix nanoseconds (18 to 20 digits)", malformed_nanoseconds},
};

thread_local const char* last_unit_note = nullptr;
std::atomic<unsigned> every_unit_chosen{0};

}  // namespace

int read_unix_count_by_size(const char* text, std::size_t length, Instant& instant) {
  const char* p = text + (length > 0 && text[0] == '-' ? 1 : 0);
  const char* const end = text + length;
  const char* digits_end = p;
  while (digits_end != end && is_decimal_digit(*digits_end)) ++digits_end;
  const auto digits = static_cast<std::size_t>(digits_end - p);
  if (digits == 0 || (digits_end != end && *digits_end != '.' && *digits_end != ',')) {
    show_message(malformed_unix_date);
    return read_rejected;
  }
  if (digits > 20) {
    show_message(
        "Error: a number of more than 20 digits has no unit by its size; choose what it counts.");
    return read_rejected;
  }
  const std::size_t unit = digits <= 11 ? 0 : (digits - 9) / 3;  // [0, 3]
  const UnitBySize& chosen = units_by_size[unit];
  last_unit_note = chosen.note;
  const unsigned bit = 1u << unit;
  if ((every_unit_chosen.load(std::memory_order_relaxed) & bit) == 0) {
    every_unit_chosen.fetch_or(bit, std::memory_order_relaxed);
  }
  return read_unix_count_of(*chosen.scale, count_signed | count_decimals, text, end,
                            chosen.malformed, instant);
}

const char* unit_chosen_by_size() { return last_unit_note; }

void forget_unit_chosen_by_size() { last_unit_note = nullptr; }

std::vector<const char*> units_chosen_by_size() {
  std::vector<const char*> notes;
  const unsigned chosen = every_unit_chosen.load(std::memory_order_relaxed);
  for (unsigned unit = 0; unit < std::size(units_by_size); ++unit) {
    if ((chosen >> unit & 1) != 0) notes.push_back(units_by_size[unit].note);
  }
  return notes;
}

}  // namespace tessarin
