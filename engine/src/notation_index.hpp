// What the driver looks up in the table of notations (driver.hpp), derived
// from it once, when the engine is compiled: each letter's row, the readers
// that may claim a text by its first character or the one after its digits,
// and the six notations in the order of their line. For the engine's own
// units only.
#pragma once

#include <array>
#include <cstddef>

#include "tessarin/driver.hpp"

namespace tessarin {

// The rows of the table, less the row that ends it.
extern const std::size_t notation_count;

// Each letter's row, and the row whose key is that letter alone.
struct RowsOfLetters {
  const Notation* row[256];
  const Notation* keyed[256];  // nullptr where no key is the letter alone
};
extern const RowsOfLetters rows_of_letters;

// The first row of letter, or nullptr.
inline const Notation* row_of_letter(char letter) {
  return rows_of_letters.row[static_cast<unsigned char>(letter)];
}

// The row of pattern keys ("+%Y-%m-%d").
const Notation* pattern_row();

// The digit of name as one of row's keys with a digit ("s3", "tai3",
// "discord-markup:R": its letter's place), or -1 where it is none.
int digit_of_key(const Notation& row, const char* name);

// What the keys of RFC 3339, local time and TAI set by their digit: the
// digits of a second (the rows' set_digit).
void second_digits(int digit);

// The row whose key is letter alone, or nullptr.
inline const Notation* row_keyed_by(char letter) {
  return rows_of_letters.keyed[static_cast<unsigned char>(letter)];
}

constexpr bool is_one_letter(const Notation& row) { return row.key[1] == '\0'; }

// The rows whose readers may claim a text, by the character that tells
// them: its first, or for a text that begins with digits the first after
// them. The identifiers are asked first, and only for a text of one of
// their lengths: they claim a text by its shape, as
// "20240101-89ab-7cde-8f01-23456789abcd" before the Gregorian reader would.
// Then the others in table order, until one answers anything but
// read_not_mine. A reader that declines leaves the text to the next, so
// this comes to the answer of the walk over the whole table.
inline constexpr std::size_t max_readers_of_a_character = 5;
struct ReaderLists {
  SizedReader row[256][max_readers_of_a_character + 1];  // each list ended by nullptr
  // Of the identifiers' lists: bit n set where a reader of the list claims
  // texts of length n, so that a text of no such length skips the list (an
  // RFC 3339 text with milliseconds has an ObjectId's length, not a UUID's).
  U64 lengths[256];
};
extern const ReaderLists readers_of_first;
extern const ReaderLists readers_after_digits;
extern const ReaderLists identifiers_of_first;
extern const ReaderLists identifiers_after_digits;

// Of each character that may follow the digits a text begins with (0 where
// nothing does: digits alone), bit n set where a reader of such texts may
// take one with n digits before it (bit 63: 63 or more); the identifiers,
// which claim texts by their lengths, at any number but for digits alone.
// Where neither the digits alone nor the character after them is claimed,
// no text that begins with those digits is read.
struct DigitRunsClaimed {
  U64 lengths[256];
};
extern const DigitRunsClaimed digit_runs_claimed;

// Whether digits_claimed holds n digits.
constexpr bool claims_digit_run(U64 digits_claimed, std::size_t n) {
  return ((digits_claimed >> (n < 63 ? n : 63)) & 1) != 0;
}

// The rows whose texts begin with their key and ':' (key_prefixed), by the
// key's first letter in either case, with the key's length; each list ended
// by a nullptr row.
inline constexpr std::size_t max_prefixed_of_a_character = 2;
struct PrefixedRow {
  const Notation* row;
  LeadingWord word;  // the key and ':'
};
struct PrefixedRows {
  PrefixedRow row[256][max_prefixed_of_a_character + 1];
};
extern const PrefixedRows prefixed_rows_of_first;

// The row of prefixed_rows_of_first whose key and ':' begin the text (of
// length at least 1), the key in any case; nullptr for none.
[[gnu::always_inline]] inline const Notation* row_of_prefix(const char* text, std::size_t length) {
  for (const PrefixedRow* entry = prefixed_rows_of_first.row[static_cast<unsigned char>(text[0])];
       entry->row != nullptr; ++entry) {
    // Most texts of the letter have no ':' where the key's would be.
    const std::size_t colon = entry->word.length - 1;
    if (colon < length && text[colon] == ':' && begins_with_word(text, length, entry->word)) {
      return entry->row;
    }
  }
  return nullptr;
}

// The words that texts begin with before ':' or '(': the keys of the
// key_prefixed rows and the rows' opening_words, by their first letter in
// either case; each list ended by a nullptr word.
inline constexpr std::size_t max_opening_words_of_a_character = 3;
struct OpeningWord {
  const char* letters = nullptr;  // in the table's case; the mark after count of them
  std::size_t count = 0;
  char mark = '\0';
};
struct OpeningWords {
  OpeningWord of[256][max_opening_words_of_a_character + 1];
};
extern const OpeningWords opening_words_of_first;

// Whether word[0, letters), in any case, and mark after it are one of them.
inline bool is_opening_word(const char* word, std::size_t letters, char mark) {
  for (const OpeningWord* entry = opening_words_of_first.of[static_cast<unsigned char>(word[0])];
       entry->letters != nullptr; ++entry) {
    if (entry->count != letters || entry->mark != mark) continue;
    std::size_t i = 1;
    while (i < letters && ascii_lower(word[i]) == ascii_lower(entry->letters[i])) ++i;
    if (i == letters) return true;
  }
  return false;
}

// Of each first character, bit n set where something is asked before its
// readers for a text of length n: an identifier's reader that claims the
// length, or a row whose key and ':' begin texts of that length.
struct LengthsAskedFirst {
  U64 lengths[256];
};
extern const LengthsAskedFirst asked_before_readers_of_first;

// What each character is to a search for texts: one that some notation's
// text may begin with (a digit, or one that has readers in readers_of_first
// or identifiers_of_first), and an ASCII letter or digit (no text begins
// after one), and of those which.
enum CharacterClass : unsigned char {
  begins_texts = 1,
  letter_or_digit = 2,
  ascii_letter = 4,
  ascii_digit = 8,
};
struct CharacterClasses {
  unsigned char of[256];
};
extern const CharacterClasses character_classes;

// The six notations in the order of their line (put_all_notations).
extern const std::array<const Notation*, 6> rows_of_the_line;

}  // namespace tessarin
