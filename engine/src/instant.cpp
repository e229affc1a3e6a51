#include "tessarin/instant.hpp"

#include <cstdio>
#include <ctime>

#include "tessarin/julian_gregorian.hpp"
#include "tessarin/quadcent.hpp"
#include "tessarin/stardate.hpp"
#include "tessarin/unix_time.hpp"

namespace tessarin {

const FormatEntry format_table[] = {
    {'s', read_stardate, write_stardate},
    {'j', read_julian, write_julian},
    {'g', read_gregorian, write_gregorian},
    {'q', read_quadcent, write_quadcent},
    {'u', read_unix, write_unix},
    {'x', nullptr, write_unix_hex},  // hexadecimal Unix time is read by row "u"
    {'\0', nullptr, nullptr},
};

// ---------------------------------------------------------------- messages

namespace {

void write_to_standard_error(void*, const char* text) { std::fprintf(stderr, "%s\n", text); }

MessageHandler message_handler = write_to_standard_error;
void* message_context = nullptr;

int precision = 2;  // [0, 6]

}  // namespace

void set_message_handler(MessageHandler handler, void* context) {
  message_handler = handler != nullptr ? handler : write_to_standard_error;
  message_context = handler != nullptr ? context : nullptr;
}

void show_message(const char* text) { message_handler(message_context, text); }

// ---------------------------------------------------------------- the driver

int stardate_precision() { return precision; }

void apply_output_key(const char* output_key) {
  if (output_key[0] == 's' && output_key[1] >= '0' && output_key[1] <= '6') {
    precision = output_key[1] - '0';
  }
}

bool read_now(Instant& instant) {
  // The clock's answer goes through the Gregorian reader, so the instant is
  // exactly what that text means. A clock that fails, or whose time has no
  // such text (before year 0, or beyond what gmtime can break down), gives
  // a message instead of a wrong date.
  const std::time_t now = std::time(nullptr);
  std::tm fields{};
  char text[64];
  bool known = now != static_cast<std::time_t>(-1) && gmtime_r(&now, &fields) != nullptr;
  if (known) {
    const long long year = fields.tm_year + 1900LL;
    std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02d:%02d:%02d", year, fields.tm_mon + 1,
                  fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec);
    clear_range_error();
    known = read_gregorian(text, instant) == read_done && !range_error_raised();
  }
  if (!known) show_message("Error: the current time is not available.");
  return known;
}

const char* write_by_key(const Instant& instant, char letter) {
  for (const FormatEntry* entry = format_table; entry->key != '\0'; ++entry) {
    if (entry->key == letter) return entry->writer(instant);
  }
  return "blad!";
}

bool read_input(const char* input, Instant& instant) {
  if (input[0] == '\0') return read_now(instant);

  int result = read_not_mine;
  for (const FormatEntry* entry = format_table; entry->key != '\0'; ++entry) {
    // A range error raised by a reader that then declined must not reach the next.
    clear_range_error();
    if (entry->reader != nullptr && (result = entry->reader(input, instant)) != read_not_mine) {
      break;
    }
  }
  if (result == read_not_mine) {
    show_message("Error: date format unrecognised.");
    return false;
  }
  if (result == read_rejected) return false;  // the reader has spoken
  if (range_error_raised()) {
    show_message("Error: date is out of acceptable range.");
    return false;
  }
  return true;
}

const char* convert(const char* input, const char* output_key) {
  apply_output_key(output_key);
  Instant instant;
  if (!read_input(input, instant)) return nullptr;
  return write_by_key(instant, output_key[0]);
}

}  // namespace tessarin
