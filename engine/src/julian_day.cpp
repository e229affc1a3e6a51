#include "tessarin/julian_day.hpp"

#include <cstring>

namespace tessarin {

namespace {

constexpr std::uint32_t seconds_per_day = 86400;
// Units of 2^-32 s in a day: 2^39 * 675, < 2^49.
constexpr U64 units_per_day = U64{seconds_per_day} << 32;
// The reckoning epoch is JD 1721423.5: its noon before, in seconds.
constexpr U64 epoch_julian_day = 1721423;
// MJD 0 is JD 2400000.5, day 678577 of the reckoning.
constexpr U64 mjd_zero_day = 678577;

thread_local char julian_day_text[longest_text + 1];

// A day count with its fraction: "2451545.25".
struct DayText {
  bool before_zero = false;  // "-" (MJD only)
  U64 days = 0;
  bool days_overflowed = false;
  U64 units = 0;  // the fraction in units of 2^-32 s, < units_per_day
};

bool parse_day_text(const char* p, const char* end, bool signed_count, DayText& day) {
  if (p != end && *p == ' ') ++p;
  if (signed_count && p != end && *p == '-') {
    day.before_zero = true;
    ++p;
  }
  if (p == end || !is_decimal_digit(*p)) return false;
  const char* after = p;
  day.days = detail::read_u64<10>(p, &after, day.days_overflowed);
  p = after;
  if (p != end && *p == '.') {
    const char* digits = ++p;
    while (p != end && is_decimal_digit(*p)) ++p;
    if (p == digits) return false;
    // Before MJD 0 a larger fraction is earlier: rounding it down keeps the later moment.
    day.units = scaled_decimal_fraction(digits, static_cast<std::size_t>(p - digits),
                                        units_per_day, !day.before_zero);
  }
  return p == end;
}

// Writes days and units (< units_per_day) as "days.dddddd", the fraction rounded
// up when round_up, else down.
char* put_day_count(char* out, U64 days, U64 units, bool round_up) {
  // units * 10^6 / units_per_day = units * 625 / (54 * 2^32): < 2^59 throughout.
  constexpr U64 denominator = U64{54} << 32;
  U64 millionths = units * 625 / denominator;  // [0, 999999]
  if (round_up && millionths * denominator < units * 625) ++millionths;
  if (millionths == 1000000) {
    ++days;
    millionths = 0;
  }
  out = put_decimal(out, days);
  *out++ = '.';
  const auto value = static_cast<std::uint32_t>(millionths);
  out = put_two_digits(out, value / 10000);
  out = put_two_digits(out, value / 100 % 100);
  return put_two_digits(out, value % 100);
}

}  // namespace

namespace {

// The day count from count to end, of a JD or, where modified, an MJD.
int read_day_count(const char* count, const char* end, bool modified, Instant& instant) {
  DayText day;
  if (!parse_day_text(count, end, modified, day)) return read_not_mine;
  if (day.days_overflowed) raise_range_error();
  const U64 seconds_into_day = day.units >> 32;  // [0, 86399]
  const auto fraction = static_cast<std::uint32_t>(day.units);
  if (!modified) {
    // (days - 1721423) days less half a day, then the fraction: the days
    // since the epoch's noon first, so that the last days of the range fit.
    U64 days = u64_sub(day.days, epoch_julian_day);
    U64 second = seconds_into_day + seconds_per_day / 2;  // [43200, 129599]
    if (second >= seconds_per_day) {
      second -= seconds_per_day;
    } else {
      days = u64_dec(days);  // before the epoch's noon: the day before
    }
    instant.seconds = u64_add(u64_mul(days, seconds_per_day), second);
    instant.fraction = fraction;
  } else if (!day.before_zero) {
    const U64 seconds = u64_add(u64_mul(day.days, seconds_per_day), seconds_into_day);
    instant.seconds = u64_add(seconds, mjd_zero_day * seconds_per_day);
    instant.fraction = fraction;
  } else {
    // MJD 0 less days and the fraction.
    U64 seconds = u64_sub(mjd_zero_day * seconds_per_day, u64_mul(day.days, seconds_per_day));
    seconds = u64_sub(seconds, seconds_into_day);
    if (fraction != 0) seconds = u64_dec(seconds);
    instant.seconds = seconds;
    instant.fraction = fraction != 0 ? static_cast<std::uint32_t>((U64{1} << 32) - fraction) : 0;
  }
  return read_done;
}

// A number alone as a day count: no blank before it.
int read_day_count_alone(const char* text, std::size_t length, bool modified, Instant& instant) {
  const int answer =
      text[0] == ' ' ? read_not_mine : read_day_count(text, text + length, modified, instant);
  if (answer != read_not_mine) return answer;
  show_message(modified ? "Error: malformed Modified Julian Day; it is a count of days, with any "
                          "decimals."
                        : "Error: malformed Julian Day; it is a count of days, with any decimals.");
  return read_rejected;
}

}  // namespace

int read_julian_day_sized(const char* text, std::size_t length, Instant& instant) {
  const bool modified = (text[0] == 'M' && text[1] == 'J' && text[2] == 'D') ||
                        (text[0] == 'm' && text[1] == 'j' && text[2] == 'd');
  if (!modified && !((text[0] == 'J' && text[1] == 'D') || (text[0] == 'j' && text[1] == 'd'))) {
    return read_not_mine;
  }
  return read_day_count(text + (modified ? 3 : 2), text + length, modified, instant);
}

int read_julian_day_count(const char* text, std::size_t length, Instant& instant) {
  return read_day_count_alone(text, length, false, instant);
}

int read_modified_julian_day_count(const char* text, std::size_t length, Instant& instant) {
  return read_day_count_alone(text, length, true, instant);
}

int read_julian_day(const char* text, Instant& instant) {
  if (text[0] != 'J' && text[0] != 'j' && text[0] != 'M' && text[0] != 'm') return read_not_mine;
  return read_julian_day_sized(text, std::strlen(text), instant);
}

char* put_julian_day(const Instant& instant, char* out) {
  // Half a day later, from the noon before the epoch.
  U64 days = instant.seconds / seconds_per_day + epoch_julian_day;
  U64 second = instant.seconds % seconds_per_day + seconds_per_day / 2;
  if (second >= seconds_per_day) {
    second -= seconds_per_day;
    ++days;
  }
  *out++ = 'J';
  *out++ = 'D';
  return put_day_count(out, days, (second << 32) | instant.fraction, false);
}

char* put_modified_julian_day(const Instant& instant, char* out) {
  *out++ = 'M';
  *out++ = 'J';
  *out++ = 'D';
  const U64 zero = mjd_zero_day * seconds_per_day;
  if (instant.seconds >= zero) {
    const U64 since = instant.seconds - zero;
    return put_day_count(out, since / seconds_per_day,
                         ((since % seconds_per_day) << 32) | instant.fraction, false);
  }
  // Before MJD 0: the count back from it, rounded up, is the value rounded down.
  const U64 units_since = ((instant.seconds % seconds_per_day) << 32) | instant.fraction;
  U64 days = mjd_zero_day - instant.seconds / seconds_per_day;  // [1, 678577]
  U64 units = 0;
  if (units_since != 0) {
    --days;
    units = units_per_day - units_since;
  }
  *out++ = '-';
  return put_day_count(out, days, units, true);
}

const char* write_julian_day(const Instant& instant) {
  return write_in_buffer(julian_day_text, put_julian_day, instant);
}

const char* write_modified_julian_day(const Instant& instant) {
  return write_in_buffer(julian_day_text, put_modified_julian_day, instant);
}

}  // namespace tessarin
