#include "tessarin/wide.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

namespace tessarin {

namespace {
constexpr char lowercase_digits[] = "0123456789abcdef";

// Longest text: 20 decimal digits of all-ones; callers ask for at most 4
// leading digits, so the padding never needs more than that either.
constexpr unsigned digit_capacity = 32;
thread_local char digit_text[digit_capacity + 1];

// The digits of a, written backwards from end; the base is a constant, so
// the divisions become multiplications.
template <unsigned Base>
char* put_digits_backwards(char* end, U64 a) {
  if constexpr (Base == 10) {
    // Eight digits a step while the number is wide, then two a step in 32
    // bits: the 64-bit divisions are one per eight digits.
    while (a >= 100000000) {
      const auto eight = static_cast<std::uint32_t>(a % 100000000);  // [0, 99999999]
      a /= 100000000;
      end -= 8;
      put_four_digits(put_four_digits(end, eight / 10000), eight % 10000);
    }
    auto rest = static_cast<std::uint32_t>(a);  // [0, 99999999]
    while (rest >= 100) {
      end -= 2;
      put_two_digits(end, rest % 100);
      rest /= 100;
    }
    if (rest >= 10) {
      end -= 2;
      put_two_digits(end, rest);
      return end;
    }
    a = rest;  // one digit or none
  }
  while (a != 0) {
    *--end = lowercase_digits[a % Base];
    a /= Base;
  }
  return end;
}

// How many digits a has in base 10 or 16; 0 for a = 0.
unsigned digit_count(U64 a, unsigned base) {
  if (a == 0) return 0;
  const auto bits = 64 - static_cast<unsigned>(__builtin_clzll(a));  // [1, 64]
  if (base == 16) return (bits + 3) / 4;
  static constexpr U64 powers_of_ten[] = {
      1ull,        10ull,        100ull,        1000ull,        10000ull,
      100000ull,   1000000ull,   10000000ull,   100000000ull,   1000000000ull,
      10000000000ull, 100000000000ull, 1000000000000ull, 10000000000000ull,
      100000000000000ull, 1000000000000000ull, 10000000000000000ull,
      100000000000000000ull, 1000000000000000000ull, 10000000000000000000ull};
  // 1233 / 4096 is just above log10(2): the estimate is the count or one
  // short of it, and one comparison settles which.
  const unsigned estimate = bits * 1233 >> 12;  // [0, 19]
  return estimate + (a >= powers_of_ten[estimate] ? 1 : 0);
}

// Stores eight bytes at out, the lowest byte first.
void store_eight(char* out, U64 bytes) {
  if constexpr (std::endian::native != std::endian::little) bytes = __builtin_bswap64(bytes);
  std::memcpy(out, &bytes, 8);
}

// The eight digits of value [0, 99999999], leading zeros included, as eight
// bytes, the first digit the lowest: halved, quartered and split into
// digits in one register, each step dividing every lane at once by a
// multiply and shift that is exact over the lane's range.
U64 eight_digit_bytes(std::uint32_t value) {
  // Four digits in each 32-bit lane, the first four in the low one.
  const U64 fours = value / 10000 | U64{value % 10000} << 32;
  // Two in each 16-bit lane: n / 100 = n * 5243 >> 19 for n < 43699.
  const U64 high_pairs = (fours * 5243 >> 19) & 0x0000007F0000007F;
  const U64 pairs = high_pairs | (fours - 100 * high_pairs) << 16;
  // One in each byte: n / 10 = n * 103 >> 10 for n < 179.
  const U64 tens = (pairs * 103 >> 10) & 0x000F000F000F000F;
  return (tens | (pairs - 10 * tens) << 8) | 0x3030303030303030;
}

// The last `count` of the eight digits of value, [1, 8] of them, stored at
// out in one store of eight bytes: those after them are zeros, for the
// caller to write over or to leave past the text's end.
char* put_last_digits(char* out, std::uint32_t value, unsigned count) {
  store_eight(out, eight_digit_bytes(value) >> (8 * (8 - count)));
  return out + count;
}

}  // namespace

char* put_decimal(char* out, U64 a) {
  const unsigned count = a == 0 ? 1 : digit_count(a, 10);  // [1, 20]
  // The leading one to eight digits first, then whole groups of eight,
  // each store writing over the zeros the one before left.
  if (count <= 8) return put_last_digits(out, static_cast<std::uint32_t>(a), count);
  const auto last_eight = static_cast<std::uint32_t>(a % 100000000);
  const U64 before = a / 100000000;  // [1, 184467440737]
  if (count <= 10) {
    // One or two leading digits, as Unix seconds of this era have: their
    // pair from the table, the second alone where there is one.
    const unsigned leading = count - 8;  // [1, 2]
    std::memcpy(out, detail::two_digits.text + 2 * before + (2 - leading), 2);
    out += leading;
  } else if (count <= 16) {
    out = put_last_digits(out, static_cast<std::uint32_t>(before), count - 8);
  } else {
    out = put_last_digits(out, static_cast<std::uint32_t>(before / 100000000), count - 16);
    out = put_last_digits(out, static_cast<std::uint32_t>(before % 100000000), 8);
  }
  return put_last_digits(out, last_eight, 8);
}

char* put_digits_of_width(char* out, std::uint32_t value, unsigned width) {
  return put_last_digits(out, value, width);
}

char* append_digits(char* out, U64 a, unsigned base, unsigned min_digits) {
  const unsigned digits = digit_count(a, base);
  char* const end = out + (digits > min_digits ? digits : min_digits);
  char* first = base == 16 ? put_digits_backwards<16>(end, a) : put_digits_backwards<10>(end, a);
  while (first != out) *--first = '0';
  return end;
}

const char* u64_to_digits(U64 a, unsigned base, unsigned min_digits) {
  if (min_digits > digit_capacity) min_digits = digit_capacity;
  *append_digits(digit_text, a, base, min_digits) = '\0';
  return digit_text;
}

U64 scaled_decimal_fraction(const char* digits, std::size_t count, U64 scale, bool round_up) {
  // From the last digit: carry = (digit * scale + carry) / 10, the digit of
  // the product left behind being (digit * scale + carry) mod 10. The carry
  // stays below scale, the sum below 10 * scale + scale < 2^63.
  U64 carry = 0;
  bool below_point = false;  // a digit of the product below the point is not 0
  for (std::size_t i = count; i > 0; --i) {
    const U64 sum = U64{static_cast<unsigned char>(digits[i - 1]) - 48u} * scale + carry;
    below_point = below_point || sum % 10 != 0;
    carry = sum / 10;
  }
  return carry + (below_point && round_up ? 1 : 0);
}

char* put_fraction_digits(char* out, U64 numerator, U64 denominator, unsigned digits) {
  // One digit at a time: numerator < denominator < 2^59, so 10 * numerator fits.
  for (unsigned i = 0; i < digits; ++i) {
    numerator *= 10;
    *out++ = static_cast<char>('0' + numerator / denominator);
    numerator %= denominator;
  }
  return out;
}

}  // namespace tessarin
