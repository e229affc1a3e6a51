// Exhaustive sweeps: every day from the reckoning epoch to the year
// 1,000,000 and over the last million days of the range, and every second of
// the days where the calendars have their seams. Each slice starts from a
// date computed here by civil-date arithmetic unlike the engine's, and steps
// one day at a time by calendar rules written here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine_fixture.hpp"
#include "exact.hpp"
#include "tessarin/julian_gregorian.hpp"
#include "tessarin/quadcent.hpp"
#include "tessarin/stardate.hpp"
#include "tessarin/unix_time.hpp"

namespace tessarin {
namespace {

using testing::as_count;
using testing::Int;

constexpr long long last_day = static_cast<long long>(u64_all_ones / 86400);  // 213503982334601
constexpr int slices = 12;

struct Civil {
  long long year;
  unsigned month, day;
};

// Gregorian date of a day count (day 0 = 0000-12-30), by eras of 400 years
// counted from 0000-03-01.
Civil gregorian_from_day(long long day) {
  const long long z = day + 304;  // days since 0000-03-01
  const long long era = z / 146097;
  const long long day_of_era = z - era * 146097;                                        // [0, 146096]
  const long long year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;  // [0, 399]
  const long long day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const long long shifted_month = (5 * day_of_year + 2) / 153;  // March = 0
  const unsigned day_of_month = static_cast<unsigned>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  const unsigned month = static_cast<unsigned>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  return {year_of_era + era * 400 + (month <= 2 ? 1 : 0), month, day_of_month};
}

// Julian date of a day count (day 0 = 0001=01=01), by 4-year cycles whose
// fourth year is the leap year.
Civil julian_from_day(long long day) {
  static constexpr unsigned lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const long long cycle = day / 1461;
  long long rest = day % 1461;
  const long long year_in_cycle = rest >= 1095 ? 3 : rest / 365;
  rest -= 365 * year_in_cycle;
  const bool leap = year_in_cycle == 3;
  unsigned month = 1;
  for (;; ++month) {
    const unsigned length = lengths[month - 1] + (leap && month == 2 ? 1 : 0);
    if (rest < length) break;
    rest -= length;
  }
  return {cycle * 4 + year_in_cycle + 1, month, static_cast<unsigned>(rest + 1)};
}

// A date text stepped on by one day in place, by the calendar's own rules.
class DayText {
 public:
  DayText(Civil date, bool gregorian) : date_(date), gregorian_(gregorian) { render(); }
  const std::string& text() const { return text_; }
  void step() {
    static constexpr unsigned lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const long long y = date_.year;
    const bool leap = y % 4 == 0 && (!gregorian_ || y % 100 != 0 || y % 400 == 0);
    const unsigned length = lengths[date_.month - 1] + (leap && date_.month == 2 ? 1 : 0);
    if (++date_.day <= length) {
      text_[text_.size() - 2] = static_cast<char>('0' + date_.day / 10);
      text_[text_.size() - 1] = static_cast<char>('0' + date_.day % 10);
      return;
    }
    date_.day = 1;
    if (++date_.month > 12) {
      date_.month = 1;
      ++date_.year;
    }
    render();
  }

