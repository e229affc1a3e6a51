#include "tessarin/span.hpp"

#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "tessarin/calendar_text.hpp"
#include "tessarin/count.hpp"
#include "tessarin/driver.hpp"
#include "tessarin/text.hpp"
#include "tessarin/julian_gregorian.hpp"
#include "tessarin/stardate.hpp"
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
U64& calendar_unit(Span& span, char designator) {
  return designator == 'Y'   ? span.years
         : designator == 'M' ? span.months
         : designator == 'W' ? span.weeks
                             : span.days;
}

bool set_calendar(U64& unit, U64 value) {
  if (value > most_calendar_units_read) return false;
  unit = value;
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

namespace {

// The moment whose wall clock in zone shows day (counted as put_calendar_day
// counts it), second_of_day and fraction: a time in a gap moves on by the
// gap, of a repeated time the earlier, as local texts are read. False with
// the range error raised outside the range.
bool instant_on_wall_clock(U64 day, std::uint32_t second_of_day, std::uint32_t fraction,
                           const TimeZone& zone, Instant& moment) {
  const TimeZone::LocalOffsets local = zone.offsets_at_local(day, second_of_day);
  if (!instant_at(day, second_of_day, local.count > 0 ? local.offsets[0] : local.skipped_offset,
                  moment)) {
    return false;
  }
  moment.fraction = fraction;
  return true;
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
    // Beyond these no moment is reached from any: the range is below 2^40
    // years, 2^44 months, 2^45 weeks and 2^48 days.
    if (span.years >> 40 != 0 || span.months >> 44 != 0 || span.weeks >> 45 != 0 ||
        span.days >> 48 != 0) {
      raise_range_error();
      return false;
    }
    // The wall clock's date, moved by the calendar units.
    U64 day;
    std::uint32_t second;
    local_day_and_second(instant, zone.offset_at(instant.seconds), day, second);
    const CalendarDate date = calendar_date_of_day(day, true);
    // Months since year 0: below 2^43 either way, in 64 bits.
    const std::int64_t sign = span.negative ? -1 : 1;
    const std::int64_t months = static_cast<std::int64_t>(date.year) * 12 + (date.month - 1) +
                                sign * (static_cast<std::int64_t>(span.years) * 12 +
                                        static_cast<std::int64_t>(span.months));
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
                              sign * (static_cast<std::int64_t>(span.weeks) * 7 +
                                      static_cast<std::int64_t>(span.days));
    if (days < 0 || static_cast<U64>(days) > ~U64{0} / seconds_per_day + 1) {
      raise_range_error();
      return false;
    }
    if (!instant_on_wall_clock(static_cast<U64>(days), second, instant.fraction, zone, moment)) {
      return false;
    }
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

bool is_span_key(std::string_view key) {
  for (const SpanForm& form : span_forms) {
    if (key == form.key) return true;
  }
  return false;
}

bool span_unit_named(std::string_view name, SpanUnit& unit) {
  for (std::size_t i = 0; i < std::size(span_unit_names); ++i) {
    if (name == span_unit_names[i]) {
      unit = static_cast<SpanUnit>(i);
      return true;
    }
  }
  return false;
}

namespace {

// The message of options that name no form or count, or nullptr.
const char* options_fault(const SpanOptions& options) {
  if (!is_span_key(options.key)) return unknown_span_key_message;
  if (!options.calendar && options.largest < SpanUnit::day) return calendar_unit_message;
  return nullptr;
}

}  // namespace

char* put_difference(const Instant& a, const Instant& b, const SpanOptions& options, char* out,
                     const char*& message) {
  if ((message = options_fault(options)) != nullptr) return nullptr;
  const std::string_view key = options.key;
  const Span exact = exact_difference(a, b);
  if (key == "span-s") return put_span_seconds(exact, out);
  if (key == "span-d") return put_span_days(exact, out);
  if (key == "span-q") return put_span_quadcent_seconds(exact, out);
  if (key == "span-stardate") {
    const StardateUnit unit = stardate_unit_at(units_of(b) > units_of(a) ? b : a);
    return put_span_in_units(exact, unit.numerator, unit.denominator, out);
  }
  if (!options.calendar) return put_span(exact, options.largest, out);
  const TimeZone& zone = options.zone != nullptr ? *options.zone : *find_time_zone("UTC");
  return put_span(calendar_difference(a, b, zone, options.largest), options.largest, out);
}

char* convert_difference_into(const char* text, std::size_t length, const SpanOptions& options,
                              char* out, const char*& message, const Notation* numbers) {
  if ((message = options_fault(options)) != nullptr) return nullptr;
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
  return put_difference(a, b, options, out, message);
}

namespace {

// A date of the proleptic Gregorian calendar whose day may pass its month's
// end, and whose month may pass 12 or fall below 1 until balanced: years
// below 2^40 either way.
struct LooseDate {
  std::int64_t year, month, day;
};

// Years, then months and days, as the calendar orders them: -1, 0 or 1.
int compare_dates(const LooseDate& one, const LooseDate& two) {
  if (one.year != two.year) return one.year < two.year ? -1 : 1;
  if (one.month != two.month) return one.month < two.month ? -1 : 1;
  if (one.day != two.day) return one.day < two.day ? -1 : 1;
  return 0;
}

// Whether one lies past two in the direction of sign.
bool surpasses(int sign, const LooseDate& one, const LooseDate& two) {
  return sign * compare_dates(one, two) > 0;
}

// The month carried into the year: [1, 12].
LooseDate balanced(LooseDate date) {
  const std::int64_t months = date.year * 12 + (date.month - 1);  // >= 0 in range
  date.year = months / 12;
  date.month = months % 12 + 1;
  return date;
}

LooseDate date_of_day(U64 day) {
  const CalendarDate date = calendar_date_of_day(day, true);
  return {static_cast<std::int64_t>(date.year), date.month, date.day};
}

// The day of a balanced date, its day clamped to the month's end.
U64 day_of_date(const LooseDate& date) {
  CalendarFields fields;
  fields.year = static_cast<U64>(date.year);
  fields.month = static_cast<std::uint32_t>(date.month);
  const int leap = is_leap_year(u64_mod(fields.year, 400), true);
  const std::int64_t last = month_lengths[leap][fields.month - 1];
  fields.day = static_cast<std::uint32_t>(date.day < last ? date.day : last);
  U64 day = 0;
  calendar_day_plus_one(fields, true, day);  // within the range: the dates are the moments'
  return day;
}

// The calendar units from the date of day one to that of day two, as
// Temporal's ISO calendar counts them: whole years and months while they do
// not pass two (a day past a month's end clamped to it), then days, or
// weeks and days. Negative where two is before one; all of one sign.
void calendar_units_between(U64 one_day, U64 two_day, SpanUnit largest, std::int64_t& years,
                            std::int64_t& months, std::int64_t& weeks, std::int64_t& days) {
  years = months = weeks = 0;
  const LooseDate one = date_of_day(one_day), two = date_of_day(two_day);
  const int sign = -compare_dates(one, two);
  LooseDate from = one;
  if (largest <= SpanUnit::month && sign != 0) {
    std::int64_t candidate = two.year - one.year;
    if (candidate != 0) candidate -= sign;
    while (!surpasses(sign, {one.year + candidate, one.month, one.day}, two)) {
      years = candidate;
      candidate += sign;
    }
    candidate = sign;
    LooseDate step = balanced({one.year + years, one.month + candidate, one.day});
    while (!surpasses(sign, step, two)) {
      months = candidate;
      candidate += sign;
      step = balanced({step.year, step.month + sign, one.day});
    }
    if (largest == SpanUnit::month) {
      months += years * 12;
      years = 0;
    }
    from = balanced({one.year + years, one.month + months, one.day});
  }
  days = static_cast<std::int64_t>(two_day) - static_cast<std::int64_t>(day_of_date(from));
  if (largest == SpanUnit::week) {
    weeks = days / 7;
    days %= 7;
  }
}

}  // namespace

Span calendar_difference(const Instant& a, const Instant& b, const TimeZone& zone,
                         SpanUnit largest) {
  if (largest > SpanUnit::day) return exact_difference(a, b);
  const U128 from = units_of(a), to = units_of(b);
  if (from == to) return Span{};
  const int sign = to > from ? 1 : -1;
  U64 day_a, day_b;
  std::uint32_t second_a, second_b;
  local_day_and_second(a, zone.offset_at(a.seconds), day_a, second_a);
  local_day_and_second(b, zone.offset_at(b.seconds), day_b, second_b);
  // On one date the span is its time alone.
  if (day_a == day_b) return exact_difference(a, b);
  // The date before b's (after, going back) whose time of a's is not past b
  // in the span's direction: a day earlier where b's time of day is before
  // a's, or where a change of offset brings it past b (Temporal's day
  // correction, at most two days going on and one going back).
  const U128 time_a = (U128{second_a} << 32) | a.fraction;
  const U128 time_b = (U128{second_b} << 32) | b.fraction;
  U64 correction = (sign > 0 ? time_b < time_a : time_b > time_a) ? 1 : 0;
  const U64 most = sign > 0 ? 2 : 1;
  U64 date_day = day_b;
  Instant on_date = b;
  bool found = false;
  for (; correction <= most && !found; ++correction) {
    date_day = sign > 0 ? day_b - correction : day_b + correction;
    if (!instant_on_wall_clock(date_day, second_a, a.fraction, zone, on_date)) {
      clear_range_error();  // a's time on that date lies outside the range
      continue;
    }
    const U128 at = units_of(on_date);
    found = sign > 0 ? at <= to : at >= to;
  }
  // At the ends of the range no such date may hold a's time: exact then.
  if (!found) return exact_difference(a, b);
  std::int64_t years, months, weeks, days;
  calendar_units_between(day_a, date_day, largest, years, months, weeks, days);
  Span span = exact_difference(on_date, b);
  span.negative = sign < 0;
  span.calendar = true;
  const auto magnitude = [](std::int64_t value) {
    return static_cast<U64>(value < 0 ? -value : value);
  };
  span.years = magnitude(years);
  span.months = magnitude(months);
  span.weeks = magnitude(weeks);
  span.days = magnitude(days);
  return span;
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

// A span's part of a second in whole nanoseconds, rounded to the nearest:
// moments read from decimals lie up to 2^-32 s past them, so the
// difference of two lies within that of its decimals either way, and the
// nearest nanosecond gives them back (0.870 - 0.114 is 0.756, not
// 0.755999999). A part that rounds to a whole second carries into seconds.
void nearest_nanoseconds(const Span& span, U64& seconds, U64& nanoseconds) {
  constexpr U64 billion = 1000000000;
  nanoseconds = (U64{span.fraction} * billion + (U64{1} << 31)) >> 32;  // [0, 10^9]
  seconds = span.seconds;
  if (nanoseconds == billion) {
    // The whole range is a span of 2^64 - 1 seconds and a part: its last
    // billionth stays, as no 65-bit count of seconds is written.
    if (seconds == ~U64{0}) {
      nanoseconds = billion - 1;
      return;
    }
    nanoseconds = 0;
    ++seconds;
  }
}

// "." and the nine digits of billionths [0, 10^9 - 1] without the zeros that
// end them, or nothing for none.
char* put_billionths(U64 billionths, char* out) {
  if (billionths == 0) return out;
  char digits[9];
  for (int i = 8; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + billionths % 10);
    billionths /= 10;
  }
  std::size_t count = 9;
  while (digits[count - 1] == '0') --count;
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
  U64 seconds, nanoseconds;
  nearest_nanoseconds(span, seconds, nanoseconds);
  const bool zero = seconds == 0 && nanoseconds == 0 && span.exact();
  if (span.negative && !zero) *out++ = '-';
  *out++ = 'P';
  char* const after_p = out;
  out = put_unit(out, span.years, 'Y');
  out = put_unit(out, span.months, 'M');
  out = put_unit(out, span.weeks, 'W');
  U64 days = span.days;
  if (largest <= SpanUnit::day && !span.calendar) {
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
  const bool time = hours != 0 || minutes != 0 || seconds != 0 || nanoseconds != 0;
  if (time || out == after_p) {
    *out++ = 'T';
    out = put_unit(out, hours, 'H');
    out = put_unit(out, minutes, 'M');
    if (seconds != 0 || nanoseconds != 0 || !time) {
      out = put_decimal(out, seconds);
      out = put_billionths(nanoseconds, out);
      *out++ = 'S';
    }
  }
  return out;
}

char* put_span_seconds(const Span& span, char* out) {
  U64 seconds, nanoseconds;
  nearest_nanoseconds(span, seconds, nanoseconds);
  if (span.negative && (seconds != 0 || nanoseconds != 0)) *out++ = '-';
  out = put_decimal(out, seconds);
  return put_billionths(nanoseconds, out);
}

char* put_span_in_units(const Span& span, U64 numerator, U64 denominator, char* out) {
  // The span in 2^-32 s times denominator (below 2^114), over a unit's
  // 2^-32 s times denominator (below 2^64).
  const U128 scaled = ((U128{span.seconds} << 32) | span.fraction) * denominator;
  const U128 unit = U128{numerator} << 32;
  U128 whole = scaled / unit;
  // The unit's part to the nearest billionth, as of seconds above. The
  // remainder from the quotient: one 128-bit division fewer.
  constexpr U64 billion = 1000000000;
  const U128 rest = scaled - whole * unit;  // < unit < 2^64
  U64 billionths = static_cast<U64>((rest * billion + unit / 2) / unit);  // [0, 10^9]
  if (billionths == billion) {
    billionths = 0;
    ++whole;
  }
  if (span.negative && (whole != 0 || billionths != 0)) *out++ = '-';
  out = put_decimal(out, static_cast<U64>(whole));
  return put_billionths(billionths, out);
}

char* put_span_days(const Span& span, char* out) {
  return put_span_in_units(span, seconds_per_day, 1, out);
}

char* put_span_quadcent_seconds(const Span& span, char* out) {
  return put_span_in_units(span, 146097, 146000, out);
}

}  // namespace tessarin
