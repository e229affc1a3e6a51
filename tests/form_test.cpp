// The dialog's shared knowledge: its lists and the handlers' steps on their
// own.
#include <gtest/gtest.h>

#include <string>

#include "converter_form.hpp"
#include "engine_fixture.hpp"

namespace {

namespace form = tessarin::form;
using FormTest = tessarin::testing::EngineTest;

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
