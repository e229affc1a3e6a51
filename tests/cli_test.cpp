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
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#ifndef _WIN32
extern char** environ;
#endif

#if defined(__SANITIZE_ADDRESS__)
constexpr bool built_with_address_sanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool built_with_address_sanitizer = true;
#else
constexpr bool built_with_address_sanitizer = false;
#endif
#else
constexpr bool built_with_address_sanitizer = false;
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
Finished spawn(const std::vector<std::string>& args, const TemporaryFolder& folder) {
  std::wstring line;
  append_argument(line, widened(TESSARIN_CONVERT));
  for (const std::string& arg : args) append_argument(line, widened(arg));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = open_for_child(folder.file("in"), false);
  startup.hStdOutput = open_for_child(folder.file("out"), true);
  startup.hStdError = open_for_child(folder.file("err"), true);
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(widened(TESSARIN_CONVERT).c_str(), line.data(), nullptr,
                                      nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
    CloseHandle(handle);
  }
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
Finished spawn(std::vector<std::string> args, const TemporaryFolder& folder) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, folder.file("in").c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, folder.file("out").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, folder.file("err").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  args.insert(args.begin(), TESSARIN_CONVERT);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, TESSARIN_CONVERT, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(spawned, 0);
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
                     const std::function<void(std::ostream&)>& write_input) {
  TemporaryFolder folder;
  {
    std::ofstream in(folder.file("in"), std::ios::binary);
    write_input(in);
  }
  Finished result = spawn(std::move(args), folder);
  result.out = read_file(folder.file("out"));
  result.err = read_file(folder.file("err"));
  return result;
}

// Runs tessarin-convert with args, feeding it input on standard input.
Finished run(std::vector<std::string> args, const std::string& input = "") {
  return run_writing(std::move(args), [&input](std::ostream& in) { in << input; });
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

TEST(Arguments, FailuresKeepTheLinesAligned) {
  const Finished result = run({"--to", "u", "2000-01-01", "2000-02-30", "U1.5", "nonsense", "U0"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "U946684800\n\n\n\nU0\n");
  EXPECT_EQ(result.err,
            "tessarin-convert: '2000-02-30': Error: day is out of range.\n"
            "tessarin-convert: 'U1.5': Error: malformed Unix date.\n"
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
#ifdef _WIN32
  EXPECT_EQ(result.err,
            "tessarin-convert: 'U\x1a': Error: malformed Unix date.\n"
            "tessarin-convert: 'U1\xe9': Error: malformed Unix date.\n"
            "tessarin-convert: 'U\x1a': Error: malformed Unix date.\n");
#else
  EXPECT_EQ(result.err,
            "tessarin-convert: 'U\u0661': Error: malformed Unix date.\n"
            "tessarin-convert: 'U1\u00e9': Error: malformed Unix date.\n"
            "tessarin-convert: 'U\U0001F600': Error: malformed Unix date.\n");
#endif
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
  }
  for (const char* option : {"-V", "--version"}) {
    const Finished result = run({option});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, std::string("tessarin-convert ") + TESSARIN_VERSION + "\n");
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
  // AddressSanitizer's shadow memory and quarantine are no measure of ours.
  if (!built_with_address_sanitizer && result.peak_kib != unmeasured) {
    EXPECT_LT(result.peak_kib, 64 * 1024);
  }
  std::printf("%zu lines, %zu bytes in; peak memory %ld KiB\n", lines, input_bytes,
              result.peak_kib);
}

}  // namespace
