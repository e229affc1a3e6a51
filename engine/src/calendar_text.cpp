#include "tessarin/calendar_text.hpp"

#include "tessarin/instant.hpp"

namespace tessarin {

namespace {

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
  // Hands the value on when it fits in [low, high]; otherwise sets message.
  bool accept(std::uint32_t low, std::uint32_t high, const char* why, std::uint32_t& out,
              const char*& message) const {
    if (overflowed || value < low || value > high) {
      message = why;
      return false;
    }
    out = value;
    return true;
  }
};

}  // namespace

int parse_calendar_fields(CalendarFields& fields, const char* text, const char* end,
                          char separator, bool space_before_time, const char*& message) {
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
  const bool has_time = p != end;
  bool has_seconds = false;
  if (has_time) {
    bool well_formed =
        (*p == 'T' || *p == 't' || (space_before_time && *p == ' ')) && is_decimal_digit(p[1]);
    if (well_formed) {
      p = hour.read(p + 1);
      well_formed = *p == ':' && is_decimal_digit(p[1]);
    }
    if (well_formed) {
      p = minute.read(p + 1);
      has_seconds = p != end;
      if (has_seconds) {
        well_formed = *p == ':' && is_decimal_digit(p[1]);
        if (well_formed) p = second.read(p + 1);
        well_formed = well_formed && p == end;
      }
    }
    if (!well_formed) {
      message = malformed_time_of_day;
      return read_rejected;
    }
  }

  if (!month.accept(1, 12, month_out_of_range, fields.month, message) ||
      !day.accept(1, 31, day_out_of_range, fields.day, message)) {
    return read_rejected;
  }
  fields.hour = fields.minute = fields.second = 0;
  if (has_time &&
      (!hour.accept(0, 23, hour_out_of_range, fields.hour, message) ||
       !minute.accept(0, 59, minute_out_of_range, fields.minute, message))) {
    return read_rejected;
  }
  if (has_seconds &&
      !second.accept(0, 59,
                     separator != '*' && second.value == 60 && !second.overflowed
                         ? leap_second_message  // a Quadcent second is no clock's
                         : second_out_of_range,
                     fields.second, message)) {
    return read_rejected;
  }
  // The year's overflow is not this routine's to report: it is handed back
  // to the calendar reader as the range error, which still answers read_done.
  fields.year = year;
  set_range_error(year_overflowed);
  return read_done;
}

int parse_calendar_text(CalendarFields& fields, const char* text, char separator,
                        const char*& message) {
  const char* end = text;
  while (*end != '\0') ++end;
  return parse_calendar_fields(fields, text, end, separator, false, message);
}

int parse_calendar_text(CalendarFields& fields, const char* text, char separator) {
  const char* message = nullptr;
  const int answer = parse_calendar_text(fields, text, separator, message);
  if (answer == read_rejected) show_message(message);
  return answer;
}

namespace {

thread_local char calendar_text[longest_text + 1];

}  // namespace

const char* format_calendar_text(char separator, bool gregorian, std::uint32_t remainder,
                                 U64 year, std::uint32_t day_of_year,
                                 std::uint32_t second_of_day) {
  // Carry whole years while day_of_year runs past the year, each judged by
  // its own remainder.
  std::uint32_t leap = static_cast<std::uint32_t>(is_leap_year(remainder, gregorian));
  while (day_of_year >= 365 + leap) {
    day_of_year -= 365 + leap;
    year = u64_inc(year);
    leap = static_cast<std::uint32_t>(is_leap_year(++remainder, gregorian));
  }
  const MonthDay date = month_day_from_march(day_from_march(day_of_year, leap));
  *put_calendar_text(calendar_text, separator, year, date.month, date.day, second_of_day) = '\0';
  return calendar_text;
}

const char* write_calendar_text(TextWriter put, const Instant& instant) {
  return write_in_buffer(calendar_text, put, instant);
}

namespace {

// "<sep>mm<sep>ddThh:mm:ss" at out, the part after the year; returns its end.
inline char* put_after_year(char* out, char separator, std::uint32_t month, std::uint32_t day,
                            std::uint32_t second_of_day) {
  out[0] = separator;
  put_two_digits(out + 1, month);
  out[3] = separator;
  put_two_digits(out + 4, day);
  out[6] = 'T';
  const std::uint32_t hour = second_of_day / 3600;            // [0, 23]
  const std::uint32_t second_of_hour = second_of_day % 3600;  // [0, 3599]
  put_two_digits(out + 7, hour);
  out[9] = ':';
  put_two_digits(out + 10, second_of_hour / 60);
  out[12] = ':';
  put_two_digits(out + 13, second_of_hour % 60);
  return out + 15;
}

// Years from 10000 on, out of line: the common case then calls nothing.
[[gnu::noinline]] char* put_long_year_text(char* out, char separator, U64 year,
                                           std::uint32_t month, std::uint32_t day,
                                           std::uint32_t second_of_day) {
  return put_after_year(append_digits(out, year, 10, 4), separator, month, day, second_of_day);
}

}  // namespace

char* put_calendar_text(char* out, char separator, U64 year, std::uint32_t month,
                        std::uint32_t day, std::uint32_t second_of_day) {
  if (year >= 10000) return put_long_year_text(out, separator, year, month, day, second_of_day);
  put_four_digits(out, static_cast<std::uint32_t>(year));
  return put_after_year(out + 4, separator, month, day, second_of_day);
}

}  // namespace tessarin
