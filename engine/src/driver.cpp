#include "tessarin/driver.hpp"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>

#include "tessarin/julian_day.hpp"
#include "tessarin/julian_gregorian.hpp"
#include "tessarin/quadcent.hpp"
#include "tessarin/stardate.hpp"
#include "tessarin/timestamp.hpp"
#include "tessarin/unix_time.hpp"

namespace tessarin {

constexpr FormatEntry format_table[] = {
    {'s', "s", read_stardate, write_stardate, put_stardate, ignoring_length<read_stardate>},
    {'j', "j", read_julian, write_julian, put_julian, read_julian_counted},
    {'g', "g", read_gregorian, write_gregorian, put_gregorian, read_gregorian_counted},
    {'q', "q", read_quadcent, write_quadcent, put_quadcent, read_quadcent_counted},
    {'u', "u", read_unix, write_unix, put_unix, read_unix_counted},
    // Hexadecimal Unix time is read by row "u".
    {'x', "x", nullptr, write_unix_hex, put_unix_hex, nullptr},
    // RFC 3339 and local time are read by the calendar rows; the Modified
    // Julian Day by the Julian Day's.
    {'i', "i", nullptr, write_rfc3339, put_rfc3339, nullptr},
    {'l', "l", nullptr, write_local_time, put_local_time, nullptr},
    {'d', "jd", read_julian_day, write_julian_day, put_julian_day, read_julian_day_counted},
    {'m', "mjd", nullptr, write_modified_julian_day, put_modified_julian_day, nullptr},
    {'\0', nullptr, nullptr, nullptr, nullptr, nullptr},
};

namespace {

// The rows by position, for the shortcut in the reader walk.
constexpr const FormatEntry& stardate_row = format_table[0];
constexpr const FormatEntry& julian_row = format_table[1];
constexpr const FormatEntry& gregorian_row = format_table[2];
constexpr const FormatEntry& quadcent_row = format_table[3];
constexpr const FormatEntry& unix_row = format_table[4];
constexpr const FormatEntry& julian_day_row = format_table[8];
static_assert(stardate_row.key == 's' && julian_row.key == 'j' && gregorian_row.key == 'g' &&
              quadcent_row.key == 'q' && unix_row.key == 'u' && julian_day_row.key == 'd');

// The one row whose reader can answer anything but read_not_mine for text,
// or nullptr when every reader declines it. Each reader declines a text that
// does not begin its own way: the stardate with "[", Unix time with "U" or
// "u", the Julian Day with "J", "j", "M" or "m", and each calendar with
// digits and then its own separator, "=", "-" or "*". No two of these
// overlap, so the walk over the table comes to the same answer with this
// row's reader alone; walk_readers is the walk itself.
[[gnu::always_inline]] inline const FormatEntry* reading_row(const char* text) {
  switch (text[0]) {
    case '[':
      return &stardate_row;
    case 'U':
    case 'u':
      return &unix_row;
    case 'J':
    case 'j':
    case 'M':
    case 'm':
      return &julian_day_row;
    default:
      break;
  }
  if (!is_decimal_digit(text[0])) return nullptr;
  const char* p = text + 1;
  while (is_decimal_digit(*p)) ++p;
  switch (*p) {
    case '=':
      return &julian_row;
    case '-':
      return &gregorian_row;
    case '*':
      return &quadcent_row;
    default:
      return nullptr;
  }
}

}  // namespace

const char* write_in_buffer(char* buffer, TextWriter put, const Instant& instant) {
  *put(instant, buffer) = '\0';
  return buffer;
}

// ---------------------------------------------------------------- messages

namespace {

void write_to_standard_error(void*, const char* text) { std::fprintf(stderr, "%s\n", text); }

thread_local MessageHandler message_handler = write_to_standard_error;
thread_local void* message_context = nullptr;
// Where a reader's message goes while a value form of the driver runs, or
// nullptr: then it is shown.
thread_local const char** message_kept = nullptr;

// Keeps the messages shown during its life in one text, nullptr if none.
class MessageKeeper {
 public:
  explicit MessageKeeper(const char*& into) : previous_(message_kept) {
    into = nullptr;
    message_kept = &into;
  }
  ~MessageKeeper() { message_kept = previous_; }
  MessageKeeper(const MessageKeeper&) = delete;
  MessageKeeper& operator=(const MessageKeeper&) = delete;

