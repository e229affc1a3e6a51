// What the converter dialog knows, for every toolkit that shows it: the
// items of its two lists with the hint, description and output key that each
// stands for, the input field's limit, and the steps of its two handlers.
// Nothing here knows a toolkit; texts are UTF-16, as Qt and Win32 both hold
// them, and become the engine's by its text rule (tessarin/text.hpp).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessarin::form {

// A row of the From list: its item, and what choosing it puts into the hint
// and description fields. The From list only informs: the notation of an
// input is recognised from the text itself.
struct FromListItem {
  std::u16string_view item;
  std::u16string_view hint;         // begins with one blank
  std::u16string_view description;  // begins with one blank
};

inline constexpr FromListItem from_list[] = {
    {u"the Gregorian calendar", u" yyyy-mm-dd(Thh:mm(:ss))", u" commonly used in 20. century"},
    {u"the Quadcent calendar", u" yyyy*mm*dd(Thh:mm(:ss))", u" without leap years, see NORVEX"},
    {u"Stardate", u" [(-)issue]nnnn(n)(.dd)", u" used in 23. and 24. century"},
    {u"the Julian calendar", u" yyyy=mm=dd(Thh:mm(:ss))", u" Julius Caesar's solar calendar"},
    {u"traditional Unix time", u" U(-)nnnnnnnnnn", u" seconds since 1.01.1970"},
    {u"traditional Unix time (hex)", u" U(-)0xnnnnnnnnnn", u" seconds since 1.01.1970, (hex)"},
    // Forms of other programs, beyond the six notations.
    {u"RFC 3339 / ISO 8601", u" yyyy-mm-ddThh:mm:ss(.f)(Z|+hh:mm)",
     u" as programs write it, with an offset or a [time zone]"},
    {u"Julian Day", u" JDnnnnnnn(.dddddd)", u" days since noon of 1 January 4713 BC (JD or MJD)"},
};

// A row of the To list: its item and the output key it converts to. The two
// lists hold the same six notations in different orders, and then the forms
// of other programs.
struct ToListItem {
  std::u16string_view item;
  const char* output_key;
};

inline constexpr ToListItem to_list[] = {
    {u"Stardate", "s4"},
    {u"the Gregorian calendar", "g"},
    {u"the Quadcent calendar", "q"},
    {u"the Julian calendar", "j"},
    {u"traditional Unix time", "u"},
    {u"traditional Unix time (hex)", "x"},
    {u"RFC 3339 (UTC)", "i"},
    {u"local time", "l"},
    {u"Julian Day", "jd"},
};

// The text that the To list shows for row: its item, and for local time
// the name of the zone it is in, "local time (Europe/Berlin)".
std::u16string to_list_text(const ToListItem& row);

// The hint shown at start: that of the From list's first item.
inline constexpr std::u16string_view initial_hint = from_list[0].hint;

// The input field takes at most this many UTF-16 code units: room for a
// timestamp with nine digits of a second, an offset and a zone's name.
inline constexpr int max_input_characters = 64;

// What a data exchange says when a text is longer than its field allows:
// "Enter no more than 64 characters.".
std::u16string too_many_characters(int count);

// OnSelchangeFrom's step: the row that from_index chooses, or nullptr for any
// index outside the list, which changes nothing.
const FromListItem* from_list_row(int from_index);

// OnCalculate's steps between the two data exchanges: the output key that
// to_index stands for ("" outside the list), the conversion of input, and a
// copy of its result. A failed conversion gives the empty text, after the
// engine's one message has been shown (show_message), so that no stale
// answer stands beside a new input.
std::u16string calculate(std::u16string_view input, int to_index);

}  // namespace tessarin::form
