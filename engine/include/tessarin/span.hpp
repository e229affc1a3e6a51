// Spans of time, as ECMAScript Temporal has them: calendar units (years,
// months, weeks, days), counted on a zone's wall clock, and an exact part
// (hours and smaller) in seconds and units of 2^-32 s, with one sign.
//
// Read: ISO 8601 durations, "P1Y2M3DT4H5M6.5S", "-P3W", "PT0S" (a part of
// a second on the seconds only), and a short form of numbers and units,
// "90d", "3h30m", "1mo", "-2w", "250ms": units y, mo, w, d, h, m (minutes),
// s, ms, us, ns. Written: ISO 8601, its days of exactly 86400 seconds where
// the span is exact ("P357D", "PT8568H", "-PT1.5S"), the part of a second
// with as many digits as it has (up to 9).
//
// Adding a span to a moment, in a zone: the calendar units on the wall
// clock (years and months first, a day past a month's end clamped to it:
// 2026-01-31 + 1mo is 2026-02-28; then weeks and days), the wall clock's
// time read back in the zone as local texts are (a time in a gap moves on by
// the gap, of a repeated time the earlier), then the exact part. Tessarin
// counts no leap seconds: every day of the exact part has 86400 seconds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tessarin/instant.hpp"
#include "tessarin/wide.hpp"

namespace tessarin {

class TimeZone;
struct Notation;

struct Span {
  bool negative = false;
  // Calendar units, each [0, 2^32 - 1].
  std::uint32_t years = 0, months = 0, weeks = 0, days = 0;
  // The exact part: whole seconds and the part of a second in 2^-32 s.
  U64 seconds = 0;
  std::uint32_t fraction = 0;

  bool exact() const { return years == 0 && months == 0 && weeks == 0 && days == 0; }
};

// The largest unit of an exact span written (--largest).
enum class SpanUnit { day, hour, minute, second };

// Reads text (text[length] is its terminator) as a span; false with message
// set where it is none.
bool read_span(const char* text, std::size_t length, Span& span, const char*& message);

// The moment span after (before, for a negative span) instant, in zone;
// false with the range error raised outside the instant's range.
bool add_span(const Instant& instant, const Span& span, const TimeZone& zone, Instant& moment);

// The exact span from a to b (b - a): negative where b is before a.
Span exact_difference(const Instant& a, const Instant& b);

// Reads "A - B" where both sides are moments (no span): the exact span from
// B to A, as the dialogs and the page show a difference typed in the one
// input. False, message set, where text is no such difference.
bool read_difference(const char* text, std::size_t length, Span& span, const char*& message);

// The span from A to B of text "A<TAB>B", each a moment as read_input reads
// it (a number alone the count of numbers), written in the form that key
// names: "span" (ISO 8601, its exact part from largest down), "span-s" or
// "span-d", at out (room for longest_span_text characters). The position
// after it, or nullptr with message: the message of a moment, of a text
// without its tab, or of a key that is none.
char* convert_difference_into(const char* text, std::size_t length, std::string_view key,
                              SpanUnit largest, char* out, const char*& message,
                              const Notation* numbers = nullptr);
inline constexpr char unknown_span_key_message[] =
    "Error: unknown span key; the keys are span, span-s and span-d.";

// The span as ISO 8601 at out (room for longest_span_text characters), its
// exact part from largest down; returns the position after it.
inline constexpr std::size_t longest_span_text = 96;
char* put_span(const Span& span, SpanUnit largest, char* out);

// An exact span in seconds ("-5400.25", as many decimals as it has up to 9)
// or in days ("62.5"), at out (room for longest_span_text characters).
char* put_span_seconds(const Span& span, char* out);
char* put_span_days(const Span& span, char* out);

}  // namespace tessarin
