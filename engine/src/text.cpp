/*
 * Converts UTF-16 to the engine's one-byte text and back, each byte standing for the code unit of
 * equal value.
 */
#include "tessarin/text.hpp"

namespace tessarin {

namespace {
constexpr bool is_high_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool is_low_surrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
}  // namespace

std::string to_engine_text(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (is_high_surrogate(unit) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
      ++i;  // the pair is one character
    }
    // After a pair, unit still holds the high half, above 0xFF, so both halves together give one
    // substitute.
    bytes += unit != 0 && unit <= 0xFF ? static_cast<char>(unit) : substitute_character;
  }
  return bytes;
}

std::u16string from_engine_text(std::string_view text) {
  std::u16string units;
  units.reserve(text.size());
  // Without the unsigned step, byte 0xE9 would become 0xFFE9 where char is signed.
  for (const char byte : text) units += static_cast<char16_t>(static_cast<unsigned char>(byte));
  return units;
}

}  // namespace tessarin
