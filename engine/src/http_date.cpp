#include "tessarin/http_date.hpp"

#include <cstdint>
#include <array>
#include <cstring>

#include "tessarin/calendar_text.hpp"
#include "tessarin/clock.hpp"
#include "tessarin/dated_text.hpp"
#include "tessarin/julian_gregorian.hpp"
#include "tessarin/timestamp.hpp"
#include "tessarin/zone_abbreviations.hpp"

namespace tessarin {

namespace {

constexpr char malformed_http_date[] = "Error: malformed e-mail or HTTP date.";
constexpr char unknown_month_name[] = "Error: unknown month name.";
constexpr char weekday_not_the_dates[] = "Error: weekday does not match the date.";
constexpr char no_year_message[] =
    "Error: the text has no year. Add it after the time, as in Dec 24 04:01:02 2026.";

constexpr char weekday_names[7][10] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                       "Friday", "Saturday", "Sunday"};
constexpr char month_names[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Whether the letters from p to end spell name in any case.
bool spells(const char* p, const char* end, const char* name) {
  const std::size_t length = std::strlen(name);
  if (static_cast<std::size_t>(end - p) != length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (ascii_lower(p[i]) != ascii_lower(name[i])) return false;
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
    while (p != end && is_ascii_letter(*p)) ++p;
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
  // Day 1 gives (1 + 4) % 7 + 1 = 6, Saturday.
  return static_cast<std::uint32_t>((day_plus_one + 4) % 7) + 1;
}

int show(const char* message) {
  show_message(message);
  return read_rejected;
}

// A dated text (dated_text.hpp) after its weekday [1, 7], which must be its
// date's: journald's "Thu 2026-12-24 05:01:02 CET".
int read_after_weekday(const char* text, std::size_t length, std::uint32_t weekday,
                       Instant& instant) {
  const int answer = read_dated_text(text, length, instant);
  if (answer != read_done || range_error_raised()) {
    return answer == read_not_mine ? show(malformed_http_date) : answer;
  }
  // The text's own date, as its fields give it (the moment may be on
  // another day in UTC).
  CalendarFields date;
  const char* message = nullptr;
  const char* end = text;
  while (end != text + length && *end != ' ' && *end != 'T' && *end != 't') ++end;
  if (parse_calendar_fields(date, text, end, '-', false, message) != read_done) {
    return show(malformed_http_date);
  }
  U64 day_plus_one = 0;
  if (calendar_day_plus_one(date, true, day_plus_one) && weekday_of_day(day_plus_one) != weekday) {
    return show(weekday_not_the_dates);
  }
  return read_done;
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

namespace {

// What a worded date says, field by field.
struct WordedDate {
  std::uint32_t weekday = 0;  // [1, 7], or 0 for none
  CalendarFields date;        // the year as read: 2 or 3 digits not yet weighed
  int year_digits = 0;        // 0: the text has no year
  bool hyphens = false;       // RFC 850's "24-Dec-26"
  const char* fraction = nullptr;
  std::size_t fraction_length = 0;
  std::int32_t offset = 0;  // seconds east of UTC
};

// Whether the three letters at name are abbreviation's, in any case.
bool abbreviates(const char* name, const char* abbreviation) {
  return (name[0] | 0x20) == (abbreviation[0] | 0x20) && (name[1] | 0x20) == abbreviation[1] &&
         (name[2] | 0x20) == abbreviation[2];
}

// The month whose English abbreviation the letters from name to name_end
// spell, [1, 12], or 0.
std::uint32_t month_named(const char* name, const char* name_end) {
  if (name_end - name != 3) return 0;
  const char initial = static_cast<char>(name[0] & ~0x20);
  for (std::uint32_t i = 0; i < 12; ++i) {
    if (month_names[i][0] == initial && abbreviates(name, month_names[i])) return i + 1;
  }
  return 0;
}
// The weekday that the letters spell, abbreviated or whole, [1, 7], or 0.
std::uint32_t weekday_named(const char* name, const char* name_end) {
  const auto length = name_end - name;
  if (length < 3 || length > 9) return 0;  // "Mon" to "Wednesday"
  // The one weekday that the first two letters may begin.
  const char second = static_cast<char>(name[1] | 0x20);
  std::uint32_t index;
  switch (name[0] | 0x20) {
    case 'm': index = 0; break;
    case 't': index = second == 'h' ? 3 : 1; break;
    case 'w': index = 2; break;
    case 'f': index = 4; break;
    case 's': index = second == 'u' ? 6 : 5; break;
    default: return 0;
  }
  const char* whole = weekday_names[index];
  return abbreviates(name, whole) && (length == 3 || spells(name, name_end, whole)) ? index + 1
                                                                                    : 0;
}

// "hh:mm", "hh:mm:ss" and "hh:mm:ss.f" (any digits) at words.p, into date;
// nullptr, or the message.
const char* read_time_of_day(Words& words, WordedDate& worded) {
  std::uint32_t hour = 0, minute = 0, second = 0;
  if (words.digits(hour) != 2 || !words.at(':')) return malformed_time_of_day;
  ++words.p;
  if (words.digits(minute) != 2) return malformed_time_of_day;
  if (words.at(':')) {
    ++words.p;
    if (words.digits(second) != 2) return malformed_time_of_day;
    if (words.at('.') && words.p + 1 != words.end && is_decimal_digit(words.p[1])) {
      worded.fraction = ++words.p;
      while (words.p != words.end && is_decimal_digit(*words.p)) ++words.p;
      worded.fraction_length = static_cast<std::size_t>(words.p - worded.fraction);
    }
  }
  worded.date.hour = hour;
  worded.date.minute = minute;
  worded.date.second = second;
  return nullptr;
}

// A zone at words.p: "+hhmm" or "-hhmm", an abbreviation (zone_abbreviations.hpp),
// or "GMT+hhmm" as JavaScript writes it. nullptr, or the message; found
// tells whether there was one (a word of letters or a sign).
const char* read_zone(Words& words, std::int32_t& offset, bool& found) {
  found = false;
  const auto numeric = [&words, &offset]() -> const char* {
    const bool west = *words.p++ == '-';
    std::uint32_t hhmm = 0;
    if (words.digits(hhmm) != 4) return malformed_offset_message;
    if (hhmm / 100 > 23 || hhmm % 100 > 59) return offset_out_of_range_message;
    offset = static_cast<std::int32_t>(hhmm / 100 * 3600 + hhmm % 100 * 60) * (west ? -1 : 1);
    return nullptr;
  };
  if (words.at('+') || words.at('-')) {
    found = true;
    return numeric();
  }
  const char* name;
  const char* name_end = words.letters(name);
  if (name == name_end) return nullptr;
  found = true;
  const ZoneAbbreviation* zone =
      find_zone_abbreviation(name, static_cast<std::size_t>(name_end - name));
  if (zone == nullptr) return malformed_offset_message;
  if (zone->ambiguous != nullptr) return zone->ambiguous;
  offset = zone->offset;
  // "GMT+0100": the offset from GMT.
  if (zone->offset == 0 && name_end - name == 3 && (words.at('+') || words.at('-'))) {
    return numeric();
  }
  return nullptr;
}

// After the weekday, or at a month name: "Dec 24 11:56:15 2026" (asctime),
// with a part of a second and a zone before or after the year ("Dec 24
// 04:01:02 UTC 2026", "Dec 24 05:01:02 2026 +0100"), or JavaScript's "Dec 24
// 2026 04:01:02 GMT+0100 (...)", and its date alone. nullptr, or the message.
const char* read_month_first(Words& words, WordedDate& worded) {
  const char* name;
  const char* name_end = words.letters(name);
  if (name == name_end) return malformed_http_date;
  if ((worded.date.month = month_named(name, name_end)) == 0) return unknown_month_name;
  words.skip_blanks();
  std::uint32_t day = 0;
  const int day_digits = words.digits(day);
  if (day_digits < 1 || day_digits > 2) return malformed_http_date;
  worded.date.day = day;
  words.skip_blanks();
  std::uint32_t year = 0;
  const char* const after_day = words.p;
  if (words.digits(year) == 4 && (words.p == words.end || *words.p == ' ')) {
    // JavaScript: the year before the time, or alone.
    worded.date.year = year;
    worded.year_digits = 4;
    words.skip_blanks();
    if (words.p == words.end) return nullptr;
    if (const char* fault = read_time_of_day(words, worded)) return fault;
    words.skip_blanks();
    bool zoned = false;
    return read_zone(words, worded.offset, zoned);
  }
  words.p = after_day;
  if (const char* fault = read_time_of_day(words, worded)) return fault;
  // The year and a zone, in either order.
  bool zoned = false;
  for (int part = 0; part < 2; ++part) {
    words.skip_blanks();
    if (worded.year_digits == 0 && words.p != words.end && is_decimal_digit(*words.p)) {
      const int digits = words.digits(year);
      if (digits != 4) return malformed_http_date;
      worded.date.year = year;
      worded.year_digits = digits;
    } else if (!zoned) {
      if (const char* fault = read_zone(words, worded.offset, zoned)) return fault;
      if (!zoned) break;
    }
  }
  return worded.year_digits == 0 ? no_year_message : nullptr;
}

// At the day: RFC 5322's "24 Dec 2026 11:56:15 GMT", RFC 850's
// "24-Dec-26 11:56:15 GMT", and the Common Log Format's
// "24/Dec/2026:11:56:15 +0000" (Python's "01/Jan/2027 00:24:11" without a
// zone, which is UTC). nullptr, or the message; not_mine set where the text
// is none of them (without a weekday, nothing else than a date is said).
const char* read_day_first(Words& words, WordedDate& worded, bool& not_mine) {
  const bool weekday = worded.weekday != 0;
  std::uint32_t day = 0;
  const int day_digits = words.digits(day);
  not_mine = !weekday;
  if (day_digits < 1 || day_digits > 2) return malformed_http_date;
  worded.date.day = day;
  // "24 Dec 2026", RFC 850's "24-Dec-26", or the log's "24/Dec/2026".
  const char separator = words.at('-') || words.at('/') ? *words.p : ' ';
  if (separator != ' ') {
    ++words.p;
  } else {
    if (!words.at(' ') && !words.at('\t')) return malformed_http_date;
    words.skip_blanks();
  }
  worded.hyphens = separator == '-';
  const char* name;
  const char* name_end = words.letters(name);
  if (name == name_end) return malformed_http_date;
  // Without a weekday, only a word of a month name's length is taken for
  // a misspelt month: "8 days ago" is no date of this form at all.
  if ((worded.date.month = month_named(name, name_end)) == 0) {
    not_mine = !weekday && name_end - name != 3;
    return unknown_month_name;
  }
  not_mine = false;
  if (separator != ' ') {
    if (!words.at(separator)) return malformed_http_date;
    ++words.p;
  } else {
    words.skip_blanks();
  }
  std::uint32_t year = 0;
  worded.year_digits = words.digits(year);
  worded.date.year = year;
  if (worded.year_digits < 2 || worded.year_digits > 9 ||
      (separator == '/' && worded.year_digits != 4)) {
    return malformed_http_date;
  }
  if (separator == '/' && words.at(':')) {
    ++words.p;
  } else {
    words.skip_blanks();
  }
  if (const char* fault = read_time_of_day(words, worded)) return fault;
  words.skip_blanks();
  bool zoned = false;
  if (const char* fault = read_zone(words, worded.offset, zoned)) return fault;
  // A zone is part of an e-mail date; a log's may lack it.
  return zoned || separator == '/' ? nullptr : malformed_offset_message;
}

}  // namespace

// The names' first three letters as keys, each in a slot of its own: a
// multiplier is tried until no two keys share one.
constexpr DateWordKeys date_word_keys = [] {
  std::array<std::uint32_t, std::size(month_names) + std::size(weekday_names)> keys{};
  std::size_t count = 0;
  const auto add = [&keys, &count](const char* name) {
    keys[count++] = (static_cast<std::uint32_t>(name[0] | 0x20)) |
                    (static_cast<std::uint32_t>(name[1] | 0x20) << 8) |
                    (static_cast<std::uint32_t>(name[2] | 0x20) << 16);
  };
  for (const auto& name : month_names) add(name);
  for (const auto& name : weekday_names) add(name);
  for (std::uint64_t multiplier = 0x9E3779B97F4A7C15;;
       multiplier = detail::wrapping_add(multiplier, 0x2545F4914F6CDD1E)) {
    DateWordKeys found{multiplier | 1, {}};
    bool apart = true;
    for (const std::uint32_t key : keys) {
      std::uint32_t& slot = found.slot[found.slot_of(key)];
      apart = apart && slot == 0;
      slot = key;
    }
    if (apart) return found;
  }
}();

bool is_date_word(const char* word, const char* word_end) {
  if (word_end - word < 3) return false;
  const auto byte = [word](int i) {
    return static_cast<std::uint64_t>(static_cast<unsigned char>(word[i]));
  };
  if (!may_be_date_word(byte(0) | byte(1) << 8 | byte(2) << 16)) return false;
  return month_named(word, word_end) != 0 || weekday_named(word, word_end) != 0;
}

namespace {

// The moment of a worded date read whole: its fields judged (the year
// weighed by its digits), then the instant.
int read_worded_date(WordedDate& worded, Instant& instant) {
  // Two-digit years: RFC 850's slide with the clock, as RFC 9110 reads
  // them; RFC 5322's are 1950 to 2049, and its three-digit ones from 1900.
  CalendarFields& date = worded.date;
  const std::uint32_t second_of_day = date.hour * 3600 + date.minute * 60 + date.second;
  auto year = static_cast<std::uint32_t>(date.year);
  if (worded.year_digits == 2 && worded.hyphens) {
    year = rfc850_year(year, date.month, date.day, second_of_day);
  } else if (worded.year_digits == 2) {
    year += year < 50 ? 2000 : 1900;
  }
  if (worded.year_digits == 3) year += 1900;
  date.year = year;
  if (date.day < 1 || date.day > month_lengths[is_leap_year(year % 400, true)][date.month - 1]) {
    return show(day_out_of_range);
  }
  if (date.hour > 23) return show(hour_out_of_range);
  if (date.minute > 59) return show(minute_out_of_range);
  if (date.second > 59) return show(date.second == 60 ? leap_second_message : second_out_of_range);
  U64 day_plus_one = 0;
  if (!calendar_day_plus_one(date, true, day_plus_one)) {
    raise_range_error();
    return read_done;
  }
  if (worded.weekday != 0 && worded.weekday != weekday_of_day(day_plus_one)) {
    return show(weekday_not_the_dates);
  }
  const U64 units =
      worded.fraction != nullptr ? decimal_fraction_units(worded.fraction, worded.fraction_length) : 0;
  instant.fraction = static_cast<std::uint32_t>(units);  // 2^32 carries a second, below
  if (instant_at(day_plus_one, second_of_day, worded.offset, instant) && units >> 32 != 0) {
    instant.seconds = u64_inc(instant.seconds);
  }
  return read_done;
}

// The IMF-fixdate that HTTP servers and RFC 9110 write, "Sun, 06 Nov 1994
// 08:49:37 GMT", in one pass, every field in its range and the weekday the
// date's: false (nothing read) for any other text or any fault, which the
// words then read and name.
bool read_imf_fixdate(const char* text, std::size_t length, Instant& instant) {
  if (length != 29 || text[3] != ',' || text[4] != ' ' || text[7] != ' ' || text[11] != ' ' ||
      text[16] != ' ' || text[19] != ':' || text[22] != ':' ||
      std::memcmp(text + 25, " GMT", 4) != 0) {
    return false;
  }
  // Two digits at p: [0, 99], or 100 where either is no digit.
  const auto two = [](const char* p) {
    return is_decimal_digit(p[0]) && is_decimal_digit(p[1])
               ? static_cast<unsigned>((p[0] - '0') * 10 + (p[1] - '0'))
               : 100u;
  };
  CalendarFields date;
  const unsigned century = two(text + 12), year = two(text + 14);
  date.day = two(text + 5);
  date.hour = two(text + 17);
  date.minute = two(text + 20);
  date.second = two(text + 23);
  date.month = month_named(text + 8, text + 11);
  if (century > 99 || year > 99 || (century | year) == 0 || date.day == 0 || date.day > 31 ||
      date.hour > 23 || date.minute > 59 || date.second > 59 || date.month == 0) {
    return false;
  }
  date.year = century * 100 + year;  // [1, 9999]
  if (date.day > 28 &&
      date.day > month_lengths[is_leap_year(century * 100 + year, true)][date.month - 1]) {
    return false;
  }
  const U64 seconds = calendar_seconds<false>(date, true);
  if (weekday_of_day(seconds / 86400 + 1) != weekday_named(text, text + 3)) return false;
  instant = {seconds, 0};
  return true;
}

}  // namespace

int read_http_date(const char* text, std::size_t length, Instant& instant) {
  if (read_imf_fixdate(text, length, instant)) {
    clear_range_error();
    return read_done;
  }
  // The header's name before its date, as git log and mail headers show it:
  // "Date:   Thu Dec 24 05:01:02 2026 +0100".
  constexpr std::size_t header = 5;  // "Date:"
  if (length > header + 1 && spells(text, text + header, "date:")) {
    std::size_t blanks = header;
    while (blanks < length && (text[blanks] == ' ' || text[blanks] == '\t')) ++blanks;
    if (blanks > header && blanks < length) {
      text += blanks;
      length -= blanks;
    }
  }
  WordedDate worded;
  Words words{text, text + length};
  const char* fault = nullptr;
  if (is_ascii_letter(*text)) {
    const char* name;
    const char* name_end = words.letters(name);
    worded.weekday = weekday_named(name, name_end);
    if (worded.weekday == 0) {
      // A month first, as OpenSSL and syslog write it: "Jan  1 00:24:10 2027 GMT".
      if (month_named(name, name_end) == 0) return read_not_mine;
      words.p = text;
      fault = read_month_first(words, worded);
    } else {
      words.skip_blanks();
      if (words.at(',')) {
        ++words.p;
        words.skip_blanks();
        bool not_mine = false;
        fault = read_day_first(words, worded, not_mine);
      } else if (words.end - words.p > 4 && is_decimal_digit(words.p[0]) && words.p[4] == '-') {
        // journald's "Thu 2026-12-24 05:01:02 CET": a dated text after its weekday.
        return read_after_weekday(words.p, static_cast<std::size_t>(words.end - words.p),
                                  worded.weekday, instant);
      } else if (words.p != words.end && is_decimal_digit(*words.p)) {
        bool not_mine = false;
        fault = read_day_first(words, worded, not_mine);
      } else {
        fault = read_month_first(words, worded);  // asctime and its kin
      }
    }
  } else if (is_decimal_digit(*text)) {
    bool not_mine = false;
    fault = read_day_first(words, worded, not_mine);
    if (fault != nullptr && not_mine) return read_not_mine;
  } else {
    return read_not_mine;
  }
  if (fault != nullptr) return show(fault);
  // Comments may follow, each nested and with quoted pairs as RFC 5322 has
  // them: "(Newfoundland Time)", JavaScript's "(Central European Standard Time)".
  words.skip_blanks();
  while (words.at('(')) {
    if (!skip_comment(words)) return show(malformed_http_date);
    words.skip_blanks();
  }
  if (words.p != words.end) return show(malformed_http_date);

  return read_worded_date(worded, instant);
}

// Writes 29 characters without a terminator and returns the position after them, or nullptr with
// out untouched.
char* put_http_date(const Instant& instant, char* out) {
  char calendar[longest_text + 1];
  put_gregorian(instant, calendar);  // "yyyy-mm-ddThh:mm:ss", or a longer year
  // The years 1 to 9999: four digits, not "0000".
  if (calendar[4] != '-' || std::memcmp(calendar, "0000", 4) == 0) return nullptr;
  // Whole days in seconds count from 0 while weekday_of_day counts from 1, hence the + 1; the - 1
  // turns the ISO weekday into an index.
  const char* weekday = weekday_names[weekday_of_day(instant.seconds / 86400 + 1) - 1];
  const std::uint32_t month =
      static_cast<std::uint32_t>((calendar[5] - '0') * 10 + calendar[6] - '0');
  // The first three letters of the full name are its abbreviation. The offsets below build "Thu,
  // 24 Dec 2026 11:56:15 GMT".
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
