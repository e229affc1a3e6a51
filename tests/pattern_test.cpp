// Patterns of one's own, both ways: every text that a pattern holding a
// whole moment writes reads back by the same pattern to that moment's
// nanosecond (later by an offset's seconds that %z leaves out), over
// moments of the whole range that years of up to twelve digits hold, in
// zones with odd offsets; and a pattern that holds less reads back to the
// start of what it holds.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tessarin/count.hpp"
#include "tessarin/pattern.hpp"
#include "tessarin/time_zone.hpp"
#include "tessarin/timestamp.hpp"

namespace tessarin {
namespace {

// The moment's nanoseconds since the reckoning epoch, as the writers round.
U128 nanoseconds_of(const Instant& instant) {
  return static_cast<U128>(instant.seconds) * 1000000000 +
         ((std::uint64_t{instant.fraction} * 1000000000) >> 32);
}

std::string written(const char* pattern, const Instant& instant) {
  set_output_pattern(pattern);
  char text[longest_text + 1];
  char* end = put_pattern(instant, text);
  return end == nullptr ? std::string("(none)") : std::string(text, end);
}

TEST(Patterns, EveryTextOfAWholePatternReadsBackToItsNanosecond) {
  const char* const zones[] = {"UTC", "Europe/Amsterdam", "Asia/Kathmandu", "America/St_Johns",
                               "Pacific/Chatham", "Africa/Monrovia"};
  const char* const patterns[] = {
      "%Y-%m-%dT%H:%M:%S.%N%z",   "%d %B %Y %I:%M:%S.%N %p %::z", "%j %Y %T.%N %:z",
      "%a %b %e %T.%N %Y %z",     "%s.%N",                        "%F %T.%9N %z",
  };
  std::mt19937_64 random(20270103);
  int checked = 0;
  for (const char* name : zones) {
    const TimeZone* zone = find_time_zone(name);
    ASSERT_NE(zone, nullptr) << name;
    set_key_time_zone(zone);
    for (int i = 0; i < 3000; ++i) {
      // Moments of the years 0 to 9999 mostly, and some of any year.
      const std::uint64_t seconds = i % 10 == 0 ? random() % (std::uint64_t{1} << 44)
                                                : 86400 * 2 + random() % (std::uint64_t{315537897600} - 86400 * 4);
      const Instant moment{seconds, static_cast<std::uint32_t>(random())};
      for (const char* pattern : patterns) {
        const std::string text = written(pattern, moment);
        if (text == "(none)") continue;  // longer than a text holds
        Instant back;
        const char* message = nullptr;
        ASSERT_TRUE(read_by_pattern(pattern, text, back, message)) << name << " " << pattern << ": " << text << ": " << message;
        // %z and %:z leave out an offset's seconds (a zone's mean solar
        // time), as date does: the text reads back that much later.
        const bool whole_offset = std::string(pattern).find("::z") != std::string::npos ||
                                  std::string(pattern).find('z') == std::string::npos;
        const std::int64_t dropped = whole_offset ? 0 : zone->offset_at(moment.seconds) % 60;
        EXPECT_EQ(static_cast<I128>(nanoseconds_of(back)),
                  static_cast<I128>(nanoseconds_of(moment)) + I128{dropped} * 1000000000)
            << name << " " << pattern << ": " << text;
        // The same text again: a moment read is written as it was read.
        if (dropped == 0) {
          EXPECT_EQ(written(pattern, back), text) << name << " " << pattern;
        }
        ++checked;
      }
    }
  }
  set_key_time_zone(nullptr);
  EXPECT_GT(checked, 100000);
}

// A pattern of less than a moment reads back to the start of what it
// holds: the minute, the day, the hour in a zone of its own.
TEST(Patterns, APartialPatternReadsBackToTheStartOfItsUnit) {
  set_key_time_zone(find_time_zone("Asia/Kolkata"));
  const Instant moment{63902318462, 0x80000000};  // 2025-12-24T04:01:02.5Z, 09:31:02.5 in Kolkata
  struct Case {
    const char* pattern;
    const char* reading;  // the pattern that reads it, with its zone
    std::uint64_t start;  // seconds since the reckoning epoch
  };
  for (const Case& test : {Case{"%Y-%m-%d %H:%M", "%Y-%m-%d %H:%M@Asia/Kolkata", 63902318460},
                           Case{"%d.%m.%Y", "%d.%m.%Y@Asia/Kolkata", 63902284200},
                           Case{"%Y %j %Hh", "%Y %j %Hh@Asia/Kolkata", 63902316600}}) {
    const std::string text = written(test.pattern, moment);
    Instant back;
    const char* message = nullptr;
    ASSERT_TRUE(read_by_pattern(test.reading, text, back, message)) << text << ": " << message;
    EXPECT_EQ(back.seconds, test.start) << test.pattern << ": " << text;
    EXPECT_EQ(back.fraction, 0u);
  }
  set_key_time_zone(nullptr);
}

}  // namespace
}  // namespace tessarin
