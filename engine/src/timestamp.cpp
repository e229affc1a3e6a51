#include "tessarin/timestamp.hpp"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "tessarin/calendar_text.hpp"
#include "tessarin/julian_gregorian.hpp"
#include "tessarin/time_zone.hpp"

namespace tessarin {

namespace {

constexpr std::uint32_t seconds_per_day = 86400;
constexpr U64 units_per_second = U64{1} << 32;

thread_local unsigned fraction_digits = 0;  // [0, 9]

// What follows the time of day of a timestamp.
// Set by parse_tail alone: a constructor that zeroes it costs a string
// instruction on every line.
struct Tail {
  const char* fraction;        // its digits, or nullptr
  std::size_t fraction_length;  // [1, 9]
  bool has_offset;              // a designator; "Z" is offset 0
  bool utc;                     // the designator is "Z"
  std::int32_t offset;          // seconds, [-86399, 86399]
};

// The fraction of a second of count decimal digits [1, 9] whose number is
// value, in units, rounded up: ceil(value * 2^32 / 10^count), < 2^32.
std::uint32_t fraction_units(U64 value, std::size_t count) {
  static constexpr U64 powers_of_ten[10] = {1,      10,      100,      1000,      10000,
                                            100000, 1000000, 10000000, 100000000, 1000000000};
  const U64 power = powers_of_ten[count];
  return static_cast<std::uint32_t>(((value << 32) + power - 1) / power);  // value << 32 < 2^62
}

// The tail's fraction of a second in units, rounded up.
std::uint32_t second_fraction(const Tail& tail) {
  U64 value = 0;  // [0, 10^9 - 1]
  for (std::size_t i = 0; i < tail.fraction_length; ++i) {
    value = value * 10 + static_cast<unsigned char>(tail.fraction[i] - '0');
  }
  return fraction_units(value, tail.fraction_length);
}

// Two decimal digits at p, [0, 99], or -1.
int two_digits(const char* p) {
  return is_decimal_digit(p[0]) && is_decimal_digit(p[1]) ? (p[0] - '0') * 10 + (p[1] - '0') : -1;
}

// The tail after a time of day with seconds from p to end, whole, or false.
bool parse_tail(const char* p, const char* end, Tail& tail) {
  tail.fraction = nullptr;
  tail.fraction_length = 0;
  tail.has_offset = tail.utc = false;
  tail.offset = 0;
  if (p != end && (*p == '.' || *p == ',')) {
    const char* digits = ++p;
    while (p != end && is_decimal_digit(*p)) ++p;
    tail.fraction_length = static_cast<std::size_t>(p - digits);
    if (tail.fraction_length < 1 || tail.fraction_length > 9) return false;
    tail.fraction = digits;
  }
  if (p != end && (*p == 'Z' || *p == 'z')) {
    tail.has_offset = tail.utc = true;
    ++p;
  } else if (p != end && (*p == '+' || *p == '-')) {
    const bool west = *p == '-';
    const int hours = two_digits(p + 1);
    if (hours < 0 || hours > 23) return false;
    p += 3;
    int minutes = 0;
    int seconds = 0;
    if (p != end && *p == ':') {
      minutes = two_digits(p + 1);
      if (minutes < 0) return false;
      p += 3;
      // Seconds, as local mean time has them and put_local_time writes them.
      if (p != end && *p == ':') {
        seconds = two_digits(p + 1);
        if (seconds < 0 || seconds > 59) return false;
        p += 3;
      }
    } else if (p != end && is_decimal_digit(*p)) {
      minutes = two_digits(p);
      if (minutes < 0) return false;
      p += 2;
    }
    if (minutes > 59) return false;
    tail.has_offset = true;
    tail.offset = (hours * 3600 + minutes * 60 + seconds) * (west ? -1 : 1);
  }
  return p == end;
}

}  // namespace

U64 decimal_fraction_units(const char* digits, std::size_t length) {
  // Long multiplication of the decimal fraction by 2^32, from its last
  // digit: what is carried out of the first is the whole units.
  U64 carry = 0;  // [0, 2^32)
  bool rest = false;
  for (std::size_t i = length; i > 0; --i) {
    const U64 product = (U64{static_cast<unsigned char>(digits[i - 1] - '0')} << 32) + carry;
    rest = rest || product % 10 != 0;
    carry = product / 10;
  }
  return carry + (rest ? 1 : 0);
}

// The instant of local day and second (and units of 2^-32 s) at offset:
// false with the range error raised when it is outside the range.
bool instant_at(U64 day_plus_one, std::int64_t second_of_day, std::int32_t offset,
                Instant& instant) {
  std::int64_t second = second_of_day - offset;  // (-86400, 172800)
  U64 day = day_plus_one;
  if (second < 0) {
    second += seconds_per_day;
  } else {
    ++day;
    if (second >= seconds_per_day) {
      second -= seconds_per_day;
      ++day;
    }
  }
  // day counts from two days before the epoch now.
  if (day < 2) {
    raise_range_error();
    return false;
  }
  instant.seconds = u64_add(u64_mul(day - 2, seconds_per_day), static_cast<U64>(second));
  return !range_error_raised();
}

namespace {

// apply_second_and_offset for every tail that parse_tail takes.
[[gnu::noinline]] bool apply_any_tail(const char* tail_start, const char* end, Instant& instant) {
  Tail tail;
  if (!parse_tail(tail_start, end, tail)) return false;
  if (tail.fraction != nullptr) instant.fraction = second_fraction(tail);
  if (tail.offset >= 0) {
    instant.seconds -= static_cast<U64>(tail.offset);
  } else {
    instant.seconds += static_cast<U64>(-static_cast<std::int64_t>(tail.offset));
  }
  return true;
}

}  // namespace

bool apply_second_and_offset(const char* tail_start, const char* end, Instant& instant) {
  // Within the range by more than a day either way: the offset cannot leave it.
  if (instant.seconds < seconds_per_day || instant.seconds > u64_all_ones - seconds_per_day) {
    return false;
  }
  // What programs write, in one pass: up to nine digits of a second, then
  // "Z" or "+hh:mm"; any other tail goes through parse_tail.
  const char* p = tail_start;
  std::uint32_t fraction = 0;
  if (*p == '.' || *p == ',') {
    const char* const digits = ++p;
    const char* const nine_on = end - p > 9 ? p + 9 : end;
    U64 value = 0;  // [0, 10^9 - 1]
    for (unsigned digit; p != nine_on && (digit = detail::digit_of<10>(*p)) < 10; ++p) {
      value = value * 10 + digit;
    }
    const auto count = static_cast<std::size_t>(p - digits);  // [0, 9]
    if (count == 0) return false;
    fraction = fraction_units(value, count);
  }
  std::int32_t offset = 0;  // seconds east, [-86340, 86340]
  if (end - p == 1 && (*p == 'Z' || *p == 'z')) {
    // UTC
  } else if (end - p == 6 && (*p == '+' || *p == '-') && p[3] == ':') {
    const int hours = two_digits(p + 1);
    const int minutes = two_digits(p + 4);
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59) return false;
    offset = (hours * 3600 + minutes * 60) * (*p == '-' ? -1 : 1);
  } else {
    return apply_any_tail(tail_start, end, instant);
  }
  instant.fraction = fraction;
  if (offset >= 0) {
    instant.seconds -= static_cast<U64>(offset);
  } else {
    instant.seconds += static_cast<U64>(-static_cast<std::int64_t>(offset));
  }
  return true;
}

