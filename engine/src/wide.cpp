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

const char* u64_to_digits(U64 a, unsigned base, unsigned min_digits) {
  if (min_digits > digit_capacity) min_digits = digit_capacity;
  char* const end = digit_text + digit_capacity;
  char* first = end;
  *end = '\0';
  while (a != 0) {
    *--first = lowercase_digits[a % base];
    a /= base;
  }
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
