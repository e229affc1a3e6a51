#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "case_table.hpp"

#include "tessarin/driver.hpp"
#include "tessarin/http_date.hpp"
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

// The search of a line against the rule alone (find_timestamp_by_texts):
// the same timestamps at the same places, the same messages and moments,
// and none that the search passes; from the line's start on.
void expect_search_as_the_rule(const std::string& line, const Notation* numbers,
                               int& found_texts) {
  SCOPED_TRACE(::testing::PrintToString(line));
  std::size_t at = 0;
  for (;;) {
    FoundTimestamp found, by_texts;
    Instant instant, by_texts_instant;
    const bool any = find_timestamp(line.data(), line.size(), at, numbers, found, instant);
    ASSERT_EQ(any, find_timestamp_by_texts(line.data(), line.size(), at, numbers, by_texts,
                                           by_texts_instant));
    if (!any) return;
    ASSERT_EQ(found.start, by_texts.start);
    ASSERT_EQ(found.length, by_texts.length);
    ASSERT_EQ(found.message, by_texts.message);
    if (found.message == nullptr) {
      ASSERT_EQ(instant.seconds, by_texts_instant.seconds);
      ASSERT_EQ(instant.fraction, by_texts_instant.fraction);
    }
    at = found.start + found.length;
    ++found_texts;
  }
}

