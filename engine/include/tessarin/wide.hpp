// Unsigned 64-bit time arithmetic with a sticky range error, and digit text.
//
// Every operation returns its true result modulo 2^64 (or 2^32). When the true
// result does not fit, it raises the range error; no operation ever clears it.
// Callers clear the flag before a reading and look at it afterwards: which
// operation raises it, and which leaves it alone, is part of every notation's
// behaviour.
//
// Wrap-around is always explicit here (overflow builtins); any other unsigned
// wrap in the engine is a bug.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace tessarin {

// A count of seconds (or days, years, units) on the engine's scale.
using U64 = std::uint64_t;

inline constexpr U64 u64_all_ones = ~U64{0};

// ---------------------------------------------------------------- range error

namespace detail {
inline thread_local bool range_error_flag = false;  // one for each thread
}

inline bool range_error_raised() { return detail::range_error_flag; }
inline void raise_range_error() { detail::range_error_flag = true; }
inline void clear_range_error() { detail::range_error_flag = false; }
inline void set_range_error(bool raised) { detail::range_error_flag = raised; }

// ---------------------------------------------------------------- arithmetic

constexpr U64 u64_make(std::uint32_t hi, std::uint32_t lo) {
  return (U64{hi} << 32) | lo;
}
constexpr int u64_is_zero(U64 a) { return a == 0 ? 1 : 0; }
constexpr int u64_le(U64 a, U64 b) { return a <= b ? 1 : 0; }
constexpr int u64_eq(U64 a, U64 b) { return a == b ? 1 : 0; }

// (a + 1) mod 2^64; raises the range error when a is all-ones.
inline U64 u64_inc(U64 a) {
  U64 result;
  if (__builtin_add_overflow(a, U64{1}, &result)) raise_range_error();
  return result;
}

// (a - 1) mod 2^64; raises the range error when a is 0.
inline U64 u64_dec(U64 a) {
  U64 result;
  if (__builtin_sub_overflow(a, U64{1}, &result)) raise_range_error();
  return result;
}

// (a + b) mod 2^64; raises the range error when a + b > 2^64 - 1.
inline U64 u64_add(U64 a, U64 b) {
  U64 result;
  if (__builtin_add_overflow(a, b, &result)) raise_range_error();
  return result;
}

// (a - b) mod 2^64; raises the range error when b > a.
inline U64 u64_sub(U64 a, U64 b) {
  U64 result;
  if (__builtin_sub_overflow(a, b, &result)) raise_range_error();
  return result;
}

// (a * m) mod 2^64; raises the range error when a * m > 2^64 - 1.
inline U64 u64_mul(U64 a, std::uint32_t m) {
  U64 result;
  if (__builtin_mul_overflow(a, U64{m}, &result)) raise_range_error();
  return result;
}

// a / d rounded down; d is never 0. Never raises the range error.
constexpr U64 u64_div(U64 a, std::uint32_t d) { return a / d; }

// a mod d; d is never 0. Never raises the range error.
constexpr std::uint32_t u64_mod(U64 a, std::uint32_t d) {
  return static_cast<std::uint32_t>(a % d);
}

// ---------------------------------------------------------------- digit text

// Digit value of an ASCII character in base 16 ("0"-"9", "a"-"f", "A"-"F"),
// or 255 for any other byte. Locale-independent: a byte >= 0x80 is never a digit.
constexpr unsigned digit_value(char c) {
  const unsigned byte = static_cast<unsigned char>(c);
  if (byte >= '0' && byte <= '9') return byte - '0';
  const unsigned lower = byte | 0x20;  // 'A'-'F' to 'a'-'f'; no other byte lands there
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return 255;
}

constexpr bool is_decimal_digit(char c) {
  const unsigned byte = static_cast<unsigned char>(c);
  return byte >= '0' && byte <= '9';
}

// ASCII letter; locale-independent.
constexpr bool is_ascii_letter(char c) {
  const unsigned lower = static_cast<unsigned char>(c) | 0x20u;
  return lower >= 'a' && lower <= 'z';
}

