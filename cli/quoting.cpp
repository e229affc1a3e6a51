/*
 * Escapes text byte by byte, so a multibyte character becomes several escapes.
 */
#include "quoting.hpp"

namespace tessarin::cli {

std::string quoted(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string result = "'";
  result.reserve(text.size() + 2);
  for (const char c : text) {
    // Unsigned, 0xE9 gives the indexes 14 and 9, hence \xe9; a signed char would make byte >> 4
    // negative.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) {
      result.append("\\x").append(1, hex[byte >> 4]).append(1, hex[byte & 15]);
    } else if (c == '\\' || c == '\'') {
      result.append(1, '\\').append(1, c);
    } else {
      result += c;
    }
  }
  return result + "'";
}

}  // namespace tessarin::cli
