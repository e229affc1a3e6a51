#include "tessarin/scan.hpp"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

#include "notation_index.hpp"
#include "tessarin/calendar_text.hpp"
#include "tessarin/http_date.hpp"

namespace tessarin {

namespace {

// Whether line[at] stands inside a number or a date: after a point, a
// comma, a hyphen or a colon after a digit ("1.2.3", "2026-12-24").
[[gnu::always_inline]] inline bool is_inside_number(const char* line, std::size_t at) {
  if (at < 2) return false;
  const char before = line[at - 1];
  return (before == '.' || before == ',' || before == '-' || before == ':') &&
         is_decimal_digit(line[at - 2]);
}

// Whether a timestamp may begin at line[at], a character that some
// notation's texts begin with and no letter or digit follows: at a
// boundary, and for the characters that begin few texts, as what follows
// tells.
bool may_begin_at(const char* line, std::size_t length, std::size_t at) {
  if (is_inside_number(line, at)) return false;
  const char c = line[at];
  // A sign before its digits ("-0044-03-15"), a stardate's issue
  // ("[19]7340"), ASP.NET's "/Date(".
  if (c == '+' || c == '-') return at + 1 < length && is_decimal_digit(line[at + 1]);
  if (c == '[') {
    std::size_t p = at + 1;
    if (p < length && line[p] == '-') ++p;
    const std::size_t digits = p;
    while (p < length && is_decimal_digit(line[p])) ++p;
    return p != digits && p + 1 < length && line[p] == ']' && is_decimal_digit(line[p + 1]);
  }
  if (c == '/') return length - at > 6 && std::memcmp(line + at, "/Date(", 6) == 0;
  // "U" begins a Unix count's digits, or RFC 9562's "urn:uuid:", not a word.
  if ((c == 'U' || c == 'u') && at + 1 < length) {
    const char next = line[at + 1];
    if (!is_decimal_digit(next) && next != '-' && (next | 0x20) != 'r') return false;
  }
  return true;
}

// Whether line[at] begins a header's name before its date, "Date:" or
// "date:" and more: it is kept as it is, the date found after it.
inline bool is_header_name(const char* line, std::size_t length, std::size_t at) {
  return length - at > 5 && (line[at] | 0x20) == 'd' && std::memcmp(line + at + 1, "ate:", 4) == 0;
}

// What the search knows of a character: CharacterClass's bits.
[[gnu::always_inline]] inline unsigned class_of(char c) {
  return character_classes.of[static_cast<unsigned char>(c)];
}

// Eight characters at once, a bit for each: the high bit of its byte.
// Every sum below stays within its byte (each byte is first made less
// than 0x80), so no byte carries into the next.
constexpr U64 each_byte = 0x0101010101010101;
constexpr U64 high_bits = 0x8080808080808080;

[[gnu::always_inline]] inline U64 eight_at(const char* at) {
  U64 bytes;
  std::memcpy(&bytes, at, sizeof bytes);
  if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap64(bytes);
  return bytes;
}

// The bytes at from, up to eight of them (the rest 0), as eight_at.
[[gnu::always_inline]] inline U64 eight_at_most(const char* from, std::size_t available) {
  if (available >= 8) return eight_at(from);
  char bytes[8] = {};
  std::memcpy(bytes, from, available);
  return eight_at(bytes);
}

// Of bytes each below 0x80, those at least low.
constexpr U64 at_least(U64 seven_bits, unsigned char low) {
  return (seven_bits + (0x80 - low) * each_byte) & high_bits;
}

constexpr U64 letters_of(U64 bytes) {
  const U64 lower = (bytes | 0x20 * each_byte) & 0x7f * each_byte;
  return at_least(lower, 'a') & ~at_least(lower, 'z' + 1) & ~bytes & high_bits;
}

constexpr U64 digits_of(U64 bytes) {
  const U64 seven = bytes & 0x7f * each_byte;
  return at_least(seven, '0') & ~at_least(seven, '9' + 1) & ~bytes & high_bits;
}

static_assert(letters_of(0x7b7a615b5a41402f) == 0x0080800080800000);  // "/@AZ[az{"
static_assert(letters_of(0xe1c1dac1ffe0c0ba) == 0);                  // the same with the high bit
static_assert(digits_of(0x3a39302fb0b9ff00) == 0x0080800000000000);  // "\0\xff\xb9\xb0/09:"

// The first place in [at, limit) whose character has no bit of the class
// (ascii_letter, ascii_digit or letter_or_digit), or limit; eight
// characters a step where eight remain.
template <unsigned bit>
[[gnu::always_inline]] inline std::size_t end_of_class(const char* line, std::size_t at,
                                                       std::size_t limit) {
  while (limit - at >= 8) {
    const U64 bytes = eight_at(line + at);
    const U64 in_class = bit == ascii_letter  ? letters_of(bytes)
                         : bit == ascii_digit ? digits_of(bytes)
                                              : letters_of(bytes) | digits_of(bytes);
    const U64 others = ~in_class & high_bits;
    if (others != 0) return at + static_cast<std::size_t>(std::countr_zero(others)) / 8;
    at += 8;
  }
  while (at < limit && (class_of(line[at]) & bit) != 0) ++at;
  return at;
}

// Whether the word of letters line[at, at + letters) is passed, a word of
// the line: the words that notations' texts begin with are a date's
// ("Thu", "Dec"), one that digits follow ("U1798084862", "excel1904:"), a
// name before ":" or "(" that a row of the table names ("filetime:",
// "ObjectId(", "urn:uuid:"), one before "-" (a UUID's "deadbeef-"), short
// ones before blanks and a digit ("JD 2461033.5", "MJD -51"), and an
// identifier's letters and digits of its length. Any other ("Started",
// "Session 42", "java:42", "bar(") is a word of the line.
//
// letters is the word's length, after the character after it ('\0' at the
// line's end), and first the word's first bytes from its lowest (three at
// least where letters >= 3).
[[gnu::always_inline]] inline bool is_word_passed(const char* line, std::size_t length,
                                                  std::size_t at, std::size_t letters, char after,
                                                  U64 first) {
  // A digit or '-' after the letters: all below 64.
  constexpr U64 going_on = [] {
    U64 bits = 0;
    for (const char c : {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '-'}) {
      bits |= U64{1} << c;
    }
    return bits;
  }();
  const auto after_byte = static_cast<unsigned char>(after);
  if (after_byte < 64 && ((going_on >> after_byte) & 1) != 0) return false;
  if ((after == ':' || after == '(') && is_opening_word(line + at, letters, after)) return false;
  if (letters <= 3 && after == ' ') {
    std::size_t next = at + letters + 1;
    while (next < length && line[next] == ' ') ++next;
    if (next < length && (line[next] == '+' || line[next] == '-')) ++next;  // "MJD -51"
    if (next < length && is_decimal_digit(line[next])) return false;
  }
  if (letters >= 3 && letters <= 9 && may_be_date_word(first) &&
      is_date_word(line + at, line + at + letters)) {
    return false;
  }
  const U64 lengths = identifiers_of_first.lengths[static_cast<unsigned char>(line[at])];
  return letters >= 64 || ((lengths >> letters) & 1) == 0;
}

// Where the search goes on after a place at which no text begins: past the
// word or number there and the character after it (no text begins inside
// a word, nor just after one), or past its one character.
[[gnu::always_inline]] inline std::size_t after_place(const char* line, std::size_t length,
                                                      std::size_t at) {
  if ((class_of(line[at]) & letter_or_digit) == 0) return at + 1;
  return end_of_class<letter_or_digit>(line, at + 1, length) + 1;
}

// What a character is to a text that may end before it: nothing, an end
// (a blank, or a character that closes or parts what stood before it), an
// end only as it is followed (a comma not before a digit, a label's colon),
// or a break that no text goes past (NUL, CR, LF).
enum EndKind : unsigned char { goes_on = 0, ends = 1, ends_as_followed = 2, breaks = 3 };
constexpr struct EndCharacters {
  EndKind kind[256] = {};
  constexpr EndCharacters() {
    for (const char c : {' ', '\t', ';', '|', ')', ']', '}', '>', '"', '\''}) {
      kind[static_cast<unsigned char>(c)] = ends;
    }
    for (const char c : {'\0', '\r', '\n'}) kind[static_cast<unsigned char>(c)] = breaks;
    kind[static_cast<unsigned char>(',')] = ends_as_followed;
    kind[static_cast<unsigned char>(':')] = ends_as_followed;
  }
} end_characters;

// Whether line[at], of ends_as_followed, ends a text as it is followed: a
// comma not before a digit ("04:01:02,345" goes on), a colon before a
// blank or the line's end ("... 2027: message" ends).
[[gnu::always_inline]] inline bool ends_as_followed_at(const char* line, std::size_t length,
                                                       std::size_t at) {
  const char next = at + 1 < length ? line[at + 1] : '\0';
  return line[at] == ',' ? !is_decimal_digit(next)
                         : at + 1 == length || next == ' ' || next == '\t';
}

// The first place in [at, most] where a text may end before line[place]
// (the line's end is one), or most + 1 where none is; most <= length.
std::size_t next_end(const char* line, std::size_t length, std::size_t at, std::size_t most) {
  const auto kind_at = [line](std::size_t place) {
    return end_characters.kind[static_cast<unsigned char>(line[place])];
  };
  for (;; ++at) {
    while (at < most && most - at >= 4 &&
           (kind_at(at) | kind_at(at + 1) | kind_at(at + 2) | kind_at(at + 3)) == goes_on) {
      at += 4;
    }
    while (at < most && kind_at(at) == goes_on) ++at;
    if (at >= length) return at;
    const EndKind kind = end_characters.kind[static_cast<unsigned char>(line[at])];
    if (kind == ends || kind == breaks) return at;
    if (kind == ends_as_followed && ends_as_followed_at(line, length, at)) return at;
    if (at >= most) return most + 1;
  }
}

// Whether the word from line[at] on may go on a timestamp that stands
// before it: a number, a sign, an opening bracket, an abbreviation of
// capitals ("CET", "PM"), "GMT+0100", Go's "m=+0.00028". Only such words
// are offered to the readers as more of a text they took or did not know:
// a word of the line's own ("WARNING", "vm") ends the search there.
[[gnu::always_inline]] inline bool may_go_on(const char* line, std::size_t length,
                                             std::size_t at) {
  while (at < length && (line[at] == ' ' || line[at] == '\t')) ++at;
  if (at == length) return false;
  const char c = line[at];
  if ((class_of(c) & ascii_digit) != 0) return true;
  const char next = at + 1 < length ? line[at + 1] : '\0';
  if (c == '(' || ((c == '+' || c == '-') && is_decimal_digit(next))) return true;
  // A zone or annotation in brackets: "[Europe/Berlin]", "[+01:00]".
  if (c == '[') return is_ascii_letter(next) || next == '+' || next == '-' || next == '!';
  if (c == 'm' && next == '=') return true;
  // A month's or a weekday's abbreviation: "24 Dec 2026", "Thu Dec 24".
  if (is_ascii_letter(next) && at + 2 < length && is_ascii_letter(line[at + 2]) &&
      (at + 3 == length || !is_ascii_alnum(line[at + 3]))) {
    return true;
  }
  if (c < 'A' || c > 'Z') return false;
  std::size_t capitals = 1;
  while (at + capitals < length && line[at + capitals] >= 'A' && line[at + capitals] <= 'Z') {
    ++capitals;
  }
  const std::size_t after = at + capitals;
  return capitals <= 5 && (after == length || !is_ascii_alnum(line[after]) || capitals == 3);
}

// Copies the size characters at from (1 to longest_found_timestamp) to
// to, in moves of a fixed size: two that overlap where they are fewer than
// twice its size, so no character outside them is read.
[[gnu::always_inline]] inline void copy_text(char* to, const char* from, std::size_t size) {
  const auto move = [to, from](std::size_t at, auto bytes) {
    std::memcpy(to + at, from + at, bytes);
  };
  if (size >= 16) {
    for (std::size_t at = 0; at + 16 < size; at += 16) move(at, std::integral_constant<std::size_t, 16>{});
    move(size - 16, std::integral_constant<std::size_t, 16>{});
  } else if (size >= 8) {
    move(0, std::integral_constant<std::size_t, 8>{});
    move(size - 8, std::integral_constant<std::size_t, 8>{});
  } else if (size >= 4) {
    move(0, std::integral_constant<std::size_t, 4>{});
    move(size - 4, std::integral_constant<std::size_t, 4>{});
  } else {
    for (std::size_t at = 0; at < size; ++at) to[at] = from[at];
  }
}

// Whether a number alone, size digits before line[end] (the line's end
// where end is length), begins no text: no count given, none of lengths
// (those that readers take digits alone in), and an end after it that no
// word of a timestamp follows ("systemd[1]:", "Session 42 of").
[[gnu::always_inline]] inline bool passes_number_alone(const char* line, std::size_t length,
                                                       std::size_t end, std::size_t size,
                                                       U64 lengths) {
  const EndKind kind =
      end < length ? end_characters.kind[static_cast<unsigned char>(line[end])] : breaks;
  return (kind == ends || kind == breaks) && !claims_digit_run(lengths, size) &&
         (kind == breaks || !may_go_on(line, length, end));
}

// The readers asked at most this often for the texts of one place.
constexpr int most_texts_of_a_place = 12;

// What the readers say of a text.
enum class Answer { taken, refused, unknown };

// What the readers say of the text line[start, end); found and instant
// filled where it is taken (read, or of a valid form but out of range).
[[gnu::always_inline]] inline Answer ask_readers(const char* line, std::size_t start,
                                                std::size_t end, const Notation* numbers,
                                                FoundTimestamp& found, Instant& instant) {
  char text[longest_found_timestamp + 1];
  const std::size_t size = end - start;  // [1, longest_found_timestamp]
  copy_text(text, line + start, size);
  text[size] = '\0';
  const char* message = nullptr;
  Instant read_instant;
  const bool read = read_timestamp_text(text, size, read_instant, message, numbers);
  if (read || message == out_of_range_message) {
    found = {start, size, read ? nullptr : message};
    if (read) instant = read_instant;
    return Answer::taken;
  }
  return message == unrecognised_message ? Answer::unknown : Answer::refused;
}

// The texts that begin at one place of a line, offered to the readers.
class Place {
 public:
  Place(const char* line, std::size_t length, std::size_t start, const Notation* numbers)
      : line_(line), length_(length), start_(start), numbers_(numbers),
        most_(length - start < longest_found_timestamp ? length
                                                       : start + longest_found_timestamp),
        first_(static_cast<unsigned char>(line[start])) {
    digits_end_ = start;
    while (digits_end_ < most_ && is_decimal_digit(line[digits_end_])) ++digits_end_;
    first_digit_ = digits_end_ > start ? start : start + 1;
    number_end_ = digits_end_;
    if (digits_end_ > start && digits_end_ + 1 < most_ && line[digits_end_] == '.' &&
        is_decimal_digit(line[digits_end_ + 1])) {
      number_end_ = digits_end_ + 1;
      while (number_end_ < most_ && is_decimal_digit(line[number_end_])) ++number_end_;
    }
    // A stardate's issue goes on past its bracket: "[-19]7340.5".
    if (line[start] == '[') {
      first_end_ = start + 1;
      while (line[first_end_] != ']') ++first_end_;  // may_begin_at saw it
      first_end_ += 2;
    }
    if (is_ascii_letter(line[start])) {
      std::size_t word_end = start + 1;
      while (word_end < most_ && is_ascii_letter(line[word_end])) ++word_end;
      begins_with_date_word_ = is_date_word(line + start, line + word_end);
    }
  }

