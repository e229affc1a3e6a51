// What the engine promises for any input, as checks shared by the fuzzing
// harnesses and by the ordinary test that replays their corpora and findings.
// Each check answers nullptr when every promise held, or what was broken.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessarin::fuzz {

// The first byte picks an output key, the rest is the input text: at most
// one message; a result or a message, never both; a result reads back and
// is written again as the same text.
const char* check_convert(const std::uint8_t* data, std::size_t size);

// The first byte picks a reader, the rest is its text: it answers 0, 1 or
// 2, shows a message exactly when it answers 2, and what it read is written
// and read back as the notation promises.
const char* check_reader(const std::uint8_t* data, std::size_t size);

// Twelve bytes make an Instant (seconds, then fraction): written in every
// notation and read back through the reader walk, the calendars and Unix
// time give its whole second, the stardate and Quadcent the start of the
// millionth or Quadcent second holding it, which writes the same text; RFC
// 3339 and local time with nine digits, the Julian and Modified Julian Day
// give a moment that writes the same text.
const char* check_round_trip(const std::uint8_t* data, std::size_t size);

// The bytes are a TZif file: a zone made of them answers, at each of its
// transitions, a second before and after, and between them, the offsets
// that an independent reading of the file gives; its local times read
// back to the moments that wrote them. Bytes that are no usable file make
// no zone, without a fault.
const char* check_tzif(const std::uint8_t* data, std::size_t size);

// The bytes are a POSIX TZ rule: as TZ's rule and as the footer of a
// one-transition file, it gives the same offset at every moment sampled,
// where the local time of each reads back to its offset; and both accept
// it or neither does.
const char* check_posix_rule(const std::uint8_t* data, std::size_t size);

// The first byte picks a zone of the database, the rest is a text with an
// offset or a zone in brackets: at most one message; a moment read is
// written as local time in its zone with nine digits, with the zone in
// brackets, and reads back to itself.
const char* check_zoned_text(const std::uint8_t* data, std::size_t size);

// The bytes are a line of a log: each timestamp found lies after the one
// before it, within the line, holds no NUL, CR or LF, shows no message,
// begins and ends at a boundary, and is read alone to the moment found (or
// refused as out of range where found so); the search ends.
const char* check_scan(const std::uint8_t* data, std::size_t size);

// Bytes make two moments A and B (twelve bytes each) and a span S of one
// kind of unit (years and months, weeks and days, or an exact part), then a
// zone: A + (B - A) is B exactly, on the wall clock of the zone too where
// the difference is a calendar one; (A + S) - S is A where no month's end
// clamps A's day (in UTC, without gaps); and every span written, read back,
// is written as the same text.
const char* check_spans(const std::uint8_t* data, std::size_t size);

// Twelve bytes make an Instant, one picks a zone, the rest is a pattern of
// one's own: written by it, the moment's text is at most longest_text
// characters; read by it, that text and the pattern itself as a text give
// a moment or one message; a moment read in UTC by a pattern that holds a
// year, a month, a day, a time of day with nanoseconds and an offset
// reads back to the moment written.
const char* check_patterns(const std::uint8_t* data, std::size_t size);

}  // namespace tessarin::fuzz