 private:
  void render() {
    char buffer[48];
    const char separator = gregorian_ ? '-' : '=';
    std::snprintf(buffer, sizeof buffer, "%04lld%c%02u%c%02u", date_.year, separator, date_.month,
                  separator, date_.day);
    text_ = buffer;
  }
  Civil date_;
  bool gregorian_;
  std::string text_;
};

// Days [first, last] of a calendar: each is written as the stepped text at
// its start, and that text reads back to its start, 86400 s after the last.
void sweep_days(bool gregorian, long long first, long long last) {
  DayText date(gregorian ? gregorian_from_day(first) : julian_from_day(first), gregorian);
  const Reader reader = gregorian ? read_gregorian : read_julian;
  U64 previous = static_cast<U64>(first) * 86400 - 86400;
  for (long long day = first; day <= last; ++day, date.step()) {
    const U64 start = static_cast<U64>(day) * 86400;
    const char* written = write_calendar({start, 0}, gregorian);
    ASSERT_EQ(std::strncmp(written, date.text().c_str(), date.text().size()), 0)
        << written << " is not " << date.text();
    ASSERT_STREQ(written + date.text().size(), "T00:00:00");
    Instant back;
    clear_range_error();
    ASSERT_EQ(reader(date.text().c_str(), back), read_done) << date.text();
    ASSERT_FALSE(range_error_raised()) << date.text();
    ASSERT_EQ(back.seconds - previous, 86400u) << date.text();
    previous = back.seconds;
  }
}

// Whether the instant is written as a Quadcent text that reads back to the
// start of the Quadcent second holding it, and that start writes the same text.
::testing::AssertionResult quadcent_reads_back(const Instant& instant) {
  char text[48];
  std::strcpy(text, write_quadcent(instant));
  Instant start;
  clear_range_error();
  if (read_quadcent(text, start) != read_done) return ::testing::AssertionFailure() << text;
  if (range_error_raised()) {  // only the second that began before the epoch
    return std::strcmp(text, "0000*12*31T02:03:16") == 0
               ? ::testing::AssertionSuccess()
               : ::testing::AssertionFailure() << text << " reads out of range";
  }
  const Int lag = as_count(instant) - as_count(start);
  if (lag < 0 || lag * 146000 >= Int{146097} << 32) {
    return ::testing::AssertionFailure() << text << " reads back to another Quadcent second";
  }
  if (std::strcmp(write_quadcent(start), text) != 0) {
    return ::testing::AssertionFailure() << text << " is written back as " << write_quadcent(start);
  }
  return ::testing::AssertionSuccess();
}

// The day count of a Gregorian date, by bisection over gregorian_from_day.
long long gregorian_day(long long year, unsigned month, unsigned day) {
  long long low = 0;
  long long high = last_day;
  while (low < high) {  // the first day whose date is not before the anchor
    const long long mid = low + (high - low) / 2;
    const Civil c = gregorian_from_day(mid);
    const bool before = c.year != year ? c.year < year : c.month != month ? c.month < month : c.day < day;
    if (before) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low;
}

class DaySweep : public testing::EngineTest, public ::testing::WithParamInterface<int> {
 protected:
  // The slice of [first, last] that this instance sweeps.
  static std::pair<long long, long long> slice(long long first, long long last) {
    const long long size = (last - first + 1 + slices - 1) / slices;
    const long long begin = first + GetParam() * size;
    return {begin, std::min(last, begin + size - 1)};
  }
};

TEST_P(DaySweep, GregorianToYear1000000) {
  const auto [first, last] = slice(0, gregorian_day(1000000, 1, 1));
  sweep_days(true, first, last);
}

TEST_P(DaySweep, JulianToYear1000000) {
  const auto [first, last] = slice(0, gregorian_day(1000000, 1, 1));
  sweep_days(false, first, last);
}

TEST_P(DaySweep, QuadcentToYear1000000) {
  const auto [first, last] = slice(0, gregorian_day(1000000, 1, 1));
  for (long long day = first; day <= last; ++day) {
    ASSERT_TRUE(quadcent_reads_back({static_cast<U64>(day) * 86400, 0}));
  }
}

INSTANTIATE_TEST_SUITE_P(Slices, DaySweep, ::testing::Range(0, slices));

using RangeEnd = testing::EngineTest;

TEST_F(RangeEnd, TheLastMillionDays) {
  const long long first = last_day - 999999;
  sweep_days(true, first, last_day);
  sweep_days(false, first, last_day);
  for (long long day = first; day <= last_day; ++day) {
    ASSERT_TRUE(quadcent_reads_back({static_cast<U64>(day) * 86400, 0}));
  }
  EXPECT_EQ(DayText(gregorian_from_day(last_day), true).text(), "584554049254-11-07");
  EXPECT_EQ(DayText(julian_from_day(last_day), false).text(), "584542046091=08=18");
}

// Every second of the days around the seams: every notation writes it and
// reads it back, the calendars and Unix time to the same second, the
// stardate and Quadcent to the start of the millionth or second holding it.
TEST_F(RangeEnd, EverySecondOfTheSeamDays) {
  struct Seam {
    const char* name;
    long long first_day;
    int days;
  };
  const Seam seams[] = {
      {"0000-12-30 and 0000-12-31", 0, 2},
      {"1969-12-31 to 1970-01-02", gregorian_day(1969, 12, 31), 3},
      {"2000-02-28 to 2000-03-01", gregorian_day(2000, 2, 28), 3},
      {"2100-02-28 and 2100-03-01", gregorian_day(2100, 2, 28), 2},
      {"the last two days", last_day - 1, 2},
  };
  apply_output_key("s6");
  for (const Seam& seam : seams) {
    SCOPED_TRACE(seam.name);
    for (long long day = seam.first_day; day < seam.first_day + seam.days; ++day) {
      const std::string gregorian = DayText(gregorian_from_day(day), true).text();
      const std::string julian = DayText(julian_from_day(day), false).text();
      for (std::uint32_t second = 0; second < 86400; ++second) {
        const U64 seconds = static_cast<U64>(day) * 86400 + second;
        if (seconds < static_cast<U64>(day) * 86400) break;  // past 2^64 - 1
        const Instant instant{seconds, 0x9E3779B9};  // any part of a second
        char clock[16];
        std::snprintf(clock, sizeof clock, "T%02u:%02u:%02u", second / 3600, second / 60 % 60,
                      second % 60);
        ASSERT_EQ(write_gregorian(instant), gregorian + clock);
        ASSERT_EQ(write_julian(instant), julian + clock);
        for (const Writer writer : {write_gregorian, write_julian, write_unix, write_unix_hex}) {
          Instant back;
          ASSERT_TRUE(read_input(writer(instant), back)) << writer(instant);
          ASSERT_EQ(back.seconds, seconds);
          ASSERT_EQ(back.fraction, 0u);
        }
        ASSERT_TRUE(quadcent_reads_back(instant));
        const std::string stardate = write_stardate(instant);
        Instant start;
        ASSERT_TRUE(read_input(stardate.c_str(), start)) << stardate;
        ASSERT_LE(as_count(start), as_count(instant)) << stardate;
        ASSERT_EQ(write_stardate(start), stardate);
        if (seconds == u64_all_ones) break;
      }
    }
  }
  apply_output_key("s2");
  EXPECT_TRUE(take_messages().empty());
}

}  // namespace
}  // namespace tessarin
