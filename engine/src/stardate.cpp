#include "tessarin/stardate.hpp"

namespace tessarin {

namespace {
thread_local int current_precision = 2;  // [0, 6]
}  // namespace

int stardate_precision() { return current_precision; }
void set_stardate_precision(int digits) { current_precision = digits; }

namespace {

constexpr std::uint32_t early_issue = 172800000;    // 2000 days
constexpr std::uint32_t uniform_unit = 17280;       // a fifth of a day
constexpr std::uint32_t ten_day_unit = 864000;
constexpr std::uint32_t two_day_unit = 172800;
constexpr std::uint32_t late_issue = 3155695200;    // 100 * 365.2425 days
// From [0]0000 to [19]7340: 19 issues and 7340 uniform units.
constexpr U64 uniform_stretch = 3410035200;
constexpr std::uint32_t uniform_in_issue_19 = 126835200;  // 7340 * 17280
constexpr std::uint32_t ten_day_stretch = 432000000;      // 500 ten-day units
// A late unit is 31556.952 s; its millionth is 3944619 steps of 8 ns.
constexpr std::uint32_t late_millionth_steps = 3944619;
constexpr std::uint32_t steps_per_second = 125000000;

// The two writers' own texts: "[-395]3530.000000" and
// "[5845540490]31852.924705" are the longest.
thread_local char early_text[longest_text + 1];
thread_local char late_text[longest_text + 1];

// Appends "." and the first `precision` digits of the six that the
// millionths give, cut, never rounded; nothing at precision 0. All six are
// written, and the end put after the ones shown: out has room for them.
char* put_fraction(char* out, std::uint32_t millionths, int precision) {  // millionths [0, 999999]
  if (precision == 0) return out;
  *out = '.';
  put_two_digits(put_four_digits(out + 1, millionths / 100), millionths % 100);
  return out + 1 + precision;
}

// An issue of the early scale, [0, 395], in as many digits as it needs.
char* put_early_issue(char* out, std::uint32_t issue) {
  if (issue < 10) {
    *out = static_cast<char>('0' + issue);
    return out + 1;
  }
  if (issue >= 100) *out++ = static_cast<char>('0' + issue / 100);
  return put_two_digits(out, issue % 100);
}

}  // namespace

char* put_late_stardate(const Instant& instant, char* out) {
  return put_late_stardate_at(instant, stardate_precision(), out);
}

char* put_stardate(const Instant& instant, char* out) {
  return put_stardate_at(instant, stardate_precision(), out);
}

char* put_late_stardate_at(const Instant& instant, int precision, char* out) {
  const U64 since = instant.seconds - late_stardate_epoch;  // caller: not before the epoch
  const U64 issue = 21 + since / late_issue;                // [21, 5845540490]
  const U64 into_issue = since % late_issue;                // [0, 3155695199]
  // Time into the issue in steps of 8 ns, the fraction cut to a whole step.
  const U64 steps = into_issue * steps_per_second +
                    ((U64{instant.fraction} * steps_per_second) >> 32);  // < 2^59
  const U64 millionths = steps / late_millionth_steps;  // [0, 99999999999]
  const auto units = static_cast<std::uint32_t>(millionths / 1000000);  // [0, 99999]

  *out++ = '[';
  out = append_digits(out, issue, 10, 1);
  *out++ = ']';
  *out++ = static_cast<char>('0' + units / 10000);  // units [0, 99999]
  out = put_four_digits(out, units % 10000);
  return put_fraction(out, static_cast<std::uint32_t>(millionths % 1000000), precision);
}

char* put_stardate_at(const Instant& instant, int precision, char* out) {
  const U64 seconds = instant.seconds;
  if (late_stardate_epoch <= seconds) return put_late_stardate_at(instant, precision, out);

  bool negative;
  U64 issue;             // magnitude: [0, 395] negative, [0, 20] otherwise
  std::uint32_t units;   // [0, 9999]
  std::uint32_t into_unit;  // whole seconds into the unit, [0, unit_length)
  std::uint32_t unit_length;
  if (seconds < stardate_epoch) {
    negative = true;
    // Counted from the second before [0]0000, so that stardate_epoch - 1 is
    // in issue -1 and no moment gets the issue "-0".
    const U64 back = stardate_epoch - seconds - 1;
    issue = back / early_issue + 1;
    const std::uint32_t elapsed = early_issue - 1 - static_cast<std::uint32_t>(back % early_issue);
    units = elapsed / uniform_unit;
    into_unit = elapsed % uniform_unit;
    unit_length = uniform_unit;
  } else {
    negative = false;
    const U64 since = seconds - stardate_epoch;  // [0, 5080319999]
    issue = since / early_issue;                  // [0, 29]
    const auto in_issue = static_cast<std::uint32_t>(since % early_issue);
    if (issue < 19 || (issue == 19 && in_issue < uniform_in_issue_19)) {
      units = in_issue / uniform_unit;
      into_unit = in_issue % uniform_unit;
      unit_length = uniform_unit;
    } else {
      const auto since_7340 = static_cast<std::uint32_t>(since - uniform_stretch);  // < 2^31
      if (since_7340 < ten_day_stretch) {
        issue = 19;
        units = 7340 + since_7340 / ten_day_unit;
        into_unit = since_7340 % ten_day_unit;
        unit_length = ten_day_unit;
      } else {
        const std::uint32_t since_7840 = since_7340 - ten_day_stretch;
        const std::uint32_t count = 7840 + since_7840 / two_day_unit;  // [7840, 15005]
        issue = count >= 10000 ? 20 : 19;
        units = count >= 10000 ? count - 10000 : count;
        into_unit = since_7840 % two_day_unit;
        unit_length = two_day_unit;
      }
    }
  }

  // The elapsed part of the unit, in units of 2^-32 of 864000 s (50 uniform,
  // 1 ten-day or 5 two-day units of its length); then * 10^6 / 864000.
  const U64 scaled = ((U64{into_unit} << 32) + instant.fraction) * (ten_day_unit / unit_length);
  // scaled < 864000 * 2^32, so scaled * 125 < 2^59.
  const auto millionths = static_cast<std::uint32_t>((scaled * 125 / 108) >> 32);  // [0, 999999]

  *out++ = '[';
  if (negative) *out++ = '-';
  out = put_early_issue(out, static_cast<std::uint32_t>(issue));
  *out++ = ']';
  out = put_four_digits(out, units);  // units [0, 9999]
  return put_fraction(out, millionths, precision);
}

StardateUnit stardate_unit_at(const Instant& instant) {
  const U64 seconds = instant.seconds;
  if (seconds >= late_stardate_epoch) return {31556952, 1000};
  if (seconds < stardate_epoch) return {uniform_unit, 1};
  const U64 since_epoch = seconds - stardate_epoch;
  constexpr U64 ten_day_start = 19 * U64{early_issue} + uniform_in_issue_19;
  constexpr U64 two_day_start = ten_day_start + 500 * U64{ten_day_unit};
  if (since_epoch < ten_day_start) return {uniform_unit, 1};
  return {since_epoch < two_day_start ? ten_day_unit : two_day_unit, 1};
}

const char* write_stardate(const Instant& instant) {
  if (late_stardate_epoch <= instant.seconds) return write_late_stardate(instant);
  return write_in_buffer(early_text, put_stardate, instant);
}

const char* write_late_stardate(const Instant& instant) {
  return write_in_buffer(late_text, put_late_stardate, instant);
}

int read_stardate(const char* text, Instant& instant) {
  const char* p = text;
  if (*p != '[') return read_not_mine;
  ++p;
  const bool negative = *p == '-';
  if (negative) ++p;
  if (!is_decimal_digit(*p)) return read_not_mine;

  clear_range_error();
  const char* end = nullptr;
  U64 issue = digits_to_u64(p, &end, 10);
  if (*end != ']' || !is_decimal_digit(end[1])) return read_not_mine;
  std::uint32_t units = digits_to_u32(end + 1, &end, 10);

  // The sizes are judged before the rest of the text: "[19]10000x" is a
  // stardate whose units are too large, not some other notation.
  const bool late = !negative && issue >= 21;
  const std::uint32_t unit_limit = late ? 99999 : (!negative && issue == 20) ? 5005 : 9999;
  if (range_error_raised() || units > unit_limit) {
    show_message("Error: integer part is out of range.");
    return read_rejected;
  }

  // Millionths of a unit: the first six fraction digits, padded with zeros.
  std::uint32_t millionths = 0;  // [0, 999999]
  p = end;
  if (*p == '.') {
    ++p;
    for (std::uint32_t place = 100000; is_decimal_digit(*p); ++p, place /= 10) {
      millionths += static_cast<std::uint32_t>(*p - '0') * place;  // place 0 past six digits
    }
  }
  if (*p != '\0') return read_not_mine;

  if (late) {
    U64 seconds = u64_add(late_stardate_epoch, u64_mul(u64_sub(issue, 21), late_issue));
    // Time into the issue in steps of 8 ns.
    const U64 steps = (U64{units} * 1000000 + millionths) * late_millionth_steps;  // < 2^59
    seconds = u64_add(seconds, steps / steps_per_second);
    instant.seconds = seconds;
    instant.fraction = static_cast<std::uint32_t>(
        (((steps % steps_per_second) << 32) + (steps_per_second - 1)) / steps_per_second);
    return read_done;
  }

  if (!negative && (issue == 19 || issue == 20)) {
    // Spread the ten-day and two-day stretches into uniform units of issue
    // 19: a ten-day unit is 50 uniform units, a two-day unit 10. Exact: no
    // digit is lost.
    if (issue == 20) {
      issue = 19;
      units += 10000;  // [10000, 15005]
    }
    if (units >= 7340) {
      const std::uint32_t whole = millionths / 20000 + 50 * units - 359660;  // 7340 + 50 * (x - 7340)
      const std::uint32_t part = 50 * millionths % 1000000;
      if (whole < 32340) {  // before [19]7840
        units = whole;
        millionths = part;
      } else {
        units = 32340 + (whole - 32340) / 5;                          // up to 103999
        millionths = part / 5 + (whole - 32340) % 5 * 200000;
      }
    }
  }

  // A negative issue -k is entered one issue short and the last issue is
  // taken off after the units: so the whole of [-395]3530 onwards reads
  // without a range error, while "-0" and anything before the epoch raise it.
  const U64 issue_start =
      negative ? u64_sub(stardate_epoch, u64_mul(u64_dec(issue), early_issue))
               : stardate_epoch + issue * early_issue;  // issue [0, 19]
  U64 seconds = u64_add(issue_start, units * uniform_unit);  // product < 2^31
  // A millionth of a uniform unit is 54/3125 s; round up to 2^-32 s.
  const U64 part = ((U64{millionths} << 32) * 54 + 3124) / 3125;  // < 2^58
  seconds = u64_add(seconds, part >> 32);
  if (negative) seconds = u64_sub(seconds, early_issue);
  instant.seconds = seconds;
  instant.fraction = static_cast<std::uint32_t>(part);
  return read_done;
}

}  // namespace tessarin
