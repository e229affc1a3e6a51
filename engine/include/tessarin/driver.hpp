// The format table and the conversion driver: an input is handed to the
// reader that recognises it, and the instant written by the writer that an
// output key chooses. The driver's state (the stardate precision) is kept
// per thread, as the engine's other state is (instant.hpp).
#pragma once

#include <cstddef>

#include "tessarin/instant.hpp"

namespace tessarin {

struct FormatEntry {
  char key;                     // one-letter name of the notation; '\0' ends the table
  const char* name;             // the output key that chooses its writer alone, without a digit
  Reader reader;                // nullptr: the notation is written but not read
  Writer writer;
  TextWriter put;               // the writer's text at the caller's out
  CountedReader read_counted;   // the reader for a text of known length; nullptr where reader is
};

// The notations in the order in which the driver tries their readers.
extern const FormatEntry format_table[];

// ---------------------------------------------------------------- the driver

// The first step of convert: an output key "s0" to "s6" sets the stardate
// precision to its digit; any other key leaves it as it was. A key of "i"
// or "l" sets the digits of a second that they write: its digit, or 0.
void apply_output_key(const char* output_key);

// Whether output_key is one of the keys: "s", "s0"-"s6", "g", "q", "j", "u",
// "x", "i", "i0"-"i9", "l", "l0"-"l9", "jd" or "mjd". convert takes any
// other key by its first letter, and writes "blad!" for a letter no row has.
bool is_output_key(const char* output_key);

// The message for a key that is none of them, which names them.
inline constexpr char unknown_output_key_message[] =
    "Error: unknown output key; the keys are s, s0-s6, g, q, j, u, x, i, i0-i9, l, l0-l9, jd and "
    "mjd.";

// Fills instant with the current UTC time in whole seconds. Answers false,
// having shown "Error: the current time is not available.", when the
// platform's clock cannot tell it.
bool read_now(Instant& instant);
// As read_now, that message given in message and nothing shown.
bool read_now(Instant& instant, const char*& message);

// The text of the writer whose key is letter, or "blad!" when no row has it
// (also for the letter '\0').
const char* write_by_key(const Instant& instant, char letter);

// As write_by_key, the text written at out (room for longest_text
// characters) without a terminator; returns the position after it.
char* put_by_key(const Instant& instant, char letter, char* out);

// Room that put_all_notations needs: six texts and the tabs between them.
inline constexpr std::size_t longest_all_notations_text = 6 * (longest_text + 1);

// The letters of the six notations in the order put_all_notations writes them.
inline constexpr char all_notations_keys[] = {'s', 'g', 'q', 'j', 'u', 'x'};

// The instant in all six notations, tab-separated, in the order stardate
// (four digits after the point, whatever the stardate precision: it is left
// as it was), Gregorian, Quadcent, Julian, Unix, Unix hex, at out (room for
// longest_all_notations_text characters) without a terminator; returns the
// position after it.
char* put_all_notations(const Instant& instant, char* out);

// Reads input as convert does: an empty text is the current time, any other
// is handed whole to the readers in table order until one answers. Answers
// true with instant filled, or false after exactly one message.
bool read_input(const char* input, Instant& instant);

// As read_input for an input of known length: input[length] is its
// terminating character 0, and no byte before it is 0.
bool read_input(const char* input, std::size_t length, Instant& instant);

// As read_input, showing nothing: answers true with instant filled, or false
// with message set to the one message the other form shows.
bool read_input(const char* input, std::size_t length, Instant& instant, const char*& message);

// The reader walk itself: each row's reader in table order, the range error
// cleared before each, until one answers anything but read_not_mine; that
// answer, or read_not_mine. read_input comes to the same answer by calling
// only the one reader that can give it.
int walk_readers(const char* input, Instant& instant);

// Converts input (any length, ended by a character 0) into the notation that
// output_key names (is_output_key). Returns the
// result text (valid until the next conversion), or nullptr when the
// conversion failed, after exactly one message.
const char* convert(const char* input, const char* output_key);

// As convert, the result written at out (room for longest_text characters)
// without a terminator: returns the position after it, or nullptr when the
// conversion failed, after exactly one message.
// input[length] is its terminating character 0, and no byte before it is 0.
char* convert_into(const char* input, std::size_t length, const char* output_key, char* out);

// As convert_into, showing nothing: nullptr with message set to the one
// message the other form shows, when the conversion failed.
char* convert_into(const char* input, std::size_t length, const char* output_key, char* out,
                   const char*& message);

// Reads input once, as read_input does, and writes it with put_all_notations
// at out (room for longest_all_notations_text characters); returns the
// position after it, or nullptr with message set, showing nothing. The
// stardate precision is neither used nor changed.
char* convert_all_into(const char* input, std::size_t length, char* out, const char*& message);

}  // namespace tessarin
