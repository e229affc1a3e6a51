#include "tessarin/wide.hpp"

#include <cstring>

namespace tessarin {

namespace {
constexpr char lowercase_digits[] = "0123456789abcdef";

// Longest text: 20 decimal digits of all-ones; callers ask for at most 4
// leading digits, so the padding never needs more than that either.
constexpr unsigned digit_capacity = 32;
char digit_text[digit_capacity + 1];
}  // namespace

// The digits of a, written backwards from end; the base is a constant, so
// the divisions become multiplications.
template <unsigned Base>
char* put_digits_backwards(char* end, U64 a) {
  if constexpr (Base == 10) {
    // Two digits a step.
    while (a >= 100) {
      end -= 2;
      put_two_digits(end, static_cast<unsigned>(a % 100));
      a /= 100;
    }
  }
  while (a != 0) {
    *--end = lowercase_digits[a % Base];
    a /= Base;
  }
  return end;
}

const char* u64_to_digits(U64 a, unsigned base, unsigned min_digits) {
  if (min_digits > digit_capacity) min_digits = digit_capacity;
  char* const end = digit_text + digit_capacity;
  *end = '\0';
  char* first = base == 16 ? put_digits_backwards<16>(end, a) : put_digits_backwards<10>(end, a);
  while (end - first < static_cast<long>(min_digits)) *--first = '0';
  return first;
}

char* append_digits(char* out, U64 a, unsigned base, unsigned min_digits) {
  const char* digits = u64_to_digits(a, base, min_digits);
  const std::size_t length = std::strlen(digits);
  std::memcpy(out, digits, length);
  return out + length;
}

}  // namespace tessarin
