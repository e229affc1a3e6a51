// The conversion of lines, as one thread does it: a block of input lines in,
// the block's output lines and its failures out. Nothing here knows threads
// or files; each thread that converts has a LineConverter of its own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "settings.hpp"
#include "tessarin/driver.hpp"

namespace tessarin::cli {

// Bytes written at its end; grows as needed, never shrinks. New room is
// left uninitialised, and growing copies only the bytes written.
class ByteBuffer {
 public:
  // Room for size more bytes at the end; commit() takes what was written.
  char* room(std::size_t size) {
    if (size > capacity_ - used_) [[unlikely]] grow(used_ + size);
    return bytes_.get() + used_;
  }
  void commit(const char* end) { used_ = static_cast<std::size_t>(end - bytes_.get()); }
  void push(char c) {
    *room(1) = c;
    ++used_;
  }
  // The bytes [from, to) at the end.
  void append(const char* from, const char* to) {
    const auto size = static_cast<std::size_t>(to - from);
    std::memcpy(room(size), from, size);
    used_ += size;
  }
  // Room for size more bytes, taken now: allocated, its pages untouched.
  void reserve(std::size_t size) { room(size); }
  void clear() { used_ = 0; }
  const char* data() const { return bytes_.get(); }
  std::size_t size() const { return used_; }

 private:
  void grow(std::size_t needed) {
    const std::size_t capacity = std::max(2 * capacity_, needed + 4096);
    std::unique_ptr<char[]> bytes(new char[capacity]);
    if (used_ > 0) std::memcpy(bytes.get(), bytes_.get(), used_);
    bytes_ = std::move(bytes);
    capacity_ = capacity;
  }

  std::size_t capacity_ = 4096;
  std::unique_ptr<char[]> bytes_{new char[capacity_]};
  std::size_t used_ = 0;
};

// A conversion that failed: where its empty line ends in the block's output,
// which line of the block it was (from 1), and why: the engine's message or
// the batch's own, texts of static storage.
struct Failure {
  std::size_t output_end;
  std::uint64_t line;
  std::string_view message;
};

// What one block of input gave: the output lines, the failures among them,
// and how many lines it held.
struct BlockResult {
  ByteBuffer output;
  std::vector<Failure> failures;
  std::uint64_t lines = 0;

  void clear() {
    output.clear();
    failures.clear();
    lines = 0;
  }
};

inline constexpr std::string_view too_long = "Error: line is longer than 1 MiB.";
inline constexpr std::string_view holds_nul = "Error: line contains a NUL byte.";
inline constexpr std::string_view empty_line = "Error: the line is empty.";

// The conversions of one thread. The engine keeps the stardate precision
// per thread, and each converter sets it from the same key.
class LineConverter {
 public:
  explicit LineConverter(const Settings& settings);

  // Converts one text of length bytes, ended by a character 0 and holding
  // none before it, as one more line of result. An empty line of input
  // writes what --empty says; an empty argument is the current time.
  void convert(const char* text, std::size_t length, BlockResult& result, bool argument = false);

  // Converts each line of data[0, size). Lines end in LF, but for a last one
  // that runs to the end; data[size] may be written. A line is ended with a
  // character 0 in place for the engine.
  // begins_source: the block's first line is its source's first, which
  // --header passes unchanged.
  void convert_block(char* data, std::size_t size, BlockResult& result,
                     bool begins_source = false);

  // Whether convert_block leaves the block as it is (--scan, --field): the
  // lines are read where they lie, with no copy of mapped input.
  bool reads_in_place() const { return (scan_ || !fields_.empty()) && !diff_ && in_format_.empty(); }

  // convert_block where reads_in_place(): data[0, size) is only read.
  void convert_block_in_place(const char* data, std::size_t size, BlockResult& result,
                              bool begins_source = false);

  // A line refused before it reached the engine.
  static void refuse(BlockResult& result, std::string_view message);

  // The output room that convert_block takes at once for size bytes of
  // input: twice as many bytes, which a block's answers in one key rarely
  // outgrow, and room for the answers written before it checks (of
  // room_per_line bytes each; one key's by default).
  static std::size_t output_room(std::size_t size,
                                 std::size_t room_per_line = tessarin::longest_text + 1);

 private:
  // One line of a block as it came, [line, line_end) less a CR before its
  // LF: refused, trimmed, converted. Returns the first NUL after it, given
  // nul, the first at or after it, and the block's end.
  [[gnu::noinline]] char* convert_whole_line(char* line, char* line_end, char* nul, char* end,
                                             BlockResult& result);

  // The common lines of a block, each written by write; the rest by
  // convert_whole_line.
  template <class Ends>
  void convert_block_in_keys(char* data, char* end, char* nul, Ends& ends, BlockResult& result);
  template <class Ends, class Write>
  void convert_common_lines(char* data, char* end, char* nul, Ends& ends, BlockResult& result,
                            std::size_t answers_per_line, std::size_t room_per_line, Write write);

  // One line searched for timestamps (--scan), [line, line_end) as it came,
  // CR and all: each found is written converted, every other byte as it is.
  void scan_line(const char* line, const char* line_end, BlockResult& result);

  // One line whose chosen fields are converted (--field), [line, line_end)
  // as it came: every other byte as it is.
  void convert_fields(const char* line, const char* line_end, BlockResult& result);

  // One pair of moments, "A<TAB>B" (--diff), as the span B - A.
  void convert_difference(const char* text, std::size_t length, BlockResult& result);

  // One text read by the pattern of --in-format, written in every key.
  void convert_by_pattern(const char* text, std::size_t length, BlockResult& result);

  // The row of the one output key, its digits applied on the converter's
  // thread once (the converter is made on the thread that uses it); nullptr
  // with all or several keys.
  const Notation* row_;
  std::string output_key_;
  std::vector<tessarin::ResolvedKey> output_keys_;  // looked up once, not on every line
  const Notation* numbers_;
  bool all_;
  bool scan_;
  Settings::Empty empty_;
  std::vector<unsigned> fields_;
  char delimiter_;
  bool header_;
  bool diff_;
  std::string span_key_;
  std::string in_format_;
  std::vector<tessarin::ResolvedKey> pattern_keys_;  // the keys that --in-format's texts are written in
  tessarin::SpanOptions span_options_;  // but its key, span_key_
};

}  // namespace tessarin::cli
