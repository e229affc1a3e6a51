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
// | discord   | a snowflake: ms since 2015-01-01T00:00:00Z in bits 22+ | 0 to 2^64 - 1   |
// | twitter   | X's snowflake: ms since 1288834974657 ms in bits 22+   | 0 to 2^63 - 1   |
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
// bit and up (0x100000000.00000000 is era 1's first second). A snowflake's
// lowest 22 bits (its worker, process and sequence) say nothing of its
// moment: they are ignored when read and zero when written, the smallest ID
// of the millisecond, as a range query wants.
//
// Each reader answers read_not_mine for a text that does not begin with its
// name and ":", and read_rejected with its malformed or range message. A
// writer answers nullptr for a moment outside its range.
#pragma once

#include <cstddef>

#include "tessarin/instant.hpp"

namespace tessarin {

// The counts, in the order of the table above.
enum class MachineCount { filetime, dotnet_ticks, excel, excel1904, cocoa, webkit, ntp, discord, twitter };

// What a count says of a moment outside its range, read or written; nullptr
// for Cocoa time, whose range is the Instant's.
constexpr const char* machine_count_range_message(MachineCount count) {
  constexpr const char* messages[] = {
      "Error: a FILETIME counts from 1601-01-01 up to 2^64 - 1.",
      "Error: .NET ticks count from 0001-01-01 to 9999-12-31.",
      "Error: an Excel serial date counts from 0, 1899-12-31.",
      "Error: an Excel 1904 serial date counts from 0, 1904-01-01.",
      nullptr,
      "Error: WebKit time is a 64-bit count of microseconds.",
      "Error: NTP time counts from 1900-01-01.",
      "Error: a Discord snowflake holds 2015-01-01 to 2154-05-15.",
      "Error: an X (Twitter) snowflake holds 2010-11-04 to 2080-07-10.",
  };
  return messages[static_cast<int>(count)];
}

// The reader of a count's named text, the reader of the count alone, and
// the writer of the named text.
int read_machine_count(MachineCount count, const char* text, std::size_t length, Instant& instant);
int read_machine_count_alone(MachineCount count, const char* text, std::size_t length,
                             Instant& instant);
char* put_machine_count(MachineCount count, const Instant& instant, char* out);

// The same as a notation's reader and writer functions.
template <MachineCount count>
int read_named_count(const char* text, std::size_t length, Instant& instant) {
  return read_machine_count(count, text, length, instant);
}
template <MachineCount count>
int read_count_alone(const char* text, std::size_t length, Instant& instant) {
  return read_machine_count_alone(count, text, length, instant);
}
template <MachineCount count>
char* put_named_count(const Instant& instant, char* out) {
  return put_machine_count(count, instant, out);
}

}  // namespace tessarin
