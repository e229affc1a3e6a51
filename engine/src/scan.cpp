#include "tessarin/scan.hpp"

#include <cstring>

#include "notation_index.hpp"

namespace tessarin {

namespace {

constexpr bool is_letter_or_digit(char c) {
  return is_decimal_digit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
}

// Whether a timestamp may begin at line[at]: at a boundary, with a
// character that some reader's texts begin with.
bool may_begin_at(const char* line, std::size_t length, std::size_t at) {
  if (at > 0) {
    const char before = line[at - 1];
    if (is_letter_or_digit(before)) return false;
    // Inside a number or a date: "1.2.3", "2026-12-24".
    if ((before == '.' || before == ',' || before == '-' || before == ':') && at > 1 &&
        is_decimal_digit(line[at - 2])) {
      return false;
    }
  }
  const char c = line[at];
  if (is_decimal_digit(c)) return true;
  if ((c == '+' || c == '-') && at + 1 < length && is_decimal_digit(line[at + 1])) return true;
  const auto key = static_cast<unsigned char>(c);
  return readers_of_first.row[key][0] != nullptr || identifiers_of_first.row[key][0] != nullptr;
}

// Whether a timestamp may end before line[at]: the line's end, a blank, or
// a character that closes or parts what stood before it.
bool may_end_before(const char* line, std::size_t length, std::size_t at) {
  if (at == length) return true;
  switch (line[at]) {
    case ' ':
    case '\t':
    case ',':
    case ';':
    case '|':
    case ')':
    case ']':
    case '}':
    case '>':
    case '"':
    case '\'':
    case '\r':
    case '\n':
    case '\0':
      return !(line[at] == ',' && at + 1 < length && is_decimal_digit(line[at + 1]));
    case ':':  // a label's: "... 04:01:02 2027: message"
      return at + 1 == length || line[at + 1] == ' ' || line[at + 1] == '\t';
    default:
      return false;
  }
}

constexpr char out_of_range[] = "Error: date is out of acceptable range.";

}  // namespace

bool find_timestamp(const char* line, std::size_t length, std::size_t from,
                    const Notation* numbers, FoundTimestamp& found, Instant& instant) {
  char text[longest_found_timestamp + 1];
  for (std::size_t start = from; start < length; ++start) {
    if (!may_begin_at(line, length, start)) continue;
    // The text runs at most to the first NUL or line break.
    std::size_t limit = start;
    const std::size_t most = length - start < longest_found_timestamp
                                 ? length
                                 : start + longest_found_timestamp;
    while (limit < most && line[limit] != '\0' && line[limit] != '\n' && line[limit] != '\r') {
      ++limit;
    }
    // A header's name before its date is kept as it is ("Date: ..."): the
    // date is found after it.
    if (limit - start > 5 && (line[start] | 0x20) == 'd' && std::memcmp(line + start + 1, "ate:", 4) == 0) {
      continue;
    }
    // The longest text first.
    for (std::size_t end = limit; end > start; --end) {
      if (!may_end_before(line, length, end)) continue;
      const std::size_t size = end - start;
      // Quotes and brackets around a timestamp are kept: its inside is found.
      const char first = line[start], last = line[end - 1];
      if (size >= 2 && ((first == '"' && last == '"') || (first == '[' && last == ']'))) continue;
      std::memcpy(text, line + start, size);
      text[size] = '\0';
      const char* message = nullptr;
      if (read_input(text, size, instant, message, numbers)) {
        found = {start, size, nullptr};
        return true;
      }
      if (message == out_of_range) {
        found = {start, size, message};
        return true;
      }
    }
  }
  return false;
}

}  // namespace tessarin
