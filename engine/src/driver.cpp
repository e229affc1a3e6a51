// The conversion driver (driver.hpp): an input handed to the reader that
// recognises it, by the table's lists (notation_index.hpp), and the instant
// written by the writer that an output key chooses.
#include "tessarin/driver.hpp"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine_lock.hpp"
#include "message_channel.hpp"
#include "notation_index.hpp"
#include "tessarin/clock.hpp"
#include "tessarin/count.hpp"
#include "tessarin/expression.hpp"
#include "tessarin/pattern.hpp"
#include "tessarin/stardate.hpp"
#include "tessarin/text.hpp"
#include "tessarin/time_zone.hpp"
#include "tessarin/timestamp.hpp"

namespace tessarin {

// Writers answer the end of their text and leave the terminator to the caller, so it is added
// here; buffer needs one character more than the text. put must have a text for the moment,
// because its answer is written through at once. write_by_key comes here only with rows that have
// a letter, and none of those names a message for a moment it cannot hold.
const char* write_in_buffer(char* buffer, TextWriter put, const Instant& instant) {
  *put(instant, buffer) = '\0';
  return buffer;
}

namespace {

// Asks the readers of list in turn; the first answer but read_not_mine.
[[gnu::always_inline]] inline int ask_readers(const SizedReader* list, const char* text,
                                              std::size_t length, Instant& instant) {
  // The first reader, which answers for almost every text, in a straight
  // line before the loop.
  SizedReader reader = *list;
  if (reader == nullptr) return read_not_mine;
  int result = reader(text, length, instant);
  if (result != read_not_mine) [[likely]] return result;
  do {
    clear_range_error();
    if ((reader = *++list) == nullptr) break;
    result = reader(text, length, instant);
  } while (result == read_not_mine);
  return result;
}

// Kept out of line, unlike ask_readers, so that the loop for the rarer identifier texts is not
// copied into each function that inlines the reading. The caller has already tested the length.
[[gnu::noinline]] int ask_identifiers(const ReaderLists& identifiers, unsigned char key,
                                      const char* text, std::size_t length, Instant& instant) {
  return ask_readers(identifiers.row[key], text, length, instant);
}

// Whether an identifier's reader of the lists' character claims texts of
// this length.
constexpr bool claims_length(const U64* lengths, unsigned char key, std::size_t length) {
  return length < 64 && ((lengths[key] >> length) & 1) != 0;
}

// What is asked of a text that begins with a letter before the readers of
// that letter: the row whose key and ':' begin the text ("filetime:..."),
// which no other reads, else the identifiers that claim its length.
[[gnu::noinline]] int ask_before_readers_of_first(unsigned char first, const char* text,
                                                  std::size_t length, Instant& instant) {
  if (const Notation* row = row_of_prefix(text, length)) return row->read(text, length, instant);
  if (!claims_length(identifiers_of_first.lengths, first, length)) return read_not_mine;
  return ask_readers(identifiers_of_first.row[first], text, length, instant);
}

// What the readers that may claim text answer. Digits alone are the count
// of numbers where it is given (a row with read_count): a number that has an
// ObjectId's or a ULID's length is then that count all the same.
[[gnu::always_inline]] inline int read_by_readers_of(const char* text, std::size_t length,
                                                     Instant& instant, const Notation* numbers) {
  const auto first = static_cast<unsigned char>(text[0]);
  if (!is_decimal_digit(text[0])) {
    if (claims_length(asked_before_readers_of_first.lengths, first, length)) [[unlikely]] {
      const int result = ask_before_readers_of_first(first, text, length, instant);
      if (result != read_not_mine) return result;
    }
    return ask_readers(readers_of_first.row[first], text, length, instant);
  }
  const char* p = text + 1;
  while (is_decimal_digit(*p)) ++p;
  const auto key = static_cast<unsigned char>(*p);
  if (key == 0 && numbers != nullptr && numbers->read_count != nullptr) [[unlikely]] {
    return numbers->read_count(text, length, instant);
  }
  if (claims_length(identifiers_after_digits.lengths, key, length)) [[unlikely]] {
    const int result = ask_identifiers(identifiers_after_digits, key, text, length, instant);
    if (result != read_not_mine) return result;
  }
  return ask_readers(readers_after_digits.row[key], text, length, instant);
}

// The longest text inside quotes or brackets that is read: longer than
// any notation's.
constexpr std::size_t longest_enclosed = 254;

// Whether text is wholly in double quotes, as JSON writes a string, or in
// brackets, as logs write a time ("[24/Dec/2026:04:01:02 +0000]").
bool is_enclosed(const char* text, std::size_t length) {
  if (length < 3 || length > longest_enclosed + 2) return false;
  const char last = text[length - 1];
  return (text[0] == '"' && last == '"') || (text[0] == '[' && last == ']');
}

// Stands in for the text when no row is found. It counts as a result and not as a failure, so no
// message goes with it.
constexpr char no_row_text[] = "blad!";

// The row that output_key chooses, and its digit (-1 for none), or nullptr
// when it is no key.
[[gnu::always_inline]] inline const Notation* row_of_output_key(const char* output_key,
                                                                int& digit) {
  // Looked at for every conversion: a key of one letter, or one and a
  // digit, is found by its letter.
  digit = -1;
  if (output_key[0] == '\0') return nullptr;
  const Notation* row = row_keyed_by(output_key[0]);
  if (output_key[1] == '\0') return row;
  if (row != nullptr && output_key[2] == '\0' && output_key[1] >= '0' &&
      output_key[1] <= row->last_digit) {
    digit = output_key[1] - '0';
    return row;
  }
  for (row = notations; row->key != nullptr; ++row) {
    if (!is_one_letter(*row) && writes(*row) && std::strcmp(output_key, row->key) == 0) return row;
    // A key of several letters and a digit ("tai3", "discord-markup:R").
    if ((digit = digit_of_key(*row, output_key)) >= 0) return row;
  }
  return nullptr;
}

// What apply_output_key does; answers the row that writes for the key: its
// own, or by the first rule of all its first letter, where that is a key of
// one letter; nullptr for none.
// What a key with digits sets before its row writes: the stardate's
// precision (kept for the keys after it), or the digits of a second.
[[gnu::always_inline]] inline void apply_digit(const Notation* row, int digit) {
  // The digits of a second, set in place: a batch of several keys sets
  // them for every line.
  if (row->set_digit == second_digits) {
    set_fraction_digits(digit >= 0 ? static_cast<unsigned>(digit) : 0);
  } else if (row->set_digit != nullptr) {
    row->set_digit(digit);
  }
}

// What a resolved key sets before its row writes: its digit, its pattern
// and, for a row that writes local time, its zone (none: local time's own).
[[gnu::always_inline]] inline void apply_resolved(const ResolvedKey& key) {
  if (key.sets == ResolvedKey::sets_nothing) return;
  if ((key.sets & ResolvedKey::sets_second_digits) != 0) {
    set_fraction_digits(key.digit >= 0 ? static_cast<unsigned>(key.digit) : 0);
  } else if ((key.sets & ResolvedKey::sets_by_row) != 0) {
    key.row->set_digit(key.digit);
  }
  if ((key.sets & ResolvedKey::sets_zone) != 0) {
    if (key.pattern != nullptr) set_output_pattern(key.pattern);
    set_key_time_zone(key.zone);
  }
}

[[gnu::always_inline]] inline const Notation* apply_key(const char* output_key) {
  int digit;
  const Notation* row = row_of_output_key(output_key, digit);
  if (row == nullptr) {
    // A pattern, or a key with its zone, looked up whole.
    if (std::strchr(output_key, '@') != nullptr || output_key[0] == '+') {
      const ResolvedKey resolved = resolve_output_key(output_key);
      if (resolved.sets_digits) {
        apply_resolved(resolved);
        return resolved.row;
      }
    }
    set_key_time_zone(nullptr);
    return row_keyed_by(output_key[0]);
  }
  apply_digit(row, digit);
  set_key_time_zone(nullptr);
  return row;
}

// The row's text at out, or "blad!" for no row; nullptr with the row's
// message for a moment the notation cannot hold.
[[gnu::always_inline]] inline char* put_by_row(const Notation* row, const Instant& instant,
                                               char* out, const char*& message) {
  // Copied without its terminator, as the writers do with their texts, so that the caller can go
  // on writing behind it.
  if (row == nullptr) {
    std::memcpy(out, no_row_text, sizeof no_row_text - 1);
    return out + sizeof no_row_text - 1;
  }
  char* end = row->put(instant, out);
  // message is set only on failure; otherwise the caller's value stays as it was.
  if (end == nullptr) message = row->beyond;
  return end;
}

// Shared by convert and write_by_key: a text they return holds until the next such call on the
// same thread. The extra character is for the terminator.
thread_local char written_text[longest_text + 1];

}  // namespace


// Puts the key's digits in force as well as finding the row. convert_into_row does not do this, so
// its caller has to come here first if the digits matter.
const Notation* apply_output_key(const char* output_key) { return apply_key(output_key); }

bool is_output_key(const char* output_key) {
  int digit;
  return row_of_output_key(output_key, digit) != nullptr || resolve_output_key(output_key).sets_digits;
}

// The form for callers that take no message: a failure goes to show_message, and so to the handler
// or to a keeper in force.
bool read_now(Instant& instant) {
  const char* message = nullptr;
  if (read_now(instant, message)) return true;
  show_message(message);
  return false;
}

bool read_now(Instant& instant, const char*& message) {
  const bool known = read_clock(instant);
  message = known ? nullptr : "Error: the current time is not available.";
  return known;
}

// Takes a letter of the table and not an output key, so it changes no digit settings and the
// writer works with those in force. The answer points to the thread's shared buffer or to constant
// text; the caller must not free it and should copy it before the next conversion.
const char* write_by_key(const Instant& instant, char letter) {
  const Notation* row = letter != '\0' ? row_of_letter(letter) : nullptr;
  if (row == nullptr) return no_row_text;
  return write_in_buffer(written_text, row->put, instant);
}

// Writes into the caller's buffer without a terminator. A moment that the row cannot hold gives
// nullptr, and the row's message is dropped; an unknown letter gives "blad!".
char* put_by_key(const Instant& instant, char letter, char* out) {
  const char* message = nullptr;
  return put_by_row(letter != '\0' ? row_of_letter(letter) : nullptr, instant, out, message);
}

char* put_all_notations(const Instant& instant, char* out) {
  // The stardate first, with four digits whatever the precision.
  out = put_stardate_at(instant, 4, out);
  for (const Notation* row : rows_of_the_line) {
    // The stardate is written above with its fixed four digits; its row would use the precision
    // last set. Each other text follows a tab, which makes six columns with five tabs and no
    // terminator.
    if (row->letter == 's') continue;
    *out++ = '\t';
    out = row->put(instant, out);  // the six have a text for every moment
  }
  return out;
}

namespace {

// Each row's reader in table order, the identifiers' first; the row that
// answered into answered, where given.
int walk_rows(const char* input, std::size_t length, Instant& instant,
              const Notation** answered = nullptr) {
  int result = read_not_mine;
  for (std::size_t step = 0; step < 2 * notation_count; ++step) {
    const Notation& row = notations[step % notation_count];
    if ((row.shape_lengths != 0) != (step < notation_count)) continue;
    // A range error raised by a reader that then declined must not reach the next.
    clear_range_error();
    if (row.read != nullptr && (result = row.read(input, length, instant)) != read_not_mine) {
      if (answered != nullptr) *answered = &row;
      break;
    }
  }
  return result;
}

}  // namespace

namespace {

// The walk over the rows, and the inside of quotes or brackets once.
int walk_text(const char* input, std::size_t length, Instant& instant,
              const Notation** answered = nullptr) {
  const int result = walk_rows(input, length, instant, answered);
  if (result != read_not_mine || !is_enclosed(input, length)) return result;
  const char quote = input[0] == '"' ? '"' : ']';
  const std::string inside(input + 1, length - 2);
  if (inside.find(quote) != std::string::npos) return read_not_mine;
  return walk_rows(inside.c_str(), inside.size(), instant, answered);
}

}  // namespace

int walk_readers(const char* input, Instant& instant) {
  const std::size_t length = std::strlen(input);
  const int result = walk_text(input, length, instant);
  // A text that no notation reads whole may be an expression, as the driver
  // reads it.
  if (result != read_done && may_be_expression(input, length)) {
    const char* message = nullptr;
    Instant moment;
    const MessageKeeper keeper(message);
    if (read_expression(input, length, moment, message, nullptr)) {
      clear_range_error();
      instant = moment;
      return read_done;
    }
  }
  return result;
}

namespace {

// Of the notations that one reader reads, the one whose form text has: a
// calendar's own (the separator of its date, digits, "T" and ":" alone) or
// RFC 3339 and ISO 8601 (anything more); the Modified Julian Day; Unix time
// in hexadecimal.
const Notation* notation_of_form(const Notation& row, const char* text, std::size_t length) {
  int digit = 0;
  const std::string_view form(text, length);
  const std::string_view key(row.key);
  if (key == "g") {  // every dated text
    const std::size_t date_end = form.find_first_not_of("+-0123456789", 1);
    const char separator = date_end == std::string_view::npos ? '-' : form[date_end];
    if (form.find_first_not_of("0123456789T:-=*", 1) != std::string_view::npos) {
      return notation_named("i", digit);
    }
    return notation_named(separator == '=' ? "j" : separator == '*' ? "q" : "g", digit);
  }
  if (key == "jd" && form.starts_with("MJD")) return notation_named("mjd", digit);
  const std::string_view count = form.substr(std::min<std::size_t>(form.size(), form.starts_with("U-") ? 2 : 1));
  if (key == "u" && form.starts_with("U") && count.starts_with("0x")) return notation_named("x", digit);
  return &row;
}

}  // namespace

const Notation* notation_reading(const char* input, std::size_t length, const Notation* numbers) {
  Instant instant;
  const char* message = nullptr;
  if (length == 0 || !read_input(input, length, instant, message, numbers)) return nullptr;
  // read_input took it: the row of the walk that answers is the one.
  const MessageKeeper keeper(message);
  // Digits alone are the count's before any row's, as the driver asks.
  const bool counted = numbers != nullptr && numbers->read_count != nullptr;
  if (counted && std::all_of(input, input + length, [](char c) { return is_decimal_digit(c); })) {
    return numbers;
  }
  const Notation* row = nullptr;  // stays so where no row answers
  walk_text(input, length, instant, &row);
  if (row == nullptr && counted && is_number_alone(input, length)) {
    row = numbers;
  }
  clear_range_error();
  return row == nullptr ? nullptr : notation_of_form(*row, input, length);
}

// Allows each form that parse_count knows. -5, 12.5 and 0x1F.8 are numbers alone; .5 and 5. are
// not, since digits must stand on both sides of the point.
bool is_number_alone(const char* text, std::size_t length) {
  CountText count;
  return parse_count(text, text + length,
                     count_signed | count_decimals | count_hex | count_hex_fraction, count);
}

bool read_input(const char* input, Instant& instant) {
  return read_input(input, std::strlen(input), instant);
}

namespace {

// What the readers answer for the inside of an enclosed text that no reader
// took whole; a number alone inside stays unread.
[[gnu::noinline]] int read_enclosed(const char* text, std::size_t length, Instant& instant,
                                    const Notation* numbers) {
  char inside[longest_enclosed + 1];
  const std::size_t inside_length = length - 2;
  std::memcpy(inside, text + 1, inside_length);
  inside[inside_length] = '\0';
  const char quote = text[0] == '"' ? '"' : ']';
  if (std::memchr(inside, quote, inside_length) != nullptr) return read_not_mine;
  clear_range_error();
  return read_by_readers_of(inside, inside_length, instant, numbers);
}

// The body of read_input's value form, inlined into convert_into: one call
// fewer for every line of a batch. Without relative, as read_timestamp_text.
template <bool relative = true>
[[gnu::always_inline]] inline bool read_sized_input(const char* input, std::size_t length,
                                                      Instant& instant, const char*& message,
                                                      const Notation* numbers) {
  if (relative && length == 0) return read_now(instant, message);

  // What walk_readers answers, found with the readers of the first character.
  int result = read_not_mine;
  clear_range_error();
  message = nullptr;
  {
    const MessageKeeper keeper(message);  // read_rejected: the reader's own
    result = read_by_readers_of(input, length, instant, numbers);
    if (result == read_not_mine && is_enclosed(input, length)) [[unlikely]] {
      result = read_enclosed(input, length, instant, numbers);
    }
    if (result == read_not_mine && (relative || numbers != nullptr) &&
        is_number_alone(input, length)) {
      if (numbers == nullptr || numbers->read_count == nullptr) {
        message = number_alone_message;
        return false;
      }
      result = numbers->read_count(input, length, instant);
    }
  }
  if (result == read_done && !range_error_raised()) return true;
  if (result == read_not_mine) {
    message = unrecognised_message;
  } else if (result == read_done) {
    message = out_of_range_message;
  }
  // A text that no notation reads whole may be a moment relative to others.
  if (relative && result != read_done && may_be_expression(input, length)) [[unlikely]] {
    const char* said = nullptr;
    if (read_expression(input, length, instant, said, numbers)) {
      message = nullptr;
      return true;
    }
    if (said != nullptr && said != unrecognised_message) message = said;
  }
  return false;
}

}  // namespace

bool read_input(const char* input, std::size_t length, Instant& instant, const char*& message,
                const Notation* numbers) {
  return read_sized_input(input, length, instant, message, numbers);
}

bool read_timestamp_text(const char* input, std::size_t length, Instant& instant,
                         const char*& message, const Notation* numbers) {
  return read_sized_input<false>(input, length, instant, message, numbers);
}

bool may_read_digits_before(std::size_t digits, char after) {
  return claims_digit_run(digit_runs_claimed.lengths[static_cast<unsigned char>(after)], digits);
}

bool may_read_word_before(const char* word, std::size_t letters, char mark) {
  return letters > 0 && is_opening_word(word, letters, mark);
}

bool read_input(const char* input, std::size_t length, Instant& instant) {
  const char* message = nullptr;
  if (read_sized_input(input, length, instant, message, nullptr)) return true;
  show_message(message);
  return false;
}

// The key is applied before the input is read, so the digit of s3 stays in force even when the
// input turns out unreadable. For the same reason of order, bad input gives nullptr and a message
// even if the key is unknown; only readable input gives "blad!". The text returned lies in the
// thread's shared buffer.
const char* convert(const char* input, const char* output_key) {
  const Notation* row = apply_key(output_key);
  Instant instant;
  if (!read_input(input, instant)) return nullptr;
  if (row == nullptr) return no_row_text;
  const char* message = nullptr;
  char* end = put_by_row(row, instant, written_text, message);
  if (end == nullptr) {
    show_message(message);
    return nullptr;
  }
  *end = '\0';
  return written_text;
}

char* convert_into(const char* input, std::size_t length, const char* output_key, char* out,
                   const char*& message, const Notation* numbers) {
  const Notation* row = apply_key(output_key);
  Instant instant;
  if (!read_sized_input(input, length, instant, message, numbers)) return nullptr;
  return put_by_row(row, instant, out, message);
}

char* convert_into_row(const Notation& row, const char* input, std::size_t length, char* out,
                       const char*& message, const Notation* numbers) {
  Instant instant;
  if (!read_sized_input(input, length, instant, message, numbers)) return nullptr;
  char* end = row.put(instant, out);
  if (end == nullptr) message = row.beyond;
  return end;
}

// As the form with a message, but shows it, and refuses bare numbers because it passes no row for
// them.
char* convert_into(const char* input, std::size_t length, const char* output_key, char* out) {
  const char* message = nullptr;
  char* end = convert_into(input, length, output_key, out, message, nullptr);
  if (end == nullptr) show_message(message);
  return end;
}

char* convert_all_into(const char* input, std::size_t length, char* out, const char*& message,
                       const Notation* numbers) {
  Instant instant;
  if (!read_sized_input(input, length, instant, message, numbers)) return nullptr;
  return put_all_notations(instant, out);
}

namespace {

// A pattern's text, kept once for the program's life: a resolved key may
// outlive the string it was made of.
const char* kept_pattern(std::string_view pattern) {
  static EngineLock guard;
  static std::set<std::string, std::less<>> kept;
  const Hold hold(guard);
  auto found = kept.find(pattern);
  if (found == kept.end()) found = kept.emplace(pattern).first;
  return found->c_str();
}

}  // namespace

ResolvedKey resolve_output_key(const std::string& key) {
  ResolvedKey resolved;
  resolved.row = row_of_output_key(key.c_str(), resolved.digit);
  if (resolved.row == nullptr) {
    // "+PATTERN", "l@Zone", "l3@Zone" and "+PATTERN@Zone": the zone after
    // the last "@" where it names one.
    std::string_view base = key;
    const std::size_t at = last_place_of(key, '@');
    if (at != std::string::npos && at > 0) {
      if (const TimeZone* zone = find_time_zone(std::string_view(key).substr(at + 1)); zone != nullptr) {
        resolved.zone = zone;
        base = std::string_view(key).substr(0, at);
      }
    }
    if (!base.empty() && base[0] == '+') {
      resolved.row = pattern_row();
      resolved.pattern = kept_pattern(base.substr(1));
    } else if (resolved.zone != nullptr) {
      resolved.row = row_of_output_key(std::string(base).c_str(), resolved.digit);
      if (resolved.row != nullptr && !resolved.row->takes_zone) resolved.row = nullptr;
    }
  }
  resolved.sets_digits = resolved.row != nullptr;
  if (resolved.row == nullptr) {
    resolved.row = row_keyed_by(key[0]);
    resolved.zone = nullptr;
  }
  // What its writing sets first: the digits of a second in place, another
  // row's digit by the row, and for a row of local time the key's zone or,
  // for a key without one, local time's own.
  if (resolved.sets_digits && resolved.row->set_digit == second_digits) {
    resolved.sets |= ResolvedKey::sets_second_digits;
  } else if (resolved.sets_digits && resolved.row->set_digit != nullptr) {
    resolved.sets |= ResolvedKey::sets_by_row;
  }
  if (resolved.row != nullptr && resolved.row->takes_zone) resolved.sets |= ResolvedKey::sets_zone;
  return resolved;
}

std::vector<ResolvedKey> resolve_output_keys(const std::vector<std::string>& output_keys) {
  std::vector<ResolvedKey> keys;
  keys.reserve(output_keys.size());
  for (const std::string& key : output_keys) {
    ResolvedKey resolved = resolve_output_key(key);
    // A text that begins with an earlier key's copies it: the nearest
    // earlier key of the row it extends, where no other copied key stands
    // between (one text is kept at a time).
    if (resolved.row != nullptr && resolved.row->extend != nullptr) {
      for (std::size_t i = keys.size(); i > 0; --i) {
        ResolvedKey& before = keys[i - 1];
        if (before.row != nullptr && before.copying != ResolvedKey::copies &&
            std::strcmp(before.row->key, resolved.row->extends_key) == 0) {
          before.copying = ResolvedKey::copied;
          resolved.copying = ResolvedKey::copies;
          break;
        }
        if (before.copying == ResolvedKey::copied) break;
      }
    }
    keys.push_back(resolved);
  }
  return keys;
}

std::vector<std::string> split_output_keys(std::string_view keys) {
  std::vector<std::string> split;
  for (std::size_t start = 0;;) {
    const bool pattern = start < keys.size() && keys[start] == '+';
    const std::size_t comma = pattern ? keys.size() : std::min(keys.find(',', start), keys.size());
    split.emplace_back(keys.substr(start, comma - start));
    if (comma == keys.size()) return split;
    start = comma + 1;
  }
}

char* write_resolved_key_into(const ResolvedKey& key, const Instant& instant, char* out,
                              const char*& message) {
  apply_resolved(key);
  message = nullptr;
  return put_by_row(key.row, instant, out, message);
}

char* convert_timestamp_into(std::string_view text, const ResolvedKey& key, char* out,
                             const char*& message, const Notation* numbers) {
  const std::string input(without_surrounding_blanks(text));
  message = unrecognised_message;
  if (input.empty() || input.find('\0') != std::string::npos) return nullptr;
  apply_resolved(key);
  Instant instant;
  if (!read_timestamp_text(input.c_str(), input.size(), instant, message, numbers)) {
    if (numbers == nullptr && is_number_alone(input.c_str(), input.size())) message = number_alone_message_in_sql;
    return nullptr;
  }
  return put_by_row(key.row, instant, out, message);
}

bool is_range_message(const char* message) {
  const std::string_view said(message != nullptr ? message : "");
  if (said == out_of_range_message || said.ends_with(" is out of range.")) return true;
  for (const Notation* row = notations; row->key != nullptr; ++row) {
    if (row->beyond != nullptr && said == row->beyond) return true;
  }
  return false;
}

namespace {

// convert_resolved_keys_into's body, for it and for convert_keys_into in
// this file (where a shared library's build may not inline the public
// function, which another library could replace).
[[gnu::always_inline]] inline char* resolved_keys_into(const char* input, std::size_t length,
                                                       const std::vector<ResolvedKey>& keys,
                                                       char* out, const char*& message,
                                                       const Notation* numbers) {
  // The keys as two pointers held apart from out, which the compiler must
  // otherwise take for a writer of the vector's own.
  const ResolvedKey* key = keys.data();
  const ResolvedKey* const last = key + keys.size();
  if (key == last) return out;
  // Each key's digits set before it writes, as convert_keys_into sets them;
  // the first key's before the text is read, which a stardate's digits may
  // weigh.
  apply_resolved(*key);
  Instant instant;
  if (!read_sized_input(input, length, instant, message, numbers)) return nullptr;
  // The text that a later key copies, once written.
  const char* kept = nullptr;
  std::size_t kept_length = 0;
  for (;;) {
    if (key->copying == ResolvedKey::copies_nothing) [[likely]] {
      if ((out = put_by_row(key->row, instant, out, message)) == nullptr) return nullptr;
    } else if (key->copying == ResolvedKey::copies) {
      out = key->row->extend(instant, kept, kept_length, out);
    } else {
      char* const start = out;
      if ((out = put_by_row(key->row, instant, out, message)) == nullptr) return nullptr;
      kept = start;
      kept_length = static_cast<std::size_t>(out - start);
    }
    if (++key == last) return out;
    apply_resolved(*key);
    *out++ = '\t';
  }
}

}  // namespace

// Inlined into a batch's loop of lines by link-time optimisation, as the
// one key's conversion is; callers without it call it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
[[gnu::always_inline]] char* convert_resolved_keys_into(const char* input, std::size_t length,
                                                        const std::vector<ResolvedKey>& keys,
                                                        char* out, const char*& message,
                                                        const Notation* numbers) {
  return resolved_keys_into(input, length, keys, out, message, numbers);
}
#pragma GCC diagnostic pop

char* convert_keys_into(const char* input, std::size_t length,
                        const std::vector<std::string>& output_keys, char* out,
                        const char*& message, const Notation* numbers) {
  return resolved_keys_into(input, length, resolve_output_keys(output_keys), out, message, numbers);
}

}  // namespace tessarin
