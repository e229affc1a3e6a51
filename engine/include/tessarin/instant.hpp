// The instant, the contracts of its readers and writers, and the one way
// they tell the user about errors. Every notation's header includes this
// and nothing above it; the format table and the driver are driver.hpp.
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

// A sized reader: the same reader for a text whose length is known (not a
// count of anything): text[length] is its terminating character 0, and no
// byte before it is 0. It answers exactly
// as the Reader does on that text; knowing where the text ends lets it take
// digits several at a time.
using SizedReader = int (*)(const char* text, std::size_t length, Instant& instant);

// A SizedReader for a reader that has no use for the length.
template <Reader reader>
int ignoring_length(const char* text, std::size_t, Instant& instant) {
  return reader(text, instant);
}

// A writer returns a text ended by a character 0 in an engine-owned buffer,
// valid until the next call of any writer. It shows no message; a range error
// it raises is looked at by nobody.
using Writer = const char* (*)(const Instant& instant);

// The longest text any writer gives: a local time with nine digits of a
// second and an offset with seconds in the last year of the range, which
// is expanded as ISO 8601 writes years from 10000 on,
// "+584554049254-11-07T07:00:15.999999999+23:59:59". (The calendar writers'
// own longest is 35 characters, for a 20-digit year.)
inline constexpr std::size_t longest_text = 47;

// The same text written at out, which has room for longest_text characters,
// without a terminator; returns the position after it. For callers that
// gather results in a buffer of their own. A notation whose bits hold less
// than the instant's range (a UUID, an ObjectId) answers nullptr for a
// moment beyond them; its row in the table has the message.
using TextWriter = char* (*)(const Instant& instant, char* out);
// As a TextWriter, for a notation whose text begins with another's: that
// other text of the same instant is at [text, text + length), before out
// (a list of keys wrote it first), and is copied rather than made again.
using TextExtender = char* (*)(const Instant& instant, const char* text, std::size_t length,
                               char* out);


// What a Writer does with a TextWriter: the text in buffer (room for
// longest_text characters and the terminator), ended by a character 0.
const char* write_in_buffer(char* buffer, TextWriter put, const Instant& instant);

// ---------------------------------------------------------------- messages

// Every message is a text of static storage that begins "Error: ". The
// driver has two forms: those that give a failure's one message back as a
// value and show nothing (the overloads with a message parameter), which
// every front end calls and reports as it shows things (the dialogs' form
// hands it to show_message, tessarin-convert writes it after the line's
// origin, the module returns it), and those that show it themselves
// through show_message (read_input, convert, convert_into without it), for
// a caller content with the installed function.

// The front end's way to show one message to the user and wait until it is
// dismissed. The engine tells the user about errors through nothing else.
using MessageHandler = void (*)(void* context, const char* text);

// Installs the calling thread's message function; nullptr restores the
// default, which writes the text and a newline to standard error.
void set_message_handler(MessageHandler handler, void* context = nullptr);

// Shows text through the installed message function; while a value form of
// the driver runs, its readers' message is kept for its answer instead.
void show_message(const char* text);

}  // namespace tessarin
