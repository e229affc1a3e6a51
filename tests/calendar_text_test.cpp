/*
 * Checks the reading and writing of calendar texts: the general parse, the quick reading of the
 * full form, the formatter, the split of a day number into month and day, and the leap year rules.
 * The parse is judged by three things together: its answer (done, not mine or rejected), the range
 * error flag, and the messages it shows. Flag and messages are state outside the parse's result,
 * so the tests take the messages and read the flag after the calls they belong to. The general
 * parse, pinned down by tables of rows, then serves as the reference for the full form on random
 * texts.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "engine_fixture.hpp"
#include "tessarin/calendar_text.hpp"

namespace tessarin {
namespace {

using CalendarText = testing::EngineTest;

// Leading zeros are allowed in any number, so "00023" is hour 23, and both the time and its
// seconds may be left out. The largest year here is 2^64 - 1, the last that fits.
TEST_F(CalendarText, WellFormedTextsGiveTheirFields) {
  struct {
    const char* text;
    char separator;
    CalendarFields fields;
  } const rows[] = {
      {"2000-01-01", '-', {2000, 1, 1, 0, 0, 0}},
      {"2000-1-1t5:7", '-', {2000, 1, 1, 5, 7, 0}},
      {"00002000-001-0001T00023:0059:00000", '-', {2000, 1, 1, 23, 59, 0}},
      {"2000-02-31", '-', {2000, 2, 31, 0, 0, 0}},  // the calendar checks February
      {"2000=01=01", '=', {2000, 1, 1, 0, 0, 0}},
      {"0*12*31T23:59:59", '*', {0, 12, 31, 23, 59, 59}},
      {"18446744073709551615-1-1", '-', {18446744073709551615u, 1, 1, 0, 0, 0}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    // The nines make a field that the parse leaves unwritten visible: for "2000-01-01" the hour,
    // minute and second must come back as 0, not 9.
    CalendarFields fields{9, 9, 9, 9, 9, 9};
    ASSERT_EQ(parse_calendar_text(fields, row.text, row.separator), read_done);
    EXPECT_FALSE(range_error_raised());
    EXPECT_EQ(fields.year, row.fields.year);
    EXPECT_EQ(fields.month, row.fields.month);
    EXPECT_EQ(fields.day, row.fields.day);
    EXPECT_EQ(fields.hour, row.fields.hour);
    EXPECT_EQ(fields.minute, row.fields.minute);
    EXPECT_EQ(fields.second, row.fields.second);
  }
  EXPECT_EQ(take_messages(), testing::no_message());
}

// The year's overflow is handed on as the range error; the fields are still read.
TEST_F(CalendarText, AnOverflowingYearIsReadWithTheRangeError) {
  CalendarFields fields;
  EXPECT_EQ(parse_calendar_text(fields, "18446744073709551616-1-1", '-'), read_done);
  EXPECT_TRUE(range_error_raised());
  // The text's year is 2^64, one more than 64 bits hold, so it wraps to 0.
  EXPECT_EQ(fields.year, 0u);
  EXPECT_EQ(fields.month, 1u);
  // The flag states the year alone: a stale raised flag does not survive.
  raise_range_error();
  EXPECT_EQ(parse_calendar_text(fields, "2000-1-1", '-'), read_done);
  EXPECT_FALSE(range_error_raised());
  EXPECT_EQ(take_messages(), testing::no_message());
}

// Without three numbers parted by the requested separator a text is declined silently, with no
// message.
TEST_F(CalendarText, TextsOfAnotherFormAreNotMine) {
  // The first byte of "\xb2" "000-01-01" is a literal of its own because a hex escape takes in
  // every hex digit that follows it; written as one, the zeros would join the escape.
  const char* const texts[] = {
      "2000", "2000-01", "2000-01-", "2000--01-01", "-2000-01-01", " 2000-01-01", "",
      "2000=01-01", "2000-01=01", "U2000-01-01", "2000-0x1-01", ("\xb2" "000-01-01"),
      "2000-\xb9-01",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    CalendarFields fields;
    EXPECT_EQ(parse_calendar_text(fields, text, '-'), read_not_mine);
  }
  CalendarFields fields;
  // Using one separator throughout is not enough; it must be the one the caller asked for.
  EXPECT_EQ(parse_calendar_text(fields, "2000=01=01", '-'), read_not_mine);
  EXPECT_EQ(parse_calendar_text(fields, "2000-01-01", '*'), read_not_mine);
  EXPECT_EQ(take_messages(), testing::no_message());
}

// Once a whole date has been read, the text is claimed and each fault rejects it: a blank after
// the date is an error, while one before it makes the text not mine. Ranges are checked from month
// down to second and the first fault wins, so "T24:60:60" names the hour. Numbers such as
// 4294967296, which is 2^32 and would wrap to 0 in 32 bits, must be refused too.
TEST_F(CalendarText, FaultsAfterTheDateShowOneMessage) {
  struct {
    const char* text;
    const char* message;
  } const rows[] = {
      {"2000-01-01T", "Error: malformed time of day."},
      {"2000-01-01T12", "Error: malformed time of day."},
      {"2000-01-01T12:", "Error: malformed time of day."},
      {"2000-01-01T12:30:", "Error: malformed time of day."},
      {"2000-01-01T:30", "Error: malformed time of day."},
      {"2000-01-01TT1:2", "Error: malformed time of day."},
      {"2000-01-01T 1:2", "Error: malformed time of day."},
      {"2000-01-01T1:2:3:4", "Error: malformed time of day."},
      {"2000-01-01T12:30:00Z", "Error: malformed time of day."},
      {"2000-01-01T12:30Z", "Error: malformed time of day."},
      {"2000-01-01 ", "Error: malformed time of day."},
      {"2000-01-01-01", "Error: malformed time of day."},
      {"2000-01-01\xd4", "Error: malformed time of day."},
      // Form before ranges: a malformed time with an impossible month.
      {"2000-13-01T1", "Error: malformed time of day."},
      {"2000-00-10", "Error: month is out of range."},
      {"2000-13-10", "Error: month is out of range."},
      {"2000-4294967297-01", "Error: month is out of range."},  // wraps to 1, still refused
      {"2000-13-32", "Error: month is out of range."},          // month before day
      {"2000-02-32", "Error: day is out of range."},
      {"2000-02-00", "Error: day is out of range."},
      {"2000-02-4294967297", "Error: day is out of range."},
      {"2000-01-01T24:00", "Error: hour is out of range."},
      {"2000-01-01T4294967296:00", "Error: hour is out of range."},
      {"2000-01-01T23:60", "Error: minute is out of range."},
      {"2000-01-01T23:4294967296", "Error: minute is out of range."},
      {"2000-01-01T23:59:60", leap_second_message},
      {"2000-01-01T23:59:61", "Error: second is out of range."},
      {"2000-01-01T23:59:4294967296", "Error: second is out of range."},
      {"2000-01-01T24:60:60", "Error: hour is out of range."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    CalendarFields fields;
    EXPECT_EQ(parse_calendar_text(fields, row.text, '-'), read_rejected);
    EXPECT_EQ(take_messages(), testing::one_message(row.message));
  }
}

TEST_F(CalendarText, Formatting) {
  struct {
    char separator;
    bool gregorian;
    // The leap rule is applied to this number, and a carry advances it along with the year. In the
    // 1999 row, day 365 + 59 leaves day 59 of the next year and 399 becomes 400, a leap year,
    // hence 29 February.
    std::uint32_t remainder;
    U64 year;
    // Both count from 0: day 59 follows the 31 + 28 days of January and an ordinary February, and
    // second 3661 is 01:01:01.
    std::uint32_t day_of_year, second_of_day;
    const char* text;
  } const rows[] = {
      {'-', true, 0, 2000, 59, 0, "2000-02-29T00:00:00"},
      {'-', true, 0, 2000, 366, 0, "2001-01-01T00:00:00"},         // carried out of a leap year
      {'-', true, 399, 1999, 365 + 59, 0, "2000-02-29T00:00:00"},  // 2000 judged as 2000
      {'-', true, 300, 2100, 59, 0, "2100-03-01T00:00:00"},
      {'=', false, 300, 2100, 59, 0, "2100=02=29T00:00:00"},
      {'-', true, 99, 2099, 365 + 365, 0, "2101-01-01T00:00:00"},  // two carries
      {'*', false, 1, 5, 0, 3661, "0005*01*01T01:01:01"},
      {'*', false, 1, 0, 0, 0, "0000*01*01T00:00:00"},
      {'*', false, 1, 12345, 364, 86399, "12345*12*31T23:59:59"},
      {'-', true, 15, 18446744073709551615u, 0, 0, "18446744073709551615-01-01T00:00:00"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_STREQ(format_calendar_text(row.separator, row.gregorian, row.remainder, row.year,
                                      row.day_of_year, row.second_of_day),
                 row.text);
  }
}

auto as_tuple(const CalendarFields& fields) {
  return std::tuple(fields.year, fields.month, fields.day, fields.hour, fields.minute,
                    fields.second);
}

// The full form "yyyy-mm-ddThh:mm:ss" is taken in a few loads; every text
// it takes must come out exactly as the general parse has it, and every
// text of that shape that the general parse takes it must take too. Texts
// near the form, with one or two bytes changed anywhere, and fields near
// and beyond their limits.
TEST_F(CalendarText, TheFullFormAnswersAsTheGeneralParse) {
  // The fixed seed gives the same sequence of draws in each run, so a failure can be repeated.
  std::mt19937_64 random(1582);
  const char bytes[] = {'0', '1', '2', '3', '5', '6', '9', '-', '=', '*', 'T', 't',
                        ':', '/', ' ', 'S', '\xB3', '\x80', '@', '\x01'};
  int fast = 0;
  for (int i = 0; i < 300000; ++i) {
    // The form is 19 characters, plus the terminating zero.
    char text[20];
    // Each draw runs from 0 to a little past its field's limit, such as months 0 to 13, yet stays
    // within the field's width, so the length is always 19.
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u",
                  static_cast<unsigned>(random() % 10000), static_cast<unsigned>(random() % 14),
                  static_cast<unsigned>(random() % 33), static_cast<unsigned>(random() % 26),
                  static_cast<unsigned>(random() % 62), static_cast<unsigned>(random() % 62));
    // The count, 0 to 2, is drawn once. Only the first 19 bytes are changed and no replacement is
    // zero, so the terminator and the length stay as they were.
    for (auto changes = random() % 3; changes > 0; --changes) {
      text[random() % 19] = bytes[random() % std::size(bytes)];
    }
    const char separator = "-=*"[random() % 3];
    SCOPED_TRACE(std::string(text) + " " + separator);

    CalendarFields general{7, 7, 7, 7, 7, 7};
    // Raised beforehand, so that the later check on the flag also proves that the parse clears a
    // stale one.
    set_range_error(true);
    const int general_answer = parse_calendar_text(general, text, separator);
    const bool general_range_error = range_error_raised();
    take_messages();

    CalendarFields full{7, 7, 7, 7, 7, 7};
    const bool taken = read_full_calendar_form(text, separator, full);
    // Each field of its width, with the separators in their places.
    bool shaped = true;
    for (int at = 0; at < 19; ++at) {
      // '0' stands here for any digit.
      const char expected = at == 4 || at == 7     ? separator
                            : at == 10             ? 'T'
                            : at == 13 || at == 16 ? ':'
                                                   : '0';
      shaped = shaped && (expected == '0'
                              ? text[at] >= '0' && text[at] <= '9'
                              : text[at] == expected || (expected == 'T' && text[at] == 't'));
    }
    // The shape is needed because the general parse takes more: "2000-01-01T00:10:00" with its
    // first colon changed to '0' ends in "T00010:00", which is 10:00 to the general parse but not
    // the full form.
    ASSERT_EQ(taken, shaped && general_answer == read_done);
    if (taken) {
      ++fast;
      ASSERT_FALSE(general_range_error);  // a four-digit year always fits
      ASSERT_EQ(as_tuple(full), as_tuple(general));
    }
  }
  // Guards against a run in which hardly any text was valid and the fields were barely compared.
  EXPECT_GT(fast, 10000);
}

// Each day of a year from 1 March, common and leap, against the month lengths.
TEST(MonthDayFromMarch, EveryDayOfBothYears) {
  // With March first, the leap day comes last, as day 365, so one mapping without a leap argument
  // serves both kinds of year.
  for (int leap = 0; leap < 2; ++leap) {
    std::uint32_t day_from_march = 0;
    for (std::uint32_t month : {3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 1u, 2u}) {
      for (std::uint32_t day = 1; day <= month_lengths[leap][month - 1]; ++day) {
        // The counter runs on across the months and is already advanced here, which is why the
        // failure traces subtract 1.
        const MonthDay date = month_day_from_march(day_from_march++);
        ASSERT_EQ(date.month, month) << day_from_march - 1;
        ASSERT_EQ(date.day, day) << day_from_march - 1;
      }
    }
    EXPECT_EQ(day_from_march, 365u + static_cast<std::uint32_t>(leap));
  }
}

// With false every multiple of 4 is a leap year; with true a multiple of 100 must also be one of
// 400, so 300 is where the answers part.
TEST(LeapYears, BothRules) {
  for (const std::uint32_t remainder : {0u, 4u, 96u, 104u, 200u, 300u, 396u}) {
    EXPECT_EQ(is_leap_year(remainder, false), 1) << remainder;
  }
  EXPECT_EQ(is_leap_year(0, true), 1);     // 2000
  EXPECT_EQ(is_leap_year(100, true), 0);   // 2100
  EXPECT_EQ(is_leap_year(300, true), 0);
  EXPECT_EQ(is_leap_year(400, true), 1);   // a remainder advanced by the carry
  EXPECT_EQ(is_leap_year(1, false), 0);
  EXPECT_EQ(is_leap_year(396, true), 1);
}

}  // namespace
}  // namespace tessarin