// An ASCII letter in lower case; every other byte as it is.
constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c;
}

// ASCII letter or digit; locale-independent.
constexpr bool is_ascii_alnum(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') ||
         (byte >= 'A' && byte <= 'Z');
}

namespace detail {
// "00" to "99", two characters each.
struct TwoDigitTable {
  char text[200];
  constexpr TwoDigitTable() : text() {
    for (int i = 0; i < 100; ++i) {
      text[2 * i] = static_cast<char>('0' + i / 10);
      text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
inline constexpr TwoDigitTable two_digits{};
}  // namespace detail

// Writes value, [0, 99], as two decimal digits at out; returns the position
// after them.
inline char* put_two_digits(char* out, unsigned value) {
  std::memcpy(out, detail::two_digits.text + 2 * value, 2);
  return out + 2;
}

// Writes value, [0, 9999], as four decimal digits at out; returns the
// position after them.
inline char* put_four_digits(char* out, unsigned value) {
  return put_two_digits(put_two_digits(out, value / 100), value % 100);
}

// The digits of a in base 10 or 16, most significant first, lowercase, with
// "0" put in front up to min_digits (0 itself has no digits of its own, so it
// is min_digits zeros, the empty text for 0). A min_digits above 32 is taken
// as 32, the buffer's room. The text lives in one static buffer and stays
// valid until the next call.
const char* u64_to_digits(U64 a, unsigned base, unsigned min_digits);

// Writes the text of u64_to_digits(a, base, min_digits) at out, without a
// terminator, and returns the position after it.
char* append_digits(char* out, U64 a, unsigned base, unsigned min_digits);

// The text of append_digits(out, a, 10, 1), eight digits a store, with no
// branch on how many digits a has within its group of eight (but for one or
// two before the last eight, which come from the pair table). out must have
// room for 20 characters, the most a U64 has: up to seven past the text's
// end may be written.
char* put_decimal(char* out, U64 a);

// The last width [1, 8] decimal digits of value, with leading zeros, at out;
// the end of them. Stores eight bytes: those after the digits are zeros,
// for the caller to write over or to leave past the text's end.
char* put_digits_of_width(char* out, std::uint32_t value, unsigned width);

// ceil(0.d1d2...dn * scale), or floor when round_up is false: the decimal
// fraction of the count digits at digits (each "0"-"9"), of any length,
// times scale (< 2^59). Exact: the product is formed digit by digit from the
// last, and any digit of it left below the point rounds up.
U64 scaled_decimal_fraction(const char* digits, std::size_t count, U64 scale,
                            bool round_up = true);

// floor(numerator * 10^digits / denominator) as digits decimal digits at
// out, with leading zeros; numerator < denominator < 2^59, digits [0, 9].
// Returns the position after them.
char* put_fraction_digits(char* out, U64 numerator, U64 denominator, unsigned digits);

// Reads digits of base 10 or 16 from the very start of text (nothing is
// skipped) up to the first character that is not a digit of the base, which
// *end receives when end is given. A text that does not begin with a digit
// gives 0 and *end = text. The result is the number modulo 2^32 (2^64); the
// range error is raised when the number exceeds 2^32 - 1 (2^64 - 1) and is
// otherwise left exactly as it was.
namespace detail {

// Digits of base Base from text: the number modulo 2^32, and whether it
// exceeded 2^32 - 1. In 64 bits a value kept below 2^32 takes one more digit
// without overflow.
// The value of c as a digit of Base, or Base or more when it is none.
template <unsigned Base>
constexpr unsigned digit_of(char c) {
  if constexpr (Base == 10) {
    // Bytes below '0' come out as large values: the cast is meant to wrap.
    return static_cast<unsigned>(static_cast<unsigned char>(c) - '0');
  } else {
    return digit_value(c);
  }
}

template <unsigned Base>
std::uint32_t read_u32(const char* text, const char** end, bool& overflowed) {
  U64 value = 0;  // [0, 2^32 - 1] between steps
  const char* p = text;
  unsigned digit;
  // Up to 7 digits of either base stay below 2^32 without a check.
  for (const char* unchecked_end = text + 7; p != unchecked_end && (digit = digit_of<Base>(*p)) < Base; ++p) {
    value = value * Base + digit;
  }
  for (; (digit = digit_of<Base>(*p)) < Base; ++p) {
    value = value * Base + digit;  // < 2^36
    if (value > 0xFFFFFFFF) {
      overflowed = true;
      value &= 0xFFFFFFFF;
    }
  }
  if (end != nullptr) *end = p;
  return static_cast<std::uint32_t>(value);
}

template <unsigned Base>
U64 read_u64(const char* text, const char** end, bool& overflowed) {
  // Up to 15 digits of either base fit in 64 bits without a check.
  U64 value = 0;
  const char* p = text;
  unsigned digit;
  for (const char* unchecked_end = text + 15; p != unchecked_end && (digit = digit_of<Base>(*p)) < Base; ++p) {
    value = value * Base + digit;
  }
  for (; (digit = digit_of<Base>(*p)) < Base; ++p) {
    // Keep stepping after an overflow: the result is the number mod 2^64.
    overflowed |= __builtin_mul_overflow(value, U64{Base}, &value);
    overflowed |= __builtin_add_overflow(value, U64{digit}, &value);
  }
  if (end != nullptr) *end = p;
  return value;
}

// Eight bytes of text in one load, the first character in the lowest byte.
inline U64 load_eight(const char* text) {
  U64 bytes;
  std::memcpy(&bytes, text, 8);
  if constexpr (std::endian::native != std::endian::little) bytes = __builtin_bswap64(bytes);
  return bytes;
}

// a + b and a * b modulo 2^64, for arithmetic that means to drop the carry.
constexpr U64 wrapping_add(U64 a, U64 b) {
  U64 result;
  __builtin_add_overflow(a, b, &result);
  return result;
}
constexpr U64 wrapping_mul(U64 a, U64 b) {
  U64 result;
  __builtin_mul_overflow(a, b, &result);
  return result;
}

// Whether all eight bytes are decimal digits. A digit has the high nibble
// 3, and so has the digit plus 6; any other byte fails one of the two (a
// carry out of a byte from 0xFA up only spoils bytes already failing).
constexpr bool all_eight_digits(U64 bytes) {
  constexpr U64 high_nibbles = 0xF0F0F0F0F0F0F0F0;
  return ((bytes & high_nibbles) |
          ((wrapping_add(bytes, 0x0606060606060606) & high_nibbles) >> 4)) == 0x3333333333333333;
}

// Eight bytes each less '0' (wrapping), and whether all of them are then
// digit values [0, 9]. A byte below '0' becomes 0xD0 or more, and one above
// '9' reaches 0x80 with 0x76 added; neither a borrow nor a carry runs below
// the first such byte, so that it fails even when the bytes after it are
// spoilt.
constexpr U64 less_zeros(U64 bytes) { return wrapping_add(bytes, 0xCFCFCFCFCFCFCFD0); }
// The top bit of each byte that is no digit value, and perhaps of later ones.
constexpr U64 non_digit_values(U64 values) {
  return (values | wrapping_add(values, 0x7676767676767676)) & 0x8080808080808080;
}

// The number [0, 99999999] that eight digit values spell, the first in the
// lowest byte.
constexpr std::uint32_t eight_digit_values_number(U64 values) {
  values = values * 10 + (values >> 8);  // pairs in bytes 0, 2, 4, 6: [0, 99]
  // Pairs 0 and 2 to four digits, and 4 and 6, at once; then both halves.
  // The sum wanted lands in the high half; what overflows is not wanted.
  const U64 pairs_0_4 = values & 0x000000FF000000FF;
  const U64 pairs_2_6 = (values >> 16) & 0x000000FF000000FF;
  const U64 sum = wrapping_add(wrapping_mul(pairs_0_4, 100 + (U64{1000000} << 32)),
                               wrapping_mul(pairs_2_6, 1 + (U64{10000} << 32)));
  return static_cast<std::uint32_t>(sum >> 32);
}

// The number that eight decimal digits spell, the first in the lowest byte.
constexpr std::uint32_t eight_digits_value(U64 bytes) {
  return eight_digit_values_number(bytes - 0x3030303030303030);
}

// Whether the eight bytes at text are all decimal digits and, if so, their
// number [0, 99999999] in value. Reads exactly those eight bytes.
inline bool read_eight_digits(const char* text, std::uint32_t& value) {
  const U64 bytes = load_eight(text);
  if (!all_eight_digits(bytes)) return false;
  value = eight_digits_value(bytes);
  return true;
}

// Whether the eight bytes at text are all hexadecimal digits, of either
// case, and if so their number in value, the first digit the most
// significant. Reads exactly those eight bytes. Of each byte's low seven
// bits, adding 0x50 sets the top bit from '0' on and 0x46 from ':' on;
// with bit 5 set, adding 0x1F sets it from 'a' on and 0x19 from 'g' on;
// none of these carries out of its byte, and a byte with its own top bit
// set is no digit.
inline bool read_eight_hex(const char* text, std::uint32_t& value) {
  constexpr U64 ones = 0x0101010101010101;
  const U64 bytes = load_eight(text);
  const U64 low_seven = bytes & (0x7F * ones);
  const U64 decimal = (low_seven + 0x50 * ones) & ~(low_seven + 0x46 * ones);
  const U64 folded = low_seven | (0x20 * ones);
  const U64 letter = (folded + 0x1F * ones) & ~(folded + 0x19 * ones);
  if (((decimal | letter) & ~bytes & (0x80 * ones)) != 0x80 * ones) return false;
  // Each digit's value: its low four bits, and 9 more for a letter (which
  // has bit 6 set); the first digit to the top byte, then pairs of values
  // joined to bytes, bytes to 16 bits and those to 32.
  U64 digits = __builtin_bswap64((bytes & (0x0F * ones)) + ((bytes >> 6) & ones) * 9);
  digits = ((digits >> 4) | digits) & 0x00FF00FF00FF00FF;
  digits = ((digits >> 8) | digits) & 0x0000FFFF0000FFFF;
  digits = ((digits >> 16) | digits) & 0x00000000FFFFFFFF;
  value = static_cast<std::uint32_t>(digits);
  return true;
}

// The number that the decimal digits in [first, end) spell, in value, or
// false when a byte there is not a digit. At most 19 digits, so the number
// cannot overflow. From 8 to 16 digits, two loads of eight: the last eight,
// and the first eight with the bytes that the last eight also hold turned
// into leading '0's. Fewer digits are taken one by one, more by eights.
inline bool read_decimal_run(const char* first, const char* end, U64& value) {
  const auto count = static_cast<std::size_t>(end - first);  // [1, 19]
  if (count >= 8 && count <= 16) {
    const U64 last = less_zeros(load_eight(end - 8));
    U64 head = 0;  // the digit values before the last eight, right-aligned in eight
    if (count > 8) {
      // The bytes that last holds too go out at the top, and leading zeros
      // come in at the bottom.
      const unsigned overlap_bits = 8 * static_cast<unsigned>(16 - count);  // [0, 56]
      head = (less_zeros(load_eight(first)) & (~U64{0} >> overlap_bits)) << overlap_bits;
    }
    if ((non_digit_values(head) | non_digit_values(last)) != 0) return false;
    value = U64{eight_digit_values_number(head)} * 100000000 + eight_digit_values_number(last);
    return true;
  }
  U64 number = 0;  // < 10^19
  const char* p = first;
  if (std::uint32_t eight; count > 16) {
    if (!read_eight_digits(p, eight)) return false;
    number = eight;
    p += 8;
    if (!read_eight_digits(p, eight)) return false;
    number = number * 100000000 + eight;
    p += 8;
  }
  for (; p != end; ++p) {
    const unsigned digit = digit_of<10>(*p);
    if (digit >= 10) return false;
    number = number * 10 + digit;
  }
  value = number;
  return true;
}

}  // namespace detail

inline std::uint32_t digits_to_u32(const char* text, const char** end, unsigned base) {
  bool overflowed = false;
  const std::uint32_t value = base == 16 ? detail::read_u32<16>(text, end, overflowed)
                                         : detail::read_u32<10>(text, end, overflowed);
  if (overflowed) raise_range_error();
  return value;
}

inline U64 digits_to_u64(const char* text, const char** end, unsigned base) {
  bool overflowed = false;
  const U64 value = base == 16 ? detail::read_u64<16>(text, end, overflowed)
                               : detail::read_u64<10>(text, end, overflowed);
  if (overflowed) raise_range_error();
  return value;
}

// A word of lower-case ASCII letters and digits with the ':' after it
// ("excel1904:"), at most 16 bytes, as two loads of a text's first 16 bytes
// compare with it: a text begins with it in any case of its letters.
struct LeadingWord {
  U64 bytes[2] = {0, 0};  // the word, its first character in the lowest byte; 0 past it
  U64 mask[2] = {0, 0};   // 0xFF in each byte of the word
  std::size_t length = 0;  // with the ':'
};
// The word of a name: the name and ':' ("excel1904" gives "excel1904:").
constexpr LeadingWord leading_word(const char* name) {
  LeadingWord leading;
  for (bool colon = false; !colon; ++leading.length) {
    const std::size_t at = leading.length;
    colon = name[at] == '\0';
    if (at == 16) std::abort();  // longer than two loads: not a constant
    const auto byte = static_cast<unsigned char>(colon ? ':' : name[at]);
    leading.bytes[at / 8] |= U64{byte} << (8 * (at % 8));
    leading.mask[at / 8] |= U64{0xFF} << (8 * (at % 8));
  }
  return leading;
}

namespace detail {
// Eight bytes with their ASCII capitals in lower case, every other byte as
// it is. Of each byte's low seven bits, adding 0x3F sets the top bit from
// 'A' on and adding 0x25 from '[' on, with no carry out of the byte; a byte
// with its own top bit set is no capital.
constexpr U64 lower_case_eight(U64 bytes) {
  const U64 low_seven = bytes & 0x7F7F7F7F7F7F7F7F;
  const U64 from_a = low_seven + 0x3F3F3F3F3F3F3F3F;
  const U64 from_after_z = low_seven + 0x2525252525252525;
  const U64 capitals = from_a & ~from_after_z & ~bytes & 0x8080808080808080;
  return bytes | (capitals >> 2);
}
}  // namespace detail

// Whether text (of length bytes) begins with word, its letters in any case.
inline bool begins_with_word(const char* text, std::size_t length, const LeadingWord& word) {
  if (length < word.length) return false;
  // A word of at most eight bytes in one load, where the text has eight.
  if (length >= 8 && word.length <= 8) {
    return (detail::lower_case_eight(detail::load_eight(text)) & word.mask[0]) == word.bytes[0];
  }
  if (length >= 16) {
    return ((detail::lower_case_eight(detail::load_eight(text)) & word.mask[0]) == word.bytes[0]) &&
           ((detail::lower_case_eight(detail::load_eight(text + 8)) & word.mask[1]) ==
            word.bytes[1]);
  }
  for (std::size_t i = 0; i < word.length; ++i) {
    if (static_cast<unsigned char>(ascii_lower(text[i])) !=
        ((word.bytes[i / 8] >> (8 * (i % 8))) & 0xFF)) {
      return false;
    }
  }
  return true;
}

}  // namespace tessarin
