// Calendar texts as other tools write them: the forms of RFC 3339 and of ISO
// 8601's extended format, with a part of a second, a UTC offset and a time
// zone (RFC 9557), and the writers of such texts in UTC and in local time.
//
// A timestamp is a Gregorian ("-") or Julian ("=") calendar text whose time
// of day follows "T", "t" or one space, whose seconds may carry a fraction
// ("." or "," and 1 to 9 digits), and which may end in a zone designator
// ("Z", "z", "+hh:mm", "+hhmm", "+hh", or "-" for "+"; up to 23:59, and
// "+hh:mm:ss" as local mean time is written) and then
// a zone name in brackets ("[Europe/Berlin]", "[!UTC]"). A Quadcent ("*")
// text may carry the fraction only: its seconds are not the clock's. A text
// without a designator or a zone is UTC, as every calendar text is.
//
// A fraction is rounded up to the next 2^-32 s; written back with as many
// digits, rounded down, it gives the same digits, for up to 9 digits.
//
// Local time in a zone: a time that the zone skips is moved forward by the
// length of the gap, and of a repeated time the earlier moment is taken
// (ECMAScript Temporal's "compatible"). With both an offset and a zone, the
// offset chooses, and must be one the zone has at that moment.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tessarin/instant.hpp"

namespace tessarin {

class TimeZone;

// Reads text, a calendar text of separator that its own reader refused, as
// a timestamp. read_not_mine: it is none, and the calendar reader's message
// stands. read_rejected: the zone is unknown, or the offset is not the
// zone's; its message is shown. read_done: the instant, with the range
// error raised when the moment is outside the range.
int read_timestamp(const char* text, std::size_t length, char separator, Instant& instant);

// The part of a second and the zone designator that follow a time of day
// with seconds, from tail to end, applied to instant (the moment read as
// UTC). True when the tail is those alone (no zone name) and the moment
// stays in range; false leaves the text to read_timestamp, and instant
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
const char* write_rfc3339(const Instant& instant);

// "2000-01-01T13:30:00+01:00": the moment in local_time_zone(), with that
// zone's offset at the moment ("+00:53:28" where it is not whole minutes).
char* put_local_time(const Instant& instant, char* out);
const char* write_local_time(const Instant& instant);
// The same in zone.
char* put_local_time_in(const Instant& instant, const TimeZone& zone, char* out);

}  // namespace tessarin
