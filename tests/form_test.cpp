// The dialog's shared knowledge: its lists and the handlers' steps on their
// own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "converter_form.hpp"
#include "tessarin/driver.hpp"
#include "tessarin/text.hpp"
#include "tessarin/time_zone.hpp"
#include "case_table.hpp"
#include "engine_fixture.hpp"

namespace {

namespace form = tessarin::form;
using FormTest = tessarin::testing::EngineTest;

// The index of the list's item named item, or -1.
template <class List>
int index_of(const List& list, std::u16string_view item) {
  for (std::size_t index = 0; index < list.size(); ++index) {
    if (list[index].item == item) return static_cast<int>(index);
  }
  return -1;
}

// The six notations in both lists, in their own orders; then a heading and
// the items of each further group, each row of the table with an item once.
TEST(Lists, TheSixNotationsInBothListsThenAGroupUnderEachHeading) {
  const auto& from = form::from_list();
  const auto& to = form::to_list();
  const std::u16string_view from_six[] = {u"the Gregorian calendar", u"the Quadcent calendar",
                                          u"Stardate", u"the Julian calendar",
                                          u"traditional Unix time", u"traditional Unix time (hex)"};
  const std::u16string_view to_six[] = {u"Stardate", u"the Gregorian calendar",
                                        u"the Quadcent calendar", u"the Julian calendar",
                                        u"traditional Unix time", u"traditional Unix time (hex)"};
  ASSERT_GT(from.size(), 6u);
  ASSERT_GT(to.size(), 6u);
  for (std::size_t index = 0; index < 6; ++index) {
    EXPECT_EQ(from[index].item, from_six[index]);
    EXPECT_EQ(to[index].item, to_six[index]);
  }
  const std::vector<std::u16string_view> headings = {u"Other programs", u"Machine counts",
                                                     u"Inside identifiers"};
  const auto headings_of = [](const auto& list) {
    std::vector<std::u16string_view> found;
    for (const auto& row : list) {
      if (row.heading) found.push_back(row.item);
    }
    return found;
  };
  EXPECT_EQ(headings_of(from), headings);
  EXPECT_EQ(headings_of(to), headings);
  EXPECT_TRUE(from[6].heading);
  EXPECT_TRUE(to[6].heading);
  EXPECT_FALSE(from.back().heading);
  EXPECT_FALSE(to.back().heading);

  // Each row with a To item once, under its key.
  std::size_t to_items = 0;
  for (const tessarin::Notation* row = tessarin::notations; row->key != nullptr; ++row) {
    SCOPED_TRACE(row->key);
    if (row->to_place == 0) continue;
    ++to_items;
    const int index = index_of(to, tessarin::from_engine_text(row->to_item));
    ASSERT_GE(index, 0);
    EXPECT_EQ(to[static_cast<std::size_t>(index)].output_key, row->to_key);
    EXPECT_TRUE(tessarin::is_output_key(row->to_key));
    // Its item with digits of a second just after it.
    if (row->to_item_with_digits == nullptr) continue;
    ++to_items;
    ASSERT_LT(static_cast<std::size_t>(index + 1), to.size());
    EXPECT_EQ(to[static_cast<std::size_t>(index + 1)].item,
              tessarin::from_engine_text(row->to_item_with_digits));
    EXPECT_EQ(to[static_cast<std::size_t>(index + 1)].output_key, row->to_key_with_digits);
    EXPECT_TRUE(tessarin::is_output_key(row->to_key_with_digits));
  }
  EXPECT_GE(index_of(to, u"RFC 3339 with milliseconds (UTC)"), 0);
  EXPECT_EQ(to.size(), to_items + headings.size());

  // A heading chooses nothing; a machine count's item says what a number
  // counts, the six notations' items (Unix time's too) only inform.
  EXPECT_EQ(form::from_list_row(-1), nullptr);
  EXPECT_EQ(form::from_list_row(6), nullptr);
  EXPECT_EQ(form::from_list_row(static_cast<int>(from.size())), nullptr);
  EXPECT_EQ(form::from_list_row(4)->hint, u" U(-)nnnnnnnnnn");
  EXPECT_EQ(form::from_list_row(4)->numbers, nullptr);
  EXPECT_EQ(form::from_list_row(7)->hint, u" yyyy-mm-ddThh:mm:ss(.f)(Z|+hh:mm)");
  EXPECT_EQ(form::from_list_row(8)->hint, u" JDnnnnnnn(.dddddd)");
  for (const form::FromListItem& row : from) {
    SCOPED_TRACE(std::string(row.item.begin(), row.item.end()));
    EXPECT_EQ(row.heading, row.hint.empty());
    if (row.numbers != nullptr) {
      EXPECT_NE(row.numbers->group, tessarin::NotationGroup::six);
    }
  }
  const int filetime = index_of(from, u"Windows FILETIME");
  ASSERT_GE(filetime, 0);
  EXPECT_STREQ(form::from_list_row(filetime)->numbers->key, "filetime");

  EXPECT_EQ(form::too_many_characters(128), u"Enter no more than 128 characters.");
  // Local time names its zone.
  tessarin::set_local_time_zone(tessarin::find_time_zone("UTC"));
  const auto item_at = [&](std::u16string_view item) {
    return to[static_cast<std::size_t>(index_of(to, item))];
  };
  EXPECT_EQ(form::to_list_text(item_at(u"local time")), u"local time (UTC)");
  EXPECT_EQ(form::to_list_text(item_at(u"local time with milliseconds")),
            u"local time with milliseconds (UTC)");
  EXPECT_EQ(form::to_list_text(item_at(u"RFC 3339 (UTC)")), u"RFC 3339 (UTC)");
  tessarin::set_local_time_zone(nullptr);
}

// A number alone: refused with the message that says what to write, unless
// the From item is a machine count, whose count it then is.
// The local time item names the zone that TZ names: a zone's own name for
// a name, ":" and a name, or a path into the database; the rule itself for
// a rule. CTest runs it once for each form of TZ (form_local_zone_*), with
// the name expected; it has nothing to hold without.
TEST(Lists, TheLocalTimeItemNamesTheZoneThatTzNames) {
  const char* expected = std::getenv("TESSARIN_EXPECTED_LOCAL_ZONE");
  if (expected == nullptr) GTEST_SKIP() << "run with TZ and TESSARIN_EXPECTED_LOCAL_ZONE";
  const auto& to = form::to_list();
  const auto local = std::find_if(to.begin(), to.end(), [](const form::ToListItem& row) {
    return row.output_key == "l";
  });
  ASSERT_NE(local, to.end());
  EXPECT_EQ(form::to_list_text(*local),
            local->item + u" (" + tessarin::from_engine_text(expected) + u")");
}

TEST_F(FormTest, ANumberAloneIsTheCountOfAMachineCountsItem) {
  const int ms = index_of(form::from_list(), u"Unix time in milliseconds");
  const int unix_time = index_of(form::from_list(), u"traditional Unix time");
  const int rfc3339 = index_of(form::to_list(), u"RFC 3339 (UTC)");
  ASSERT_GE(ms, 0);
  EXPECT_EQ(form::calculate(u"1766548862", rfc3339, ms), u"1970-01-21T10:42:28Z");
  EXPECT_EQ(form::calculate(u"U1766548862", rfc3339, ms), u"2025-12-24T04:01:02Z");
  EXPECT_TRUE(take_messages().empty());
  EXPECT_EQ(form::calculate(u"1766548862", rfc3339, unix_time), u"");
  EXPECT_EQ(take_messages(), std::vector<std::string>{tessarin::number_alone_message});
  // A count of milliseconds keeps them to the item with milliseconds.
  const int with_ms = index_of(form::to_list(), u"RFC 3339 with milliseconds (UTC)");
  EXPECT_EQ(form::calculate(u"1766548862345", with_ms, ms), u"2025-12-24T04:01:02.345Z");
  const int local_ms = index_of(form::to_list(), u"local time with milliseconds");
  EXPECT_EQ(form::to_list_text(form::to_list()[static_cast<std::size_t>(local_ms)]).rfind(
                u"local time with milliseconds (", 0),
            0u);
}

// The From item that reads a Unix count's unit from its digits, and the
// note of the unit it chose, for the description field; the Julian Day's
// item reads a number alone as a day count, as sqlite's julianday() prints it.
TEST_F(FormTest, ANumberAloneByItsSizeSaysItsUnit) {
  const int by_size = index_of(form::from_list(), u"A Unix count, its unit by its size");
  const int julian_day = index_of(form::from_list(), u"Julian Day");
  const int rfc3339 = index_of(form::to_list(), u"RFC 3339 (UTC)");
  ASSERT_GE(by_size, 0);
  EXPECT_EQ(form::from_list_row(by_size)->description,
            u" up to 11 digits s, 12-14 ms, 15-17 \u00b5s, 18-20 ns");
  EXPECT_EQ(form::calculate(u"1766548862345", rfc3339, by_size), u"2025-12-24T04:01:02Z");
  EXPECT_EQ(form::calculated_note(), u" read as Unix milliseconds (12 to 14 digits)");
  EXPECT_EQ(form::calculate(u"1766548862", rfc3339, by_size), u"2025-12-24T04:01:02Z");
  EXPECT_EQ(form::calculated_note(), u" read as Unix seconds (up to 11 digits)");
  // A text of its own notation chooses no unit, and another item none either.
  EXPECT_EQ(form::calculate(u"U0", rfc3339, by_size), u"1970-01-01T00:00:00Z");
  EXPECT_EQ(form::calculated_note(), u"");
  EXPECT_EQ(form::calculate(u"2451545.25", rfc3339, julian_day), u"2000-01-01T18:00:00Z");
  EXPECT_EQ(form::calculated_note(), u"");
  EXPECT_TRUE(take_messages().empty());
}

// Expressions in the one input: a moment plus a span is a moment, and a
// difference of two moments the span between them, whatever To says.
TEST_F(FormTest, SpansInTheOneInput) {
  const int rfc3339 = index_of(form::to_list(), u"RFC 3339 (UTC)");
  EXPECT_EQ(form::calculate(u"2026-01-31T00:00Z + 1mo", rfc3339), u"2026-02-28T00:00:00Z");
  EXPECT_EQ(form::calculate(u"2026-12-24 - 2026-01-01", rfc3339), u"P357D");
  EXPECT_EQ(form::calculate(u"2026-12-24T00:00Z - 2026-12-24T01:30:00.25Z", 1), u"-PT1H30M0.25S");
  EXPECT_EQ(form::calculate(u"2026-12-24T00:00Z - PT3H", rfc3339), u"2026-12-23T21:00:00Z");
  EXPECT_TRUE(take_messages().empty());
  EXPECT_EQ(form::calculate(u"2026-12-24 - nonsense", rfc3339), u"");
  EXPECT_EQ(take_messages().size(), 1u);
}

// The engine's table of spans (tests/cases/spans.tsv) as the dialogs and
// the page take it, in the one input: each expression, to the To item of
// its key, and each exact difference typed as "B - A". Rows counted in a
// zone of --zone are the command line's: the dialogs have no such zone.
TEST_F(FormTest, TheTableOfSpansInTheOneInput) {
  int compared = 0;
  for (const auto& row :
       tessarin::testing::read_case_table(TESSARIN_CASES_DIR "/spans.tsv", 6)) {
    SCOPED_TRACE(row[0]);
    const std::string &zone = row[1], &a = row[2], &b = row[3], &key = row[4];
    if (!zone.empty()) continue;
    int to_index = -1;
    for (std::size_t index = 0; index < form::to_list().size(); ++index) {
      if (form::to_list()[index].output_key == (b.empty() ? key : "i")) {
        to_index = static_cast<int>(index);
      }
    }
    if (to_index < 0 || (!b.empty() && key != "span")) continue;
    const std::string input = b.empty() ? a : b + " - " + a;
    const std::u16string result = form::calculate(tessarin::from_engine_text(input), to_index);
    const std::vector<std::string> shown = take_messages();
    if (row[5] == "(none)") {
      EXPECT_EQ(result, u"");
      EXPECT_EQ(shown, std::vector<std::string>{row[6]});
    } else {
      EXPECT_EQ(result, tessarin::from_engine_text(row[5]));
      EXPECT_TRUE(shown.empty());
    }
    ++compared;
  }
  EXPECT_GT(compared, 20);
}

TEST_F(FormTest, CalculateConvertsOrGivesTheEmptyTextAfterOneMessage) {
  EXPECT_EQ(form::calculate(u"U0", 1), u"1970-01-01T00:00:00");
  EXPECT_EQ(form::calculate(u" U0\t", 1), u"1970-01-01T00:00:00");  // as pasted
  EXPECT_EQ(form::calculate(u"U0", 5), u"U0x0");
  EXPECT_EQ(form::calculate(u"U0", 0), u"[-36]9350.0000");
  EXPECT_TRUE(take_messages().empty());
  EXPECT_EQ(form::calculate(u"U1.5x", 1), u"");
  EXPECT_EQ(take_messages(), std::vector<std::string>{"Error: malformed Unix date."});
  // A character beyond Latin-1 cannot pass for a digit.
  EXPECT_EQ(form::calculate(u"U\u0661", 4), u"");
  EXPECT_EQ(take_messages(), std::vector<std::string>{"Error: malformed Unix date."});
}

// The limit holds the longest written text with the database's longest
// zone name and a calendar annotation; such a text converts.
TEST_F(FormTest, TheInputLimitHoldsTheLongestZonedText) {
  std::string zone;
  for (const std::string& name : tessarin::time_zone_names()) {
    if (name.size() > zone.size() && tessarin::find_time_zone(name) != nullptr) zone = name;
  }
  ASSERT_GE(zone.size(), 20u);
  const std::string annotation = "[u-ca=iso8601]";
  EXPECT_LE(tessarin::longest_text + zone.size() + 2 + annotation.size(),
            static_cast<std::size_t>(form::max_input_characters));
  // Midnight UTC, given in the zone's own time.
  const std::string zoned = "2026-12-24T00:00:00.123456789Z[" + zone + "]" + annotation;
  const std::u16string text(zoned.begin(), zoned.end());
  const int rfc3339 = index_of(form::to_list(), u"RFC 3339 (UTC)");
  EXPECT_EQ(form::calculate(text, rfc3339), u"2026-12-24T00:00:00Z");
  EXPECT_TRUE(take_messages().empty()) << zoned;
}

}  // namespace