 private:
  const char** previous_;
};

}  // namespace

void set_message_handler(MessageHandler handler, void* context) {
  message_handler = handler != nullptr ? handler : write_to_standard_error;
  message_context = handler != nullptr ? context : nullptr;
}

void show_message(const char* text) {
  if (message_kept != nullptr) {
    *message_kept = text;
  } else {
    message_handler(message_context, text);
  }
}

// ---------------------------------------------------------------- the driver

namespace {

const FormatEntry* row_of_key(char letter);

// The row that output_key chooses, and its digit (-1 for none), or nullptr
// when it is no key.
[[gnu::always_inline]] inline const FormatEntry* row_of_output_key(const char* output_key,
                                                                   int& digit) {
  // Looked at for every conversion: a key of one letter, or one and a
  // digit, is found by its letter.
  digit = -1;
  if (output_key[0] == '\0') return nullptr;
  const FormatEntry* row = row_of_key(output_key[0]);
  const bool one_letter = row != nullptr && row->name[1] == '\0';
  if (output_key[1] == '\0') return one_letter ? row : nullptr;
  if (one_letter && output_key[2] == '\0') {
    // "s0"-"s6", "i0"-"i9", "l0"-"l9".
    const char highest = row->key == 's' ? '6' : row->key == 'i' || row->key == 'l' ? '9' : '\0';
    if (output_key[1] >= '0' && output_key[1] <= highest) {
      digit = output_key[1] - '0';
      return row;
    }
  }
  for (row = format_table; row->key != '\0'; ++row) {
    if (row->name[1] != '\0' && std::strcmp(output_key, row->name) == 0) return row;
  }
  return nullptr;
}

// What apply_output_key does; answers the letter of the row that writes for
// the key: its own row's, or by the first rule of all its first letter,
// where that is a key of one letter.
[[gnu::always_inline]] inline char apply_key(const char* output_key) {
  int digit;
  const FormatEntry* row = row_of_output_key(output_key, digit);
  if (row == nullptr) {
    const FormatEntry* first = row_of_key(output_key[0]);
    return first != nullptr && first->name[1] == '\0' ? first->key : '\0';
  }
  if (row->key == 's' && digit >= 0) set_stardate_precision(digit);
  if (row->key == 'i' || row->key == 'l') {
    set_fraction_digits(digit >= 0 ? static_cast<unsigned>(digit) : 0);
  }
  return row->key;
}

}  // namespace

void apply_output_key(const char* output_key) { apply_key(output_key); }

bool is_output_key(const char* output_key) {
  int digit;
  return row_of_output_key(output_key, digit) != nullptr;
}

bool read_now(Instant& instant) {
  const char* message = nullptr;
  if (read_now(instant, message)) return true;
  show_message(message);
  return false;
}

bool read_now(Instant& instant, const char*& message) {
  // The clock's answer goes through the Gregorian reader, so the instant is
  // exactly what that text means. A clock that fails, or whose time has no
  // such text (before year 0, or beyond what gmtime can break down), gives
  // a message instead of a wrong date.
  const std::time_t now = std::time(nullptr);
  std::tm fields{};
  char text[64];
#ifdef _WIN32
  bool known = now != static_cast<std::time_t>(-1) && gmtime_s(&fields, &now) == 0;
#else
  bool known = now != static_cast<std::time_t>(-1) && gmtime_r(&now, &fields) != nullptr;
#endif
  if (known) {
    const long long year = fields.tm_year + 1900LL;
    std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02d:%02d:%02d", year, fields.tm_mon + 1,
                  fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec);
    clear_range_error();
    known = read_gregorian(text, instant) == read_done && !range_error_raised();
  }
  message = known ? nullptr : "Error: the current time is not available.";
  return known;
}

