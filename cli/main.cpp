// tessarin-convert: converts moments given as arguments, or one per line of
// standard input, into one notation (or all six) with the Tessarin engine.
//
// Standard output gets exactly one line per input, empty where the conversion
// failed; standard error gets one diagnostic per failure. Exit status: 0 when
// every input converted, 1 when any failed, 2 for a usage error.
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tessarin/instant.hpp"
#ifdef _WIN32
#include "converter_form.hpp"
#endif

namespace {

constexpr const char* program = "tessarin-convert";

constexpr int exit_converted = 0;
constexpr int exit_failed = 1;
constexpr int exit_usage = 2;

// ---------------------------------------------------------------- platform

#ifdef _WIN32
constexpr int standard_input = 0;
constexpr int standard_output = 1;
constexpr int standard_error = 2;

// The C runtime's descriptors take counts of unsigned int.
long read_some(int fd, char* data, std::size_t size) {
  return _read(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}
long write_some(int fd, const char* data, std::size_t size) {
  return _write(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}
bool is_terminal(int fd) { return _isatty(fd) != 0; }

// Windows reports no inode numbers: the volume and the file index tell.
bool same_file(int fd1, int fd2) {
  BY_HANDLE_FILE_INFORMATION a{};
  BY_HANDLE_FILE_INFORMATION b{};
  const auto handle = [](int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); };
  return GetFileInformationByHandle(handle(fd1), &a) != 0 &&
         GetFileInformationByHandle(handle(fd2), &b) != 0 &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
         a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}
#else
constexpr int standard_input = STDIN_FILENO;
constexpr int standard_output = STDOUT_FILENO;
constexpr int standard_error = STDERR_FILENO;

long read_some(int fd, char* data, std::size_t size) { return ::read(fd, data, size); }
long write_some(int fd, const char* data, std::size_t size) { return ::write(fd, data, size); }
bool is_terminal(int fd) { return isatty(fd) == 1; }

bool same_file(int fd1, int fd2) {
  struct stat a {};
  struct stat b {};
  return fstat(fd1, &a) == 0 && fstat(fd2, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
#endif

// Longest input line accepted from standard input, terminator not counted.
constexpr std::size_t max_line_length = std::size_t{1} << 20;

constexpr char help_text[] =
    "Usage: tessarin-convert [-t KEY | --to KEY] [-a | --all] [--] [TEXT ...]\n"
    "       tessarin-convert -h | --help\n"
    "       tessarin-convert -V | --version\n"
    "\n"
    "Converts each TEXT, or each line of standard input when there is no TEXT,\n"
    "into another time notation. The notation of the input is recognised from\n"
    "the text itself; an empty input stands for the current UTC time.\n"
    "\n"
    "  [19]7340.25              stardate\n"
    "  2000-01-01T12:30:00      Gregorian calendar (time of day optional)\n"
    "  2000*01*01T12:30:00      Quadcent calendar\n"
    "  1999=12=19T12:30:00      Julian calendar\n"
    "  U946729800, U0x386d4388  Unix time, decimal or hexadecimal\n"
    "\n"
    "Options:\n"
    "  -t, --to KEY   output notation (default s4):\n"
    "                   s, s0 ... s6, stardate   stardate (sN: N digits after the\n"
    "                                            point; stardate = s4; s keeps\n"
    "                                            the last precision, at first 2)\n"
    "                   g, gregorian             Gregorian calendar\n"
    "                   q, quadcent              Quadcent calendar\n"
    "                   j, julian                Julian calendar\n"
    "                   u, unix                  Unix time, decimal\n"
    "                   x, unix-hex              Unix time, hexadecimal\n"
    "  -a, --all      write all six notations, tab-separated: stardate (four\n"
    "                 digits), Gregorian, Quadcent, Julian, Unix, Unix hex\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "Standard output gets one line per input, empty where a conversion failed;\n"
    "the reason goes to standard error. Exit status: 0 if every input\n"
    "converted, 1 if any failed, 2 for a usage error.\n";

// ---------------------------------------------------------------- output

// Buffered writes to a file descriptor; flushed per line on a terminal.
class Output {
 public:
  explicit Output(int fd) : fd_(fd), line_buffered_(is_terminal(fd)) {}
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void write(std::string_view text) {
    if (text.size() > capacity - used_) flush();
    if (text.size() > capacity) {
      write_all(text.data(), text.size());
      return;
    }
    std::memcpy(buffer_ + used_, text.data(), text.size());
    used_ += text.size();
  }

  void end_line() {
    write("\n");
    if (line_buffered_) flush();
  }

  // Where a line of at most size characters and its LF can be written in
  // place; end_line_at then takes it.
  char* room(std::size_t size) {
    if (size + 1 > capacity - used_) flush();
    return buffer_ + used_;
  }

  // Ends the line written from room() up to end.
  void end_line_at(char* end) {
    *end++ = '\n';
    used_ = static_cast<std::size_t>(end - buffer_);
    if (line_buffered_) flush();
  }

  void flush() {
    write_all(buffer_, used_);
    used_ = 0;
  }

  // False once any write has failed (the error has been reported).
  bool ok() const { return ok_; }

 private:
  static constexpr std::size_t capacity = 64 * 1024;

  void write_all(const char* data, std::size_t size) {
    while (size > 0 && ok_) {
      const long written = write_some(fd_, data, size);
      if (written < 0) {
        if (errno == EINTR) continue;
        ok_ = false;
        std::fprintf(stderr, "%s: write error: %s\n", program, std::strerror(errno));
        return;
      }
      data += written;
      size -= static_cast<std::size_t>(written);
    }
  }

  int fd_;
  bool line_buffered_;
  bool ok_ = true;
  std::size_t used_ = 0;
  char buffer_[capacity];
};

// ---------------------------------------------------------------- messages

// The engine shows at most one message per conversion; keep the latest.
struct MessageCapture {
  std::string text;
};

void capture_message(void* context, const char* text) {
  static_cast<MessageCapture*>(context)->text = text;
}

// ---------------------------------------------------------------- keys

struct KeyName {
  std::string_view name;
  const char* key;
};

constexpr KeyName key_names[] = {
    {"s", "s"},          {"s0", "s0"},         {"s1", "s1"},        {"s2", "s2"},
    {"s3", "s3"},        {"s4", "s4"},         {"s5", "s5"},        {"s6", "s6"},
    {"g", "g"},          {"q", "q"},           {"j", "j"},          {"u", "u"},
    {"x", "x"},          {"stardate", "s4"},   {"gregorian", "g"},  {"quadcent", "q"},
    {"julian", "j"},     {"unix", "u"},        {"unix-hex", "x"},
};

const char* output_key_for(std::string_view name) {
  for (const KeyName& entry : key_names) {
    if (entry.name == name) return entry.key;
  }
  return nullptr;
}

// The --all line: one reading written in every notation.
constexpr char all_keys[] = {'s', 'g', 'q', 'j', 'u', 'x'};

// ---------------------------------------------------------------- conversion

// Where an input came from, for diagnostics: an argument, or a line number
// of standard input counted from 1.
struct Origin {
  const char* argument = nullptr;
  unsigned long long line = 0;
};

class Converter {
 public:
  Converter(const char* output_key, bool all) : output_key_(output_key), all_(all) {
    tessarin::set_message_handler(capture_message, &message_);
    if (all_) tessarin::apply_output_key("s4");
  }
  ~Converter() { tessarin::set_message_handler(nullptr); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts one input of length bytes, ended by a character 0 and holding
  // none before it. On failure writes an empty line and one diagnostic
  // naming the input by its origin. Results are written straight into the
  // output buffer.
  void convert(const char* input, std::size_t length, const Origin& origin) {
    if (all_) {
      convert_to_all(input, length, origin);
    } else if (char* end = tessarin::convert_into(input, length, output_key_,
                                                  out_.room(tessarin::longest_text))) {
      out_.end_line_at(end);
    } else {
      fail_with_message(origin);
    }
  }

  // An input refused before it reached the engine.
  void fail(const Origin& origin, std::string_view message) {
    out_.end_line();
    failed_ = true;
    // Keep the two streams in order when they go to the same place.
    if (streams_shared_) out_.flush();
    std::string line(program);
    if (origin.argument != nullptr) {
      line.append(": '").append(origin.argument).append("'");
    } else {
      line.append(": line ").append(std::to_string(origin.line));
    }
    line.append(": ").append(message).append("\n");
    std::fwrite(line.data(), 1, line.size(), stderr);
  }

  // The --all line: one reading written in every notation.
  [[gnu::noinline]] void convert_to_all(const char* input, std::size_t length,
                                        const Origin& origin) {
    tessarin::Instant instant;
    if (!tessarin::read_input(input, length, instant)) {
      fail_with_message(origin);
      return;
    }
    char* out = out_.room(std::size(all_keys) * (tessarin::longest_text + 1));
    for (const char key : all_keys) {
      if (key != all_keys[0]) *out++ = '\t';
      out = tessarin::put_by_key(instant, key, out);
    }
    out_.end_line_at(out);
  }

  // A conversion that failed, with the engine's message.
  [[gnu::cold]] void fail_with_message(const Origin& origin) {
    fail(origin, message_.text);
    message_.text.clear();
  }

  int finish() {
    out_.flush();
    if (!out_.ok()) return exit_failed;
    return failed_ ? exit_failed : exit_converted;
  }

 private:
  const char* output_key_;
  bool all_;
  bool failed_ = false;
  bool streams_shared_ = same_file(standard_output, standard_error);
  MessageCapture message_;
  Output out_{standard_output};
};

std::string quoted(std::string_view text) {
  std::string result;
  result.reserve(text.size() + 2);
  result.append("'").append(text).append("'");
  return result;
}

// Reads standard input in large blocks and converts each line in place. A
// line may end in LF or CRLF, or at the end of the input. Memory stays at one
// buffer however long the input or its lines are.
bool convert_lines(int fd, Converter& converter) {
  // Room for the longest accepted line, its CR and LF, one terminator, and
  // a block to read into.
  constexpr std::size_t capacity = 2 * max_line_length + 4;
  // Reads stay small enough for the block to be converted while it is still
  // in the processor's cache; a long line just takes several.
  constexpr std::size_t block = 64 * 1024;
  constexpr std::size_t none = ~std::size_t{0};
  // Left uninitialised: only the bytes read are ever looked at, and pages
  // that no long line reaches are never touched.
  const std::unique_ptr<char[]> buffer(new char[capacity]);
  char* const data = buffer.get();
  std::size_t begin = 0;  // start of the current line
  std::size_t end = 0;    // end of the bytes read
  std::size_t scanned = 0;  // no LF in [begin, scanned)
  // The first NUL byte at or after begin, or none in [begin, end): each
  // byte read is searched once, not once per line.
  std::size_t nul = none;
  Origin origin;  // origin.line: the line number
  bool skipping_long_line = false;  // inside a refused line, waiting for its LF
  bool at_eof = false;

  auto find_nul = [&](std::size_t from) {
    const void* found = std::memchr(data + from, '\0', end - from);
    nul = found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - data)
                           : none;
  };

  // The line data[begin, begin + length), inlined: it runs for every line.
  auto take_line = [&](std::size_t length) __attribute__((always_inline)) {
    ++origin.line;
    char* line = data + begin;
    if (length > 0 && line[length - 1] == '\r') --length;
    if (length > max_line_length) {
      converter.fail(origin, "Error: line is longer than 1 MiB.");
    } else if (nul < begin + length) {
      converter.fail(origin, "Error: line contains a NUL byte.");
    } else {
      line[length] = '\0';
      converter.convert(line, length, origin);
    }
  };

  for (;;) {
    char* newline = static_cast<char*>(std::memchr(data + scanned, '\n', end - scanned));
    if (newline != nullptr) {
      const std::size_t length = static_cast<std::size_t>(newline - (data + begin));
      if (skipping_long_line) {
        skipping_long_line = false;
        ++origin.line;
        converter.fail(origin, "Error: line is longer than 1 MiB.");
      } else {
        take_line(length);
      }
      begin = scanned = static_cast<std::size_t>(newline - data) + 1;
      if (nul < begin) find_nul(begin);
      continue;
    }
    scanned = end;
    // No LF among the pending bytes: once they outgrow a line and its CR,
    // the line is refused, and its bytes are dropped as they come.
    if (skipping_long_line || end - begin > max_line_length + 1) {
      skipping_long_line = true;
      begin = scanned = end = 0;
      nul = none;
    }
    if (at_eof) break;
    if (begin > 0) {
      std::memmove(data, data + begin, end - begin);
      end -= begin;
      scanned -= begin;
      if (nul != none) nul -= begin;
      begin = 0;
    }
    const long got = read_some(fd, data + end, std::min(block, capacity - 1 - end));
    if (got < 0) {
      if (errno == EINTR) continue;
      std::fprintf(stderr, "%s: read error: %s\n", program, std::strerror(errno));
      return false;
    }
    if (got == 0) {
      at_eof = true;
    } else {
      const std::size_t old_end = end;
      end += static_cast<std::size_t>(got);
      if (nul == none) find_nul(old_end);
    }
  }
  // A last line without its LF still counts.
  if (skipping_long_line) {
    ++origin.line;
    converter.fail(origin, "Error: line is longer than 1 MiB.");
  } else if (end > begin) {
    take_line(end - begin);
  }
  return true;
}

int usage_error(const std::string& message) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", program,
               message.c_str(), program);
  return exit_usage;
}

// The program, on arguments in the engine's 8-bit text.
int run(int argc, char** argv) {
  const char* output_key = "s4";
  bool all = false;
  std::vector<const char*> texts;

  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") {
      texts.insert(texts.end(), argv + i + 1, argv + argc);
      break;
    }
    if (arg.size() < 2 || arg[0] != '-') {
      texts.push_back(argv[i]);
      continue;
    }
    std::string_view key_name;
    bool has_key = false;
    if (arg == "-t" || arg == "--to") {
      if (i + 1 == argc) return usage_error("option '" + std::string(arg) + "' needs a KEY");
      key_name = argv[++i];
      has_key = true;
    } else if (arg.starts_with("--to=")) {
      key_name = arg.substr(5);
      has_key = true;
    } else if (arg.starts_with("-t")) {
      key_name = arg.substr(2);
      has_key = true;
    } else if (arg == "-a" || arg == "--all") {
      all = true;
    } else if (arg == "-h" || arg == "--help") {
      std::fputs(help_text, stdout);
      return std::fflush(stdout) == 0 ? exit_converted : exit_failed;
    } else if (arg == "-V" || arg == "--version") {
      std::printf("%s %s\n", program, TESSARIN_VERSION);
      return std::fflush(stdout) == 0 ? exit_converted : exit_failed;
    } else {
      return usage_error("unknown option " + quoted(arg));
    }
    if (has_key && (output_key = output_key_for(key_name)) == nullptr) {
      return usage_error("unknown output notation " + quoted(key_name));
    }
  }

  Converter converter(output_key, all);
  if (texts.empty()) {
    if (!convert_lines(standard_input, converter)) {
      converter.finish();
      return exit_failed;
    }
  } else {
    for (const char* text : texts) converter.convert(text, std::strlen(text), Origin{text});
  }
  return converter.finish();
}

}  // namespace

#ifdef _WIN32
// Windows hands the arguments over as UTF-16. They become the engine's text
// by the dialog's Latin-1 rule, never through the console's code page, and
// every stream is binary: LF is written as LF, and a CR read is the line's.
int wmain(int argc, wchar_t** wide_argv) {
  for (const int fd : {standard_input, standard_output, standard_error}) _setmode(fd, _O_BINARY);
  std::vector<std::string> texts;
  texts.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) {
    const auto* units = reinterpret_cast<const char16_t*>(wide_argv[i]);
    texts.push_back(tessarin::form::to_engine_text(std::u16string_view(units)));
  }
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  return run(argc, argv.data());
}
#else
int main(int argc, char** argv) { return run(argc, argv); }
#endif
