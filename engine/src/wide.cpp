#include "tessarin/wide.hpp"

#include <cstdint>

namespace tessarin {

namespace {
constexpr char lowercase_digits[] = "0123456789abcdef";

// Longest text: 20 decimal digits of all-ones; callers ask for at most 4
// leading digits, so the padding never needs more than that either.
constexpr unsigned digit_capacity = 32;
char digit_text[digit_capacity + 1];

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

}  // namespace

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

}  // namespace tessarin
