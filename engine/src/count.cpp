#include "tessarin/count.hpp"

#include <cstdint>

namespace tessarin {

namespace {
// Counts beyond this are beyond every range (2^96 units of 2^-32 s is 2^64
// s, fewer than 2^94 nanoseconds), and stay far from 128-bit overflow.
constexpr U128 whole_limit = U128{1} << 100;

constexpr U128 power_of_ten(unsigned exponent) {
  U128 value = 1;
  for (; exponent > 0; --exponent) value *= 10;
  return value;
}

// 10^0 to 10^9.
constexpr U64 powers_of_ten[] = {1,      10,      100,      1000,      10000,
                                 100000, 1000000, 10000000, 100000000, 1000000000};
}  // namespace

bool parse_count(const char* p, const char* end, unsigned syntax, CountText& count) {
  count = CountText{};
  if ((syntax & count_signed) != 0 && p != end && *p == '-') {
    count.negative = true;
    ++p;
  }
  unsigned base = 10;
  if ((syntax & count_hex) != 0 && end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    count.hex = true;
    p += 2;
  }
  const char* const first = p;
  if (base == 10) {
    // Decimal digits: up to 19 by 64-bit arithmetic, eight at a time,
    // more (a count beyond every range but the widest) one by one.
    while (end - p >= 8 && detail::all_eight_digits(detail::load_eight(p))) p += 8;
    while (p != end && is_decimal_digit(*p)) ++p;
    if (p == first) return false;
    if (U64 value; p - first <= 19 && detail::read_decimal_run(first, p, value)) {
      count.whole = value;
    } else {
      for (const char* q = first; q != p; ++q) {
        count.whole = count.whole * 10 + digit_value(*q);
        if (count.whole > whole_limit) count.whole = whole_limit;
      }
    }
  } else {
    for (; p != end && digit_value(*p) < base; ++p) {
      count.whole = count.whole * base + digit_value(*p);
      if (count.whole > whole_limit) count.whole = whole_limit;
    }
    if (p == first) return false;
  }
  // A decimal comma as many locales write it ("1798084862,5"); a
  // hexadecimal fraction takes the point alone.
  if (p != end && (*p == '.' || (*p == ',' && !count.hex))) {
    const bool allowed =
        count.hex ? (syntax & count_hex_fraction) != 0 : (syntax & count_decimals) != 0;
    if (!allowed) return false;
    count.fraction = ++p;
    if (count.hex) {
      while (p != end && digit_value(*p) < 16) ++p;
    } else {
      while (p != end && is_decimal_digit(*p)) ++p;
    }
    count.fraction_digits = static_cast<std::size_t>(p - count.fraction);
    if (count.fraction_digits == 0 || (count.hex && count.fraction_digits > 8)) return false;
  }
  return p == end;
}

bool units_of_count(const CountText& count, const CountScale& scale, U128& units) {
  if (count.whole >= whole_limit) return false;
  const U128 tick_units = U128{scale.tick_seconds} << 32;  // units in tick_seconds s, < 2^49
  // The fraction of a tick, in units times per_second: floor(0.f * tick_units),
  // and whether that is exact.
  U128 part = 0;  // < tick_units
  bool exact = true;
  if (count.fraction != nullptr) {
    if (count.hex) {
      // Up to 8 hexadecimal digits of a second: exact in 2^-32 s.
      U64 value = 0;
      for (std::size_t i = 0; i < count.fraction_digits; ++i)
        value = value * 16 + digit_value(count.fraction[i]);
      part = U128{value} << (32 - 4 * count.fraction_digits);
    } else if (U64 digits; count.fraction_digits <= 9 &&
               detail::read_decimal_run(count.fraction, count.fraction + count.fraction_digits,
                                        digits)) {
      // digits / 10^n of a tick, in 64 bits: digits * tick_seconds < 10^9 *
      // 86400 < 2^47; the rest below 10^n, shifted, below 2^62.
      const U64 ten_to_n = powers_of_ten[count.fraction_digits];
      const U64 scaled = digits * scale.tick_seconds;
      const U64 rest = (scaled % ten_to_n) << 32;
      part = (U128{scaled / ten_to_n} << 32) + rest / ten_to_n;
      exact = rest % ten_to_n == 0;
    } else {
      const auto scale_units = static_cast<U64>(tick_units);
      part = scaled_decimal_fraction(count.fraction, count.fraction_digits, scale_units, false);
      exact = scaled_decimal_fraction(count.fraction, count.fraction_digits, scale_units, true) ==
              part;
    }
  }
  // The distance from the epoch, rounded so that the moment is the later
  // one: up after it, down (towards the epoch) before it. A fraction that
  // is not exact lies strictly between two numerators, so that its quotient
  // is never whole.
  U128 distance;
  bool rest = !exact;
  if (scale.tick_seconds == 1 && count.whole <= ~U64{0}) {
    // Ticks of a second or of its parts, below 2^64 of them (every count of
    // today's moments): the numerator whole * 2^32 + part, with part < 2^32,
    // divided in 64 bits: (whole / per_second) * 2^32 and the rest's share,
    // whose numerator is below per_second * 2^32 <= 10^9 * 2^32 < 2^62.
    const auto whole = static_cast<U64>(count.whole);
    const U64 low = ((whole % scale.per_second) << 32) + static_cast<U64>(part);
    distance = (U128{whole / scale.per_second} << 32) + low / scale.per_second;
    rest = rest || low % scale.per_second != 0;
  } else {
    // The whole ticks in units: a count whose units pass 2^128 is beyond
    // every range, and must not wrap round to a moment near the epoch.
    U128 numerator;  // the count in units times per_second: whole ticks and the fraction's floor
    if (__builtin_mul_overflow(count.whole, tick_units, &numerator) ||
        __builtin_add_overflow(numerator, part, &numerator)) {
      return false;
    }
    distance = numerator;
    if (scale.per_second > 1) {  // no 128-bit division for ticks of whole seconds
      distance = numerator / scale.per_second;
      // The remainder from the quotient: one 128-bit division, not two.
      rest = rest || distance * scale.per_second != numerator;
    }
  }
  if (!count.negative && rest) ++distance;
  const U128 epoch = U128{scale.epoch} << 32;
  if (count.negative) {
    if (distance > epoch) return false;
    units = epoch - distance;
  } else {
    if (distance >= units_end - epoch) return false;
    units = epoch + distance;
  }
  return true;
}

I128 ticks_at(I128 units, const CountScale& scale, unsigned decimals) {
  // |units| < 2^96, times at most 10^9 (or 10^6): below 2^127.
  const I128 numerator = units * static_cast<I128>(power_of_ten(decimals)) * scale.per_second;
  // Ticks of whole seconds' parts (ms, FILETIME, ...): the division by 2^32
  // is a shift, which floors towards the past as the division below does.
  if (scale.tick_seconds == 1) return numerator >> 32;
  // Ticks of whole seconds (days): the floor of the floor of whole seconds,
  // in 64 bits where they fit.
  if (const I128 seconds = numerator >> 32; seconds >= INT64_MIN && seconds <= INT64_MAX) {
    const auto whole = static_cast<std::int64_t>(seconds);
    const std::int64_t tick = scale.tick_seconds;
    return whole / tick - (whole % tick < 0 ? 1 : 0);
  }
  const I128 denominator = static_cast<I128>(U128{scale.tick_seconds} << 32);
  I128 quotient = numerator / denominator;
  if (numerator % denominator != 0 && numerator < 0) --quotient;  // towards the past
  return quotient;
}

char* put_count(char* out, I128 ticks, unsigned decimals) {
  if (ticks < 0) *out++ = '-';
  U128 magnitude = ticks < 0 ? static_cast<U128>(-ticks) : static_cast<U128>(ticks);
  char digits[40];  // 2^127 has 39 digits
  std::size_t count = 0;
  // The digits above 64 bits by 128-bit division, the rest (every count of
  // today's moments) by 64-bit division, a multiplication where 128 bits
  // take several.
  while (magnitude > ~U64{0}) {
    digits[count++] = static_cast<char>('0' + static_cast<unsigned>(magnitude % 10));
    magnitude /= 10;
  }
  U64 low = static_cast<U64>(magnitude);
  do {
    digits[count++] = static_cast<char>('0' + static_cast<unsigned>(low % 10));
    low /= 10;
  } while (low != 0 || count <= decimals);
  while (count > 0) {
    *out++ = digits[--count];
    if (count == decimals && decimals != 0) *out++ = '.';
  }
  return out;
}

}  // namespace tessarin
