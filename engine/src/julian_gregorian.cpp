#include "tessarin/julian_gregorian.hpp"

#include "tessarin/calendar_text.hpp"

namespace tessarin {

namespace {
constexpr std::uint32_t days_in_400_gregorian_years = 146097;
constexpr std::uint32_t days_in_4_julian_years = 1461;
constexpr std::uint32_t seconds_per_day = 86400;
}  // namespace

int read_calendar(const char* text, Instant& instant, bool gregorian) {
  CalendarFields fields;
  const int parsed = parse_calendar_text(fields, text, gregorian ? '-' : '=');
  if (parsed != read_done) return parsed;
  // The range error holds the year's overflow.
  return read_calendar_fields(fields, instant, gregorian);
}

int read_calendar_fields(const CalendarFields& fields, Instant& instant, bool gregorian) {
  // From here the range error holds the year's overflow; nothing clears it.
  const std::uint32_t remainder = u64_mod(fields.year, 400);  // [0, 399]
  const std::uint32_t* lengths = month_lengths[is_leap_year(remainder, gregorian)];
  // Before any range error can arise, so an impossible day is reported even
  // in a year that is out of range.
  if (fields.day > lengths[fields.month - 1]) {
    show_message(day_out_of_range);
    return read_rejected;
  }
  // Years 1 to 2^32 - 1 end well within 2^64 - 1 s: no step can overflow.
  const bool plain = fields.year >= 1 && fields.year <= 0xFFFFFFFF;
  instant.seconds = plain ? calendar_seconds<false>(fields, gregorian)
                          : calendar_seconds<true>(fields, gregorian);
  instant.fraction = 0;
  return read_done;
}

char* put_calendar(const Instant& instant, char* out, bool gregorian) {
  const std::uint32_t second_of_day = u64_mod(instant.seconds, seconds_per_day);  // [0, 86399]
  const U64 days = u64_div(instant.seconds, seconds_per_day);  // [0, 213503982334601]
  return put_calendar_day(out, days + 1, second_of_day, gregorian);
}

CalendarDate calendar_date_of_day(U64 day_plus_one, bool gregorian) {
  // The year is found without counting (Neri and Schneider's Euclidean
  // affine forms), on a reckoning of years that begin on 1 March of year 0
  // of the same calendar: each cycle is then a whole number of such years,
  // and the leap day falls at the end of its year. The reckoning epoch is
  // day 304 from Gregorian 0000-03-01 and day 306 from Julian 0000=03=01.
  U64 year;                    // from March; [0, 584554049254]
  std::uint32_t day_of_year;   // from 1 March, [0, 365]
  if (gregorian) {
    const U64 quarter_days = 4 * (day_plus_one + 303) + 3;  // < 2^50
    const U64 century = quarter_days / days_in_400_gregorian_years;  // 400 years hold 146097 days
    // [0, 36524], then its own [3, 146099] in quarters.
    const std::uint32_t day_of_century =
        u64_mod(quarter_days, days_in_400_gregorian_years) / 4;
    const U64 scaled = U64{2939745} * (4 * day_of_century + 3);  // < 2^40
    year = 100 * century + (scaled >> 32);  // year of the century [0, 99]
    day_of_year = static_cast<std::uint32_t>(scaled) / 2939745 / 4;
  } else {
    const U64 quarter_days = 4 * (day_plus_one + 305) + 3;  // < 2^50
    year = quarter_days / days_in_4_julian_years;
    day_of_year = u64_mod(quarter_days, days_in_4_julian_years) / 4;
  }
  const MonthDay date = month_day_from_march(day_of_year);
  // January and February end the year from March.
  return {year + is_in_next_year(day_of_year), date.month, date.day};
}

char* put_calendar_day(char* out, U64 day_plus_one, std::uint32_t second_of_day, bool gregorian) {
  const CalendarDate date = calendar_date_of_day(day_plus_one, gregorian);
  return put_calendar_text(out, gregorian ? '-' : '=', date.year, date.month, date.day,
                           second_of_day);
}

bool calendar_day_plus_one(const CalendarFields& fields, bool gregorian, U64& day_plus_one) {
  // January and February of year 0 lie before the epoch in both calendars.
  if (fields.year == 0 && fields.month <= 2) return false;
  const U64 days = days_from_march_of_year_zero(fields.year, fields.month, fields.day, gregorian);
  // The day before the epoch is day 303 from Gregorian 0000-03-01, 305 from Julian.
  const std::uint32_t day_before_epoch = gregorian ? 303 : 305;
  if (days < day_before_epoch) return false;
  day_plus_one = days - day_before_epoch;
  return true;
}

const char* write_calendar(const Instant& instant, bool gregorian) {
  return write_calendar_text(gregorian ? put_gregorian : put_julian, instant);
}

int read_julian(const char* text, Instant& instant) { return read_calendar(text, instant, false); }
int read_gregorian(const char* text, Instant& instant) {
  return read_calendar(text, instant, true);
}
const char* write_julian(const Instant& instant) {
  return write_calendar_text(put_julian, instant);
}
const char* write_gregorian(const Instant& instant) {
  return write_calendar_text(put_gregorian, instant);
}
char* put_julian(const Instant& instant, char* out) { return put_calendar(instant, out, false); }
char* put_gregorian(const Instant& instant, char* out) { return put_calendar(instant, out, true); }

}  // namespace tessarin
