// The one reader of every text that begins with a calendar date
// (dated_text.hpp): the calendar notations' own form, and RFC 3339 and ISO
// 8601 in all their forms.
//
// The common texts are read in one pass of a few loads: the full form
// "yyyy-mm-ddThh:mm:ss" alone, with a part of a second and "Z" or an offset,
// or with a known zone in brackets. Every other text is taken apart once,
// left to right, into digit fields (the scan), which stops at the first
// fault of the form. Then the judgement weighs each field (its width where
// the text is an ISO one, its range), then the fault of the form, then the
// zone and annotations: so every text gets the message of its first wrong
// field.
#include <cstring>
#include <iterator>
#include <string_view>

#include "tessarin/dated_text.hpp"

#include "tessarin/calendar_text.hpp"
#include "tessarin/julian_gregorian.hpp"
#include "tessarin/quadcent.hpp"
#include "tessarin/time_zone.hpp"
#include "tessarin/timestamp.hpp"
#include "tessarin/leap_seconds.hpp"
#include "tessarin/zone_abbreviations.hpp"

namespace tessarin {

namespace {

constexpr char malformed_date[] = "Error: malformed date.";
constexpr char malformed_year[] = "Error: malformed year; the year 0 is +000000.";
constexpr char fraction_without_digits[] = "Error: fraction of a second has no digits.";
constexpr char malformed_zone_name[] = "Error: malformed time zone name.";
constexpr char malformed_annotation[] = "Error: malformed annotation.";
constexpr char other_calendar[] = "Error: the annotation's calendar is not the text's.";
constexpr char unknown_critical[] = "Error: unknown critical annotation.";
constexpr char week_out_of_range[] = "Error: week is out of range.";
constexpr char weekday_out_of_range[] = "Error: weekday is out of range.";
constexpr char offset_not_the_zones[] = "Error: offset does not match the time zone.";
constexpr char offset_not_the_abbreviations[] =
    "Error: offset does not match the zone abbreviation.";

enum class Part : std::uint8_t {
  year,
  month,
  day,
  ordinal_day,
  week,
  weekday,
  hour,
  minute,
  second,
  offset_hours,
  offset_minutes,
  offset_seconds,
  zone_hours,
  zone_minutes,
};

struct DigitField {
  Part part;
  std::uint32_t length;  // [1, the text's length]
  const char* at;
};

enum class DateForm : std::uint8_t { calendar, ordinal, week };

// A text taken apart; only the scan writes it.
struct Form {
  DigitField fields[14];
  int count = 0;
  const char* fault = nullptr;  // the first fault of the form, or nullptr
  // An ISO-only element was seen (an offset, "Z", a zone or annotation, an
  // ordinal, week, basic or expanded date): the fields have ISO widths.
  bool strict = false;
  // An element that no calendar text of the six notations has: a blank for
  // "T", a fraction, or any of the above. Without one, the calendar
  // reader's own message stands.
  bool novel = false;
  // A designator or brackets follow the time: with no fault, the text is
  // an ISO one, whose fields' widths are named.
  bool has_tail = false;
  bool expanded = false;
  bool west_year = false;  // "-" before an expanded year
  bool basic_date = false;
  bool utc_time = false;    // ASN.1's UTCTime: a two-digit year, 1950 to 2049
  bool blank_time = false;  // a blank for "T"
  DateForm date = DateForm::calendar;
  char separator = '-';  // of the date; '-' for the basic format
  int time_parts = 0;  // 0 none, 1 hour, 2 and minute, 3 and second
  const char* fraction = nullptr;
  std::size_t fraction_length = 0;
  bool has_offset = false;
  bool utc = false;
  bool offset_west = false;
  // An abbreviation of the table for the offset ("CET"), or after it (Go's
  // "+0100 CET"), which must then be its offset.
  bool offset_named = false;
  bool checks_named_offset = false;
  std::int32_t named_offset = 0;  // seconds east
  const char* ambiguous_zone = nullptr;  // an abbreviation's message of several offsets
  bool has_zone = false;
  bool zone_is_offset = false;
  bool zone_west = false;
  std::string_view zone;
  const char* annotation_fault = nullptr;  // other_calendar or unknown_critical

