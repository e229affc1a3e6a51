#include "tessarin/quadcent.hpp"

#include "tessarin/calendar_text.hpp"

namespace tessarin {

namespace {
constexpr std::uint32_t seconds_per_year = 31556952;           // 365.2425 * 86400
constexpr std::uint32_t quadcent_seconds_per_year = 31536000;  // 365 * 86400
// Seconds to Quadcent seconds: 31556952 / 31536000 reduced by 216.
constexpr std::uint32_t seconds_per_ratio = 146097;
constexpr std::uint32_t quadcent_seconds_per_ratio = 146000;
// Years before 323 are counted from -77, one 400-year cycle earlier.
constexpr std::uint32_t first_counted_year = 323;
constexpr std::uint32_t early_year_offset = 77;
}  // namespace

int read_quadcent(const char* text, Instant& instant) {
  CalendarFields fields;
  const int parsed = parse_calendar_text(fields, text, '*');
  if (parsed != read_done) return parsed;
  return read_quadcent_fields(fields, instant);
}

int read_quadcent_fields(const CalendarFields& fields, Instant& instant, const char* fraction,
                         std::size_t fraction_length) {
  // From here the range error holds the year's overflow; nothing clears it.
  const std::uint32_t* lengths = month_lengths[0];  // no leap years
  if (fields.day > lengths[fields.month - 1]) {
    show_message(day_out_of_range);
    return read_rejected;
  }

  const bool before = !u64_le(first_counted_year, fields.year);
  const U64 counted_years = before ? u64_add(fields.year, early_year_offset)
                                   : u64_sub(fields.year, first_counted_year);
  const U64 year_start = u64_add(quadcent_epoch, u64_mul(counted_years, seconds_per_year));

  const std::uint32_t day_of_year = days_before_month.of[0][fields.month - 1] + fields.day - 1;  // [0, 364]
  const std::uint32_t quadcent_second =
      ((day_of_year * 24 + fields.hour) * 60 + fields.minute) * 60 + fields.second;  // [0, 31535999]

  // Seconds since the year's start, times 31536000: < 2^50.
  const U64 scaled = u64_mul(quadcent_second, seconds_per_year);
  U64 seconds = u64_add(year_start, u64_div(scaled, quadcent_seconds_per_year));
  // Raises the range error for a Quadcent second that begins before the epoch.
  if (before) seconds = u64_sub(seconds, four_centuries);
  const std::uint32_t rest = u64_mod(scaled, quadcent_seconds_per_year);  // [0, 31535999]
  // rest / 31536000 of a second, and the fraction f of the Quadcent second
  // (31556952 / 31536000 s each), together rounded up to the next 2^-32 s.
  // In units times 31536000: rest * 2^32 + f * 31556952 * 2^32.
  const U64 fraction_scale = U64{seconds_per_year} << 32;  // < 2^57
  U64 part = 0;                                             // floor(f * fraction_scale), < 2^57
  bool whole = true;                                        // f * fraction_scale has no remainder
  if (fraction != nullptr) {
    part = scaled_decimal_fraction(fraction, fraction_length, fraction_scale, false);
    whole = scaled_decimal_fraction(fraction, fraction_length, fraction_scale, true) == part;
  }
  const U64 numerator = (U64{rest} << 32) + part;  // < 2^58
  const U64 units = whole ? (numerator + quadcent_seconds_per_year - 1) / quadcent_seconds_per_year
                          : numerator / quadcent_seconds_per_year + 1;  // < 2^33
  instant.seconds = u64_add(seconds, units >> 32);
  instant.fraction = static_cast<std::uint32_t>(units);
  return read_done;
}

char* put_quadcent(const Instant& instant, char* out) {
  const bool before = !u64_le(quadcent_epoch, instant.seconds);
  // Seconds since the start of Quadcent year 323, or of year -77 before it.
  const U64 since = (before ? instant.seconds + four_centuries : instant.seconds) - quadcent_epoch;
  const std::uint32_t into_year = u64_mod(since, seconds_per_year);  // [0, 31556951]
  const U64 years = u64_div(since, seconds_per_year);                 // >= 77 when before
  const U64 year = before ? years - early_year_offset : years + first_counted_year;

  // The part of a second in 146000ths, rounded down: [0, 145999].
  const U64 fraction_ratio = (U64{instant.fraction} * quadcent_seconds_per_ratio) >> 32;
  const U64 ratio = U64{into_year} * quadcent_seconds_per_ratio + fraction_ratio;  // < 2^43
  const auto quadcent_second =
      static_cast<std::uint32_t>(ratio / seconds_per_ratio);  // [0, 31535999], rounded down
  // Every Quadcent year has the common month lengths.
  const std::uint32_t day_of_year = quadcent_second / 86400;  // [0, 364]
  const MonthDay date = month_day_from_march(day_from_march(day_of_year, 0));
  return put_calendar_text(out, '*', year, date.month, date.day, quadcent_second % 86400);
}

const char* write_quadcent(const Instant& instant) {
  return write_calendar_text(put_quadcent, instant);
}

}  // namespace tessarin
