/*
 * Turns the engine's table of notations into the dialog's From and To lists and runs a conversion
 * for the rows chosen in them. Both lists come from one template and are built once, on first use;
 * the other functions look rows up in them by index or walk them. calculate takes the output key
 * from a To row and the optional count notation from a From row, hands both to the engine, and
 * tries a failed text again as a difference. calculated_note describes the latest calculate, so it
 * is asked for afterwards.
 */
#include "converter_form.hpp"

#include <algorithm>
#include <string>

#include "tessarin/driver.hpp"
#include "tessarin/text.hpp"
#include "tessarin/time_zone.hpp"
#include "tessarin/span.hpp"
#include "tessarin/unix_time.hpp"

namespace tessarin::form {

namespace {
template <class List>
bool in_list(const List& list, int index) {
  // The sign is tested before the cast, so -1, calculate's default From index, counts as outside
  // the list.
  return index >= 0 && static_cast<std::size_t>(index) < list.size();
}

std::u16string text_of(const char* ascii) {
  return ascii != nullptr ? tessarin::from_engine_text(ascii) : std::u16string();
}

// The rows with an item of the list (place is from_place or to_place), in
// their places, a heading before each group but the six: make_items puts
// each row's item or items at the list's end.
template <class Item, class MakeItems>
std::vector<Item> list_of(int Notation::*place, MakeItems make_items) {
  std::vector<const Notation*> rows;
  for (const Notation* row = notations; row->key != nullptr; ++row) {
    // Place 0 keeps a row out of this list; its other place may still put it in the other one.
    if (row->*place != 0) rows.push_back(row);
  }
  // std::sort keeps no order between equals, so rows of one list need distinct places.
  std::sort(rows.begin(), rows.end(),
            [place](const Notation* a, const Notation* b) { return a->*place < b->*place; });
  std::vector<Item> list;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Only neighbours are compared: a group whose places were not contiguous would get its heading
    // twice. The first row gets none, whatever its group.
    if (i > 0 && rows[i]->group != rows[i - 1]->group) {
      Item heading;
      heading.item = group_heading(rows[i]->group);
      heading.heading = true;
      list.push_back(heading);
    }
    make_items(*rows[i], list);
  }
  return list;
}
}  // namespace

std::u16string_view group_heading(NotationGroup group) {
  switch (group) {
    case NotationGroup::six:
      break;
    case NotationGroup::other_programs:
      return u"Other programs";
    case NotationGroup::machine_counts:
      return u"Machine counts";
    case NotationGroup::identifiers:
      return u"Inside identifiers";
  }
  return u"";
}

const std::vector<FromListItem>& from_list() {
  // Built once and never changed, so the pointers from from_list_row and the view from
  // initial_hint stay valid.
  static const std::vector<FromListItem> list =
      list_of<FromListItem>(&Notation::from_place, [](const Notation& row, auto& items) {
        FromListItem item;
        item.item = text_of(row.from_item);
        item.hint = text_of(row.from_hint);
        item.description = text_of(row.from_description);
        // The six notations' items keep their role: they only inform.
        if (row.group != NotationGroup::six && row.read_count != nullptr) item.numbers = &row;
        items.push_back(item);
      });
  return list;
}

const std::vector<ToListItem>& to_list() {
  static const std::vector<ToListItem> list =
      list_of<ToListItem>(&Notation::to_place, [](const Notation& row, auto& items) {
        items.push_back(ToListItem{text_of(row.to_item), row.to_key, false});
        // One row can give two neighbouring items, so an index in this list is not a count of
        // notations.
        if (row.to_item_with_digits != nullptr) {
          items.push_back(ToListItem{text_of(row.to_item_with_digits), row.to_key_with_digits, false});
        }
      });
  return list;
}

std::u16string_view initial_hint() { return from_list().front().hint; }

std::u16string too_many_characters(int count) {
  std::u16string text = u"Enter no more than ";
  for (const char digit : std::to_string(count)) text += static_cast<char16_t>(digit);
  return text + u" characters.";
}

// A heading's empty key reads as the character 0 at index 0, so it gets no zone. "l" and "l3" do;
// an "l" followed by a letter does not.
std::u16string to_list_text(const ToListItem& row) {
  std::u16string text(row.item);
  // Local time's items, with or without digits, name their zone.
  if (row.output_key[0] == 'l' &&
      (row.output_key.size() == 1 || tessarin::is_decimal_digit(row.output_key[1]))) {
    text += u" (" + tessarin::from_engine_text(tessarin::local_time_zone()->name()) + u")";
  }
  return text;
}

std::vector<std::u16string> result_texts() {
  std::vector<std::u16string> texts;
  // The first two moments lie 18446744011573782015 + 62135769600 = 2^64 - 1 seconds apart, the
  // full span of a 64-bit count of seconds.
  for (const char* moment : {"U-62135769600", "U18446744011573782015", "2026-12-24T04:01:02"}) {
    for (const ToListItem& row : to_list()) {
      if (row.heading) continue;
      char result[tessarin::longest_text];
      // The message is left unread, so a refused moment only makes the list shorter; positions in
      // it do not match To indices.
      const char* message = nullptr;
      const std::size_t length = std::char_traits<char>::length(moment);
      // A notation that cannot hold the moment shows nothing of it.
      if (const char* end = tessarin::convert_into(moment, length, row.output_key.c_str(), result,
                                                   message)) {
        texts.push_back(tessarin::from_engine_text({result, static_cast<std::size_t>(end - result)}));
      }
    }
  }
  return texts;
}

const FromListItem* from_list_row(int from_index) {
  if (!in_list(from_list(), from_index)) return nullptr;
  const FromListItem& row = from_list()[static_cast<std::size_t>(from_index)];
  return row.heading ? nullptr : &row;
}

std::u16string calculate(std::u16string_view input, int to_index, int from_index) {
  const bool to_item = in_list(to_list(), to_index);
  const char* key = to_item ? to_list()[static_cast<std::size_t>(to_index)].output_key.c_str() : "";
  const FromListItem* from = from_list_row(from_index);
  // The copy owns the trimmed characters, which both convert_into and read_difference read below.
  const std::string text(tessarin::without_surrounding_blanks(tessarin::to_engine_text(input)));
  char result[tessarin::longest_text];
  const char* message = nullptr;
  // Must come before the conversion, or calculated_note could repeat the unit chosen for an
  // earlier input.
  tessarin::forget_unit_chosen_by_size();
  const char* end = tessarin::convert_into(text.c_str(), text.size(), key, result, message,
                                           from != nullptr ? from->numbers : nullptr);
  if (end == nullptr) {
    // "A - B" of two moments: the span between them, whatever To says.
    tessarin::Span span;
    // This second message is dropped: a text that is no difference either is reported with the
    // conversion's own message.
    const char* unused = nullptr;
    if (tessarin::read_difference(text.c_str(), text.size(), span, unused)) {
      char written[tessarin::longest_span_text];
      // With day as the largest unit, 357 days are written "P357D", not as months and days.
      return tessarin::from_engine_text(
          {written, static_cast<std::size_t>(tessarin::put_span(span, tessarin::SpanUnit::day,
                                                                written) -
                                             written)});
    }
    // Shown now, before the dialog changes.
    tessarin::show_message(message);
    return {};
  }
  return tessarin::from_engine_text({result, static_cast<std::size_t>(end - result)});
}

std::u16string calculated_note() {
  const char* note = tessarin::unit_chosen_by_size();
  return note != nullptr ? u" " + tessarin::from_engine_text(note) : std::u16string();
}

}  // namespace tessarin::form