  // Whether no text goes past the end before line[end]: a NUL or a line break.
  bool breaks_at(std::size_t end) const {
    return end < length_ && end_characters.kind[static_cast<unsigned char>(line_[end])] == breaks;
  }

  // Whether the words after the end may go on a timestamp before it.
  bool goes_on(std::size_t end) const { return !breaks_at(end) && may_go_on(line_, length_, end); }

  std::size_t start() const { return start_; }

  // Moves end (start() for the first) to the end of the next text that the
  // readers are offered; false where there is none: past a break, beyond
  // the longest text, or where a text that no reader is offered ends before
  // words that go on no timestamp.
  bool next_offered(std::size_t& end) {
    for (end = next_end(line_, length_, std::max(end + 1, first_end_), most_); end <= most_;
         end = next_end(line_, length_, end + 1, most_)) {
      const std::size_t size = end - start_;
      // Quotes and brackets around a timestamp are kept: its inside is found.
      const char last = line_[end - 1];
      if (size >= 2 && ((first_ == '"' && last == '"') || (first_ == '[' && last == ']'))) {
        if (breaks_at(end)) return false;
        continue;
      }
      // A number alone ("42", "1.1") is no timestamp without a count for
      // it, but for digits of the lengths of the identifiers written in
      // them; and a text with no digit is none but an identifier's (a word
      // of the line: "Started").
      while (first_digit_ < end && !is_decimal_digit(line_[first_digit_])) ++first_digit_;
      const bool no_digit = first_digit_ >= end;
      const bool number_alone =
          numbers_ == nullptr && end <= number_end_ &&
          (end > digits_end_ || size >= 64 ||
           ((identifiers_after_digits.lengths[0] >> size) & 1) == 0);
      if (number_alone ||
          (no_digit && (size >= 64 || ((identifiers_of_first.lengths[first_] >> size) & 1) == 0))) {
        // A date's first word ("Fri", "Thu Dec") goes on to its digits.
        if (!(no_digit && begins_with_date_word_) && !goes_on(end)) return false;
        continue;
      }
      return true;
    }
    return false;
  }