void set_fraction_digits(unsigned digits) { fraction_digits = digits <= 9 ? digits : 9; }

namespace {

thread_local char timestamp_text[longest_text + 1];

char* put_fraction(char* out, std::uint32_t fraction) {
  if (fraction_digits == 0) return out;
  *out++ = '.';
  return put_fraction_digits(out, fraction, units_per_second, fraction_digits);
}

// A year from 10000 on, as ISO 8601's expanded form: a sign and at least
// six digits ("+010000-01-01T00:00:00"), as toISOString and Temporal write
// it, so that the text with its offset reads back. start holds the calendar
// text up to end; returns its new end.
[[gnu::noinline]] char* expand_long_year(char* start, char* end) {
  std::size_t digits = 0;  // [5, 12]
  while (is_decimal_digit(start[digits])) ++digits;
  const std::size_t zeros = digits < 6 ? 6 - digits : 0;
  std::memmove(start + 1 + zeros, start, static_cast<std::size_t>(end - start));
  start[0] = '+';
  std::memset(start + 1, '0', zeros);
  return end + 1 + zeros;
}

// The calendar text from start to end, its year expanded where it is long.
char* with_iso_year(char* start, char* end) {
  constexpr std::ptrdiff_t four_digit_text = 19;  // "yyyy-mm-ddThh:mm:ss"
  return end - start > four_digit_text ? expand_long_year(start, end) : end;
}

}  // namespace

