// The instant, the reader and writer contracts, the format table and the
// conversion driver.
//
// An Instant counts whole seconds since the reckoning epoch, 00:00:00 of
// Julian 0001-01-01 (= Gregorian 0000-12-30), plus a part of a second in units
// of 2^-32 s. Every day has exactly 86400 seconds: no leap seconds, no zones.
// Range: 0 s to 2^64 - 1 s and 4294967295 units. Arithmetic that would leave
// it raises the range error (wide.hpp); a reading that raised it is reported
// as "Error: date is out of acceptable range.".
//
// The engine's state (the stardate precision, the range error, the writers'
// text buffers, the message function) is kept per thread: each thread that
// converts has its own, as it was at start (precision 2, the default message
// function), and every contract below holds within one thread. convert is
// not re-entrant within a thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tessarin/wide.hpp"

namespace tessarin {

struct Instant {
  U64 seconds = 0;             // since the reckoning epoch
  std::uint32_t fraction = 0;  // [0, 2^32 - 1], units of 2^-32 s
};

// Seconds of 1970-01-01T00:00:00: 719164 days after the reckoning epoch.
inline constexpr U64 unix_epoch = 62135769600;

// What a reader answers.
enum ReadResult : int {
  read_not_mine = 0,  // not this notation; nothing shown, the Instant unused
  read_done = 1,      // both fields set; the range error may be raised
  read_rejected = 2,  // this notation but invalid; its one message is shown
};

// A reader takes a text ended by a character 0, of any length, and fills the
// Instant when it answers read_done. It shows a message only when it answers
// read_rejected, and never more than one.
using Reader = int (*)(const char* text, Instant& instant);

// The same reader for a text whose length is known: text[length] is its
// terminating character 0, and no byte before it is 0. It answers exactly
// as the Reader does on that text; knowing where the text ends lets it take
// digits several at a time.
using CountedReader = int (*)(const char* text, std::size_t length, Instant& instant);

// A CountedReader for a reader that has no use for the length.
template <Reader reader>
int ignoring_length(const char* text, std::size_t, Instant& instant) {
  return reader(text, instant);
}

// A writer returns a text ended by a character 0 in an engine-owned buffer,
// valid until the next call of any writer. It shows no message; a range error
// it raises is looked at by nobody.
using Writer = const char* (*)(const Instant& instant);

// The longest text any writer gives: a local time with nine digits of a
// second and an offset with seconds in the last year of the range,
// "584554049254-11-07T07:00:15.999999999+23:59:59". (The calendar writers'
// own longest is 35 characters, for a 20-digit year.)
inline constexpr std::size_t longest_text = 46;

// The same text written at out, which has room for longest_text characters,
// without a terminator; returns the position after it. For callers that
// gather results in a buffer of their own.
using TextWriter = char* (*)(const Instant& instant, char* out);

struct FormatEntry {
  char key;                     // one-letter name of the notation; '\0' ends the table
  const char* name;             // the output key that chooses its writer alone, without a digit
  Reader reader;                // nullptr: the notation is written but not read
  Writer writer;
  TextWriter put;               // the writer's text at the caller's out
  CountedReader read_counted;   // the reader for a text of known length; nullptr where reader is
};

// What a Writer does with a TextWriter: the text in buffer (room for
// longest_text characters and the terminator), ended by a character 0.
const char* write_in_buffer(char* buffer, TextWriter put, const Instant& instant);

// The notations in the order in which the driver tries their readers.
extern const FormatEntry format_table[];

// ---------------------------------------------------------------- messages

// Every message is a text of static storage that begins "Error: ". The
// driver has two forms: those that show a failure's one message through
// show_message (read_input, convert, convert_into), for the dialogs, and
// those that give it back as a value and show nothing (the overloads with a
// message parameter), for callers that report it their own way.

// The front end's way to show one message to the user and wait until it is
// dismissed. The engine tells the user about errors through nothing else.
using MessageHandler = void (*)(void* context, const char* text);

// Installs the calling thread's message function; nullptr restores the
// default, which writes the text and a newline to standard error.
void set_message_handler(MessageHandler handler, void* context = nullptr);

// Shows text through the installed message function; while a value form of
// the driver runs, its readers' message is kept for its answer instead.
void show_message(const char* text);

// ---------------------------------------------------------------- the driver

// Digits after the point in a written stardate, 0 to 6; 2 at start.
int stardate_precision();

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
