// Counts of ticks from an epoch, the form of every machine timestamp: Unix
// milliseconds, FILETIME, .NET ticks, Excel serial dates, NTP. A count is
// exact in both directions: a tick of 1/N s (N up to 10^9) or of whole
// seconds is read rounded up to the next 2^-32 s and written rounded down
// to the tick, so that a written count reads back to itself.
//
// Instants are handled here as one number of units of 2^-32 s since the
// reckoning epoch, [0, 2^96 - 1], in 128-bit arithmetic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tessarin/instant.hpp"

namespace tessarin {

__extension__ typedef unsigned __int128 U128;
__extension__ typedef __int128 I128;

// The instant as units of 2^-32 s since the reckoning epoch, and back.
constexpr U128 units_of(const Instant& instant) {
  return (U128{instant.seconds} << 32) | instant.fraction;
}
constexpr Instant instant_of_units(U128 units) {
  return {static_cast<U64>(units >> 32), static_cast<std::uint32_t>(units)};
}
// One past the last unit of the range: 2^96.
inline constexpr U128 units_end = U128{1} << 96;

// How a count measures time: its zero, in seconds since the reckoning
// epoch, and its tick, tick_seconds / per_second s.
struct CountScale {
  U64 epoch;
  std::uint32_t tick_seconds;  // 1, or 86400 for days; per_second is then 1
  std::uint32_t per_second;    // 1 to 10^9
};

// Seconds of the epochs that counts use, since the reckoning epoch.
inline constexpr U64 seconds_of_0001_01_01_gregorian = 2 * U64{86400};  // .NET's DateTime zero
inline constexpr U64 seconds_of_1582_10_15 = U64{577737} * 86400;       // RFC 9562's v1/v6 zero
inline constexpr U64 seconds_of_1601_01_01 = U64{584390} * 86400;       // FILETIME, WebKit
inline constexpr U64 seconds_of_1899_12_30 = U64{693595} * 86400;       // Excel's 1900 system
inline constexpr U64 seconds_of_1900_01_01 = U64{693597} * 86400;       // NTP
inline constexpr U64 seconds_of_1904_01_01 = U64{695057} * 86400;       // Excel's 1904 system
inline constexpr U64 seconds_of_2001_01_01 = U64{730487} * 86400;       // Cocoa

// The forms a count's text may take.
enum CountSyntax : unsigned {
  count_signed = 1,        // a leading "-"
  count_decimals = 2,      // "." or "," and any number of decimal digits
  count_hex = 4,           // "0x" (or "0X") and hexadecimal digits
  count_hex_fraction = 8,  // after hexadecimal digits, "." and up to 8 more: 2^-32 s each
};

// A count as read: its sign, its whole ticks, and the digits of its fraction.
struct CountText {
  bool negative = false;
  U128 whole = 0;                  // saturates at 2^100: beyond every range
  const char* fraction = nullptr;  // the digits after ".", or nullptr
  std::size_t fraction_digits = 0;
  U64 fraction_value = 0;  // the fraction's digits as a number, where there are at most 19
  bool hex = false;
};

// Parses the text from p to end as a count of syntax; false when it is not
// one (nothing shown).
bool parse_count(const char* p, const char* end, unsigned syntax, CountText& count);

// The units of the count's moment, rounded up to the next 2^-32 s; false
// when the moment lies outside [0, 2^96) units.
bool units_of_count(const CountText& count, const CountScale& scale, U128& units);

// The instant's distance from the scale's epoch in units (signed).
constexpr I128 units_since_epoch(const Instant& instant, const CountScale& scale) {
  return static_cast<I128>(units_of(instant)) - static_cast<I128>(U128{scale.epoch} << 32);
}

// The count of whole ticks at or before the moment `units` units after the
// epoch (rounded towards the past), and of millionths when decimals is 6
// (whole-second ticks only): floor(units * 10^decimals / tick).
I128 ticks_at(I128 units, const CountScale& scale, unsigned decimals);

// Writes a signed count of ticks with decimals digits after the point:
// "-12.500000", "133796016000000000".
char* put_count(char* out, I128 ticks, unsigned decimals);

// The count of a count key's whole-tick text ("U-1798084862345ms": "U", an
// optional "-", decimal digits, then suffix_length letters of its unit),
// for a binding that hands it on as an integer; false where its magnitude
// passes 2^64, beyond every 64-bit integer type.
bool count_in_text(std::string_view text, std::size_t suffix_length, I128& count);

}  // namespace tessarin
