#include "lines.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "tessarin/pattern.hpp"
#include "tessarin/driver.hpp"
#include "tessarin/expression.hpp"
#include "tessarin/scan.hpp"
#include "tessarin/span.hpp"
#include "tessarin/text.hpp"

namespace tessarin::cli {

namespace {

[[gnu::cold]] void fail(BlockResult& result, std::string_view message) {
  // A number alone: what to write at a shell, where --from says what it counts.
  if (message.data() == tessarin::number_alone_message) {
    message = tessarin::number_alone_message_at_a_shell;
  }
  result.output.push('\n');
  result.failures.push_back({result.output.size(), result.lines, message});
}

}  // namespace

LineConverter::LineConverter(const Settings& settings)
    : row_(settings.all || !settings.output_keys.empty()
               ? nullptr
               : tessarin::apply_output_key(settings.output_key.c_str())),
      output_key_(settings.output_key),
      output_keys_(tessarin::resolve_output_keys(settings.output_keys)),
      numbers_(settings.numbers),
      all_(settings.all),
      scan_(settings.scan),
      empty_(settings.empty),
      fields_(settings.fields),
      delimiter_(settings.delimiter),
      header_(settings.header),
      diff_(settings.diff),
      span_key_(settings.span_key),
      in_format_(settings.in_format),
      // Looked up only where --in-format reads the texts.
      pattern_keys_(settings.in_format.empty()           ? std::vector<tessarin::ResolvedKey>()
                    : settings.output_keys.empty() ? tessarin::resolve_output_keys({settings.output_key})
                                                   : output_keys_) {
  span_options_.largest = settings.largest;
  span_options_.calendar = settings.calendar;
  span_options_.zone = &tessarin::span_zone();
}

void LineConverter::convert(const char* text, std::size_t length, BlockResult& result,
                            bool argument) {
  // An empty line of a file stays empty: a missing value is not now, which
  // would differ from run to run.
  if (length == 0 && !argument && empty_ != Settings::Empty::now) [[unlikely]] {
    if (empty_ == Settings::Empty::error) {
      refuse(result, empty_line);
    } else {
      ++result.lines;
      result.output.push('\n');
    }
    return;
  }
  if (scan_) [[unlikely]] {
    scan_line(text, text + length, result);
    return;
  }
  if (!fields_.empty()) [[unlikely]] {
    convert_fields(text, text + length, result);
    return;
  }
  if (diff_) [[unlikely]] {
    convert_difference(text, length, result);
    return;
  }
  if (!in_format_.empty()) [[unlikely]] {
    convert_by_pattern(text, length, result);
    return;
  }
  ++result.lines;
  const char* message = nullptr;
  char* end;
  if (all_) [[unlikely]] {
    end = tessarin::convert_all_into(
        text, length, result.output.room(tessarin::longest_all_notations_text + 1), message,
        numbers_);
  } else if (!output_keys_.empty()) [[unlikely]] {
    end = tessarin::convert_resolved_keys_into(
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
template <class Char>
[[gnu::always_inline]] inline Char* next_line_feed(Char* p, Char* const end) {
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

// The LFs among the 64 bytes at p: bit i for p[i].
[[gnu::always_inline]] inline std::uint64_t line_feeds_in_64(const char* p) {
  std::uint64_t feeds = 0;
#if defined(__SSE2__)
  const __m128i line_feed = _mm_set1_epi8('\n');
  for (int quarter = 0; quarter < 4; ++quarter) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * quarter));
    const auto bits =
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, line_feed)));
    feeds |= std::uint64_t{bits} << (16 * quarter);
  }
#else
  for (int at = 0; at < 64; ++at) feeds |= std::uint64_t{p[at] == '\n'} << at;
#endif
  return feeds;
}

// The ends of a block's lines in turn. The LFs are found 64 bytes at a
// time, a bit each, so that a line then costs a bit's count; the last 63
// bytes or fewer are searched a word at a time. Char: char, or const char
// for a block that is only read.
template <class Char = char>
class LineEnds {
 public:
  LineEnds(Char* data, Char* end) : unread_(data), end_(end) {}

  // The end of the line that begins at line: its LF, or the block's end.
  [[gnu::always_inline]] Char* after(Char* line) {
    for (;;) {
      if (feeds_ != 0) [[likely]] {
        Char* const line_feed = chunk_ + std::countr_zero(feeds_);
        feeds_ &= feeds_ - 1;
        return line_feed;
      }
      // Every LF before unread_ has been given, so [line, unread_) has none.
      if (end_ - unread_ < 64) return next_line_feed(line > unread_ ? line : unread_, end_);
      chunk_ = unread_;
      unread_ += 64;
      feeds_ = line_feeds_in_64(chunk_);
    }
  }