namespace {

// Each letter's row, found once: index into format_table, or -1.
constexpr struct RowsOfKeys {
  signed char row[256];
  constexpr RowsOfKeys() : row() {
    for (signed char& entry : row) entry = -1;
    // Backwards from the last row before the end row, so the first row wins.
    for (int index = static_cast<int>(std::size(format_table)) - 2; index >= 0; --index) {
      row[static_cast<unsigned char>(format_table[index].key)] = static_cast<signed char>(index);
    }
  }
} rows_of_keys;

const FormatEntry* row_of_key(char letter) {
  const int index = rows_of_keys.row[static_cast<unsigned char>(letter)];
  return index >= 0 ? &format_table[index] : nullptr;
}

constexpr char no_row_text[] = "blad!";

}  // namespace

const char* write_by_key(const Instant& instant, char letter) {
  const FormatEntry* row = row_of_key(letter);
  return row != nullptr ? row->writer(instant) : no_row_text;
}

char* put_by_key(const Instant& instant, char letter, char* out) {
  if (const FormatEntry* row = row_of_key(letter)) return row->put(instant, out);
  std::memcpy(out, no_row_text, sizeof no_row_text - 1);
  return out + sizeof no_row_text - 1;
}

char* put_all_notations(const Instant& instant, char* out) {
  out = put_stardate_at(instant, 4, out);
  for (const char letter : all_notations_keys) {
    if (letter == 's') continue;
    *out++ = '\t';
    out = put_by_key(instant, letter, out);
  }
  return out;
}

int walk_readers(const char* input, Instant& instant) {
  int result = read_not_mine;
  for (const FormatEntry* entry = format_table; entry->key != '\0'; ++entry) {
    // A range error raised by a reader that then declined must not reach the next.
    clear_range_error();
    if (entry->reader != nullptr && (result = entry->reader(input, instant)) != read_not_mine) {
      break;
    }
  }
  return result;
}

bool read_input(const char* input, Instant& instant) {
  return read_input(input, std::strlen(input), instant);
}

namespace {

// The body of read_input's value form, inlined into convert_into: one call
// fewer for every line of a batch.
[[gnu::always_inline]] inline bool read_counted_input(const char* input, std::size_t length,
                                                      Instant& instant, const char*& message) {
  if (length == 0) return read_now(instant, message);

  // What walk_readers answers, found with the one reader that can answer.
  int result = read_not_mine;
  clear_range_error();
  message = nullptr;
  if (const FormatEntry* row = reading_row(input)) {
    const MessageKeeper keeper(message);  // read_rejected: the reader's own
    result = row->read_counted(input, length, instant);
  }
  if (result == read_done && !range_error_raised()) return true;
  if (result == read_not_mine) {
    message = "Error: date format unrecognised.";
  } else if (result == read_done) {
    message = "Error: date is out of acceptable range.";
  }
  return false;
}

}  // namespace

bool read_input(const char* input, std::size_t length, Instant& instant, const char*& message) {
  return read_counted_input(input, length, instant, message);
}

bool read_input(const char* input, std::size_t length, Instant& instant) {
  const char* message = nullptr;
  if (read_counted_input(input, length, instant, message)) return true;
  show_message(message);
  return false;
}

const char* convert(const char* input, const char* output_key) {
  const char letter = apply_key(output_key);
  Instant instant;
  if (!read_input(input, instant)) return nullptr;
  return write_by_key(instant, letter);
}

char* convert_into(const char* input, std::size_t length, const char* output_key, char* out,
                   const char*& message) {
  const char letter = apply_key(output_key);
  Instant instant;
  if (!read_counted_input(input, length, instant, message)) return nullptr;
  return put_by_key(instant, letter, out);
}

char* convert_into(const char* input, std::size_t length, const char* output_key, char* out) {
  const char* message = nullptr;
  char* end = convert_into(input, length, output_key, out, message);
  if (end == nullptr) show_message(message);
  return end;
}

char* convert_all_into(const char* input, std::size_t length, char* out, const char*& message) {
  Instant instant;
  if (!read_counted_input(input, length, instant, message)) return nullptr;
  return put_all_notations(instant, out);
}

}  // namespace tessarin
