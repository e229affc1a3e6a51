#include "tessarin/scan.hpp"

#include <algorithm>
#include <cstring>

#include "notation_index.hpp"
#include "tessarin/http_date.hpp"

namespace tessarin {

namespace {

// Whether a timestamp may begin at line[at], a character that some
// notation's texts begin with and no letter or digit follows: at a
// boundary, and for the characters that begin few texts, as what follows
// tells.
bool may_begin_at(const char* line, std::size_t length, std::size_t at) {
  if (at > 0) {
    const char before = line[at - 1];
    // Inside a number or a date: "1.2.3", "2026-12-24".
    if ((before == '.' || before == ',' || before == '-' || before == ':') && at > 1 &&
        is_decimal_digit(line[at - 2])) {
      return false;
    }
  }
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

// Where the search goes on from the word of letters at line[at]: at itself
// where the word may begin a timestamp, else the end of its letters. The
// words that notations' texts begin with are a date's ("Thu", "Dec"), one
// that digits follow ("U1798084862", "excel1904:"), a name before ":", "("
// or "-" ("filetime:", "ObjectId(", "urn:uuid:", a UUID's "deadbeef-"),
// short ones before blanks and a digit ("JD 2461033.5"), and an
// identifier's letters and digits of its length. Any other ("Started",
// "Session 42") is a word of the line.
[[gnu::noinline]] std::size_t word_passed(const char* line, std::size_t length, std::size_t at) {
  std::size_t letters_end = at + 1;
  while (letters_end < length && is_ascii_letter(line[letters_end])) ++letters_end;
  const std::size_t letters = letters_end - at;
  const char after = letters_end < length ? line[letters_end] : '\0';
  if (is_decimal_digit(after) || after == ':' || after == '(' || after == '-') return at;
  if (letters <= 3 && after == ' ') {
    std::size_t next = letters_end + 1;
    while (next < length && line[next] == ' ') ++next;
    if (next < length && is_decimal_digit(line[next])) return at;
  }
  if (letters <= 9 && is_date_word(line + at, line + letters_end)) return at;
  const U64 lengths = identifiers_of_first.lengths[static_cast<unsigned char>(line[at])];
  return letters < 64 && ((lengths >> letters) & 1) != 0 ? at : letters_end;
}

// The first place in [from, length) whose character some notation's text
// may begin with, after no letter or digit (inside a word no timestamp
// begins), or length where none is. Apart, for its few registers: it looks
// at every character of a line.
[[gnu::noinline]] std::size_t next_beginning(const char* line, std::size_t length,
                                             std::size_t from) {
  const auto class_of = [line](std::size_t at) {
    return character_classes.of[static_cast<unsigned char>(line[at])];
  };
  unsigned before = from > 0 ? class_of(from - 1) : 0;
  for (std::size_t at = from; at < length;) {
    const unsigned here = class_of(at);
    if ((here & begins_texts) != 0 && (before & letter_or_digit) == 0) {
      if (!is_ascii_letter(line[at])) return at;
      const std::size_t passed = word_passed(line, length, at);
      if (passed == at) return at;
      at = passed;
      before = letter_or_digit;
      continue;
    }
    before = here;
    ++at;
  }
  return length;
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

// The first place in [at, most] where a text may end before line[place]
// (the line's end is one), or most + 1 where none is; most <= length.
std::size_t next_end(const char* line, std::size_t length, std::size_t at, std::size_t most) {
  for (;; ++at) {
    while (at < most && end_characters.kind[static_cast<unsigned char>(line[at])] == goes_on) ++at;
    if (at >= length) return at;
    const EndKind kind = end_characters.kind[static_cast<unsigned char>(line[at])];
    if (kind == ends || kind == breaks) return at;
    if (kind == ends_as_followed) {
      const char next = at + 1 < length ? line[at + 1] : '\0';
      // "04:01:02,345" goes on; "... 2027: message" ends.
      if (line[at] == ',' ? !is_decimal_digit(next)
                          : at + 1 == length || next == ' ' || next == '\t') {
        return at;
      }
    }
    if (at >= most) return most + 1;
  }
}

// Whether the word from line[at] on may go on a timestamp that stands
// before it: a number, a sign, an opening bracket, an abbreviation of
// capitals ("CET", "PM"), "GMT+0100", Go's "m=+0.00028". Only such words
// are offered to the readers as more of a text they took or did not know:
// a word of the line's own ("WARNING", "vm") ends the search there.
bool may_go_on(const char* line, std::size_t length, std::size_t at) {
  while (at < length && (line[at] == ' ' || line[at] == '\t')) ++at;
  if (at == length) return false;
  const char c = line[at];
  const char next = at + 1 < length ? line[at + 1] : '\0';
  if (is_decimal_digit(c) || c == '(' || ((c == '+' || c == '-') && is_decimal_digit(next))) {
    return true;
  }
  // A zone or annotation in brackets: "[Europe/Berlin]", "[+01:00]".
  if (c == '[' && (((next | 0x20) >= 'a' && (next | 0x20) <= 'z') || next == '+' || next == '-' ||
                   next == '!')) {
    return true;
  }
  if (c == 'm' && at + 1 < length && line[at + 1] == '=') return true;
  // A month's or a weekday's abbreviation: "24 Dec 2026", "Thu Dec 24".
  if (at + 3 <= length && (at + 3 == length || !is_ascii_alnum(line[at + 3])) &&
      is_ascii_alnum(line[at + 1]) && is_ascii_alnum(line[at + 2]) &&
      !is_decimal_digit(c) && !is_decimal_digit(line[at + 1]) && !is_decimal_digit(line[at + 2])) {
    return true;
  }
  std::size_t capitals = 0;
  while (at + capitals < length && line[at + capitals] >= 'A' && line[at + capitals] <= 'Z') {
    ++capitals;
  }
  const std::size_t after = at + capitals;
  return capitals >= 1 && capitals <= 5 &&
         (after == length || !is_ascii_alnum(line[after]) || capitals == 3);
}

// The readers asked at most this often for the texts of one place.
constexpr int most_texts_of_a_place = 12;

// What the readers say of a text.
enum class Answer { taken, refused, unknown };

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
    char text[longest_found_timestamp + 1];
    const std::size_t size = end - start_;
    std::memcpy(text, line_ + start_, size);
    text[size] = '\0';
    const char* message = nullptr;
    Instant read_instant;
    const bool read = read_timestamp_text(text, size, read_instant, message, numbers_);
    if (read || message == out_of_range_message) {
      found = {start_, size, read ? nullptr : message};
      if (read) instant = read_instant;
      return Answer::taken;
    }
    return message == unrecognised_message ? Answer::unknown : Answer::refused;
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

bool find_timestamp(const char* line, std::size_t length, std::size_t from,
                    const Notation* numbers, FoundTimestamp& found, Instant& instant) {
  for (std::size_t start = next_beginning(line, length, from); start < length;
       start = next_beginning(line, length, start + 1)) {
    if (!may_begin_at(line, length, start)) continue;
    // A header's name before its date is kept as it is ("Date: ..."): the
    // date is found after it.
    if (length - start > 5 && (line[start] | 0x20) == 'd' &&
        std::memcmp(line + start + 1, "ate:", 4) == 0) {
      continue;
    }
    // Digits alone before an end that no word of a timestamp follows
    // ("systemd[1]:", "Session 42 of"): no count without one given, and no
    // identifier of their length, so no text begins here. As the texts of
    // the place would say, without making them.
    if (numbers == nullptr && is_decimal_digit(line[start])) {
      std::size_t end = start + 1;
      while (end < length && is_decimal_digit(line[end])) ++end;
      const std::size_t digits = end - start;
      const EndKind kind =
          end < length ? end_characters.kind[static_cast<unsigned char>(line[end])] : breaks;
      if ((kind == ends || kind == breaks) &&
          (digits >= 64 || ((identifiers_after_digits.lengths[0] >> digits) & 1) == 0) &&
          (kind == breaks || !may_go_on(line, length, end))) {
        start = end - 1;
        continue;
      }
    }
    Place place(line, length, start, numbers);
    if (take_longest(place, found, instant)) return true;
  }
  return false;
}

}  // namespace tessarin
