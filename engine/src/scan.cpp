#include "tessarin/scan.hpp"

#include <cstring>

#include "notation_index.hpp"

namespace tessarin {

namespace {

// Whether a timestamp may begin at line[at]: at a boundary, with a
// character that some reader's texts begin with.
bool may_begin_at(const char* line, std::size_t length, std::size_t at) {
  if (at > 0) {
    const char before = line[at - 1];
    if (is_ascii_alnum(before)) return false;
    // Inside a number or a date: "1.2.3", "2026-12-24".
    if ((before == '.' || before == ',' || before == '-' || before == ':') && at > 1 &&
        is_decimal_digit(line[at - 2])) {
      return false;
    }
  }
  const char c = line[at];
  if (is_decimal_digit(c)) return true;
  if ((c == '+' || c == '-') && at + 1 < length && is_decimal_digit(line[at + 1])) return true;
  // Characters common in lines that begin few texts, told by what follows:
  // a stardate's issue ("[19]7340"), ASP.NET's "/Date(".
  if (c == '[') {
    std::size_t p = at + 1;
    if (p < length && line[p] == '-') ++p;
    const std::size_t digits = p;
    while (p < length && is_decimal_digit(line[p])) ++p;
    return p != digits && p + 1 < length && line[p] == ']' && is_decimal_digit(line[p + 1]);
  }
  if (c == '/') return length - at > 6 && std::memcmp(line + at, "/Date(", 6) == 0;
  // "U" begins a Unix count's digits, or RFC 9562's "urn:uuid:", not a word.
  if ((c == 'U' || c == 'u') && at + 1 < length) {
    const char next = line[at + 1];
    if (!is_decimal_digit(next) && next != '-' && (next | 0x20) != 'r') return false;
  }
  const auto key = static_cast<unsigned char>(c);
  return readers_of_first.row[key][0] != nullptr || identifiers_of_first.row[key][0] != nullptr;
}

// The characters before which a timestamp may end: 1 for a blank or one
// that closes or parts what stood before it, 2 for those that do so only
// as they are followed (a comma not before a digit, a label's colon).
constexpr struct EndCharacters {
  unsigned char kind[256] = {};
  constexpr EndCharacters() {
    for (const char c : {' ', '\t', ';', '|', ')', ']', '}', '>', '"', '\'', '\r', '\n', '\0'}) {
      kind[static_cast<unsigned char>(c)] = 1;
    }
    kind[static_cast<unsigned char>(',')] = 2;
    kind[static_cast<unsigned char>(':')] = 2;
  }
} end_characters;

// Whether a timestamp may end before line[at]: the line's end, a blank, or
// a character that closes or parts what stood before it.
bool may_end_before(const char* line, std::size_t length, std::size_t at) {
  if (at == length) return true;
  const unsigned char kind = end_characters.kind[static_cast<unsigned char>(line[at])];
  if (kind != 2) return kind == 1;
  const char next = at + 1 < length ? line[at + 1] : '\0';
  // "04:01:02,345" goes on; "... 2027: message" ends.
  return line[at] == ',' ? !is_decimal_digit(next)
                         : at + 1 == length || next == ' ' || next == '\t';
}

// Whether the word from line[at] on may go on a timestamp that stands
// before it: a number, a sign, an opening bracket, an abbreviation of
// capitals ("CET", "PM"), "GMT+0100", Go's "m=+0.00028". Only such words
// are offered to the readers as more of a text they took or did not know:
// a word of the line's own ("WARNING", "vm") ends the search there.
bool may_go_on(const char* line, std::size_t length, std::size_t at) {
  while (at < length && (line[at] == ' ' || line[at] == '\t')) ++at;
  if (at == length) return false;
  const char c = line[at];
  const char next = at + 1 < length ? line[at + 1] : '\0';
  if (is_decimal_digit(c) || c == '(' || ((c == '+' || c == '-') && is_decimal_digit(next))) {
    return true;
  }
  // A zone or annotation in brackets: "[Europe/Berlin]", "[+01:00]".
  if (c == '[' && (((next | 0x20) >= 'a' && (next | 0x20) <= 'z') || next == '+' || next == '-' ||
                   next == '!')) {
    return true;
  }
  if (c == 'm' && at + 1 < length && line[at + 1] == '=') return true;
  // A month's or a weekday's abbreviation: "24 Dec 2026", "Thu Dec 24".
  if (at + 3 <= length && (at + 3 == length || !is_ascii_alnum(line[at + 3])) &&
      is_ascii_alnum(line[at + 1]) && is_ascii_alnum(line[at + 2]) &&
      !is_decimal_digit(c) && !is_decimal_digit(line[at + 1]) && !is_decimal_digit(line[at + 2])) {
    return true;
  }
  std::size_t capitals = 0;
  while (at + capitals < length && line[at + capitals] >= 'A' && line[at + capitals] <= 'Z') {
    ++capitals;
  }
  const std::size_t after = at + capitals;
  return capitals >= 1 && capitals <= 5 &&
         (after == length || !is_ascii_alnum(line[after]) || capitals == 3);
}

// The readers asked at most this often for the texts of one place.
constexpr int most_texts_of_a_place = 12;

}  // namespace

bool find_timestamp(const char* line, std::size_t length, std::size_t from,
                    const Notation* numbers, FoundTimestamp& found, Instant& instant) {
  char text[longest_found_timestamp + 1];
  for (std::size_t start = from; start < length; ++start) {
    if (!may_begin_at(line, length, start)) continue;
    // The text runs at most to the first NUL or line break.
    const std::size_t most = length - start < longest_found_timestamp
                                 ? length
                                 : start + longest_found_timestamp;
    // A header's name before its date is kept as it is ("Date: ..."): the
    // date is found after it.
    if (most - start > 5 && (line[start] | 0x20) == 'd' &&
        std::memcmp(line + start + 1, "ate:", 4) == 0) {
      continue;
    }
    // Texts from the shortest on: the longest that a reader takes wins. A
    // text that a reader refuses goes on to the next end (more of it may be
    // right), one that no reader knows or that was taken only into a word
    // that may go on a timestamp.
    bool taken = false;
    int asked = 0;
    Instant taken_instant;
    for (std::size_t end = start + 1; end <= most && asked < most_texts_of_a_place; ++end) {
      if (!may_end_before(line, length, end)) continue;
      // No text goes past a NUL or a line break.
      const bool at_break =
          end < length && (line[end] == '\0' || line[end] == '\n' || line[end] == '\r');
      const std::size_t size = end - start;
      // Quotes and brackets around a timestamp are kept: its inside is found.
      const char first = line[start], last = line[end - 1];
      if (size >= 2 && ((first == '"' && last == '"') || (first == '[' && last == ']'))) continue;
      // Digits alone are no timestamp without a count for them, but for the
      // lengths of the identifiers written in digits.
      if (numbers == nullptr && size != 24 && size != 26 && size != 27 && size != 32) {
        std::size_t digit = start;
        while (digit < end && is_decimal_digit(line[digit])) ++digit;
        if (digit == end) {
          if (!may_go_on(line, length, end)) break;
          continue;
        }
      }
      std::memcpy(text, line + start, size);
      text[size] = '\0';
      const char* message = nullptr;
      ++asked;
      const bool read = read_input(text, size, taken_instant, message, numbers);
      const bool known = read || (message != unrecognised_message && message != number_alone_message);
      if (read || message == out_of_range_message) {
        taken = true;
        found = {start, size, read ? nullptr : message};
        if (read) instant = taken_instant;
      }
      const bool refused_here = !read && known && message != out_of_range_message;
      if (at_break || (!refused_here && !may_go_on(line, length, end))) break;
    }
    if (taken) return true;
  }
  return false;
}

}  // namespace tessarin
