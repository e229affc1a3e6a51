#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "engine_fixture.hpp"
#include "tessarin/julian_gregorian.hpp"

namespace tessarin {
namespace {

using Calendars = testing::EngineTest;
constexpr U64 last_day = u64_all_ones / 86400;  // 213503982334601

// Reads text with the flag clear and expects it read without a range error.
U64 read_ok(Reader reader, const char* text) {
  Instant instant{1, 1};
  clear_range_error();
  EXPECT_EQ(reader(text, instant), read_done) << text;
  EXPECT_FALSE(range_error_raised()) << text;
  EXPECT_EQ(instant.fraction, 0u) << text;
  return instant.seconds;
}

TEST_F(Calendars, KnownMoments) {
  struct {
    const char* text;
    U64 seconds;
    const char* gregorian;
    const char* julian;
  } const rows[] = {
      {"1970-01-01", 62135769600, "1970-01-01T00:00:00", "1969=12=19T00:00:00"},
      {"0000-12-30", 0, "0000-12-30T00:00:00", "0001=01=01T00:00:00"},
      {"0001=01=01", 0, "0000-12-30T00:00:00", "0001=01=01T00:00:00"},
      {"0000-12-31T23:59:59", 172799, "0000-12-31T23:59:59", "0001=01=02T23:59:59"},
      {"0001-01-01", 172800, "0001-01-01T00:00:00", "0001=01=03T00:00:00"},
      {"1900=02=29", 59932915200, "1900-03-13T00:00:00", "1900=02=29T00:00:00"},
      {"2000-02-29", 63087552000, "2000-02-29T00:00:00", "2000=02=16T00:00:00"},
      {"1582-10-15", 49916476800, "1582-10-15T00:00:00", "1582=10=05T00:00:00"},
      {"1582=10=05", 49916476800, "1582-10-15T00:00:00", "1582=10=05T00:00:00"},
      {"2000-01-01", 63082454400, "2000-01-01T00:00:00", "1999=12=19T00:00:00"},
      {"2000-01-01T12:30", 63082499400, "2000-01-01T12:30:00", "1999=12=19T12:30:00"},
      {"2000-1-1t5:7", 63082472820, "2000-01-01T05:07:00", "1999=12=19T05:07:00"},
      {"9999-12-31", 315537984000, "9999-12-31T00:00:00", "9999=10=19T00:00:00"},
      {"10000-01-01", 315538070400, "10000-01-01T00:00:00", "9999=10=20T00:00:00"},
      {"584554049254-11-07T07:00:15", 18446744073709551615u, "584554049254-11-07T07:00:15",
       "584542046091=08=18T07:00:15"},
      {"584542046091=08=18T07:00:15", 18446744073709551615u, "584554049254-11-07T07:00:15",
       "584542046091=08=18T07:00:15"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    const bool julian = std::string(row.text).find('=') != std::string::npos;
    const U64 seconds = read_ok(julian ? read_julian : read_gregorian, row.text);
    EXPECT_EQ(seconds, row.seconds);
    EXPECT_STREQ(write_gregorian({seconds, 0}), row.gregorian);
    EXPECT_STREQ(write_julian({seconds, 0}), row.julian);
  }
  EXPECT_EQ(read_ok(read_gregorian, "0400-02-29"), read_ok(read_julian, "0400=02=28"));
  EXPECT_EQ(read_ok(read_gregorian, "1582-10-14"), read_ok(read_julian, "1582=10=04"));
  EXPECT_EQ(take_messages(), testing::no_message());
}

TEST_F(Calendars, ImpossibleDaysShowOneMessage) {
  struct {
    Reader reader;
    const char* text;
  } const rows[] = {
      {read_gregorian, "1900-02-29"}, {read_gregorian, "2100-02-29"},
      {read_gregorian, "0100-02-29"}, {read_gregorian, "2001-02-29"},
      {read_gregorian, "2000-02-30"}, {read_gregorian, "2000-04-31"},
      {read_gregorian, "2000-06-31T12:00"}, {read_julian, "0000=02=30"},
      {read_julian, "1901=02=29"}, {read_julian, "2000=11=31"},
      // Before the range is looked at: an impossible day in a year far out of range.
      {read_gregorian, "99999999999999999999-02-30"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    Instant instant;
    EXPECT_EQ(row.reader(row.text, instant), read_rejected);
    EXPECT_EQ(take_messages(), testing::one_message("Error: day is out of range."));
  }
}

TEST_F(Calendars, MomentsOutsideTheRangeRaiseTheRangeError) {
  struct {
    Reader reader;
    const char* text;
  } const rows[] = {
      {read_gregorian, "0000-12-29T23:59:59"}, {read_gregorian, "0000-01-01"},
      {read_gregorian, "0000-02-29"},  // a leap day of year 0: past the day test, then out
      {read_julian, "0000=12=31"}, {read_julian, "0000=02=29"},
      {read_gregorian, "584554049254-11-07T07:00:16"}, {read_gregorian, "584554049254-11-08"},
      {read_julian, "584542046091=08=18T07:00:16"}, {read_gregorian, "584554049255-01-01"},
      {read_gregorian, "18446744073709551615-12-31"}, {read_julian, "18446744073709551616=1=1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    Instant instant;
    clear_range_error();
    EXPECT_EQ(row.reader(row.text, instant), read_done);
    EXPECT_TRUE(range_error_raised());
  }
  EXPECT_EQ(take_messages(), testing::no_message());
}

TEST_F(Calendars, WritersIgnoreTheFraction) {
  EXPECT_STREQ(write_gregorian({62135769600, 4294967295}), "1970-01-01T00:00:00");
  EXPECT_STREQ(write_julian({62135769599, 4294967295}), "1969=12=18T23:59:59");
}

// A civil date in either calendar, stepped one day at a time by rules
// written here, independent of the engine's day counts.
struct Date {
  U64 year;
  unsigned month, day;

  void step(bool gregorian) {
    static constexpr unsigned lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (!gregorian || year % 100 != 0 || year % 400 == 0);
    const unsigned length = month == 2 && leap ? 29 : lengths[month - 1];
    if (++day > length) {
      day = 1;
      if (++month > 12) {
        month = 1;
        ++year;
      }
    }
  }

  std::string text(bool gregorian) const {
    char buffer[48];
    const char separator = gregorian ? '-' : '=';
    std::snprintf(buffer, sizeof buffer, "%04llu%c%02u%c%02u", static_cast<unsigned long long>(year),
                  separator, month, separator, day);
    return buffer;
  }
};

// Walks days first..last from date, checking that each day is written as the
// stepped date (at the day's start and its last second) and read back.
void sweep(bool gregorian, U64 first, U64 last, Date date) {
  const Reader reader = gregorian ? read_gregorian : read_julian;
  for (U64 day = first;; ++day) {
    const std::string expected = date.text(gregorian);
    const Instant start{day * 86400, 0};
    ASSERT_EQ(write_calendar(start, gregorian), expected + "T00:00:00") << day;
    if (day < last_day) {  // the last day of the range ends at 07:00:15
      ASSERT_EQ(write_calendar({start.seconds + 86399, 0}, gregorian), expected + "T23:59:59");
    }
    Instant back;
    clear_range_error();
    ASSERT_EQ(reader(expected.c_str(), back), read_done) << expected;
    ASSERT_FALSE(range_error_raised()) << expected;
    ASSERT_EQ(back.seconds, start.seconds) << expected;
    if (day == last) break;
    date.step(gregorian);
  }
}

// Two whole 400-year cycles from the epoch, then the last cycle of the range,
// whose end is anchored at the last representable day.
TEST_F(Calendars, SweepFromTheEpoch) {
  sweep(true, 0, 2 * 146097, {0, 12, 30});
  sweep(false, 0, 2 * 146097, {1, 1, 1});
}

TEST_F(Calendars, SweepTheLastCycleOfTheRange) {
  const U64 first = last_day - 146097;
  Instant start{first * 86400, 0};
  // Start from the engine's own text, then check the walk lands on the known end.
  for (const bool gregorian : {true, false}) {
    SCOPED_TRACE(gregorian ? "Gregorian" : "Julian");
    Instant parsed;
    std::string text = write_calendar(start, gregorian);
    text.resize(text.find('T'));
    clear_range_error();
    ASSERT_EQ(read_calendar(text.c_str(), parsed, gregorian), read_done);
    Date date{};
    char separator;
    unsigned long long year;
    ASSERT_EQ(std::sscanf(text.c_str(), "%llu%c%u%c%u", &year, &separator, &date.month,
                          &separator, &date.day),
              5);
    date.year = year;
    sweep(gregorian, first, last_day, date);
    Date end = date;
    for (U64 day = first; day < last_day; ++day) end.step(gregorian);
    EXPECT_EQ(end.text(gregorian), gregorian ? "584554049254-11-07" : "584542046091=08=18");
  }
}

// std::chrono's civil calendar is the reference for every Gregorian day it
// can name, years -32767 to 32767 (those before 0000-12-30 out of our range).
TEST_F(Calendars, GregorianAgreesWithChrono) {
  using namespace std::chrono;
  const sys_days epoch = year{0} / December / 30;
  const sys_days last = year{32767} / December / 31;
  for (sys_days day = epoch; day <= last; day += days{1}) {
    const year_month_day civil{day};
    char expected[32];
    std::snprintf(expected, sizeof expected, "%04d-%02u-%02uT00:00:00", int{civil.year()},
                  unsigned{civil.month()}, unsigned{civil.day()});
    const U64 seconds = static_cast<U64>((day - epoch).count()) * 86400;
    ASSERT_STREQ(write_gregorian({seconds, 0}), expected);
    ASSERT_EQ(read_ok(read_gregorian, expected), seconds) << expected;
  }
}

// The Julian Day Number of a Julian calendar date (Tondering's algorithm),
// a formula unlike the engine's year count; the epoch is JDN 1721424.
long long julian_day_number(long long y, long long m, long long d) {
  const long long a = (14 - m) / 12;
  const long long yy = y + 4800 - a;
  const long long mm = m + 12 * a - 3;
  return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - 32083;
}

TEST_F(Calendars, JulianAgreesWithTheJulianDayNumber) {
  std::mt19937_64 random(1582);
  for (int i = 0; i < 200000; ++i) {
    const long long y = 1 + static_cast<long long>(random() % 2000000);
    const unsigned m = 1 + static_cast<unsigned>(random() % 12);
    const unsigned d = 1 + static_cast<unsigned>(random() % 28);
    char text[40];
    std::snprintf(text, sizeof text, "%lld=%u=%u", y, m, d);
    const auto day = static_cast<U64>(julian_day_number(y, m, d) - 1721424);
    ASSERT_EQ(read_ok(read_julian, text), day * 86400) << text;
  }
}

// Any instant, written and read back, gives its whole second.
TEST_F(Calendars, RoundTripOverTheWholeRange) {
  std::mt19937_64 random(2000);
  for (int i = 0; i < 200000; ++i) {
    const Instant instant{random() >> (random() % 64), static_cast<std::uint32_t>(random())};
    for (const bool gregorian : {true, false}) {
      ASSERT_EQ(read_ok(gregorian ? read_gregorian : read_julian,
                        write_calendar(instant, gregorian)),
                instant.seconds);
    }
  }
}

}  // namespace
}  // namespace tessarin
