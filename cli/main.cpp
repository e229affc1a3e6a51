// tessarin-convert: converts moments given as arguments, or one per line of
// standard input or of files, into one notation (or all six) with the
// Tessarin engine.
//
// Standard output gets exactly one line per input, empty where the conversion
// failed; standard error gets one diagnostic per failure. Exit status: 0 when
// every input converted, 1 when any failed or a file could not be read, 2 for
// a usage error. Options follow the GNU conventions (getopt_long).
#include <getopt.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "batch.hpp"
#include "platform.hpp"
#include "quoting.hpp"
#include "tessarin/leap_seconds.hpp"
#include "tessarin/pattern.hpp"
#include "tessarin/driver.hpp"
#include "tessarin/text.hpp"
#include "tessarin/expression.hpp"
#include "tessarin/clock.hpp"
#include "tessarin/time_zone.hpp"
#include "tessarin/unix_time.hpp"
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "tessarin/text.hpp"
#endif

namespace {

using tessarin::cli::program;
using tessarin::cli::quoted;

constexpr int exit_converted = 0;
constexpr int exit_failed = 1;
constexpr int exit_usage = 2;

// More threads than this gain nothing here: the output is written by one.
constexpr unsigned default_jobs_cap = 8;
constexpr unsigned max_jobs = 256;

#ifdef _WIN32
constexpr char end_of_input_keys[] = "Ctrl+Z, Enter";
#else
constexpr char end_of_input_keys[] = "Ctrl+D";
#endif

// Text wrapped to lines of at most 79 characters, each after indent blanks;
// the first line begins where the caller's text ended, at column at.
std::string wrapped(std::string_view text, std::size_t at, std::size_t indent) {
  constexpr std::size_t width = 79;
  std::string out;
  std::size_t column = at;
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    const bool first_of_line = column == at || column == indent;
    if (!first_of_line && column + 1 + word.size() > width) {
      out += '\n' + std::string(indent, ' ');
      column = indent;
    } else if (!first_of_line) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
  }
  return out + '\n';
}

// A row of two columns: left at indent, right at column right_at, on the
// next line when left is too wide.
std::string two_columns(const std::string& left, std::string_view right, std::size_t indent,
                        std::size_t right_at) {
  std::string line = std::string(indent, ' ') + left;
  if (line.size() + 2 > right_at) {  // at least two blanks between
    line += '\n';
    line += std::string(right_at, ' ');
  } else {
    line += std::string(right_at - line.size(), ' ');
  }
  return line + wrapped(right, right_at, right_at);
}

// What --from takes: the rows that read a number alone.
std::string count_keys() {
  std::string keys;
  for (const std::string& key : tessarin::count_key_names()) {
    keys += (keys.empty() ? "" : ", ") + key;
  }
  return keys;
}

