#include "ordered_writer.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform.hpp"
#include "quoting.hpp"
#include "tessarin/wide.hpp"

namespace tessarin::cli {

Output::Output(int fd, bool line_buffered)
    : fd_(fd), line_buffered_(line_buffered || platform::is_terminal(fd)) {}

void Output::write(const char* data, std::size_t size) {
  if (size > capacity - used_) flush();
  // A block's output of a quarter of the buffer or more, with nothing before it,
  // goes out as it is rather than through a copy.
  if (size > capacity || (used_ == 0 && size >= capacity / 4)) {
    write_all(data, size);
  } else {
    std::memcpy(buffer_.get() + used_, data, size);
    used_ += size;
  }
  if (line_buffered_) flush();
}

void Output::flush() {
  write_all(buffer_.get(), used_);
  used_ = 0;
}

void Output::write_all(const char* data, std::size_t size) {
  while (size > 0 && ok_) {
    const long written = platform::write_some(fd_, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      ok_ = false;
      std::fprintf(stderr, "%s: write error: %s\n", program, std::strerror(errno));
      return;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  // What is written ends at a line end: a signal that came meanwhile may
  // end the program now, leaving no line cut.
  platform::end_if_signalled();
}

namespace {
// A diagnostic at once: the C runtime of Windows buffers standard error
// when it is a file, which would put every diagnostic after the output.
void write_to_standard_error(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}
}  // namespace

OrderedWriter::OrderedWriter(bool line_buffered)
    : out_(platform::standard_output, line_buffered),
      streams_shared_(platform::same_file(platform::standard_output, platform::standard_error)) {}

void OrderedWriter::append_diagnostic(std::string& text, std::uint64_t line,
                                      std::string_view message) const {
  text.append(program);
  if (origin_.argument != nullptr) {
    text.append(": ").append(quoted(origin_.argument));
  } else {
    if (origin_.file != nullptr) {
      text.append(": ").append(shown_file_name(origin_.file)).append(":");
    } else {
      text.append(": line ");
    }
    char digits[32];  // 20 digits and the decimal writer's room past them
    text.append(digits, tessarin::put_decimal(digits, line));
  }
  text.append(": ").append(message).append("\n");
}

void OrderedWriter::write_result(const BlockResult& result) {
  // After a failed write the answers of blocks still in flight reach no
  // one: their lines' diagnostics would only follow the write error.
  if (!out_.ok()) return;
  diagnostics_.clear();
  std::size_t written = 0;
  for (const Failure& failure : result.failures) {
    failed_ = true;
    const std::uint64_t line = origin_.lines_before + failure.line;
    if (!streams_shared_) {
      append_diagnostic(diagnostics_, line, failure.message);
      continue;
    }
    // One file: each diagnostic after its line's output, in order.
    out_.write(result.output.data() + written, failure.output_end - written);
    written = failure.output_end;
    out_.flush();
    if (!out_.ok()) return;
    append_diagnostic(diagnostics_, line, failure.message);
    write_to_standard_error(diagnostics_);
    diagnostics_.clear();
  }
  out_.write(result.output.data() + written, result.output.size() - written);
  if (!diagnostics_.empty()) write_to_standard_error(diagnostics_);
  origin_.lines_before += result.lines;
}

void OrderedWriter::report(const std::string& message) {
  failed_ = true;
  out_.flush();
  write_to_standard_error(std::string(program) + ": " + message + "\n");
}

int OrderedWriter::finish() {
  out_.flush();
  return !out_.ok() || failed_ ? 1 : 0;
}

}  // namespace tessarin::cli
