#include "tessarin/calendar_text.hpp"

#include "tessarin/instant.hpp"

namespace tessarin {

namespace {

constexpr char malformed_time_of_day[] = "Error: malformed time of day.";

// One 32-bit field of the text: read in the pass over the form, judged after it.
struct Field {
  std::uint32_t value = 0;
  bool overflowed = false;  // the number exceeded 2^32 - 1

  // Reads the digits at start; returns the position after them.
  const char* read(const char* start) {
    const char* end = start;
    value = detail::read_u32<10>(start, &end, overflowed);
    return end;
  }
  // Hands the value on when it fits in [low, high]; otherwise shows message.
  bool accept(std::uint32_t low, std::uint32_t high, const char* message, std::uint32_t& out) const {
    if (overflowed || value < low || value > high) {
      show_message(message);
      return false;
    }
    out = value;
    return true;
  }
};

// "yyyy-mm-dd(Thh:mm(:ss))" is 26 characters with a four-digit year; a
// 20-digit year makes it 35.
char calendar_text[48];

// Month and day of each day of the year, for a common and a leap year:
// month index [0, 11] in the high byte, day of the month [1, 31] in the low.
constexpr struct MonthDays {
  std::uint16_t of[2][366];
  constexpr MonthDays() : of() {
    for (int leap = 0; leap < 2; ++leap) {
      int day_of_year = 0;
      for (int month = 0; month < 12; ++month) {
        for (std::uint32_t day = 1; day <= month_lengths[leap][month]; ++day) {
          of[leap][day_of_year++] = static_cast<std::uint16_t>(month << 8 | static_cast<int>(day));
        }
      }
    }
  }
} month_days;

}  // namespace

int parse_calendar_text(CalendarFields& fields, const char* text, char separator) {
  // One pass takes the form and the numbers together; the numbers are judged
  // only once the whole text is known to have the form.
  Field month, day, hour, minute, second;
  const char* p = text;
  if (!is_decimal_digit(*p)) return read_not_mine;
  // Every calendar text is offered to the Julian reader first: find out
  // whether the separator is this calendar's before reading the year.
  while (is_decimal_digit(*p)) ++p;
  if (*p != separator || !is_decimal_digit(p[1])) return read_not_mine;
  bool year_overflowed = false;
  const U64 year = detail::read_u64<10>(text, nullptr, year_overflowed);
  p = month.read(p + 1);
  if (*p != separator || !is_decimal_digit(p[1])) return read_not_mine;
  p = day.read(p + 1);

  // Year, month and day matched this calendar's separator: from here on the
  // text is this calendar's, and any fault is a malformed time of day.
  const bool has_time = *p != '\0';
  bool has_seconds = false;
  if (has_time) {
    bool well_formed = (*p == 'T' || *p == 't') && is_decimal_digit(p[1]);
    if (well_formed) {
      p = hour.read(p + 1);
      well_formed = *p == ':' && is_decimal_digit(p[1]);
    }
    if (well_formed) {
      p = minute.read(p + 1);
      has_seconds = *p != '\0';
      if (has_seconds) {
        well_formed = *p == ':' && is_decimal_digit(p[1]);
        if (well_formed) p = second.read(p + 1);
        well_formed = well_formed && *p == '\0';
      }
    }
    if (!well_formed) {
      show_message(malformed_time_of_day);
      return read_rejected;
    }
  }

  if (!month.accept(1, 12, "Error: month is out of range.", fields.month) ||
      !day.accept(1, 31, "Error: day is out of range.", fields.day)) {
    return read_rejected;
  }
  fields.hour = fields.minute = fields.second = 0;
  if (has_time && (!hour.accept(0, 23, "Error: hour is out of range.", fields.hour) ||
                   !minute.accept(0, 59, "Error: minute is out of range.", fields.minute))) {
    return read_rejected;
  }
  if (has_seconds && !second.accept(0, 59, "Error: second is out of range.", fields.second)) {
    return read_rejected;
  }
  // The year's overflow is not this routine's to report: it is handed back
  // to the calendar reader as the range error, which still answers read_done.
  fields.year = year;
  set_range_error(year_overflowed);
  return read_done;
}

const char* format_calendar_text(char separator, bool gregorian, std::uint32_t remainder,
                                 U64 year, std::uint32_t day_of_year,
                                 std::uint32_t second_of_day) {
  // Carry whole years while day_of_year runs past the year, each judged by
  // its own remainder; writers pass day_of_year <= 730, so at most twice.
  int leap = is_leap_year(remainder, gregorian);
  while (day_of_year >= 365u + static_cast<unsigned>(leap)) {
    day_of_year -= 365u + static_cast<unsigned>(leap);
    year = u64_inc(year);
    leap = is_leap_year(++remainder, gregorian);
  }
  const std::uint32_t month_day = month_days.of[leap][day_of_year];

  char* out = calendar_text;
  if (year < 10000) {  // the common case, without a division loop
    const auto short_year = static_cast<std::uint32_t>(year);
    out = put_two_digits(out, short_year / 100);
    out = put_two_digits(out, short_year % 100);
  } else {
    out = append_digits(out, year, 10, 4);
  }
  *out++ = separator;
  out = put_two_digits(out, (month_day >> 8) + 1);
  *out++ = separator;
  out = put_two_digits(out, month_day & 0xFF);
  *out++ = 'T';
  out = put_two_digits(out, second_of_day / 3600);  // [0, 23]
  *out++ = ':';
  out = put_two_digits(out, second_of_day % 3600 / 60);
  *out++ = ':';
  out = put_two_digits(out, second_of_day % 60);
  *out = '\0';
  return calendar_text;
}

}  // namespace tessarin
