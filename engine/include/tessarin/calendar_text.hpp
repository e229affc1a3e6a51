// The text form shared by the Julian ("="), Gregorian ("-") and Quadcent
// ("*") calendars: year, month and day joined by the calendar's separator,
// optionally followed by "T" (or "t"), hours, ":", minutes and optionally
// ":" and seconds: "2000-01-01", "2000-1-1t5:7", "1999=12=19T00:00:00".
// Fields are runs of ASCII digits of any length, leading zeros allowed; no
// sign, blank or anything else, and nothing after the last field.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tessarin/instant.hpp"
#include "tessarin/wide.hpp"

namespace tessarin {

struct CalendarFields {
  U64 year = 0;             // as typed, 0 included; wrapped mod 2^64 on overflow
  std::uint32_t month = 0;  // [1, 12]
  std::uint32_t day = 0;    // [1, 31]; the calendar reader checks the month's length
  std::uint32_t hour = 0;   // [0, 23]; 0 without a time of day
  std::uint32_t minute = 0; // [0, 59]; 0 without a time of day
  std::uint32_t second = 0; // [0, 59]; 0 without seconds (there is no second 60)
};

// The messages of the fields, for every text that has them.
inline constexpr char malformed_time_of_day[] = "Error: malformed time of day.";
inline constexpr char month_out_of_range[] = "Error: month is out of range.";
inline constexpr char day_out_of_range[] = "Error: day is out of range.";
inline constexpr char hour_out_of_range[] = "Error: hour is out of range.";
inline constexpr char minute_out_of_range[] = "Error: minute is out of range.";
inline constexpr char second_out_of_range[] = "Error: second is out of range.";
// Second 60, as a clock that counts leap seconds writes 23:59:60.
inline constexpr char leap_second_message[] =
    "Error: second 60 is a leap second, and Tessarin counts none: every day has 86400 seconds.";

// Month lengths, January first: row 0 a common year, row 1 a leap year.
inline constexpr std::uint32_t month_lengths[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

// Days of the year before each month, rows as in month_lengths.
inline constexpr struct DaysBeforeMonth {
  std::uint32_t of[2][12];
  constexpr DaysBeforeMonth() : of() {
    for (int leap = 0; leap < 2; ++leap) {
      for (int month = 1; month < 12; ++month) {
        of[leap][month] = of[leap][month - 1] + month_lengths[leap][month - 1];
      }
    }
  }
} days_before_month{};

// 1 for a leap year, else 0. remainder is congruent to the year modulo 400;
// gregorian selects the Gregorian rule, else the 4-year (Julian) rule.
constexpr int is_leap_year(std::uint32_t remainder, bool gregorian) {
  // One expression of bits rather than branches: whether a year is leap
  // cannot be predicted.
  const bool every_fourth = remainder % 4 == 0;
  const bool century_rule = !gregorian | (remainder % 100 != 0) | (remainder % 400 == 0);
  return static_cast<int>(every_fourth & century_rule);
}

// Takes the six fields out of text for the given separator ('=', '-', '*').
//   read_not_mine: the date part does not have this form (no leading digit,
//     another or a missing separator, no digit after a separator); nothing shown.
//   read_done: fields is filled and in range; the range error is raised
//     exactly when the year did not fit in 64 bits.
//   read_rejected: the date part matched, but the time of day is malformed
//     or a field is out of its range; one message is shown.
int parse_calendar_text(CalendarFields& fields, const char* text, char separator);
// As parse_calendar_text, showing nothing: read_rejected sets message.
int parse_calendar_text(CalendarFields& fields, const char* text, char separator,
                        const char*& message);
// The same form ending at end instead of a character 0, showing nothing;
// with space_before_time, one space may stand for "T". The bytes at end and
// after it are not digits (the text goes on there, or ends).
int parse_calendar_fields(CalendarFields& fields, const char* text, const char* end,
                          char separator, bool space_before_time, const char*& message);

namespace detail {

// One load of eight bytes held to a form: "0" where a digit goes, any other
// character where that character goes.
struct EightByteForm {
  U64 pattern;   // the form's bytes, the first in the lowest
  U64 limits;    // 0x76 in a digit's byte, 0x7F in a fixed one
  U64 any_case;  // 0x20 in a letter's byte, so that "T" is taken as "t"
};
constexpr EightByteForm eight_byte_form(const char (&form)[9]) {
  EightByteForm result{0, 0, 0};
  for (unsigned i = 0; i < 8; ++i) {
    const auto c = static_cast<unsigned char>(form[i]);
    result.pattern |= U64{c} << (8 * i);
    result.limits |= U64{c == '0' ? 0x76u : 0x7Fu} << (8 * i);
    if (c >= 'a' && c <= 'z') result.any_case |= U64{0x20} << (8 * i);
  }
  return result;
}

// The eight bytes at text against form: in values, each digit's value [0, 9]
// in its byte and 0 in the fixed ones; the result has a byte's top bit set
// for each byte that does not fit. A digit fits when its byte xor "0" is at
// most 9, a fixed byte when the xor is 0: the limit added to the low seven
// bits reaches the top bit exactly for the others, with no carry between
// bytes (at most 0x7F + 0x7F).
[[gnu::always_inline]] inline U64 misfits(const char* text, const EightByteForm& form,
                                          U64& values) {
  constexpr U64 low_bits = 0x7F7F7F7F7F7F7F7F;
  values = (load_eight(text) | form.any_case) ^ form.pattern;
  return (values | ((values & low_bits) + form.limits)) & ~low_bits;
}

// In byte i, the number of the digits of bytes i and i + 1 [0, 99] where
// both are digits: no byte carries into the next.
constexpr U64 digit_pairs(U64 values) { return values * 10 + (values >> 8); }
constexpr std::uint32_t byte_at(U64 bytes, unsigned index) {
  return static_cast<std::uint32_t>(bytes >> (8 * index)) & 0xFF;
}

}  // namespace detail

// The full form with a four-digit year, "yyyy-mm-ddThh:mm:ss" ("t" for "T")
// for separator '-', '=' or '*', its month, day of the month [1, 31] and time
// of day in their ranges: fields filled (year [0, 9999]) and true. False for
// any other text, whose first wrong field parse_calendar_fields names. Reads
// exactly bytes 0 to 18, in three overlapping loads: 0 to 7 "yyyy-mm-", 8 to
// 15 "ddThh:mm" and 11 to 18 "hh:mm:ss".
namespace detail {

// The full form's three loads, for the Gregorian separator.
inline constexpr EightByteForm full_form_date = eight_byte_form("0000-00-");
inline constexpr EightByteForm full_form_day = eight_byte_form("00t00:00");
inline constexpr EightByteForm full_form_time = eight_byte_form("00:00:00");

}  // namespace detail

[[gnu::always_inline]] inline bool read_full_calendar_form(const char* text, char separator,
                                                           CalendarFields& fields) {
  // The separator in bytes 4 and 7: a constant wherever the separator is one.
  constexpr U64 separator_bytes = U64{1} << 32 | U64{1} << 56;
  const detail::EightByteForm date{
      detail::full_form_date.pattern ^
          separator_bytes * static_cast<unsigned char>('-' ^ separator),
      detail::full_form_date.limits, 0};
  U64 date_values, day_values, time_values;
  if ((detail::misfits(text, date, date_values) |
       detail::misfits(text + 8, detail::full_form_day, day_values) |
       detail::misfits(text + 11, detail::full_form_time, time_values)) != 0) {
    return false;
  }
  const U64 date_pairs = detail::digit_pairs(date_values);
  const U64 day_pairs = detail::digit_pairs(day_values);
  fields.month = detail::byte_at(date_pairs, 5);
  fields.day = detail::byte_at(day_pairs, 0);
  fields.hour = detail::byte_at(day_pairs, 3);
  fields.minute = detail::byte_at(day_pairs, 6);
  fields.second = detail::byte_at(detail::digit_pairs(time_values), 6);
  fields.year = detail::byte_at(date_pairs, 0) * 100 + detail::byte_at(date_pairs, 2);
  return fields.month >= 1 && fields.month <= 12 && fields.day >= 1 && fields.day <= 31 &&
         fields.hour < 24 && fields.minute < 60 && fields.second < 60;
}

// Whether bytes 0 to 18 of text have the Gregorian full form's shape,
// "yyyy-mm-ddThh:mm:ss" ("t" for "T"), in read_full_calendar_form's loads;
// its fields are not judged.
[[gnu::always_inline]] inline bool has_full_calendar_shape(const char* text) {
  U64 values;
  return (detail::misfits(text, detail::full_form_date, values) |
          detail::misfits(text + 8, detail::full_form_day, values) |
          detail::misfits(text + 11, detail::full_form_time, values)) == 0;
}

struct MonthDay {
  std::uint32_t month;  // [1, 12]
  std::uint32_t day;    // [1, 31]
};

// 1 for January and February, which a year counted from 1 March takes
// from the next calendar year, else 0. Arithmetic, not a branch: which
// month a date falls in cannot be predicted.
constexpr std::uint32_t is_in_next_year(std::uint32_t day_from_march) {
  return static_cast<std::uint32_t>(day_from_march >= 306);
}

// Day of the year counted from 1 January, [0, 364 + leap], as counted from
// 1 March instead, [0, 365]: January and February move to the end.
constexpr std::uint32_t day_from_march(std::uint32_t day_of_year, std::uint32_t leap) {
  return day_of_year >= 59 + leap ? day_of_year - 59 - leap : day_of_year + 306;
}

// Month and day of the month of a day [0, 365] of a year counted from 1
// March, so that February, with its leap day, comes last: day 0 is 1 March,
// 305 is 31 December, 306 is 1 January, 365 is 29 February. The month
// lengths from March on repeat in a 153-day, five-month pattern; n / 2^16
// and n mod 2^16 / 2141 (Neri and Schneider's Euclidean affine form) give
// the month from 3 to 14 and the day less one.
constexpr MonthDay month_day_from_march(std::uint32_t day_from_march) {
  const std::uint32_t n = 2141 * day_from_march + 197913;  // [197913, 979378]
  // January and February move from 13 and 14 to 1 and 2.
  return {(n >> 16) - 12 * is_in_next_year(day_from_march), (n & 0xFFFF) / 2141 + 1};
}

// Writes year, day_of_year (0 for 1 January) and second_of_day ([0, 86399])
// as "yyyy<sep>mm<sep>ddThh:mm:ss", the year in at least four digits.
// day_of_year may run past the end of year: the excess is carried into the
// following years, each judged by is_leap_year(remainder, gregorian) with
// remainder advanced along. remainder must be congruent to year mod 400.
// The text lives in the one buffer of the three calendar writers.
const char* format_calendar_text(char separator, bool gregorian, std::uint32_t remainder,
                                 U64 year, std::uint32_t day_of_year,
                                 std::uint32_t second_of_day);

// Runs a calendar's text writer into that same buffer and ends the text.
const char* write_calendar_text(TextWriter put, const Instant& instant);

// Writes "yyyy<sep>mm<sep>ddThh:mm:ss" at out, the year in at least four
// digits, with no terminator; returns the position after it. month [1, 12],
// day [1, 31], second_of_day [0, 86399]. At most longest_text characters.
char* put_calendar_text(char* out, char separator, U64 year, std::uint32_t month,
                        std::uint32_t day, std::uint32_t second_of_day);

}  // namespace tessarin
