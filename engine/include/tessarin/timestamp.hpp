// The writers of calendar texts as other tools write them, in UTC (RFC
// 3339) and in local time, and what the one reader of dated texts
// (dated_text.hpp) shares with them: a moment at a local day and offset, and
// the tail of a part of a second and an offset after the seconds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tessarin/instant.hpp"

namespace tessarin {

class TimeZone;

// The messages of a UTC offset, in every form that has one.
inline constexpr char malformed_offset_message[] = "Error: malformed offset.";
inline constexpr char offset_out_of_range_message[] = "Error: offset is out of range.";

// The local day (counted as put_calendar_day counts it, a day either side
// of the instant's) and second of the day [0, 86399] of instant at offset
// (seconds east of UTC, within a day either way).
inline void local_day_and_second(const Instant& instant, std::int32_t offset, U64& day,
                                 std::uint32_t& second_of_day) {
  constexpr std::int64_t day_seconds = 86400;
  day = instant.seconds / 86400 + 1;
  std::int64_t second = static_cast<std::int64_t>(instant.seconds % 86400) + offset;
  if (second < 0) {
    second += day_seconds;
    --day;
  } else if (second >= day_seconds) {
    second -= day_seconds;
    ++day;
  }
  second_of_day = static_cast<std::uint32_t>(second);
}

// ceil(0.f * 2^32) for the decimal digits f of a part of a second, of any
// number (length at least 1): 2^32 when they round up to a whole second.
U64 decimal_fraction_units(const char* digits, std::size_t length);

// The instant of local day (counted as put_calendar_day counts it) and
// second of the day at offset (seconds east of UTC), its fraction kept;
// false with the range error raised when it is outside the range.
bool instant_at(U64 day_plus_one, std::int64_t second_of_day, std::int32_t offset,
                Instant& instant);

// The part of a second and the zone designator that follow a time of day
// with seconds, from tail to end, applied to instant (the moment read as
// UTC). True when the tail is those alone (no zone name) and the moment
// stays in range; false leaves the text to the whole reading, and instant
// undefined.
bool apply_second_and_offset(const char* tail, const char* end, Instant& instant);

// The digits written after the seconds by put_rfc3339 and put_local_time,
// [0, 9]; every conversion sets them from its output key ("i3": 3), 0 for a
// key without a digit.
void set_fraction_digits(unsigned digits);

// "2000-01-01T12:30:00.000Z": the Gregorian text in UTC, the fraction's
// digits rounded down, and "Z". Years from 10000 on have more digits, as
// the Gregorian text has them (beyond RFC 3339).
char* put_rfc3339(const Instant& instant, char* out);
// put_rfc3339's text after put_gregorian's text of the instant at
// [gregorian, gregorian + length), which it begins with.
char* put_rfc3339_after_gregorian(const Instant& instant, const char* gregorian,
                                  std::size_t length, char* out);
const char* write_rfc3339(const Instant& instant);

// The zone that local time is written in: the key's own ("l@Asia/Tokyo"),
// set for the calling thread before its key writes (nullptr for none), else
// local_time_zone().
void set_key_time_zone(const TimeZone* zone);
const TimeZone& writing_time_zone();

// "2000-01-01T13:30:00+01:00": the moment in writing_time_zone(), with that
// zone's offset at the moment ("+00:53:28" where it is not whole minutes).
char* put_local_time(const Instant& instant, char* out);
const char* write_local_time(const Instant& instant);
// The same in zone.
char* put_local_time_in(const Instant& instant, const TimeZone& zone, char* out);

}  // namespace tessarin
