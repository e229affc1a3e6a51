#include "tessarin/count.hpp"

#include <cstdint>

namespace tessarin {

namespace {
// Counts beyond this are beyond every range (2^96 units of 2^-32 s is 2^64
// s, fewer than 2^94 nanoseconds), and stay far from 128-bit overflow.
constexpr U128 whole_limit = U128{1} << 100;


// 10^0 to 10^9.
constexpr U64 powers_of_ten[] = {1,      10,      100,      1000,      10000,
                                 100000, 1000000, 10000000, 100000000, 1000000000};
}  // namespace

namespace {
// The decimal digits from p on, as a number, up to exact_end (at most 19
// digits, so below 10^19): eight bytes at a time, the digits among them
// told at once; the last bytes before exact_end by a load that ends there,
// where the text from begin holds eight bytes before it. p is left after
// the digits.
[[gnu::always_inline]] inline U64 read_exact_decimal(const char* begin, const char*& p,
                                                     const char* exact_end) {
  U64 value = 0;
  while (p != exact_end) {
    const std::ptrdiff_t left = exact_end - p;
    U64 values;  // digit values, the first in the lowest byte
    U64 beyond = 0;  // the top bit of the first byte past exact_end, where it lies in values
    if (left >= 8) {
      values = detail::less_zeros(detail::load_eight(p));
    } else if (exact_end - begin >= 8) {
      // The bytes before p shifted out and '0's put in at the top, before
      // the subtraction, whose borrows run upwards from the lowest byte.
      const unsigned shift = 8 * static_cast<unsigned>(8 - left);  // [8, 56]
      values = detail::less_zeros((detail::load_eight(exact_end - 8) >> shift) |
                                  (U64{0x3030303030303030} & ~(~U64{0} >> shift)));
      beyond = U64{0x80} << (8 * left);
    } else {
      break;  // a short text, below
    }
    const U64 others = detail::non_digit_values(values) | beyond;
    const unsigned digits = others == 0 ? 8 : static_cast<unsigned>(__builtin_ctzll(others)) / 8;
    if (digits == 8) {
      value = value * 100000000 + detail::eight_digit_values_number(values);
      p += 8;
      continue;
    }
    // The digits' values with zeros below them: leading zeros of the number
    // (the bytes after the digits masked off, not shifted out).
    if (digits != 0) {
      const unsigned rest = 64 - 8 * digits;  // [8, 56]
      value = value * powers_of_ten[digits] +
              detail::eight_digit_values_number((values & (~U64{0} >> rest)) << rest);
      p += digits;
    }
    return value;
  }
  for (; p != exact_end && is_decimal_digit(*p); ++p) value = value * 10 + unsigned(*p - '0');
  return value;
}

// The digits of base from p on, as a number: the first 19 decimal or 16
// hexadecimal digits in 64 bits (below 10^19 or 2^64); any more (a count
// beyond every range but the widest, or a long fraction) in 128 bits,
// saturating at whole_limit. p is left after the digits, whose number is
// in count; begin is where the text starts, for reading the last digits.
template <unsigned base>
[[gnu::always_inline]] inline U128 read_digits(const char* begin, const char*& p, const char* end,
                                               std::size_t& count) {
  constexpr std::ptrdiff_t exact_digits = base == 10 ? 19 : 16;
  const char* const first = p;
  const char* const exact_end = end - p > exact_digits ? p + exact_digits : end;
  U64 value = 0;
  if constexpr (base == 10) {
    value = read_exact_decimal(begin, p, exact_end);
  } else {
    // Eight at a time where eight follow, as NTP's 8.8 digits come.
    for (std::uint32_t eight; exact_end - p >= 8 && detail::read_eight_hex(p, eight); p += 8) {
      value = value << 32 | eight;
    }
    for (unsigned digit; p != exact_end && (digit = digit_value(*p)) < base; ++p) {
      value = value * base + digit;
    }
  }
  U128 number = value;
  if (p == exact_end) {
    for (unsigned digit; p != end && (digit = digit_value(*p)) < base; ++p) {
      number = number * base + digit;
      if (number > whole_limit) number = whole_limit;
    }
  }
  count = static_cast<std::size_t>(p - first);
  return number;
}
}  // namespace

bool parse_count(const char* p, const char* end, unsigned syntax, CountText& count) {
  count = CountText{};
  const char* const begin = p;
  if ((syntax & count_signed) != 0 && p != end && *p == '-') {
    count.negative = true;
    ++p;
  }
  if ((syntax & count_hex) != 0 && end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    count.hex = true;
    p += 2;
  }
  std::size_t digits;
  count.whole = count.hex ? read_digits<16>(begin, p, end, digits) : read_digits<10>(begin, p, end, digits);
  if (digits == 0) return false;
  // A decimal comma as many locales write it ("1798084862,5"); a
  // hexadecimal fraction takes the point alone.
  if (p != end && (*p == '.' || (*p == ',' && !count.hex))) {
    const bool allowed =
        count.hex ? (syntax & count_hex_fraction) != 0 : (syntax & count_decimals) != 0;
    if (!allowed) return false;
    count.fraction = ++p;
    const U128 fraction = count.hex ? read_digits<16>(begin, p, end, count.fraction_digits)
                                    : read_digits<10>(begin, p, end, count.fraction_digits);
    if (count.fraction_digits == 0 || (count.hex && count.fraction_digits > 8)) return false;
    count.fraction_value = static_cast<U64>(fraction);  // exact up to 19 (or 16) digits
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
      part = U128{count.fraction_value} << (32 - 4 * count.fraction_digits);
    } else if (count.fraction_digits <= 9) {
      // The fraction's n digits / 10^n of a tick, in 64 bits: the digits
      // times tick_seconds < 10^9 * 86400 < 2^47; the rest below 10^n,
      // shifted, below 2^62.
      const U64 ten_to_n = powers_of_ten[count.fraction_digits];
      const U64 scaled = count.fraction_value * scale.tick_seconds;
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
  const I128 numerator = units * static_cast<I128>(powers_of_ten[decimals]) * scale.per_second;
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
  // Every count of today's moments: below 2^64, with up to eight decimals.
  if (magnitude <= ~U64{0} && decimals <= 8) {
    const auto low = static_cast<U64>(magnitude);
    if (decimals == 0) return put_decimal(out, low);
    const U64 scale = powers_of_ten[decimals];
    out = put_decimal(out, low / scale);
    *out++ = '.';
    return put_digits_of_width(out, static_cast<std::uint32_t>(low % scale), decimals);
  }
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

bool count_in_text(std::string_view text, std::size_t suffix_length, I128& count) {
  const bool negative = text.size() > 1 && text[1] == '-';
  I128 magnitude = 0;  // at most 2^64 + 9 before the check that ends the loop
  for (std::size_t i = negative ? 2 : 1; i + suffix_length < text.size(); ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > (I128{1} << 64)) return false;
  }
  count = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace tessarin
