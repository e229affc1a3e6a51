#include "converter_form.hpp"

#include <iterator>
#include <string>

#include "tessarin/driver.hpp"
#include "tessarin/text.hpp"
#include "tessarin/time_zone.hpp"

namespace tessarin::form {

namespace {
template <class Table>
constexpr bool in_table(const Table& table, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < std::size(table);
}
}  // namespace

std::u16string too_many_characters(int count) {
  std::u16string text = u"Enter no more than ";
  for (const char digit : std::to_string(count)) text += static_cast<char16_t>(digit);
  return text + u" characters.";
}

std::u16string to_list_text(const ToListItem& row) {
  std::u16string text(row.item);
  if (std::string_view(row.output_key) == "l") {
    text += u" (" + tessarin::from_engine_text(tessarin::local_time_zone()->name()) + u")";
  }
  return text;
}

const FromListItem* from_list_row(int from_index) {
  return in_table(from_list, from_index) ? &from_list[from_index] : nullptr;
}

std::u16string calculate(std::u16string_view input, int to_index) {
  const char* key = in_table(to_list, to_index) ? to_list[to_index].output_key : "";
  const std::string text(tessarin::without_surrounding_blanks(tessarin::to_engine_text(input)));
  char result[tessarin::longest_text];
  const char* message = nullptr;
  const char* end = tessarin::convert_into(text.c_str(), text.size(), key, result, message);
  if (end == nullptr) {
    // Shown now, before the dialog changes.
    tessarin::show_message(message);
    return {};
  }
  return tessarin::from_engine_text({result, static_cast<std::size_t>(end - result)});
}

}  // namespace tessarin::form
