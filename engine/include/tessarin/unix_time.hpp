// Unix time: "U" (or "u"), an optional "-" for moments before 1970-01-01,
// and a count of seconds from 1970-01-01T00:00:00 in decimal, or in
// hexadecimal after "0x" (or "0X"; letters in either case). Nothing else: no
// blanks, no "+", no part of a second. Leading zeros are read, never written.
//
// GNU date's "@" form is read here too: "@", an optional "-", and seconds
// with any number of decimals, rounded up to the next 2^-32 s.
//
// Range: "U-62135769600" (the reckoning epoch, seconds 0) to
// "U18446744011573782015" (seconds 2^64 - 1).
#pragma once

#include <cstddef>
#include <vector>

#include "tessarin/instant.hpp"

namespace tessarin {

// Answers read_not_mine unless the text begins with "U" or "u". A malformed
// count shows "Error: malformed Unix date." and answers read_rejected with
// the Instant untouched. A count that does not fit in 64 bits, or a moment
// outside the Instant's range, answers read_done with the range error raised.
// fraction is set to 0.
int read_unix(const char* text, Instant& instant);
// The same for a text of known length: text[length] is its terminator.
int read_unix_sized(const char* text, std::size_t length, Instant& instant);

// A Unix count alone, as --from=u reads a number: an optional "-", and
// seconds in decimal with any decimals or in hexadecimal after "0x".
int read_unix_count(const char* text, std::size_t length, Instant& instant);

// Finer Unix counts: "U", an optional "-", decimal digits, and the unit
// "ms", "us" (or "\xB5s", the micro sign) or "ns": "U1766548862345ms". A count
// of nanoseconds is read rounded up to the next 2^-32 s; all are written
// rounded down to the unit, "U-1ms" for the millisecond before 1970. A
// malformed count shows its message; a moment outside the Instant's range
// answers read_done with the range error raised. The _count forms read the
// number alone.
int read_unix_ms(const char* text, std::size_t length, Instant& instant);
int read_unix_us(const char* text, std::size_t length, Instant& instant);
int read_unix_ns(const char* text, std::size_t length, Instant& instant);
int read_unix_ms_count(const char* text, std::size_t length, Instant& instant);
int read_unix_us_count(const char* text, std::size_t length, Instant& instant);
int read_unix_ns_count(const char* text, std::size_t length, Instant& instant);
char* put_unix_ms(const Instant& instant, char* out);
char* put_unix_us(const Instant& instant, char* out);
char* put_unix_ns(const Instant& instant, char* out);

// "U", "-" before 1970, and the whole seconds at or before the moment
// (fraction dropped): "U-1", "U0", "U1000000000". Never "U-0".
const char* write_unix(const Instant& instant);

// As write_unix with the count in lowercase hexadecimal after "0x": "U-0x1".
const char* write_unix_hex(const Instant& instant);

// The same texts at out (room for longest_text), with no terminator.
char* put_unix(const Instant& instant, char* out);
char* put_unix_hex(const Instant& instant, char* out);

// The shared body: "U", the sign, "0x" in base 16, and the count in base 10
// or 16.
char* put_unix_in_base(const Instant& instant, char* out, unsigned base);

// A number alone whose unit its integer digits tell, as epoch converters
// guess it (--from=auto): up to 11 digits are seconds, 12 to 14
// milliseconds, 15 to 17 microseconds, 18 to 20 nanoseconds, with any
// decimals; more digits are refused with a message.
int read_unix_count_by_size(const char* text, std::size_t length, Instant& instant);
// The unit that the last such reading on this thread chose, as a note for
// the user ("read as Unix milliseconds (12 to 14 digits)"), or nullptr
// when none was chosen since forget_unit_chosen_by_size.
const char* unit_chosen_by_size();
void forget_unit_chosen_by_size();
// The notes of every unit chosen so, on any thread, in the order seconds,
// milliseconds, microseconds, nanoseconds.
std::vector<const char*> units_chosen_by_size();

}  // namespace tessarin
