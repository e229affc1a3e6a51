// The Latin-1 rule by which every front end hands its UTF-16 text to the
// engine.
#include "tessarin/text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tessarin {
namespace {

// Spaces, tabs, line ends and no-break spaces (Latin-1 or UTF-8) around a
// text are dropped, nothing else and nothing inside.
TEST(Blanks, OnlyThoseAroundTheTextGo) {
  const struct {
    const char* text;
    const char* left;
  } rows[] = {
      {"U0", "U0"},       {" U0", "U0"},   {"U0 ", "U0"},          {"\t U0 \t", "U0"},
      {"2026-12-24 04:01:02", "2026-12-24 04:01:02"}, {"   ", ""}, {"", ""},
      {"\nU0\r", "U0"},   {"U0\r\n", "U0"},  {"\xa0U0\xa0", "U0"},   {"\xc2\xa0U0\xc2\xa0", "U0"},
      {"U\xa0" "0", "U\xa0" "0"}, {"\xc2U0", "\xc2U0"}, {"U0\xc2", "U0\xc2"}, {"\v U0\f", "\v U0\f"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(without_surrounding_blanks(row.text), row.left) << row.text;
  }
}

TEST(Latin1Rule, OneByteForEachCharacter) {
  const struct {
    const char* name;
    std::u16string text;
    std::string bytes;
  } rows[] = {
      {"ascii", u"U0x10", "U0x10"},
      {"latin1 kept", u"\u00e9\u00ff", "\xe9\xff"},
      {"first beyond latin1", u"U\u0100", "U\x1a"},
      {"arabic-indic digit", u"U\u0661", "U\x1a"},
      {"surrogate pair is one character", u"U\U0001F600" u"0", "U\x1a" "0"},
      {"lone high surrogate", std::u16string(u"U") + char16_t{0xD800} + u"0", "U\x1a" "0"},
      {"lone low surrogate", std::u16string(u"U") + char16_t{0xDC00}, "U\x1a"},
      // The pairs' bounds: U+D7FF is a character of its own, U+D800 and
      // U+DBFF start a pair, and U+DC00 ends one but never starts one.
      {"last before the surrogates", std::u16string(u"U") + char16_t{0xD7FF} + char16_t{0xDC00}, "U\x1a\x1a"},
      {"first high surrogate pairs", std::u16string(u"U") + char16_t{0xD800} + char16_t{0xDFFF}, "U\x1a"},
      {"last high surrogate pairs", std::u16string(u"U") + char16_t{0xDBFF} + char16_t{0xDC00}, "U\x1a"},
      {"low surrogate starts no pair", std::u16string(u"U") + char16_t{0xDC00} + char16_t{0xDC00}, "U\x1a\x1a"},
      {"pair at the start", u"\U0001F600" u"U0", "\x1aU0"},
      {"high surrogate then another", std::u16string(u"U") + char16_t{0xD800} + char16_t{0xDBFF} + u"0", "U\x1a\x1a" "0"},
      {"beyond the surrogates", std::u16string(u"U") + char16_t{0xE000} + char16_t{0xDC00}, "U\x1a\x1a"},
      {"nul", std::u16string(u"U1\0" u"2", 4), "U1\x1a" "2"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(to_engine_text(row.text), row.bytes);
  }
  EXPECT_EQ(from_engine_text("\xe9U"), u"\u00e9U");
}

}  // namespace
}  // namespace tessarin
