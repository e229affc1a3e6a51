#include "tessarin/pattern.hpp"

#include <cstring>

#include "tessarin/count.hpp"
#include "tessarin/julian_gregorian.hpp"
#include "tessarin/time_zone.hpp"
#include "tessarin/timestamp.hpp"

namespace tessarin {

namespace {

thread_local const char* output_pattern = "";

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
  std::int64_t iso_year;  // of the ISO week
  int iso_week;          // [1, 53]
  std::uint32_t fraction;
  std::int32_t offset;  // seconds east
  std::string_view abbreviation;
  I128 unix_seconds;
};

constexpr bool is_leap(std::int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// The weekday of 1 January, 0 Sunday (proleptic Gregorian, any year >= -1).
int weekday_of_new_year(std::int64_t year) {
  // Zeller's sum for 1 January of year: the days of the years before it.
  const std::int64_t y = year - 1 + 400;  // a cycle later: the same weekdays, no negative division
  return static_cast<int>((1 + y + y / 4 - y / 100 + y / 400) % 7);
}

int iso_weeks_in(std::int64_t year) {
  const int first = weekday_of_new_year(year);
  return first == 4 || (first == 3 && is_leap(year)) ? 53 : 52;
}

Fields fields_of(const Instant& instant, const TimeZone& zone) {
  Fields fields{};
  fields.offset = zone.offset_at(instant.seconds);
  fields.abbreviation = zone.abbreviation_at(instant.seconds);
  fields.fraction = instant.fraction;
  fields.unix_seconds = static_cast<I128>(instant.seconds) - static_cast<I128>(unix_epoch);
  // Days since the day before the reckoning epoch, as the calendar counts.
  const I128 local = static_cast<I128>(instant.seconds) + fields.offset + 86400;  // >= 0: offsets < a day
  const auto day = static_cast<U64>(local / 86400);
  const auto second = static_cast<int>(local % 86400);
  const CalendarDate date = calendar_date_of_day(day, true);
  fields.year = static_cast<std::int64_t>(date.year);
  fields.month = static_cast<int>(date.month);
  fields.day = static_cast<int>(date.day);
  fields.hour = second / 3600;
  fields.minute = second / 60 % 60;
  fields.second = second % 60;
  // Day 1 (0000-12-30) was a Saturday.
  fields.weekday = static_cast<int>((day + 5) % 7);
  constexpr int before_month[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  fields.day_of_year = before_month[fields.month - 1] + fields.day + (fields.month > 2 && is_leap(fields.year));
  // ISO 8601's week: the week, from Monday, that holds the week's Thursday.
  const int iso_weekday = (fields.weekday + 6) % 7 + 1;  // [1, 7], 1 Monday
  fields.iso_year = fields.year;
  fields.iso_week = (fields.day_of_year - iso_weekday + 10) / 7;
  if (fields.iso_week < 1) {
    fields.iso_year = fields.year - 1;
    fields.iso_week = iso_weeks_in(fields.iso_year);
  } else if (fields.iso_week > iso_weeks_in(fields.year)) {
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
    if (size < sizeof text) text[size++] = c; else full = true;
  }
  void put(std::string_view s) {
    for (const char c : s) put(c);
  }
};

// A number with width digits (zeros, blanks or none as the flag says).
void put_number(Text& out, I128 value, int width, char pad, char flag) {
  if (flag == '-') width = 0;
  if (flag == '_') pad = ' ';
  if (flag == '0') pad = '0';
  char digits[48];
  char* end = put_count(digits, value < 0 ? -value : value, 0);
  const auto length = static_cast<int>(end - digits);
  if (value < 0) out.put('-');
  for (int i = length; i < width; ++i) out.put(pad);
  out.put(std::string_view(digits, static_cast<std::size_t>(length)));
}

// A year: four digits up to 9999, then all of them after "+".
void put_year(Text& out, std::int64_t year, char flag) {
  if (year > 9999 && flag != '-') out.put('+');
  put_number(out, year, 4, '0', flag);
}

void put_name(Text& out, std::string_view name, std::size_t letters, char flag) {
  name = name.substr(0, letters);
  for (const char c : name) out.put(flag == '^' && c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
}

// "+0100", "+01:00" or "+01:00:00" (colons 0, 1 or 2), as date writes them.
void put_offset(Text& out, std::int32_t offset, int colons) {
  out.put(offset < 0 ? '-' : '+');
  const std::int32_t east = offset < 0 ? -offset : offset;
  put_number(out, east / 3600, 2, '0', 0);
  if (colons > 0) out.put(':');
  put_number(out, east / 60 % 60, 2, '0', 0);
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
    const char* start = p++;
    char flag = 0;
    if (*p == '-' || *p == '_' || *p == '0' || *p == '^') flag = *p++;
    int digits = 0;  // of %N
    if (*p >= '1' && *p <= '9' && p[1] == 'N') digits = *p++ - '0';
    int colons = 0;
    while (*p == ':' && colons < 2) ++colons, ++p;
    const char directive = *p;
    if (directive != '\0') ++p;
    if (colons > 0 && directive != 'z') {
      out.put(std::string_view(start, static_cast<std::size_t>(p - start)));
      continue;
    }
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
      case 'N': {
        // The nanoseconds rounded down, or their first digits.
        const U64 nanoseconds = (U64{f.fraction} * 1000000000) >> 32;
        char nine[10];
        put_count(nine, 1000000000 + static_cast<I128>(nanoseconds), 0);
        out.put(std::string_view(nine + 1, digits == 0 ? 9 : static_cast<std::size_t>(digits)));
        break;
      }
      case 's': put_number(out, f.unix_seconds, 0, '0', flag); break;
      case 'z': put_offset(out, f.offset, colons); break;
      case 'Z':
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
      case 'U': put_number(out, (f.day_of_year + 6 - f.weekday) / 7, 2, '0', flag); break;
      case 'W': put_number(out, (f.day_of_year + 6 - (f.weekday + 6) % 7) / 7, 2, '0', flag); break;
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
      case 'n': return false;
      default: out.put(std::string_view(start, static_cast<std::size_t>(p - start))); break;
    }
  }
  return true;
}

}  // namespace

void set_output_pattern(const char* pattern) { output_pattern = pattern != nullptr ? pattern : ""; }

char* put_pattern(const Instant& instant, char* out) {
  const Fields fields = fields_of(instant, writing_time_zone());
  Text text;
  if (!write_pattern(text, output_pattern, fields) || text.full || text.size > longest_text) return nullptr;
  std::memcpy(out, text.text, text.size);
  return out + text.size;
}

}  // namespace tessarin