  // What the readers say of the text that ends before line[end]; found and
  // instant filled where it is taken (read, or of a valid form but out of
  // range).
  Answer ask(std::size_t end, FoundTimestamp& found, Instant& instant) const {
    return ask_readers(line_, start_, end, numbers_, found, instant);
  }

 private:
  const char* line_;
  std::size_t length_, start_;
  const Notation* numbers_;
  std::size_t most_;  // no text ends after line[most_]
  unsigned char first_;
  std::size_t digits_end_;   // of the digits that begin the texts
  std::size_t number_end_;   // of those digits and a part after a point
  std::size_t first_digit_;  // of the texts, looked for no further than the ends offered
  std::size_t first_end_ = 0;  // no text ends before it
  bool begins_with_date_word_ = false;
};

// The longest text that the readers take at start, into found and instant.
// The texts offered are those that end where the words after them may go on
// a timestamp, and the first that does not: from the longest down, the
// first taken wins. Where the last of them is refused, more of it may be
// right: the texts after it are offered from the shortest on, going on past
// each that is refused or followed by words that may go on, and the longest
// taken wins.
bool take_longest(Place& place, FoundTimestamp& found, Instant& instant) {
  std::size_t ends[most_texts_of_a_place];
  int count = 0;
  std::size_t end = place.start();
  for (bool more = place.next_offered(end); more; more = place.next_offered(end)) {
    ends[count++] = end;
    if (count == most_texts_of_a_place || !place.goes_on(end)) break;
  }
  for (int i = count - 1; i >= 0; --i) {
    const Answer answer = place.ask(ends[i], found, instant);
    if (answer == Answer::taken) return true;
    if (i != count - 1 || answer != Answer::refused || place.breaks_at(ends[i])) continue;
    bool taken = false;
    end = ends[i];
    for (int asked = count; asked < most_texts_of_a_place && place.next_offered(end); ++asked) {
      const Answer further = place.ask(end, found, instant);
      taken = taken || further == Answer::taken;
      if (place.breaks_at(end) || (further != Answer::refused && !place.goes_on(end))) break;
    }
    if (taken) return true;
  }
  return false;
}

}  // namespace

namespace {

// What the search makes of line[at], a letter or digit that follows no
// letter or digit, or a character that begins texts: a place, where the
// texts that begin are offered to the readers, or where the search goes
// on, no text beginning at line[at].
struct Judged {
  bool place;
  std::size_t next;  // where no text begins at line[at]
};
[[gnu::noinline]] Judged judge(const char* line, std::size_t length, std::size_t at,
                               const Notation* numbers) {
  const unsigned here = class_of(line[at]);
  if ((here & begins_texts) == 0) {
    return {false, after_place(line, length, at)};
  }
  if ((here & ascii_letter) != 0) {
    // The word's letters, in one load where eight characters remain.
    std::size_t letters;
    char after;
    U64 first;
    if (length - at >= 8) {
      first = eight_at(line + at);
      const U64 others = ~letters_of(first) & high_bits;
      letters = others != 0 ? static_cast<std::size_t>(std::countr_zero(others)) / 8
                            : end_of_class<ascii_letter>(line, at + 8, length) - at;
      after = letters < 8 ? static_cast<char>(first >> (8 * letters))
              : at + letters < length ? line[at + letters]
                                      : '\0';
    } else {
      letters = end_of_class<ascii_letter>(line, at + 1, length) - at;
      after = at + letters < length ? line[at + letters] : '\0';
      first = 0;
      for (std::size_t i = 0; i < 3 && i < letters; ++i) {
        first |= U64{static_cast<unsigned char>(line[at + i])} << (8 * i);
      }
    }
    if (is_word_passed(line, length, at, letters, after, first)) {
      return {false, at + letters + 1};
    }
  }
  if ((here & ascii_digit) == 0) {
    if (!may_begin_at(line, length, at) || is_header_name(line, length, at)) {
      return {false, after_place(line, length, at)};
    }
    return {true, at};
  }
  if (is_inside_number(line, at)) {
    return {false, after_place(line, length, at)};
  }
  // A number alone before an end that no word of a timestamp follows
  // ("systemd[1]:", "Session 42 of", "HTTP/1.1\""): no count without one
  // given, and no identifier of its digits' length, so no text begins
  // here. As the texts of the place would say, without making them.
  if (numbers == nullptr) {
    std::size_t end = end_of_class<ascii_digit>(line, at + 1, length);
    // Every text here is the digits alone or goes on with the character
    // after them: where the readers take neither with so many digits
    // ("127.0.0.1", "200 612": a year has no three digits before ".", a
    // day none before " "), none begins here.
    const unsigned char after = end < length ? static_cast<unsigned char>(line[end]) : 0;
    if (!claims_digit_run(digit_runs_claimed.lengths[0], end - at) &&
        (end_characters.kind[after] == breaks ||
         !claims_digit_run(digit_runs_claimed.lengths[after], end - at))) {
      return {false, (class_of(static_cast<char>(after)) & letter_or_digit) == 0
                         ? end + 1
                         : after_place(line, length, end)};
    }
    // Of the lengths that readers take digits alone in, but for a part
    // after a point: no reader takes digits alone with one.
    U64 lengths = digit_runs_claimed.lengths[0];
    if (end < length && line[end] == '.' && length - end >= 2 && is_decimal_digit(line[end + 1]))
        [[unlikely]] {
      end = end_of_class<ascii_digit>(line, end + 2, length);
      lengths = 0;
    }
    if (passes_number_alone(line, length, end, end - at, lengths)) return {false, end + 1};
  }
  return {true, at};
}

// The walk between places, as a table of states: for each state (what the
// characters before tell) and byte, the next state, or an event, a
// character at which a word, number or mark that may begin a text is
// judged. The walk passes only what judge() would pass, as it would pass
// it: words of letters that begin no text (not a month's or weekday's
// first three letters, fewer than any identifier's, and a character after
// them that goes on no timestamp, nor blanks and a digit after a short
// word), numbers whose digits no reader takes before the character after
// them (without a count for numbers alone), a word or a number's later
// part that no text begins in (its letters and digits and the character
// after them), a header's name with its colon ("Date:"), marks that their
// readers' texts do not go on from ('+' or '-' but before a digit, '['
// but before a digit or '-', '/' but before "Date(", '{' but before a
// hexadecimal digit or "\"$", '<' but before "t:"), and characters that
// begin none. Any other word, number or mark that may begin a text is an
// event: the walk is built from the table's classes, keys and lengths, and
// a test holds it to a place at every character (find_timestamp_by_texts).
namespace walk {

// The states that every walk has; the digits' and words' states follow.
enum : std::uint8_t {
  between,          // after a character that is no letter or digit
  short_blanks,     // after a short word's blanks ("JD 2461033.5")
  short_sign,       // after them and a sign ("MJD -51")
  after_separator,  // after a point, comma, hyphen or colon after a digit
  after_sign,       // after a '+' or '-' that begins texts
  after_bracket,    // after a '[' that begins texts
  after_slash,      // after a '/' that begins texts
  other_letters,    // in a word that no text begins with, at a letter
  other_digits,     // in such a word, at a digit
  later_letters,    // in a number's later part, at a letter
  later_digits,     // in a number's later part, at a digit
  after_brackets,   // after "[", digits and "]", the digits passed as a number
  after_brace,      // after a '{' that begins texts: a UUID's, {"$oid": ...}
  after_brace_quote,
  after_angle,      // after a '<' that begins texts: "<t:1798084862:R>"
  angle_t,          // after "<t", as after a word's "t"
  header_da,        // after a word's "Da" or "da" ("Date:", a header's name)
  header_dat,
  header_date,
  // After a number that a reader takes before blanks (a day: "24 Dec"),
  // and its blanks: whether the word after them goes on a timestamp, as
  // may_go_on() tells it, a character at a time.
  number_blanks,
  number_sign,       // "42 -"
  number_bracket,    // "42 ["
  number_m,          // "42 m"
  number_other,      // "42 " and a character that goes on nothing alone
  number_letter,     // ... and a letter after it
  number_letters,    // ... and two
  number_capitals,   // "42 C": then number_capitals + n - 1 after n capitals, to 5
  first_digits = number_capitals + 5,  // then: after n digits that begin a word, n to most_digits
};
constexpr std::size_t most_digits = 15;  // a longer number is judged
// Then: after "[" and n digits (a stardate's issue, "[19]7340.5").
constexpr std::size_t first_bracketed_digits = first_digits + most_digits;
constexpr std::uint8_t first_word_state = first_bracketed_digits + most_digits;
// A row's entries are a state * 256 in 16 bits: 256 states at most.
constexpr std::size_t most_states = 256;
constexpr std::size_t number_contexts = first_digits - number_blanks;

// What raised an event; its state is the last ones', in this order.
enum Event : unsigned {
  here,          // at the character that begins the word, number or mark
  before,        // at the one after the mark
  two_before,    // at the second after it
  in_word,       // in a word of letters, or just after it
  after_blanks,  // at a number after a short word's blanks (and sign)
  after_digits,  // just after a number's digits, or at its last
  bracketed,     // at a stardate's issue or the "]" or digit after it
  goes_on,       // in the word after a number's blanks, which goes on a timestamp
  goes_on_not,   // in that word, which goes on none: the number is passed
  events
};
constexpr unsigned first_event = most_states - events;

constexpr bool is_separator(unsigned char c) {
  return c == '.' || c == ',' || c == '-' || c == ':';
}

// The table of one walk: each entry the next state's row, state * 256;
// for the states after a number's blanks, which of number_blanks to
// first_digits - 1 they judge the word as (0 for the others).
struct Automaton {
  std::uint16_t next[most_states * 256];
  std::uint8_t number_context[most_states];
};

// Fills automaton from the character classes, the date words' keys, the
// identifiers' lengths and the digits that the readers take; counting: a
// number alone is a count (--from), so every number is judged.
void build(Automaton& automaton, bool counting) {
  const auto row = [&automaton](std::size_t state) { return automaton.next + state * 256; };
  const auto to = [](std::size_t state) { return static_cast<std::uint16_t>(state * 256); };
  const auto event = [&to](Event e) { return to(first_event + e); };
  // The fewest letters of an identifier that a letter begins.
  std::size_t fewest_letters = 64;
  for (std::size_t c = 0; c < 256; ++c) {
    if ((character_classes.of[c] & (begins_texts | ascii_letter)) != (begins_texts | ascii_letter)) {
      continue;
    }
    const U64 lengths = identifiers_of_first.lengths[c] & ~U64{1};
    if (lengths != 0) {
      fewest_letters =
          std::min(fewest_letters, static_cast<std::size_t>(std::countr_zero(lengths)));
    }
  }
  // The date words' keys (folded letters, the first lowest): their first
  // one, two and three letters, each letter a digit of base 27 (0 for none).
  constexpr std::size_t no_prefix = 27 * 27 * 27;
  const auto prefix_index = [](std::uint32_t prefix, std::size_t letters) {
    std::size_t index = 0;
    for (std::size_t i = letters; i > 0; --i) {
      const std::uint32_t letter = (prefix >> (8 * (i - 1))) & 0xFF;
      if (letter < 'a' || letter > 'z') return no_prefix;
      index = index * 27 + (letter - 'a' + 1);
    }
    return index;
  };
  std::uint64_t key_prefixes[no_prefix / 64 + 1] = {};
  for (const std::uint32_t key : date_word_keys.slot) {
    for (std::size_t letters = 1; key != 0 && letters <= 3; ++letters) {
      const std::size_t index = prefix_index(key, letters);
      if (index != no_prefix) key_prefixes[index / 64] |= U64{1} << (index % 64);
    }
  }
  const auto begins_a_key = [&](std::uint32_t prefix, std::size_t letters) {
    const std::size_t index = prefix_index(prefix, letters);
    return index != no_prefix && ((key_prefixes[index / 64] >> (index % 64)) & 1) != 0;
  };
  // The words' states: by their letters so far (up to the fewest), and for
  // up to two letters the date words' keys that they begin; made as they
  // are reached.
  std::size_t count = first_word_state;
  struct WordState {
    std::size_t letters;
    std::uint32_t prefix;  // 0: no key's
  } words[most_states] = {};
  std::uint16_t passed_words[64] = {};  // by their letters, those that begin no key
  const auto word_state = [&](std::size_t letters, std::uint32_t prefix) {
    if (prefix == 0 && passed_words[letters] != 0) return passed_words[letters];
    for (std::size_t s = first_word_state; s < count; ++s) {
      if (words[s].letters == letters && words[s].prefix == prefix) return to(s);
    }
    if (count == first_event) std::abort();  // more states than the table holds
    words[count] = {letters, prefix};
    if (prefix == 0) passed_words[letters] = to(count);
    return to(count++);
  };
  // After a letter that makes letters: a word's state, or an event.
  const auto after_letter = [&](std::size_t letters, std::uint32_t prefix) {
    if (letters >= fewest_letters) return event(in_word);
    if (prefix != 0 && begins_a_key(prefix, letters)) {
      if (letters == 3) return event(in_word);  // a month's or weekday's first three
      return word_state(letters, prefix);
    }
    return word_state(letters, 0);
  };
  std::uint16_t* const gap = row(between);
  for (std::size_t c = 0; c < 256; ++c) {
    const unsigned cls = character_classes.of[c];
    const auto ch = static_cast<char>(c);
    if ((cls & ascii_digit) != 0) {
      gap[c] = counting ? event(here) : to(first_digits);
    } else if ((cls & ascii_letter) != 0) {
      gap[c] = (cls & begins_texts) == 0 ? to(other_letters)
                                         : after_letter(1, static_cast<std::uint32_t>(c | 0x20));
    } else if ((cls & begins_texts) != 0) {
      gap[c] = ch == '+' || ch == '-' ? to(after_sign)
               : ch == '['            ? to(after_bracket)
               : ch == '/'            ? to(after_slash)
               : ch == '{'            ? to(after_brace)
               : ch == '<'            ? to(after_angle)
                                      : event(here);
    } else {
      gap[c] = to(between);
    }
  }
  // A row that is another's (of, that row's entry) but for some bytes;
  // between's most often.
  const auto copy_row = [&row](std::size_t state, std::uint16_t of) {
    std::memcpy(row(state), row(of / 256), 256 * sizeof(std::uint16_t));
    return row(state);
  };
  const auto like_between = [&](std::size_t state) { return copy_row(state, to(between)); };
  const auto digits_to = [](std::uint16_t* in, std::uint16_t next) {
    for (unsigned char d = '0'; d <= '9'; ++d) in[d] = next;
  };
  std::uint16_t* r = like_between(short_blanks);
  r[static_cast<unsigned char>(' ')] = to(short_blanks);
  digits_to(r, event(after_blanks));
  digits_to(like_between(after_separator), to(later_digits));
  digits_to(like_between(after_sign), event(before));
  // A short word's sign is judged with the word, then as a sign.
  r[static_cast<unsigned char>('+')] = r[static_cast<unsigned char>('-')] = to(short_sign);
  digits_to(copy_row(short_sign, to(after_sign)), event(after_blanks));
  r = like_between(after_bracket);
  digits_to(r, counting ? event(before) : to(first_bracketed_digits));
  r[static_cast<unsigned char>('-')] = event(before);
  // "[", digits, "]" and a digit begin a stardate: judged from its "[".
  // Else what the digits do as a number without the bracket.
  digits_to(like_between(after_brackets), event(bracketed));
  like_between(after_slash)[static_cast<unsigned char>('D')] = event(before);
  // A braced UUID's first hexadecimal digit, or {"$oid": an ObjectId's.
  r = like_between(after_brace);
  for (const char* hex = "0123456789abcdefABCDEF"; *hex != '\0'; ++hex) {
    r[static_cast<unsigned char>(*hex)] = event(before);
  }
  r[static_cast<unsigned char>('"')] = to(after_brace_quote);
  like_between(after_brace_quote)[static_cast<unsigned char>('$')] = event(two_before);
  like_between(after_angle)[static_cast<unsigned char>('t')] = to(angle_t);
  // A word passed whole, its letters and digits, and the character after
  // them; a part that ends in a digit before a separator leaves the next
  // part inside the number.
  const auto after_run = [&to](bool digit_last, unsigned char c) {
    return digit_last && is_separator(c) ? to(after_separator) : to(between);
  };
  for (const std::size_t letter_state : {other_letters, later_letters}) {
    const std::size_t digit_state = letter_state + 1;
    for (const std::size_t state : {letter_state, digit_state}) {
      for (std::size_t c = 0; c < 256; ++c) {
        const unsigned cls = character_classes.of[c];
        row(state)[c] = (cls & ascii_letter) != 0 ? to(letter_state)
                        : (cls & ascii_digit) != 0
                            ? to(digit_state)
                            : after_run(state == digit_state, static_cast<unsigned char>(c));
      }
    }
  }
  // A number's digits: passed with the character after them where no
  // reader takes so many before it, nor so many alone; before blanks that a
  // reader takes them before, passed where the word after the blanks goes
  // on no timestamp.
  for (std::size_t digits = 1; digits <= most_digits; ++digits) {
    const std::size_t state = first_digits + digits - 1;
    const bool alone = claims_digit_run(digit_runs_claimed.lengths[0], digits);
    for (std::size_t c = 0; c < 256; ++c) {
      const unsigned cls = character_classes.of[c];
      const bool claimed = end_characters.kind[c] != breaks &&
                           claims_digit_run(digit_runs_claimed.lengths[c], digits);
      row(state)[c] =
          (cls & ascii_digit) != 0 ? (digits == most_digits ? event(after_digits) : to(state + 1))
          : !alone && claimed && (c == ' ' || c == '\t') ? to(number_blanks)
          : alone || claimed                           ? event(after_digits)
          : (cls & ascii_letter) != 0                  ? to(other_letters)
                                                       : after_run(true, static_cast<unsigned char>(c));
    }
  }
  // The word after them, as may_go_on() judges it: a digit, "(", a sign
  // and a digit, "[" and a letter, sign or "!", "m=", any character and
  // two letters before no letter or digit, or up to five capitals before
  // no letter or digit (three before anything) go on.
  const auto is_letter = [](std::size_t c) { return is_ascii_letter(static_cast<char>(c)); };
  const auto is_capital = [](std::size_t c) { return c >= 'A' && c <= 'Z'; };
  for (std::size_t c = 0; c < 256; ++c) {
    const unsigned cls = character_classes.of[c];
    const auto ch = static_cast<char>(c);
    row(number_blanks)[c] = ch == ' ' || ch == '\t'               ? to(number_blanks)
                            : (cls & ascii_digit) != 0 || ch == '(' ? event(goes_on)
                            : ch == '+' || ch == '-'                ? to(number_sign)
                            : ch == '['                             ? to(number_bracket)
                            : ch == 'm'                             ? to(number_m)
                            : is_capital(c)                         ? to(number_capitals)
                                                                    : to(number_other);
    row(number_sign)[c] = (cls & ascii_digit) != 0 ? event(goes_on)
                          : is_letter(c)           ? to(number_letter)
                                                   : event(goes_on_not);
    row(number_bracket)[c] = is_letter(c) || ch == '+' || ch == '-' || ch == '!'
                                 ? event(goes_on)
                                 : event(goes_on_not);
    row(number_m)[c] = ch == '='       ? event(goes_on)
                       : is_letter(c)  ? to(number_letter)
                                       : event(goes_on_not);
    row(number_other)[c] = is_letter(c) ? to(number_letter) : event(goes_on_not);
    row(number_letter)[c] = is_letter(c) ? to(number_letters) : event(goes_on_not);
    row(number_letters)[c] = (cls & letter_or_digit) == 0 ? event(goes_on) : event(goes_on_not);
    for (std::size_t capitals = 1; capitals <= 5; ++capitals) {
      row(number_capitals + capitals - 1)[c] =
          is_capital(c) ? (capitals < 5 ? to(number_capitals + capitals) : event(goes_on_not))
          : capitals == 3 || (cls & letter_or_digit) == 0 ? event(goes_on)
          // Then the word's letters after "C" or "CE": two letters in all and one more.
          : is_letter(c) && capitals == 1 ? to(number_letter)
          : is_letter(c) && capitals == 2 ? to(number_letters)
                                          : event(goes_on_not);
    }
  }
  for (std::size_t digits = 1; digits <= most_digits; ++digits) {
    const std::uint16_t* const as_number = row(first_digits + digits - 1);
    std::uint16_t* const in = row(first_bracketed_digits + digits - 1);
    for (std::size_t c = 0; c < 256; ++c) {
      in[c] = (character_classes.of[c] & ascii_digit) != 0
                  ? (digits == most_digits ? event(bracketed) : to(first_bracketed_digits + digits))
              : c == ']' ? (as_number[c] >= event(here) ? event(bracketed) : to(after_brackets))
                         : as_number[c];
    }
  }
  // What ends a word: it goes on ("U1798084862", "filetime:", "ObjectId(",
  // "urn:uuid:"), a short one's blank, or the one character after it.
  std::uint16_t word_end[2][256];
  for (std::size_t c = 0; c < 256; ++c) {
    const auto ch = static_cast<char>(c);
    const bool goes_on = (character_classes.of[c] & ascii_digit) != 0 || ch == ':' || ch == '(' ||
                         ch == '-';
    word_end[0][c] = goes_on ? event(in_word) : to(between);
    word_end[1][c] = goes_on ? event(in_word) : ch == ' ' ? to(short_blanks) : to(between);
  }
  for (std::size_t state = first_word_state; state < count; ++state) {
    const WordState word = words[state];
    std::uint16_t* const in = row(state);
    std::memcpy(in, word_end[word.letters <= 3 ? 1 : 0], sizeof word_end[0]);
    for (std::size_t letter = 0; letter < 26; ++letter) {
      const std::uint32_t prefix =
          word.prefix == 0 || word.letters >= 3
              ? 0
              : word.prefix | static_cast<std::uint32_t>('a' + letter) << (8 * word.letters);
      in['a' + letter] = in['A' + letter] = after_letter(word.letters + 1, prefix);
    }
  }
  // "<t" is a word's "t" but for the ':' of "<t:"; "Date:" and "date:", a
  // header's name before its date, are passed with their ':' (a word's
  // "Da", "Dat" and "Date" as any other but for the letter after them).
  copy_row(angle_t, gap[static_cast<unsigned char>('t')])[static_cast<unsigned char>(':')] =
      event(two_before);
  const std::size_t made = count;
  if (fewest_letters > 4) {
    const std::uint16_t d = gap[static_cast<unsigned char>('d')];
    copy_row(header_da, row(d / 256)[static_cast<unsigned char>('a')])[static_cast<unsigned char>('t')] =
        to(header_dat);
    copy_row(header_dat, word_state(3, 0))[static_cast<unsigned char>('e')] = to(header_date);
    copy_row(header_date, word_state(4, 0))[static_cast<unsigned char>(':')] = to(between);
    row(d / 256)[static_cast<unsigned char>('a')] = to(header_da);
  }
  if (count != made) std::abort();  // a word's state made after the words' rows
  // The word after a number's blanks is walked twice: as may_go_on() judges
  // it, and as the walk from the number's first blank on goes (its shadow).
  // Where the word goes on no timestamp, the walk goes on in the shadow's
  // state, as it would after the number passed; where the shadow meets an
  // event first, the number's states without one raise goes_on_not, and
  // the walk starts again after the number. A state per context and shadow,
  // made as they are reached, while the table has room.
  if (gap[static_cast<unsigned char>(' ')] != to(between) ||
      gap[static_cast<unsigned char>('\t')] != to(between)) {
    std::abort();  // blanks that begin texts: the number's blanks would be a word's
  }
  for (std::size_t context = number_blanks; context < first_digits; ++context) {
    automaton.number_context[context] = static_cast<std::uint8_t>(context);
  }
  std::uint8_t shadow_of[most_states] = {};  // of each state with a context
  // The state made for a context and a shadow (0: none yet), at the
  // context's row plus the shadow's state, less number_blanks' row.
  std::uint8_t made_for[number_contexts * 256] = {};
  shadow_of[number_blanks] = between;
  made_for[between] = number_blanks;
  const auto with_shadow = [&](std::uint16_t context, std::uint16_t shadow) -> std::uint16_t {
    if (shadow >= event(here)) return context;
    std::uint8_t& state = made_for[context - to(number_blanks) + shadow / 256];
    if (state == 0) [[unlikely]] {
      if (count == first_event) return context;  // no room: as without a shadow
      state = static_cast<std::uint8_t>(count);
      shadow_of[count] = static_cast<std::uint8_t>(shadow / 256);
      automaton.number_context[count++] = static_cast<std::uint8_t>(context / 256);
    }
    return to(state);
  };
  const auto is_number_state = [&to](std::uint16_t next) {
    return next >= to(number_blanks) && next < to(first_digits);
  };
  // A state's row from its context's row (number_blanks' its own) and its
  // shadow's: the bytes at which the context's row goes on in the shadow's,
  // those at which it stays a context, and the others, listed once for
  // each context.
  struct Bytes {
    std::uint8_t byte[256];
    std::size_t count;
    void add(std::size_t c) { byte[count++] = static_cast<std::uint8_t>(c); }
  };
  Bytes in_shadow[number_contexts] = {}, in_context[number_contexts] = {},
        own[number_contexts] = {};
  for (std::size_t context = 0; context < number_contexts; ++context) {
    const std::uint16_t* const as_context = row(number_blanks + context);
    for (std::size_t c = 0; c < 256; ++c) {
      const std::uint16_t next = as_context[c];
      (next == event(goes_on_not) ? in_shadow : is_number_state(next) ? in_context : own)[context]
          .add(c);
    }
  }
  const auto shadow_row = [&](std::size_t state) {
    const std::size_t context = automaton.number_context[state] - number_blanks;
    const std::uint16_t* const as_context = row(automaton.number_context[state]);
    const std::uint16_t* const shadow = row(shadow_of[state]);
    std::uint16_t* const in = row(state);
    // Copied whole from the row that more bytes take, the others patched
    // (number_blanks' own row in place).
    if (in_shadow[context].count > 128 && in != as_context) {
      std::memcpy(in, shadow, 256 * sizeof *in);
      for (std::size_t k = 0; k < own[context].count; ++k) {
        in[own[context].byte[k]] = as_context[own[context].byte[k]];
      }
    } else {
      if (in != as_context) std::memcpy(in, as_context, 256 * sizeof *in);
      for (std::size_t k = 0; k < in_shadow[context].count; ++k) {
        in[in_shadow[context].byte[k]] = shadow[in_shadow[context].byte[k]];
      }
    }
    for (std::size_t k = 0; k < in_context[context].count; ++k) {
      const std::uint8_t c = in_context[context].byte[k];
      in[c] = with_shadow(as_context[c], shadow[c]);
    }
  };
  shadow_row(number_blanks);
  for (std::size_t state = made; state < count; ++state) shadow_row(state);

  // Each event stays itself.
  for (std::size_t e = 0; e < events; ++e) {
    std::uint16_t* const in = row(first_event + e);
    for (std::size_t c = 0; c < 256; ++c) in[c] = to(first_event + e);
  }
}

// The walk's table, made when first asked for.
template <bool counting>
const Automaton& automaton() {
  static Automaton table;
  static const bool built = (build(table, counting), true);
  (void)built;
  return table;
}

// The end of the number before the blanks and word that end at end, a
// character of the word or just after it.
inline std::size_t number_end_before(const char* line, std::size_t end) {
  while (!is_decimal_digit(line[end - 1])) --end;
  return end;
}

// That number's first digit; the number is in the walk from at.
inline std::size_t number_before(const char* line, std::size_t at, std::size_t end) {
  std::size_t start = number_end_before(line, end);
  while (start > at && is_decimal_digit(line[start - 1])) --start;
  return start;
}

// Where the walk stops: at an event's character, or at the line's end in
// a state.
struct Stop {
  std::size_t at;
  unsigned state;
};

// The walk from line[at] on, in state: its first event, or the line's end.
// Eight characters a step, and the last fewer than eight as one: an event
// stays itself, so a step's last state tells whether one of its characters
// raised one, and the step walked again one at a time where.
[[gnu::noinline]] Stop to_event(const Automaton& automaton, const char* line, std::size_t length,
                                std::size_t at, unsigned state) {
  const std::uint16_t* const next = automaton.next;
  constexpr std::size_t first_event_row = first_event * 256;
  const auto step = [next](std::size_t from, char c) -> std::size_t {
    return next[from + static_cast<unsigned char>(c)];
  };
  const auto first_event_from = [&step, line](std::size_t from_row, std::size_t from) -> Stop {
    for (;; ++from) {
      from_row = step(from_row, line[from]);
      if (from_row >= first_event_row) return {from, static_cast<unsigned>(from_row / 256)};
    }
  };
  std::size_t row = std::size_t{state} * 256;
  if (length - at >= 8) {
    const std::size_t last = length - 8;  // the last step's first character
    do {
      const char* const eight = line + at;
      std::size_t after = row;
      for (std::size_t i = 0; i < 8; ++i) after = step(after, eight[i]);
      if (after >= first_event_row) return first_event_from(row, at);
      row = after;
      at += 8;
    } while (at <= last);
  }
  // The rest, from the line's end back.
  const char* const end = line + length;
  std::size_t after = row;
  switch (length - at) {
    case 7: after = step(after, end[-7]); [[fallthrough]];
    case 6: after = step(after, end[-6]); [[fallthrough]];
    case 5: after = step(after, end[-5]); [[fallthrough]];
    case 4: after = step(after, end[-4]); [[fallthrough]];
    case 3: after = step(after, end[-3]); [[fallthrough]];
    case 2: after = step(after, end[-2]); [[fallthrough]];
    case 1: after = step(after, end[-1]); [[fallthrough]];
    default: break;
  }
  if (after >= first_event_row) return first_event_from(row, at);
  return {length, static_cast<unsigned>(after / 256)};
}

}  // namespace walk

// The first place in [at, length) where the texts that begin are offered
// to the readers, or length where none is; at is the line's start or
// follows no letter or digit. The walk passes what begins no text; each
// event is judged.
[[gnu::noinline]] std::size_t next_place(const char* line, std::size_t length, std::size_t at,
                                         const Notation* numbers) {
  const walk::Automaton& automaton =
      numbers != nullptr ? walk::automaton<true>() : walk::automaton<false>();
  while (at < length) {
    const walk::Stop stop =
        walk::to_event(automaton, line, length, at,
                       is_inside_number(line, at) ? walk::after_separator : walk::between);
    // Where the word, number or mark of the event begins.
    std::size_t start = stop.at;
    if (stop.at >= length) {
      // A number before blanks and a word at the line's end: the word goes
      // on a timestamp where it is two letters after any character, or
      // capitals.
      if (const unsigned context = automaton.number_context[stop.state]; context != 0) {
        if (context != walk::number_letters && context < walk::number_capitals) return length;
        start = walk::number_before(line, at, length);
        const Judged judged = judge(line, length, start, numbers);
        if (judged.place) return start;
        at = judged.next;
        continue;
      }
      // A number at the line's end that some reader takes alone.
      if (stop.state < walk::first_digits ||
          stop.state >= walk::first_digits + walk::most_digits) {
        return length;
      }
      const unsigned digits = stop.state - walk::first_digits + 1;
      if (!claims_digit_run(digit_runs_claimed.lengths[0], digits)) return length;
      start = length - digits;
    } else {
      switch (stop.state - walk::first_event) {
        case walk::before:
          start = stop.at - 1;
          break;
        case walk::two_before:
          start = stop.at - 2;
          break;
        case walk::after_blanks:
          if (line[start - 1] == '+' || line[start - 1] == '-') --start;
          while (start > at && line[start - 1] == ' ') --start;
          [[fallthrough]];
        case walk::in_word:
          while (start > at && is_ascii_alnum(line[start - 1])) --start;
          break;
        case walk::after_digits: {
          while (start > at && is_ascii_alnum(line[start - 1])) --start;
          // A number that a reader takes before its end, where no word
          // that goes on a timestamp follows ("Session 42 of"), as judge()
          // passes it.
          if (passes_number_alone(line, length, stop.at, stop.at - start,
                                  digit_runs_claimed.lengths[0])) {
            at = stop.at + 1;
            continue;
          }
          break;
        }
        case walk::goes_on:
          start = walk::number_before(line, at, stop.at);
          break;
        case walk::goes_on_not: {
          // Past the number and the character after it, as judge() passes it.
          at = walk::number_end_before(line, stop.at) + 1;
          continue;
        }
        case walk::bracketed:
          // At "]", at the digit after it, or at the last digit: from its "[".
          if (is_decimal_digit(line[start]) && line[start - 1] == ']') --start;
          if (line[start] == ']') --start;
          while (is_decimal_digit(line[start - 1])) --start;
          --start;
          break;
        default:
          break;
      }
    }
    const Judged judged = judge(line, length, start, numbers);
    if (judged.place) return start;
    at = judged.next;
  }
  return length;
}

// Two shapes in which most logs write their times are measured as their
// readers take them, so that a place of one asks the readers for its one
// text instead of making its texts one by one (take_longest). A text
// measured so holds no end that words which go on no timestamp follow: its
// colons and comma are followed by digits, its one blank by an offset. So
// where a character that may end a text follows it, and no word that goes
// on a timestamp, it is the longest text that take_longest would offer,
// and the readers' answer for it the place's where they take it. False,
// with nothing found, leaves the place to take_longest.
[[gnu::always_inline]] inline bool take_measured(const char* line, std::size_t length,
                                                 std::size_t start, std::size_t end,
                                                 const Notation* numbers, FoundTimestamp& found,
                                                 Instant& instant) {
  // A text may end here (next_end's test at one place), and no word that
  // goes on a timestamp follows.
  if (end < length) {
    const EndKind kind = end_characters.kind[static_cast<unsigned char>(line[end])];
    if (kind == goes_on || (kind == ends_as_followed && !ends_as_followed_at(line, length, end))) {
      return false;
    }
    if (kind != breaks && may_go_on(line, length, end)) return false;
  }
  return ask_readers(line, start, end, numbers, found, instant) == Answer::taken;
}

// The end of the Gregorian full form at line[start] (its shape known,
// "yyyy-mm-ddThh:mm:ss"), as its reader takes it: digits of a second after
// '.' or ',', then "Z" or an offset "+hh:mm", "+hhmm" or "+hh".
std::size_t full_form_end(const char* line, std::size_t length, std::size_t start) {
  const std::size_t most = std::min(length, start + longest_found_timestamp);
  std::size_t end = start + 19;
  if (most - end >= 2 && (line[end] == '.' || line[end] == ',') && is_decimal_digit(line[end + 1])) {
    end = end_of_class<ascii_digit>(line, end + 2, most);
  }
  if (end >= most) return end;
  const char c = line[end];
  if ((c | 0x20) == 'z') return end + 1;
  const auto digits_at = [line](std::size_t at) {
    return is_decimal_digit(line[at]) && is_decimal_digit(line[at + 1]);
  };
  if ((c != '+' && c != '-') || most - end < 3 || !digits_at(end + 1)) return end;
  if (most - end >= 6 && line[end + 3] == ':' && digits_at(end + 4)) return end + 6;
  if (most - end >= 5 && digits_at(end + 3)) return end + 5;
  return end + 3;
}

// The end of the Common Log Format's date at line[start],
// "dd/Mon/yyyy:hh:mm:ss" and " +hhmm", or start where the text has not
// that shape (the month's letters are the reader's to judge).
std::size_t common_log_date_end(const char* line, std::size_t length, std::size_t start) {
  constexpr detail::EightByteForm year_hour = detail::eight_byte_form("0000:00:");
  const char* const text = line + start;
  U64 values;
  if (length - start < 20 || !is_decimal_digit(text[0]) || !is_decimal_digit(text[1]) ||
      text[2] != '/' || !is_ascii_letter(text[3]) || !is_ascii_letter(text[4]) ||
      !is_ascii_letter(text[5]) || text[6] != '/' ||
      (detail::misfits(text + 7, year_hour, values) |
       detail::misfits(text + 12, detail::full_form_time, values)) != 0) {
    return start;
  }
  std::size_t end = start + 20;
  if (length - end >= 6 && line[end] == ' ' && (line[end + 1] == '+' || line[end + 1] == '-') &&
      is_decimal_digit(line[end + 2]) && is_decimal_digit(line[end + 3]) &&
      is_decimal_digit(line[end + 4]) && is_decimal_digit(line[end + 5])) {
    end += 6;
  }
  return end;
}

// Where a search from line[from] begins: there, or past the word or number
// that from stands inside (no text begins inside one, nor just after one).
[[gnu::always_inline]] inline std::size_t search_start(const char* line, std::size_t length,
                                                       std::size_t from) {
  return from > 0 && (class_of(line[from - 1]) & letter_or_digit) != 0
             ? after_place(line, length, from)
             : from;
}

// find_timestamp: the walk to each place, where the measured shapes are
// asked at once or left to take_longest.
[[gnu::always_inline]] inline bool find_from(const char* line, std::size_t length,
                                             std::size_t from, const Notation* numbers,
                                             FoundTimestamp& found, Instant& instant) {
  if (from >= length) return false;
  std::size_t at = search_start(line, length, from);
  // A year's four digits and its hyphen that begin the line (a log's line
  // that begins with its time) are a place, as next_place would say: every
  // reader of a hyphen after digits takes any number of them.
  const bool year_here = at == 0 && length >= 5 &&
                         (digits_of(eight_at_most(line, length)) & 0x80808080) == 0x80808080 &&
                         line[4] == '-';
  for (at = year_here ? at : next_place(line, length, at, numbers); at < length;
       at = next_place(line, length, after_place(line, length, at), numbers)) {
    if (length - at >= 19 && line[at + 4] == '-' && has_full_calendar_shape(line + at)) {
      if (take_measured(line, length, at, full_form_end(line, length, at), numbers, found,
                        instant)) {
        return true;
      }
    } else if (length - at >= 20 && line[at + 2] == '/') {
      const std::size_t end = common_log_date_end(line, length, at);
      if (end != at && take_measured(line, length, at, end, numbers, found, instant)) {
        return true;
      }
    }
    Place place(line, length, at, numbers);
    if (take_longest(place, found, instant)) return true;
  }
  return false;
}

}  // namespace

bool find_timestamp(const char* line, std::size_t length, std::size_t from,
                    const Notation* numbers, FoundTimestamp& found, Instant& instant) {
  return find_from(line, length, from, numbers, found, instant);
}

bool find_timestamp_by_texts(const char* line, std::size_t length, std::size_t from,
                             const Notation* numbers, FoundTimestamp& found, Instant& instant) {
  if (from >= length) return false;
  const std::size_t first = search_start(line, length, from);
  for (std::size_t at = first; at < length; ++at) {
    // A character that begins texts, not inside a word nor just after one,
    // where what follows may begin a text; a header's name is no place.
    if ((at != first && is_ascii_alnum(line[at - 1])) || (class_of(line[at]) & begins_texts) == 0 ||
        !may_begin_at(line, length, at) || is_header_name(line, length, at)) {
      continue;
    }
    Place place(line, length, at, numbers);
    if (take_longest(place, found, instant)) return true;
  }
  return false;
}

}  // namespace tessarin
