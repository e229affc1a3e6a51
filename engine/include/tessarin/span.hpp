// Spans of time, as ECMAScript Temporal has them: calendar units (years,
// months, weeks, days), counted on a zone's wall clock, and an exact part
// (hours and smaller) in seconds and units of 2^-32 s, with one sign.
//
// Read: ISO 8601 durations, "P1Y2M3DT4H5M6.5S", "-P3W", "PT0S" (a part of
// a second on the seconds only), and a short form of numbers and units,
// "90d", "3h30m", "1mo", "-2w", "250ms": units y, mo, w, d, h, m (minutes),
// s, ms, us, ns. Written: ISO 8601, its days of exactly 86400 seconds where
// the span is exact ("P357D", "PT8568H", "-PT1.5S"), the part of a second
// to the nearest nanosecond, with as many digits as it has (up to 9).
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

// The most of each calendar unit that a span read may have: the days of
// the whole range (2^48), more than it has years, months or weeks.
inline constexpr U64 most_calendar_units_read = (U64{1} << 48) - 1;

struct Span {
  bool negative = false;
  // Calendar units, [0, most_calendar_units_read]: as a calendar
  // difference counts them, up to the range's 2^40 years, 2^44 months,
  // 2^45 weeks or 2^48 days.
  U64 years = 0, months = 0, weeks = 0, days = 0;
  // The exact part: whole seconds and the part of a second in 2^-32 s.
  U64 seconds = 0;
  std::uint32_t fraction = 0;
  // Counted on a wall clock (calendar_difference): the exact part is what
  // is left of a day, written in hours and smaller, never as days.
  bool calendar = false;

  bool exact() const { return years == 0 && months == 0 && weeks == 0 && days == 0; }
};

// The largest unit of a span: of a calendar difference, year to day; of an
// exact span written, day to second (--largest).
enum class SpanUnit { year, month, week, day, hour, minute, second };

// Reads text (text[length] is its terminator) as a span; false with message
// set where it is none.
bool read_span(const char* text, std::size_t length, Span& span, const char*& message);

// The moment span after (before, for a negative span) instant, in zone;
// false with the range error raised outside the instant's range.
bool add_span(const Instant& instant, const Span& span, const TimeZone& zone, Instant& moment);

// The exact span from a to b (b - a): negative where b is before a.
Span exact_difference(const Instant& a, const Instant& b);

// The span from a to b on the wall clock of zone, as ECMAScript Temporal's
// ZonedDateTime.until counts it with largest year, month, week or day:
// whole calendar units from a's date and time while they do not pass b,
// then the exact rest (under a day but across a change of offset), all of
// one sign. 2026-01-01 to 2026-12-24 is P11M23D; Berlin's midnight to
// midnight across the spring change P1D (PT23H exact); 2026-01-31 to
// 2026-02-28 P28D. A largest below day gives the exact difference.
Span calendar_difference(const Instant& a, const Instant& b, const TimeZone& zone,
                         SpanUnit largest);

// Reads "A - B" where both sides are moments (no span): the exact span from
// B to A, as the dialogs and the page show a difference typed in the one
// input. False, message set, where text is no such difference.
bool read_difference(const char* text, std::size_t length, Span& span, const char*& message);

// The forms of a difference's text, by the key that names each: what
// --diff's -t, the module's difference() and their help and completions take.
struct SpanForm {
  const char* key;
  const char* form;
};
inline constexpr SpanForm span_forms[] = {
    {"span", "ISO 8601 (P357D, -PT3H)"},
    {"span-s", "seconds"},
    {"span-d", "days, as Julian Days differ"},
    {"span-q", "Quadcent seconds (146097/146000 s)"},
    {"span-stardate", "stardate units of the later moment's stretch"},
};
bool is_span_key(std::string_view key);
inline constexpr char unknown_span_key_message[] =
    "Error: unknown span key; the keys are span, span-s, span-d, span-q and span-stardate.";

// The names of the largest units (--largest, the module's largest), in the
// order of SpanUnit.
inline constexpr const char* span_unit_names[] = {"year", "month", "week", "day",
                                                  "hour", "minute", "second"};
bool span_unit_named(std::string_view name, SpanUnit& unit);
inline constexpr char unknown_span_unit_message[] =
    "Error: unknown largest unit; the units are year, month, week, day, hour, minute and second.";
inline constexpr char calendar_unit_message[] =
    "Error: years, months and weeks are counted on a calendar; ask for a calendar difference.";

// How a difference is counted and written.
struct SpanOptions {
  std::string_view key = "span";      // of span_forms
  SpanUnit largest = SpanUnit::day;   // year, month or week only with calendar
  bool calendar = false;              // counted on the wall clock of zone
  const TimeZone* zone = nullptr;     // UTC for nullptr
};

// The span from a to b (b - a), counted and written as options say, at out
// (room for longest_span_text characters): the position after it, or
// nullptr with the message of a key or a unit that is none.
char* put_difference(const Instant& a, const Instant& b, const SpanOptions& options, char* out,
                     const char*& message);

// The span from A to B of text "A<TAB>B", each a moment as read_input reads
// it (a number alone the count of numbers), as put_difference writes it.
// The position after it, or nullptr with message: the message of a moment,
// of a text without its tab, or of the options.
char* convert_difference_into(const char* text, std::size_t length, const SpanOptions& options,
                              char* out, const char*& message, const Notation* numbers = nullptr);

// The span as ISO 8601 at out (room for longest_span_text characters), its
// exact part from largest down; returns the position after it.
inline constexpr std::size_t longest_span_text = 96;
char* put_span(const Span& span, SpanUnit largest, char* out);

// An exact span in seconds ("-5400.25", as many decimals as it has up to 9,
// to the nearest), in days ("62.5"), in Quadcent seconds, or in units of
// numerator / denominator seconds each, at out (room for longest_span_text
// characters); numerator below 2^32, denominator below 2^18.
char* put_span_seconds(const Span& span, char* out);
char* put_span_days(const Span& span, char* out);
char* put_span_quadcent_seconds(const Span& span, char* out);
char* put_span_in_units(const Span& span, U64 numerator, U64 denominator, char* out);

}  // namespace tessarin
