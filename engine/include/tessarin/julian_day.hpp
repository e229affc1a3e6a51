// The Julian Day of astronomy, and the Modified Julian Day: days and their
// decimal fraction since noon of Julian -4712=01=01 (JD), or since
// 1858-11-17T00:00:00 (MJD = JD - 2400000.5). The reckoning epoch is
// JD 1721423.5 and MJD -678577.
//
// Text: "JD" or "jd", then one optional space, then decimal digits with an
// optional "." and a fraction of any length: "JD2451545", "jd 2451545.25".
// "MJD" or "mjd" the same way, with an optional "-" before the digits.
#pragma once

#include <cstddef>

#include "tessarin/instant.hpp"

namespace tessarin {

// Reads a Julian Day or Modified Julian Day text; the fraction is rounded
// up to the next 2^-32 s (down before MJD 0, which is the later moment
// there too). Any other text is not mine. A day before the reckoning epoch
// or after 2^64 - 1 s answers read_done with the range error raised.
int read_julian_day(const char* text, Instant& instant);
int read_julian_day_sized(const char* text, std::size_t length, Instant& instant);
// A number alone as a JD or an MJD count ("2451545.25", as sqlite's
// julianday() prints it); a malformed one shows its message.
int read_julian_day_count(const char* text, std::size_t length, Instant& instant);
int read_modified_julian_day_count(const char* text, std::size_t length, Instant& instant);

// "JD2451545.020833", "MJD51544.520833", "MJD-1.500000": six decimals,
// rounded down (towards the past). Never raise the range error.
char* put_julian_day(const Instant& instant, char* out);
const char* write_julian_day(const Instant& instant);
char* put_modified_julian_day(const Instant& instant, char* out);
const char* write_modified_julian_day(const Instant& instant);

}  // namespace tessarin