 private:
  Char* chunk_ = nullptr;  // the 64 bytes whose LFs not yet given are the bits of feeds_
  std::uint64_t feeds_ = 0;
  Char* unread_;
  Char* const end_;
};

// With --header, the block's first line when it is its source's first:
// written as it is. Returns false where the block has no line after it.
bool pass_header(const char*& data, std::size_t& size, BlockResult& result) {
  const char* const end = data + size;
  const char* const lf = static_cast<const char*>(std::memchr(data, '\n', size));
  const char* const line_end = lf != nullptr ? lf : end;
  const auto length = static_cast<std::size_t>(line_end - data);
  char* room = result.output.room(length + 1);
  std::memcpy(room, data, length);
  room[length] = '\n';
  result.output.commit(room + length + 1);
  ++result.lines;
  if (lf == nullptr) return false;
  size -= length + 1;
  data = lf + 1;
  return true;
}

// Room for 64 answers and their LFs at the end of output, taken at once;
// limit is where one more would no longer fit. What is written there is
// committed before anything else writes to output.
constexpr std::size_t answer_room = tessarin::longest_text + 1;
constexpr std::size_t answers_before_check = 64;
inline char* take_answer_room(ByteBuffer& output, char*& limit,
                              std::size_t room_per_line = answer_room) {
  const std::size_t room_taken = answers_before_check * room_per_line;
  char* const room = output.room(room_taken);
  limit = room + (room_taken - room_per_line);
  return room;
}

std::size_t size_of(const char* data, const char* end) {
  return static_cast<std::size_t>(end - data);
}

// The first NUL in [from, end), or end.
char* find_nul(char* from, char* end) {
  char* found = static_cast<char*>(std::memchr(from, '\0', static_cast<std::size_t>(end - from)));
  return found != nullptr ? found : end;
}

}  // namespace

char* LineConverter::convert_whole_line(char* line, char* line_end, char* nul, char* end,
                                        BlockResult& result) {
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
    convert(start, length, result);
  }
  char* const next = line_end + 1;
  return nul < next && next < end ? find_nul(next, end) : nul;
}

void LineConverter::convert_block_in_place(const char* data, std::size_t size,
                                           BlockResult& result, bool begins_source) {
  if (header_ && begins_source && size > 0 && !pass_header(data, size, result)) [[unlikely]] {
    return;
  }
  const char* const end = data + size;
  LineEnds<const char> ends(data, end);
  for (const char* line = data; line < end;) {
    const char* const line_end = ends.after(line);
    if (scan_) {
      scan_line(line, line_end, result);
    } else {
      convert_fields(line, line_end, result);
    }
    line = line_end + 1;
  }
}

void LineConverter::convert_block(char* data, std::size_t size, BlockResult& result,
                                  bool begins_source) {
  if (reads_in_place()) [[unlikely]] {
    convert_block_in_place(data, size, result, begins_source);
    return;
  }
  // The header: its source's first line, as it is.
  if (header_ && begins_source && size > 0) [[unlikely]] {
    const char* first = data;
    if (!pass_header(first, size, result)) return;
    data += first - data;
  }
  char* end = data + size;
  // The first NUL at or after the current line, or end: each byte is
  // searched once a block, not once a line.
  char* nul = find_nul(data, end);
  LineEnds ends(data, end);
  if (diff_ || !in_format_.empty()) [[unlikely]] {
    for (char* line = data; line < end;) {
      char* const line_end = ends.after(line);
      nul = convert_whole_line(line, line_end, nul, end, result);
      line = line_end + 1;
    }
    return;
  }
  if (row_ != nullptr) {
    const Notation& row = *row_;
    const Notation* const numbers = numbers_;
    convert_common_lines(data, end, nul, ends, result, 1, answer_room,
                         [&row, numbers](const char* line, std::size_t length, char* out,
                                         const char*& message) {
                           return tessarin::convert_into_row(row, line, length, out, message,
                                                             numbers);
                         });
  } else if (!all_ && !output_keys_.empty()) {
    convert_block_in_keys(data, end, nul, ends, result);
  } else {
    for (char* line = data; line < end;) {
      char* const line_end = ends.after(line);
      nul = convert_whole_line(line, line_end, nul, end, result);
      line = line_end + 1;
    }
  }
}

