// The timestamps inside a line of text, found with the engine's own readers
// (no second grammar): at each position where a timestamp may begin, the
// longest text that a reader takes, beginning and ending at a boundary (not
// inside a word or a longer number: "ID12026-12-24" and "1.2.3" hold none).
//
// A boundary before a text: the line's start, or a character that is no
// letter or digit and not a point, comma, hyphen or colon after a digit. A
// boundary after it: the line's end, or a character that is no letter or
// digit, and not a point or comma before a digit. A text holds no NUL and
// no line break, and at most longest_found_timestamp characters. A number
// alone is a timestamp only where numbers is given (--from); a text that
// names its notation is one always.
#pragma once

#include <cstddef>

#include "tessarin/driver.hpp"
#include "tessarin/instant.hpp"

namespace tessarin {

// The longest text looked at for one timestamp: longer than any that a
// program prints, zone and annotations included.
inline constexpr std::size_t longest_found_timestamp = 96;

struct FoundTimestamp {
  std::size_t start = 0;   // in the line
  std::size_t length = 0;  // [1, longest_found_timestamp]
  // The engine's message where the text is one a reader takes but whose
  // moment is out of its range (it converts to nothing); else nullptr.
  const char* message = nullptr;
};

// Finds the first timestamp in line[from, length): true with found, and
// instant filled where found.message is nullptr; false where the rest of
// the line holds none. Shows nothing.
bool find_timestamp(const char* line, std::size_t length, std::size_t from,
                    const Notation* numbers, FoundTimestamp& found, Instant& instant);

// As find_timestamp, by the rule alone: at every character that may begin
// a text (at a boundary, and as the character and what follows tell), the
// place's texts made and offered to the readers one by one. find_timestamp
// walks past the words and numbers that begin no text without making their
// texts, measures the shapes that most logs write (RFC 3339's full form,
// the Common Log Format's date) and asks for their one text at once, and
// must come to this answer. For tests.
bool find_timestamp_by_texts(const char* line, std::size_t length, std::size_t from,
                             const Notation* numbers, FoundTimestamp& found, Instant& instant);

}  // namespace tessarin
