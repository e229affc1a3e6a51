#include "tessarin/julian_gregorian.hpp"

#include "tessarin/calendar_text.hpp"

namespace tessarin {

namespace {
constexpr std::uint32_t days_in_400_gregorian_years = 146097;
constexpr std::uint32_t days_in_487_julian_leap_cycles = 178242;  // 366 * 487
constexpr std::uint32_t seconds_per_day = 86400;
}  // namespace

int read_calendar(const char* text, Instant& instant, bool gregorian) {
  if (!is_decimal_digit(text[0])) return read_not_mine;  // the common early answer, cheaply
  CalendarFields fields;
  const int parsed = parse_calendar_text(fields, text, gregorian ? '-' : '=');
  if (parsed != read_done) return parsed;
  // From here the range error holds the year's overflow; nothing clears it.

  const std::uint32_t remainder = u64_mod(fields.year, 400);  // [0, 399]
  const int leap = is_leap_year(remainder, gregorian);
  const std::uint32_t* lengths = month_lengths[leap];
  // Before any range error can arise, so an impossible day is reported even
  // in a year that is out of range.
  if (fields.day > lengths[fields.month - 1]) {
    show_message("Error: day is out of range.");
    return read_rejected;
  }

  // Whole years before this one. The Gregorian year 0 is counted as year 400
  // and moved back by one 400-year cycle below; the Julian year 0 lies
  // wholly before the epoch, and u64_dec raises the range error for it.
  const bool gregorian_year_zero = gregorian && fields.year == 0;
  const U64 years_before = gregorian_year_zero ? 399 : u64_dec(fields.year);

  U64 days = u64_mul(years_before, 365);
  if (gregorian) {
    days = u64_sub(days, u64_div(years_before, 100));
    days = u64_add(days, u64_div(years_before, 400));
  }
  days = u64_add(days, u64_div(years_before, 4));

  std::uint32_t day_of_year = days_before_month.of[leap][fields.month - 1] + fields.day - 1;  // [0, 365]
  // Gregorian 0001-01-01 is day 2: the calendars differ by two days there.
  if (gregorian) day_of_year += 2;
  days = u64_add(days, day_of_year);

  // Raises the range error for every Gregorian date before 0000-12-30.
  if (gregorian_year_zero) days = u64_sub(days, days_in_400_gregorian_years);

  const std::uint32_t second_of_day =
      fields.hour * 3600 + fields.minute * 60 + fields.second;  // [0, 86399]
  instant.seconds = u64_add(u64_mul(days, seconds_per_day), second_of_day);
  instant.fraction = 0;
  return read_done;
}

const char* write_calendar(const Instant& instant, bool gregorian) {
  const std::uint32_t second_of_day = u64_mod(instant.seconds, seconds_per_day);  // [0, 86399]
  const U64 days = u64_div(instant.seconds, seconds_per_day);  // [0, 213503982334601]

  U64 year;
  U64 day_of_year;  // [0, 730]: the year estimate is at most one year short
  if (gregorian) {
    // Days since Gregorian -399-01-01, one 400-year cycle before 0001-01-01.
    const U64 cycle_days = u64_add(days, days_in_400_gregorian_years - 2);
    // Never too many years, at most one too few: a year has at most 366 days.
    const U64 years = u64_add(
        u64_mul(u64_div(cycle_days, days_in_400_gregorian_years), 400),
        u64_mod(cycle_days, days_in_400_gregorian_years) / 366);  // second term [0, 399]
    day_of_year = u64_add(cycle_days, u64_div(years, 100));
    day_of_year = u64_sub(day_of_year, u64_div(years, 400));
    day_of_year = u64_sub(day_of_year, u64_add(u64_mul(years, 365), u64_div(years, 4)));
    year = u64_sub(years, 399);
  } else {
    // 1/366 + 1/178242 = 1/365.25: both quotients round down, so the
    // estimate is never too large.
    const U64 years = u64_add(u64_div(days, 366), u64_div(days, days_in_487_julian_leap_cycles));
    day_of_year = u64_sub(days, u64_add(u64_mul(years, 365), u64_div(years, 4)));
    year = u64_inc(years);
  }
  return format_calendar_text(gregorian ? '-' : '=', gregorian, u64_mod(year, 400), year,
                              static_cast<std::uint32_t>(day_of_year), second_of_day);
}

int read_julian(const char* text, Instant& instant) { return read_calendar(text, instant, false); }
int read_gregorian(const char* text, Instant& instant) {
  return read_calendar(text, instant, true);
}
const char* write_julian(const Instant& instant) { return write_calendar(instant, false); }
const char* write_gregorian(const Instant& instant) { return write_calendar(instant, true); }

}  // namespace tessarin