// Several keys: each line read once and written in each, tab by tab; out
// of convert_block's line, which stays the one key's.
template <class Ends>
[[gnu::noinline]] void LineConverter::convert_block_in_keys(char* data, char* end, char* nul,
                                                            Ends& ends, BlockResult& result) {
  const std::vector<tessarin::ResolvedKey>& keys = output_keys_;
  const Notation* const numbers = numbers_;
  convert_common_lines(data, end, nul, ends, result, keys.size(), keys.size() * answer_room + 1,
                       [&keys, numbers](const char* line, std::size_t length, char* out,
                                        const char*& message) {
                         return tessarin::convert_resolved_keys_into(line, length, keys, out,
                                                                     message, numbers);
                       });
}

// The common line in registers: no CR, no blank at either end, no NUL, not
// too long, written by write(line, length, out, message) into room of
// room_per_line bytes, answers_per_line texts of it (the output room of a
// block grows with them). Any other goes through convert_whole_line.
template <class Ends, class Write>
[[gnu::always_inline]] inline void LineConverter::convert_common_lines(
    char* data, char* end, char* nul, Ends& ends, BlockResult& result,
    std::size_t answers_per_line, std::size_t room_per_line, Write write) {
  ByteBuffer& output = result.output;
  // All the room at once: a buffer grown step by step touches each size it
  // passes through, and room never written costs no page.
  output.reserve(output_room(size_of(data, end) * answers_per_line, room_per_line));
  char* out_limit;
  char* out = take_answer_room(output, out_limit, room_per_line);
  for (char* line = data; line < end;) {
    char* const line_end = ends.after(line);
    const std::size_t length = static_cast<std::size_t>(line_end - line);
    // An empty line begins at its LF, a blank: the byte before line_end is
    // read only for a line that has one.
    if (length > max_line_length || nul < line_end ||
        edge_blanks.at_edge[static_cast<unsigned char>(line[0])] != 0 ||
        edge_blanks.at_edge[static_cast<unsigned char>(line_end[-1])] != 0) [[unlikely]] {
      output.commit(out);
      nul = convert_whole_line(line, line_end, nul, end, result);
      out = take_answer_room(output, out_limit, room_per_line);
    } else {
      *line_end = '\0';
      ++result.lines;
      const char* message = nullptr;
      char* const written = write(line, length, out, message);
      if (written == nullptr) [[unlikely]] {
        output.commit(out);
        fail(result, message);
        out = take_answer_room(output, out_limit, room_per_line);
      } else {
        *written = '\n';
        out = written + 1;
        if (out >= out_limit) [[unlikely]] {
          output.commit(out);
          out = take_answer_room(output, out_limit, room_per_line);
        }
      }
    }
    line = line_end + 1;
  }
  output.commit(out);
}

void LineConverter::scan_line(const char* line, const char* line_end, BlockResult& result) {
  ++result.lines;
  ByteBuffer& output = result.output;
  const auto length = static_cast<std::size_t>(line_end - line);
  // Room for the line's bytes, one written text and the LF; each text
  // found after the first takes room for one more.
  char* out = output.room(length + tessarin::longest_text + 1);
  const auto copy = [&out](const char* from, const char* to) {
    if (from != to) std::memcpy(out, from, static_cast<std::size_t>(to - from));
    out += to - from;
  };
  std::size_t at = 0;
  tessarin::FoundTimestamp found;
  tessarin::Instant instant;
  std::vector<std::string_view> messages;
  for (bool first = true; tessarin::find_timestamp(line, length, at, numbers_, found, instant);
       first = false) {
    if (!first) {
      output.commit(out);
      out = output.room(length - at + tessarin::longest_text + 1);
    }
    copy(line + at, line + found.start);
    const char* message = found.message;
    if (message == nullptr) {
      char* const written = row_->put(instant, out);
      if (written != nullptr) {
        out = written;
      } else {
        message = row_->beyond;
      }
    }
    // A timestamp that cannot be written is left as it was, and said.
    if (message != nullptr) {
      copy(line + found.start, line + found.start + found.length);
      messages.push_back(message);
    }
    at = found.start + found.length;
  }
  copy(line + at, line_end);
  *out++ = '\n';
  output.commit(out);
  for (const std::string_view message : messages) {
    result.failures.push_back({output.size(), result.lines, message});
  }
}