std::string help_text() {
  std::string help =
      "Usage: tessarin-convert [OPTION]... [TEXT]...\n"
      "       tessarin-convert [OPTION]... -f FILE...\n"
      "\n"
      "Converts each TEXT, or each line of standard input when there is no TEXT,\n"
      "or each line of each FILE, into another time notation. The notation of the\n"
      "input is recognised from the text itself; an empty TEXT stands for the\n"
      "current UTC time, and an empty line of input writes an empty line.\n"
      "\n";
  for (const tessarin::Notation* row = tessarin::notations; row->key != nullptr; ++row) {
    if (row->example != nullptr) help += two_columns(row->example, row->example_summary, 2, 27);
  }
  help +=
      "\n"
      "Options:\n"
      "  -t, --to=KEY     output notation (default s4), or several keys joined by\n"
      "                   commas (g,u,i3), written tab-separated:\n";
  for (const tessarin::Notation* row = tessarin::notations; row->key != nullptr; ++row) {
    if (!tessarin::writes(*row)) continue;
    std::string keys = row->key;
    if (row->last_digit != '\0') {
      keys = keys + ", " + row->key + "0 ... " + row->key + row->last_digit;
    }
    if (row->long_name != nullptr && row->long_name != std::string_view(row->key)) {
      keys = keys + ", " + row->long_name;
    }
    help += two_columns(keys, row->summary, 21, 46);
  }
  help +=
      "  -F, --from=KEY   read each number alone as the count of KEY, one of\n                   " +
      wrapped(count_keys() + "; a text that names its notation is read as itself", 19, 19);
  help +=
      "  -z, --zone=ZONE  the time zone of local time, such as Europe/Berlin or\n"
      "                   UTC (default: this computer's)\n"
      "  -a, --all        write all six notations, tab-separated: stardate (four\n"
      "                   digits), Gregorian, Quadcent, Julian, Unix, Unix hex\n"
      "  -s, --scan       find the timestamps in each line, as in a log, and write\n"
      "                   each converted in its place, every other byte as it is\n"
      "                   (a number alone only with --from)\n"
      "      --field=N    convert field N of each line (several: 2,5), the others\n"
      "                   as they are\n"
      "  -d, --delimiter=C\n"
      "                   the character between fields (default: a tab; \",\" for\n"
      "                   CSV, whose quoted fields keep their quotes)\n"
      "      --header     write the first line of each input as it is\n"
      "      --diff       write the span between two moments, B - A: two TEXTs, or\n"
      "                   \"A<TAB>B\" lines; -t span (ISO 8601, the default), span-s\n"
      "                   (seconds), span-d (days), span-q (Quadcent seconds) or\n"
      "                   span-stardate (stardate units of the later moment)\n"
      "      --calendar   count the span on the wall clock of --zone (UTC by\n"
      "                   default): years, months, weeks, days, then the rest\n"
      "      --largest=UNIT\n"
      "                   the largest unit of a span written: day (the default),\n"
      "                   hour, minute or second; with --calendar year (the\n"
      "                   default), month, week or day\n"
      "      --now=MOMENT what now, today and the like mean (default: the clock,\n"
      "                   read once a run)\n"
      "      --in-format=PATTERN\n"
      "                   read each text by a strptime pattern, as\n"
      "                   %m/%d/%Y %I:%M:%S %p (then @ZONE: local time there)\n"
      "      --empty=WHEN an empty line of input writes an empty line (keep, the\n"
      "                   default), the current time (now) or a failure (error)\n"
      "  -f, --file=FILE  convert each line of FILE (\"-\": standard input); may be\n"
      "                   given more than once, and the files are read in order\n"
      "      --line-buffered\n"
      "                   write each result as soon as its line is converted (it\n"
      "                   always is on a terminal, and whenever the input waits)\n"
      "  -j, --jobs=N     convert large inputs on N threads (default: the\n"
      "                   processors this program may use, at most 8); the\n"
      "                   output is the same for every N\n"
      "  -h, --help       show this help and exit\n"
      "  -V, --version    show the version and exit\n"
      "\n"
      "Standard output gets one line per input, empty where a conversion failed;\n"
      "the reason goes to standard error, after the input's origin: 'TEXT', line\n"
      "N of standard input, or FILE:N. Exit status: 0 if every input converted, 1\n"
      "if any failed or a FILE could not be read, 2 for a usage error.\n";
  return help;
}

// The end of what --help and --version write: any write that failed, the
// last flush included, is a write error as the conversions report it. The
// C library may drop its buffer after a failed write, so that the final
// flush succeeds: its error flag tells.
int finish_standard_output() {
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return exit_converted;
  std::fprintf(stderr, "%s: write error: %s\n", program, std::strerror(errno != 0 ? errno : EIO));
  return exit_failed;
}

int usage_error(const std::string& message) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", program, message.c_str(),
               program);
  return exit_usage;
}

