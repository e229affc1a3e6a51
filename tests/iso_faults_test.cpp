// RFC 3339 texts generated over years 1 to 9999 with every kind of tail
// (Z, offsets either way, parts of a second of 1 to 9 digits), each broken
// in one field or in two: every broken text gets the message of its first
// wrong field, by the field's kind of fault. The texts are built from their
// fields here, and the expected moment of each sound one comes from the C++
// library's calendar (std::chrono), so nothing of the engine's own
// arithmetic is repeated.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tessarin/driver.hpp"

namespace tessarin {
namespace {

// One field of a text: where it is, and the messages of its faults.
struct FieldSpan {
  std::size_t at, width;
  const char* out_of_range;  // for a value past the field's range
  const char* width_fault;   // for a digit too few or too many
};

constexpr char out_of_range_date[] = "Error: date is out of acceptable range.";

// A sound text and its fields, in text order.
struct Generated {
  std::string text;
  std::vector<FieldSpan> fields;
  long long unix_seconds;  // of the text's moment
  int month_length;
};

// The fields' values at random, a day within its month, the tail one of
// Z, +hh:mm, -hh:mm with or without a part of a second.
Generated generate(std::mt19937_64& random) {
  const auto pick = [&random](int low, int high) {
    return static_cast<int>(std::uniform_int_distribution<int>(low, high)(random));
  };
  const int year = pick(1, 9999), month = pick(1, 12);
  static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int day = pick(1, lengths[month - 1] + (month == 2 && leap ? 1 : 0));
  const int hour = pick(0, 23), minute = pick(0, 59), second = pick(0, 59);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute,
                second);
  Generated made;
  made.text = text;
  made.fields = {
      {0, 4, nullptr, "Error: year must have 4 digits, or a sign and at least 6, in an ISO 8601 text."},
      {5, 2, "Error: month is out of range.", "Error: month must have 2 digits in an ISO 8601 text."},
      {8, 2, "Error: day is out of range.", "Error: day must have 2 digits in an ISO 8601 text."},
      {11, 2, "Error: hour is out of range.", "Error: hour must have 2 digits in an ISO 8601 text."},
      {14, 2, "Error: minute is out of range.", "Error: minute must have 2 digits in an ISO 8601 text."},
      {17, 2, "Error: second is out of range.", "Error: second must have 2 digits in an ISO 8601 text."},
  };
  if (pick(0, 2) != 0) {
    made.text += '.';
    const int digits = pick(1, 9);
    for (int i = 0; i < digits; ++i) made.text += static_cast<char>('0' + pick(0, 9));
  }
  const auto days = std::chrono::sys_days(std::chrono::year(year) /
                                          std::chrono::month(static_cast<unsigned>(month)) /
                                          std::chrono::day(static_cast<unsigned>(day)));
  made.unix_seconds = static_cast<long long>(days.time_since_epoch().count()) * 86400 +
                      hour * 3600LL + minute * 60LL + second;
  made.month_length = lengths[month - 1] + (month == 2 && leap ? 1 : 0);
  const int kind = pick(0, 2);
  if (kind == 0) {
    made.text += 'Z';
  } else {
    const int offset_hours = pick(0, 23), offset_minutes = pick(0, 59);
    std::snprintf(text, sizeof text, "%c%02d:%02d", kind == 1 ? '+' : '-', offset_hours,
                  offset_minutes);
    const std::size_t at = made.text.size();
    made.text += text;
    made.fields.push_back({at + 1, 2, "Error: offset is out of range.", "Error: malformed offset."});
    made.fields.push_back({at + 4, 2, "Error: offset is out of range.", "Error: malformed offset."});
    made.unix_seconds -= (kind == 1 ? 1 : -1) * (offset_hours * 3600LL + offset_minutes * 60);
  }
  return made;
}

// A value of the field's width past its range, the first past either end
// at least as often as any other: month 00 and 13 to 99, day 00 and past
// the month's length (32 to 99 else), hour 24 to 99, minute 60 to 99,
// second 61 to 99 (60 is a leap second, said otherwise), an offset's hours
// 24 to 99 and its minutes 60 to 99.
std::string out_of_range_value(const FieldSpan& field, int month_length, bool hours,
                               std::mt19937_64& random) {
  int first_past = 0, low_end = -1;  // low_end: the value below the range, if any
  switch (field.at) {
    case 5: first_past = 13, low_end = 0; break;
    case 8: first_past = month_length + 1, low_end = 0; break;
    case 11: first_past = 24; break;
    case 14: first_past = 60; break;
    case 17: first_past = 61; break;
    default: first_past = hours ? 24 : 60; break;  // the offset's
  }
  const int choice = static_cast<int>(random() % 4);
  const int value = choice == 0 ? first_past
                  : choice == 1 && low_end >= 0
                      ? low_end
                      : std::uniform_int_distribution<int>(first_past, 99)(random);
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

// The last value within the field's range.
std::string last_value(const FieldSpan& field, int month_length, bool hours) {
  const int last = field.at == 5 ? 12 : field.at == 8 ? month_length : field.at == 11 ? 23
                 : field.at <= 17 ? 59 : hours ? 23 : 59;
  char text[8];
  std::snprintf(text, sizeof text, "%02d", last);
  return text;
}

// What converting text to u gives: its Unix count, or the message.
std::string converted(const std::string& text) {
  char out[longest_text + 1];
  const char* message = nullptr;
  const char* end = convert_into(text.c_str(), text.size(), "u", out, message);
  return end != nullptr ? std::string(out, static_cast<std::size_t>(end - out)) : std::string(message);
}

TEST(IsoFaults, EachBrokenTextNamesItsFirstWrongField) {
  std::mt19937_64 random(20270103);
  int texts = 0;
  for (int round = 0; round < 1500; ++round) {
    const Generated made = generate(random);
    // The sound text reads to the calendar's moment (the part of a second rounds
    // up to the next second only where the text has one that is not 0).
    const std::string sound = converted(made.text);
    ASSERT_EQ(sound.substr(0, 1), "U") << made.text << ": " << sound;
    const long long read = std::stoll(sound.substr(1));
    ASSERT_TRUE(read == made.unix_seconds || read == made.unix_seconds + 1) << made.text;
    // Whether an offset's field is its hours (a colon after it).
    const auto hours_of = [&made](const FieldSpan& field) {
      return field.at >= 19 && made.text[field.at + 2] == ':';
    };
    for (std::size_t f = 0; f < made.fields.size(); ++f) {
      const FieldSpan& field = made.fields[f];
      const bool hours = hours_of(field);
      // A value past the field's range, and its last value, which reads.
      if (field.out_of_range != nullptr) {
        std::string last = made.text;
        last.replace(field.at, field.width, last_value(field, made.month_length, hours));
        EXPECT_EQ(converted(last).substr(0, 1), "U") << last;
        std::string broken = made.text;
        broken.replace(field.at, field.width,
                       out_of_range_value(field, made.month_length, hours, random));
        EXPECT_EQ(converted(broken), field.out_of_range) << broken;
        ++texts;
        // With a second fault in a later field: the first is named.
        for (std::size_t later = f + 1; later < made.fields.size(); ++later) {
          if (made.fields[later].out_of_range == nullptr) continue;
          std::string twice = broken;
          twice.replace(made.fields[later].at, made.fields[later].width,
                        out_of_range_value(made.fields[later], made.month_length,
                                           hours_of(made.fields[later]), random));
          EXPECT_EQ(converted(twice), field.out_of_range) << twice;
          ++texts;
        }
      }
      // A digit too few or too many.
      for (const bool fewer : {true, false}) {
        std::string broken = made.text;
        if (fewer) {
          broken.erase(field.at + field.width - 1, 1);
        } else {
          broken.insert(field.at, 1, static_cast<char>('0' + random() % 10));
        }
        // An offset's field has no width of its own to name: a digit more
        // makes its first two the field, whose range is judged before the
        // stray digit after them, as every field comes before the form.
        const char* expected = field.width_fault;
        if (field.at >= 19 && !fewer) {
          const int value = (broken[field.at] - '0') * 10 + (broken[field.at + 1] - '0');
          if (value >= (hours ? 24 : 60)) expected = field.out_of_range;
        }
        EXPECT_EQ(converted(broken), expected) << broken;
        ++texts;
      }
    }
  }
  EXPECT_GT(texts, 15000);
}

// Years 0 and past 9999 in four digits' places: the range, not a field.
TEST(IsoFaults, TheYearZeroIsBeforeTheRange) {
  EXPECT_EQ(converted("0000-12-24T05:01:02Z"), out_of_range_date);
  EXPECT_EQ(converted("0000-01-01T00:00:00+01:00"), out_of_range_date);
}

}  // namespace
}  // namespace tessarin