  void add(Part part, const char* at, const char* end) {
    fields[count++] = {part, static_cast<std::uint32_t>(end - at), at};
  }
  bool fail(const char* why) {
    fault = why;
    return true;
  }
};

const char* skip_digits(const char* p, const char* end) {
  while (p != end && is_decimal_digit(*p)) ++p;
  return p;
}

// Whether a zone designator begins at p: "Z", "z", an offset's sign, "UTC", "GMT".
bool starts_designator(const char* p, const char* end) {
  if (p == end) return false;
  const std::size_t left = static_cast<std::size_t>(end - p);
  return *p == 'Z' || *p == 'z' || *p == '+' || *p == '-' ||
         (left >= 3 && (std::memcmp(p, "UTC", 3) == 0 || std::memcmp(p, "GMT", 3) == 0));
}

// Whether an ISO tail begins at p: a designator or a bracket.
bool starts_iso_tail(const char* p, const char* end) {
  return starts_designator(p, end) || (p != end && *p == '[');
}

// After a fault at p: whether an ISO tail follows the digits and colons
// there (the text only looks like a plain calendar text up to its fault).
void note_tail_after_fault(const char* p, const char* end, Form& form) {
  while (p != end &&
         (is_decimal_digit(*p) || *p == ':' || *p == '.' || *p == ',' || *p == 'T' || *p == 't'))
    ++p;
  if (p != end && *p == ' ') ++p;
  if (starts_iso_tail(p, end)) form.novel = form.strict = true;
}

// "+hh", "+hh:mm", "+hhmm", and with seconds ("+hh:mm:ss", "+hhmmss")
// where seconds is true, from p; the end of the offset, or nullptr for a
// malformed one. The sign is at p.
const char* scan_offset(const char* p, const char* end, bool seconds, Part hours, Form& form) {
  const auto two = [&](const char* at) {
    return end - at >= 2 && is_decimal_digit(at[0]) && is_decimal_digit(at[1]);
  };
  ++p;
  if (!two(p)) return nullptr;
  form.add(hours, p, p + 2);
  p += 2;
  const bool extended = p != end && *p == ':';
  if (extended) ++p;
  if (!two(p)) return extended || (p != end && is_decimal_digit(*p)) ? nullptr : p;
  form.add(static_cast<Part>(static_cast<int>(hours) + 1), p, p + 2);
  p += 2;
  if (!seconds) return p;
  if (extended ? (p != end && *p == ':') : (p != end && is_decimal_digit(*p))) {
    if (extended) ++p;
    if (!two(p)) return nullptr;
    form.add(Part::offset_seconds, p, p + 2);
    p += 2;
  }
  return p;
}

bool is_annotation_key(std::string_view key) {
  if (key.empty() || !((key[0] >= 'a' && key[0] <= 'z') || key[0] == '_')) return false;
  for (const char c : key) {
    if (!((c >= 'a' && c <= 'z') || is_decimal_digit(c) || c == '_' || c == '-')) return false;
  }
  return true;
}

bool is_annotation_value(std::string_view value) {
  // Runs of letters and digits joined by single hyphens.
  bool after_hyphen = true;
  for (const char c : value) {
    if (c == '-') {
      if (after_hyphen) return false;
      after_hyphen = true;
    } else if (is_decimal_digit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) {
      after_hyphen = false;
    } else {
      return false;
    }
  }
  return !after_hyphen;
}

bool equals_ignoring_case(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (ascii_lower(text[i]) != lower[i]) return false;
  }
  return true;
}

// The bracketed parts from p: a zone first (a name or an offset), then
// annotations "key=value", each "!" critical. False with the fault set.
bool scan_brackets(const char* p, const char* end, Form& form) {
  bool first = true;
  while (p != end) {
    if (*p != '[') return !form.fail(malformed_annotation);
    ++p;
    const bool critical = p != end && *p == '!';
    if (critical) ++p;
    const auto* close =
        static_cast<const char*>(std::memchr(p, ']', static_cast<std::size_t>(end - p)));
    if (close == nullptr) return !form.fail(malformed_annotation);
    const std::string_view inside(p, static_cast<std::size_t>(close - p));
    const std::size_t equals = inside.find('=');
    if (equals != std::string_view::npos) {
      const std::string_view key = inside.substr(0, equals), value = inside.substr(equals + 1);
      if (!is_annotation_key(key) || !is_annotation_value(value)) {
        return !form.fail(malformed_annotation);
      }
      if (key == "u-ca") {
        const bool own = form.separator == '-' ? equals_ignoring_case(value, "iso8601") ||
                                                     equals_ignoring_case(value, "gregory")
                                               : equals_ignoring_case(value, "julian");
        // The calendar to show the moment in, which changes no moment: an
        // elective one that is not the text's is ignored (RFC 9557), a
        // critical one refused.
        if (!own && critical && form.annotation_fault == nullptr) {
          form.annotation_fault = other_calendar;
        }
      } else if (critical && form.annotation_fault == nullptr) {
        form.annotation_fault = unknown_critical;
      }
    } else {
      if (!first || inside.empty()) return !form.fail(malformed_annotation);
      form.has_zone = true;
      if ((inside[0] == '+' || inside[0] == '-') && inside.size() > 1 &&
          is_decimal_digit(inside[1])) {
        form.zone_is_offset = true;
        form.zone_west = inside[0] == '-';
        if (scan_offset(p, close, false, Part::zone_hours, form) != close) {
          return !form.fail(malformed_offset_message);
        }
      } else {
        // A name's form is checked where it is not found: known names
        // need no check.
        form.zone = inside;
      }
    }
    first = false;
    p = close + 1;
  }
  return true;
}

// The letters from p on, as many as there are.
std::size_t letters_at(const char* p, const char* end) {
  const char* q = p;
  while (q != end && ((*q | 0x20) >= 'a' && (*q | 0x20) <= 'z')) ++q;
  return static_cast<std::size_t>(q - p);
}

// A zone abbreviation of the table (zone_abbreviations.hpp) at p, of two
// letters or more and ending there, or nullptr.
const ZoneAbbreviation* abbreviation_at(const char* p, const char* end) {
  const std::size_t letters = letters_at(p, end);
  if (letters < 2 || (p + letters != end && p[letters] != ' ' && p[letters] != '[')) {
    return nullptr;
  }
  return find_zone_abbreviation(p, letters);
}

// What follows the time of day, or the date, to end: the designator
// (after a blank too: "Z", "UTC", "GMT", an offset, and after a blank an
// abbreviation of the table, "CET", as journald writes it), then what Go's
// Time.String writes after its offset (" CET", checked against the offset
// where the table has it, and " m=+0.000281251", its monotonic clock, which
// names no moment), then the brackets. False with the fault set.
bool scan_zone_tail(const char* p, const char* end, Form& form) {
  const char* designator = p;
  const ZoneAbbreviation* named = nullptr;
  if (p != end && *p == ' ') {
    if (starts_designator(p + 1, end)) {
      ++designator;
    } else if ((named = abbreviation_at(p + 1, end)) != nullptr) {
      ++designator;
    }
  }
  if (named != nullptr) {
    form.novel = form.strict = form.has_tail = true;
    form.has_offset = form.offset_named = true;
    form.named_offset = named->offset;
    if (named->ambiguous != nullptr) form.ambiguous_zone = named->ambiguous;
    p = designator + letters_at(designator, end);
  } else if (starts_designator(designator, end)) {
    form.novel = form.strict = form.has_tail = true;
    form.has_offset = true;
    if (*designator == 'Z' || *designator == 'z') {
      form.utc = true;
      p = designator + 1;
    } else if (*designator == 'U' || *designator == 'G') {
      form.utc = true;
      p = designator + 3;
    } else {
      form.offset_west = *designator == '-';
      p = scan_offset(designator, end, true, Part::offset_hours, form);
      if (p == nullptr) return !form.fail(malformed_offset_message);
    }
    // Go: the zone's abbreviation after a numeric offset, upper-case
    // letters ("CET", "LMT") or the offset's hours ("-03") where the zone
    // has none; then the monotonic clock.
    if (!form.utc && p != end && *p == ' ') {
      const char* word = p + 1;
      std::size_t length = 0;  // [0, 5]
      while (word + length != end && length < 6 && word[length] >= 'A' && word[length] <= 'Z') {
        ++length;
      }
      if (length == 0 && end - word >= 3 && (*word == '+' || *word == '-') &&
          is_decimal_digit(word[1]) && is_decimal_digit(word[2])) {
        length = 3;
      }
      if (length >= 2 && length <= 5 && (word + length == end || word[length] == ' ')) {
        const ZoneAbbreviation* abbreviation = find_zone_abbreviation(word, length);
        if (abbreviation != nullptr && abbreviation->ambiguous == nullptr) {
          form.checks_named_offset = true;
          form.named_offset = abbreviation->offset;
        }
        p = word + length;
      }
    }
    constexpr std::string_view monotonic = " m=";
    if (static_cast<std::size_t>(end - p) > monotonic.size() + 1 &&
        std::string_view(p, monotonic.size()) == monotonic &&
        (p[monotonic.size()] == '+' || p[monotonic.size()] == '-')) {
      const char* q = skip_digits(p + monotonic.size() + 1, end);
      if (q != end && *q == '.') q = skip_digits(q + 1, end);
      if (q == end) p = q;
    }
  }
  if (p != end && *p == '[') {
    form.novel = form.strict = form.has_tail = true;
    return scan_brackets(p, end, form);
  }
  if (p != end) {
    note_tail_after_fault(p, end, form);
    return !form.fail(form.has_offset ? malformed_offset_message : malformed_time_of_day);
  }
  return true;
}

// The time of day from p (after "T", "t" or a blank), then the fraction,
// the designator and the brackets, to end. False with the fault set.
bool scan_time_and_tail(const char* p, const char* end, Form& form) {
  const char* const hour = p;
  p = skip_digits(p, end);
  if (p != end && *p == ':') {
    form.add(Part::hour, hour, p);
    const char* minute = ++p;
    p = skip_digits(p, end);
    if (p == minute) return !form.fail(malformed_time_of_day);
    form.add(Part::minute, minute, p);
    form.time_parts = 2;
    if (p != end && *p == ':') {
      const char* second = ++p;
      p = skip_digits(p, end);
      if (p == second) return !form.fail(malformed_time_of_day);
      form.add(Part::second, second, p);
      form.time_parts = 3;
    }
  } else {
    // Basic or hour-only: "hh", "hhmm", "hhmmss".
    const auto length = p - hour;
    if (length != 2 && length != 4 && length != 6) {
      note_tail_after_fault(p, end, form);
      return !form.fail(malformed_time_of_day);
    }
    for (const char* at = hour; at != p; at += 2) {
      form.add(static_cast<Part>(static_cast<int>(Part::hour) + (at - hour) / 2), at, at + 2);
    }
    form.time_parts = static_cast<int>(length / 2);
    if (length > 2) form.novel = form.strict = true;
  }
  if (form.time_parts == 3 && p != end && (*p == '.' || *p == ',')) {
    form.novel = true;
    form.fraction = ++p;
    p = skip_digits(p, end);
    form.fraction_length = static_cast<std::size_t>(p - form.fraction);
    if (form.fraction_length == 0) return !form.fail(fraction_without_digits);
  }
  return scan_zone_tail(p, end, form);
}

// Whether c joins the fields of a calendar date: the Gregorian, Julian and
// Quadcent calendars' separators.
constexpr bool is_date_separator(char c) { return c == '-' || c == '=' || c == '*'; }

// ASN.1's GeneralizedTime "20261224040102Z", "20261224040102.5+0100" and
// UTCTime "261224040102Z" (X.680; RFC 5280 writes them with "Z"): the
// digits from year to p, then a part of a second (GeneralizedTime only) and
// a designator, which one of them must have (without, they are a number).
bool scan_asn1_time(const char* year, const char* p, const char* end, Form& form) {
  const auto digits = p - year;  // 12 or 14
  form.basic_date = form.novel = form.strict = true;
  form.utc_time = digits == 12;
  const char* at = year;
  form.add(Part::year, at, at + (digits - 10));
  at += digits - 10;
  for (const Part part : {Part::month, Part::day, Part::hour, Part::minute, Part::second}) {
    form.add(part, at, at + 2);
    at += 2;
  }
  form.time_parts = 3;
  if (*p == '.' || *p == ',') {
    form.fraction = ++p;
    p = skip_digits(p, end);
    form.fraction_length = static_cast<std::size_t>(p - form.fraction);
    if (form.fraction_length == 0) return !form.fail(fraction_without_digits);
  }
  if (p == end || !starts_designator(p, end)) return !form.fail(malformed_offset_message);
  return scan_zone_tail(p, end, form);
}

// A Gregorian date with its year first and "/" (Go's log, nginx's error
// log) or ":" (EXIF) between its fields, and a time after a blank:
// "2026/12/24 04:01:02", "2026:12:24 04:01:02". Without the time it is no
// date of these forms: "2026/12/24" alone says nothing of its order.
bool scan_year_first(const char* year, const char* p, const char* end, Form& form) {
  const char separator = *p;
  form.novel = form.strict = true;
  form.add(Part::year, year, p);
  const char* month = ++p;
  p = skip_digits(p, end);
  if (p == month || p == end || *p != separator) return false;
  form.add(Part::month, month, p);
  const char* day = ++p;
  p = skip_digits(p, end);
  if (p == day || end - p < 2 || *p != ' ' || !is_decimal_digit(p[1])) return false;
  form.add(Part::day, day, p);
  form.blank_time = true;
  scan_time_and_tail(p + 1, end, form);
  return true;
}

// Takes text apart. False: it begins with no date of these forms (nothing to
// say about it). A text without a sign whose date is not whole ("2000-01",
// "2000--01") is none: only an ISO text has more date forms to be wrong in.
bool scan(const char* text, const char* end, Form& form) {
  const char* p = text;
  if (p != end && (*p == '+' || *p == '-')) {
    form.expanded = form.novel = form.strict = true;
    form.west_year = *p == '-';
    ++p;
  }
  const char* const year = p;
  p = skip_digits(p, end);
  const auto year_length = p - year;
  if (year_length == 0 || p == end) return false;
  const char next = *p;
  // An offset alone after the digits, "-0500": a 12-digit year would have
  // its month there.
  const bool asn1_offset = (next == '+' || next == '-') && (end - p == 5 || end - p == 3) &&
                           skip_digits(p + 1, end) == end;
  if (!form.expanded && (year_length == 14 || year_length == 12) &&
      (next == 'Z' || next == 'z' || asn1_offset ||
       (year_length == 14 && (next == '.' || next == ',')))) {
    return scan_asn1_time(year, p, end, form);
  }
  if (!form.expanded && year_length == 4 && (next == '/' || next == ':')) {
    return scan_year_first(year, p, end, form);
  }
  if (is_date_separator(next)) {
    if (next == '*' && form.expanded) return false;
    form.separator = next;
    form.add(Part::year, year, p);
    ++p;
    if (p != end && *p == 'W' && next == '-') {
      // "2026-W52-4"
      form.date = DateForm::week;
      form.novel = form.strict = true;
      const char* week = ++p;
      p = skip_digits(p, end);
      if (p == week || p == end || *p != '-' || !is_decimal_digit(p[1])) {
        form.fail(malformed_date);
        return true;
      }
      form.add(Part::week, week, p);
      const char* weekday = ++p;
      p = skip_digits(p, end);
      form.add(Part::weekday, weekday, p);
    } else {
      const char* first = p;
      p = skip_digits(p, end);
      if (p == first) {
        if (!form.expanded) return false;  // "2000--01": no date
        form.fail(malformed_date);
        return true;
      }
      if (p != end && *p == next) {
        form.add(Part::month, first, p);
        const char* day = ++p;
        p = skip_digits(p, end);
        if (p == day) {
          if (!form.expanded) return false;
          form.fail(malformed_date);
          return true;
        }
        form.add(Part::day, day, p);
      } else if (p - first == 3 && next != '*') {
        // "2026-358"
        form.date = DateForm::ordinal;
        form.novel = form.strict = true;
        form.add(Part::ordinal_day, first, p);
      } else {
        if (!form.expanded && !starts_iso_tail(p, end) && (p == end || *p != 'T')) return false;
        note_tail_after_fault(p, end, form);
        form.fail(malformed_date);
        return true;
      }
    }
  } else if (next == 'T' || next == 't' || next == 'W') {
    // The basic format: "20261224T", "2026358T", "2026W524T"; an expanded
    // year has six digits there.
    const auto year_digits = form.expanded ? 6 : 4;
    form.basic_date = form.novel = form.strict = true;
    if (next == 'W') {
      if (year_length != year_digits) return false;
      form.date = DateForm::week;
      form.add(Part::year, year, p);
      const char* week = ++p;
      p = skip_digits(p, end);
      if (p - week != 3) {
        form.fail(malformed_date);
        return true;
      }
      form.add(Part::week, week, week + 2);
      form.add(Part::weekday, week + 2, p);
    } else if (year_length == year_digits + 4) {
      form.add(Part::year, year, year + year_digits);
      form.add(Part::month, year + year_digits, year + year_digits + 2);
      form.add(Part::day, year + year_digits + 2, p);
    } else if (year_length == year_digits + 3) {
      form.date = DateForm::ordinal;
      form.add(Part::year, year, year + year_digits);
      form.add(Part::ordinal_day, year + year_digits, p);
    } else {
      return false;
    }
  } else {
    return false;
  }
  if (p == end) return true;
  const char between = *p;
  if ((between == 'T' || between == 't' || between == ' ') && p + 1 != end &&
      is_decimal_digit(p[1])) {
    if (between == ' ') form.novel = form.blank_time = true;
    scan_time_and_tail(p + 1, end, form);
    return true;
  }
  // A date with a designator or a zone alone, midnight there: XML Schema's
  // "2026-12-24Z", "2026-12-24+01:00"; Temporal's "2026-12-24[Europe/Berlin]".
  if (starts_iso_tail(p, end)) {
    scan_zone_tail(p, end, form);
    return true;
  }
  form.fail(malformed_time_of_day);
  return true;
}

// The ISO width of a field, or 0 for any.
std::uint32_t iso_width(const DigitField& field, const Form& form) {
  switch (field.part) {
    case Part::year:
      return form.expanded ? 0 : 4;
    case Part::ordinal_day:
      return 3;
    case Part::weekday:
      return 1;
    default:
      return 2;
  }
}

constexpr const char* width_messages[] = {
    "Error: year must have 4 digits, or a sign and at least 6, in an ISO 8601 text.",
    "Error: month must have 2 digits in an ISO 8601 text.",
    "Error: day must have 2 digits in an ISO 8601 text.",
    "Error: day of the year must have 3 digits in an ISO 8601 text.",
    "Error: week must have 2 digits in an ISO 8601 text.",
    "Error: weekday must have 1 digit in an ISO 8601 text.",
    "Error: hour must have 2 digits in an ISO 8601 text.",
    "Error: minute must have 2 digits in an ISO 8601 text.",
    "Error: second must have 2 digits in an ISO 8601 text.",
};

// ISO weekday (1 Monday to 7 Sunday) of 4 January of year, from its
// remainder mod 400 (400 Gregorian years are whole weeks).
std::uint32_t weekday_of_january_fourth(std::uint32_t remainder) {
  const U64 days = days_from_march_of_year_zero<false>(remainder + 400, 1, 4, true);
  return static_cast<std::uint32_t>((days + 2) % 7) + 1;  // 0000-03-01 was a Wednesday
}

std::uint32_t weeks_in_year(std::uint32_t remainder) {
  // 53 when the year begins on a Thursday, or is leap and begins on a Wednesday.
  const std::uint32_t first = (weekday_of_january_fourth(remainder) + 3) % 7 + 1;  // 1 January
  return first == 4 || (first == 3 && is_leap_year(remainder, true)) ? 53 : 52;
}

// The fields as a date and time of day, judged one by one in text order.
struct Judged {
  CalendarFields date;
  std::uint32_t ordinal_day = 0, week = 0, weekday = 0;
  std::int32_t offset = 0, zone_offset = 0;
  bool year_overflowed = false;
};

// Each part's range and the message for a value outside it, in the order
// of Part; the day's, the ordinal day's and the week's high end is the
// year's and month's (judge_fields), and the year has no range here.
struct PartRange {
  std::uint32_t low, high;
  const char* message;
};
constexpr PartRange part_ranges[] = {
    {0, 0, nullptr},                       // year
    {1, 12, month_out_of_range},           // month
    {1, 31, day_out_of_range},             // day, then its month's length
    {1, 366, day_out_of_range},            // ordinal day, then its year's length
    {1, 53, week_out_of_range},            // week, then its year's weeks
    {1, 7, weekday_out_of_range},          // weekday
    {0, 23, hour_out_of_range},            // hour
    {0, 59, minute_out_of_range},          // minute
    {0, 59, second_out_of_range},          // second
    {0, 23, offset_out_of_range_message},  // offset hours
    {0, 59, offset_out_of_range_message},  // offset minutes
    {0, 59, offset_out_of_range_message},  // offset seconds
    {0, 23, offset_out_of_range_message},  // bracketed offset hours
    {0, 59, offset_out_of_range_message},  // bracketed offset minutes
};
static_assert(std::size(part_ranges) == static_cast<std::size_t>(Part::zone_minutes) + 1);

// The year of a field of digits of any number, wrapped mod 2^64; overflowed
// is set where it did not fit.
U64 year_of(const DigitField& field, bool& overflowed) {
  U64 year = 0;
  for (std::uint32_t at = 0; at < field.length; ++at) {
    overflowed |= __builtin_mul_overflow(year, U64{10}, &year);
    overflowed |= __builtin_add_overflow(year, static_cast<U64>(field.at[at] - '0'), &year);
  }
  return year;
}

// The value of any other field, [0, 2^32 - 1]; false past it. A field of the
// basic format runs into the next: its length bounds it.
bool value_of(const DigitField& field, U64& value) {
  value = 0;
  for (std::uint32_t at = 0; at < field.length; ++at) {
    value = value * 10 + static_cast<U64>(field.at[at] - '0');
    if (value > 0xFFFFFFFF) return false;
  }
  return true;
}

const char* judge_fields(const Form& form, Judged& judged) {
  CalendarFields& date = judged.date;
  const bool gregorian = form.separator == '-';
  std::uint32_t remainder = 0;  // of the year mod 400
  std::uint32_t values[std::size(part_ranges)] = {};
  for (int i = 0; i < form.count; ++i) {
    const DigitField& field = form.fields[i];
    const auto part = static_cast<std::size_t>(field.part);
    if (form.strict && field.part <= Part::second && !(form.utc_time && field.part == Part::year)) {
      const std::uint32_t width = iso_width(field, form);
      const bool wide_enough = width != 0 ? field.length == width : field.length >= 6;
      if (!wide_enough) return width_messages[part];
    }
    if (field.part == Part::year && form.utc_time) {
      // RFC 5280: 50 to 99 are 1950 to 1999, 00 to 49 2000 to 2049.
      const auto yy = static_cast<std::uint32_t>((field.at[0] - '0') * 10 + (field.at[1] - '0'));
      date.year = yy + (yy < 50 ? 2000 : 1900);
      remainder = u64_mod(date.year, 400);
      continue;
    }
    if (field.part == Part::year) {
      date.year = year_of(field, judged.year_overflowed);
      if (form.west_year && date.year == 0) return malformed_year;
      remainder = u64_mod(date.year, 400);
      continue;
    }
    U64 value;
    const bool overflowed = !value_of(field, value);
    const int leap = is_leap_year(remainder, gregorian);
    std::uint32_t high = part_ranges[part].high;
    if (field.part == Part::day) high = month_lengths[leap][values[1] - 1];
    if (field.part == Part::ordinal_day) high = 365 + static_cast<std::uint32_t>(leap);
    if (field.part == Part::week) high = weeks_in_year(remainder);
    if (overflowed || value < part_ranges[part].low || value > high) {
      return field.part == Part::second && value == 60 ? leap_second_message
                                                       : part_ranges[part].message;
    }
    values[part] = static_cast<std::uint32_t>(value);
  }
  const auto value_of = [&values](Part part) { return values[static_cast<std::size_t>(part)]; };
  date.month = value_of(Part::month);
  date.day = value_of(Part::day);
  judged.ordinal_day = value_of(Part::ordinal_day);
  judged.week = value_of(Part::week);
  judged.weekday = value_of(Part::weekday);
  date.hour = value_of(Part::hour);
  date.minute = value_of(Part::minute);
  date.second = value_of(Part::second);
  const auto offset = static_cast<std::int32_t>(value_of(Part::offset_hours) * 3600 +
                                                value_of(Part::offset_minutes) * 60 +
                                                value_of(Part::offset_seconds));  // [0, 86399]
  judged.offset = form.offset_west ? -offset : offset;
  const auto zone_offset = static_cast<std::int32_t>(value_of(Part::zone_hours) * 3600 +
                                                     value_of(Part::zone_minutes) * 60);
  judged.zone_offset = form.zone_west ? -zone_offset : zone_offset;
  return nullptr;
}

// An ordinal day of year as its month and day; false past the year.
bool month_and_day_of(std::uint32_t ordinal_day, int leap, CalendarFields& date) {
  for (std::uint32_t month = 1; month <= 12; ++month) {
    const std::uint32_t length = month_lengths[leap][month - 1];
    if (ordinal_day <= length) {
      date.month = month;
      date.day = ordinal_day;
      return true;
    }
    ordinal_day -= length;
  }
  return false;
}

// A week date's calendar date, in the year before or after where the week
// reaches into it; false before year 0 or past 2^64 - 1.
bool date_of_week(Judged& judged) {
  CalendarFields& date = judged.date;
  const std::uint32_t remainder = u64_mod(date.year, 400);
  // Day of the year of the week's day: week 1 holds 4 January.
  const std::int64_t day = 5 - static_cast<std::int64_t>(weekday_of_january_fourth(remainder)) +
                           (judged.week - 1) * 7 + (judged.weekday - 1);  // [-2, 371]
  const std::int64_t length = 365 + is_leap_year(remainder, true);
  if (day < 1) {
    if (date.year == 0) return false;
    --date.year;
    const int leap_before = is_leap_year((remainder + 399) % 400, true);
    return month_and_day_of(static_cast<std::uint32_t>(day + 365 + leap_before), leap_before, date);
  }
  if (day > length) {
    if (date.year == u64_all_ones) return false;
    ++date.year;
    return month_and_day_of(static_cast<std::uint32_t>(day - length),
                            is_leap_year((remainder + 1) % 400, true), date);
  }
  return month_and_day_of(static_cast<std::uint32_t>(day), static_cast<int>(length - 365), date);
}

int show(const char* message) {
  show_message(message);
  return read_rejected;
}

// The calendar notation's own form, from the scan's fields: the date, and
// "T" with hours and minutes, and seconds, of any length. Any fault after the
// date, and any element of another form, is a malformed time of day, named
// before the fields' ranges (month, day, hour, minute, second in turn); the
// day against its month's length is the calendar's to judge. nullptr, or
// the message.
const char* judge_calendar_form(const Form& form, CalendarFields& date, bool& year_overflowed) {
  if (form.fault != nullptr || form.strict || form.blank_time || form.time_parts == 1) {
    return malformed_time_of_day;
  }
  year_overflowed = false;
  std::uint32_t values[std::size(part_ranges)] = {};
  for (int i = 0; i < form.count; ++i) {
    const DigitField& field = form.fields[i];
    if (field.part == Part::year) {
      date.year = year_of(field, year_overflowed);
      continue;
    }
    U64 value;
    const bool overflowed = !value_of(field, value);
    const PartRange& range = part_ranges[static_cast<std::size_t>(field.part)];
    if (overflowed || value < range.low || value > range.high) {
      // A Quadcent second is no clock's: it has no leap second.
      return field.part == Part::second && value == 60 && form.separator != '*'
                 ? leap_second_message
                 : range.message;
    }
    values[static_cast<std::size_t>(field.part)] = static_cast<std::uint32_t>(value);
  }
  date.month = values[static_cast<std::size_t>(Part::month)];
  date.day = values[static_cast<std::size_t>(Part::day)];
  date.hour = values[static_cast<std::size_t>(Part::hour)];
  date.minute = values[static_cast<std::size_t>(Part::minute)];
  date.second = values[static_cast<std::size_t>(Part::second)];
  return nullptr;
}

// A text of a calendar's own form, or a Quadcent one with a part of its
// second (up to 9 digits).
int read_calendar_form(const Form& form, Instant& instant) {
  // "2000-01T05": no whole date, so no calendar text at all.
  if (form.fault == malformed_date && !form.novel) return read_not_mine;
  Form own = form;
  const bool quadcent = form.separator == '*';
  if (quadcent && form.fraction != nullptr) {
    // The part of a Quadcent second is its one ISO element.
    if (form.fraction_length > 9) return show(malformed_time_of_day);
    own.novel = false;
  }
  if (own.novel) own.fault = malformed_time_of_day;
  CalendarFields date;
  bool year_overflowed = false;
  if (const char* message = judge_calendar_form(own, date, year_overflowed)) return show(message);
  // From here the range error holds the year's overflow.
  set_range_error(year_overflowed);
  if (quadcent) return read_quadcent_fields(date, instant, form.fraction, form.fraction_length);
  return read_calendar_fields(date, instant, form.separator == '-');
}

// A text that has ISO elements but is no well-formed ISO text, as its
// calendar reads it: "1582-04-2[" is a calendar text with a fault at its
// end, not an ISO text whose day is one digit short.
int read_as_calendar_text(const char* text, const char* end, const Form& form, Instant& instant) {
  CalendarFields date;
  const char* message = nullptr;
  const int parsed = parse_calendar_fields(date, text, end, form.separator, false, message);
  if (parsed == read_rejected) return show(message);
  if (parsed == read_not_mine) return read_not_mine;
  return read_calendar_fields(date, instant, form.separator == '-');
}

bool is_width_message(const char* message) {
  for (const char* width : width_messages) {
    if (message == width) return true;
  }
  return false;
}

// Every text that the one pass below does not take.
[[gnu::noinline]] int read_taken_apart(const char* text, std::size_t length, Instant& instant) {
  const char* const end = text + length;
  Form form;
  if (!scan(text, end, form)) return read_not_mine;
  if (!form.novel || form.separator == '*') return read_calendar_form(form, instant);
  Judged judged;
  if (const char* message = judge_fields(form, judged)) {
    if (is_width_message(message) && (form.fault != nullptr || !form.has_tail)) {
      return read_as_calendar_text(text, end, form, instant);
    }
    return show(message);
  }
  if (form.fault != nullptr) return show(form.fault);
  if (form.time_parts == 1 && !form.strict) return show(malformed_time_of_day);

  const TimeZone* zone = nullptr;
  if (!form.zone.empty() && (zone = find_time_zone(form.zone)) == nullptr) {
    return show(is_zone_name(form.zone) ? unknown_time_zone_message : malformed_zone_name);
  }
  if (form.annotation_fault != nullptr) return show(form.annotation_fault);
  if (form.ambiguous_zone != nullptr) return show(form.ambiguous_zone);
  if (form.checks_named_offset && form.named_offset != (form.utc ? 0 : judged.offset)) {
    return show(offset_not_the_abbreviations);
  }

  const bool gregorian = form.separator == '-';
  if (form.expanded && form.west_year) {
    raise_range_error();  // a year before 0
    return read_done;
  }
  CalendarFields& date = judged.date;
  const bool in_years =
      form.date == DateForm::calendar ? true
      : form.date == DateForm::ordinal
          ? month_and_day_of(judged.ordinal_day, is_leap_year(u64_mod(date.year, 400), gregorian),
                             date)
          : date_of_week(judged);
  U64 day = 0;
  if (!in_years || judged.year_overflowed || !calendar_day_plus_one(date, gregorian, day) ||
      range_error_raised()) {
    raise_range_error();
    return read_done;
  }
  const std::uint32_t second_of_day =
      date.hour * 3600 + date.minute * 60 + date.second;  // [0, 86399]
  const U64 units =
      form.fraction != nullptr ? decimal_fraction_units(form.fraction, form.fraction_length) : 0;
  instant.fraction = static_cast<std::uint32_t>(units);  // 2^32 carries a second, below

  std::int32_t offset = form.utc ? 0 : form.offset_named ? form.named_offset : judged.offset;
  if (!form.has_offset && form.zone_is_offset) offset = judged.zone_offset;
  if (!form.has_offset && zone != nullptr) {
    const TimeZone::LocalOffsets local = zone->offsets_at_local(day, second_of_day);
    offset = local.count > 0 ? local.offsets[0] : local.skipped_offset;
  }
  if (!instant_at(day, second_of_day, offset, instant)) return read_done;
  // "Z" is UTC and names no local time; any other offset with a zone must
  // be the zone's at that moment.
  if (form.has_offset && !form.utc &&
      ((zone != nullptr && zone->offset_at(instant.seconds) != offset) ||
       (form.zone_is_offset && judged.zone_offset != offset))) {
    return show(offset_not_the_zones);
  }
  if (units >> 32 != 0) instant.seconds = u64_inc(instant.seconds);
  return read_done;
}

// "yyyy-mm-ddThh:mm:ss[Zone]" with a known zone, its date already read into
// fields (year [1, 9999], the day within its month); false leaves the text
// to read_taken_apart.
[[gnu::noinline]] bool read_known_zone(const char* text, std::size_t length,
                                       CalendarFields fields, bool gregorian, Instant& instant) {
  constexpr std::size_t full_form = 19;
  // A name that is no zone (an offset, annotations) is not found.
  if (length < full_form + 3 || text[length - 1] != ']') return false;
  const TimeZone* zone =
      find_time_zone(std::string_view(text + full_form + 1, length - full_form - 2));
  U64 day = 0;
  if (zone == nullptr || !calendar_day_plus_one(fields, gregorian, day)) return false;
  const std::uint32_t second_of_day =
      fields.hour * 3600 + fields.minute * 60 + fields.second;  // [0, 86399]
  const TimeZone::LocalOffsets local = zone->offsets_at_local(day, second_of_day);
  instant_at(day, second_of_day, local.count > 0 ? local.offsets[0] : local.skipped_offset,
             instant);
  return true;
}

// The full form of the Gregorian or Julian calendar, with a four-digit year
// from 1 and its day within its month: alone, with a part of a second and
// "Z" or "+hh:mm", or with a known zone in brackets. False leaves the text
// to read_taken_apart.
template <bool gregorian>
[[gnu::always_inline]] inline bool read_full_form(const char* text, std::size_t length,
                                                  Instant& instant) {
  constexpr std::size_t full_form = 19;
  CalendarFields fields;
  if (!read_full_calendar_form(text, gregorian ? '-' : '=', fields) || fields.year == 0) {
    return false;
  }
  // Days 1 to 28 are in every month; past them, the month's length decides.
  if (fields.day > 28) [[unlikely]] {
    const int leap = is_leap_year(static_cast<std::uint32_t>(fields.year) % 400, gregorian);
    if (fields.day > month_lengths[leap][fields.month - 1]) return false;
  }
  instant.fraction = 0;
  if (length != full_form && text[full_form] == '[') {
    return read_known_zone(text, length, fields, gregorian, instant);
  }
  instant.seconds = calendar_seconds<false>(fields, gregorian);
  if (length == full_form) return true;
  // " TAI" is no offset but the TAI scale: the UTC instant of that reading,
  // where the table of leap seconds reaches it (else read_tai_dated_text
  // says why).
  if (length == full_form + 4 && std::memcmp(text + full_form, " TAI", 4) == 0) [[unlikely]] {
    const Instant tai = instant;
    const char* message = nullptr;
    return tai_to_utc(tai, instant, message);
  }
  return apply_second_and_offset(text + full_form, text + length, instant);
}

// The Quadcent calendar's full form alone, its day within the month's one
// length (its years have no 29 February); read_not_mine leaves any other
// text to read_taken_apart.
[[gnu::noinline]] int read_quadcent_full_form(const char* text, Instant& instant) {
  CalendarFields fields;
  if (!read_full_calendar_form(text, '*', fields) ||
      fields.day > month_lengths[0][fields.month - 1]) {
    return read_not_mine;
  }
  clear_range_error();
  return read_quadcent_fields(fields, instant);
}

// Every dated text but the full form of four-digit years: out of line, so
// that the full form's reading saves no registers of theirs.
[[gnu::noinline]] int read_dated_text_otherwise(const char* text, std::size_t length,
                                                Instant& instant) {
  if (length == 19 && text[4] == '*') {
    if (const int result = read_quadcent_full_form(text, instant); result != read_not_mine) {
      return result;
    }
  }
  // A time on the TAI scale: the text before " TAI".
  if (length > 4 && std::memcmp(text + length - 4, " TAI", 4) == 0) {
    return read_tai_dated_text(text, length - 4, instant);
  }
  return read_taken_apart(text, length, instant);
}

}  // namespace

int read_dated_text(const char* text, std::size_t length, Instant& instant) {
  // A four-digit year from 1 to 9999 and every field of its width: no
  // step can leave the range, and the offset at most a day either way.
  if (length >= 19 && (text[4] == '-' ? read_full_form<true>(text, length, instant)
                                      : text[4] == '=' && read_full_form<false>(text, length, instant))) {
    clear_range_error();
    return read_done;
  }
  return read_dated_text_otherwise(text, length, instant);
}

}  // namespace tessarin
