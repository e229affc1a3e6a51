#include "converter_form.hpp"

#include <iterator>
#include <string>

#include "tessarin/instant.hpp"

namespace tessarin::form {

namespace {
constexpr char substitute = '\x1A';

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

std::string to_engine_text(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    const bool high_surrogate = unit >= 0xD800 && unit <= 0xDBFF;
    if (high_surrogate && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      ++i;  // the pair is one character
    }
    bytes += unit != 0 && unit <= 0xFF ? static_cast<char>(unit) : substitute;
  }
  return bytes;
}

std::u16string from_engine_text(std::string_view text) {
  std::u16string units;
  units.reserve(text.size());
  for (const char byte : text) units += static_cast<char16_t>(static_cast<unsigned char>(byte));
  return units;
}

const FromListItem* from_list_row(int from_index) {
  return in_table(from_list, from_index) ? &from_list[from_index] : nullptr;
}

std::u16string calculate(std::u16string_view input, int to_index) {
  const char* key = in_table(to_list, to_index) ? to_list[to_index].output_key : "";
  // Messages, if any, are shown during this call, before the dialog changes.
  const char* result = tessarin::convert(to_engine_text(input).c_str(), key);
  return result != nullptr ? from_engine_text(result) : std::u16string();
}

}  // namespace tessarin::form
