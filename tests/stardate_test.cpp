/*
 * Checks the stardate writer and reader against tables of known values and a second, exact
 * calculation. The reference turns a stardate into a count of 2^-32 s, rounded up, and a count
 * into text, rounded down; that pairing makes the round trips exact. The output precision and the
 * range-error flag outlive a call, so helpers and loops set or clear them before relying on them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <random>
#include <string>

#include "engine_fixture.hpp"
#include "exact.hpp"
#include "tessarin/stardate.hpp"

namespace tessarin {
namespace {

using testing::Int;
using testing::as_count;
using testing::ceil_div;
using testing::floor_div;
using testing::from_count;
using testing::one_second;

// ------------------------------------------------------------ the reference
//
// The stardate scale as a table of stretches, in exact rational arithmetic:
// a stretch starts at a second and counts units of a fixed length from a
// first unit. Nothing here follows the engine's steps.

struct Stretch {
  Int start;          // seconds since the reckoning epoch
  Int first_unit;     // units counted from [0]0000 (from [19]0000 in issue 19-20)
  Int unit_num, unit_den;  // unit length in seconds, as a fraction
};

constexpr Int early_epoch = 68195001600;
// The early scale ends exactly here: 72037036800 + 7166 * 172800 = 73275321600, which makes
// [20]5005 the last unit of issue 20.
constexpr Int late_epoch = 73275321600;
constexpr Int late_issue = 3155695200;


// The moment that a stardate names, in 2^-32 s rounded up; nullopt when it
// lies outside the Instant's range (or is the issue "-0").
std::optional<Int> reference_read(bool negative, Int issue, Int units, Int millionths) {
  if (negative && issue == 0) return std::nullopt;
  Int num;  // the moment in seconds is num / den
  Int den;
  // Units are not checked against the issue's length, so callers must pass legal ones, at most
  // 5005 in issue 20.
  if (!negative && issue >= 21) {
    // A late unit is 31556.952 s: its millionth is 31556952 / 10^9 s.
    den = 1000000000;
    num = (late_epoch + (issue - 21) * late_issue) * den + (units * 1000000 + millionths) * 31556952;
  } else {
    // Units count forward even in a negative issue: [-1]9999 is -10000 + 9999 = -1, the unit just
    // before [0]0000.
    const Int position = (negative ? -issue : issue) * 10000 + units;  // whole units from [0]0000
    den = 1000000;
    if (negative || position < 197340) {  // uniform: 17280 s
      num = early_epoch * den + (position * 1000000 + millionths) * 17280;
    } else if (position < 197840) {  // ten-day units from [19]7340
      num = 71605036800 * den + ((position - 197340) * 1000000 + millionths) * 864000;
    } else {  // two-day units from [19]7840, on into issue 20
      num = 72037036800 * den + ((position - 197840) * 1000000 + millionths) * 172800;
    }
  }
  // Rounding up gives the first count inside the named millionth. [0]0000.000001 is 0.01728 s or
  // 74217034.87 counts; count 74217034 still belongs to .000000, so the result is 74217035. Near
  // the top of the range the product approaches 2^126, which leaves little room for a larger den
  // in 128 bits.
  const Int instant = ceil_div(num * one_second, den);
  if (instant < 0 || instant >= (Int{1} << 96)) return std::nullopt;
  return instant;
}

// The stardate of an instant at a precision, rounded down, as text.
std::string reference_write(Int instant, int precision) {
  char text[64];
  Int issue;
  Int units;
  Int millionths;
  int unit_digits = 4;
  const char* sign = "";
  if (instant >= late_epoch * one_second) {
    const Int into = instant - late_epoch * one_second;
    issue = 21 + into / (late_issue * one_second);
    const Int in_issue = into % (late_issue * one_second);
    // A late millionth lasts 31556952 / 10^9 s. Nothing is negative in this branch, so plain
    // division rounds down.
    const Int elapsed = in_issue * 1000000000 / (Int{31556952} * one_second);  // millionths
    units = elapsed / 1000000;
    millionths = elapsed % 1000000;
    unit_digits = 5;
  } else {
    // Units of the stretch the instant falls into.
    static const Stretch stretches[] = {
        {72037036800, 197840, 172800, 1},
        {71605036800, 197340, 864000, 1},
        {0, 0, 17280, 1},  // uniform, from [0]0000 backwards and forwards
    };
    // The table runs from the latest start to the earliest, so the first match is the right
    // stretch, and the entry starting at 0 ends the walk.
    const Stretch* stretch = stretches;
    while (instant < stretch->start * one_second) ++stretch;
    // The uniform stretch begins at second 0 but counts from early_epoch, so elapsed is negative
    // before [0]0000.
    const Int origin = stretch->start == 0 ? early_epoch : stretch->start;
    const Int elapsed =
        floor_div((instant - origin * one_second) * 1000000, stretch->unit_num * one_second);
    const Int position = stretch->first_unit * 1000000 + elapsed;  // millionths from [0]0000
    // Rounding toward minus infinity keeps units and millionths from going negative. One second
    // before [0]0000, elapsed is -57.87 rounded down to -58, so whole is -1, millionths 999942,
    // issue -1 and units 9999: [-1]9999.999942.
    const Int whole = floor_div(position, 1000000);
    millionths = position - whole * 1000000;
    issue = floor_div(whole, 10000);
    units = whole - issue * 10000;
    if (issue < 0) {
      sign = "-";
      issue = -issue;
    }
  }
  std::snprintf(text, sizeof text, "[%s%llu]%0*llu", sign, static_cast<unsigned long long>(issue),
                unit_digits, static_cast<unsigned long long>(units));
  std::string result = text;
  if (precision > 0) {
    std::snprintf(text, sizeof text, ".%06llu", static_cast<unsigned long long>(millionths));
    // Cutting the six digits keeps the value rounded down, where formatting fewer digits could
    // round .999999 up. The extra character is the point.
    result += std::string(text).substr(0, static_cast<std::size_t>(precision) + 1);
  }
  return result;
}


class Stardates : public testing::EngineTest {
 protected:
  // write_at leaves the output precision changed, and later tests would inherit it.
  void TearDown() override {
    apply_output_key("s2");
    EngineTest::TearDown();
  }
  // The precision must be a single digit, since it becomes one character of the key. The returned
  // string is a copy, so a later write cannot change it.
  static std::string write_at(const Instant& instant, int precision) {
    const char key[] = {'s', static_cast<char>('0' + precision), '\0'};
    apply_output_key(key);
    return write_stardate(instant);
  }
  // Reads text expecting success without a range error.
  Instant read_ok(const std::string& text) {
    // Nonzero starting values expose a reader that reports success without storing a result, even
    // where 0 is expected.
    Instant instant{12345, 678};
    clear_range_error();
    EXPECT_EQ(read_stardate(text.c_str(), instant), read_done) << text;
    EXPECT_FALSE(range_error_raised()) << text;
    return instant;
  }
};

// ------------------------------------------------------------ writing

TEST_F(Stardates, WritingKnownMoments) {
  // Rows one second before a seam pin the unit length there: a second is 57.87 millionths of a
  // 17280 s unit, hence .999942, but 1.16 millionths of a ten-day unit, hence .999998.
  struct {
    U64 seconds;
    std::uint32_t fraction;
    int precision;
    const char* text;
  } const rows[] = {
      {0, 0, 4, "[-395]3530.0000"},
      {0, 0, 6, "[-395]3530.000000"},
      {62135769600, 0, 4, "[-36]9350.0000"},
      {68022201600, 0, 4, "[-1]0000.0000"},
      {68195001599, 0, 4, "[-1]9999.9999"},
      {68195001599, 0, 6, "[-1]9999.999942"},
      {68195001600, 0, 4, "[0]0000.0000"},
      {68195010240, 0, 0, "[0]0000"},
      {68195010240, 0, 2, "[0]0000.50"},
      {68195018879, 4294967295, 4, "[0]0000.9999"},
      {68195018879, 4294967295, 6, "[0]0000.999999"},  // cut, never "[0]0001"
      {71605036799, 0, 4, "[19]7339.9999"},
      {71605036800, 0, 4, "[19]7340.0000"},
      {71605468800, 0, 4, "[19]7340.5000"},
      {72037036799, 0, 6, "[19]7839.999998"},
      {72037036800, 0, 4, "[19]7840.0000"},
      {72410284799, 0, 6, "[19]9999.999994"},
      {72410284800, 0, 4, "[20]0000.0000"},
      {73275321599, 4294967295, 4, "[20]5005.9999"},
      {73275321599, 4294967295, 6, "[20]5005.999999"},
      {73275321600, 0, 4, "[21]00000.0000"},
      {76431016799, 0, 6, "[21]99999.999968"},
      {76431016800, 0, 4, "[22]00000.0000"},
      {18446744073709551615u, 4294967295, 4, "[5845540490]31852.9247"},
      {18446744073709551615u, 4294967295, 6, "[5845540490]31852.924705"},
      {18446744073709551615u, 4294967295, 0, "[5845540490]31852"},
      {18446744073709551615u, 4294967295, 1, "[5845540490]31852.9"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    clear_range_error();
    EXPECT_EQ(write_at({row.seconds, row.fraction}, row.precision), row.text);
    EXPECT_FALSE(range_error_raised());
  }
}

TEST_F(Stardates, TheLateWriterHasItsOwnBuffer) {
  apply_output_key("s4");
  // Both pointers are compared only after the second call; with a shared buffer, late would show
  // the early text.
  const char* late = write_late_stardate({late_stardate_epoch, 0});
  const char* early = write_stardate({stardate_epoch, 0});
  EXPECT_STREQ(late, "[21]00000.0000");
  EXPECT_STREQ(early, "[0]0000.0000");
}

// Instants over the whole range, at every precision, against the reference.
TEST_F(Stardates, WritingAgreesWithTheReference) {
  std::mt19937_64 random(2162);
  const U64 focus[] = {0, 62135769600, 68195001600, 71605036800, 72037036800,
                       72410284800, 73275321600, 76431016800, u64_all_ones};
  for (int i = 0; i < 300000; ++i) {
    U64 seconds;
    switch (i % 3) {
      case 0: seconds = random(); break;
      case 1: seconds = random() % 80000000000; break;  // the early scale and 1970
      // Lands within 1000 s of a seam or an end of the range. Near 0 and u64_all_ones the unsigned
      // sum may wrap to the other end, which is still a valid instant.
      default: seconds = focus[random() % 9] + random() % 2000 - 1000; break;
    }
    const Instant instant{seconds, static_cast<std::uint32_t>(random())};
    const int precision = static_cast<int>(random() % 7);
    ASSERT_EQ(write_at(instant, precision), reference_write(as_count(instant), precision))
        << seconds << " + " << instant.fraction << " at " << precision;
  }
}

// ------------------------------------------------------------ reading

TEST_F(Stardates, ReadingKnownStardates) {
  // Moments between two counts read as the later one: [21]00001 begins 31556.952 s into its issue,
  // and .952 s is 4088808865.8 counts, stored as 4088808866.
  struct {
    const char* text;
    U64 seconds;
    std::uint32_t fraction;
  } const rows[] = {
      {"[0]0000", 68195001600, 0},
      {"[0]0", 68195001600, 0},
      {"[00]00000", 68195001600, 0},
      {"[0]0000.5", 68195010240, 0},
      {"[0]0000.000001", 68195001600, 74217035},
      {"[19]7339.99", 71605036627, 858993460},
      {"[19]7340", 71605036800, 0},
      {"[19]7340.", 71605036800, 0},
      {"[19]7340.5", 71605468800, 0},
      {"[19]7340.000001", 71605036800, 3710851744},
      {"[19]7840", 72037036800, 0},
      {"[19]7840.000001", 72037036800, 742170349},
      {"[20]0000", 72410284800, 0},
      {"[20]5005", 73275148800, 0},
      {"[00020]5005", 73275148800, 0},
      {"[20]5005.999999", 73275321599, 3552796948},
      {"[20]5005.9999999", 73275321599, 3552796948},  // the seventh digit is dropped
      {"[21]00000", 73275321600, 0},
      {"[21]0", 73275321600, 0},
      {"[21]00000.000001", 73275321600, 135536077},
      {"[21]00001", 73275353156, 4088808866},
      {"[21]5", 73275479384, 3264175145},
      {"[22]00000", 76431016800, 0},
      {"[-1]0000", 68022201600, 0},
      {"[-00001]0000", 68022201600, 0},
      {"[-1]9999.999999", 68195001599, 4220750262},
      {"[-19]7340", 65038636800, 0},  // a negative issue is uniform throughout
      {"[-395]3530", 0, 0},
      {"[5845540490]31852.924705", 18446744073709551615u, 4188877997},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    const Instant instant = read_ok(row.text);
    EXPECT_EQ(instant.seconds, row.seconds);
    EXPECT_EQ(instant.fraction, row.fraction);
  }
  EXPECT_EQ(as_count(read_ok("[19]7340.1234567")), as_count(read_ok("[19]7340.123456")));
  EXPECT_EQ(take_messages(), testing::no_message());
}

TEST_F(Stardates, NumbersTooLargeShowOneMessage) {
  // Issue 20 stops at 5005, other early issues at 9999 and late ones at 99999. 4294967296 and
  // 18446744073709551616 are 2^32 and 2^64, which would wrap to 0 in integers of those widths and
  // then look legal.
  const char* const texts[] = {
      "[20]5006", "[19]10000", "[-1]10000", "[21]100000", "[19]99999", "[9]4294967296",
      "[18446744073709551616]0", "[0]10000", "[-395]10000", "[5845540490]100000",
      "[19]10000x",  // sizes are judged before the rest of the text
      "[21]4294967296.5", "[-18446744073709551616]0",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    Instant instant;
    EXPECT_EQ(read_stardate(text, instant), read_rejected);
    EXPECT_EQ(take_messages(), testing::one_message("Error: integer part is out of range."));
  }
}

TEST_F(Stardates, OutsideTheRangeIsReadWithTheRangeError) {
  // These are well formed, so the result is still read_done and only the flag tells that the
  // moment does not fit. [-395]3529.999999 and [5845540490]31852.924706 lie one millionth beyond
  // either end. Issue -0 belongs here too and is not read as issue 0.
  for (const char* text : {"[-395]3529", "[-395]3529.999999", "[-396]0000", "[-0]5000",
                           "[-0]0000", "[5845540490]31852.924706", "[5845540491]00000",
                           "[18446744073709551615]00000", "[-18446744073709551615]0000"}) {
    SCOPED_TRACE(text);
    Instant instant;
    clear_range_error();
    EXPECT_EQ(read_stardate(text, instant), read_done);
    EXPECT_TRUE(range_error_raised());
  }
  EXPECT_EQ(take_messages(), testing::no_message());
}

TEST_F(Stardates, OtherTextsAreNotMine) {
  // An oversized issue followed by x is not a stardate, while the same issue followed by a unit
  // digit is rejected with a message, so size counts only once units have begun. The bytes above
  // 127 are negative where char is signed and must not pass as digits.
  const char* const texts[] = {
      "[1a]5", "[19]7a40", "[19]7340 ", "[19]7340.x", "[19]7340..5", "[19]7340.5.", "[19]",
      "19]7340", "", " [19]7340", "[]5", "[-]5", "[+19]7340", "[--1]0000", "[19 ]7340",
      "[19].5", "[20]-5", "[18446744073709551616]x", "[19]7340\xb9", "[\xb9]7340", "U0",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    Instant instant;
    EXPECT_EQ(read_stardate(text, instant), read_not_mine);
  }
  EXPECT_EQ(take_messages(), testing::no_message());
}

// Random and boundary stardates against the reference's exact reading.
TEST_F(Stardates, ReadingAgreesWithTheReference) {
  std::mt19937_64 random(2323);
  for (int i = 0; i < 300000; ++i) {
    const bool negative = random() % 4 == 0;
    Int issue;
    // The cases aim at the seams, at the epoch's surroundings near issue -395, at the whole range,
    // and at its last issues, of which 5845540491 is already past the end.
    switch (random() % 4) {
      case 0: issue = static_cast<Int>(random() % 23); break;
      case 1: issue = static_cast<Int>(random() % 400); break;
      case 2: issue = static_cast<Int>(random() % 5845540492); break;
      default: issue = 5845540488 + static_cast<Int>(random() % 4); break;
    }
    const bool late = !negative && issue >= 21;
    // Keeping units legal for the issue rules out read_rejected, leaving only the question of
    // range.
    const Int limit = late ? 99999 : (!negative && issue == 20) ? 5005 : 9999;
    const Int units = static_cast<Int>(random() % static_cast<U64>(limit + 1));
    const Int millionths = static_cast<Int>(random() % 1000000);
    char text[64];
    std::snprintf(text, sizeof text, "[%s%llu]%llu.%06llu", negative ? "-" : "",
                  static_cast<unsigned long long>(issue), static_cast<unsigned long long>(units),
                  static_cast<unsigned long long>(millionths));
    Instant instant;
    clear_range_error();
    ASSERT_EQ(read_stardate(text, instant), read_done) << text;
    const std::optional<Int> expected = reference_read(negative, issue, units, millionths);
    ASSERT_EQ(range_error_raised(), !expected.has_value()) << text;
    if (expected) {
      ASSERT_EQ(as_count(instant), *expected) << text;
    }
  }
}

// ------------------------------------------------------------ round trips

// The text cut to p fraction digits (p = 0: no point either).
std::string cut(const std::string& six_digits, int p) {
  // For [0]0000.123456, 14 characters long, p = 2 keeps 10 and gives [0]0000.12, while p = 0 keeps
  // 7 and drops the point as well.
  return six_digits.substr(0, six_digits.size() - 6 + static_cast<std::size_t>(p) - (p == 0));
}

// Every stardate with six fraction digits in a window around each seam of
// the scale reads and writes back to the same text, and so does each cut to
// fewer digits.
TEST_F(Stardates, StardatesReadAndWriteBackAcrossEverySeam) {
  constexpr Int million = 1000000;
  // A centred window takes 0.02 units on each side of its seam. Windows at the ends of the range
  // start or stop exactly there, since one step further would raise the range error. The step from
  // issue 20 to 21 needs two windows because the numbering changes.
  constexpr Int window = 40000;
  struct {
    const char* name;
    Int first;  // millionths of a unit from [0]0000, or from [0]00000 when late
    bool late;
  } const seams[] = {
      {"from the reckoning epoch", (-3950000 + 3530) * million, false},
      {"[-2] to [-1]", -10000 * million - window / 2, false},
      {"[-1] to [0]", -window / 2, false},
      {"[19]7340", 197340 * million - window / 2, false},
      {"[19]7840", 197840 * million - window / 2, false},
      {"[19] to [20]", 200000 * million - window / 2, false},
      {"up to [20]5005.999999", 205006 * million - window, false},
      {"from [21]00000", Int{21} * 100000 * million, true},
      {"[21]99999 to [22]", Int{22} * 100000 * million - window / 2, true},
      {"up to the last stardate", Int{5845540490} * 100000 * million + 31852924705 + 1 - window,
       true},
  };
  for (const auto& seam : seams) {
    SCOPED_TRACE(seam.name);
    for (Int position = seam.first; position < seam.first + window; ++position) {
      // Positions can be negative: -20000 gives whole -1, issue -1, units 9999 and fraction
      // 980000, the text [-1]9999.980000.
      const Int whole = floor_div(position, million);
      const Int units_per_issue = seam.late ? 100000 : 10000;
      const Int issue = floor_div(whole, units_per_issue);
      char text[64];
      std::snprintf(text, sizeof text, "[%s%llu]%0*llu.%06llu", issue < 0 ? "-" : "",
                    static_cast<unsigned long long>(issue < 0 ? -issue : issue), seam.late ? 5 : 4,
                    static_cast<unsigned long long>(whole - issue * units_per_issue),
                    static_cast<unsigned long long>(position - whole * million));
      ASSERT_EQ(write_at(read_ok(text), 6), text);
      // Successive positions cycle through precisions 0 to 5, one cut each. The % operator alone
      // would give negative precisions for negative positions.
      const auto precision = static_cast<int>(position - floor_div(position, 6) * 6);
      ASSERT_EQ(write_at(read_ok(cut(text, precision)), precision), cut(text, precision));
    }
  }
}

// Writing then reading gives the start of the instant's millionth: never
// later than the instant, and the 2^-32 s before it is another millionth.
TEST_F(Stardates, InstantsWriteReadAndWriteAgain) {
  std::mt19937_64 random(1234);
  const U64 ends[] = {0, 1, u64_all_ones, u64_all_ones - 1};
  for (int i = 0; i < 200000; ++i) {
    // Four instants at the ends of the range come first. After them the shift spreads seconds over
    // many magnitudes, as unshifted values would nearly all be late.
    const Instant instant = i < 4 ? Instant{ends[i], i % 2 == 0 ? 0u : 4294967295u}
                                  : Instant{random() >> (random() % 64),
                                            static_cast<std::uint32_t>(random())};
    const std::string text = write_at(instant, 6);
    // Even instant 0 must read back without a range error: the epoch is exactly the start of
    // [-395]3530.000000, so no millionth straddles it.
    const Instant start = read_ok(text);
    ASSERT_LE(as_count(start), as_count(instant)) << text;
    ASSERT_EQ(write_at(start, 6), text);
    if (as_count(start) > 0) {
      ASSERT_NE(write_at(from_count(as_count(start) - 1), 6), text);
    }
  }
}

}  // namespace
}  // namespace tessarin
