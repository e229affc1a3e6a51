// The batch's two output streams, written by the main thread alone, in input
// order: each block's output lines, each failure's diagnostic after its empty
// line, and the exit status that all of them come to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "lines.hpp"

namespace tessarin::cli {

// Buffered writes to a file descriptor; flushed at each write on a terminal
// or when line_buffered, so that a result is seen as soon as its line has
// been converted.
class Output {
 public:
  Output(int fd, bool line_buffered);
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void write(const char* data, std::size_t size);
  void flush();

  // False once any write has failed (the error has been reported).
  bool ok() const { return ok_; }

 private:
  static constexpr std::size_t capacity = 64 * 1024;

  // Writes all of data, however little each write takes, or reports why not.
  void write_all(const char* data, std::size_t size);

  int fd_;
  bool line_buffered_;
  bool ok_ = true;
  std::size_t used_ = 0;
  std::unique_ptr<char[]> buffer_{new char[capacity]};
};

// Where the lines being written come from, for diagnostics.
struct Origin {
  const char* argument = nullptr;  // an argument, quoted
  const char* file = nullptr;      // a file: FILE:N; neither: line N
  std::uint64_t lines_before = 0;  // lines of the source already written
};

class OrderedWriter {
 public:
  explicit OrderedWriter(bool line_buffered);

  // The source of the results that follow; its lines are counted from 1.
  void begin(const Origin& origin) { origin_ = origin; }

  // A block's output and its diagnostics, in the order one thread writes
  // them: each diagnostic after its empty output line where both streams
  // are one file; else the block's diagnostics in one write after its
  // output, for a file of many refused lines.
  void write_result(const BlockResult& result);

  // A message about the input itself (a file that cannot be read).
  void report(const std::string& message);

  // Writes what is pending now: the input has nothing more waiting.
  void flush() { out_.flush(); }
  // No write of the output has failed yet.
  bool output_ok() const { return out_.ok(); }

  // Writes what is pending; 0 when every input converted and every write
  // succeeded, else 1.
  int finish();

 private:
  // The diagnostic of a line of the source, ended by a line feed, added to text.
  void append_diagnostic(std::string& text, std::uint64_t line, std::string_view message) const;

  Output out_;
  std::string diagnostics_;  // a block's, kept between blocks for its room
  const bool streams_shared_;  // standard output and standard error are one file
  bool failed_ = false;
  Origin origin_;
};

}  // namespace tessarin::cli
