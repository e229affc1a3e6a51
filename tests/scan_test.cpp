#include <gtest/gtest.h>

#include <string>

#include "tessarin/driver.hpp"
#include "tessarin/instant.hpp"
#include "tessarin/scan.hpp"

namespace tessarin {
namespace {

// Moments across the notations' ranges: the epochs of the counts, a moment
// with a part of a second, and the years far from them.
constexpr const char* moments[] = {
    "1601-01-01T00:00:00Z", "1900-01-01T00:00:00.5Z", "1970-01-01T00:00:00Z",
    "2001-01-01T00:00:01Z", "2026-12-24T04:01:02.345Z", "1798-07-04T12:00:00Z",
    "9999-12-31T23:59:59Z", "0001-01-01T00:00:00Z",
};

// What stands around a timestamp in lines: blanks, quotes, brackets, a
// label, punctuation after it.
constexpr struct {
  const char* before;
  const char* after;
} surroundings[] = {
    {"", ""},       {"at ", " ok"}, {"t=", ";"},  {"\"", "\""}, {"[", "]"},
    {"(", "), x"},  {"x | ", "\t"}, {"{\"t\": ", "}"},
};

// Every text that a notation writes is found whole in a line, in every
// surrounding, and reads to the moment that it reads to alone: the search
// knows the notations by their table, so a new row is searched for at once.
TEST(Scan, EveryWrittenTextIsFoundWholeInItsLine) {
  int found_texts = 0;
  for (const Notation* row = notations; row->key != nullptr; ++row) {
    if (!writes(*row) || row->pattern) continue;  // a pattern writes no one notation
    for (const char* moment : moments) {
      Instant instant;
      const char* message = nullptr;
      ASSERT_TRUE(read_input(moment, std::char_traits<char>::length(moment), instant, message));
      char written[longest_text + 1];
      char* end = row->put(instant, written);
      if (end == nullptr) continue;  // beyond the notation's range
      const std::string text(written, end);
      Instant alone;
      if (!read_input(text.c_str(), text.size(), alone, message)) continue;
      for (const auto& [before, after] : surroundings) {
        const std::string line = std::string(before) + text + after;
        SCOPED_TRACE(row->key + std::string(": ") + line);
        FoundTimestamp found;
        Instant in_line;
        if (!find_timestamp(line.data(), line.size(), 0, nullptr, found, in_line)) {
          ADD_FAILURE() << "not found";
          continue;
        }
        EXPECT_EQ(line.substr(found.start, found.length), text);
        EXPECT_EQ(found.message, nullptr);
        EXPECT_EQ(in_line.seconds, alone.seconds);
        EXPECT_EQ(in_line.fraction, alone.fraction);
        ++found_texts;
      }
    }
  }
  EXPECT_GT(found_texts, 500);
}

}  // namespace
}  // namespace tessarin
