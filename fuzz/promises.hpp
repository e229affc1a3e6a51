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

}  // namespace tessarin::fuzz