constexpr option long_options[] = {
    {"to", required_argument, nullptr, 't'},      {"from", required_argument, nullptr, 'F'},
    {"all", no_argument, nullptr, 'a'},           {"zone", required_argument, nullptr, 'z'},
    {"line-buffered", no_argument, nullptr, 'L'}, {"file", required_argument, nullptr, 'f'},
    {"jobs", required_argument, nullptr, 'j'},    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},       {"scan", no_argument, nullptr, 's'},
    {"empty", required_argument, nullptr, 'E'},   {"field", required_argument, nullptr, 'k'},
    {"delimiter", required_argument, nullptr, 'd'}, {"header", no_argument, nullptr, 'H'},
    {"diff", no_argument, nullptr, 'D'},          {"largest", required_argument, nullptr, 'G'},
    {"calendar", no_argument, nullptr, 'C'},
    {"now", required_argument, nullptr, 'N'},
    {"in-format", required_argument, nullptr, 'I'},
    {nullptr, 0, nullptr, 0},
};
// A leading ':' has a missing argument answered with ':'; a leading '-'
// would stop at the first TEXT, so TEXT and options mix as GNU programs do.
constexpr char short_options[] = ":t:F:az:f:j:hVsd:";

// The long options that the word (without "--" and "=...") abbreviates.
std::vector<const option*> long_matches(std::string_view word) {
  std::vector<const option*> found;
  for (const option* o = long_options; o->name != nullptr; ++o) {
    if (std::string_view(o->name) == word) return {o};
    if (std::string_view(o->name).starts_with(word)) found.push_back(o);
  }
  return found;
}

// getopt_long's complaint about the option at argv[index], in glibc's
// wording, so that it reads the same on every platform.
std::string option_error(char** argv, int index, int answer, int short_option) {
  const std::string_view arg = index > 0 ? argv[index] : "";
  if (!arg.starts_with("--")) {
    const std::string letter(1, static_cast<char>(short_option));
    return answer == ':' ? "option requires an argument -- '" + letter + "'"
                         : "invalid option -- '" + letter + "'";
  }
  const std::string_view body = arg.substr(2);
  const std::string_view word = body.substr(0, body.find('='));
  const std::vector<const option*> matches = long_matches(word);
  if (matches.size() > 1) {
    std::string text = "option '--" + std::string(word) + "' is ambiguous; possibilities:";
    for (const option* o : matches) text.append(" '--").append(o->name).append("'");
    return text;
  }
  if (matches.empty()) return "unrecognized option '" + std::string(arg) + "'";
  // The option's own table says which it was: the C libraries answer it
  // differently.
  const std::string name = std::string("--") + matches[0]->name;
  return matches[0]->has_arg == no_argument ? "option '" + name + "' doesn't allow an argument"
                                            : "option '" + name + "' requires an argument";
}

// The threads' block size, from the environment: for tests, which make it
// small to put block ends everywhere. Limited to [1, 1 MiB].
std::size_t block_bytes_from_environment(std::size_t fallback) {
  const char* text = std::getenv("TESSARIN_CONVERT_BLOCK_BYTES");
  if (text == nullptr || *text == '\0') return fallback;
  const unsigned long long value = std::strtoull(text, nullptr, 10);
  return static_cast<std::size_t>(
      std::clamp<unsigned long long>(value, 1, tessarin::cli::max_line_length));
}

