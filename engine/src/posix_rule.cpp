// POSIX TZ rules: their reading, and the offset they give a moment.
#include <limits>
#include <string>

#include "tessarin/calendar_text.hpp"
#include "tessarin/julian_gregorian.hpp"
#include "tessarin/text.hpp"
#include "tessarin/time_zone.hpp"
#include "zone_internal.hpp"

namespace tessarin {

namespace zone_internal {

std::int64_t days_from_civil(std::int64_t year, int month, int day) {
  const std::int64_t cycles = year < 1 ? (1 - year) / 400 + 1 : 0;
  const U64 days = days_from_march_of_year_zero<false>(static_cast<U64>(year + cycles * 400),
                                                       static_cast<std::uint32_t>(month),
                                                       static_cast<std::uint32_t>(day), true);
  // 0000-03-01 is 719468 days before 1970-01-01.
  return static_cast<std::int64_t>(days) - cycles * days_in_gregorian_cycle - 719468;
}

std::int64_t year_of_day(std::int64_t day) {
  // The calendar counts days from the day before its epoch; a day before
  // that is moved forward by whole 400-year cycles, which repeat the dates.
  const std::int64_t day_plus_one = day + unix_epoch_day;
  const std::int64_t cycles =
      day_plus_one < 0 ? -(day_plus_one + 1) / days_in_gregorian_cycle + 1 : 0;
  const CalendarDate date =
      calendar_date_of_day(static_cast<U64>(day_plus_one + cycles * days_in_gregorian_cycle), true);
  return static_cast<std::int64_t>(date.year) - cycles * 400;
}

namespace {

// 1 for a Gregorian leap year, else 0; and the days of month in year.
int is_gregorian_leap(std::int64_t year) {
  return is_leap_year(static_cast<std::uint32_t>(floor_mod(year, 400)), true);  // of [0, 399]
}
int month_length(std::int64_t year, int month) {
  return static_cast<int>(month_lengths[is_gregorian_leap(year)][month - 1]);
}

// A reader over the rule's text.
struct RuleText {
  std::string_view text;
  std::size_t at = 0;

