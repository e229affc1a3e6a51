// The machine counts of other systems, each a text of its name, ":" and the
// count (the name in any case), or the count alone where the user has said
// what it counts:
//
// | name      | counts                                                 | range           |
// | filetime  | 100 ns since 1601-01-01T00:00:00Z (Windows FILETIME)   | 0 to 2^64 - 1   |
// | ticks     | 100 ns since 0001-01-01T00:00:00 (.NET DateTime.Ticks) | to 9999-12-31   |
// | excel     | days since 1899-12-30, Excel's 1900 system, decimals   | from serial 0   |
// | excel1904 | days since 1904-01-01, Excel's 1904 system, decimals   | from serial 0   |
// | cocoa     | seconds since 2001-01-01T00:00:00Z, decimals           | either way      |
// | webkit    | microseconds since 1601-01-01T00:00:00Z (Chrome)       | int64           |
// | ntp       | seconds since 1900-01-01T00:00:00Z, 32-bit fraction    | from 1900       |
//
// FILETIME and NTP are also read in hexadecimal after "0x"; NTP's fraction
// is then up to 8 hexadecimal digits, exact in 2^-32 s. Decimal fractions
// are read rounded up to the next 2^-32 s. The writers round down at the
// count's resolution: whole ticks, 6 decimals for excel, excel1904 and
// cocoa, and 8.8 hexadecimal digits for NTP, which is exact.
//
// Excel's 1900 system counts 1900-02-29, which never was, as serial 60:
// serials 1 to 59 are one day later than a true count from 1899-12-30
// would be (serial 1 is 1900-01-01), serial 60 is refused, and from 61
// (1900-03-01) on the count is true. NTP's era 0 ends at
// 2036-02-07T06:28:16Z; later moments carry the era in the seconds' 33rd
// bit and up (0x100000000.00000000 is era 1's first second).
//
// Each reader answers read_not_mine for a text that does not begin with its
// name and ":", and read_rejected with its malformed or range message. A
// writer answers nullptr for a moment outside its range.
#pragma once

#include <cstddef>

#include "tessarin/instant.hpp"

namespace tessarin {

// For each count: the reader of its named text, the reader of the count
// alone, and the writer of the named text.
int read_filetime(const char* text, std::size_t length, Instant& instant);
int read_filetime_count(const char* text, std::size_t length, Instant& instant);
char* put_filetime(const Instant& instant, char* out);
int read_dotnet_ticks(const char* text, std::size_t length, Instant& instant);
int read_dotnet_ticks_count(const char* text, std::size_t length, Instant& instant);
char* put_dotnet_ticks(const Instant& instant, char* out);
int read_excel(const char* text, std::size_t length, Instant& instant);
int read_excel_count(const char* text, std::size_t length, Instant& instant);
char* put_excel(const Instant& instant, char* out);
int read_excel1904(const char* text, std::size_t length, Instant& instant);
int read_excel1904_count(const char* text, std::size_t length, Instant& instant);
char* put_excel1904(const Instant& instant, char* out);
int read_cocoa(const char* text, std::size_t length, Instant& instant);
int read_cocoa_count(const char* text, std::size_t length, Instant& instant);
char* put_cocoa(const Instant& instant, char* out);
int read_webkit(const char* text, std::size_t length, Instant& instant);
int read_webkit_count(const char* text, std::size_t length, Instant& instant);
char* put_webkit(const Instant& instant, char* out);
int read_ntp(const char* text, std::size_t length, Instant& instant);
int read_ntp_count(const char* text, std::size_t length, Instant& instant);
char* put_ntp(const Instant& instant, char* out);

}  // namespace tessarin