// The program, on arguments in the engine's 8-bit text; shown holds them as
// the user's text, for diagnostics (UTF-8 on Windows, the same on Linux).
int run(int argc, char** argv, char** shown) {
  tessarin::cli::Settings settings;
  settings.jobs = std::min(tessarin::cli::available_processors(), default_jobs_cap);
  settings.block_bytes = block_bytes_from_environment(settings.block_bytes);
  std::vector<const char*> files;
  bool zone_chosen = false;  // --zone
  bool span_key_given = false;
  bool largest_given = false;
  bool now_given = false;

  opterr = 0;  // the complaints are the program's own, in getopt's wording
  for (;;) {
    const int index = optind;
    const int answer = getopt_long(argc, argv, short_options, long_options, nullptr);
    if (answer == -1) break;
    switch (answer) {
      case 't': {
        // A span's form, for --diff.
        if (tessarin::is_span_key(optarg)) {
          settings.span_key = optarg;
          span_key_given = true;
          break;
        }
        // One key, or several joined by commas (a pattern last).
        settings.output_keys.clear();
        for (const std::string& name : tessarin::split_output_keys(optarg)) {
          const std::string key = tessarin::output_key_named(name);
          if (key.empty()) return usage_error("unknown output notation " + quoted(name.c_str()));
          settings.output_keys.push_back(key);
        }
        settings.output_key = settings.output_keys.front();
        if (settings.output_keys.size() == 1) settings.output_keys.clear();
        break;
      }
      case 'F':
        // Two counts for one number would leave one of them unsaid.
        if (settings.numbers != nullptr) return usage_error("--from can be given only once");
        if ((settings.numbers = tessarin::count_notation_named(optarg)) == nullptr) {
          return usage_error("--from takes what a number counts, not " + quoted(optarg) + ": " +
                             count_keys());
        }
        break;
      case 'a':
        settings.all = true;
        break;
      case 's':
        settings.scan = true;
        break;
      case 'k': {
        // "2" or "2,5": fields from 1, in order.
        const std::string_view list = optarg;
        std::size_t start = 0;
        for (;;) {
          const std::size_t comma = std::min(list.find(',', start), list.size());
          const std::string_view number = list.substr(start, comma - start);
          unsigned value = 0;
          bool good = !number.empty() && number.size() <= 6;
          for (const char c : number) {
            good = good && c >= '0' && c <= '9';
            value = value * 10 + static_cast<unsigned>(c - '0');
          }
          if (!good || value == 0) {
            return usage_error("--field takes field numbers from 1, joined by commas, not " +
                               quoted(optarg));
          }
          settings.fields.push_back(value);
          if (comma == list.size()) break;
          start = comma + 1;
        }
        std::sort(settings.fields.begin(), settings.fields.end());
        break;
      }
      case 'd':
        if (std::strlen(optarg) != 1 || optarg[0] == '\n' || optarg[0] == '"') {
          return usage_error("--delimiter takes one character, not " + quoted(optarg));
        }
        settings.delimiter = optarg[0];
        break;
      case 'H':
        settings.header = true;
        break;
      case 'D':
        settings.diff = true;
        break;
      case 'G':
        if (!tessarin::span_unit_named(optarg, settings.largest)) {
          std::string units;
          for (const char* unit : tessarin::span_unit_names) {
            units += (units.empty() ? "" : ", ") + std::string(unit);
          }
          return usage_error("--largest takes " + units + ", not " + quoted(optarg));
        }
        largest_given = true;
        break;
      case 'C':
        settings.calendar = true;
        break;
      case 'N': {
        // What "now" means for the whole run.
        tessarin::Instant fixed;
        const char* message = nullptr;
        const std::string text(tessarin::without_surrounding_blanks(optarg));
        if (!tessarin::read_input(text.c_str(), text.size(), fixed, message)) {
          return usage_error("--now takes a moment: " + quoted(optarg) + ": " + message);
        }
        tessarin::set_clock(&fixed);
        now_given = true;
        break;
      }
      case 'I':
        if (!tessarin::is_input_pattern(optarg)) {
          return usage_error("--in-format takes a pattern with a year (%Y, %y or %s) and directives that "
                             "read: " + quoted(optarg));
        }
        settings.in_format = optarg;
        break;
      case 'E': {
        const std::string_view when = optarg;
        if (when == "keep") {
          settings.empty = tessarin::cli::Settings::Empty::keep;
        } else if (when == "now") {
          settings.empty = tessarin::cli::Settings::Empty::now;
        } else if (when == "error") {
          settings.empty = tessarin::cli::Settings::Empty::error;
        } else {
          return usage_error("--empty takes keep, now or error, not " + quoted(optarg));
        }
        break;
      }
      case 'z': {
        // Local time in this zone, for every thread.
        const tessarin::TimeZone* zone = tessarin::find_time_zone(optarg);
        if (zone == nullptr) return usage_error("unknown time zone " + quoted(optarg));
        tessarin::set_local_time_zone(zone);
        tessarin::set_span_zone(zone);  // the wall clock of calendar spans and "today"
        zone_chosen = true;
        break;
      }
      case 'f':
        files.push_back(optarg);
        break;
      case 'L':
        settings.line_buffered = true;
        break;
      case 'j': {
        char* end = nullptr;
        const unsigned long jobs = std::strtoul(optarg, &end, 10);
        if (*optarg < '0' || *optarg > '9' || *end != '\0' || jobs < 1 || jobs > max_jobs) {
          return usage_error("invalid number of jobs " + quoted(optarg) + " (1 to " +
                             std::to_string(max_jobs) + ")");
        }
        settings.jobs = static_cast<unsigned>(jobs);
        break;
      }
      case 'h':
        std::fputs(help_text().c_str(), stdout);
        return finish_standard_output();
      case 'V':
        std::printf("%s %s\n", program, TESSARIN_VERSION);
        if (const std::string tz = tessarin::time_zone_database_version(); !tz.empty()) {
          std::printf("tz database %s\n", tz.c_str());
        }
        if (const std::string leaps = tessarin::leap_seconds_version(); !leaps.empty()) {
          std::printf("leap seconds %s\n", leaps.c_str());
        }
        return finish_standard_output();
      default: {
        // The option getopt stopped at: argv[optind - 1], or argv[index]
        // where a short option's letters are taken one by one.
        const int at = optind > index ? optind - 1 : index;
        return usage_error(option_error(argv, at, answer, optopt));
      }
    }
  }
  // A timestamp found in a line is written in its place: in one notation.
  if ((settings.scan || !settings.fields.empty()) &&
      (settings.all || !settings.output_keys.empty())) {
    return usage_error(std::string(settings.scan ? "--scan" : "--field") +
                       " writes each timestamp in one notation: give one key to --to");
  }
  if (settings.scan && !settings.fields.empty()) {
    return usage_error("--scan and --field cannot be used together");
  }
  if (span_key_given && !settings.diff) {
    return usage_error("a span's key goes with --diff");
  }
  if (settings.calendar && !settings.diff) return usage_error("--calendar goes with --diff");
  // A pattern reads whole texts: not those found in a line, a field or a pair.
  if (!settings.in_format.empty() && (settings.scan || settings.diff || !settings.fields.empty())) {
    return usage_error("--in-format reads whole texts: it goes with neither --scan, --field nor --diff");
  }
  // A calendar difference counts from years down unless told otherwise.
  if (settings.calendar && !largest_given) settings.largest = tessarin::SpanUnit::year;
  if (!settings.calendar && settings.largest < tessarin::SpanUnit::day) {
    return usage_error("--largest=" + std::string(tessarin::span_unit_names[static_cast<int>(
                                          settings.largest)]) +
                       " counts on a calendar: add --calendar");
  }
  // The clock read once a run, unless --now said what now is: every
  // relative input of the run means the same moment.
  if (!now_given) {
    tessarin::Instant clock;
    if (tessarin::read_clock(clock)) tessarin::set_clock(&clock);
  }
  const int first_text = optind;
  if (first_text < argc && !files.empty()) {
    return usage_error("TEXT and --file cannot be used together");
  }

  // Local time in the computer's zone, which TZ names wrongly: said once.
  int digit;
  const tessarin::Notation* output = tessarin::notation_named(settings.output_key.c_str(), digit);
  bool writes_local_time = output != nullptr && output->letter == 'l';
  for (const std::string& key : settings.output_keys) {
    const tessarin::Notation* row = tessarin::notation_named(key.c_str(), digit);
    writes_local_time = writes_local_time || (row != nullptr && row->letter == 'l');
  }
  if (writes_local_time && !zone_chosen) {
    if (tessarin::local_time_zone_unknown()) {
      std::fprintf(stderr, "%s: warning: TZ %s %s\n", program, quoted(std::getenv("TZ")).c_str(),
                   tessarin::unknown_local_zone_message);
    }
  }

  // A signal that ends the program leaves complete lines only.
  tessarin::cli::platform::catch_ending_signals();
  tessarin::cli::Batch batch(settings);
  if (settings.diff && first_text < argc) {
    // Two moments a difference.
    if ((argc - first_text) % 2 != 0) return usage_error("--diff takes moments two by two");
    for (int i = first_text; i + 1 < argc && !batch.output_failed(); i += 2) {
      const std::string shown_pair = std::string(shown[i]) + "' '" + shown[i + 1];
      batch.convert_pair(argv[i], argv[i + 1], shown_pair.c_str());
    }
  } else if (first_text < argc) {
    // After a failed write no answer can be delivered: the rest is left.
    for (int i = first_text; i < argc && !batch.output_failed(); ++i) batch.convert_argument(argv[i], shown[i]);
  } else if (files.empty()) {
    // A user at a terminal is told what the silence means.
    if (tessarin::cli::platform::is_terminal(tessarin::cli::platform::standard_input)) {
      std::fprintf(stderr,
                   "%s: reading moments from standard input, one a line, until end of input (%s)\n",
                   program, end_of_input_keys);
    }
    batch.convert_lines(nullptr);
  } else {
    for (const char* file : files) {
      if (batch.output_failed()) break;
      batch.convert_lines(file);
    }
  }
  const int failures = batch.finish();
  // Each unit that --from=auto chose, said once, after the output.
  if (settings.numbers != nullptr && settings.numbers->read_count == tessarin::read_unix_count_by_size) {
    for (const char* note : tessarin::units_chosen_by_size()) {
      std::fprintf(stderr, "%s: note: numbers alone were %s\n", program, note);
    }
  }
  // GPS and TAI times after the leap-second table's expiry: said once.
  if (tessarin::leap_table_expired_uses() != 0) {
    std::fprintf(stderr,
                 "%s: warning: the leap-second table expires on %s: GPS and TAI times after it count "
                 "no leap second that may come after it (update the tzdata package)\n",
                 program, tessarin::leap_table_expiry().c_str());
  }
  return failures == 0 ? exit_converted : exit_failed;
}

}  // namespace

