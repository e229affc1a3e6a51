// The proleptic Julian ("=") and Gregorian ("-") calendars, with astronomical
// year numbering (year 0 precedes year 1) and no switch-over date.
//
// Day 0 is Julian 0001=01=01 = Gregorian 0000-12-30, the reckoning epoch;
// seconds = day * 86400 + second of the day. Readable and writable span:
// 0001=01=01T00:00:00 / 0000-12-30T00:00:00 up to 2^64 - 1 seconds,
// 584542046091=08=18T07:00:15 / 584554049254-11-07T07:00:15.
#pragma once

#include "tessarin/calendar_text.hpp"
#include "tessarin/instant.hpp"

namespace tessarin {

// Read a calendar text (calendar_text.hpp) for separator "=" or "-". A day
// beyond the month's length in that year shows "Error: day is out of range."
// and answers read_rejected, even in a year out of range. A moment before
// the epoch (every Julian year 0 date, Gregorian dates before 0000-12-30) or
// after 2^64 - 1 s, or a year beyond 2^64 - 1, answers read_done with the
// range error raised. fraction is set to 0.
int read_julian(const char* text, Instant& instant);
int read_gregorian(const char* text, Instant& instant);
int read_calendar(const char* text, Instant& instant, bool gregorian);
// The same from the text's fields, as parse_calendar_text gives them with
// the range error holding the year's overflow.
int read_calendar_fields(const CalendarFields& fields, Instant& instant, bool gregorian);

// The whole second at or before the moment, always in full form:
// "1969=12=19T00:00:00", "1970-01-01T00:00:00". Exact inverses of the
// readers on whole seconds; never raise the range error.
const char* write_julian(const Instant& instant);
const char* write_gregorian(const Instant& instant);
const char* write_calendar(const Instant& instant, bool gregorian);

// The same texts at out (room for longest_text), with no terminator.
char* put_julian(const Instant& instant, char* out);
char* put_gregorian(const Instant& instant, char* out);
char* put_calendar(const Instant& instant, char* out, bool gregorian);

// The one day count of both calendars: days from 1 March of the calendar's
// year 0 to year-month-day (month 1 to 12, day within its month). January
// and February count with the year before, so that a leap day ends its
// year. checked raises the range error where the count leaves 64 bits, and
// for January and February of year 0, which lie before that 1 March;
// unchecked is plain arithmetic, for years up to 2^32 - 1.
template <bool checked = true>
[[gnu::always_inline]] inline U64 days_from_march_of_year_zero(U64 year, std::uint32_t month,
                                                              std::uint32_t day, bool gregorian) {
  const auto add = [](U64 a, U64 b) { return checked ? u64_add(a, b) : a + b; };
  const U64 march_year = month > 2 ? year : checked ? u64_dec(year) : year - 1;
  U64 days = checked ? u64_mul(march_year, 365) : march_year * 365;
  days = add(days, march_year / 4);
  // Whole centuries lose a day, whole 400 years keep it: never below zero
  // where the count is exact. Where it left 64 bits, the range error is
  // raised and the count stands for nothing: it stays at 0.
  if (gregorian) {
    const U64 lost = march_year / 100 - march_year / 400;
    days = checked && days < lost ? 0 : days - lost;
  }
  // Days from 1 March to the first of each month, January and February
  // at the end of the year.
  static constexpr std::uint32_t days_from_march[12] = {306, 337, 0,   31,  61,  92,
                                                        122, 153, 184, 214, 245, 275};
  const std::uint32_t day_of_march_year = days_from_march[month - 1] + day - 1;  // [0, 365]
  return add(days, day_of_march_year);
}

// The seconds of fields' moment, its day within its month. The reckoning
// epoch is day 304 from Gregorian 0000-03-01 and day 306 from Julian
// 0000=03=01: checked raises the range error for every date before it and
// past 2^64 - 1 s; unchecked is plain, for years 1 to 2^32 - 1, which end
// well within the range.
template <bool checked>
[[gnu::always_inline]] inline U64 calendar_seconds(const CalendarFields& fields, bool gregorian) {
  const U64 days =
      days_from_march_of_year_zero<checked>(fields.year, fields.month, fields.day, gregorian);
  const U64 epoch_day = gregorian ? 304 : 306;
  const U64 since_epoch = checked ? u64_sub(days, epoch_day) : days - epoch_day;
  const std::uint32_t second_of_day =
      fields.hour * 3600 + fields.minute * 60 + fields.second;  // [0, 86399]
  return checked ? u64_add(u64_mul(since_epoch, 86400), second_of_day)
                 : since_epoch * 86400 + second_of_day;
}

// Local times reach a day beyond the instant's range either way, so these
// count days from the day before the epoch: day_plus_one 0 is Julian
// 0000=12=31 and Gregorian 0000-12-29, 1 the epoch.
//
// The date of day_plus_one (at most one past the day of 2^64 - 1 s): the
// one count of days to dates, for the writers and for the zones' rules.
struct CalendarDate {
  U64 year;             // [0, 584554049254]
  std::uint32_t month;  // [1, 12]
  std::uint32_t day;    // [1, 31]
};
CalendarDate calendar_date_of_day(U64 day_plus_one, bool gregorian);
// The calendar text of day_plus_one (at most one past the day of 2^64 - 1 s)
// and second_of_day ([0, 86399]), at out, as put_calendar writes it.
char* put_calendar_day(char* out, U64 day_plus_one, std::uint32_t second_of_day, bool gregorian);
// The day of fields' date (in range for its month); false when it is before
// day 0. A year too large raises the range error.
bool calendar_day_plus_one(const CalendarFields& fields, bool gregorian, U64& day_plus_one);

}  // namespace tessarin
