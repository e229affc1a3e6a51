#include "quoting.hpp"

#include <algorithm>
#include <string>

namespace tessarin::cli {

namespace {
// Each byte of text, those a terminal could act on as \xhh; where quoting,
// a backslash as \\ and a quote as \' too.
void append_escaped(std::string& result, std::string_view text, bool quote) {
  static constexpr char hex[] = "0123456789abcdef";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) {
      result.append("\\x").append(1, hex[byte >> 4]).append(1, hex[byte & 15]);
    } else if (quote && (c == '\\' || c == '\'')) {
      result.append(1, '\\').append(1, c);
    } else {
      result += c;
    }
  }
}
}  // namespace

std::string quoted(std::string_view text) {
  std::string result = "'";
  result.reserve(std::min(text.size(), longest_quoted) + 2);
  append_escaped(result, text.substr(0, longest_quoted), true);
  if (text.size() <= longest_quoted) return result + "'";
  return result + "\u2026' (" + std::to_string(text.size()) + " bytes)";
}

std::string shown_file_name(std::string_view name) {
  std::string result;
  result.reserve(name.size());
  append_escaped(result, name, false);
  return result;
}

}  // namespace tessarin::cli
