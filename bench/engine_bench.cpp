// Benchmarks of every reader and writer and of convert, and beside them an
// independent Gregorian baseline written from Neri and Schneider's
// "Euclidean affine functions and their application to calendar algorithms"
// with std::from_chars and std::to_chars, so that each run shows both.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "tessarin/driver.hpp"
#include "tessarin/julian_gregorian.hpp"
#include "tessarin/quadcent.hpp"
#include "tessarin/stardate.hpp"
#include "tessarin/unix_time.hpp"

namespace {

using tessarin::Instant;
using tessarin::U64;

// ---------------------------------------------------------------- baseline

// Neri-Schneider, 32-bit: days since 1970-01-01 to a civil date and back,
// shifted by 82 cycles of 400 years to stay unsigned.
constexpr std::uint32_t shift_cycles = 82;
// 719468 is the number of days from 0000-03-01 to 1970-01-01 and 146097 the days in 400 Gregorian
// years, so day 0 becomes 12699422, counted from a first of March.
constexpr std::uint32_t day_shift = 719468 + 146097 * shift_cycles;
// Matches day_shift: both move the date by the same whole cycles, here 32800 years, so one
// direction undoes the other.
constexpr std::uint32_t year_shift = 400 * shift_cycles;

// The year is signed, as a date may lie before year 0. Month and day count from 1.
struct Civil {
  std::int32_t year;
  std::uint32_t month, day;
};

// Years begin in March here, so a leap day falls at the end of its year. Day 0 gives century 347,
// year_of_century 69 and day_of_year 306, hence 1970-01-01. Shifted days must stay below 2^30, or
// 4 * n + 3 overflows.
Civil civil_from_days(std::int32_t days) {
  const std::uint32_t n = static_cast<std::uint32_t>(days) + day_shift;
  const std::uint32_t n1 = 4 * n + 3;
  const std::uint32_t century = n1 / 146097;
  const std::uint32_t day_of_century = n1 % 146097 / 4;
  const std::uint32_t n2 = 4 * day_of_century + 3;
  // One multiplication stands for a division by 1461: the high half of p2 is the year within the
  // century, and the low half still holds the day of that year.
  const std::uint64_t p2 = std::uint64_t{2939745} * n2;
  const auto year_of_century = static_cast<std::uint32_t>(p2 >> 32);
  const std::uint32_t day_of_year = static_cast<std::uint32_t>(p2) / 2939745 / 4;
  // A linear function gives month and day together: the high 16 bits are the month, 3 to 14, and
  // the low 16 bits divided by 2141 the day from 0. Day 306 gives 853059, which is month 13, day
  // 0.
  const std::uint32_t n3 = 2141 * day_of_year + 197913;
  const std::uint32_t month = n3 >> 16;
  const std::uint32_t day = (n3 & 0xFFFF) / 2141;
  // Day 306 of a year begun on 1 March is 1 January, so from there on the civil year is one higher
  // and months 13 and 14 become 1 and 2.
  const std::uint32_t january_or_february = day_of_year >= 306;
  return {static_cast<std::int32_t>(100 * century + year_of_century + january_or_february) -
              static_cast<std::int32_t>(year_shift),
          january_or_february ? month - 12 : month, day + 1};
}

// The inverse of civil_from_days. 1970-01-01 becomes month 13 of year 34769: 12699116 year_days
// and 306 month_days make 12699422, and less day_shift that is 0. The date has to be a real one,
// since nothing is checked.
std::int32_t days_from_civil(Civil date) {
  const std::uint32_t january_or_february = date.month <= 2;
  const std::uint32_t year =
      static_cast<std::uint32_t>(date.year + static_cast<std::int32_t>(year_shift)) - january_or_february;
  const std::uint32_t month = january_or_february ? date.month + 12 : date.month;
  const std::uint32_t century = year / 100;
  const std::uint32_t year_days = 1461 * year / 4 - century + century / 4;
  const std::uint32_t month_days = (979 * month - 2919) / 32;
  // For a date before 1970 the unsigned subtraction wraps, and the cast turns the result into the
  // negative day count.
  return static_cast<std::int32_t>(year_days + month_days + date.day - 1 - day_shift);
}

// value in decimal, with zeros in front up to width.
char* put_padded(char* out, std::uint32_t value, int width) {
  // A 32-bit value has at most 10 digits, so to_chars cannot run out of room.
  char digits[12];
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  // Only missing digits are filled: 7 at width 2 gives "07", while a value wider than width is
  // written whole.
  for (auto count = static_cast<int>(end - digits); count < width; ++count) *out++ = '0';
  const auto length = static_cast<std::size_t>(end - digits);
  std::memcpy(out, digits, length);
  return out + length;
}

// Unix seconds (non-negative) to "yyyy-mm-ddThh:mm:ss".
std::size_t baseline_write(std::int64_t unix_seconds, char* out) {
  // Division truncates towards zero, so a negative count would give the wrong day and a negative
  // remainder; hence the non-negative input.
  const auto days = static_cast<std::int32_t>(unix_seconds / 86400);
  const auto second_of_day = static_cast<std::uint32_t>(unix_seconds % 86400);
  const Civil date = civil_from_days(days);
  char* const first = out;
  out = put_padded(out, static_cast<std::uint32_t>(date.year), 4);
  *out++ = '-';
  out = put_padded(out, date.month, 2);
  *out++ = '-';
  out = put_padded(out, date.day, 2);
  *out++ = 'T';
  out = put_padded(out, second_of_day / 3600, 2);
  *out++ = ':';
  // For second 86399 of the day this is 1439 % 60 = 59, between hour 23 and second 59.
  out = put_padded(out, second_of_day / 60 % 60, 2);
  *out++ = ':';
  out = put_padded(out, second_of_day % 60, 2);
  *out = '\0';
  // The length leaves out the closing NUL. A four-digit year makes 19 characters, so out needs 20
  // bytes.
  return static_cast<std::size_t>(out - first);
}

// "yyyy-mm-ddThh:mm:ss" to Unix seconds.
std::int64_t baseline_read(const char* text, const char* end) {
  std::int32_t year = 0;
  std::uint32_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // from_chars stops at the first character that is no digit, and + 1 steps over that separator.
  // Neither separators nor error codes are looked at, so the text must have exactly this form.
  auto next = std::from_chars(text, end, year).ptr + 1;
  next = std::from_chars(next, end, month).ptr + 1;
  next = std::from_chars(next, end, day).ptr + 1;
  next = std::from_chars(next, end, hour).ptr + 1;
  next = std::from_chars(next, end, minute).ptr + 1;
  std::from_chars(next, end, second);
  // The day count is widened to 64 bits before it is multiplied, as seconds after January 2038
  // exceed 32 signed bits.
  return std::int64_t{days_from_civil({year, month, day})} * 86400 + hour * 3600 + minute * 60 +
         second;
}

// ---------------------------------------------------------------- data

constexpr std::size_t sample_count = 1024;  // a power of two

// Instants of the last and the coming centuries, with random fractions.
const std::vector<Instant>& instants() {
  // Built on first use and then shared. The fixed seed gives each run, and each benchmark within
  // it, the same instants.
  static const std::vector<Instant> values = [] {
    std::mt19937_64 random(1970);
    std::vector<Instant> result;
    for (std::size_t i = 0; i < sample_count; ++i) {
      // 4102444800 is 2100-01-01 in Unix seconds, so the samples run from 1970 up to the last
      // second of 2099. Braces evaluate left to right, which fixes which random number becomes the
      // fraction.
      result.push_back({tessarin::unix_epoch + random() % 4102444800,
                        static_cast<std::uint32_t>(random())});
    }
    return result;
  }();
  return values;
}

// The texts of one writer for every sample instant.
std::vector<std::string> texts_of(tessarin::Writer writer) {
  std::vector<std::string> result;
  for (const Instant& instant : instants()) result.emplace_back(writer(instant));
  return result;
}

// Runs once per process and stops it at the first sample where the two writers' texts differ or
// the baseline does not read its own text back, so that timings compare equal work.
void check_baseline_agrees() {
  static const bool checked = [] {
    for (const Instant& instant : instants()) {
      char text[40];
      const auto unix_seconds = static_cast<std::int64_t>(instant.seconds - tessarin::unix_epoch);
      const std::size_t length = baseline_write(unix_seconds, text);
      if (std::strcmp(text, tessarin::write_gregorian(instant)) != 0 ||
          baseline_read(text, text + length) != unix_seconds) {
        std::fprintf(stderr, "the baseline disagrees with the engine at %s\n", text);
        std::abort();
      }
    }
    return true;
  }();
  (void)checked;
}

// ---------------------------------------------------------------- benchmarks

void BM_write(benchmark::State& state, tessarin::Writer writer, const char* key) {
  // Set before the loop, so it is not timed.
  tessarin::apply_output_key(key);
  const std::vector<Instant>& values = instants();
  std::size_t i = 0;
  // The mask wraps the index without a division, 1024 becoming 0 again; this is why sample_count
  // must be a power of two.
  for (auto _ : state) benchmark::DoNotOptimize(writer(values[i++ & (sample_count - 1)]));
  state.SetItemsProcessed(state.iterations());
}

void BM_read(benchmark::State& state, tessarin::Writer writer, tessarin::Reader reader) {
  // The key comes before texts_of, because stardate texts are written with the digits in force at
  // that moment.
  tessarin::apply_output_key("s4");
  const std::vector<std::string> texts = texts_of(writer);
  std::size_t i = 0;
  Instant instant;
  for (auto _ : state) {
    benchmark::DoNotOptimize(reader(texts[i++ & (sample_count - 1)].c_str(), instant));
    // The instant is the reader's second result, and it too must count as used, or its computation
    // could be dropped.
    benchmark::DoNotOptimize(instant);
  }
  state.SetItemsProcessed(state.iterations());
}

// The input texts are made before the timing starts, so the loop measures convert alone:
// recognising, reading and writing.
void BM_convert(benchmark::State& state, tessarin::Writer input_writer, const char* key) {
  tessarin::apply_output_key("s4");
  const std::vector<std::string> texts = texts_of(input_writer);
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(tessarin::convert(texts[i++ & (sample_count - 1)].c_str(), key));
  state.SetItemsProcessed(state.iterations());
}

// The check runs ahead of the timed loop. The fraction of each instant is not passed on, as the
// baseline knows whole seconds only.
void BM_baseline_write_gregorian(benchmark::State& state) {
  check_baseline_agrees();
  const std::vector<Instant>& values = instants();
  std::size_t i = 0;
  char text[40];
  for (auto _ : state) {
    const Instant& instant = values[i++ & (sample_count - 1)];
    benchmark::DoNotOptimize(
        baseline_write(static_cast<std::int64_t>(instant.seconds - tessarin::unix_epoch), text));
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_baseline_read_gregorian(benchmark::State& state) {
  check_baseline_agrees();
  // The engine's own texts, the same ones that BM_read gets for gregorian.
  const std::vector<std::string> texts = texts_of(tessarin::write_gregorian);
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& text = texts[i++ & (sample_count - 1)];
    benchmark::DoNotOptimize(baseline_read(text.data(), text.data() + text.size()));
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

// Each baseline is registered just before its engine counterpart, so their results stand next to
// each other.
BENCHMARK(BM_baseline_write_gregorian);
BENCHMARK_CAPTURE(BM_write, gregorian, tessarin::write_gregorian, "g");
BENCHMARK(BM_baseline_read_gregorian);
BENCHMARK_CAPTURE(BM_read, gregorian, tessarin::write_gregorian, tessarin::read_gregorian);

BENCHMARK_CAPTURE(BM_write, julian, tessarin::write_julian, "j");
BENCHMARK_CAPTURE(BM_write, quadcent, tessarin::write_quadcent, "q");
BENCHMARK_CAPTURE(BM_write, stardate_s4, tessarin::write_stardate, "s4");
BENCHMARK_CAPTURE(BM_write, stardate_s6, tessarin::write_stardate, "s6");
BENCHMARK_CAPTURE(BM_write, unix, tessarin::write_unix, "u");
BENCHMARK_CAPTURE(BM_write, unix_hex, tessarin::write_unix_hex, "x");

BENCHMARK_CAPTURE(BM_read, julian, tessarin::write_julian, tessarin::read_julian);
BENCHMARK_CAPTURE(BM_read, quadcent, tessarin::write_quadcent, tessarin::read_quadcent);
BENCHMARK_CAPTURE(BM_read, stardate, tessarin::write_stardate, tessarin::read_stardate);
BENCHMARK_CAPTURE(BM_read, unix, tessarin::write_unix, tessarin::read_unix);
// Hexadecimal texts go through read_unix, the same reader as the decimal ones.
BENCHMARK_CAPTURE(BM_read, unix_hex, tessarin::write_unix_hex, tessarin::read_unix);

// The writer makes the input texts, and the key names the output notation.
BENCHMARK_CAPTURE(BM_convert, unix_to_gregorian, tessarin::write_unix, "g");
BENCHMARK_CAPTURE(BM_convert, unix_to_stardate, tessarin::write_unix, "s4");
BENCHMARK_CAPTURE(BM_convert, gregorian_to_unix, tessarin::write_gregorian, "u");
BENCHMARK_CAPTURE(BM_convert, stardate_to_gregorian, tessarin::write_stardate, "g");
BENCHMARK_CAPTURE(BM_convert, quadcent_to_julian, tessarin::write_quadcent, "j");
BENCHMARK_CAPTURE(BM_convert, julian_to_unix_hex, tessarin::write_julian, "x");

BENCHMARK_MAIN();
