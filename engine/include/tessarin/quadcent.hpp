// The Quadcent calendar: years of 365 days with the common-year month
// lengths (no 29 February, ever), each day 86400 Quadcent seconds of
// 146097/146000 s, so that a Quadcent year lasts one mean Gregorian year of
// 31556952 s. Quadcent year 323 begins at Gregorian 0323-01-01T00:00:00;
// 400 Quadcent years are exactly 146097 days, so years 323 + 400k begin with
// the Gregorian years of the same number. Text: "yyyy*mm*dd" with the
// optional time of day of calendar_text.hpp, as in "2000*01*01T07:51:17".
//
// Readable span: 0000*12*31T02:03:17 (the first Quadcent second that begins
// at or after the reckoning epoch) to 584554049254*11*08T07:37:13.
#pragma once

#include "tessarin/calendar_text.hpp"
#include "tessarin/instant.hpp"

namespace tessarin {

// Seconds from the reckoning epoch to the start of Quadcent year 323.
inline constexpr U64 quadcent_epoch = 10161417600;
// Seconds in 400 Quadcent years: exactly 146097 days.
inline constexpr U64 four_centuries = 12622780800;

// Reads a Quadcent text into the start of its Quadcent second, the part of
// a second rounded up to the next 2^-32 s. A day beyond the month's common
// length shows "Error: day is out of range." and answers read_rejected; a
// Quadcent second beginning before the epoch or after 2^64 - 1 s, or a year
// beyond 2^64 - 1, answers read_done with the range error raised.
int read_quadcent(const char* text, Instant& instant);
// The same from the text's fields, as parse_calendar_text gives them with
// the range error holding the year's overflow; a fraction of the Quadcent
// second (its fraction_length decimal digits) moves the moment on, and the
// part of a second is rounded up once, for both together.
int read_quadcent_fields(const CalendarFields& fields, Instant& instant,
                         const char* fraction = nullptr, std::size_t fraction_length = 0);

// Writes the Quadcent second that holds the instant, in full form. Never
// raises the range error; the year is never below 0.
const char* write_quadcent(const Instant& instant);
// The same text at out (room for longest_text), with no terminator.
char* put_quadcent(const Instant& instant, char* out);

}  // namespace tessarin
