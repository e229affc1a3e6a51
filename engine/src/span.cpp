#include "tessarin/span.hpp"

#include <cstring>
#include <string>
#include <string_view>

#include "tessarin/calendar_text.hpp"
#include "tessarin/count.hpp"
#include "tessarin/driver.hpp"
#include "tessarin/text.hpp"
#include "tessarin/julian_gregorian.hpp"
#include "tessarin/time_zone.hpp"
#include "tessarin/timestamp.hpp"

namespace tessarin {

namespace {

constexpr char malformed_span[] =
    "Error: malformed span; write it as ISO 8601 (P1Y2M3DT4H5M6.5S, -PT3H) or as numbers and "
    "units (90d, 3h30m, 1mo, 250ms: y, mo, w, d, h, m, s, ms, us, ns).";
constexpr char span_out_of_range[] = "Error: span is out of range.";
constexpr U64 seconds_per_day = 86400;

// The units of count (digits, fraction) of a unit of per_second parts of a
// second (seconds_each whole seconds each), rounded up; false past 2^96.
bool exact_units(U64 count, const char* fraction, std::size_t fraction_digits, U64 seconds_each,
                 U64 per_second, U128& units) {
  U128 whole;
  if (__builtin_mul_overflow(U128{count}, U128{seconds_each} << 32, &whole)) return false;
  if (per_second > 1) whole = (whole + per_second - 1) / per_second;
  if (fraction != nullptr) {
    const U64 part = decimal_fraction_units(fraction, fraction_digits);  // [0, 2^32]
    whole += U128{part} * seconds_each;
  }
  units = whole;
  return (units >> 96) == 0;
}

// One number of a span at p: digits, and a fraction after "." or "," where
// fraction is given; false where there is none.
bool read_number(const char*& p, const char* end, U64& value, const char** fraction,
                 std::size_t* fraction_digits) {
  const char* first = p;
  value = 0;
  while (p != end && is_decimal_digit(*p)) {
    if (__builtin_mul_overflow(value, U64{10}, &value) ||
        __builtin_add_overflow(value, static_cast<U64>(*p - '0'), &value)) {
      value = ~U64{0};
    }
    ++p;
  }
  if (p == first) return false;
  if (fraction != nullptr) {
    *fraction = nullptr;
    *fraction_digits = 0;
    if (p != end && (*p == '.' || *p == ',') && p + 1 != end && is_decimal_digit(p[1])) {
      *fraction = ++p;
      while (p != end && is_decimal_digit(*p)) ++p;
      *fraction_digits = static_cast<std::size_t>(p - *fraction);
    }
  }
  return true;
}

// The calendar unit of ISO 8601's designator: Y, M, W or D.
std::uint32_t& calendar_unit(Span& span, char designator) {
  return designator == 'Y'   ? span.years
         : designator == 'M' ? span.months
         : designator == 'W' ? span.weeks
                             : span.days;
}

bool set_calendar(std::uint32_t& unit, U64 value) {
  if (value > 0xFFFFFFFF) return false;
  unit = static_cast<std::uint32_t>(value);
  return true;
}

// ISO 8601's "P...": Y M W D, then after T: H M S (a fraction on S).
bool read_iso_span(const char* p, const char* end, Span& span, U128& exact, bool& in_range) {
  bool any = false, in_time = false;
  const char* order = "YMWD";
  while (p != end) {
    if (*p == 'T' || *p == 't') {
      if (in_time) return false;
      in_time = true;
      order = "HMS";
      ++p;
      if (p == end) return false;
      continue;
    }
    U64 value;
    const char* fraction = nullptr;
    std::size_t fraction_digits = 0;
    if (!read_number(p, end, value, &fraction, &fraction_digits) || p == end) return false;
    const char designator = static_cast<char>(*p++ & ~0x20);
    const char* at = std::strchr(order, designator);
    if (at == nullptr || designator == '\0') return false;
    order = at + 1;  // each once, largest first
    if (fraction != nullptr && !(in_time && designator == 'S')) return false;
    any = true;
    if (!in_time) {
      in_range = in_range && set_calendar(calendar_unit(span, designator), value);
    } else {
      const U64 each = designator == 'H' ? 3600 : designator == 'M' ? 60 : 1;
      U128 units;
      in_range = in_range && exact_units(value, fraction, fraction_digits, each, 1, units) &&
                 !__builtin_add_overflow(exact, units, &exact);
    }
  }
  return any;
}

// The short form: numbers and units, each unit once.
bool read_short_span(const char* p, const char* end, Span& span, U128& exact, bool& in_range) {
  struct Unit {
    const char* name;
    U64 seconds_each, per_second;  // 0: a calendar unit
  };
  static constexpr Unit units[] = {{"mo", 0, 0},   {"ms", 1, 1000},       {"us", 1, 1000000},
                                   {"ns", 1, 1000000000}, {"y", 0, 0},  {"w", 0, 0},
                                   {"d", 0, 0},    {"h", 3600, 1},        {"m", 60, 1},
                                   {"s", 1, 1}};
  unsigned seen = 0;
  bool any = false;
  while (p != end) {
    U64 value;
    const char* fraction = nullptr;
    std::size_t fraction_digits = 0;
    if (!read_number(p, end, value, &fraction, &fraction_digits)) return false;
    std::size_t letters = 0;
    while (p + letters != end && ((p[letters] | 0x20) >= 'a' && (p[letters] | 0x20) <= 'z')) {
      ++letters;
    }
    std::size_t found = std::size(units);
    for (std::size_t i = 0; i < std::size(units); ++i) {
      if (std::strlen(units[i].name) == letters &&
          (letters == 1 ? (*p | 0x20) == units[i].name[0]
                        : (p[0] | 0x20) == units[i].name[0] && (p[1] | 0x20) == units[i].name[1])) {
        found = i;
        break;
      }
    }
    if (found == std::size(units) || (seen >> found & 1) != 0) return false;
    seen |= 1u << found;
    p += letters;
    const Unit& unit = units[found];
    any = true;
    if (unit.seconds_each == 0) {
      if (fraction != nullptr) return false;
      const char name = unit.name[0] == 'm' ? 'M' : static_cast<char>(unit.name[0] & ~0x20);
      in_range = in_range && set_calendar(calendar_unit(span, name), value);
    } else {
      U128 more;
      in_range = in_range &&
                 exact_units(value, fraction, fraction_digits, unit.seconds_each, unit.per_second,
                             more) &&
                 !__builtin_add_overflow(exact, more, &exact);
    }
    if (p != end && *p == ' ') ++p;  // "3h 30m"
  }
  return any;
}


}  // namespace

bool read_span(const char* text, std::size_t length, Span& span, const char*& message) {
  const char* p = text;
  const char* const end = text + length;
  span = Span{};
  if (p != end && (*p == '-' || *p == '+')) span.negative = *p++ == '-';
  U128 exact = 0;
  bool in_range = true;
  const bool read = p != end && (*p == 'P' || *p == 'p')
                        ? read_iso_span(p + 1, end, span, exact, in_range)
                        : read_short_span(p, end, span, exact, in_range);
  if (!read) {
    message = malformed_span;
    return false;
  }
  if (!in_range || (exact >> 96) != 0) {
    message = span_out_of_range;
    return false;
  }
  span.seconds = static_cast<U64>(exact >> 32);
  span.fraction = static_cast<std::uint32_t>(exact);
  return true;
}

bool add_span(const Instant& instant, const Span& span, const TimeZone& zone, Instant& moment) {
  moment = instant;
  if (!span.exact()) {
    // The wall clock's date, moved by the calendar units.
    U64 day;
    std::uint32_t second;
    local_day_and_second(instant, zone.offset_at(instant.seconds), day, second);
    const CalendarDate date = calendar_date_of_day(day, true);
    // Months since year 0: below 2^43 either way, in 64 bits.
    const std::int64_t sign = span.negative ? -1 : 1;
    const std::int64_t months = static_cast<std::int64_t>(date.year) * 12 + (date.month - 1) +
                                sign * (static_cast<std::int64_t>(span.years) * 12 + span.months);
    if (months < 0) {
      raise_range_error();
      return false;
    }
    CalendarFields fields;
    fields.year = static_cast<U64>(months / 12);
    fields.month = static_cast<std::uint32_t>(months % 12) + 1;
    const int leap = is_leap_year(u64_mod(fields.year, 400), true);
    const std::uint32_t last = month_lengths[leap][fields.month - 1];
    fields.day = date.day < last ? date.day : last;  // clamped to the month's end
    U64 moved_day;
    if (!calendar_day_plus_one(fields, true, moved_day) || range_error_raised()) {
      raise_range_error();
      return false;
    }
    // Days: below 2^48 either way.
    const std::int64_t days = static_cast<std::int64_t>(moved_day) +
                              sign * (static_cast<std::int64_t>(span.weeks) * 7 + span.days);
    if (days < 1 || static_cast<U64>(days) > ~U64{0} / seconds_per_day + 1) {
      raise_range_error();
      return false;
    }
    moved_day = static_cast<U64>(days);
    const std::uint32_t second_of_day = second;  // [0, 86399]
    const TimeZone::LocalOffsets local = zone.offsets_at_local(moved_day, second_of_day);
    if (!instant_at(moved_day, second_of_day,
                    local.count > 0 ? local.offsets[0] : local.skipped_offset, moment)) {
      return false;
    }
    moment.fraction = instant.fraction;
  }
  // The exact part, in units of 2^-32 s.
  const U128 at = units_of(moment);
  const U128 by = (U128{span.seconds} << 32) | span.fraction;
  if (span.negative ? by > at : by >= units_end - at) {
    raise_range_error();
    return false;
  }
  moment = instant_of_units(span.negative ? at - by : at + by);
  return true;
}

namespace {

// The moment of text, its blanks dropped.
bool read_side(std::string_view text, Instant& moment, const char*& message,
               const Notation* numbers) {
  const std::string side(without_surrounding_blanks(text));
  return read_input(side.c_str(), side.size(), moment, message, numbers);
}

}  // namespace

bool read_difference(const char* text, std::size_t length, Span& span, const char*& message) {
  const std::string_view whole(text, length);
  const std::size_t sign = last_sign_between_blanks(whole, '-');
  if (sign == std::string_view::npos) {
    message = unrecognised_message;
    return false;
  }
  // A span on the right is a moment less a span, not a difference.
  const std::string right(without_surrounding_blanks(whole.substr(sign + 3)));
  Span unused;
  const char* ignored = nullptr;
  if (read_span(right.c_str(), right.size(), unused, ignored)) {
    message = unrecognised_message;
    return false;
  }
  Instant from, to;
  if (!read_side(whole.substr(0, sign), to, message, nullptr) ||
      !read_side(right, from, message, nullptr)) {
    return false;
  }
  span = exact_difference(from, to);
  return true;
}

char* convert_difference_into(const char* text, std::size_t length, std::string_view key,
                              SpanUnit largest, char* out, const char*& message,
                              const Notation* numbers) {
  if (key != "span" && key != "span-s" && key != "span-d") {
    message = unknown_span_key_message;
    return nullptr;
  }
  const std::string_view pair(text, length);
  const std::size_t tab = pair.find('\t');
  if (tab == std::string_view::npos) {
    message = "Error: a difference is of two moments, parted by a tab.";
    return nullptr;
  }
  Instant a, b;
  if (!read_side(pair.substr(0, tab), a, message, numbers) ||
      !read_side(pair.substr(tab + 1), b, message, numbers)) {
    return nullptr;
  }
  const Span span = exact_difference(a, b);
  return key == "span-s"   ? put_span_seconds(span, out)
         : key == "span-d" ? put_span_days(span, out)
                           : put_span(span, largest, out);
}

Span exact_difference(const Instant& a, const Instant& b) {
  const U128 from = units_of(a), to = units_of(b);
  const U128 units = to >= from ? to - from : from - to;
  Span span;
  span.negative = to < from;
  span.seconds = static_cast<U64>(units >> 32);
  span.fraction = static_cast<std::uint32_t>(units);
  return span;
}

namespace {

// The part of a second, "." and its digits (up to 9, rounded down, without
// the zeros that end them), or nothing for none.
char* put_part_of_second(std::uint32_t fraction, char* out) {
  if (fraction == 0) return out;
  char digits[9];
  put_fraction_digits(digits, fraction, U64{1} << 32, 9);
  std::size_t count = 9;
  while (count > 0 && digits[count - 1] == '0') --count;
  if (count == 0) return out;
  *out++ = '.';
  std::memcpy(out, digits, count);
  return out + count;
}

char* put_unit(char* out, U64 value, char designator) {
  if (value == 0) return out;
  out = put_decimal(out, value);
  *out++ = designator;
  return out;
}

}  // namespace

char* put_span(const Span& span, SpanUnit largest, char* out) {
  if (span.negative) *out++ = '-';
  *out++ = 'P';
  char* const after_p = out;
  out = put_unit(out, span.years, 'Y');
  out = put_unit(out, span.months, 'M');
  out = put_unit(out, span.weeks, 'W');
  U64 seconds = span.seconds;
  U64 days = span.days;
  if (largest == SpanUnit::day) {
    days += seconds / seconds_per_day;
    seconds %= seconds_per_day;
  }
  out = put_unit(out, days, 'D');
  U64 hours = 0, minutes = 0;
  if (largest <= SpanUnit::hour) {
    hours = seconds / 3600;
    seconds %= 3600;
  }
  if (largest <= SpanUnit::minute) {
    minutes = seconds / 60;
    seconds %= 60;
  }
  const bool time = hours != 0 || minutes != 0 || seconds != 0 || span.fraction != 0;
  if (time || out == after_p) {
    *out++ = 'T';
    out = put_unit(out, hours, 'H');
    out = put_unit(out, minutes, 'M');
    if (seconds != 0 || span.fraction != 0 || !time) {
      out = put_decimal(out, seconds);
      out = put_part_of_second(span.fraction, out);
      *out++ = 'S';
    }
  }
  return out;
}

char* put_span_seconds(const Span& span, char* out) {
  if (span.negative && (span.seconds != 0 || span.fraction != 0)) *out++ = '-';
  out = put_decimal(out, span.seconds);
  return put_part_of_second(span.fraction, out);
}

char* put_span_days(const Span& span, char* out) {
  if (span.negative && (span.seconds != 0 || span.fraction != 0)) *out++ = '-';
  const U128 units = (U128{span.seconds} << 32) | span.fraction;
  const U128 day_units = U128{seconds_per_day} << 32;
  const U128 days = units / day_units;
  out = put_decimal(out, static_cast<U64>(days));
  // The day's part in 2^-32 s of a day: up to 9 digits, rounded down. The
  // remainder from the quotient: one 128-bit division, not two.
  const U128 rest = units - days * day_units;  // < 2^49
  if (rest == 0) return out;
  char digits[9];
  put_fraction_digits(digits, static_cast<U64>(rest), static_cast<U64>(day_units), 9);
  std::size_t count = 9;
  while (count > 0 && digits[count - 1] == '0') --count;
  if (count == 0) return out;
  *out++ = '.';
  std::memcpy(out, digits, count);
  return out + count;
}

}  // namespace tessarin
