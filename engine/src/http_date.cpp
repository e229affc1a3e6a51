#include "tessarin/http_date.hpp"

#include <cstdint>
#include <cstring>

#include "tessarin/calendar_text.hpp"
#include "tessarin/clock.hpp"
#include "tessarin/julian_gregorian.hpp"
#include "tessarin/timestamp.hpp"

namespace tessarin {

namespace {

constexpr char malformed_http_date[] = "Error: malformed e-mail or HTTP date.";
constexpr char unknown_month_name[] = "Error: unknown month name.";
constexpr char weekday_not_the_dates[] = "Error: weekday does not match the date.";

constexpr char weekday_names[7][10] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                       "Friday", "Saturday", "Sunday"};
constexpr char month_names[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The obsolete zone names of RFC 5322, and their offsets in hours.
struct NamedZone {
  const char* name;
  int hours;
};
constexpr NamedZone named_zones[] = {{"UT", 0},   {"GMT", 0},  {"UTC", 0},  {"EST", -5},
                                     {"EDT", -4}, {"CST", -6}, {"CDT", -5}, {"MST", -7},
                                     {"MDT", -6}, {"PST", -8}, {"PDT", -7}};

bool is_letter(char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

// Whether the letters from p to end spell name in any case.
bool spells(const char* p, const char* end, const char* name) {
  const std::size_t length = std::strlen(name);
  if (static_cast<std::size_t>(end - p) != length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if ((p[i] | 0x20) != (name[i] | 0x20)) return false;
  }
  return true;
}

// A cursor over the text's words: runs of letters, of digits, or single
// other characters, with the blanks between them skipped.
struct Words {
  const char* p;
  const char* end;

  void skip_blanks() {
    while (p != end && (*p == ' ' || *p == '\t')) ++p;
  }
  bool at(char c) const { return p != end && *p == c; }
  // The run of letters at p, moved past; empty when none.
  const char* letters(const char*& from) {
    from = p;
    while (p != end && is_letter(*p)) ++p;
    return p;
  }
  // The digits at p as a number (at most 9 of them), and their count.
  int digits(std::uint32_t& value) {
    value = 0;
    int count = 0;
    while (p != end && is_decimal_digit(*p)) {
      if (++count > 9) return count;
      value = value * 10 + static_cast<std::uint32_t>(*p++ - '0');
    }
    return count;
  }
};

// The ISO weekday (1 Monday to 7 Sunday) of a day counted as
// calendar_day_plus_one counts it: day 1 is 0000-12-30, a Saturday.
std::uint32_t weekday_of_day(U64 day_plus_one) {
  return static_cast<std::uint32_t>((day_plus_one + 4) % 7) + 1;
}

int show(const char* message) {
  show_message(message);
  return read_rejected;
}

// Past RFC 5322's comment at words.p, "(" to its ")", with comments nested
// in it and "\\" quoting the character after it; false when it does not end.
bool skip_comment(Words& words) {
  int depth = 0;  // [0, the text's length]
  for (; words.p != words.end; ++words.p) {
    const char c = *words.p;
    if (c == '\\') {
      if (++words.p == words.end) return false;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0) {
      ++words.p;
      return true;
    }
  }
  return false;
}

// RFC 850's two-digit year yy [0, 99] as RFC 9110 reads it: the year of the
// current century, unless that moment is more than 50 years in the future,
// then the century before (and the century after where it is 50 years or
// more in the past). month, day and second_of_day weigh the same year.
std::uint32_t rfc850_year(std::uint32_t yy, std::uint32_t month, std::uint32_t day,
                          std::uint32_t second_of_day) {
  Instant now;
  if (!read_clock(now)) return yy + (yy < 50 ? 2000 : 1900);  // no clock: RFC 5322's window
  const CalendarDate today = calendar_date_of_day(now.seconds / 86400 + 1, true);
  const auto moment = [](U64 year, std::uint32_t m, std::uint32_t d, std::uint32_t s) {
    return ((year * 16 + m) * 32 + d) * 86400 + s;  // ordered as the moments are
  };
  const std::uint32_t now_second = static_cast<std::uint32_t>(now.seconds % 86400);
  const U64 limit = moment(today.year + 50, today.month, today.day, now_second);
  const U64 floor = moment(today.year - 50, today.month, today.day, now_second);
  U64 year = today.year - today.year % 100 + yy;
  if (moment(year, month, day, second_of_day) > limit) year -= 100;
  if (moment(year, month, day, second_of_day) <= floor) year += 100;
  return static_cast<std::uint32_t>(year);
}

}  // namespace

int read_http_date(const char* text, std::size_t length, Instant& instant) {
  Words words{text, text + length};
  // The weekday: its abbreviation, or its whole name (RFC 850).
  std::uint32_t weekday = 0;  // [1, 7], or 0 for none
  bool asctime = false;
  if (is_letter(*text)) {
    const char* name;
    const char* name_end = words.letters(name);
    for (std::uint32_t i = 0; i < 7; ++i) {
      const char* whole = weekday_names[i];
      const bool abbreviated = name_end - name == 3 && (name[0] | 0x20) == (whole[0] | 0x20) &&
                               (name[1] | 0x20) == whole[1] && (name[2] | 0x20) == whole[2];
      if (abbreviated || spells(name, name_end, whole)) weekday = i + 1;
    }
    if (weekday == 0) return read_not_mine;
    words.skip_blanks();
    if (words.at(',')) {
      ++words.p;
      words.skip_blanks();
    } else {
      asctime = true;  // "Thu Dec 24 11:56:15 2026"
    }
  } else if (!is_decimal_digit(*text)) {
    return read_not_mine;
  }

  CalendarFields date;
  bool hyphens = false;  // RFC 850's "24-Dec-26"
  std::uint32_t day = 0, year = 0;
  int year_digits = 0;
  const auto month_of = [&](const char* name, const char* name_end) -> bool {
    for (std::uint32_t i = 0; i < 12; ++i) {
      if (spells(name, name_end, month_names[i])) {
        date.month = i + 1;
        return true;
      }
    }
    return false;
  };
  if (asctime) {
    const char* name;
    const char* name_end = words.letters(name);
    if (name == name_end) return show(malformed_http_date);
    if (!month_of(name, name_end)) return show(unknown_month_name);
    words.skip_blanks();
    const int day_digits = words.digits(day);
    if (day_digits < 1 || day_digits > 2) return show(malformed_http_date);
  } else {
    const int day_digits = words.digits(day);
    if (day_digits < 1 || day_digits > 2)
      return weekday == 0 ? read_not_mine : show(malformed_http_date);
    // "24 Dec 2026" or RFC 850's "24-Dec-26".
    hyphens = words.at('-');
    if (hyphens) {
      ++words.p;
    } else {
      if (!words.at(' ') && !words.at('\t'))
        return weekday == 0 ? read_not_mine : show(malformed_http_date);
      words.skip_blanks();
    }
    const char* name;
    const char* name_end = words.letters(name);
    if (name == name_end) return weekday == 0 ? read_not_mine : show(malformed_http_date);
    // Without a weekday, only a word of a month name's length is taken for
    // a misspelt month: "8 days ago" is no date of this form at all.
    if (!month_of(name, name_end)) {
      return weekday == 0 && name_end - name != 3 ? read_not_mine : show(unknown_month_name);
    }
    if (hyphens) {
      if (!words.at('-')) return show(malformed_http_date);
      ++words.p;
    } else {
      words.skip_blanks();
    }
    year_digits = words.digits(year);
    if (year_digits < 2 || year_digits > 9) return show(malformed_http_date);
  }
  // The time of day.
  words.skip_blanks();
  std::uint32_t hour = 0, minute = 0, second = 0;
  if (words.digits(hour) != 2 || !words.at(':')) return show(malformed_time_of_day);
  ++words.p;
  if (words.digits(minute) != 2) return show(malformed_time_of_day);
  if (words.at(':')) {
    ++words.p;
    if (words.digits(second) != 2) return show(malformed_time_of_day);
  }
  words.skip_blanks();
  // The zone, or asctime's year.
  std::int32_t offset = 0;
  if (asctime) {
    year_digits = words.digits(year);
    if (year_digits != 4) return show(malformed_http_date);
  } else if (words.at('+') || words.at('-')) {
    const bool west = *words.p++ == '-';
    std::uint32_t hhmm = 0;
    if (words.digits(hhmm) != 4) return show(malformed_offset_message);
    if (hhmm / 100 > 23 || hhmm % 100 > 59) return show(offset_out_of_range_message);
    offset = static_cast<std::int32_t>(hhmm / 100 * 3600 + hhmm % 100 * 60) * (west ? -1 : 1);
  } else {
    const char* name;
    const char* name_end = words.letters(name);
    bool known = false;
    for (const NamedZone& zone : named_zones) {
      if (spells(name, name_end, zone.name)) {
        offset = zone.hours * 3600;
        known = true;
      }
    }
    if (!known) return show(malformed_offset_message);
  }
  // Comments may follow, each nested and with quoted pairs as RFC 5322 has
  // them: "(Newfoundland Time)".
  words.skip_blanks();
  while (words.at('(')) {
    if (!skip_comment(words)) return show(malformed_http_date);
    words.skip_blanks();
  }
  if (words.p != words.end) return show(malformed_http_date);

  // Two-digit years: RFC 850's slide with the clock, as RFC 9110 reads
  // them; RFC 5322's are 1950 to 2049, and its three-digit ones from 1900.
  if (year_digits == 2 && hyphens) {
    year = rfc850_year(year, date.month, day, hour * 3600 + minute * 60 + second);
  } else if (year_digits == 2) {
    year += year < 50 ? 2000 : 1900;
  }
  if (year_digits == 3) year += 1900;
  date.year = year;
  if (day < 1 || day > month_lengths[is_leap_year(year % 400, true)][date.month - 1]) {
    return show(day_out_of_range);
  }
  if (hour > 23) return show(hour_out_of_range);
  if (minute > 59) return show(minute_out_of_range);
  if (second > 59) return show(second == 60 ? leap_second_message : second_out_of_range);
  date.day = day;
  U64 day_plus_one = 0;
  if (!calendar_day_plus_one(date, true, day_plus_one)) {
    raise_range_error();
    return read_done;
  }
  if (weekday != 0 && weekday != weekday_of_day(day_plus_one)) return show(weekday_not_the_dates);
  instant.fraction = 0;
  instant_at(day_plus_one, hour * 3600 + minute * 60 + second, offset, instant);
  return read_done;
}

char* put_http_date(const Instant& instant, char* out) {
  char calendar[longest_text + 1];
  put_gregorian(instant, calendar);  // "yyyy-mm-ddThh:mm:ss", or a longer year
  // The years 1 to 9999: four digits, not "0000".
  if (calendar[4] != '-' || std::memcmp(calendar, "0000", 4) == 0) return nullptr;
  const char* weekday = weekday_names[weekday_of_day(instant.seconds / 86400 + 1) - 1];
  const std::uint32_t month =
      static_cast<std::uint32_t>((calendar[5] - '0') * 10 + calendar[6] - '0');
  std::memcpy(out, weekday, 3);
  std::memcpy(out + 3, ", ", 2);
  std::memcpy(out + 5, calendar + 8, 2);  // the day
  out[7] = ' ';
  std::memcpy(out + 8, month_names[month - 1], 3);
  out[11] = ' ';
  std::memcpy(out + 12, calendar, 4);  // the year
  out[16] = ' ';
  std::memcpy(out + 17, calendar + 11, 8);  // the time
  std::memcpy(out + 25, " GMT", 4);
  return out + 29;
}

}  // namespace tessarin
