#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "engine_fixture.hpp"
#include "exact.hpp"
#include "tessarin/quadcent.hpp"

namespace tessarin {
namespace {

using testing::Int;
using testing::as_count;
using Quadcent = testing::EngineTest;


// Where a Quadcent second begins, in 2^-32 s rounded up, from the
// calendar's definition: year Y starts at 10161417600 + (Y - 323) * 31556952 s
// and a Quadcent second is 146097/146000 s.
Int reference_start(Int year, Int quadcent_second) {
  const Int year_start = 10161417600 + (year - 323) * 31556952;
  return testing::ceil_div((year_start * 146000 + quadcent_second * 146097) << 32, 146000);
}

Instant read_ok(const char* text) {
  Instant instant{1, 1};
  clear_range_error();
  EXPECT_EQ(read_quadcent(text, instant), read_done) << text;
  EXPECT_FALSE(range_error_raised()) << text;
  return instant;
}

TEST_F(Quadcent, KnownMoments) {
  struct {
    const char* text;
    U64 seconds;
    std::uint32_t fraction;
    const char* written;
  } const rows[] = {
      {"0323*01*01", 10161417600, 0, "0323*01*01T00:00:00"},
      {"2323*01*01", 73275321600, 0, "2323*01*01T00:00:00"},
      {"1923*01*01", 60652540800, 0, "1923*01*01T00:00:00"},
      {"2000*01*01", 63082426104, 0, "2000*01*01T00:00:00"},
      {"2000*1*1t0:0", 63082426104, 0, "2000*01*01T00:00:00"},
      {"0323*01*01T00:00:01", 10161417601, 2853506, "0323*01*01T00:00:01"},
      {"0322*12*31T23:59:59", 10161417598, 4292113791, "0322*12*31T23:59:59"},
      {"0001*01*01", 79056, 0, "0001*01*01T00:00:00"},
      {"0000*12*31T02:03:17", 0, 2197758300, "0000*12*31T02:03:17"},
      {"2000*02*28T23:59:59", 63087527089, 3268381860, "2000*02*28T23:59:59"},
      {"584554049254*11*08T07:37:13", 18446744073709551615u, 2053376797,
       "584554049254*11*08T07:37:13"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    const Instant instant = read_ok(row.text);
    EXPECT_EQ(instant.seconds, row.seconds);
    EXPECT_EQ(instant.fraction, row.fraction);
    EXPECT_STREQ(write_quadcent(instant), row.written);
  }
  EXPECT_EQ(take_messages(), testing::no_message());
}

TEST_F(Quadcent, WritingKnownInstants) {
  struct {
    U64 seconds;
    std::uint32_t fraction;
    const char* text;
  } const rows[] = {
      {63082454400, 0, "2000*01*01T07:51:17"},  // Gregorian 2000-01-01
      {62135769600, 0, "1970*01*01T14:27:01"},  // Gregorian 1970-01-01
      {79055, 4294967295, "0000*12*31T23:59:59"},
      {0, 0, "0000*12*31T02:03:16"},  // the epoch: that second began before it
      {18446744073709551615u, 4294967295, "584554049254*11*08T07:37:13"},
      {18446744073709551615u, 0, "584554049254*11*08T07:37:12"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    clear_range_error();
    EXPECT_STREQ(write_quadcent({row.seconds, row.fraction}), row.text);
    EXPECT_FALSE(range_error_raised());
  }
}

TEST_F(Quadcent, Errors) {
  for (const char* text : {"2000*02*29", "2000*02*30", "2000*04*31", "0000*02*29"}) {
    SCOPED_TRACE(text);
    Instant instant;
    EXPECT_EQ(read_quadcent(text, instant), read_rejected);
    EXPECT_EQ(take_messages(), testing::one_message("Error: day is out of range."));
  }
  for (const char* text : {"0000*12*31T02:03:16", "0000*01*01", "584554049254*11*08T07:37:14",
                           "584554049254*11*09", "18446744073709551616*1*1"}) {
    SCOPED_TRACE(text);
    Instant instant;
    clear_range_error();
    EXPECT_EQ(read_quadcent(text, instant), read_done);
    EXPECT_TRUE(range_error_raised());
  }
  Instant instant;
  EXPECT_EQ(read_quadcent("2000-01-01", instant), read_not_mine);
  EXPECT_EQ(read_quadcent("2000*01*01T25:00", instant), read_rejected);
  EXPECT_EQ(take_messages(), testing::one_message("Error: hour is out of range."));
}

constexpr int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// A Quadcent second of a year as its text, stepped on by hand in place.
class Moment {
 public:
  Moment(long long year, int month, int day, int hour, int minute, int second) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04lld*%02d*%02dT%02d:%02d:%02d", year, month, day,
                  hour, minute, second);
    text_ = buffer;
    time_ = text_.size() - 9;  // the "T"
  }

  const std::string& text() const { return text_; }

  Int of_year() const {  // [0, 31535999]
    int day_of_year = field(time_ - 2) - 1;
    for (int m = 1; m < field(time_ - 5); ++m) day_of_year += month_days[m - 1];
    return ((day_of_year * 24 + field(time_ + 1)) * 60 + field(time_ + 4)) * 60 + field(time_ + 7);
  }

  void step() {
    if (bump(time_ + 7, 60) || bump(time_ + 4, 60) || bump(time_ + 1, 24)) return;
    const int month = field(time_ - 5);
    if (field(time_ - 2) < month_days[month - 1]) {
      put(time_ - 2, field(time_ - 2) + 1);
      return;
    }
    put(time_ - 2, 1);
    put(time_ - 5, month + 1);  // a sweep never passes the end of its year
  }

 private:
  int field(std::size_t at) const { return (text_[at] - '0') * 10 + (text_[at + 1] - '0'); }
  void put(std::size_t at, int value) {
    text_[at] = static_cast<char>('0' + value / 10);
    text_[at + 1] = static_cast<char>('0' + value % 10);
  }
  // Adds one to the field; false, with the field back at 0, when it overflows.
  bool bump(std::size_t at, int limit) {
    const int value = field(at) + 1;
    put(at, value < limit ? value : 0);
    return value < limit;
  }

  std::string text_;
  std::size_t time_;
};

// Every Quadcent second of a year, from first to last, reads back to the
// start that the definition gives and writes back unchanged; the 2^-32 s
// before that start belongs to the second before.
void sweep_year(long long year, Moment moment, const std::string& last) {
  Int previous = -1;
  Int quadcent_second = moment.of_year();
  for (;; ++quadcent_second) {
    const char* text = moment.text().c_str();
    Instant instant;
    clear_range_error();
    ASSERT_EQ(read_quadcent(text, instant), read_done) << text;
    ASSERT_FALSE(range_error_raised()) << text;
    const Int start = as_count(instant);
    ASSERT_EQ(start, reference_start(year, quadcent_second)) << text;
    ASSERT_GT(start, previous) << text;
    ASSERT_STREQ(write_quadcent(instant), text);
    if (start > 0) {
      ASSERT_STRNE(write_quadcent(testing::from_count(start - 1)), text);
    }
    previous = start;
    if (moment.text() == last) break;
    moment.step();
  }
}

void sweep_year(long long year) {
  sweep_year(year, Moment(year, 1, 1, 0, 0, 0), Moment(year, 12, 31, 23, 59, 59).text());
}

TEST_F(Quadcent, EverySecondOfYear0FromTheEpoch) {
  sweep_year(0, Moment(0, 12, 31, 2, 3, 17), "0000*12*31T23:59:59");
}
TEST_F(Quadcent, EverySecondOfYear1) { sweep_year(1); }
TEST_F(Quadcent, EverySecondOfYear323) { sweep_year(323); }
TEST_F(Quadcent, EverySecondOfYear2026) { sweep_year(2026); }
TEST_F(Quadcent, EverySecondOfTheLastYear) {
  sweep_year(584554049254, Moment(584554049254, 1, 1, 0, 0, 0), "584554049254*11*08T07:37:13");
}

// Writing then reading any instant gives the start of its Quadcent second:
// never later, and less than one Quadcent second earlier.
TEST_F(Quadcent, InstantsWriteReadAndWriteAgain) {
  std::mt19937_64 random(146097);
  for (int i = 0; i < 300000; ++i) {
    const Instant instant{random() >> (random() % 64), static_cast<std::uint32_t>(random())};
    const char* written = write_quadcent(instant);
    const std::string text = written;
    Instant start;
    clear_range_error();
    ASSERT_EQ(read_quadcent(text.c_str(), start), read_done) << text;
    if (range_error_raised()) {
      // Only the Quadcent second that began before the epoch cannot be read.
      ASSERT_EQ(text, "0000*12*31T02:03:16");
      continue;
    }
    ASSERT_LE(as_count(start), as_count(instant)) << text;
    ASSERT_LT((as_count(instant) - as_count(start)) * 146000, Int{146097} << 32) << text;
    ASSERT_STREQ(write_quadcent(start), text.c_str());
  }
}

}  // namespace
}  // namespace tessarin
