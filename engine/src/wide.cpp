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

std::uint32_t digits_to_u32(const char* text, const char** end, unsigned base) {
  std::uint32_t value = 0;
  bool overflowed = false;
  const char* p = text;
  for (unsigned digit; (digit = digit_value(*p)) < base; ++p) {
    // Keep stepping after an overflow: the result is the number mod 2^32.
    overflowed |= __builtin_mul_overflow(value, base, &value);
    overflowed |= __builtin_add_overflow(value, digit, &value);
  }
  if (end != nullptr) *end = p;
  if (overflowed) raise_range_error();
  return value;
}

U64 digits_to_u64(const char* text, const char** end, unsigned base) {
  U64 value = 0;
  bool overflowed = false;
  const char* p = text;
  for (unsigned digit; (digit = digit_value(*p)) < base; ++p) {
    overflowed |= __builtin_mul_overflow(value, U64{base}, &value);
    overflowed |= __builtin_add_overflow(value, U64{digit}, &value);
  }
  if (end != nullptr) *end = p;
  if (overflowed) raise_range_error();
  return value;
}

}  // namespace tessarin
