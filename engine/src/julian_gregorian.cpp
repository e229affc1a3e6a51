#include "tessarin/julian_gregorian.hpp"

#include <cstring>

#include "tessarin/calendar_text.hpp"
#include "tessarin/timestamp.hpp"

namespace tessarin {

namespace {
constexpr std::uint32_t days_in_400_gregorian_years = 146097;
constexpr std::uint32_t days_in_4_julian_years = 1461;
constexpr std::uint32_t seconds_per_day = 86400;
}  // namespace

int read_calendar(const char* text, Instant& instant, bool gregorian) {
  if (!is_decimal_digit(text[0])) return read_not_mine;  // the common early answer, cheaply
  return read_calendar_counted(text, std::strlen(text), instant, gregorian);
}

namespace {

// Wide arithmetic for the reader: checked raises the range error as the u64_
// operations do; unchecked is plain, for years that cannot leave the range.
template <bool checked>
struct Arithmetic {
  static U64 add(U64 a, U64 b) { return checked ? u64_add(a, b) : a + b; }
  static U64 sub(U64 a, U64 b) { return checked ? u64_sub(a, b) : a - b; }
  static U64 mul(U64 a, std::uint32_t m) { return checked ? u64_mul(a, m) : a * m; }
  static U64 dec(U64 a) { return checked ? u64_dec(a) : a - 1; }
};

// Years 1 to 2^32 - 1 end well within 2^64 - 1 s: no step can overflow.
constexpr U64 last_year_in_plain_arithmetic = 0xFFFFFFFF;

// The seconds of the fields' moment, the day already checked against its
// month. The reckoning epoch is day 304 from Gregorian 0000-03-01 and day
// 306 from Julian 0000=03=01; the subtraction raises the range error for
// every date before it.
template <bool checked>
[[gnu::always_inline]] inline U64 seconds_of(const CalendarFields& fields, bool gregorian) {
  using Wide = Arithmetic<checked>;
  const U64 days = Wide::sub(
      days_from_march_of_year_zero<checked>(fields.year, fields.month, fields.day, gregorian),
      gregorian ? 304 : 306);
  const std::uint32_t second_of_day =
      fields.hour * 3600 + fields.minute * 60 + fields.second;  // [0, 86399]
  return Wide::add(Wide::mul(days, seconds_per_day), second_of_day);
}

// The seconds of a Gregorian text of the full form from year 1 whose day is
// within its month: the common text, in one pass with plain arithmetic.
// False for every other text, which read_calendar_counted takes whole.
[[gnu::always_inline]] inline bool full_gregorian_seconds(const char* text, U64& seconds) {
  CalendarFields fields;
  if (!read_full_calendar_form(text, '-', fields) || fields.year == 0) return false;
  // Days 1 to 28 are in every month; past them, the month's length decides.
  if (fields.day > 28) [[unlikely]] {
    const int leap = is_leap_year(static_cast<std::uint32_t>(fields.year) % 400, true);
    if (fields.day > month_lengths[leap][fields.month - 1]) return false;
  }
  seconds = seconds_of<false>(fields, true);
  return true;
}

// Whether c may begin what follows the seconds of a timestamp without a
// zone name: a part of a second or a zone designator.
constexpr bool begins_second_or_offset(char c) {
  return c == '.' || c == ',' || c == 'Z' || c == 'z' || c == '+' || c == '-';
}

}  // namespace

int read_calendar_counted(const char* text, std::size_t length, Instant& instant, bool gregorian) {
  CalendarFields fields;
  const char separator = gregorian ? '-' : '=';
  // The full form and a part of a second or a zone designator: as common as
  // the full form alone, where timestamps come from other programs.
  if (length > 19) {
    const char next = text[19];
    if (begins_second_or_offset(next) || next == '[') {
      // The moment as UTC, then the part of a second and the offset: what
      // read_iso_text comes to, for a four-digit year and no zone name.
      const char* message = nullptr;
      if (next != '[' &&
          parse_calendar_text_counted(fields, text, 19, separator, message) == read_done &&
          fields.year >= 1 && fields.year <= 9999) {
        const int leap = is_leap_year(u64_mod(fields.year, 400), gregorian);
        if (fields.day <= month_lengths[leap][fields.month - 1]) {
          instant.seconds = seconds_of<false>(fields, gregorian);
          instant.fraction = 0;
          if (apply_second_and_offset(text + 19, text + length, instant)) return read_done;
        }
      }
      const int timestamp = read_iso_text(text, length, separator, instant);
      if (timestamp != read_not_mine) return timestamp;
    }
  }
  const char* message = nullptr;
  const int parsed = parse_calendar_text_counted(fields, text, length, separator, message);
  if (parsed != read_done) {
    // A part of a second, an offset, a zone or an ISO date form make it a
    // timestamp, which has messages of its own.
    const int timestamp = read_iso_text(text, length, separator, instant);
    if (timestamp != read_not_mine) return timestamp;
    if (parsed == read_rejected) show_message(message);
    return parsed;
  }
  // From here the range error holds the year's overflow; nothing clears it.

  const std::uint32_t remainder = u64_mod(fields.year, 400);  // [0, 399]
  const int leap = is_leap_year(remainder, gregorian);
  const std::uint32_t* lengths = month_lengths[leap];
  // Before any range error can arise, so an impossible day is reported even
  // in a year that is out of range.
  if (fields.day > lengths[fields.month - 1]) {
    show_message(day_out_of_range);
    return read_rejected;
  }
  const bool plain = fields.year >= 1 && fields.year <= last_year_in_plain_arithmetic;
  instant.seconds = plain ? seconds_of<false>(fields, gregorian)
                          : seconds_of<true>(fields, gregorian);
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
int read_julian_counted(const char* text, std::size_t length, Instant& instant) {
  return read_calendar_counted(text, length, instant, false);
}
int read_gregorian_counted(const char* text, std::size_t length, Instant& instant) {
  // The full form alone, or with a part of a second or a zone designator
  // (as timestamps come from other programs), before the general reader.
  U64 seconds;
  if (length >= 19 && (length == 19 || begins_second_or_offset(text[19])) &&
      full_gregorian_seconds(text, seconds)) {
    instant.seconds = seconds;
    instant.fraction = 0;
    clear_range_error();
    if (length == 19 || apply_second_and_offset(text + 19, text + length, instant)) {
      return read_done;
    }
  }
  return read_calendar_counted(text, length, instant, true);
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
