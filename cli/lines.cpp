#include "lines.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

#include "tessarin/driver.hpp"
#include "tessarin/text.hpp"

namespace tessarin::cli {

namespace {

[[gnu::cold]] void fail(BlockResult& result, std::string_view message) {
  result.output.push('\n');
  result.failures.push_back({result.output.size(), result.lines, message});
}

}  // namespace

LineConverter::LineConverter(const Settings& settings)
    : row_(settings.all || !settings.output_keys.empty()
               ? nullptr
               : tessarin::apply_output_key(settings.output_key.c_str())),
      output_key_(settings.output_key),
      output_keys_(settings.output_keys),
      numbers_(settings.numbers),
      all_(settings.all) {}

void LineConverter::convert(const char* text, std::size_t length, BlockResult& result) {
  ++result.lines;
  const char* message = nullptr;
  char* end;
  if (all_) [[unlikely]] {
    end = tessarin::convert_all_into(
        text, length, result.output.room(tessarin::longest_all_notations_text + 1), message,
        numbers_);
  } else if (!output_keys_.empty()) [[unlikely]] {
    end = tessarin::convert_keys_into(
        text, length, output_keys_,
        result.output.room(output_keys_.size() * (tessarin::longest_text + 1) + 1), message,
        numbers_);
  } else {
    end = tessarin::convert_into(text, length, output_key_.c_str(),
                                 result.output.room(tessarin::longest_text + 1), message, numbers_);
  }
  if (end == nullptr) {
    fail(result, message);
    return;
  }
  *end++ = '\n';
  result.output.commit(end);
}

namespace {

// SWAR: the bytes of an 8-byte word that are 0 get their top bit set, and
// no byte below the first such byte does (the borrows run upwards only).
constexpr std::uint64_t every_byte_one = 0x0101010101010101;
constexpr std::uint64_t every_byte_top = 0x8080808080808080;
constexpr std::uint64_t zero_bytes(std::uint64_t word) {
  return (word - every_byte_one) & ~word & every_byte_top;
}

// The first LF in [p, end), or end: eight bytes a step, where a line is
// about as long, with no call for each.
[[gnu::always_inline]] inline char* next_line_feed(char* p, char* const end) {
  if constexpr (std::endian::native == std::endian::little) {
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      const std::uint64_t found = zero_bytes(word ^ (every_byte_one * '\n'));
      if (found != 0) return p + (__builtin_ctzll(found) >> 3);
      p += 8;
    }
  }
  while (p != end && *p != '\n') ++p;
  return p;
}

}  // namespace

[[gnu::always_inline]] inline void LineConverter::convert_line(const char* text, std::size_t length,
                                                               BlockResult& result) {
  if (row_ == nullptr) [[unlikely]] {
    convert(text, length, result);
    return;
  }
  ++result.lines;
  const char* message = nullptr;
  char* end = tessarin::convert_into_row(*row_, text, length,
                                         result.output.room(tessarin::longest_text + 1), message,
                                         numbers_);
  if (end == nullptr) [[unlikely]] {
    fail(result, message);
    return;
  }
  *end++ = '\n';
  result.output.commit(end);
}

void LineConverter::convert_block(char* data, std::size_t size, BlockResult& result) {
  char* const end = data + size;
  // The first NUL at or after the current line, or end: each byte is
  // searched once a block, not once a line.
  const auto find_nul = [end](char* from) {
    char* found = static_cast<char*>(std::memchr(from, '\0', static_cast<std::size_t>(end - from)));
    return found != nullptr ? found : end;
  };
  char* nul = find_nul(data);
  for (char* line = data; line < end;) {
    char* const line_end = next_line_feed(line, end);
    std::size_t length = static_cast<std::size_t>(line_end - line);
    if (length > 0 && line[length - 1] == '\r') --length;
    if (length > max_line_length) [[unlikely]] {
      refuse(result, too_long);
    } else if (nul < line_end) [[unlikely]] {
      refuse(result, holds_nul);
    } else {
      char* start = line;
      if (has_surrounding_blanks({line, length})) [[unlikely]] {
        const std::string_view text = without_surrounding_blanks({line, length});
        start = line + (text.data() - line);
        length = text.size();
      }
      start[length] = '\0';
      convert_line(start, length, result);
    }
    line = line_end + 1;
    if (nul < line && line < end) [[unlikely]] nul = find_nul(line);
  }
}

void LineConverter::refuse(BlockResult& result, std::string_view message) {
  ++result.lines;
  fail(result, message);
}

}  // namespace tessarin::cli
