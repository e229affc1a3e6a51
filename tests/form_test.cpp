// The dialog's shared knowledge: its lists and the handlers' steps on their
// own.
#include <gtest/gtest.h>

#include <string>

#include "converter_form.hpp"
#include "tessarin/driver.hpp"
#include "tessarin/time_zone.hpp"
#include "engine_fixture.hpp"

namespace {

namespace form = tessarin::form;
using FormTest = tessarin::testing::EngineTest;

// The six notations in both lists, then the forms of other programs: two
// more to read, three more to write.
TEST(Lists, TheSixNotationsInBothListsThenTheOtherForms) {
  ASSERT_EQ(std::size(form::from_list), 8u);
  ASSERT_EQ(std::size(form::to_list), 9u);
  for (std::size_t index = 0; index < std::size(form::to_list); ++index) {
    const form::ToListItem& to = form::to_list[index];
    SCOPED_TRACE(to.output_key);
    EXPECT_TRUE(tessarin::is_output_key(to.output_key));
    int found = 0;
    for (std::size_t from = 0; from < 6; ++from) found += form::from_list[from].item == to.item;
    EXPECT_EQ(found, index < 6 ? 1 : 0);
    for (const form::ToListItem& other : form::to_list) {
      if (&other != &to) {
        EXPECT_STRNE(other.output_key, to.output_key);
      }
    }
  }
  EXPECT_EQ(form::from_list_row(-1), nullptr);
  EXPECT_EQ(form::from_list_row(8), nullptr);
  EXPECT_EQ(form::from_list_row(4)->hint, u" U(-)nnnnnnnnnn");
  EXPECT_EQ(form::from_list_row(6)->hint, u" yyyy-mm-ddThh:mm:ss(.f)(Z|+hh:mm)");
  EXPECT_EQ(form::from_list_row(7)->hint, u" JDnnnnnnn(.dddddd)");
  EXPECT_EQ(form::too_many_characters(64), u"Enter no more than 64 characters.");
  // Local time names its zone.
  tessarin::set_local_time_zone(tessarin::find_time_zone("UTC"));
  EXPECT_EQ(form::to_list_text(form::to_list[7]), u"local time (UTC)");
  EXPECT_EQ(form::to_list_text(form::to_list[6]), u"RFC 3339 (UTC)");
  tessarin::set_local_time_zone(nullptr);
}

TEST_F(FormTest, CalculateConvertsOrGivesTheEmptyTextAfterOneMessage) {
  EXPECT_EQ(form::calculate(u"U0", 1), u"1970-01-01T00:00:00");
  EXPECT_EQ(form::calculate(u" U0\t", 1), u"1970-01-01T00:00:00");  // as pasted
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
