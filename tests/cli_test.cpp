// End-to-end tests of tessarin-convert: the program is run as a user runs it,
// with files for its standard streams. The same cases run on Linux and, for
// the Windows build, under Wine: only the way the program is started differs.
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <psapi.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <random>
#include <set>
#include <map>
#include <string>
#include <vector>

#include "case_table.hpp"
#include "tessarin/leap_seconds.hpp"
#include "tessarin/driver.hpp"
#include "tessarin/span.hpp"
#include "tessarin/time_zone.hpp"
#include "tzif_file.hpp"

#ifndef _WIN32
extern char** environ;
#endif

// What a sanitizer adds to a program's memory is no measure of the program.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool built_with_sanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool built_with_sanitizer = true;
#else
constexpr bool built_with_sanitizer = false;
#endif
#else
constexpr bool built_with_sanitizer = false;
#endif

namespace {

struct Finished {
  int status;  // exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;
  long peak_kib = 0;  // the program's peak resident memory, or unmeasured
};

// Wine keeps no memory figures of a process that has ended.
constexpr long unmeasured = -1;

// How the program's streams are set up: standard output and standard error
// to one file (as "> file 2>&1" does), and standard input from a pipe instead
// of a file.
struct Streams {
  bool shared_output = false;
  bool input_through_pipe = false;  // not on Windows, whose pipes stall under Wine
  // With input_through_pipe: these pieces, each written whole after a pause,
  // in place of the input file, so that each arrives in a read of its own.
  const std::vector<std::string>* paced_pieces = nullptr;
  const char* input_path = nullptr;  // standard input from this path instead
  const char* output_path = nullptr;  // standard output to this path instead (POSIX)
  bool output_closed = false;         // standard output closed, as ">&-" (POSIX)
  const char* descriptor_3 = nullptr;  // opened for reading as descriptor 3, as "3< path" (POSIX)
};

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class TemporaryFolder {
 public:
  TemporaryFolder() {
    namespace fs = std::filesystem;
#ifdef _WIN32
    const unsigned long process = GetCurrentProcessId();
#else
    const unsigned long process = static_cast<unsigned long>(getpid());
#endif
    static int made = 0;
    const std::string name = "tessarin-cli-" + std::to_string(process) + "-" + std::to_string(++made);
    path_ = (fs::temp_directory_path() / name).string();
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string file(const char* name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

#ifdef _WIN32
// The test's arguments are UTF-8; Windows hands a program UTF-16.
std::wstring widened(const std::string& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
  return wide;
}

// One argument of a command line as the C runtime splits it again: quoted
// when it is empty or holds blanks or quotes, backslashes doubled before a
// quote.
void append_argument(std::wstring& line, const std::wstring& arg) {
  if (!line.empty()) line += L' ';
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, L'\\');
  line += L'"';
}

HANDLE open_for_child(const std::string& path, bool write) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileW(widened(path).c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Starts the program with its standard streams on the three files, waits
// for it, and gives its exit status and peak memory.
Finished spawn(const std::vector<std::string>& args, const TemporaryFolder& folder,
               const Streams& streams) {
  std::wstring line;
  append_argument(line, widened(TESSARIN_CONVERT));
  for (const std::string& arg : args) append_argument(line, widened(arg));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = open_for_child(folder.file("in"), false);
  startup.hStdOutput = open_for_child(folder.file("out"), true);
  startup.hStdError = streams.shared_output ? startup.hStdOutput : open_for_child(folder.file("err"), true);
  PROCESS_INFORMATION process{};
  // Wine's server, busy with other processes, now and then answers a start
  // with ERROR_INTERNAL_ERROR; the same start a moment later succeeds.
  BOOL started = FALSE;
  for (int attempt = 0; attempt < 3; ++attempt) {
    started = CreateProcessW(widened(TESSARIN_CONVERT).c_str(), line.data(), nullptr, nullptr,
                             TRUE, 0, nullptr, nullptr, &startup, &process);
    if (started || GetLastError() != ERROR_INTERNAL_ERROR) break;
    Sleep(100);
  }
  CloseHandle(startup.hStdInput);
  CloseHandle(startup.hStdOutput);
  if (!streams.shared_output) CloseHandle(startup.hStdError);
  EXPECT_TRUE(started) << "CreateProcessW: error " << GetLastError();
  if (!started) return {-1, "", "", 0};
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exit_code = 0;
  GetExitCodeProcess(process.hProcess, &exit_code);
  PROCESS_MEMORY_COUNTERS memory{};
  const bool measured = GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory) != 0 &&
                        memory.PeakWorkingSetSize > 0;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return {static_cast<int>(exit_code), "", "",
          measured ? static_cast<long>(memory.PeakWorkingSetSize / 1024) : unmeasured};
}
#else
void write_whole(int fd, const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    const ssize_t written = write(fd, text.data() + at, text.size() - at);
    if (written <= 0) return;
    at += static_cast<std::size_t>(written);
  }
}

Finished spawn(std::vector<std::string> args, const TemporaryFolder& folder,
               const Streams& streams) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int pipe_ends[2] = {-1, -1};
  if (streams.input_through_pipe) {
    EXPECT_EQ(pipe(pipe_ends), 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], 0);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
  } else {
    const std::string input = streams.input_path != nullptr ? streams.input_path : folder.file("in");
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  }
  if (streams.output_closed) {
    posix_spawn_file_actions_addclose(&actions, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1,
                                     streams.output_path != nullptr ? streams.output_path
                                                                    : folder.file("out").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  if (streams.shared_output) {
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, folder.file("err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  if (streams.descriptor_3 != nullptr) {
    posix_spawn_file_actions_addopen(&actions, 3, streams.descriptor_3, O_RDONLY, 0);
  }
  args.insert(args.begin(), TESSARIN_CONVERT);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, TESSARIN_CONVERT, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(spawned, 0);
  if (streams.input_through_pipe) {
    // The input goes through the pipe in pieces of every size. A program that
    // stops reading early fails the test by its output, not by SIGPIPE here.
    signal(SIGPIPE, SIG_IGN);
    close(pipe_ends[0]);
    if (streams.paced_pieces != nullptr) {
      for (const std::string& piece : *streams.paced_pieces) {
        usleep(100000);  // the program has read all before, and waits
        write_whole(pipe_ends[1], piece);
      }
    }
    const std::string input = streams.paced_pieces != nullptr ? "" : read_file(folder.file("in"));
    std::size_t at = 0;
    for (std::size_t piece = 1; at < input.size(); piece = piece * 3 % 70001 + 1) {
      const std::size_t size = std::min(piece, input.size() - at);
      const ssize_t written = write(pipe_ends[1], input.data() + at, size);
      if (written <= 0) break;
      at += static_cast<std::size_t>(written);
    }
    close(pipe_ends[1]);
  }
  int wait_status = 0;
  rusage usage{};
  wait4(pid, &wait_status, 0, &usage);
  return {WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1, "", "", usage.ru_maxrss};
}
#endif

// Runs tessarin-convert with args, its standard input read from a file that
// write_input fills. The test's own memory is counted in the program's peak
// until it starts, so large inputs are written without being held.
Finished run_writing(std::vector<std::string> args,
                     const std::function<void(std::ostream&)>& write_input,
                     const Streams& streams = {}) {
  TemporaryFolder folder;
  {
    std::ofstream in(folder.file("in"), std::ios::binary);
    write_input(in);
  }
  Finished result = spawn(std::move(args), folder, streams);
  result.out = read_file(folder.file("out"));
  if (!streams.shared_output) result.err = read_file(folder.file("err"));
  return result;
}

// Runs tessarin-convert with args, feeding it input on standard input.
Finished run(std::vector<std::string> args, const std::string& input = "",
             const Streams& streams = {}) {
  return run_writing(std::move(args), [&input](std::ostream& in) { in << input; }, streams);
}

std::size_t count_lines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(Arguments, EachTextGivesOneLine) {
  const Finished result = run({"-t", "g", "U0", "U-1", "1969=12=19"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "1970-01-01T00:00:00\n1969-12-31T23:59:59\n1970-01-01T00:00:00\n");
  EXPECT_EQ(result.err, "");
}

#ifndef _WIN32
// Output that cannot be written: the help and the version say so, and a
// batch stops at its first failed write, so that no later line is read or
// converted (its diagnostic would follow for an answer no one gets).
TEST(Arguments, AFailedWriteIsReportedAndEndsTheRun) {
  Streams full;
  full.output_path = "/dev/full";
  const std::string no_space = std::string("tessarin-convert: write error: ") + std::strerror(ENOSPC) + "\n";
  for (const char* option : {"--help", "--version"}) {
    const Finished shown = run({option}, "", full);
    EXPECT_EQ(shown.status, 1) << option;
    EXPECT_EQ(shown.err, no_space) << option;
  }
  std::string lines;
  for (int i = 0; i < 200000; ++i) lines += "U0\n";
  lines += "nonsense\n";
  for (const char* jobs : {"1", "4"}) {
    const Finished batch = run({"-j", jobs, "-t", "g"}, lines, full);
    EXPECT_EQ(batch.status, 1) << jobs;
    EXPECT_EQ(batch.err, no_space) << jobs;
  }
  Streams closed;
  closed.output_closed = true;
  const Finished unwritten = run({"-t", "g"}, lines, closed);
  EXPECT_EQ(unwritten.status, 1);
  EXPECT_EQ(unwritten.err, std::string("tessarin-convert: write error: ") + std::strerror(EBADF) + "\n");
}
#endif

#ifndef _WIN32
// SIGINT, SIGTERM or SIGHUP while a large write to a slow pipe is under
// way: the write is finished up to its line end, then the program ends by
// the signal, so that its reader gets complete lines only.
TEST(Arguments, AnEndingSignalLeavesCompleteLines) {
  TemporaryFolder folder;
  const std::string input = folder.file("in");
  {
    std::ofstream file(input, std::ios::binary);
    for (int i = 0; i < 2000000; ++i) file << 'U' << i << '\n';
  }
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_addclose(&actions, ends[1]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {TESSARIN_CONVERT, "-t", "g", "-f", input};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, TESSARIN_CONVERT, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    // A little of the output, then none for a while: the program's writes
    // wait on the full pipe when the signal comes.
    std::string out(100000, '\0');
    std::size_t got = 0;
    while (got < out.size()) {
      const ssize_t n = read(ends[0], out.data() + got, out.size() - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    usleep(200000);
    kill(pid, signal_number);
    char chunk[4096];
    for (ssize_t n; (n = read(ends[0], chunk, sizeof chunk)) > 0;) {
      out.append(chunk, static_cast<std::size_t>(n));
      usleep(200);  // a slow reader
    }
    close(ends[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), '\n') << out.size() << " bytes";
    EXPECT_LT(out.size(), std::size_t{40000000});  // ended, not run to the end
  }
}

#endif

// A user's text in a diagnostic can neither act on the terminal nor run
// on: a file's name has its control bytes written out (and stays one line
// before ":N:"), a refused argument is cut after 64 bytes with its length.
TEST(Arguments, NamesAndTextsInDiagnosticsAreShownSafely) {
  const std::string hostile = "x\x1b[2J\x1b]0;pwned\x07\nline.txt";
  const Finished missing = run({"-f", hostile});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err.find('\x1b'), std::string::npos) << missing.err;
  EXPECT_EQ(count_lines(missing.err), 1u) << missing.err;
  EXPECT_EQ(missing.err.rfind("tessarin-convert: x\\x1b[2J\\x1b]0;pwned\\x07\\x0aline.txt: ", 0), 0u)
      << missing.err;
#ifndef _WIN32  // no tab nor backslash in a Windows file name
  TemporaryFolder folder;
  const std::string named = folder.file("a\tb\\c.txt");
  { std::ofstream(named, std::ios::binary) << "nonsense\n"; }
  const Finished read = run({"-f", named});
  EXPECT_NE(read.err.find("a\\x09b\\c.txt:1: Error: date format unrecognised."), std::string::npos)
      << read.err;
#endif
  const std::string long_text(30000, 'U');  // within a Windows command line's 32767
  const Finished refused = run({long_text});
  EXPECT_EQ(refused.err, "tessarin-convert: '" + long_text.substr(0, 64) +
                             "\u2026' (30000 bytes): Error: malformed Unix date.\n");
  // Every control byte written out, the unit separator 0x1F the last.
  EXPECT_EQ(run({"U\x1f"}).err, "tessarin-convert: 'U\\x1f': Error: malformed Unix date.\n");
  // Up to 64 bytes a text is shown whole.
  const std::string sixty_four(64, 'U');
  EXPECT_EQ(run({sixty_four}).err, "tessarin-convert: '" + sixty_four + "': Error: malformed Unix date.\n");
}

TEST(Arguments, FailuresKeepTheLinesAligned) {
  const Finished result = run({"--to", "u", "2000-01-01", "2000-02-30", "U1.5x", "nonsense", "U0"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "U946684800\n\n\n\nU0\n");
  EXPECT_EQ(result.err,
            "tessarin-convert: '2000-02-30': Error: day is out of range.\n"
            "tessarin-convert: 'U1.5x': Error: malformed Unix date.\n"
            "tessarin-convert: 'nonsense': Error: date format unrecognised.\n");
}

TEST(Arguments, KeysByLetterAndByName) {
  struct {
    const char* key;
    const char* out;
  } const rows[] = {
      {"g", "1970-01-01T00:00:16\n"},   {"gregorian", "1970-01-01T00:00:16\n"},
      {"j", "1969=12=19T00:00:16\n"},   {"julian", "1969=12=19T00:00:16\n"},
      {"u", "U16\n"},                   {"unix", "U16\n"},
      {"x", "U0x10\n"},                 {"unix-hex", "U0x10\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(run({"-t", row.key, "U0x10"}).out, row.out);
    EXPECT_EQ(run({std::string("--to=") + row.key, "U0x10"}).out, row.out);
    EXPECT_EQ(run({std::string("-t") + row.key, "U0x10"}).out, row.out);
  }
}

// --from reads each number alone as the count of its key, on the command
// line and from files alike; a text that names its notation is read as itself.
TEST(Arguments, FromReadsEachNumberAloneAsItsCount) {
  const Finished ms = run({"--from=ms", "-t", "i3", "--", "1766548862345", "U0", "0x10", "-5"});
  EXPECT_EQ(ms.status, 1);
  EXPECT_EQ(ms.out,
            "2025-12-24T04:01:02.345Z\n1970-01-01T00:00:00.000Z\n\n1969-12-31T23:59:59.995Z\n");
  EXPECT_EQ(ms.err, "tessarin-convert: '0x10': Error: malformed count of Unix milliseconds.\n");
  const Finished excel = run({"-F", "excel-1900", "-t", "i", "45651.5", "60"});
  EXPECT_EQ(excel.out, "2024-12-25T12:00:00Z\n\n");
  EXPECT_EQ(
      excel.err,
      "tessarin-convert: '60': Error: Excel's serial 60 is 1900-02-29, a day that never was.\n");
  // Without it, a number alone says what to write at a shell, in a batch too.
  const std::string at_a_shell =
      "Error: a number alone names no notation; write U1766548862 for Unix seconds, "
      "@1766548862.5 for seconds with decimals or U1766548862345ms for milliseconds, or say what "
      "it counts with --from (--from=auto: its unit by its digits).\n";
  EXPECT_EQ(run({"12345"}).err, "tessarin-convert: '12345': " + at_a_shell);
  EXPECT_EQ(run({"-t", "u"}, "U5\n12345\n").err, "tessarin-convert: line 2: " + at_a_shell);
  const Finished wrong = run({"--from=g", "U0"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.out, "");
  EXPECT_NE(wrong.err.find("--from takes what a number counts, not 'g': u, jd, mjd, ms, us, ns, filetime, "
                           "ticks, excel, excel1904, cocoa, webkit, ntp, gps, auto, discord, twitter\n"),
            std::string::npos)
      << wrong.err;
}

// The rows of a table in tests/cases, each of columns fields.
std::vector<std::vector<std::string>> case_rows(const char* name, std::size_t columns) {
  auto rows = tessarin::testing::read_case_table(
      std::string(TESSARIN_SOURCE_DIR "/tests/cases/") + name, columns);
  for (auto& row : rows) row.erase(row.begin());
  return rows;
}

// The timestamps that programs print (tests/cases/programs.tsv, which the
// engine's and the module's tests read too), as lines of standard input:
// the rows of one count and key in one run, each refused line's message on
// its line.
TEST(Cases, TheTimestampsThatProgramsPrint) {
  struct Run {
    std::string input, out, err;
    std::size_t lines = 0;
  };
  std::map<std::pair<std::string, std::string>, Run> runs;  // by count and key
  std::size_t rows = 0;
  for (const auto& fields : case_rows("programs.tsv", 5)) {
    Run& group = runs[{fields[0], fields[2]}];
    group.input += fields[1] + "\n";
    ++group.lines;
    group.out += (fields[3] == "(none)" ? "" : fields[3]) + "\n";
    if (!fields[4].empty()) {
      group.err += "tessarin-convert: line " + std::to_string(group.lines) + ": " + fields[4] + "\n";
    }
    ++rows;
  }
  ASSERT_GT(rows, 70u);
  for (const auto& [what, group] : runs) {
    SCOPED_TRACE(what.first + " " + what.second);
    std::vector<std::string> args = {"-t", what.second};
    if (!what.first.empty()) args.push_back("--from=" + what.first);
    const Finished result = run(args, group.input);
    EXPECT_EQ(result.out, group.out);
    // The notes of --from=auto come after the messages.
    EXPECT_EQ(result.err.substr(0, result.err.find("tessarin-convert: note:")), group.err);
  }
}

// --scan: each line's timestamps converted in their places, every other
// byte as it was (tests/cases/scan.tsv, which the module's tests read too),
// as lines of standard input and as a TEXT.
TEST(Scan, TimestampsInLinesAreConvertedInTheirPlaces) {
  const auto rows = case_rows("scan.tsv", 4);
  ASSERT_GT(rows.size(), 25u);
  for (const auto& row : rows) {
    SCOPED_TRACE(row[2]);
    std::vector<std::string> args = {"--scan", "-z", "UTC", "-t", row[1]};
    if (!row[0].empty()) args.push_back("--from=" + row[0]);
    const Finished lines = run(args, row[2] + "\n");
    EXPECT_EQ(lines.status, 0);
    EXPECT_TRUE(lines.out == row[3] + "\n") << lines.out;
    EXPECT_EQ(lines.err, "");
    if (row[2].find('\0') == std::string::npos && row[2].find('\r') == std::string::npos) {
      args.push_back("--");
      args.push_back(row[2]);
      EXPECT_EQ(run(args).out, row[3] + "\n");
    }
  }
  // A timestamp that the notation cannot hold is left as it was, and said.
  const Finished beyond = run({"--scan", "-t", "http"}, "at 0000-12-31T00:00:00Z and U0\nok\n");
  EXPECT_EQ(beyond.status, 1);
  EXPECT_EQ(beyond.out, "at 0000-12-31T00:00:00Z and Thu, 01 Jan 1970 00:00:00 GMT\nok\n");
  EXPECT_EQ(beyond.err, "tessarin-convert: line 1: Error: an HTTP date holds the years 1 to 9999.\n");
  // One key: a timestamp is written in one notation.
  const Finished keys = run({"--scan", "-t", "g,u", "x"});
  EXPECT_EQ(keys.status, 2);
  EXPECT_NE(keys.err.find("--scan writes each timestamp in one notation"), std::string::npos);
}

// 100 000 lines of random bytes around timestamps (invalid UTF-8, CR, NUL):
// converted to Unix nanoseconds and back, each line is the line it was, and
// the bytes around the timestamps are the same in the converted lines; on
// every number of threads alike.
TEST(Scan, EveryOtherByteIsKeptAndTheTimestampsReadBack) {
  std::mt19937_64 random(20261224);
  static const char filler_array[] = "#%&*!~^$?_ =;|\xff\xfe\xc3\x80\x00\x7f";
  const std::string filler_bytes(filler_array, sizeof filler_array - 1);  // the NUL in it too
  const char* before_timestamp[] = {" ", "\t", "\"", "(", "=", "[", "<"};
  const std::string after_timestamp[] = {" ", "\t", "\"", ")", ";", "]", ">", "|", {"\0", 1}};
  const auto filler = [&](std::size_t most) {
    std::string text;
    for (auto n = random() % (most + 1); n > 0; --n) {
      text += filler_bytes[static_cast<std::size_t>(random() % filler_bytes.size())];
    }
    return text;
  };
  std::string input, expected_ns;
  std::size_t timestamps = 0;
  for (int line = 0; line < 100000; ++line) {
    std::string text = filler(6), converted = text;
    for (auto count = random() % 4; count > 0; --count) {
      // A moment of years 1970 to 2100 with nine digits of a second, its
      // calendar text as the engine writes it.
      const std::uint64_t seconds = random() % 4102444800u;
      const std::uint64_t nanoseconds = random() % 1000000000u;
      const std::string calendar = tessarin::convert(("U" + std::to_string(seconds)).c_str(), "g");
      char with_fraction[64];
      std::snprintf(with_fraction, sizeof with_fraction, "%s.%09lluZ", calendar.c_str(),
                    static_cast<unsigned long long>(nanoseconds));
      const std::string before =
          before_timestamp[static_cast<std::size_t>(random() % std::size(before_timestamp))];
      const std::string after =
          after_timestamp[static_cast<std::size_t>(random() % std::size(after_timestamp))];
      const std::string rest = filler(5);
      text += before + with_fraction + after + rest;
      const std::string digits = std::to_string(nanoseconds);
      converted += before + "U" + (seconds == 0 ? "" : std::to_string(seconds)) +
                   (seconds == 0 ? digits : std::string(9 - digits.size(), '0') + digits) + "ns" +
                   after + rest;
      ++timestamps;
    }
    if (random() % 5 == 0) {
      text += '\r';
      converted += '\r';
    }
    input += text + "\n";
    expected_ns += converted + "\n";
  }
  ASSERT_GT(timestamps, 100000u);
  // The first line where two outputs differ, for the failure's message.
  const auto shown = [](const std::string& text) {
    std::string out;
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      out += byte >= 0x20 && byte < 0x7f ? std::string(1, c) : std::string(escaped);
    }
    return out;
  };
  const auto first_difference = [shown](const std::string& got, const std::string& wanted) {
    std::size_t at = 0;
    while (at < got.size() && at < wanted.size() && got[at] == wanted[at]) ++at;
    const std::size_t line = got.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t from = line == std::string::npos ? 0 : line + 1;
    return shown(got.substr(from, got.find('\n', from) - from)) + " where " +
           shown(wanted.substr(from, wanted.find('\n', from) - from)) + " was expected";
  };
  const Finished forward = run({"--scan", "-t", "ns"}, input);
  EXPECT_EQ(forward.status, 0);
  EXPECT_TRUE(forward.out == expected_ns) << first_difference(forward.out, expected_ns);
  EXPECT_EQ(forward.err, "");
  const Finished back = run({"--scan", "-t", "i9"}, forward.out);
  EXPECT_TRUE(back.out == input) << "the lines do not read back";
  for (const char* jobs : {"1", "3", "8"}) {
    SCOPED_TRACE(jobs);
    EXPECT_TRUE(run({"-j", jobs, "--scan", "-t", "ns"}, input).out == expected_ns);
  }
}

// --scan and --field read a mapped file where it lies: a last line without
// LF that ends where the file's pages end is searched to its last byte and
// no further, and gives what the same lines give through a pipe.
TEST(Scan, AMappedFileIsReadToItsLastByte) {
  for (const std::size_t size : {std::size_t{4096}, std::size_t{8192}}) {
    for (const bool fields : {false, true}) {
      SCOPED_TRACE(std::to_string(size) + (fields ? " --field" : " --scan"));
      const std::string last = fields ? "a\t2026-12-24T04:01:02Z" : "x 2026-12-24T04:01:02Z";
      std::string input;
      while (input.size() + 30 + last.size() < size) input += fields ? "h\tU5\n" : "U5 at 04:01:02Z\n";
      input += std::string(size - input.size() - last.size() - 1, 'y') + "\n" + last;
      ASSERT_EQ(input.size(), size);
      const std::vector<std::string> args =
          fields ? std::vector<std::string>{"--header", "--field=2", "-t", "u"}
                 : std::vector<std::string>{"--scan", "-t", "u"};
      const Finished mapped = run(args, input);
      EXPECT_EQ(mapped.status, 0);
      const std::string ending = fields ? "a\tU1798084862\n" : "x U1798084862\n";
      EXPECT_EQ(mapped.out.substr(mapped.out.size() - ending.size()), ending);
#ifndef _WIN32
      Streams pipe;
      pipe.input_through_pipe = true;
      EXPECT_TRUE(run(args, input, pipe).out == mapped.out);
#endif
    }
  }
}

// An empty or blank line of input stays empty, with no message and no
// effect on the exit status; --empty=now makes it the current time, and
// --empty=error a failure. An empty TEXT is the current time always.
TEST(Arguments, EmptyLinesStayEmpty) {
  const Finished kept = run({"-t", "u"}, "U1\n\n  \r\nU2\n");
  EXPECT_EQ(kept.status, 0);
  EXPECT_EQ(kept.out, "U1\n\n\nU2\n");
  EXPECT_EQ(kept.err, "");
  const Finished failed = run({"--empty=error", "-t", "u"}, "U1\n\nU2\n");
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.out, "U1\n\nU2\n");
  EXPECT_EQ(failed.err, "tessarin-convert: line 2: Error: the line is empty.\n");
  const Finished now = run({"--empty", "now", "-t", "u"}, "\n");
  EXPECT_EQ(now.status, 0);
  EXPECT_EQ(now.out.substr(0, 3), "U17");
  EXPECT_EQ(run({"-t", "u", ""}).out.substr(0, 3), "U17");
  EXPECT_EQ(run({"--empty=never", "U0"}).status, 2);
}

// --from=auto takes a number's unit from its digits, as epoch converters do,
// and says each unit it chose once, after the output, whatever the threads.
TEST(Arguments, FromAutoSaysTheUnitsItChose) {
  std::string lines;
  for (int i = 0; i < 3000; ++i) lines += i % 2 == 0 ? "1798084862345\n" : "1798084862\n";
  for (const char* jobs : {"1", "4"}) {
    SCOPED_TRACE(jobs);
    const Finished result = run({"-j", jobs, "--from=auto", "-t", "i3"}, lines);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(count_lines(result.out), 3000u);
    EXPECT_EQ(result.out.substr(0, 50),
              "2026-12-24T04:01:02.345Z\n2026-12-24T04:01:02.000Z\n");
    EXPECT_EQ(result.err,
              "tessarin-convert: note: numbers alone were read as Unix seconds (up to 11 digits)\n"
              "tessarin-convert: note: numbers alone were read as Unix milliseconds (12 to 14 "
              "digits)\n");
  }
  const Finished sizes = run({"-F", "auto", "-t", "i9", "--", "1798084862345678", "-1798084862345678901",
                              "179808486234567890123", "1798084862,5"});
  EXPECT_EQ(sizes.out,
            "2026-12-24T04:01:02.345678000Z\n1913-01-08T19:58:57.654321099Z\n\n"
            "2026-12-24T04:01:02.500000000Z\n");
  EXPECT_EQ(sizes.err,
            "tessarin-convert: '179808486234567890123': Error: a number of more than 20 digits has "
            "no unit by its size; choose what it counts.\n"
            "tessarin-convert: note: numbers alone were read as Unix seconds (up to 11 digits)\n"
            "tessarin-convert: note: numbers alone were read as Unix microseconds (15 to 17 "
            "digits)\n"
            "tessarin-convert: note: numbers alone were read as Unix nanoseconds (18 to 20 "
            "digits)\n");
  // One count for a number: a second --from is refused.
  const Finished twice = run({"-F", "ms", "-F", "u", "1"});
  EXPECT_EQ(twice.status, 2);
  EXPECT_EQ(twice.out, "");
  EXPECT_NE(twice.err.find("--from can be given only once"), std::string::npos) << twice.err;
}

// Every list of the output keys names exactly the names of the one table:
// the help, both completions, and the web module's types (the keys only).
TEST(Arguments, EveryListOfKeysIsTheTable) {
  std::set<std::string> names;
  std::set<std::string> keys;
  for (const std::string& name : tessarin::output_key_names()) {
    names.emplace(name);
    if (tessarin::output_key_named(name) == name) keys.emplace(name);
  }
  const auto matches = [](const std::string& text, const char* pattern) {
    std::set<std::string> found;
    const std::regex expression(pattern);
    for (auto match = std::sregex_iterator(text.begin(), text.end(), expression);
         match != std::sregex_iterator(); ++match) {
      found.insert((*match)[1]);
    }
    return found;
  };
  const auto between = [](const std::string& text, const char* first, const char* last) {
    const std::size_t begin = text.find(first);
    const std::size_t end = text.find(last, begin);
    EXPECT_NE(end, std::string::npos) << first;
    const std::size_t after = begin + std::strlen(first);
    return end == std::string::npos ? std::string() : text.substr(after, end - after);
  };
  const std::string source = TESSARIN_SOURCE_DIR;
  // Each name that a list lacks or has beyond the table, with the row it is of.
  const auto same_names = [](const std::set<std::string>& found,
                             const std::set<std::string>& expected, const char* where) {
    for (const std::string& name : expected) {
      if (found.count(name) == 0) {
        ADD_FAILURE() << where << " lacks " << name << ", of the row "
                      << tessarin::output_key_named(name);
      }
    }
    for (const std::string& name : found) {
      if (expected.count(name) == 0) ADD_FAILURE() << where << " has " << name << ", of no row";
    }
  };

  const std::string bash = read_file(source + "/resources/completion/tessarin-convert.bash");
  same_names(matches(between(bash, "local keys='", "'\n"), R"(([a-z0-9-]+)(?= |$))"), names,
             "the bash completion's keys");
  const std::string zsh = read_file(source + "/resources/completion/_tessarin-convert");
  same_names(matches(between(zsh, "keys=(", "\n)"), R"('([a-z0-9-]+):)"), names,
             "the zsh completion's keys");
  const std::string types = read_file(source + "/web/tessarin.d.ts");
  same_names(matches(between(types, "export type OutputKey =", ";"), R"re("([a-z0-9-]+)")re"), keys,
             "the module's OutputKey");
  std::set<std::string> long_names;
  std::set_difference(names.begin(), names.end(), keys.begin(), keys.end(),
                      std::inserter(long_names, long_names.end()));
  same_names(matches(between(types, "export type OutputKeyName =", ";"), R"re("([a-z0-9-]+)")re"),
             long_names, "the module's OutputKeyName");
  // What convertAll writes: the six, then the rows among its texts.
  std::set<std::string> all_texts;
  for (const tessarin::Notation* row = tessarin::notations; row->key != nullptr; ++row) {
    if (row->all_place != 0 || row->among_all_texts) all_texts.insert(row->key);
  }
  EXPECT_EQ(all_texts.size(), 10u);
  same_names(matches(between(between(types, "export type AllNotations =", "| { ok: false"), "texts: {", "}"),
                     R"(([a-z0-9]+):)"),
             all_texts, "the module's AllNotations");
  // The READMEs name the keys, "s0`–`s6" for the digits between: the
  // package's in a sentence, the project's in its table's last column.
  const auto backticked_keys = [&matches](std::string text) {
    text = std::regex_replace(text, std::regex(R"(`([a-z]+)0`–`[a-z]+([0-9])`)"), "`$010-$2`");
    std::set<std::string> found;
    const std::regex digits(R"(([a-z]+)0-([0-9]))");
    for (const std::string& key : matches(text, R"(`([a-z0-9-]+)`)")) {
      std::smatch range;
      if (!std::regex_match(key, range, digits)) {
        found.insert(key);
        continue;
      }
      for (char digit = '0'; digit <= range[2].str()[0]; ++digit) found.insert(range[1].str() + digit);
    }
    return found;
  };
  same_names(backticked_keys(between(read_file(source + "/web/package-readme.md"), "Keys: ", "and their")),
             keys, "web/package-readme.md's keys");
  std::string key_column;
  std::istringstream table(between(read_file(source + "/README.md"), "| notation | read, for example | key |",
                                   "\n\n"));
  for (std::string line; std::getline(table, line);) {
    if (line.rfind("| ", 0) == 0) key_column += line.substr(line.rfind("| ")) + "\n";
  }
  same_names(backticked_keys(key_column), keys, "the README's table");

  // What --from takes: each count's key and long name, a row's that only
  // reads ("auto") too.
  std::set<std::string> counts;
  for (const tessarin::Notation* row = tessarin::notations; row->key != nullptr; ++row) {
    if (row->read_count == nullptr) continue;
    for (const char* name : {row->key, row->long_name}) {
      if (name == nullptr) continue;
      EXPECT_EQ(tessarin::count_notation_named(name), row) << name;
      counts.insert(name);
    }
  }
  EXPECT_EQ(counts.size(), 31u);
  same_names(matches(between(types, "export type CountKey =", ";"), R"re("([a-z0-9-]+)")re"),
             counts, "the module's CountKey");
  same_names(matches(between(bash, "local counts='", "'\n"), R"(([a-z0-9-]+)(?= |$))"), counts,
             "the bash completion's counts");
  same_names(matches(between(zsh, "counts=(", "\n)"), R"('([a-z0-9-]+):)"), counts,
             "the zsh completion's counts");

  // The manual page: every name in --to's paragraph ("s0 " to " s6" for the
  // digits between), every count in --from's, and every row's example among
  // the notations.
  const std::string manual = read_file(source + "/resources/man/tessarin-convert.1.in");
  const auto bold_names = [&](const std::string& paragraph) {
    std::set<std::string> found;
    std::istringstream lines(paragraph);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind(".B", 0) != 0) continue;
      const std::string bare =
          std::regex_replace(line.substr(line.find(' ') + 1), std::regex(R"("[^"]*")"), " ");
      const std::set<std::string> tokens = matches(bare, R"((?:^| )([a-z][a-z0-9-]*)(?= |$))");
      found.insert(tokens.begin(), tokens.end());
      if (line.find("\" to \"") == std::string::npos) continue;
      for (const std::string& first : tokens) {  // "s0", then "s6": s1 to s5 between
        if (first.size() < 2 || first.back() != '0') continue;
        const std::string key = first.substr(0, first.size() - 1);
        for (const std::string& last : tokens) {
          if (last.size() != first.size() || last.compare(0, key.size(), key) != 0) continue;
          for (char digit = '1'; digit < last.back(); ++digit) found.insert(key + digit);
        }
      }
    }
    return found;
  };
  same_names(bold_names(between(manual, "The output notation:", ".TP\n.BR \\-F")), names,
             "the manual's --to");
  const std::vector<std::string> count_keys = tessarin::count_key_names();
  same_names(bold_names(between(manual, "as the count of\n", "A text that names")),
             std::set<std::string>(count_keys.begin(), count_keys.end()), "the manual's --from");
  const std::string notations_section =
      std::regex_replace(between(manual, ".SH NOTATIONS", ".SH ENVIRONMENT"), std::regex(R"(\\-)"), "-");
  for (const tessarin::Notation* row = tessarin::notations; row->key != nullptr; ++row) {
    if (row->example == nullptr) continue;
    std::istringstream examples(row->example);
    for (std::string example; std::getline(examples, example, ',');) {
      example.erase(0, example.find_first_not_of(' '));
      EXPECT_NE(notations_section.find(example), std::string::npos)
          << "the manual's NOTATIONS lack " << row->key << "'s " << example;
    }
  }

  // The help's key column: "s, s0 ... s6, stardate" and one row per notation.
  std::string column;
  const std::string help = between(run({"--help"}).out, "--to=KEY", "-a, --all");
  for (const std::string& line : matches(help, R"(\n {21}(\S+(?:,? \S+)*))")) {
    column += line + ",";
  }
  std::set<std::string> in_help = matches(column, R"(([a-z0-9-]+)(?=,))");
  // "s0 ... s6" stands for each digit between.
  for (const std::string& run_of_keys : matches(column, R"(([a-z]+0 \.\.\. [a-z]+[0-9]))")) {
    const std::string key = run_of_keys.substr(0, run_of_keys.find('0'));
    for (char digit = '0'; digit <= run_of_keys.back(); ++digit) in_help.insert(key + digit);
  }
  EXPECT_NE(column.find("s0 ... s6,"), std::string::npos) << column;
  EXPECT_EQ(in_help, names) << column;

  // Every long option of the help is in both completions and in the
  // manual's synopsis and options.
  const std::string unescaped_manual = std::regex_replace(manual, std::regex(R"(\\-)"), "-");
  const std::string synopsis = between(unescaped_manual, ".SH SYNOPSIS", ".SH DESCRIPTION");
  const std::string options = between(unescaped_manual, ".SH OPTIONS", ".SH ");
  const std::set<std::string> long_options = matches(run({"--help"}).out, R"((--[a-z][a-z-]+))");
  EXPECT_GT(long_options.size(), 8u);
  for (const std::string& option : long_options) {
    EXPECT_NE(bash.find(option), std::string::npos) << "the bash completion lacks " << option;
    EXPECT_NE(zsh.find(option), std::string::npos) << "the zsh completion lacks " << option;
    EXPECT_NE(options.find(option), std::string::npos) << "the manual's OPTIONS lack " << option;
    // The synopsis may give an option by its letter: "-j N".
    std::smatch letter;
    const std::string help_text = run({"--help"}).out;
    const bool has_letter =
        std::regex_search(help_text, letter, std::regex("(-[a-zA-Z]), " + option + "\\b"));
    const bool in_synopsis =
        synopsis.find(option) != std::string::npos ||
        (has_letter && synopsis.find(".RB [ " + letter[1].str()) != std::string::npos) ||
        option == "--file";  // its form has a line of its own, by its letter
    EXPECT_TRUE(in_synopsis) << "the manual's SYNOPSIS lacks " << option;
  }
  // Every form of a difference, and every largest unit, in the help, the
  // manual and both completions where they complete it.
  const std::string help_text = run({"--help"}).out;
  for (const tessarin::SpanForm& form : tessarin::span_forms) {
    EXPECT_NE(help_text.find(form.key), std::string::npos) << "the help lacks " << form.key;
    EXPECT_NE(options.find(form.key), std::string::npos) << "the manual lacks " << form.key;
  }
  for (const char* unit : tessarin::span_unit_names) {
    EXPECT_NE(between(help_text, "--largest", "--now").find(unit), std::string::npos) << unit;
    EXPECT_NE(between(bash, "--largest=*)", ";;").find(unit), std::string::npos) << unit;
    EXPECT_NE(between(zsh, "--largest=", "\n").find(unit), std::string::npos) << unit;
  }
}

// Local time in the zone of --zone, from the packed database on Windows.
// A text in a diagnostic never reaches the terminal raw: control bytes,
// bytes beyond ASCII, backslashes and quotes are written out.
TEST(Arguments, DiagnosticsShowTheTextsBytesWrittenOut) {
  // (Text, not any bytes: Windows takes its arguments as UTF-16.)
  // Printable ASCII, the space and the tilde at its ends, is shown as typed.
  const Finished result = run({"U0\x1b]0;owned\x07", "a\\b'c\x7f\u00e9\x1a", " not a ~date "});
  EXPECT_EQ(result.out, "\n\n\n");
  EXPECT_EQ(result.err,
            "tessarin-convert: 'U0\\x1b]0;owned\\x07': Error: malformed Unix date.\n"
            "tessarin-convert: 'a\\\\b\\'c\\x7f\\xc3\\xa9\\x1a': Error: date format unrecognised.\n"
            "tessarin-convert: ' not a ~date ': Error: date format unrecognised.\n");
}

TEST(Arguments, LocalTimeInTheChosenZone) {
  EXPECT_EQ(run({"-z", "Europe/Berlin", "-t", "l", "U0", "2026-03-29T02:30[Europe/Berlin]"}).out,
            "1970-01-01T01:00:00+01:00\n2026-03-29T03:30:00+02:00\n");
  EXPECT_EQ(run({"--zone=America/New_York", "-t", "local", "-j", "2", "U-5000000000"}).out,
            "1811-07-23T10:10:38-04:56:02\n");
  EXPECT_EQ(run({"-t", "i3", "JD 2451545.25", "2026-12-24 04:01:02,5-01:00"}).out,
            "2000-01-01T18:00:00.000Z\n2026-12-24T05:01:02.500Z\n");
}

TEST(Arguments, AllSixNotations) {
  const Finished result = run({"--all", "U0", "[19]7340.5", "U0x"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out,
            "[-36]9350.0000\t1970-01-01T00:00:00\t1970*01*01T14:27:01\t1969=12=19T00:00:00\tU0\tU0x0\n"
            "[19]7340.5000\t2270-01-31T00:00:00\t2270*01*31T19:58:06\t2270=01=16T00:00:00\t"
            "U9469699200\tU0x234702480\n"
            "\n");
  EXPECT_EQ(result.err, "tessarin-convert: 'U0x': Error: malformed Unix date.\n");
  EXPECT_EQ(run({"-a", "[5845540490]31852.924705"}).out,
            "[5845540490]31852.9247\t584554049254-11-07T07:00:15\t584554049254*11*08T07:37:13\t"
            "584542046091=08=18T07:00:15\tU18446744011573782015\tU0xfffffff1886b65ff\n");
}

// Several keys: one reading of each line, written in each, tab-separated
// as --all writes; a key that cannot hold the moment fails the line.
TEST(Arguments, SeveralKeysOnOneLine) {
  const Finished result = run({"-t", "g,u,i3,http", "-z", "UTC"}, "U0\n2026-12-24T04:01:02.345Z\n"
                                                               "U-62135596801\n");
  EXPECT_EQ(result.out,
            "1970-01-01T00:00:00\tU0\t1970-01-01T00:00:00.000Z\tThu, 01 Jan 1970 00:00:00 GMT\n"
            "2026-12-24T04:01:02\tU1798084862\t2026-12-24T04:01:02.345Z\t"
            "Thu, 24 Dec 2026 04:01:02 GMT\n"
            "\n");
  EXPECT_EQ(result.err,
            "tessarin-convert: line 3: Error: an HTTP date holds the years 1 to "
            "9999.\n");
  EXPECT_EQ(run({"-t", "s3,stardate,s", "U0"}).out, "[-36]9350.000\t[-36]9350.0000\t[-36]9350.0000\n");
  EXPECT_EQ(run({"-t", "g,,u", "U0"}).status, 2);
}

// The stardate precision starts at 2; a key with a digit sets it for the run.
TEST(Arguments, StardatePrecision) {
  EXPECT_EQ(run({"U0"}).out, "[-36]9350.0000\n");
  EXPECT_EQ(run({"-t", "stardate", "U0"}).out, "[-36]9350.0000\n");
  EXPECT_EQ(run({"-t", "s", "U0"}).out, "[-36]9350.00\n");
  EXPECT_EQ(run({"-t", "s0", "U0", "U1"}).out, "[-36]9350\n[-36]9350\n");
  EXPECT_EQ(run({"-t", "s6"}, "U0\n[0]0000.000001\n").out,
            "[-36]9350.000000\n[0]0000.000001\n");
}

TEST(Arguments, DoubleDashEndsTheOptions) {
  const Finished result = run({"-t", "u", "--", "-t", "--all", "U5"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "\n\nU5\n");
  EXPECT_EQ(result.err,
            "tessarin-convert: '-t': Error: date format unrecognised.\n"
            "tessarin-convert: '--all': Error: date format unrecognised.\n");
}

// Arguments beyond ASCII, given as UTF-8 here. Windows hands them over as
// UTF-16, which the program reads by the dialog's Latin-1 rule: a character
// beyond Latin-1 becomes one substitute character, never a digit or two
// bytes of a code page.
TEST(Arguments, CharactersBeyondAsciiAreNoDigits) {
  const Finished result = run({"-t", "u", "U\u0661", "U1\u00e9", "U\U0001F600", "U2"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "\n\n\nU2\n");
  // The diagnostics show the text's UTF-8 bytes written out, on every platform.
  EXPECT_EQ(result.err,
            "tessarin-convert: 'U\\xd9\\xa1': Error: malformed Unix date.\n"
            "tessarin-convert: 'U1\\xc3\\xa9': Error: malformed Unix date.\n"
            "tessarin-convert: 'U\\xf0\\x9f\\x98\\x80': Error: malformed Unix date.\n");
}

TEST(Arguments, AnEmptyTextIsTheCurrentTime) {
  const long long before = std::time(nullptr);
  const Finished result = run({"-t", "u", ""});
  const long long after = std::time(nullptr);
  ASSERT_EQ(result.status, 0);
  ASSERT_EQ(result.out.substr(0, 1), "U");
  const long long now = std::stoll(result.out.substr(1));
  EXPECT_GE(now, before);
  EXPECT_LE(now, after);
}

TEST(Usage, ErrorsExitWithTwoAndPointToHelp) {
  const std::vector<std::string> cases[] = {
      {"-t", "s7", "U0"}, {"-t", "G", "U0"}, {"--to=", "U0"}, {"-t"}, {"--to"},
      {"--bogus", "U0"},  {"-z"},             {"-ta", "U0"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0] + " " + (args.size() > 1 ? args[1] : ""));
    const Finished result = run(args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("tessarin-convert: "), std::string::npos);
    EXPECT_NE(result.err.find("--help"), std::string::npos);
  }
}

TEST(Usage, HelpAndVersionGoToStandardOutput) {
  for (const char* option : {"-h", "--help"}) {
    const Finished result = run({option, "U0"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.rfind("Usage: tessarin-convert", 0), 0u);
    EXPECT_EQ(result.err, "");
    // Every line within a terminal's 80 columns (characters, not bytes).
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
      const auto columns = std::count_if(line.begin(), line.end(),
                                         [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
      EXPECT_LE(columns, 80) << line;
    }
  }
  for (const char* option : {"-V", "--version"}) {
    const Finished result = run({option});
    EXPECT_EQ(result.status, 0);
    // Then the zone rules' version and the leap-second table's dates: the
    // system's database, or the one packed in.
    EXPECT_EQ(result.out, std::string("tessarin-convert ") + TESSARIN_VERSION + "\ntz database " +
                              tessarin::time_zone_database_version() + "\nleap seconds " +
                              tessarin::leap_seconds_version() + "\n");
    EXPECT_FALSE(tessarin::time_zone_database_version().empty());
    EXPECT_NE(tessarin::leap_seconds_version().find(", expires 20"), std::string::npos);
  }
}

TEST(StandardInput, LinesWithEitherTerminatorAndNoneAtTheEnd) {
  const Finished result = run({"-t", "u"}, "1970-01-01\r\nU0x10\n2000-13-01\r\n\r\n1970-01-02");
  EXPECT_EQ(result.status, 1);
  const std::string now_line = result.out.substr(result.out.find("\n\n") + 2);
  EXPECT_EQ(result.out.substr(0, result.out.find("\n\n") + 2), "U0\nU16\n\n");
  EXPECT_EQ(now_line.substr(now_line.find('\n')), "\nU86400\n");
  EXPECT_EQ(result.err, "tessarin-convert: line 3: Error: month is out of range.\n");
}

// Blanks around a text, and a byte-order mark at the start of each source,
// are no part of it; a mark elsewhere is.
TEST(StandardInput, BlanksAndAByteOrderMarkAreDropped) {
  EXPECT_EQ(run({"-t", "u", " U0", "U1 ", "\tU2\t"}).out, "U0\nU1\nU2\n");
  const std::string input = "\xEF\xBB\xBFU0\n U1 \r\n\xEF\xBB\xBFU2\n";
  for (const bool through_pipe : {false, true}) {
    SCOPED_TRACE(through_pipe ? "pipe" : "file");
    const Finished result = run({"-t", "u"}, input, {false, through_pipe});
    EXPECT_EQ(result.out, "U0\nU1\n\n");
    EXPECT_EQ(result.err, "tessarin-convert: line 3: Error: date format unrecognised.\n");
  }
  TemporaryFolder folder;
  const std::string first = folder.file("first.txt");
  const std::string second = folder.file("second.txt");
  std::ofstream(first, std::ios::binary) << "\xEF\xBB\xBFU5\n";
  std::ofstream(second, std::ios::binary) << "\xEF\xBB\xBF";
  EXPECT_EQ(run({"-t", "u", "-f", first, "-f", second, "-f", first}).out, "U5\nU5\n");
}

TEST(StandardInput, NoInputGivesNoOutput) {
  const Finished result = run({});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
}

TEST(StandardInput, ALineWithANulIsRefusedWhole) {
  // "U1\0junk" must not be read as "U1".
  const Finished result = run({"-t", "u"}, std::string("U1\0junk\nU2\n\0\n", 13));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "\nU2\n\n");
  EXPECT_EQ(result.err,
            "tessarin-convert: line 1: Error: line contains a NUL byte.\n"
            "tessarin-convert: line 3: Error: line contains a NUL byte.\n");
}

TEST(StandardInput, HighBytesAreTextNoReaderAccepts) {
  const Finished result = run({"-t", "u"}, "U\xd9\xa1\n\xff\xfe\n2000-01-01\xc3\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "\n\n\n");
  EXPECT_EQ(result.err,
            "tessarin-convert: line 1: Error: malformed Unix date.\n"
            "tessarin-convert: line 2: Error: date format unrecognised.\n"
            "tessarin-convert: line 3: Error: malformed time of day.\n");
}

// "U" and zeros is U0 at any length: a line of exactly 1 MiB is converted,
// one byte more is refused, and reading goes on after it.
TEST(StandardInput, OverLongLinesAreRefusedAndReadingGoesOn) {
  const std::size_t limit = std::size_t{1} << 20;
  const std::string longest = "U" + std::string(limit - 1, '0');
  const std::string too_long = longest + "0";
  const std::string huge = "U" + std::string(5 * limit, '1');
  const std::string input = longest + "\n" + longest + "\r\n" + too_long + "\nU7\n" + huge +
                            "\r\nU8\n" + too_long;
  const Finished result = run({"-t", "u"}, input);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "U0\nU0\n\nU7\n\nU8\n\n");
  EXPECT_EQ(result.err,
            "tessarin-convert: line 3: Error: line is longer than 1 MiB.\n"
            "tessarin-convert: line 5: Error: line is longer than 1 MiB.\n"
            "tessarin-convert: line 7: Error: line is longer than 1 MiB.\n");
}

// Lines that one key cannot write (the first or the last moment of the
// range, beyond every count's and identifier's bits): each an empty line and
// the row's own message, the batch going on, for every row with a range.
TEST(StandardInput, LinesBeyondTheKeysRangeEachGetItsMessage) {
  int rows = 0;
  for (const tessarin::Notation* row = tessarin::notations; row->key != nullptr; ++row) {
    if (row->beyond == nullptr || row->put == nullptr) continue;
    SCOPED_TRACE(row->key);
    // The first moment of the range, or the last where the row holds that.
    std::string text = "U-62135769600";
    tessarin::Instant first;
    ASSERT_TRUE(tessarin::read_input(text.c_str(), first));
    char written[tessarin::longest_text];
    if (row->put(first, written) != nullptr) text = "U18446744011573782015";
    // A pattern's range is its length: twelve years of four digits pass it.
    const std::string key = row->pattern ? "+%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y" : row->key;
    const Finished result = run({"-t", key}, text + "\n" + text + "\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "\n\n");
    EXPECT_EQ(result.err, std::string("tessarin-convert: line 1: ") + row->beyond + "\ntessarin-convert: line 2: " +
                              row->beyond + "\n");
    ++rows;
  }
  EXPECT_GE(rows, 12);
}

// A line of 3,000,000 bytes between short ones, through a pipe (and, but
// on Windows, from a mapped file): one refusal, and every line after it in
// its place.
TEST(StandardInput, ALineOfThreeMillionBytesIsOneRefusal) {
  std::string input;
  for (int i = 0; i < 1000; ++i) input += "U" + std::to_string(i) + "\n";
  input += std::string(3000000, '7') + "\n";
  for (int i = 0; i < 1000; ++i) input += "U" + std::to_string(i) + "\n";
  std::string expected;
  for (int i = 0; i < 1000; ++i) expected += "U" + std::to_string(i) + "\n";
  const std::string around = expected;
  expected += "\n" + around;
  std::vector<Streams> ways(1);
#ifndef _WIN32
  ways.emplace_back().input_through_pipe = true;
#endif
  for (const Streams& way : ways) {
    SCOPED_TRACE(way.input_through_pipe ? "a pipe" : "a file");
    const Finished result = run({"-t", "u"}, input, way);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.out == expected) << count_lines(result.out) << " lines";
    EXPECT_EQ(result.err, "tessarin-convert: line 1001: Error: line is longer than 1 MiB.\n");
  }
}

// A mapped file's refused line is passed without holding it: a line of
// 256 MiB takes a few MiB of memory, not the line's size.
TEST(LongLines, AHugeLineOfAMappedFileTakesLittleMemory) {
  TemporaryFolder folder;
  const std::string path = folder.file("huge.txt");
  {
    std::ofstream file(path, std::ios::binary);
    file << "U1\n";
    const std::string block(1 << 20, 'U');
    for (int i = 0; i < 256; ++i) file << block;
    file << "\nU2\n";
  }
  const Finished result = run({"-t", "u", "-f", path});
  EXPECT_EQ(result.out, "U1\n\nU2\n");
  EXPECT_NE(result.err.find(":2: Error: line is longer than 1 MiB.\n"), std::string::npos) << result.err;
  if (!built_with_sanitizer && result.peak_kib != unmeasured) {
    EXPECT_LT(result.peak_kib, 48 * 1024);
  }
  std::printf("a line of 256 MiB; peak memory %ld KiB\n", result.peak_kib);
}

TEST(StandardInput, ManyLinesStayAligned) {
  std::string input;
  std::string expected;
  for (int i = 0; i < 100000; ++i) {
    if (i % 7 == 3) {
      input += "bad\n";
      expected += "\n";
    } else {
      input += "U" + std::to_string(i) + "\n";
      expected += "U0x" + [i] {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%x", i);
        return std::string(hex);
      }() + "\n";
    }
  }
  const Finished result = run({"-t", "x"}, input);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, expected);
  EXPECT_EQ(count_lines(result.err), 100000u / 7 + 1);
}

// A million lines of everything at once: valid texts of every notation,
// CRLF, NUL bytes, high bytes and broken UTF-8, runs of hundreds of zeros, a
// line of several MiB and no final newline. Every line gets its own output
// line, and memory stays flat.
TEST(StandardInput, AMillionHostileLines) {
  const std::string zeros(300, '0');
  const struct {
    std::string line;
    const char* out;  // with -t u; "" for a refused line
  } kinds[] = {
      {"U0", "U0"},
      {"u-0x10", "U-16"},
      {"1970-01-02T00:00:01", "U86401"},
      {"1969=12=19", "U0"},
      {"0323*01*01", "U-51974352000"},
      {"[-36]9350", "U0"},
      {"[21]00000", "U11139552000"},
      {"U" + zeros + "1", "U1"},
      {"[0]" + zeros, "U6059232000"},
      {zeros + "2000-01-01", "U946684800"},
      {std::string("U1\0", 3), ""},
      {std::string("\0", 1), ""},
      {"\xff\xfe\xfd", ""},
      {"\xc3\x28\xa0\xa1", ""},
      {"2000-01-01\x80", ""},
      {"U\xd9\xa3", ""},
      {"[19]7340\xe2\x80\xa8", ""},
      {"2000-02-30", ""},
      {"not a date", ""},
  };
  constexpr std::size_t lines = 1000000;
  constexpr std::size_t long_line = lines / 2;  // one line of 3 MiB
  std::size_t input_bytes = 0;
  const Finished result = run_writing({"-t", "u"}, [&](std::ostream& in) {
    const std::string huge = "U" + std::string(3u << 20, '1');
    for (std::size_t i = 0; i < lines; ++i) {
      const std::string& line = i == long_line ? huge : kinds[i % std::size(kinds)].line;
      in << line;
      input_bytes += line.size();
      if (i + 1 < lines) {  // the last line has no newline
        in << (i % 3 == 0 ? "\r\n" : "\n");
        input_bytes += i % 3 == 0 ? 2 : 1;
      }
    }
  });
  std::string expected;
  for (std::size_t i = 0; i < lines; ++i) {
    expected += i == long_line ? "" : kinds[i % std::size(kinds)].out;
    expected += "\n";
  }
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(count_lines(result.out), lines);
  if (result.out != expected) {
    std::size_t at = 0;
    while (result.out[at] == expected[at]) ++at;
    const std::size_t line = static_cast<std::size_t>(std::count(expected.begin(), expected.begin() + static_cast<long>(at), '\n'));
    ADD_FAILURE() << "output line " << line + 1 << " differs: "
                  << result.out.substr(at - std::min<std::size_t>(at, 20), 60) << " vs "
                  << expected.substr(at - std::min<std::size_t>(at, 20), 60);
  }
  if (!built_with_sanitizer && result.peak_kib != unmeasured) {
    EXPECT_LT(result.peak_kib, 64 * 1024);
  }
  std::printf("%zu lines, %zu bytes in; peak memory %ld KiB\n", lines, input_bytes,
              result.peak_kib);
}


// ---------------------------------------------------------------- threads

// Sets an environment variable for the programs the test starts.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
  }
  ~ScopedEnvironment() {
#ifdef _WIN32
    _putenv_s(name_, "");
#else
    unsetenv(name_);
#endif
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
};

#ifndef _WIN32
// TZ as the C library reads it: a name, a rule, a path, also one from the
// database's folder; one that names nothing gets one warning where local
// time is written, and local time is UTC. Zones that count leap seconds
// are none of this time scale's.
TEST(Environment, TzAsTheCLibraryReadsItOrOneWarning) {
  const std::string utc_warning = " names no zone, rule or file; local time is UTC.\n";
  const struct {
    const char* tz;
    const char* out;
    bool warned;
  } rows[] = {
      {"Asia/../Asia/Tokyo", "1970-01-01T09:00:00+09:00\n", false},
      {"../zoneinfo/Asia/Tokyo", "1970-01-01T09:00:00+09:00\n", false},
      {":/usr/share/zoneinfo/Asia/Tokyo", "1970-01-01T09:00:00+09:00\n", false},
      {"EST5EDT,M3.2.0/2,M11.1.0/2", "1969-12-31T19:00:00-05:00\n", false},
      {"EST5EDT,M3.2.0,M11.1.0xyz", "1970-01-01T00:00:00+00:00\n", true},
      {"Europe/Berln", "1970-01-01T00:00:00+00:00\n", true},
      {"right/Europe/Berlin", "1970-01-01T00:00:00+00:00\n", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.tz);
    const ScopedEnvironment tz("TZ", row.tz);
    const Finished result = run({"-t", "l", "U0"});
    EXPECT_EQ(result.out, row.out);
    EXPECT_EQ(result.err,
              row.warned ? "tessarin-convert: warning: TZ '" + std::string(row.tz) + "'" + utc_warning
                         : "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(run({"-t", "g", "U0"}).err, "");  // no local time, no warning
  }
  EXPECT_EQ(run({"-z", "right/Europe/Berlin", "-t", "l", "U0"}).status, 2);
  EXPECT_EQ(run({"-t", "l", "2026-03-29T02:30[right/Europe/Berlin]"}).err,
            "tessarin-convert: '2026-03-29T02:30[right/Europe/Berlin]': Error: unknown time zone.\n");
}

// Local time from TZ, as GNU date reads the same TZ (its answers below): a
// zone by name or path, POSIX rules whose changes fall in January and
// February, the Jn and n day forms (on a leap year), quoted names; and
// rules that are none, each refused with the one warning.
TEST(Environment, TzRulesAsTheCLibraryReadsThem) {
  const struct {
    const char* tz;
    const char* moment;
    const char* local;  // GNU date's, or "" for a rule refused
  } rows[] = {
      {"XST3XDT,M1.2.0,M2.3.0", "2026-01-11T04:59:59Z", "2026-01-11T01:59:59-03:00"},
      {"XST3XDT,M1.2.0,M2.3.0", "2026-01-11T05:00:00Z", "2026-01-11T03:00:00-02:00"},
      {"XST3XDT,M1.2.0,M2.3.0", "2026-02-15T03:59:59Z", "2026-02-15T01:59:59-02:00"},
      {"XST3XDT,M1.2.0,M2.3.0", "2026-02-15T04:00:00Z", "2026-02-15T01:00:00-03:00"},
      {"XST5XDT,J60/2,J300/2", "2024-03-01T06:59:59Z", "2024-03-01T01:59:59-05:00"},
      {"XST5XDT,J60/2,J300/2", "2024-03-01T07:00:00Z", "2024-03-01T03:00:00-04:00"},
      {"XST5XDT,59/2,300/2", "2024-02-29T06:59:59Z", "2024-02-29T01:59:59-05:00"},
      {"XST5XDT,59/2,300/2", "2024-02-29T07:00:00Z", "2024-02-29T03:00:00-04:00"},
      {":Europe/Berlin", "2026-07-01T12:00:00Z", "2026-07-01T14:00:00+02:00"},
      {"/usr/share/zoneinfo/Asia/Tokyo", "2026-07-01T12:00:00Z", "2026-07-01T21:00:00+09:00"},
      {"<+0330>-3:30", "2026-07-01T12:00:00Z", "2026-07-01T15:30:00+03:30"},
      {"XST5XD,M3.2.0,M11.1.0", "2026-07-01T12:00:00Z", ""},
      {"XST5:60", "2026-07-01T12:00:00Z", ""},
      {"XST24", "2026-07-01T12:00:00Z", ""},
      {"XST5XDT,M3.2.0", "2026-07-01T12:00:00Z", ""},
      // The last minute and second an offset has, and past POSIX's ranges
      // (a day 366, a month 0, a second 60), which glibc reads leniently,
      // and a zone that counts leap seconds, whose changes lie on another
      // time scale.
      {"<+055959>-5:59:59", "2026-07-01T12:00:00Z", "2026-07-01T17:59:59+05:59:59"},
      {"XST5XDT,366/2,300/2", "2026-07-01T12:00:00Z", ""},
      {"XST5XDT,M0.1.0,M11.1.0", "2026-07-01T12:00:00Z", ""},
      {"XST5:00:60", "2026-07-01T12:00:00Z", ""},
      {"/usr/share/zoneinfo/right/Europe/Berlin", "2026-07-01T12:00:00Z", ""},
      // Without dates, the rule of the United States since 2007; a change
      // at the latest hour of its day that POSIX allows, and one past it.
      {"XST5XDT", "2026-03-08T06:59:59Z", "2026-03-08T01:59:59-05:00"},
      {"XST5XDT", "2026-03-08T07:00:00Z", "2026-03-08T03:00:00-04:00"},
      {"XST5XDT", "2026-11-01T05:59:59Z", "2026-11-01T01:59:59-04:00"},
      {"XST5XDT", "2026-11-01T06:00:00Z", "2026-11-01T01:00:00-05:00"},
      {"XST5XDT,M3.2.0/167,M11.1.0", "2026-03-15T03:59:59Z", "2026-03-14T22:59:59-05:00"},
      {"XST5XDT,M3.2.0/167,M11.1.0", "2026-03-15T04:00:00Z", "2026-03-15T00:00:00-04:00"},
      {"XST5XDT,M3.2.0/168,M11.1.0", "2026-07-01T12:00:00Z", ""},
      // The dates' ranges at both ends: the first and last of each field,
      // and one past it.
      {"XST5XDT,J1/0,J365/0", "2026-07-01T12:00:00Z", "2026-07-01T08:00:00-04:00"},
      {"XST5XDT,0/0,365/0", "2026-07-01T12:00:00Z", "2026-07-01T08:00:00-04:00"},
      {"XST5XDT,M1.1.0,M12.5.6", "2026-07-01T12:00:00Z", "2026-07-01T08:00:00-04:00"},
      {"XST5XDT,J0,J300", "2026-07-01T12:00:00Z", ""},
      {"XST5XDT,J366,J300", "2026-07-01T12:00:00Z", ""},
      {"XST5XDT,M13.1.0,M11.1.0", "2026-07-01T12:00:00Z", ""},
      {"XST5XDT,M3.0.0,M11.1.0", "2026-07-01T12:00:00Z", ""},
      {"XST5XDT,M3.6.0,M11.1.0", "2026-07-01T12:00:00Z", ""},
      {"XST5XDT,M3.5.7,M11.1.0", "2026-07-01T12:00:00Z", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.tz) + " at " + row.moment);
    const ScopedEnvironment tz("TZ", row.tz);
    const Finished result = run({"-t", "l", row.moment});
    if (*row.local != '\0') {
      EXPECT_EQ(result.out, std::string(row.local) + "\n");
      EXPECT_EQ(result.err, "");
    } else {
      EXPECT_EQ(result.out, "2026-07-01T12:00:00+00:00\n");
      EXPECT_EQ(result.err, "tessarin-convert: warning: TZ '" + std::string(row.tz) +
                                "' names no zone, rule or file; local time is UTC.\n");
    }
  }
}

// A zone file that is no regular file, or is a standard stream, is not
// read: no hang on a FIFO, no line of the input taken for zone bytes, no
// endless device. Each ends at once with the warning, or the unknown zone.
TEST(Environment, OnlyRegularZoneFilesAreRead) {
  TemporaryFolder folder;
  const std::string fifo = folder.file("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string lines;
  for (int i = 0; i < 300000; ++i) lines += "U" + std::to_string(i) + "\n";  // 2 MiB
  const std::string sparse = folder.file("sparse");  // 1 GiB, of no disk
  std::ofstream(sparse).close();
  std::filesystem::resize_file(sparse, std::uintmax_t{1} << 30);
  for (const std::string& tz : {fifo, std::string("/dev/stdin"), std::string("/proc/self/fd/0"),
                                folder.file(""), std::string("/dev/zero"), sparse}) {
    SCOPED_TRACE(tz);
    const ScopedEnvironment environment("TZ", tz);
    Streams through_pipe;
    through_pipe.input_through_pipe = true;
    const Finished result = run({"-t", "l"}, lines, through_pipe);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(count_lines(result.out), 300000u);
    EXPECT_EQ(result.out.substr(0, 26), "1970-01-01T00:00:00+00:00\n");
    EXPECT_EQ(result.err, "tessarin-convert: warning: TZ '" + tz +
                              "' names no zone, rule or file; local time is UTC.\n");
  }
  {
    // Standard input from a zone file is still no zone: it is the input.
    const ScopedEnvironment environment("TZ", "/dev/stdin");
    Streams from_a_zone_file;
    from_a_zone_file.input_path = "/usr/share/zoneinfo/Asia/Tokyo";
    EXPECT_EQ(run({"-t", "l", "U0"}, "", from_a_zone_file).out, "1970-01-01T00:00:00+00:00\n");
  }
  {
    // A zone file open as another descriptor, by any name that leads to
    // the descriptor: no zone either, whatever the descriptor holds.
    const std::string link = folder.file("descriptor-link");
    ASSERT_EQ(symlink("/proc/self/fd/3", link.c_str()), 0);
    // A link whose target is one character long, on the way to one.
    const std::string short_link = folder.file("short-link");
    ASSERT_EQ(symlink("f", short_link.c_str()), 0);
    ASSERT_EQ(symlink("/proc/self/fd/3", folder.file("f").c_str()), 0);
    Streams zone_on_3;
    zone_on_3.descriptor_3 = "/usr/share/zoneinfo/Asia/Tokyo";
    for (const std::string& tz : {std::string("/dev/fd/3"), std::string("/proc/self/fd/3"),
                                  std::string("/proc/thread-self/fd/3"), std::string("/proc/self/task/../fd/3"),
                                  std::string(":/dev/fd/3"), link, short_link}) {
      SCOPED_TRACE(tz);
      const ScopedEnvironment environment("TZ", tz);
      const Finished result = run({"-t", "l", "U0"}, "", zone_on_3);
      EXPECT_EQ(result.out, "1970-01-01T00:00:00+00:00\n");
      EXPECT_NE(result.err.find("names no zone, rule or file"), std::string::npos) << result.err;
    }
    // The file by its own name is a zone.
    const ScopedEnvironment environment("TZ", "/usr/share/zoneinfo/Asia/Tokyo");
    EXPECT_EQ(run({"-t", "l", "U0"}, "", zone_on_3).out, "1970-01-01T09:00:00+09:00\n");
  }
  const ScopedEnvironment database("TZDIR", "/proc/self/fd");
  const Finished result = run({"-t", "u"}, "2026-12-24T18:00[0]\n2026-12-24T18:00[1]\nU5\n");
  EXPECT_EQ(result.out, "\n\nU5\n");
  EXPECT_EQ(result.err,
            "tessarin-convert: line 1: Error: unknown time zone.\n"
            "tessarin-convert: line 2: Error: unknown time zone.\n");
}

// A zone file is read to its last byte, also where that byte begins a
// read of its own (a file of 4096 n + 1 bytes): it closes the footer,
// which gives summer time after the file's one transition.
TEST(Environment, AZoneFileIsReadToItsLastByte) {
  tessarin::testing::TzifFile zone;
  zone.times = {0};
  zone.indices = {0};
  zone.types = {{3600, false}};
  zone.footer = "CET-1CEST,M3.5.0,M10.5.0/3";
  zone.designations.resize(zone.designations.size() + 8193 - zone.bytes().size(), '\0');
  const std::vector<std::uint8_t> bytes = zone.bytes();
  ASSERT_EQ(bytes.size(), 8193u);
  TemporaryFolder folder;
  const std::string path = folder.file("zone");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  const ScopedEnvironment tz("TZ", path);
  const Finished result = run({"-t", "l", "2026-07-01T12:00:00Z"});
  EXPECT_EQ(result.out, "2026-07-01T14:00:00+02:00\n");
  EXPECT_EQ(result.err, "");
}

// Unknown zone names are not kept: a million of them take no more memory
// than one.
TEST(Environment, UnknownZoneNamesTakeNoMemory) {
  if (built_with_sanitizer) GTEST_SKIP() << "a sanitizer's memory";
  constexpr int names = 1000000;
  const Finished result = run_writing({"-t", "u"}, [](std::ostream& in) {
    std::string block;
    for (int i = 0; i < names; ++i) {
      block += "2026-12-24T00:00[Nowhere/Zone" + std::to_string(i) + "]\n";
      if (block.size() > (1 << 20)) in << block, block.clear();
    }
    in << block;
  });
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(count_lines(result.out), static_cast<std::size_t>(names));
  if (result.peak_kib != unmeasured) {
    EXPECT_LT(result.peak_kib, 32 * 1024);
  }
  std::printf("%d unknown zone names; peak memory %ld KiB\n", names, result.peak_kib);
}
#endif

// Lines of every kind that a block end can fall into (but the empty one,
// which is the clock): CRLF, NUL bytes,
// high bytes, failures, lines just within and just beyond 1 MiB (also with
// a CR), a line of several MiB, and no final newline.
std::string hostile_input(std::size_t lines) {
  const std::size_t limit = std::size_t{1} << 20;
  const std::string kinds[] = {
      "U0", "u-0x10", "1970-01-02T00:00:01", "1969=12=19", "[19]7340.5", "0323*01*01",
      std::string("U1\0x", 4), std::string("\0", 1), "\xff\xfe", "2000-02-30", "not a date", " bad\t",
      "U" + std::string(300, '0') + "7",
  };
  const std::string long_ones[] = {
      "U" + std::string(limit - 1, '1'), "U" + std::string(limit, '2'),
      "U" + std::string(limit - 1, '3') + "\r", "U" + std::string(limit, '4') + "\r",
      "U" + std::string(3 * limit, '5'),
  };
  std::string input;
  for (std::size_t i = 0; i < lines; ++i) {
    input += i % 997 == 500 ? long_ones[(i / 997) % std::size(long_ones)]
                            : kinds[(i * 7 + i / 13) % std::size(kinds)];
    if (i + 1 < lines) input += i % 3 == 0 ? "\r\n" : "\n";
  }
  return input;
}

// Lines of every length from 2 to 200 bytes, each plain, ended by CR,
// begun by a blank and holding a NUL, so that their ends fall on every
// byte of a block's words, and at both sides of each CR, blank and NUL.
TEST(Blocks, LinesEndAtEveryByteOfABlock) {
  std::string input;
  std::string expected;
  std::string errors;
  std::size_t line = 0;
  for (std::size_t length = 2; length <= 200; ++length) {
    const std::string text = "U" + std::string(length - 2, '0') + "7";
    for (const std::string& variant :
         {text, text + "\r", " " + text, text.substr(0, length / 2) + '\0' + text.substr(length / 2)}) {
      ++line;
      input += variant + "\n";
      if (variant.find('\0') != std::string::npos) {
        expected += "\n";
        errors += "tessarin-convert: line " + std::to_string(line) +
                  ": Error: line contains a NUL byte.\n";
      } else {
        expected += "U7\n";
      }
    }
  }
  for (const char* block : {"", "64", "100"}) {
    const ScopedEnvironment size("TESSARIN_CONVERT_BLOCK_BYTES", block);
    for (const bool through_pipe : {false, true}) {
      SCOPED_TRACE(std::string("block ") + block + (through_pipe ? " pipe" : " file"));
      const Finished result = run({"-j", "1", "-t", "u"}, input, {false, through_pipe});
      EXPECT_TRUE(result.out == expected) << "standard output differs";
      EXPECT_EQ(result.err, errors);
    }
  }
}

// The same input through one thread and through several, with blocks of
// every size down to one byte (so that block ends fall inside CRLF, at NUL
// bytes and inside over-long lines), from a file and through a pipe, to
// separate files and to one: output, diagnostics and status never change.
TEST(Threads, EveryThreadCountAndBlockSizeWritesTheSame) {
  const std::string input = hostile_input(2500);
  for (const char* key : {"u", "s"}) {
    const Finished one = run({"-j", "1", "-t", key}, input);
    const Finished one_shared = run({"-j", "1", "-t", key}, input, {true, false});
    ASSERT_EQ(one.status, 1);
    ASSERT_GT(count_lines(one.err), 500u);
    for (const char* block : {"1", "7", "4096", "262144"}) {
      const ScopedEnvironment size("TESSARIN_CONVERT_BLOCK_BYTES", block);
      for (const char* jobs : {"2", "3", "64"}) {
        SCOPED_TRACE(std::string("-t ") + key + " block " + block + " jobs " + jobs);
        const Finished many = run({"-j", jobs, "-t", key}, input);
        EXPECT_EQ(many.status, one.status);
        EXPECT_TRUE(many.out == one.out) << "standard output differs";
        EXPECT_TRUE(many.err == one.err) << "standard error differs";
        const Finished shared = run({"-j", jobs, "-t", key}, input, {true, false});
        EXPECT_TRUE(shared.out == one_shared.out) << "the shared stream differs";
#ifndef _WIN32
        const Finished piped = run({"-j", jobs, "-t", key}, input, {false, true});
        EXPECT_TRUE(piped.out == one.out && piped.err == one.err) << "a pipe differs";
#endif
      }
    }
  }
}

// Many threads that meet zones for the first time at once, each zone named
// in several blocks: every answer as one thread gives it (under the thread
// sanitizer, the registry's lock is what keeps this from a race).
TEST(Threads, ZonesFirstLookedUpByManyThreadsAtOnce) {
  std::string input;
  const std::vector<std::string> zones = tessarin::time_zone_names();
  ASSERT_GT(zones.size(), 300u);
  for (int round = 0; round < 4; ++round) {
    for (const std::string& zone : zones) input += "2026-12-24T12:00[" + zone + "]\n";
  }
  const ScopedEnvironment size("TESSARIN_CONVERT_BLOCK_BYTES", "2000");
  const Finished one = run({"-j", "1", "-t", "l3", "-z", "Asia/Tokyo"}, input);
  const Finished many = run({"-j", "8", "-t", "l3", "-z", "Asia/Tokyo"}, input);
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(many.status, 0);
  EXPECT_EQ(count_lines(many.out), 4 * zones.size());
  EXPECT_TRUE(many.out == one.out);
  EXPECT_EQ(many.err, one.err);
}

TEST(Threads, AllSixNotationsInParallel) {
  const std::string input = hostile_input(3000);
  const ScopedEnvironment size("TESSARIN_CONVERT_BLOCK_BYTES", "500");
  const Finished one = run({"-j", "1", "--all"}, input);
  const Finished many = run({"-j", "5", "--all"}, input);
  EXPECT_EQ(many.status, one.status);
  EXPECT_TRUE(many.out == one.out);
  EXPECT_TRUE(many.err == one.err);
}

// Ten million lines in at most 64 MiB at the default thread count.
TEST(Threads, TenMillionLinesInBoundedMemory) {
  if (built_with_sanitizer) GTEST_SKIP() << "a sanitizer's memory";
  constexpr std::size_t lines = 10000000;
  const Finished result = run_writing({"-t", "g"}, [](std::ostream& in) {
    std::string block;
    for (std::size_t i = 0; i < lines; ++i) {
      block += "U" + std::to_string(i * 397) + "\n";
      if (block.size() > (1 << 20)) in << block, block.clear();
    }
    in << block;
  });
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(count_lines(result.out), lines);
  EXPECT_EQ(result.out.substr(0, 40), "1970-01-01T00:00:00\n1970-01-01T00:06:37\n");
  if (result.peak_kib != unmeasured) {
    EXPECT_LT(result.peak_kib, 64 * 1024);
  }
  std::printf("10,000,000 lines; peak memory %ld KiB\n", result.peak_kib);
}

// ---------------------------------------------------------------- files

class Files : public ::testing::Test {
 protected:
  std::string write(const char* name, const std::string& text) {
    const std::string path = folder_.file(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string path(const char* name) const { return folder_.file(name); }

 private:
  TemporaryFolder folder_;
};

TEST_F(Files, SeveralFilesAndStandardInputInOrder) {
  const std::string a = write("a.txt", "U0\n2000-02-30\r\nU1");
  const std::string empty = write("empty.txt", "");
  const std::string b = write("b.txt", "bad\nU2\n");
  const Finished result = run({"-t", "u", "-f", a, "--file", empty, "-f", "-", "--file=" + b},
                              "U3\nU1.5x\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "U0\n\nU1\nU3\n\n\nU2\n");
  EXPECT_EQ(result.err,
            "tessarin-convert: " + a + ":2: Error: day is out of range.\n"
            "tessarin-convert: line 2: Error: malformed Unix date.\n"
            "tessarin-convert: " + b + ":1: Error: date format unrecognised.\n");
}

TEST_F(Files, AFileThatCannotBeReadIsNamedAndTheRestConverted) {
  const std::string missing = path("missing.txt");
  const std::string folder = path("");
  const std::string good = write("good.txt", "U5\n");
  const Finished result = run({"-t", "u", "-f", missing, "-f", folder, "-f", good});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "U5\n");
  const std::string first = "tessarin-convert: " + missing + ": No such file or directory\n";
  EXPECT_EQ(result.err.substr(0, first.size()), first);
  const std::string second = result.err.substr(first.size());
  EXPECT_EQ(second.rfind("tessarin-convert: " + folder + ": ", 0), 0u) << second;
#ifndef _WIN32
  EXPECT_EQ(second, "tessarin-convert: " + folder + ": Is a directory\n");
#endif
}

// ---------------------------------------------------------------- options

TEST(Options, TheGnuForms) {
  const std::string all_of_u0 =
      "[-36]9350.0000\t1970-01-01T00:00:00\t1970*01*01T14:27:01\t1969=12=19T00:00:00\tU0\tU0x0\n";
  const struct {
    std::vector<std::string> args;
    std::string out;
  } rows[] = {
      {{"-at", "g", "U0"}, all_of_u0},             // bundled, the last one taking an argument
      {{"-tg", "U0"}, "1970-01-01T00:00:00\n"},    // the argument attached
      {{"--to=g", "U0"}, "1970-01-01T00:00:00\n"},
      {{"--to", "g", "U0"}, "1970-01-01T00:00:00\n"},
      {{"--t", "g", "U0"}, "1970-01-01T00:00:00\n"},  // an unambiguous abbreviation
      {{"--al", "U0"}, all_of_u0},
      {{"U0", "-t", "x", "U16"}, "U0x0\nU0x10\n"},    // options after a TEXT
      {{"-j", "3", "-t", "u", "U0"}, "U0\n"},
      {{"-j", "256", "-t", "u", "U0"}, "U0\n"},    // the most threads
      {{"--line-buffered", "-tu", "U0"}, "U0\n"},
      {{"--jobs=2", "-tu", "--", "-5"}, "\n"},        // after --, a TEXT
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.args[0] + " " + row.args[1]);
    const Finished result = run(row.args);
    EXPECT_EQ(result.out, row.out);
  }
}

TEST(Options, ErrorsInGetoptsWording) {
  const struct {
    std::vector<std::string> args;
    std::string first_line;
  } rows[] = {
      {{"-y"}, "invalid option -- 'y'"},
      {{"-ay", "U0"}, "invalid option -- 'y'"},
      {{"-z"}, "option requires an argument -- 'z'"},
      {{"-z", "Nowhere/Land", "U0"}, "unknown time zone 'Nowhere/Land'"},
      {{"-t", "\x1b]0;owned\x07", "U0"}, "unknown output notation '\\x1b]0;owned\\x07'"},
      {{"--bogus", "U0"}, "unrecognized option '--bogus'"},
      {{"--bogus=1"}, "unrecognized option '--bogus=1'"},
      {{"-t"}, "option requires an argument -- 't'"},
      {{"--to"}, "option '--to' requires an argument"},
      {{"--fil"}, "option '--file' requires an argument"},
      {{"--fi", "x"}, "option '--fi' is ambiguous; possibilities: '--file' '--field'"},
      {{"--all=yes", "U0"}, "option '--all' doesn't allow an argument"},
      {{"-t", "G", "U0"}, "unknown output notation 'G'"},
      {{"-j", "0", "U0"}, "invalid number of jobs '0' (1 to 256)"},
      {{"-j", "257", "U0"}, "invalid number of jobs '257' (1 to 256)"},
      {{"-j", "1a", "U0"}, "invalid number of jobs '1a' (1 to 256)"},
      {{"--jobs=many", "U0"}, "invalid number of jobs 'many' (1 to 256)"},
      {{"-f", "x", "U0"}, "TEXT and --file cannot be used together"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.args[0]);
    const Finished result = run(row.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "tessarin-convert: " + row.first_line +
                              "\nTry 'tessarin-convert --help' for more information.\n");
  }
}

// ---------------------------------------------------------------- streams

// With both streams in one file, each diagnostic stands right after its empty
// output line: for arguments, for lines, and for lines converted in blocks on
// several threads.
TEST(SharedStream, EachDiagnosticFollowsItsEmptyLine) {
  const std::string lines_expected =
      "U0\n\ntessarin-convert: line 2: Error: date format unrecognised.\nU1\n"
      "\ntessarin-convert: line 4: Error: day is out of range.\nU2\n";
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* block_bytes;  // nullptr: the program's own
    std::string expected;
  } rows[] = {
      {"arguments", {"-t", "u", "U0", "bad", "U1"}, nullptr,
       "U0\n\ntessarin-convert: 'bad': Error: date format unrecognised.\nU1\n"},
      {"lines, one thread", {"-j", "1", "-t", "u"}, nullptr, lines_expected},
      {"lines, blocks of 5 bytes on 3 threads", {"-j", "3", "-t", "u"}, "5", lines_expected},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<ScopedEnvironment> size;
    if (row.block_bytes != nullptr) {
      size = std::make_unique<ScopedEnvironment>("TESSARIN_CONVERT_BLOCK_BYTES", row.block_bytes);
    }
    const Finished result = run(row.args, "U0\nbad\nU1\n2000-02-30\nU2\n", {true, false});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, row.expected);
  }
}

#ifndef _WIN32
// Lines that arrive one by one through a pipe: each is answered before the
// next arrives, also where the lines in waiting are just filling a block.
// The last row fills a read to the last byte of the stream buffer: a line of
// 1 MiB and its CR, then its LF and a last line without one, block_bytes + 1
// bytes in all.
TEST(Pipes, LinesOfExactly1MiBAndOneByteMore) {
  const std::size_t limit = std::size_t{1} << 20;
  const std::string longest = "U" + std::string(limit - 1, '0');
  const std::string one_more = longest + "1";
  const struct {
    const char* name;
    const char* block_bytes;
    std::vector<std::string> pieces;
    int status;
    std::string out;
    std::string err;
  } rows[] = {
      {"1 MiB, then its LF", nullptr, {longest, "\nU7\n"}, 0, "U0\nU7\n", ""},
      {"1 MiB and CR, then LF", nullptr, {longest + "\r", "\nU7\n"}, 0, "U0\nU7\n", ""},
      {"1 MiB + 1, then LF", nullptr, {one_more, "\nU7\n"}, 1, "\nU7\n",
       "tessarin-convert: line 1: Error: line is longer than 1 MiB.\n"},
      {"1 MiB + 1 and CR, then LF", nullptr, {one_more + "\r", "\nU7\n"}, 1, "\nU7\n",
       "tessarin-convert: line 1: Error: line is longer than 1 MiB.\n"},
      {"a read to the buffer's end", "7", {longest + "\r", "\nU000007"}, 0, "U0\nU7\n", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<ScopedEnvironment> size;
    if (row.block_bytes != nullptr) {
      size = std::make_unique<ScopedEnvironment>("TESSARIN_CONVERT_BLOCK_BYTES", row.block_bytes);
    }
    Streams streams;
    streams.input_through_pipe = true;
    streams.paced_pieces = &row.pieces;
    const Finished result = run({"-j", "2", "-t", "u"}, "", streams);
    EXPECT_EQ(result.status, row.status);
    EXPECT_EQ(result.out, row.out);
    EXPECT_EQ(result.err, row.err);
  }
}

// A pseudo-terminal as standard output: each result is there as soon as its
// line has arrived on the pipe, before the next line is sent.
// Lines sent one at a time, each answer read before the next line is sent:
// on a terminal, and on a pipe as a coprocess reads it, where the program
// writes what it has whenever its input waits.
void exchange_lines_one_by_one(bool terminal) {
  int reading = -1;  // the test's side of the program's standard output
  int program_side = -1;
  if (terminal) {
    ASSERT_EQ(openpty(&reading, &program_side, nullptr, nullptr, nullptr), 0);
    termios settings{};
    tcgetattr(program_side, &settings);
    cfmakeraw(&settings);  // LF stays LF
    tcsetattr(program_side, TCSANOW, &settings);
  } else {
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    reading = output[0];
    program_side = output[1];
  }
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  posix_spawn_file_actions_adddup2(&actions, program_side, 1);
  posix_spawn_file_actions_adddup2(&actions, program_side, 2);
  for (const int fd : {input[0], input[1], program_side, reading}) {
    posix_spawn_file_actions_addclose(&actions, fd);
  }
  std::string program = TESSARIN_CONVERT;
  std::string jobs = "-j4";
  std::string key = "-tx";
  char* argv[] = {program.data(), jobs.data(), key.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, TESSARIN_CONVERT, &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(input[0]);
  close(program_side);

  const struct {
    const char* line;
    const char* answer;
  } exchanges[] = {
      {"U0\n", "U0x0\n"},
      {"bad\n", "\ntessarin-convert: line 2: Error: date format unrecognised.\n"},
      {"U16\n", "U0x10\n"},
  };
  for (const auto& exchange : exchanges) {
    SCOPED_TRACE(exchange.line);
    write_whole(input[1], exchange.line);
    std::string shown;
    while (shown.size() < std::strlen(exchange.answer)) {
      pollfd ready{reading, POLLIN, 0};
      if (poll(&ready, 1, 10000) != 1) break;  // ten seconds: it never came
      char bytes[256];
      const ssize_t got = read(reading, bytes, sizeof bytes);
      if (got <= 0) break;
      shown.append(bytes, static_cast<std::size_t>(got));
    }
    EXPECT_EQ(shown, exchange.answer);
  }
  close(input[1]);
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 1);
  close(reading);
}

TEST(Terminal, EachResultAppearsAsItsLineArrives) { exchange_lines_one_by_one(true); }
TEST(Pipes, ACoprocessGetsEachAnswerBeforeItSendsTheNextLine) {
  exchange_lines_one_by_one(false);
}

// write may take only part of what it is given, or be interrupted: a shim
// before the C library lets each write to standard output take at most 3
// bytes, and interrupts every fourth. Nothing is lost or written twice.
TEST(ShortWrites, TheProgramWritesTheRest) {
  const std::string input = hostile_input(1500);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-j", "3", "-t", "g"}, std::vector<std::string>{"-j", "1", "--all"}}) {
    SCOPED_TRACE(args[2]);
    const Finished whole = run(args, input);
    Finished shortened;
    {
      const ScopedEnvironment shim("LD_PRELOAD", TESSARIN_SHORT_WRITES_SHIM);
      shortened = run(args, input);
    }
    EXPECT_EQ(shortened.status, whole.status);
    EXPECT_TRUE(shortened.out == whole.out) << "standard output differs";
    EXPECT_TRUE(shortened.err == whole.err) << "standard error differs";
    EXPECT_GT(whole.out.size(), 10000u);
  }
}

// Runs script under /bin/sh with $P the program, standard input from
// /dev/null unless the script says otherwise: for the descriptors that a
// shell sets up in a word ("<&-", "ulimit -n").
Finished run_script(const std::string& script) {
  TemporaryFolder folder;
  const ScopedEnvironment program("P", TESSARIN_CONVERT);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, folder.file("out").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, folder.file("err").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string shell = "/bin/sh", dash_c = "-c", text = script;
  char* argv[] = {shell.data(), dash_c.data(), text.data(), nullptr};
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  return {WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1, read_file(folder.file("out")),
          read_file(folder.file("err"))};
}

// Descriptors as a shell leaves them: standard input closed, so that the
// first file opened is descriptor 0; standard input named twice, whose
// second reading finds it read (a regular file's offset moves to its end,
// and a shell's next command finds it there); a regular file read from
// its offset; and more files than descriptors, each closed once read.
TEST_F(Files, DescriptorsAsAShellLeavesThem) {
  const ScopedEnvironment a("A", write("a.txt", "U0\n"));
  const ScopedEnvironment b("B", write("b.txt", "U1\nU2\n"));
  std::string twenty_files, twenty_lines;
  for (int i = 0; i < 20; ++i) twenty_files += " -f \"$A\"", twenty_lines += "U0\n";
  const struct {
    const char* name;
    std::string script;
    std::string out;
  } rows[] = {
      {"standard input closed", "\"$P\" -t u -f \"$A\" <&-", "U0\n"},
      {"standard input twice, then a file", "\"$P\" -t u -f - -f - -f \"$A\" < \"$B\"",
       "U1\nU2\nU0\n"},
      {"standard input twice from a pipe", "cat \"$B\" | \"$P\" -t u -f - -f -", "U1\nU2\n"},
      {"standard input read to its end", "{ \"$P\" -t u; cat; } < \"$B\"", "U1\nU2\n"},
      {"standard input from its offset",
       "{ dd bs=1 count=3 of=/dev/null 2>/dev/null; \"$P\" -t u; } < \"$B\"", "U2\n"},
      {"20 files under 12 descriptors", "ulimit -n 12 && \"$P\" -t u" + twenty_files, twenty_lines},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Finished result = run_script(row.script);
    EXPECT_EQ(result.out, row.out);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
  }
}

// How often the program writes its standard output, with the shim counting
// (TESSARIN_COUNT_WRITES): once at the end into a file, unless told
// --line-buffered or on a terminal, where each block is written as it is
// converted. The input is a regular file of 200 lines in blocks of 64
// bytes, so that it never waits.
TEST_F(Files, LineBufferingWritesEachBlockAsItIsConverted) {
  std::string lines;
  for (int i = 0; i < 200; ++i) lines += "U" + std::to_string(i) + "\n";
  const std::string input = write("in.txt", lines);
  const ScopedEnvironment blocks("TESSARIN_CONVERT_BLOCK_BYTES", "64");
  const ScopedEnvironment shim("LD_PRELOAD", TESSARIN_SHORT_WRITES_SHIM);
  const auto writes = [&](const std::string& flag, bool terminal) {
    const std::string counted = path(("writes" + flag + (terminal ? "t" : "")).c_str());
    const ScopedEnvironment count("TESSARIN_COUNT_WRITES", counted);
    std::string command = "\"$P\" -j 1 -t u " + flag + " < \"" + input + "\"";
    if (terminal) {
      // script(1) gives the program a pseudo-terminal of its own.
      command = "script -qec '" + command + "' /dev/null > /dev/null";
    } else {
      command += " > \"" + path("out") + "\"";
    }
    EXPECT_EQ(run_script(command).status, 0);
    return read_file(counted).size();
  };
  EXPECT_EQ(writes("", false), 1u);
  EXPECT_GE(writes("--line-buffered", false), 10u);  // 17 blocks
  EXPECT_GE(writes("", true), 10u);
}

// Standard input on a terminal: the program says once how the input ends,
// converts each line typed, and stops at the end of input.
TEST(Terminal, TypedLinesGetTheNoticeAndEndAtEndOfInput) {
  int typing = -1, program_side = -1;
  ASSERT_EQ(openpty(&typing, &program_side, nullptr, nullptr, nullptr), 0);
  TemporaryFolder folder;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, program_side, 0);
  posix_spawn_file_actions_addopen(&actions, 1, folder.file("out").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, folder.file("err").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addclose(&actions, typing);
  posix_spawn_file_actions_addclose(&actions, program_side);
  std::string program = TESSARIN_CONVERT, key = "-tu";
  char* argv[] = {program.data(), key.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, TESSARIN_CONVERT, &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(program_side);
  write_whole(typing, "U0\nU16\n\x04");  // two lines, then end of input (Ctrl+D)
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  close(typing);
  EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0);
  EXPECT_EQ(read_file(folder.file("out")), "U0\nU16\n");
  EXPECT_EQ(read_file(folder.file("err")),
            "tessarin-convert: reading moments from standard input, one a line, until end of "
            "input (Ctrl+D)\n");
}

// Files that open but cannot be read: a folder as standard input, and a file
// whose first read fails. Each gets one diagnostic and the status 1.
TEST_F(Files, AReadErrorAfterTheOpenIsNamed) {
  Streams folder_as_input;
  folder_as_input.input_path = "/";
  const Finished folder = run({"-t", "u"}, "", folder_as_input);
  EXPECT_EQ(folder.status, 1);
  EXPECT_EQ(folder.out, "");
  EXPECT_EQ(folder.err, "tessarin-convert: read error: Is a directory\n");

  // Its own memory's first page is not mapped: reading it fails with EIO.
  const std::string good = write("good.txt", "U5\n");
  const Finished memory = run({"-t", "u", "-f", "/proc/self/mem", "-f", good});
  EXPECT_EQ(memory.status, 1);
  EXPECT_EQ(memory.out, "U5\n");
  EXPECT_EQ(memory.err, "tessarin-convert: /proc/self/mem: Input/output error\n");
}
#endif

// --field converts the chosen fields of each line and keeps the others and
// the delimiters; with "," a field in quotes (RFC 4180) is read inside them
// and written in them; --header passes each input's first line; a field
// that does not convert is kept as it was, and said.
TEST(Fields, TheChosenFieldsAreConvertedAndTheOthersKept) {
  const std::string csv =
      "when,what,at\n"
      "2026-12-24T04:01:02Z,hello,U0\r\n"
      "\"Thu, 24 Dec 2026 04:01:02 GMT\",\"a, \"\"b\"\"\",\n"
      ",empty,x\n";
  const Finished converted = run({"--field=1,3", "-d", ",", "--header", "-t", "u"}, csv);
  EXPECT_EQ(converted.status, 1);
  EXPECT_EQ(converted.out,
            "when,what,at\n"
            "U1798084862,hello,U0\r\n"
            "\"U1798084862\",\"a, \"\"b\"\"\",\n"
            ",empty,x\n");
  EXPECT_EQ(converted.err, "tessarin-convert: line 4: Error: date format unrecognised.\n");
  // Without --header the first line is a field like any other.
  EXPECT_EQ(run({"--field=1", "-d", ",", "-t", "u"}, "when,x\nU5,y\n").out, "when,x\nU5,y\n");
  // Tabs by default, on every thread count and block size alike, the
  // header of each file and of standard input.
  std::string tsv;
  for (int i = 0; i < 20000; ++i) tsv += "a\tU" + std::to_string(i) + "\tb\t@" + std::to_string(i) + ".5\n";
  const Finished one = run({"-j", "1", "--field", "2,4", "-t", "i1"}, tsv);
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.out.substr(0, one.out.find('\n') + 1),
            "a\t1970-01-01T00:00:00.0Z\tb\t1970-01-01T00:00:00.5Z\n");
  for (const char* block : {"64", "100"}) {
    const ScopedEnvironment size("TESSARIN_CONVERT_BLOCK_BYTES", block);
    EXPECT_TRUE(run({"-j", "4", "--field", "2,4", "-t", "i1"}, tsv).out == one.out) << block;
    EXPECT_TRUE(run({"-j", "4", "--header", "--field", "2,4", "-t", "i1"}, "h\n" + tsv).out ==
                "h\n" + one.out)
        << block;
  }
  EXPECT_EQ(run({"--field=0", "x"}).status, 2);
  EXPECT_EQ(run({"--field=1", "-d", "::", "x"}).status, 2);
  EXPECT_EQ(run({"--field=1", "--scan", "x"}).status, 2);
}

// The engine's table of spans (tests/cases/spans.tsv, which the module's
// and the form's tests read too) through tessarin-convert: each expression
// a TEXT, in the zone of -z where the row has one, and each difference of
// --diff with the row's options. A row whose options are refused is the
// command line's usage error, not a conversion's.
TEST(Spans, TheTableOfSpans) {
  int compared = 0;
  for (const auto& row : case_rows("spans.tsv", 6)) {
    SCOPED_TRACE(row[1] + " " + row[2] + " " + row[3]);
    const std::string &zone = row[0], &a = row[1], &b = row[2], &result = row[4];
    std::vector<std::string> args;
    if (!zone.empty()) args = {"-z", zone};
    if (b.empty()) {
      args.insert(args.end(), {"-t", row[3], a});
    } else {
      if (result == "(none)") continue;
      std::istringstream words(row[3]);
      std::string key;
      words >> key;
      args.insert(args.end(), {"--diff", "-t", key});
      for (std::string option; words >> option;) args.push_back(option);
      args.insert(args.end(), {a, b});
    }
    const Finished done = run(args);
    if (result == "(none)") {
      EXPECT_EQ(done.status, 1);
      EXPECT_NE(done.err.find(row[5]), std::string::npos) << done.err;
    } else {
      EXPECT_EQ(done.out, result + "\n");
      EXPECT_EQ(done.status, 0) << done.err;
    }
    ++compared;
  }
  EXPECT_GT(compared, 60);
}

// --diff writes the exact span between two moments, of two TEXTs or of
// "A<TAB>B" lines, in each of the span keys, from the largest unit asked;
// --now fixes what now means, and without it the clock is read once a run.
TEST(Spans, DifferencesAndRelativeMoments) {
  const Finished texts = run({"--diff", "2026-01-01", "2026-12-24", "U10", "U0"});
  EXPECT_EQ(texts.status, 0);
  EXPECT_EQ(texts.out, "P357D\n-PT10S\n");
  EXPECT_EQ(run({"--diff", "--largest=hour", "2026-01-01", "2026-12-24"}).out, "PT8568H\n");
  EXPECT_EQ(run({"--diff", "-t", "span-s", "U0", "@5400.25"}).out, "5400.25\n");
  EXPECT_EQ(run({"--diff", "-t", "span-d", "U0", "U129600"}).out, "1.5\n");
  const Finished lines = run({"--diff"}, "2026-03-29T00:00[Europe/Berlin]\t2026-03-30T00:00[Europe/Berlin]\nU0\nx\tU0\n");
  EXPECT_EQ(lines.status, 1);
  EXPECT_EQ(lines.out, "PT23H\n\n\n");
  EXPECT_EQ(lines.err,
            "tessarin-convert: line 2: Error: a difference is of two moments, parted by a tab.\n"
            "tessarin-convert: line 3: Error: date format unrecognised.\n");
  EXPECT_EQ(run({"--diff", "U0"}).status, 2);
  EXPECT_EQ(run({"-t", "span", "U0"}).status, 2);
  // An empty TEXT is now, on either side.
  EXPECT_EQ(run({"--now=U0", "--diff", "", "U5", " U5 ", ""}).out, "PT5S\n-PT5S\n");
  // On the wall clock of --zone: the calendar's units, from years down.
  const Finished calendar = run({"--diff", "--calendar", "-z", "Europe/Berlin"},
                                "2026-01-01\t2026-12-24\n"
                                "2026-03-29T00:00[Europe/Berlin]\t2026-03-30T00:00[Europe/Berlin]\n");
  EXPECT_EQ(calendar.out, "P11M23D\nP1D\n");
  EXPECT_EQ(run({"--diff", "--calendar", "--largest=week", "2026-01-01", "2026-12-24"}).out,
            "P51W\n");
  const Finished no_calendar = run({"--diff", "--largest=month", "U0", "U1"});
  EXPECT_EQ(no_calendar.status, 2);
  EXPECT_NE(no_calendar.err.find("--largest=month counts on a calendar: add --calendar"),
            std::string::npos);
  EXPECT_EQ(run({"--calendar", "U0"}).status, 2);
  const Finished unit = run({"--diff", "--largest=fortnight", "U0", "U1"});
  EXPECT_NE(unit.err.find("--largest takes year, month, week, day, hour, minute, second, not"),
            std::string::npos);
  EXPECT_EQ(run({"--now=2026-12-24T12:00Z", "-t", "i", "now + 90d", "tomorrow 09:00[Asia/Tokyo]",
                 "3 hours ago"})
                .out,
            "2027-03-24T12:00:00Z\n2026-12-25T00:00:00Z\n2026-12-24T09:00:00Z\n");
  EXPECT_EQ(run({"--now=2026-12-24T12:00Z", "-z", "Europe/Berlin", "-t", "l", "today"}).out,
            "2026-12-24T00:00:00+01:00\n");
  EXPECT_EQ(run({"--now=nonsense", "now"}).status, 2);
  // One clock reading a run: every line of a batch means the same now.
  std::string many;
  for (int i = 0; i < 50000; ++i) many += "now\n";
  const Finished batch = run({"-j", "4", "-t", "i9"}, many);
  EXPECT_EQ(count_lines(batch.out), 50000u);
  const std::string first = batch.out.substr(0, batch.out.find('\n') + 1);
  std::string same;
  for (int i = 0; i < 50000; ++i) same += first;
  EXPECT_TRUE(batch.out == same);
}

}  // namespace


// Texts read by a pattern (--in-format): each line, an argument, every
// key and --all; a line that does not fit gets its message and an empty
// line, the others go on; the pattern refused where it reads no year or
// where it cannot read a whole text.
TEST(Patterns, InFormatReadsEachTextByThePattern) {
  const Finished lines = run({"--in-format=%m/%d/%Y %I:%M:%S %p@America/New_York", "-t", "i,l@Asia/Tokyo"},
                             "12/24/2025 4:01:02 AM\n13/24/2025 4:01:02 AM\n\n12/24/2025 4:01:02 PM\n");
  EXPECT_EQ(lines.status, 1);
  EXPECT_EQ(lines.out,
            "2025-12-24T09:01:02Z\t2025-12-24T18:01:02+09:00\n\n\n2025-12-24T21:01:02Z\t2025-12-25T06:01:02+09:00\n");
  EXPECT_EQ(lines.err, "tessarin-convert: line 2: Error: the text does not fit the pattern at %m: a month, 1 to 12.\n");
  const Finished all = run({"--in-format=%d.%m.%Y", "--all", "24.12.2026"});
  EXPECT_EQ(all.out, "[-25]3405.0000\t2026-12-24T00:00:00\t2026*12*24T18:50:06\t2026=12=11T00:00:00\tU1798070400\tU0x6b2c6080\n");
  for (const std::vector<std::string>& wrong : std::vector<std::vector<std::string>>{
           {"--in-format=%d.%m", "x"}, {"--in-format=%Y %V", "x"}, {"--in-format=%Y", "--scan", "x"},
           {"--in-format=%Y", "--diff", "x", "y"}, {"--in-format=%Y", "--field=2", "x"}}) {
    const Finished refused = run(wrong);
    EXPECT_EQ(refused.status, 2) << wrong[0];
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("--in-format"), std::string::npos) << refused.err;
  }
}

// Keys with a pattern and with their own zone, a pattern's commas its own.
TEST(Patterns, PatternKeysAndZonedKeysInOneList) {
  const Finished result = run({"-t", "u,l3@Asia/Tokyo,+%d.%m.%Y, %H:%M %Z@Europe/Berlin", "2026-06-24T04:01:02.5Z"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "U1782273662\t2026-06-24T13:01:02.500+09:00\t24.06.2026, 06:01 CEST\n");
  EXPECT_EQ(run({"-t", "g,+%Y,%m", "U0"}).out, "1970-01-01T00:00:00\t1970,01\n");
  const Finished wrong = run({"-t", "g@Asia/Tokyo", "U0"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(wrong.err.find("unknown output notation 'g@Asia/Tokyo'"), std::string::npos);
  // An empty key, alone or after a comma, is no key.
  for (const char* keys : {"", "g,"}) {
    EXPECT_NE(run({"-t", keys, "U0"}).err.find("unknown output notation ''"), std::string::npos) << keys;
  }
}
