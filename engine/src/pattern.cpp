/*
 * Turns instants into text by a strftime-like pattern and reads such text back. For writing,
 * put_pattern splits the instant into local Fields, write_pattern expands the pattern into a
 * bounded Text, and the result is copied out only when it is complete and short enough. For
 * reading, read_by_pattern takes off a trailing "@ZONE", lets read_pattern collect what the
 * directives say into a Reading, and only then checks and combines the parts, so directives may
 * stand in almost any order. The output pattern is state of each thread, set by set_output_pattern
 * before put_pattern uses it.
 */
#include "tessarin/pattern.hpp"

#include <cstring>

#include "tessarin/calendar_text.hpp"
#include "tessarin/count.hpp"
#include "tessarin/driver.hpp"
#include "tessarin/julian_gregorian.hpp"
#include "tessarin/text.hpp"
#include "tessarin/time_zone.hpp"
#include "tessarin/timestamp.hpp"
#include "tessarin/zone_abbreviations.hpp"

namespace tessarin {

namespace {

// Only the pointer is kept, so the string behind it must stay alive and unchanged while this
// thread may still call put_pattern.
thread_local const char* output_pattern = "";

// The index is Fields::weekday and Reading::weekday, so Sunday must stay first. The longest name
// here and among the months has nine letters, which is why %A and %B pass 9 to put_name to get a
// whole name.
constexpr const char* weekday_names[] = {"Sunday", "Monday", "Tuesday", "Wednesday",
                                         "Thursday", "Friday", "Saturday"};
constexpr const char* month_names[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

// The local fields of a moment, each as the directives want it.
struct Fields {
  std::int64_t year;     // [0, 584554049254]
  int month, day;        // [1, 12], [1, 31]
  int hour, minute, second;
  int weekday;           // [0, 6], 0 Sunday
  int day_of_year;       // [1, 366]
  // Differs from year for some days around New Year, so %G and %g must not be paired with %m and
  // %d.
  std::int64_t iso_year;  // of the ISO week
  int iso_week;          // [1, 53]
  // In units of 2^-32 second: 2^31 is half a second.
  std::uint32_t fraction;
  std::int32_t offset;  // seconds east
  std::string_view abbreviation;
  // Signed and wider than 64 bits, since moments before 1970 are negative.
  I128 unix_seconds;
};

constexpr bool is_leap(std::int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// The weekday of a day counted as the calendar counts them (day 1 is
// 0000-12-30, a Saturday), 0 Sunday.
constexpr int weekday_of_day(U64 day) { return static_cast<int>((day + 5) % 7); }

// The weekday of 1 January, 0 Sunday (proleptic Gregorian, any year >= -1).
int weekday_of_new_year(std::int64_t year) {
  // Zeller's sum for 1 January of year: the days of the years before it.
  const std::int64_t y = year - 1 + 400;  // a cycle later: the same weekdays, no negative division
  // For 2024, y is 2423 and the sum 1 + 2423 + 605 - 24 + 6 = 3011, which leaves 1 on division by
  // 7: a Monday. Adding 400 years changes nothing because 400 Gregorian years are 146097 days,
  // exactly 20871 weeks.
  return static_cast<int>((1 + y + y / 4 - y / 100 + y / 400) % 7);
}

// A year has 53 ISO weeks when 1 January is a Thursday, or a Wednesday in a leap year; either way
// it holds 53 Thursdays. 2020, a leap year begun on a Wednesday, has 53.
int iso_weeks_in(std::int64_t year) {
  const int first = weekday_of_new_year(year);
  return first == 4 || (first == 3 && is_leap(year)) ? 53 : 52;
}

// Everything the directives can ask for is worked out at once, with the offset and the
// abbreviation taken for the same instant.
Fields fields_of(const Instant& instant, const TimeZone& zone) {
  Fields fields{};
  fields.offset = zone.offset_at(instant.seconds);
  fields.abbreviation = zone.abbreviation_at(instant.seconds);
  fields.fraction = instant.fraction;
  fields.unix_seconds = static_cast<I128>(instant.seconds) - static_cast<I128>(unix_epoch);
  // Days since the day before the reckoning epoch, as the calendar counts.
  const I128 local = static_cast<I128>(instant.seconds) + fields.offset + 86400;  // >= 0: offsets < a day
  // The day added above keeps local from going negative, so / and % round down as a calendar
  // needs. Second 0 at offset -3600 gives 82800, which is day 0 at 23:00; without the added day it
  // would be a negative number.
  const auto day = static_cast<U64>(local / 86400);
  const auto second = static_cast<int>(local % 86400);
  const CalendarDate date = calendar_date_of_day(day, true);
  fields.year = static_cast<std::int64_t>(date.year);
  fields.month = static_cast<int>(date.month);
  fields.day = static_cast<int>(date.day);
  fields.hour = second / 3600;
  fields.minute = second / 60 % 60;
  fields.second = second % 60;
  fields.weekday = weekday_of_day(day);
  // The table holds the days before each month, by leap year and then by month from 0: 1 March of
  // a leap year is 60 + 1 = 61.
  fields.day_of_year =
      static_cast<int>(days_before_month.of[is_leap(fields.year) ? 1 : 0][fields.month - 1]) + fields.day;
  // ISO 8601's week: the week, from Monday, that holds the week's Thursday.
  const int iso_weekday = (fields.weekday + 6) % 7 + 1;  // [1, 7], 1 Monday
  fields.iso_year = fields.year;
  // The sum is at least 1 - 7 + 10 = 4, so the division never meets a negative number. A result of
  // 0 means the last week of the year before, and one past the year's count means week 1 of the
  // next.
  fields.iso_week = (fields.day_of_year - iso_weekday + 10) / 7;
  if (fields.iso_week < 1) {
    // Friday 2021-01-01 gives (1 - 5 + 10) / 7 = 0 and so belongs to 2020, as its week 53.
    fields.iso_year = fields.year - 1;
    fields.iso_week = iso_weeks_in(fields.iso_year);
  } else if (fields.iso_week > iso_weeks_in(fields.year)) {
    // Monday 2024-12-30 is day 365 and gives (365 - 1 + 10) / 7 = 53, but 2024 has only 52 weeks,
    // so it is in week 1 of 2025.
    fields.iso_year = fields.year + 1;
    fields.iso_week = 1;
  }
  return fields;
}

// Writes into a buffer of its own, then the caller checks its length.
struct Text {
  char text[256];
  std::size_t size = 0;
  bool full = false;

  void put(char c) {
    // Characters past the end are dropped and full stays set, so the writers need not check for
    // room; put_pattern looks at full once at the end.
    if (size < sizeof text) text[size++] = c; else full = true;
  }
  void put(std::string_view s) {
    for (const char c : s) put(c);
  }
};

// A number with width digits (zeros, blanks or none as the flag says).
void put_number(Text& out, I128 value, int width, char pad, char flag) {
  // The flag overrides the directive's own padding: for the 5th of a month, %d gives "05", %-d "5"
  // and %_d " 5". The flag '^' changes nothing for numbers.
  if (flag == '-') width = 0;
  if (flag == '_') pad = ' ';
  if (flag == '0') pad = '0';
  char digits[48];
  char* end = put_count(digits, value < 0 ? -value : value, 0);
  const auto length = static_cast<int>(end - digits);
  // The sign goes before the padding and is not counted in width. Only %s passes negative values,
  // and it asks for no padding.
  if (value < 0) out.put('-');
  for (int i = length; i < width; ++i) out.put(pad);
  out.put(std::string_view(digits, static_cast<std::size_t>(length)));
}

// A year: four digits up to 9999, then all of them after "+".
void put_year(Text& out, std::int64_t year, char flag) {
  // The sign is what lets read_pattern take more than four digits, so "+12345" can be read back
  // while "12345", as %-Y writes it, would stop after "1234".
  if (year > 9999 && flag != '-') out.put('+');
  put_number(out, year, 4, '0', flag);
}

// A name shorter than letters is taken whole. Only the ASCII letters a to z are raised by '^'.
void put_name(Text& out, std::string_view name, std::size_t letters, char flag) {
  name = name.substr(0, letters);
  for (const char c : name) out.put(flag == '^' && c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
}

// "+0100", "+01:00" or "+01:00:00" (colons 0, 1 or 2), as date writes them.
void put_offset(Text& out, std::int32_t offset, int colons) {
  // The sign is written apart from the digits so that offsets under an hour keep it: -1800 gives
  // "-0030".
  out.put(offset < 0 ? '-' : '+');
  const std::int32_t east = offset < 0 ? -offset : offset;
  put_number(out, east / 3600, 2, '0', 0);
  if (colons > 0) out.put(':');
  put_number(out, east / 60 % 60, 2, '0', 0);
  // Seconds appear only with two colons. An offset of 1172 is "+0019" by %z and "+00:19:32" by
  // %::z.
  if (colons > 1) {
    out.put(':');
    put_number(out, east % 60, 2, '0', 0);
  }
}

// The pattern's text for fields; false for %n.
bool write_pattern(Text& out, const char* p, const Fields& f) {
  while (*p != '\0') {
    if (*p != '%') {
      out.put(*p++);
      continue;
    }
    // start marks the whole directive with its flag and colons, so that one not known here can be
    // copied to the output as it stands.
    const char* start = p++;
    char flag = 0;
    // One flag at most is taken; a second one would be read as the directive itself.
    if (*p == '-' || *p == '_' || *p == '0' || *p == '^') flag = *p++;
    int digits = 0;  // of %N
    // A digit counts only when N follows at once, as in %3N for milliseconds. Elsewhere it is
    // itself an unknown directive: "%3d" comes out as "%3d".
    if (*p >= '1' && *p <= '9' && p[1] == 'N') digits = *p++ - '0';
    int colons = 0;
    while (*p == ':' && colons < 2) ++colons, ++p;
    const char directive = *p;
    // The closing NUL must not be passed, or the loop would run off the string. A pattern that
    // ends in "%" thus writes that "%" and stops.
    if (directive != '\0') ++p;
    if (colons > 0 && directive != 'z') {
      out.put(std::string_view(start, static_cast<std::size_t>(p - start)));
      continue;
    }
    // Midnight and noon are both 12, and 13 becomes 1.
    const int hour12 = f.hour % 12 == 0 ? 12 : f.hour % 12;
    switch (directive) {
      case 'Y': put_year(out, f.year, flag); break;
      case 'G': put_year(out, f.iso_year, flag); break;
      case 'C': put_number(out, f.year / 100, 2, '0', flag); break;
      case 'y': put_number(out, f.year % 100, 2, '0', flag); break;
      case 'g': put_number(out, f.iso_year % 100, 2, '0', flag); break;
      case 'm': put_number(out, f.month, 2, '0', flag); break;
      case 'd': put_number(out, f.day, 2, '0', flag); break;
      case 'e': put_number(out, f.day, 2, ' ', flag); break;
      case 'j': put_number(out, f.day_of_year, 3, '0', flag); break;
      case 'H': put_number(out, f.hour, 2, '0', flag); break;
      case 'k': put_number(out, f.hour, 2, ' ', flag); break;
      case 'I': put_number(out, hour12, 2, '0', flag); break;
      case 'l': put_number(out, hour12, 2, ' ', flag); break;
      case 'M': put_number(out, f.minute, 2, '0', flag); break;
      case 'S': put_number(out, f.second, 2, '0', flag); break;
      case 'p': out.put(f.hour < 12 ? "AM" : "PM"); break;
      case 'P': out.put(f.hour < 12 ? "am" : "pm"); break;
      // fraction is below 2^32, so the product stays below 2^62 and fits 64 bits.
      case 'N': {
        // The nanoseconds rounded down, or their first digits.
        const U64 nanoseconds = (U64{f.fraction} * 1000000000) >> 32;
        char nine[10];
        // Adding 10^9 makes the number ten digits long and so keeps the leading zeros. 5000000 ns
        // becomes 1005000000; past the first digit that is "005000000", and %3N takes "005" of it.
        // Digits are cut off, not rounded.
        put_count(nine, 1000000000 + static_cast<I128>(nanoseconds), 0);
        out.put(std::string_view(nine + 1, digits == 0 ? 9 : static_cast<std::size_t>(digits)));
        break;
      }
      case 's': put_number(out, f.unix_seconds, 0, '0', flag); break;
      case 'z': put_offset(out, f.offset, colons); break;
      case 'Z':
        // Where the zone has no abbreviation at this instant, the offset stands in, as %z writes
        // it.
        if (f.abbreviation.empty()) {
          put_offset(out, f.offset, 0);
        } else {
          put_name(out, f.abbreviation, f.abbreviation.size(), flag);
        }
        break;
      case 'a': put_name(out, weekday_names[f.weekday], 3, flag); break;
      case 'A': put_name(out, weekday_names[f.weekday], 9, flag); break;
      case 'b':
      case 'h': put_name(out, month_names[f.month - 1], 3, flag); break;
      case 'B': put_name(out, month_names[f.month - 1], 9, flag); break;
      case 'u': put_number(out, (f.weekday + 6) % 7 + 1, 1, '0', flag); break;
      case 'w': put_number(out, f.weekday, 1, '0', flag); break;
      case 'V': put_number(out, f.iso_week, 2, '0', flag); break;
      // Weeks from Sunday, with the days before the year's first Sunday in week 0. In 2024,
      // Saturday 6 January gives (6 + 6 - 6) / 7 = 0 and Sunday the 7th gives (7 + 6 - 0) / 7 = 1.
      case 'U': put_number(out, (f.day_of_year + 6 - f.weekday) / 7, 2, '0', flag); break;
      // The same count with weeks from Monday, so the weekday is first shifted to make Monday 0.
      case 'W': put_number(out, (f.day_of_year + 6 - (f.weekday + 6) % 7) / 7, 2, '0', flag); break;
      // The composite directives go through this function again with the same out. Their inner
      // patterns hold no %n, so the result can be ignored; the outer flag does not reach them.
      case 'F': write_pattern(out, "%Y-%m-%d", f); break;
      case 'T': write_pattern(out, "%H:%M:%S", f); break;
      case 'D':
      case 'x': write_pattern(out, "%m/%d/%y", f); break;
      case 'R': write_pattern(out, "%H:%M", f); break;
      case 'r': write_pattern(out, "%I:%M:%S %p", f); break;
      case 'X': write_pattern(out, "%H:%M:%S", f); break;
      case 'c': write_pattern(out, "%a %b %e %H:%M:%S %-Y", f); break;  // the year unpadded, as date has it
      case 't': out.put('\t'); break;
      case '%': out.put('%'); break;
      // Ends the writing at once; put_pattern then returns nullptr and what was written so far is
      // dropped.
      case 'n': return false;
      default: out.put(std::string_view(start, static_cast<std::size_t>(p - start))); break;
    }
  }
  return true;
}

}  // namespace

void set_output_pattern(const char* pattern) { output_pattern = pattern != nullptr ? pattern : ""; }

// Returns the end of the text in out, or nullptr with out untouched when the pattern has %n or the
// text is too long. The caller must provide longest_text bytes; no NUL is added.
char* put_pattern(const Instant& instant, char* out) {
  const Fields fields = fields_of(instant, writing_time_zone());
  Text text;
  if (!write_pattern(text, output_pattern, fields) || text.full || text.size > longest_text) return nullptr;
  std::memcpy(out, text.text, text.size);
  return out + text.size;
}

}  // namespace tessarin

// ---------------------------------------------------------------- reading

namespace tessarin {

namespace {

// The message of a text that does not fit a directive, by the directive.
struct FitMessage {
  char directive;
  const char* message;
};
// Also the list of directives that can be read: is_input_pattern refuses one that has no row here,
// unless it is among the composites, %t and %%. A new case in read_pattern therefore needs a row
// too.
constexpr FitMessage fit_messages[] = {
    {'Y', "Error: the text does not fit the pattern at %Y: a year of up to four digits."},
    {'y', "Error: the text does not fit the pattern at %y: a year of two digits."},
    {'m', "Error: the text does not fit the pattern at %m: a month, 1 to 12."},
    {'d', "Error: the text does not fit the pattern at %d: a day of the month."},
    {'e', "Error: the text does not fit the pattern at %e: a day of the month."},
    {'j', "Error: the text does not fit the pattern at %j: a day of the year, 1 to 366."},
    {'H', "Error: the text does not fit the pattern at %H: an hour, 0 to 23."},
    {'k', "Error: the text does not fit the pattern at %k: an hour, 0 to 23."},
    {'I', "Error: the text does not fit the pattern at %I: an hour, 1 to 12."},
    {'l', "Error: the text does not fit the pattern at %l: an hour, 1 to 12."},
    {'M', "Error: the text does not fit the pattern at %M: a minute, 0 to 59."},
    {'S', "Error: the text does not fit the pattern at %S: a second, 0 to 59."},
    {'p', "Error: the text does not fit the pattern at %p: AM or PM."},
    {'P', "Error: the text does not fit the pattern at %P: am or pm."},
    {'N', "Error: the text does not fit the pattern at %N: digits of a second."},
    {'f', "Error: the text does not fit the pattern at %f: digits of a second."},
    {'s', "Error: the text does not fit the pattern at %s: Unix seconds."},
    {'z', "Error: the text does not fit the pattern at %z: an offset, +hhmm, +hh:mm or Z."},
    {'Z', "Error: the text does not fit the pattern at %Z: a zone's abbreviation, such as UTC or CET."},
    {'a', "Error: the text does not fit the pattern at %a: a weekday's name."},
    {'A', "Error: the text does not fit the pattern at %A: a weekday's name."},
    {'b', "Error: the text does not fit the pattern at %b: a month's name."},
    {'B', "Error: the text does not fit the pattern at %B: a month's name."},
    {'h', "Error: the text does not fit the pattern at %h: a month's name."},
    {'u', "Error: the text does not fit the pattern at %u: a weekday, 1 to 7."},
    {'w', "Error: the text does not fit the pattern at %w: a weekday, 0 to 6."},
};
constexpr char literal_unfit[] = "Error: the text does not fit the pattern: a character of it is not the pattern's.";
constexpr char text_goes_on[] = "Error: the text goes on after the pattern ends.";
constexpr char no_year[] = "Error: the pattern reads no year: add %Y or %y (or %s).";
constexpr char weekday_not_the_dates[] = "Error: the weekday is not the date's.";
constexpr char unknown_directive[] = "Error: the pattern has a directive that no text is read by.";

const char* fit_message(char directive) {
  for (const FitMessage& fit : fit_messages) {
    if (fit.directive == directive) return fit.message;
  }
  // is_input_pattern compares this result by address, so it must be this very array and not an
  // equal text.
  return unknown_directive;
}

// What the directives have said so far. The defaults stand for parts the pattern leaves out, so
// "2024" read by %Y is midnight on 1 January 2024. A part given twice keeps its last value.
struct Reading {
  bool has_year = false;
  std::int64_t year = 0;
  // A day_of_year of 0 means that none was given; otherwise it replaces month and day.
  int month = 1, day = 1, day_of_year = 0;
  int hour = 0, minute = 0, second = 0;
  // Kept apart from hour until the end, because AM or PM may come before the hour or after it.
  bool twelve_hour = false, pm = false;
  // A view into the text being read, converted only after the whole pattern has matched.
  std::string_view fraction;
  bool has_offset = false;
  std::int32_t offset = 0;
  // Used only to check the finished date; -1 means that no weekday was read.
  int weekday = -1;  // 0 Sunday
  bool has_unix = false;
  I128 unix_seconds = 0;
};

constexpr bool is_blank(char c) { return c == ' ' || c == '\t'; }
constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Up to digits decimal digits at p (blanks before them skipped), as value.
bool number(const char*& p, const char* end, int digits, std::int64_t& value) {
  while (p != end && is_blank(*p)) ++p;
  // Set after the blanks, so these do not use up digits. The limit is what lets "%Y%m%d" read
  // "20240305" as 2024, 03 and 05. False means there was no digit at all, and p may then already
  // have moved past blanks.
  const char* start = p;
  value = 0;
  while (p != end && p - start < digits && is_decimal_digit(*p)) value = value * 10 + (*p++ - '0');
  return p != start;
}

// A name of names (3 letters or whole, any case) at p: its index, or -1.
int name_at(const char*& p, const char* end, const char* const* names, int count) {
  for (int i = 0; i < count; ++i) {
    const std::size_t size = std::strlen(names[i]);
    // The whole name is tried first; otherwise "Monday" would match as "Mon" and leave "day"
    // behind to fail against the pattern. No two weekdays and no two months share their first
    // three letters, so the order of the names does not matter.
    for (const std::size_t letters : {size, std::size_t{3}}) {
      if (static_cast<std::size_t>(end - p) < letters) continue;
      std::size_t k = 0;
      while (k < letters && lower(p[k]) == lower(names[i][k])) ++k;
      if (k == letters) {
        p += letters;
        return i;
      }
    }
  }
  return -1;
}

// Reads text from p by the pattern from q; false with message.
bool read_pattern(const char* q, const char* q_end, const char*& p, const char* end, Reading& r,
                  const char*& message) {
  while (q != q_end) {
    // Blanks in the pattern match any number of blanks in the text, none included: "%H %M" reads
    // "1230" as 12:30.
    if (is_blank(*q)) {
      while (q != q_end && is_blank(*q)) ++q;
      while (p != end && is_blank(*p)) ++p;
      continue;
    }
    if (*q != '%') {
      if (p == end || *p != *q) return (message = literal_unfit, false);
      ++p, ++q;
      continue;
    }
    ++q;
    while (q != q_end && (*q == '-' || *q == '_' || *q == '0' || *q == '^')) ++q;  // flags say nothing here
    // The width is skipped without effect: %3N reads as many digits as %N.
    if (q != q_end && *q >= '1' && *q <= '9' && q + 1 != q_end && q[1] == 'N') ++q;
    while (q != q_end && *q == ':') ++q;  // %:z and %::z read as %z does, seconds aside
    if (q == q_end) return (message = unknown_directive, false);
    const char directive = *q++;
    std::int64_t value = 0;
    // Reads a composite's inner pattern with the same position, Reading and message, so a failure
    // inside already carries the message of the inner directive.
    const auto composite = [&](const char* inner) {
      return read_pattern(inner, inner + std::strlen(inner), p, end, r, message);
    };
    const auto fail = [&] { return (message = fit_message(directive), false); };
    switch (directive) {
      case 'Y': {
        const bool negative = p != end && *p == '-';
        const bool signed_year = negative || (p != end && *p == '+');
        if (signed_year) ++p;
        // Without a sign the year stops at four digits, so a month may follow directly. With one
        // it may have twelve, which still fits value. A negative year is taken here and refused as
        // out of range in read_by_pattern.
        if (!number(p, end, signed_year ? 12 : 4, value)) return fail();
        r.has_year = true;
        r.year = negative ? -value : value;
        break;
      }
      case 'y':
        if (!number(p, end, 2, value)) return fail();
        r.has_year = true;
        // 69 to 99 are 1969 to 1999, and 00 to 68 are 2000 to 2068.
        r.year = value < 69 ? 2000 + value : 1900 + value;
        break;
      case 'm':
        if (!number(p, end, 2, value) || value < 1 || value > 12) return fail();
        r.month = static_cast<int>(value);
        break;
      case 'd':
      case 'e':
        // Only a first limit: the month and year may not have been read yet, so the month's real
        // length is checked in read_by_pattern.
        if (!number(p, end, 2, value) || value < 1 || value > 31) return fail();
        r.day = static_cast<int>(value);
        break;
      case 'j':
        if (!number(p, end, 3, value) || value < 1 || value > 366) return fail();
        r.day_of_year = static_cast<int>(value);
        break;
      case 'H':
      case 'k':
        if (!number(p, end, 2, value) || value > 23) return fail();
        r.hour = static_cast<int>(value);
        break;
      case 'I':
      case 'l':
        if (!number(p, end, 2, value) || value < 1 || value > 12) return fail();
        r.hour = static_cast<int>(value);
        r.twelve_hour = true;
        break;
      case 'M':
        if (!number(p, end, 2, value) || value > 59) return fail();
        r.minute = static_cast<int>(value);
        break;
      case 'S':
        if (!number(p, end, 2, value) || value > 60) return fail();
        // 60 is let past the line above only to get a message of its own; larger values do not fit
        // the directive.
        if (value == 60) return (message = leap_second_message, false);
        r.second = static_cast<int>(value);
        break;
      case 'p':
      case 'P': {
        if (end - p < 2 || (lower(p[0]) != 'a' && lower(p[0]) != 'p') || lower(p[1]) != 'm') return fail();
        r.pm = lower(p[0]) == 'p';
        p += 2;
        break;
      }
      case 'N':
      case 'f': {
        const char* start = p;
        while (p != end && is_decimal_digit(*p)) ++p;
        if (p == start) return fail();
        // Takes every digit in a row, so no directive that needs digits can follow without
        // something between.
        r.fraction = std::string_view(start, static_cast<std::size_t>(p - start));
        break;
      }
      case 's': {
        const bool negative = p != end && *p == '-';
        if (negative) ++p;
        const char* start = p;
        I128 seconds = 0;
        while (p != end && is_decimal_digit(*p) && p - start < 20) seconds = seconds * 10 + (*p++ - '0');
        if (p == start) return fail();
        r.has_unix = true;
        r.unix_seconds = negative ? -seconds : seconds;
        break;
      }
      case 'z': {
        if (p != end && (*p == 'Z' || *p == 'z')) {
          ++p;
          r.has_offset = true;
          r.offset = 0;
          break;
        }
        if (p == end || (*p != '+' && *p != '-')) return fail();
        const bool west = *p++ == '-';
        std::int64_t hours = 0, minutes = 0;
        std::int64_t seconds = 0;
        if (end - p < 2 || !number(p, end, 2, hours)) return fail();
        if (p != end && *p == ':') ++p;
        // The colon between hours and minutes is optional but the minutes are not: "+0530" and
        // "+05:30" are read, "+05" is refused.
        if (!number(p, end, 2, minutes) || hours > 23 || minutes > 59) return fail();
        // %::z's seconds, where a zone's old offset had them.
        if (p != end && *p == ':') {
          ++p;
          if (!number(p, end, 2, seconds) || seconds > 59) return fail();
        }
        r.has_offset = true;
        // The sign covers the whole sum: "-03:30" is -(10800 + 1800) = -12600.
        r.offset = static_cast<std::int32_t>((west ? -1 : 1) * (hours * 3600 + minutes * 60 + seconds));
        break;
      }
      case 'Z': {
        const char* start = p;
        while (p != end && ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z'))) ++p;
        const ZoneAbbreviation* named =
            find_zone_abbreviation(start, static_cast<std::size_t>(p - start));
        if (named == nullptr) return fail();
        // An abbreviation with more than one meaning is refused with the message from its own
        // entry instead of being settled by a guess.
        if (named->ambiguous != nullptr) return (message = named->ambiguous, false);
        r.has_offset = true;
        r.offset = named->offset;
        break;
      }
      case 'a':
      case 'A':
        if ((r.weekday = name_at(p, end, weekday_names, 7)) < 0) return fail();
        break;
      case 'b':
      case 'B':
      case 'h': {
        const int month = name_at(p, end, month_names, 12);
        if (month < 0) return fail();
        r.month = month + 1;
        break;
      }
      case 'u':
        if (!number(p, end, 1, value) || value < 1 || value > 7) return fail();
        // Turns 7, Sunday by %u, into the 0 that Reading uses; 1 to 6 stay as they are.
        r.weekday = static_cast<int>(value % 7);
        break;
      case 'w':
        if (!number(p, end, 1, value) || value > 6) return fail();
        r.weekday = static_cast<int>(value);
        break;
      case 'F': if (!composite("%Y-%m-%d")) return false; break;
      case 'T':
      case 'X': if (!composite("%H:%M:%S")) return false; break;
      case 'D':
      case 'x': if (!composite("%m/%d/%y")) return false; break;
      case 'R': if (!composite("%H:%M")) return false; break;
      case 'r': if (!composite("%I:%M:%S %p")) return false; break;
      case 'c': if (!composite("%a %b %e %H:%M:%S %Y")) return false; break;
      case 't':
        while (p != end && is_blank(*p)) ++p;
        break;
      case '%':
        if (p == end || *p != '%') return (message = literal_unfit, false);
        ++p;
        break;
      default:
        return (message = unknown_directive, false);
    }
  }
  return true;
}

// The pattern without its "@ZONE", and the zone (nullptr for none).
std::string_view pattern_and_zone(std::string_view pattern, const TimeZone*& zone) {
  zone = nullptr;
  // Only the last '@' can start a zone, and only if a known zone follows. Otherwise the pattern is
  // left whole and its '@' is a character that the text must have.
  const std::size_t at = last_place_of(pattern, '@');
  if (at == std::string_view::npos) return pattern;
  zone = find_time_zone(pattern.substr(at + 1));
  return zone != nullptr ? pattern.substr(0, at) : pattern;
}

}  // namespace

// On false, message says why and instant must not be used.
bool read_by_pattern(std::string_view pattern, std::string_view text, Instant& instant,
                     const char*& message) {
  const TimeZone* zone = nullptr;
  pattern = pattern_and_zone(pattern, zone);
  Reading r;
  const char* p = text.data();
  const char* const end = p + text.size();
  if (!read_pattern(pattern.data(), pattern.data() + pattern.size(), p, end, r, message)) return false;
  // The text must be used up, blanks included, unless the pattern itself ends in a blank.
  if (p != end) return (message = text_goes_on, false);
  // Units of 2^-32 second. The value can round up to 2^32, so the bits from 32 up are a whole
  // second to carry, here and at the end.
  const U64 fraction_units = r.fraction.empty() ? 0 : decimal_fraction_units(r.fraction.data(), r.fraction.size());
  // Unix seconds settle the moment alone; any date, weekday or offset read beside them is ignored.
  // The fraction counts forward even before 1970, as %s.%N writes it: "-1.5" is half a second
  // before the Unix epoch.
  if (r.has_unix) {
    const I128 since = r.unix_seconds + static_cast<I128>(unix_epoch) + static_cast<I128>(fraction_units >> 32);
    // The sum is made in 128 bits with the carry included, so both ends of the 64-bit range are
    // checked before the cast.
    if (since < 0 || since >= static_cast<I128>(U128{1} << 64)) return (message = out_of_range_message, false);
    instant = {static_cast<U64>(since), static_cast<std::uint32_t>(fraction_units)};
    return true;
  }
  if (!r.has_year) return (message = no_year, false);
  if (r.year < 0) return (message = out_of_range_message, false);
  if (r.twelve_hour) r.hour = r.hour % 12 + (r.pm ? 12 : 0);
  // The date: by month and day, or by the day of the year.
  const int leap = is_leap(r.year) ? 1 : 0;
  if (r.day_of_year != 0) {
    if (r.day_of_year > 365 + leap) return (message = day_out_of_range, false);
    // of[leap][r.month] is the count of days before the following month, so the loop stops at the
    // month that holds the day. Day 60 of a leap year stays in February, as 60 - 31 = 29; in a
    // common year 60 > 59 moves on to 1 March.
    r.month = 1;
    while (r.month < 12 && static_cast<std::uint32_t>(r.day_of_year) > days_before_month.of[leap][r.month]) ++r.month;
    r.day = r.day_of_year - static_cast<int>(days_before_month.of[leap][r.month - 1]);
  }
  if (static_cast<std::uint32_t>(r.day) > month_lengths[leap][r.month - 1]) return (message = day_out_of_range, false);
  CalendarFields fields;
  fields.year = static_cast<U64>(r.year);
  fields.month = static_cast<std::uint32_t>(r.month);
  fields.day = static_cast<std::uint32_t>(r.day);
  U64 day = 0;
  // The range error is a flag that stays raised, so an old one must be cleared before the calls
  // below. It is not cleared again, and the last check therefore covers all of them.
  clear_range_error();
  if (!calendar_day_plus_one(fields, true, day) || range_error_raised()) return (message = out_of_range_message, false);
  if (r.weekday >= 0 && weekday_of_day(day) != r.weekday) return (message = weekday_not_the_dates, false);
  const auto second_of_day = static_cast<std::uint32_t>(r.hour * 3600 + r.minute * 60 + r.second);
  std::int32_t offset = r.offset;
  // An offset read from the text goes before the pattern's zone; with neither, the time is taken
  // as UTC.
  if (!r.has_offset && zone != nullptr) {
    const TimeZone::LocalOffsets local = zone->offsets_at_local(day, second_of_day);
    // When clocks go back a local time can have several offsets, and the first listed is taken.
    // When it was skipped there is none, and skipped_offset serves instead.
    offset = local.count > 0 ? local.offsets[0] : local.skipped_offset;
  }
  instant.fraction = static_cast<std::uint32_t>(fraction_units);
  if (!instant_at(day, second_of_day, offset, instant)) return (message = out_of_range_message, false);
  // Must follow instant_at, since the carry is added to the seconds of the finished instant. At
  // the very end of the range it can overflow, hence the check after it.
  if (fraction_units >> 32 != 0) instant.seconds = u64_inc(instant.seconds);
  if (range_error_raised()) return (message = out_of_range_message, false);
  return true;
}

// Tells whether read_by_pattern can use a pattern at all, without any text. Flags, width and
// colons are passed over just as read_pattern does it, and the two must stay alike.
bool is_input_pattern(std::string_view pattern) {
  const TimeZone* zone = nullptr;
  pattern = pattern_and_zone(pattern, zone);
  bool year = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') continue;
    std::size_t k = i + 1;
    while (k < pattern.size() && (pattern[k] == '-' || pattern[k] == '_' || pattern[k] == '0' || pattern[k] == '^')) ++k;
    if (k + 1 < pattern.size() && pattern[k] >= '1' && pattern[k] <= '9' && pattern[k + 1] == 'N') ++k;
    while (k < pattern.size() && pattern[k] == ':') ++k;
    if (k == pattern.size()) return false;
    const char directive = pattern[k];
    // The directives that fix the year, alone or within a composite. A pattern with none of them,
    // such as "%H:%M", is refused, as read_by_pattern would refuse it with no_year.
    if (std::strchr("YysFcDx", directive) != nullptr) year = true;
    if (std::strchr("FTXDxRrct%", directive) == nullptr && fit_message(directive) == unknown_directive) return false;
    // Goes on after the directive, so that the second '%' of "%%" does not start another: "%%Y" is
    // a literal "%Y" and gives no year.
    i = k;
  }
  return year;
}

}  // namespace tessarin
