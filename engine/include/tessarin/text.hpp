// How a user's text becomes the engine's, for every front end alike. The
// engine reads 8-bit text, one byte per character: Latin-1. Front ends hold
// text as UTF-16 (Qt, Win32, JavaScript), and hand it over by this rule,
// without the blanks around it.
#pragma once

#include <string>
#include <string_view>

namespace tessarin {

// The character that stands for one that the engine cannot be given: no
// reader accepts it, so the text is refused with the engine's own message.
inline constexpr char substitute_character = '\x1A';

// text as the engine's 8-bit text. A character outside Latin-1 (a surrogate
// pair, U+D800-U+DBFF then U+DC00-U+DFFF, counts as one character, a lone
// surrogate as one too) and the character 0, which would end the text early,
// become substitute_character.
std::string to_engine_text(std::u16string_view text);

// The engine's 8-bit text (results, messages) as UTF-16, byte by byte.
std::u16string from_engine_text(std::string_view text);

// text without the blanks around it: spaces, tabs, carriage returns, line
// feeds and no-break spaces (U+00A0, as web pages paste it; also as its
// UTF-8 bytes C2 A0, which a terminal or a file hands the command line).
// Every front end reads a user's text so, for a pasted text often keeps
// them. The engine's readers take a text as it stands.
// The place of the last c in text, or npos: without the standard
// library's rfind, whose loop steps below zero (as the integer sanitizer
// sees it) when it finds none.
constexpr std::size_t last_place_of(std::string_view text, char c) {
  for (std::size_t i = text.size(); i > 0; --i) {
    if (text[i - 1] == c) return i - 1;
  }
  return std::string_view::npos;
}

constexpr bool is_surrounding_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\xA0';
}
constexpr std::string_view without_surrounding_blanks(std::string_view text) {
  // The length of the blank that ends text, 0 for none: a no-break space
  // as UTF-8 (no text of any notation holds an "\xC2") goes whole.
  const auto trailing = [](std::string_view rest) -> std::size_t {
    if (rest.empty() || !is_surrounding_blank(rest.back())) return 0;
    return rest.size() >= 2 && rest.back() == '\xA0' && rest[rest.size() - 2] == '\xC2' ? 2 : 1;
  };
  for (;;) {
    if (!text.empty() && is_surrounding_blank(text.front())) {
      text.remove_prefix(1);
    } else if (text.size() >= 2 && text[0] == '\xC2' && text[1] == '\xA0') {
      text.remove_prefix(2);
    } else {
      break;
    }
  }
  while (const std::size_t blank = trailing(text)) text.remove_suffix(blank);
  return text;
}

// Whether without_surrounding_blanks may take anything off text: a look at
// its two end bytes in one table, for a batch's every line (true also for
// a text that ends in "\xC2", which it leaves whole).
inline constexpr struct EdgeBlanks {
  unsigned char at_edge[256] = {};  // 1 or 0, to be or-ed without a branch
  constexpr EdgeBlanks() {
    for (int c = 0; c < 256; ++c) {
      at_edge[c] = is_surrounding_blank(static_cast<char>(c)) || c == 0xC2 ? 1 : 0;
    }
  }
} edge_blanks{};
constexpr bool has_surrounding_blanks(std::string_view text) {
  return !text.empty() && (edge_blanks.at_edge[static_cast<unsigned char>(text.front())] |
                           edge_blanks.at_edge[static_cast<unsigned char>(text.back())]) != 0;
}

// The UTF-8 byte-order mark that some editors put at the start of a file,
// which a front end reading files skips there.
inline constexpr std::string_view utf8_byte_order_mark = "\xEF\xBB\xBF";

// Where the sign between blanks, " + " or " - " (sign '+' or '-'), stands
// last in text, or npos: without the library's search, whose arithmetic
// on a text shorter than what it seeks wraps round.
constexpr std::size_t last_sign_between_blanks(std::string_view text, char sign) {
  for (std::size_t at = text.size(); at >= 3; --at) {
    if (text[at - 3] == ' ' && text[at - 2] == sign && text[at - 1] == ' ') return at - 3;
  }
  return std::string_view::npos;
}

}  // namespace tessarin
