// The dialog's shared knowledge: the Latin-1 rule by which every front end
// hands text to the engine, and the handlers' steps on their own.
#include <gtest/gtest.h>

#include <string>

#include "converter_form.hpp"
#include "engine_fixture.hpp"

namespace {

namespace form = tessarin::form;
using FormTest = tessarin::testing::EngineTest;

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
      {"beyond the surrogates", std::u16string(u"U") + char16_t{0xE000} + char16_t{0xDC00}, "U\x1a\x1a"},
      {"nul", std::u16string(u"U1\0" u"2", 4), "U1\x1a" "2"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(form::to_engine_text(row.text), row.bytes);
  }
  EXPECT_EQ(form::from_engine_text("\xe9U"), u"\u00e9U");
}

TEST(Lists, EveryToItemIsAFromItemAndKeysAreDistinct) {
  ASSERT_EQ(std::size(form::from_list), std::size(form::to_list));
  for (const form::ToListItem& to : form::to_list) {
    SCOPED_TRACE(to.output_key);
    int found = 0;
    for (const form::FromListItem& from : form::from_list) found += from.item == to.item;
    EXPECT_EQ(found, 1);
    for (const form::ToListItem& other : form::to_list) {
      if (&other != &to) {
        EXPECT_STRNE(other.output_key, to.output_key);
      }
    }
  }
  EXPECT_EQ(form::from_list_row(-1), nullptr);
  EXPECT_EQ(form::from_list_row(6), nullptr);
  EXPECT_EQ(form::from_list_row(4)->hint, u" U(-)nnnnnnnnnn");
  EXPECT_EQ(form::too_many_characters(20), u"Enter no more than 20 characters.");
}

TEST_F(FormTest, CalculateConvertsOrGivesTheEmptyTextAfterOneMessage) {
  EXPECT_EQ(form::calculate(u"U0", 1), u"1970-01-01T00:00:00");
  EXPECT_EQ(form::calculate(u"U0", 5), u"U0x0");
  EXPECT_EQ(form::calculate(u"U0", 0), u"[-36]9350.0000");
  EXPECT_TRUE(take_messages().empty());
  EXPECT_EQ(form::calculate(u"U1.5", 1), u"");
  EXPECT_EQ(take_messages(), std::vector<std::string>{"Error: malformed Unix date."});
  // A character beyond Latin-1 cannot pass for a digit.
  EXPECT_EQ(form::calculate(u"U\u0661", 4), u"");
  EXPECT_EQ(take_messages(), std::vector<std::string>{"Error: malformed Unix date."});
}

}  // namespace