#ifdef _WIN32
// UTF-16 as UTF-8; a lone surrogate becomes U+FFFD.
std::string as_utf8(const wchar_t* text) {
  std::string bytes;
  for (const wchar_t* p = text; *p != L'\0'; ++p) {
    auto code = static_cast<std::uint32_t>(*p);
    if (code >= 0xD800 && code <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<std::uint32_t>(*++p) - 0xDC00);
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = 0xFFFD;
    }
    if (code < 0x80) {
      bytes += static_cast<char>(code);
    } else if (code < 0x800) {
      bytes += static_cast<char>(0xC0 | (code >> 6));
      bytes += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      bytes += static_cast<char>(0xE0 | (code >> 12));
      bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      bytes += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      bytes += static_cast<char>(0xF0 | (code >> 18));
      bytes += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      bytes += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return bytes;
}

// Windows hands the arguments over as UTF-16. They become the engine's text
// by the engine's Latin-1 rule, never through the console's code page, and
// every stream is binary: LF is written as LF, and a CR read is the line's.
int wmain(int argc, wchar_t** wide_argv) {
  for (const int fd : {0, 1, 2}) _setmode(fd, _O_BINARY);
  std::vector<std::string> texts;
  texts.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) {
    const auto* units = reinterpret_cast<const char16_t*>(wide_argv[i]);
    texts.push_back(tessarin::to_engine_text(std::u16string_view(units)));
  }
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  // Diagnostics show an argument's UTF-8 bytes, as on Linux.
  std::vector<std::string> utf8;
  utf8.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) utf8.push_back(as_utf8(wide_argv[i]));
  std::vector<char*> shown;
  for (std::string& text : utf8) shown.push_back(text.data());
  shown.push_back(nullptr);
  return run(argc, argv.data(), shown.data());
}
#else
int main(int argc, char** argv) { return run(argc, argv, argv); }
#endif