  bool done() const { return at == text.size(); }
  char peek() const { return done() ? '\0' : text[at]; }
  bool take(char c) {
    if (peek() != c) return false;
    ++at;
    return true;
  }
  bool number(int low, int high, int& value) {
    const std::size_t start = at;
    value = 0;
    while (is_decimal_digit(peek()) && at - start < 3) value = value * 10 + (text[at++] - '0');
    return at > start && value >= low && value <= high;
  }
  // "<+0330>" or three or more letters; found is what it names ("+0330").
  bool name(std::string& found) {
    if (take('<')) {
      const std::size_t close = text.find('>', at);
      if (close == std::string_view::npos || close - at < 3) return false;
      found = text.substr(at, close - at);
      at = close + 1;
      return true;
    }
    const std::size_t start = at;
    while (!done() &&
           ((text[at] >= 'A' && text[at] <= 'Z') || (text[at] >= 'a' && text[at] <= 'z'))) {
      ++at;
    }
    found = text.substr(start, at - start);
    return at - start >= 3;
  }
  // [+-]hh[:mm[:ss]], hours up to max_hours; the value as written.
  bool clock(int max_hours, std::int32_t& seconds) {
    const bool negative = take('-');
    if (!negative) take('+');
    int hours = 0, minutes = 0, rest = 0;
    if (!number(0, max_hours, hours)) return false;
    if (take(':') && (!number(0, 59, minutes) || (take(':') && !number(0, 59, rest)))) return false;
    seconds = hours * 3600 + minutes * 60 + rest;
    if (negative) seconds = -seconds;
    return true;
  }
  bool date(PosixRule::Date& date) {
    if (take('J')) {
      date.kind = PosixRule::Date::julian_day;
      if (!number(1, 365, date.day)) return false;
    } else if (take('M')) {
      date.kind = PosixRule::Date::month_week_day;
      if (!number(1, 12, date.month) || !take('.') || !number(1, 5, date.week) || !take('.') ||
          !number(0, 6, date.day)) {
        return false;
      }
    } else {
      date.kind = PosixRule::Date::zero_based_day;
      if (!number(0, 365, date.day)) return false;
    }
    date.time = 7200;
    return !take('/') || clock(167, date.time);
  }
};

}  // namespace

std::int64_t moment_in_year(const PosixRule::Date& date, std::int64_t year, std::int32_t offset) {
  std::int64_t day;  // from 1970-01-01
  switch (date.kind) {
    case PosixRule::Date::julian_day:
      day = days_from_civil(year, 1, 1) + date.day - 1 +
            (is_gregorian_leap(year) != 0 && date.day >= 60 ? 1 : 0);
      break;
    case PosixRule::Date::zero_based_day:
      day = days_from_civil(year, 1, 1) + date.day;
      break;
    case PosixRule::Date::month_week_day:
    default: {
      const std::int64_t first = days_from_civil(year, date.month, 1);
      // 1970-01-01 was a Thursday.
      const int weekday = static_cast<int>(floor_mod(first + 4, 7));  // 0 = Sunday
      int day_of_month = 1 + (date.day - weekday + 7) % 7 + (date.week - 1) * 7;
      while (day_of_month > month_length(year, date.month)) day_of_month -= 7;
      day = first + day_of_month - 1;
      break;
    }
  }
  return day * seconds_per_day + date.time - offset;
}

bool parse_usable_rule(std::string_view text, PosixRule& rule) {
  return rule.parse(text) && is_usable_offset(rule.standard_offset) &&
         is_usable_offset(rule.daylight_offset);
}

}  // namespace zone_internal

using namespace zone_internal;

bool PosixRule::parse(std::string_view text) {
  RuleText reader{text};
  std::int32_t west = 0;
  if (!reader.name(standard_name) || !reader.clock(24, west)) return false;
  standard_offset = -west;
  has_daylight = !reader.done() && reader.peek() != ',';
  if (!has_daylight) return reader.done();
  if (!reader.name(daylight_name)) return false;
  daylight_offset = standard_offset + 3600;
  if (!reader.done() && reader.peek() != ',') {
    if (!reader.clock(24, west)) return false;
    daylight_offset = -west;
  }
  if (reader.done()) {
    // No dates: the rule of the United States since 2007, as the C library takes it.
    start = {Date::month_week_day, 0, 2, 3, 7200};
    end = {Date::month_week_day, 0, 1, 11, 7200};
    return true;
  }
  return reader.take(',') && reader.date(start) && reader.take(',') && reader.date(end) &&
         reader.done();
}

std::int32_t PosixRule::offset_at(std::int64_t t) const {
  if (!has_daylight) return standard_offset;
  // Within two years of either end of 64-bit seconds, the same moment of
  // the rule a 400-year cycle nearer, where its year's changes fit.
  constexpr std::int64_t cycle = std::int64_t{days_in_gregorian_cycle} * seconds_per_day;
  constexpr std::int64_t margin = 2 * 366 * std::int64_t{seconds_per_day};
  if (t > std::numeric_limits<std::int64_t>::max() - margin) t -= cycle;
  if (t < std::numeric_limits<std::int64_t>::min() + margin) t += cycle;
  // The year as standard time counts it, and its own two changes: daylight
  // time between them (or outside them, where the end comes first), as
  // the C library and Python's zoneinfo read a rule, even where a change's
  // time (up to 167 hours either way) carries it into another year.
  const std::int64_t year = year_of_day(floor_div(t + standard_offset, seconds_per_day));
  const std::int64_t starts = moment_in_year(start, year, standard_offset);
  const std::int64_t ends = moment_in_year(end, year, daylight_offset);
  const bool daylight = starts < ends ? (t >= starts && t < ends) : !(t >= ends && t < starts);
  return daylight ? daylight_offset : standard_offset;
}

std::string posix_rule_of_windows_zone(const WindowsZoneRule& rule) {
  // [-]h[:mm[:ss]] of a count of seconds.
  const auto clock = [](int seconds) {
    std::string text = seconds < 0 ? "-" : "";
    const int size = seconds < 0 ? -seconds : seconds;
    text += std::to_string(size / 3600);
    if (size % 3600 != 0) {
      const int minutes = size / 60 % 60;
      text += (minutes < 10 ? ":0" : ":") + std::to_string(minutes);
      if (size % 60 != 0) text += (size % 60 < 10 ? ":0" : ":") + std::to_string(size % 60);
    }
    return text;
  };
  // A POSIX offset is west of UTC, as a Windows bias is.
  std::string text = "<STD>" + clock(60 * (rule.bias + rule.standard_bias));
  if (rule.to_daylight.month == 0 || rule.to_standard.month == 0) return text;
  const auto change = [&clock](const WindowsZoneRule::Change& at) {
    std::string part = ",";
    if (at.day == 0 || at.month < 1 || at.month > 12) {  // a month of none is refused as read
      part += 'M';
      part += std::to_string(at.month);
      part += '.';
      part += std::to_string(at.week);
      part += '.';
      part += std::to_string(at.weekday);
    } else if (at.month == 2 && at.day == 29) {
      // 29 February is day 59 counted from 0, which is 1 March where the
      // year has none.
      part += "59";
    } else {
      // Any other date every year: "Jn" counts the days of a year without
      // 29 February (J60 is 1 March in every year).
      part += 'J';
      part += std::to_string(days_before_month.of[0][at.month - 1] + static_cast<std::uint32_t>(at.day));
    }
    part += '/';
    part += clock(at.hour * 3600 + at.minute * 60 + at.second);
    return part;
  };
  return text + "<DST>" + clock(60 * (rule.bias + rule.daylight_bias)) + change(rule.to_daylight) +
         change(rule.to_standard);
}

}  // namespace tessarin