void LineConverter::convert_fields(const char* line, const char* line_end, BlockResult& result) {
  ++result.lines;
  ByteBuffer& output = result.output;
  const auto copy = [&output](const char* from, const char* to) { output.append(from, to); };
  // A CR before the LF is the line's end, not its last field's.
  const char* const last = line_end > line && line_end[-1] == '\r' ? line_end - 1 : line_end;
  const bool csv = delimiter_ == ',';
  std::vector<std::string_view> messages;
  unsigned number = 1;  // of the field
  std::size_t chosen = 0;  // the next of fields_
  for (const char* field = line;; ++number) {
    // The field's end: the next delimiter outside quotes.
    const char* p = field;
    const bool quoted = csv && p != last && *p == '"';
    if (quoted) {
      for (++p; p != last; ++p) {
        if (*p == '"') {
          if (p + 1 != last && p[1] == '"') {
            ++p;
          } else {
            ++p;
            break;
          }
        }
      }
    }
    while (p != last && *p != delimiter_) ++p;
    const char* const field_end = p;
    while (chosen < fields_.size() && fields_[chosen] < number) ++chosen;
    if (chosen < fields_.size() && fields_[chosen] == number) {
      // The text inside a quoted field's quotes ("" is one quote), its
      // blanks dropped; an empty field stays empty.
      const char* inside = field;
      const char* inside_end = field_end;
      if (quoted && field_end - field >= 2 && field_end[-1] == '"') {
        ++inside;
        --inside_end;
      }
      std::string text;
      for (const char* c = inside; c != inside_end; ++c) {
        text += *c;
        if (quoted && *c == '"' && c + 1 != inside_end && c[1] == '"') ++c;
      }
      const std::string_view trimmed = without_surrounding_blanks(text);
      const std::string value(trimmed);
      const char* message = nullptr;
      char written[tessarin::longest_text];
      const char* written_end = nullptr;
      if (!value.empty() && value.find('\0') == std::string::npos) {
        written_end = tessarin::convert_into(value.c_str(), value.size(), output_key_.c_str(),
                                           written, message, numbers_);
      }
      if (written_end != nullptr) {
        if (quoted) output.push('"');
        copy(written, written_end);
        if (quoted) output.push('"');
      } else {
        // A field that does not convert is kept as it was, and said.
        copy(field, field_end);
        if (!value.empty()) {
          if (message == tessarin::number_alone_message) {
            message = tessarin::number_alone_message_at_a_shell;
          }
          messages.push_back(message != nullptr ? message : holds_nul);
        }
      }
    } else {
      copy(field, field_end);
    }
    if (field_end == last) break;
    output.push(delimiter_);
    field = field_end + 1;
  }
  copy(last, line_end);
  output.push('\n');
  for (const std::string_view message : messages) {
    result.failures.push_back({output.size(), result.lines, message});
  }
}

void LineConverter::convert_by_pattern(const char* text, std::size_t length, BlockResult& result) {
  ++result.lines;
  tessarin::Instant instant;
  const char* message = nullptr;
  if (!tessarin::read_by_pattern(in_format_, {text, length}, instant, message)) {
    fail(result, message);
    return;
  }
  if (all_) {
    char* end = tessarin::put_all_notations(instant, result.output.room(tessarin::longest_all_notations_text + 1));
    *end++ = '\n';
    result.output.commit(end);
    return;
  }
  char* end = result.output.room(pattern_keys_.size() * (tessarin::longest_text + 1) + 1);
  for (std::size_t i = 0; i < pattern_keys_.size(); ++i) {
    if (i > 0) *end++ = '\t';
    if ((end = tessarin::write_resolved_key_into(pattern_keys_[i], instant, end, message)) == nullptr) {
      fail(result, message);
      return;
    }
  }
  *end++ = '\n';
  result.output.commit(end);
}

void LineConverter::convert_difference(const char* text, std::size_t length,
                                       BlockResult& result) {
  ++result.lines;
  const char* message = nullptr;
  tessarin::SpanOptions options = span_options_;
  options.key = span_key_;
  char* end = tessarin::convert_difference_into(
      text, length, options, result.output.room(tessarin::longest_span_text + 1), message, numbers_);
  if (end == nullptr) {
    fail(result, message);
    return;
  }
  *end++ = '\n';
  result.output.commit(end);
}

std::size_t LineConverter::output_room(std::size_t size, std::size_t room_per_line) {
  return 2 * size + answers_before_check * room_per_line;
}

void LineConverter::refuse(BlockResult& result, std::string_view message) {
  ++result.lines;
  fail(result, message);
}

}  // namespace tessarin::cli
