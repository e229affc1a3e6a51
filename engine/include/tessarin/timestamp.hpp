// Calendar texts as other tools write them: RFC 3339 and ISO 8601 in their
// extended and basic formats, with a part of a second, a UTC offset and a
// time zone (RFC 9557), and the writers of such texts in UTC and in local
// time.
//
// A timestamp is a Gregorian ("-") or Julian ("=") calendar text:
//   date: year, month and day ("2026-12-24"), an ordinal date ("2026-358"),
//     an ISO week date ("2026-W52-4", Gregorian only), or the same in the
//     basic format before a time ("20261224T", "2026358T", "2026W524T");
//     an expanded year has a sign and at least six digits ("+010000-01-01",
//     six in the basic format); a year before 0 is out of range.
//   time: after "T", "t" or one blank: "hh:mm", "hh:mm:ss", "hhmm",
//     "hhmmss", or "hh" alone before an offset or zone; the seconds may
//     carry a fraction ("." or ",", one digit or more).
//   designator, after one blank too: "Z", "z", "UTC", "GMT", or "+hh:mm",
//     "+hhmm", "+hh", "+hh:mm:ss", "+hhmmss" ("-" for west); up to 23:59:59.
//   brackets: a zone ("[Europe/Berlin]", "[+01:00]"), then annotations
//     "[key=value]": "u-ca" must name the text's calendar (iso8601 or
//     gregory; julian), any other is ignored unless critical ("[!...]").
// A text with a designator, a zone, an annotation or an ISO-only date form
// is an ISO 8601 text: its year has 4 digits (or is expanded) and every other
// field its ISO width. Any other keeps the calendar text's reading, fields
// of any length. A text without a designator or a zone is UTC, as every
// calendar text is. A Quadcent ("*") text may carry the fraction only (up
// to 9 digits): its seconds are not the clock's.
//
// A fraction is rounded up to the next 2^-32 s; written back with up to 9
// digits, rounded down, it gives the same digits.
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

// The messages of a UTC offset, in every form that has one.
inline constexpr char malformed_offset_message[] = "Error: malformed offset.";
inline constexpr char offset_out_of_range_message[] = "Error: offset is out of range.";

// Reads text, a Quadcent text that its own reader refused, as one with a
// fraction of its second. read_not_mine: it is none, and the Quadcent
// reader's message stands. read_done: the instant, with the range error
// raised when the moment is outside the range.
int read_quadcent_timestamp(const char* text, std::size_t length, Instant& instant);

// Reads text as an ISO 8601 text of the calendar of separator ('-', '='),
// or of either when separator is 0 (a text that begins with a sign, or the
// basic format). read_not_mine: it is none, or a calendar text of the
// calendar's own form, whose reader's message stands. read_rejected: the
// message of its first wrong field, or of its zone, is shown. read_done:
// the instant, with the range error raised outside the range.
int read_iso_text(const char* text, std::size_t length, char separator, Instant& instant);
int read_iso_text_counted(const char* text, std::size_t length, Instant& instant);

// The instant of local day (counted as put_calendar_day counts it) and
// second of the day at offset (seconds east of UTC), its fraction kept;
// false with the range error raised when it is outside the range.
bool instant_at(U64 day_plus_one, std::int64_t second_of_day, std::int32_t offset,
                Instant& instant);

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
