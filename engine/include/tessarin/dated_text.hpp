// Every text that begins with a calendar date, read by one reader: the
// Gregorian ("-"), Julian ("=") and Quadcent ("*") notations' own form
// (calendar_text.hpp), and the timestamps that other programs write with
// those dates, RFC 3339 and ISO 8601 in their extended and basic formats.
//
// The date is read once; what follows it chooses the reading:
//   - nothing, or "T" and a time of day of fields of any length: the
//     calendar notation's own form, with its own messages;
//   - a tail: a part of a second ("." or ",", one digit or more), a
//     designator, after one blank too ("Z", "z", "UTC", "GMT", or "+hh:mm",
//     "+hhmm", "+hh", "+hh:mm:ss", "+hhmmss", "-" for west; up to 23:59:59),
//     then brackets: a zone ("[Europe/Berlin]", "[+01:00]"), then RFC 9557's
//     annotations "[key=value]": "u-ca" must name the text's calendar
//     (iso8601 or gregory; julian), any other is ignored unless critical
//     ("[!...]");
//   - an ISO-only form: an ordinal date ("2026-358"), an ISO week date
//     ("2026-W52-4", Gregorian only), the basic format ("20261224T040102",
//     "2026358T", "2026W524T"), an expanded year (a sign and at least six
//     digits, "+010000-01-01"; a year before 0 is out of range), a blank for
//     "T", the time "hhmm", "hhmmss", or "hh" alone before a designator.
// A text with a designator, a zone, an annotation or an ISO-only form is an
// ISO 8601 text: its year has 4 digits (or is expanded) and every other field
// its ISO width. A width is only named where the whole tail is well formed:
// a text of the calendar's own form with a fault at its end gets the
// calendar's message for what follows its fields. A text without a
// designator or a zone is UTC, as every calendar text is. A Quadcent text may
// carry a part of its second only (up to 9 digits): its seconds are not the
// clock's.
//
// A part of a second is rounded up to the next 2^-32 s; written back with
// up to 9 digits, rounded down, it gives the same digits.
//
// Local time in a zone: a time that the zone skips is moved forward by the
// length of the gap, and of a repeated time the earlier moment is taken
// (ECMAScript Temporal's "compatible"). With both an offset and a zone, the
// offset chooses, and must be one the zone has at that moment.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tessarin/instant.hpp"

namespace tessarin {

// How many digits begin a dated text before the character after them:
// bit n for n digits (bit 63 for 63 or more). A year of any length before
// a date's separator ("-", "=", "*"); ASN.1's 12 or 14 before "Z" or an
// offset, 14 before a part of a second; the basic format's date, 7 or 8
// digits, before "T"; a year of 4 before "W", "/" and ":".
inline constexpr std::uint64_t year_digits_any = ~std::uint64_t{0};
inline constexpr std::uint64_t asn1_time_digits = std::uint64_t{1} << 12 | std::uint64_t{1} << 14;
inline constexpr std::uint64_t asn1_fraction_digits = std::uint64_t{1} << 14;
inline constexpr std::uint64_t basic_date_digits = std::uint64_t{1} << 7 | std::uint64_t{1} << 8;
inline constexpr std::uint64_t four_year_digits = std::uint64_t{1} << 4;

// Reads text (text[length] is its terminator) as any of the forms above: a
// SizedReader (instant.hpp). read_not_mine: it begins with no date of these
// forms (nothing shown). read_rejected: the message of its first wrong field,
// or of its zone, is shown. read_done: the instant, with the range error
// raised outside the range.
int read_dated_text(const char* text, std::size_t length, Instant& instant);

}  // namespace tessarin