// The walk between places passes only words, numbers and marks that begin
// no text: lines of words of a log, the words that dates and counts begin
// with, numbers of every length that readers take or not, and the marks
// between them, in 60 000 mixes, hold the rule.
TEST(Scan, TheWalkPassesOnlyWhatBeginsNoText) {
  const std::string words[] = {
      "vm", "systemd", "Started", "Session", "of", "user", "root", "x", "GET", "HTTP",
      "Dec", "dec", "DECEMBER", "Thu", "thursday", "Monitor", "Sat", "Sep", "sept", "May",
      "JD", "MJD", "U", "u", "urn", "uuid", "Date", "date", "filetime", "excel", "ObjectId",
      "GMT", "CET", "PM", "UTC", "m", "T", "Z", "W", "abc", "abcdef", "deadbeef",
      "abcdefabcdefabcdefabcdef", "abcdefghijklmno", "abcdefghijklmnop", "abcdefghijklmnopq",
      "v1", "x86", "ID1", "Dec2026", "abc123def", "CETs", "GMT1", "ABCDe", "ABCDE", "ABCDEF",
      "Ab", "ABc", "mm", "m=", "a"};
  const std::string numbers_[] = {
      "0", "1", "12", "24", "42", "127", "200", "612", "2026", "20261224", "2026358", "202612",
      "1798084862", "1798084862345", "261224040102", "20261224040102", "123456789012345",
      "1234567890123456", "12345678901234567890", "507f1f77bcf86cd799439011", "4000000069"};
  const std::string pieces[] = {
      "2026-12-24",        "2026-12-24T04:01:02Z", "04:01:02",     "24 Dec 2026",
      "24/Dec/2026:05:01:02 +0100", "[19]7340.5", "[-19]7340.5", "/Date(1798084862345)/",
      "<t:1798084862:R>",  "0x6b4e4d2c",           "U1798084862",  "@4000000069b2d4a4",
      "Thu, 24 Dec 2026 04:01:02 GMT", "Dec 24 04:01:02", "JD 2461033.5", "12.5", "1.2.3",
      "127.0.0.1",         "+0100",                "-05:00",       "2026W524",
      "20261224T040102Z", "2026-358",             "1.1\"",       "m=+0.1",
      "MJD -51",          "mjd  +5",              "Date\x1a Dec 24 2026", "Date: Dec 24 2026",
      "DATE:",            "date:x",               "Dat: 24 Dec 2026", "<13>1", "<t:1798084862>",
      "<T:1798084862>",   "{\"$oid\": \"507f1f77bcf86cd799439011\"}", "{\"t\":1}",
      "{01935f9e-3c2b-7def-8123-456789abcdef}", "{x}", "<t",
      "ObjectId(\"507f1f77bcf86cd799439011\")", "objectid('507f1f77bcf86cd799439011')",
      "urn:uuid:01935f9e-3c2b-7def-8123-456789abcdef", "URN:x", "java:42", "bar(Foo.java:42)",
      "WARNING:root:", "filetime:133796016000000000", "FileTime(1)", "Date:Thu"};
  const std::string marks[] = {" ",  "  ", "\t", ".", ",", ":", "-", "/", "[", "]", "(",
                               ")",  "+",  "@",  "<", ">", "{", "}", "\"", "=", "|", ";",
                               "'",  "*",  "_",  "\r", std::string(1, '\0'), ": ", ", ",
                               " - ", "] ", " [", "\xc3\xa9"};
  std::mt19937 random(20270104);
  const auto any_of = [&random](const auto& list) -> const std::string& {
    return list[std::uniform_int_distribution<std::size_t>(0, std::size(list) - 1)(random)];
  };
  const Notation* const counts[] = {nullptr, count_notation_named("ms")};
  int found_texts = 0;
  for (int i = 0; i < 30000; ++i) {
    std::string line;
    const int tokens = std::uniform_int_distribution<int>(1, 8)(random);
    for (int t = 0; t < tokens; ++t) {
      if (t > 0 || random() % 4 == 0) line += any_of(marks);
      const unsigned kind = random() % 8;
      line += kind < 4 ? any_of(words) : kind < 7 ? any_of(numbers_) : any_of(pieces);
    }
    if (random() % 4 == 0) line += any_of(marks);
    for (const Notation* numbers : counts) {
      expect_search_as_the_rule(line, numbers, found_texts);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
  EXPECT_GT(found_texts, 20000);
}

// Where no reader may take texts that begin with n digits before a
// character (may_read_digits_before, which the search asks to pass a
// place), none is read: every text of the case tables and every written
// text that begins with digits, with its digits cut or lengthened to each
// number from 1 to 24 and a few longer, is read or out of range only where
// the table claims its digits. Held to the readers themselves.
// The inputs of the case tables and every notation's texts of the moments.
std::vector<std::string> case_and_written_texts() {
  std::vector<std::string> texts;
  const struct {
    const char* table;
    std::size_t columns, input;
  } tables[] = {{"conversions.tsv", 4, 1}, {"http.tsv", 4, 1}, {"iso8601.tsv", 4, 1},
                {"machine.tsv", 5, 2},     {"programs.tsv", 5, 2}};
  for (const auto& [table, columns, input] : tables) {
    for (const auto& row :
         testing::read_case_table(std::string(TESSARIN_CASES_DIR "/") + table, columns)) {
      texts.push_back(row[input]);
    }
  }
  for (const Notation* row = notations; row->key != nullptr; ++row) {
    if (!writes(*row) || row->pattern) continue;
    for (const char* moment : moments) {
      Instant instant;
      const char* message = nullptr;
      EXPECT_TRUE(read_input(moment, std::char_traits<char>::length(moment), instant, message));
      char written[longest_text + 1];
      if (char* end = row->put(instant, written)) texts.emplace_back(written, end);
    }
  }
  return texts;
}

bool taken_alone(const std::string& text) {
  Instant instant;
  const char* message = nullptr;
  return read_timestamp_text(text.data(), text.size(), instant, message, nullptr) ||
         message == out_of_range_message;
}

TEST(Scan, DigitsThatNoReaderClaimsBeginNoTimestamp) {
  const std::vector<std::string> texts = case_and_written_texts();
  // Each text's digits and what follows, and the same with each character
  // that follows digits in some notation's texts in place of its first.
  std::set<std::pair<std::string, std::string>> runs_and_rests;
  for (const std::string& text : texts) {
    std::size_t digits = 0;
    while (digits < text.size() && is_decimal_digit(text[digits])) ++digits;
    if (digits == 0) continue;
    const std::string run = text.substr(0, digits), rest = text.substr(digits);
    runs_and_rests.insert({run, rest});
    if (rest.empty()) continue;
    for (const Notation* row = notations; row->key != nullptr; ++row) {
      for (const char* c = row->after_digits; *c != '\0'; ++c) {
        runs_and_rests.insert({run, *c + rest.substr(1)});
      }
    }
  }
  int read_claimed = 0, unclaimed = 0;
  for (const auto& [run, rest] : runs_and_rests) {
    for (std::size_t n = 1; n <= 80; n = n < 24 ? n + 1 : n + 13) {
      // The run cut or lengthened at its end, and at its start.
      const std::string padded = std::string(n, '0') + run + std::string(n, '0');
      for (const std::string& variant :
           {padded.substr(n, n) + rest, padded.substr(run.size(), n) + rest}) {
        const bool taken = taken_alone(variant);
        const bool claimed = may_read_digits_before(n, rest.empty() ? '\0' : rest[0]);
        if (taken) {
          EXPECT_TRUE(claimed) << variant;
          ++read_claimed;
        }
        unclaimed += !claimed;
      }
    }
  }
  EXPECT_GT(read_claimed, 10000);
  EXPECT_GT(unclaimed, 100000);
  // The two of a Common Log Format line: no year has three digits before
  // ".", no day three before " ".
  EXPECT_FALSE(may_read_digits_before(3, '.'));
  EXPECT_FALSE(may_read_digits_before(3, ' '));
  EXPECT_TRUE(may_read_digits_before(4, '-'));
  EXPECT_TRUE(may_read_digits_before(2, '/'));
  EXPECT_TRUE(may_read_digits_before(14, '.'));
}

// A word before ':' or '(' begins a text only where the table names it (a
// key, "urn:", "ObjectId("): every text of the case tables and every
// written text that begins with letters and one of them is held to
// may_read_word_before, in each case of its letters; and with a word of a
// log's in place of its own ("java:42", "bar(x)"), or its word cut by a
// letter, none is read.
TEST(Scan, WordsThatNoRowNamesBeforeAColonOrParenthesisBeginNoTimestamp) {
  int named = 0, others = 0;
  for (const std::string& text : case_and_written_texts()) {
    std::size_t letters = 0;
    while (letters < text.size() && is_ascii_letter(text[letters])) ++letters;
    if (letters == 0 || letters == text.size() || (text[letters] != ':' && text[letters] != '(')) {
      continue;
    }
    const char mark = text[letters];
    const std::string word = text.substr(0, letters), rest = text.substr(letters);
    std::string upper = word, lower = word;
    for (char& c : upper) c = static_cast<char>(c & ~0x20);
    for (char& c : lower) c = static_cast<char>(c | 0x20);
    for (const std::string& as_written : {word, upper, lower}) {
      if (!taken_alone(as_written + rest)) continue;
      EXPECT_TRUE(may_read_word_before(as_written.data(), letters, mark)) << as_written + rest;
      ++named;
    }
    for (const std::string& other :
         {std::string("java"), std::string("bar"), std::string("x"), std::string("Error"),
          word.substr(1), word.substr(0, letters - 1)}) {
      if (other.empty() || may_read_word_before(other.data(), other.size(), mark)) continue;
      EXPECT_FALSE(taken_alone(other + rest)) << other + rest;
      ++others;
    }
  }
  EXPECT_GT(named, 50);
  EXPECT_GT(others, 200);
  EXPECT_TRUE(may_read_word_before("FileTime", 8, ':'));
  EXPECT_TRUE(may_read_word_before("objectid", 8, '('));
  EXPECT_FALSE(may_read_word_before("objectid", 8, ':'));
  EXPECT_FALSE(may_read_word_before("java", 4, ':'));
}

// The words that a date may begin with are the months' abbreviations and
// the weekdays' names, whole or abbreviated, in any case: every word of
// three letters is held to a list of the calendar's own here, not the
// reader's, both by its first letters' key and whole.
TEST(Scan, DateWordsAreTheMonthsAndWeekdays) {
  // Each list ends with an empty name.
  const std::string months[] = {"january", "february", "march",    "april",
                                "may",     "june",     "july",     "august",
                                "september", "october", "november", "december", ""};
  const std::string weekdays[] = {"monday", "tuesday",  "wednesday", "thursday",
                                  "friday", "saturday", "sunday",    ""};
  std::set<std::string> beginnings;
  for (const auto* names : {&months[0], &weekdays[0]}) {
    for (const std::string* name = names; !name->empty(); ++name) {
      beginnings.insert(name->substr(0, 3));
    }
  }
  int date_words = 0;
  for (char a = 'a'; a <= 'z'; ++a) {
    for (char b = 'a'; b <= 'z'; ++b) {
      for (char c = 'a'; c <= 'z'; ++c) {
        const std::string word{a, b, c};
        const bool named = beginnings.count(word) != 0;
        // As written, and in upper case for the first or every letter.
        for (const std::string& cased : {word, std::string{static_cast<char>(a - 32), b, c},
                                         std::string{static_cast<char>(a - 32),
                                                     static_cast<char>(b - 32),
                                                     static_cast<char>(c - 32)}}) {
          SCOPED_TRACE(cased);
          const auto first = static_cast<std::uint64_t>(static_cast<unsigned char>(cased[0])) |
                             static_cast<std::uint64_t>(static_cast<unsigned char>(cased[1])) << 8 |
                             static_cast<std::uint64_t>(static_cast<unsigned char>(cased[2])) << 16;
          ASSERT_EQ(may_be_date_word(first | std::uint64_t{0x20} << 24), named);
          ASSERT_EQ(is_date_word(cased.data(), cased.data() + 3), named);
          date_words += named;
        }
      }
    }
  }
  EXPECT_EQ(date_words, 3 * 19);
  // A weekday's whole name is one, a month's is not (but for May's, its
  // abbreviation); a letter with the high bit set is none, nor a character
  // that is one but for the bit of case ('@', '[', '{').
  for (const std::string* name = weekdays; !name->empty(); ++name) {
    EXPECT_TRUE(is_date_word(name->data(), name->data() + name->size())) << *name;
  }
  for (const std::string* name = months; !name->empty(); ++name) {
    EXPECT_EQ(is_date_word(name->data(), name->data() + name->size()), *name == "may") << *name;
  }
  for (const char* word : {"Session", "Started", "\xc4\xe5\xe3", "@pr", "[ec", "De{", "Ja\x0e"}) {
    EXPECT_FALSE(is_date_word(word, word + std::char_traits<char>::length(word))) << word;
  }
}

// The shapes that the search measures (RFC 3339's full form, the Common
// Log Format's date) come to what their texts made one by one come to, in
// every surrounding: the same timestamps, messages and moments, with and
// without a count for numbers alone. Dates and times in and out of their
// ranges, every tail that their readers take or refuse, and what follows.
TEST(Scan, MeasuredShapesFindWhatTheirTextsFind) {
  const char* const befores[] = {"", " ", "[", "\"", "t=", "1.", "ID", ":", "-", "("};
  const char* const dates[] = {
      "2026-12-24T04:01:02",  "2026-12-24t04:01:02",  "0000-12-24T04:01:02",
      "2026-13-24T04:01:02",  "2026-02-30T04:01:02",  "2026-12-24T24:00:00",
      "2016-12-31T23:59:60",  "2026-12-24 04:01:02",  "24/Dec/2026:05:01:02",
      "24/dec/2026:05:01:02", "24/Foo/2026:05:01:02", "32/Dec/2026:05:01:02",
      "24/Dec/0000:05:01:02", "24/Dec/2026:24:00:00", "4/Dec/2026:05:01:02"};
  const char* const tails[] = {
      "",          ".",        ".1",         ",345",       ".123456789", ".1234567890",
      "Z",         "z",        "+01:00",     "-05:30",     "+0100",      "+01",
      "+1",        "+01:",     "+24:00",     " +0100",     " -0530",     " +01:00",
      " GMT",      " CET",     " +0100 +0200", "Z[Europe/Berlin]", " [Europe/Berlin]",
      "+01:00[Europe/Berlin]", " TAI", "Zx", "Z1"};
  const std::string afters[] = {"",        " x",     "]",      "] \"GET / HTTP/1.1\" 200 612",
                                ": x",     ":x",     ",",      ",5",
                                "\"",      ")",      " 2026",  " Dec 2026",
                                " m=+0.1", "\t",     "\r",     std::string("\0x", 2),
                                " 42 of"};
  const Notation* const counts[] = {nullptr, count_notation_named("ms")};
  int found_texts = 0;
  for (const char* before : befores) {
    for (const char* date : dates) {
      for (const char* tail : tails) {
        for (const std::string& after : afters) {
          const std::string line = before + (date + (tail + after));
          for (const Notation* numbers : counts) {
            expect_search_as_the_rule(line, numbers, found_texts);
            if (::testing::Test::HasFatalFailure()) return;
          }
        }
      }
    }
  }
  EXPECT_GT(found_texts, 50000);
}

}  // namespace
}  // namespace tessarin
