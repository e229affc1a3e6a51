// What the converter dialog knows, for every toolkit that shows it: the
// items of its two lists with the hint, description and output key that each
// stands for, the input field's limit, and the steps of its two handlers.
// Nothing here knows a toolkit; texts are UTF-16, as Qt and Win32 both hold
// them, and become the engine's by its text rule (tessarin/text.hpp).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tessarin/driver.hpp"

namespace tessarin::form {

using tessarin::Notation;
using tessarin::NotationGroup;

// A row of the From list: its item, and what choosing it puts into the hint
// and description fields; or a heading, which names the group of items
// after it and chooses nothing. The From list mostly informs: the notation
// of an input is recognised from the text itself. Only a machine count's
// item also says what a number alone counts.
struct FromListItem {
  std::u16string item;
  std::u16string hint;         // begins with one blank; empty for a heading
  std::u16string description;  // begins with one blank; empty for a heading
  bool heading = false;
  // The notation whose count a number alone is read as, or nullptr.
  const Notation* numbers = nullptr;
};

// A row of the To list: its item and the output key it converts to ("" for
// a heading).
struct ToListItem {
  std::u16string item;
  std::string output_key;
  bool heading = false;
};

// The two lists, made from the table of notations: the same six notations
// in different orders, then a heading and the items of each further group
// (the forms of other programs, machine counts, the time inside
// identifiers), each item in its place of the list.
const std::vector<FromListItem>& from_list();
const std::vector<ToListItem>& to_list();

// The caption of a group's heading: "Other programs", "Machine counts",
// "Inside identifiers".
std::u16string_view group_heading(NotationGroup group);

// The text that the To list shows for row: its item, and for local time
// the name of the zone it is in, "local time (Europe/Berlin)".
std::u16string to_list_text(const ToListItem& row);

// The results the result field may show, for a front end to make it wide
// enough for the widest: every To item's text of the first and the last
// moment of the range and of a moment of today's years (local time in the
// local zone).
std::vector<std::u16string> result_texts();

// The controls of the dialog that a screen reader names, and each one's
// name: the fields and lists by the label beside them without its colon,
// the input and the result by their role. A front end gives these through
// its toolkit's accessibility interface, whatever order its labels come in.
enum class Control { hint, from_list, input, to_list, result, description };
struct ControlName {
  Control control;
  std::u16string_view name;
};
inline constexpr ControlName control_names[] = {
    {Control::hint, u"Expected input format"}, {Control::from_list, u"From"},
    {Control::input, u"Input"},                 {Control::to_list, u"To"},
    {Control::result, u"Result"},               {Control::description, u"Description"},
};

// The hint shown at start: that of the From list's first item.
std::u16string_view initial_hint();

// The longest input a front end converts, in UTF-16 code units: the
// longest text any writer gives (longest_text), the longest zone name of
// the database in brackets and a calendar annotation have room, with more
// to spare (a fraction may have any number of digits). A longer text is
// refused with too_many_characters, never cut: the field itself takes any
// length, pasted text included.
inline constexpr int max_input_characters = 128;

// What a data exchange says when a text is longer than its field allows:
// "Enter no more than 128 characters.".
std::u16string too_many_characters(int count);

// OnSelchangeFrom's step: the row that from_index chooses, or nullptr for a
// heading or any index outside the list, which changes nothing.
const FromListItem* from_list_row(int from_index);

// OnCalculate's steps between the two data exchanges: the output key that
// to_index stands for ("" for a heading or outside the list), the
// conversion of input, and a copy of its result. A number alone is read as
// the count of from_index's item when that is a machine count. A failed
// conversion gives the empty text, after the engine's one message has been
// shown (show_message), so that no stale answer stands beside a new input.
// A difference of two moments typed as "A - B" gives the span from B to A
// as ISO 8601 ("P357D"), whatever the To item.
std::u16string calculate(std::u16string_view input, int to_index, int from_index = -1);

// What the last calculate read a number alone as, where the From item let
// its size choose the unit (" read as Unix milliseconds (12 to 14
// digits)", with one blank first, as a description has it); empty
// otherwise. The dialogs show it in the description field, beside the
// result, until the From choice changes.
std::u16string calculated_note();

}  // namespace tessarin::form