char* put_rfc3339(const Instant& instant, char* out) {
  out = put_fraction(with_iso_year(out, put_gregorian(instant, out)), instant.fraction);
  *out++ = 'Z';
  return out;
}

char* put_rfc3339_after_gregorian(const Instant& instant, const char* gregorian,
                                  std::size_t length, char* out) {
  constexpr std::size_t four_digit_text = 19;  // "yyyy-mm-ddThh:mm:ss", years 1 to 9999
  char* end;
  if (length == four_digit_text) [[likely]] {
    std::memcpy(out, gregorian, four_digit_text);
    end = out + four_digit_text;
  } else {
    std::memcpy(out, gregorian, length);
    end = with_iso_year(out, out + length);
  }
  out = put_fraction(end, instant.fraction);
  *out++ = 'Z';
  return out;
}

const char* write_rfc3339(const Instant& instant) {
  return write_in_buffer(timestamp_text, put_rfc3339, instant);
}

namespace {

// An offset's text, "+hh:mm", or "+hh:mm:ss" where it has seconds.
struct OffsetText {
  std::int32_t offset;
  std::uint32_t length;  // [6, 9]; 0 for none yet
  char text[9];          // all nine copied: the date and fraction before it are
                         // at most 38 characters, so they stay within the room
};

OffsetText offset_text(std::int32_t offset) {
  OffsetText result{offset, 0, {}};
  char* out = result.text;
  *out++ = offset < 0 ? '-' : '+';
  const std::uint32_t size = static_cast<std::uint32_t>(offset < 0 ? -offset : offset);  // [0, 86399]
  out = put_two_digits(out, size / 3600);
  *out++ = ':';
  out = put_two_digits(out, size / 60 % 60);
  if (size % 60 != 0) {
    *out++ = ':';
    out = put_two_digits(out, size % 60);
  }
  result.length = static_cast<std::uint32_t>(out - result.text);
  return result;
}

}  // namespace

char* put_local_time_in(const Instant& instant, const TimeZone& zone, char* out) {
  const std::int32_t offset = zone.offset_at(instant.seconds);
  U64 day;
  std::uint32_t second;
  local_day_and_second(instant, offset, day, second);
  out = with_iso_year(out, put_calendar_day(out, day, second, true));
  out = put_fraction(out, instant.fraction);
  // A batch writes the same few offsets over and over: their texts are
  // kept, eight of them, each in the place of its hours (bits 10 to 12 of
  // the seconds: a zone's standard and daylight offsets fall apart).
  // Each begins with an offset of no zone (beyond a day), so that one
  // comparison tells a text kept.
  constexpr OffsetText none{INT32_MIN, 0, {}};
  thread_local OffsetText kept[8] = {none, none, none, none, none, none, none, none};
  OffsetText& text = kept[static_cast<std::uint32_t>(offset) >> 10 & 7];
  if (text.offset != offset) text = offset_text(offset);
  std::memcpy(out, text.text, sizeof text.text);
  return out + text.length;
}

namespace {
thread_local const TimeZone* key_time_zone = nullptr;
}  // namespace

void set_key_time_zone(const TimeZone* zone) { key_time_zone = zone; }

const TimeZone& writing_time_zone() {
  return key_time_zone != nullptr ? *key_time_zone : *local_time_zone();
}

char* put_local_time(const Instant& instant, char* out) {
  return put_local_time_in(instant, writing_time_zone(), out);
}

const char* write_local_time(const Instant& instant) {
  return write_in_buffer(timestamp_text, put_local_time, instant);
}

}  // namespace tessarin
