#include "tessarin/calendar_text.hpp"

#include "tessarin/instant.hpp"

namespace tessarin {

namespace {

constexpr char malformed_time_of_day[] = "Error: malformed time of day.";

const char* skip_digits(const char* p) {
  while (is_decimal_digit(*p)) ++p;
  return p;
}

// Reads one field that the grammar check has already bounded by non-digits.
// Answers false, after message, when it exceeds 2^32 - 1 or lies outside
// [low, high].
bool read_field(const char* start, std::uint32_t low, std::uint32_t high,
                const char* message, std::uint32_t& value) {
  clear_range_error();
  value = digits_to_u32(start, nullptr, 10);
  if (range_error_raised() || value < low || value > high) {
    show_message(message);
    return false;
  }
  return true;
}

// Where the fields start in a text that has the whole form; nullptr for
// fields the text does not have.
struct FieldStarts {
  const char* month;
  const char* day;
  const char* hour = nullptr;
  const char* minute = nullptr;
  const char* second = nullptr;
};

// "yyyy-mm-dd(Thh:mm(:ss))" is 26 characters with a four-digit year; a
// 20-digit year makes it 35.
char calendar_text[48];

char* put_two_digits(char* out, std::uint32_t value) {  // value in [0, 99]
  out[0] = static_cast<char>('0' + value / 10);
  out[1] = static_cast<char>('0' + value % 10);
  return out + 2;
}

}  // namespace

int parse_calendar_text(CalendarFields& fields, const char* text, char separator) {
  // The form first: nothing is read until the whole text is known to fit it.
  FieldStarts starts{};
  const char* p = text;
  if (!is_decimal_digit(*p)) return read_not_mine;
  p = skip_digits(p);
  if (*p != separator) return read_not_mine;
  starts.month = ++p;
  if (!is_decimal_digit(*p)) return read_not_mine;
  p = skip_digits(p);
  if (*p != separator) return read_not_mine;
  starts.day = ++p;
  if (!is_decimal_digit(*p)) return read_not_mine;
  p = skip_digits(p);

  // Year, month and day matched this calendar's separator: from here on the
  // text is this calendar's, and any fault is a malformed time of day.
  if (*p != '\0') {
    if (*p != 'T' && *p != 't') {
      show_message(malformed_time_of_day);
      return read_rejected;
    }
    starts.hour = ++p;
    if (!is_decimal_digit(*p)) {
      show_message(malformed_time_of_day);
      return read_rejected;
    }
    p = skip_digits(p);
    if (*p != ':' || !is_decimal_digit(p[1])) {
      show_message(malformed_time_of_day);
      return read_rejected;
    }
    starts.minute = ++p;
    p = skip_digits(p);
    if (*p != '\0') {
      if (*p != ':' || !is_decimal_digit(p[1])) {
        show_message(malformed_time_of_day);
        return read_rejected;
      }
      starts.second = ++p;
      p = skip_digits(p);
      if (*p != '\0') {
        show_message(malformed_time_of_day);
        return read_rejected;
      }
    }
  }

  // The year's overflow is not this routine's to report: it is put aside and
  // handed back to the calendar reader, which still answers read_done.
  clear_range_error();
  fields.year = digits_to_u64(text, nullptr, 10);
  const bool year_overflowed = range_error_raised();

  if (!read_field(starts.month, 1, 12, "Error: month is out of range.", fields.month) ||
      !read_field(starts.day, 1, 31, "Error: day is out of range.", fields.day)) {
    return read_rejected;
  }
  fields.hour = fields.minute = fields.second = 0;
  if (starts.hour != nullptr &&
      (!read_field(starts.hour, 0, 23, "Error: hour is out of range.", fields.hour) ||
       !read_field(starts.minute, 0, 59, "Error: minute is out of range.", fields.minute))) {
    return read_rejected;
  }
  if (starts.second != nullptr &&
      !read_field(starts.second, 0, 59, "Error: second is out of range.", fields.second)) {
    return read_rejected;
  }
  set_range_error(year_overflowed);
  return read_done;
}

const char* format_calendar_text(char separator, bool gregorian, std::uint32_t remainder,
                                 U64 year, std::uint32_t day_of_year,
                                 std::uint32_t second_of_day) {
  // Walk the months, carrying whole years when day_of_year runs past one.
  // Writers pass day_of_year <= 730, so this is at most 24 steps.
  std::uint32_t month = 0;  // [0, 11]
  const std::uint32_t* lengths = month_lengths[is_leap_year(remainder, gregorian)];
  while (day_of_year >= lengths[month]) {
    day_of_year -= lengths[month];
    if (++month == 12) {
      month = 0;
      year = u64_inc(year);
      lengths = month_lengths[is_leap_year(++remainder, gregorian)];
    }
  }

  char* out = calendar_text;
  if (year < 10000) {  // the common case, without a division loop
    const auto short_year = static_cast<std::uint32_t>(year);
    out = put_two_digits(out, short_year / 100);
    out = put_two_digits(out, short_year % 100);
  } else {
    out = append_digits(out, year, 10, 4);
  }
  *out++ = separator;
  out = put_two_digits(out, month + 1);
  *out++ = separator;
  out = put_two_digits(out, day_of_year + 1);  // [1, 31]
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
