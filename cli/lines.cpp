#include "lines.hpp"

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
    : output_key_(settings.output_key),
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

void LineConverter::convert_block(char* data, std::size_t size, BlockResult& result) {
  char* const end = data + size;
  // The first NUL at or after the current line, or end: each byte is
  // searched once, not once per line.
  const auto find_nul = [end](char* from) {
    char* found = static_cast<char*>(std::memchr(from, '\0', static_cast<std::size_t>(end - from)));
    return found != nullptr ? found : end;
  };
  char* nul = find_nul(data);
  for (char* line = data; line < end;) {
    char* newline = static_cast<char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
    char* line_end = newline != nullptr ? newline : end;
    std::size_t length = static_cast<std::size_t>(line_end - line);
    if (length > 0 && line[length - 1] == '\r') --length;
    if (length > max_line_length) {
      refuse(result, too_long);
    } else if (nul < line + length) {
      refuse(result, holds_nul);
    } else {
      const std::string_view text = without_surrounding_blanks({line, length});
      char* const start = line + (text.data() - line);
      start[text.size()] = '\0';
      convert(start, text.size(), result);
    }
    line = line_end + 1;
    if (nul < line && line < end) nul = find_nul(line);
  }
}

void LineConverter::refuse(BlockResult& result, std::string_view message) {
  ++result.lines;
  fail(result, message);
}

}  // namespace tessarin::cli
