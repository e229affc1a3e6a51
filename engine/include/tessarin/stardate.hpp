// Stardates: "[" issue "]" units, and optionally "." and a decimal fraction
// of a unit: "[19]7340.2500", "[-1]9999.9999", "[21]00000.0000".
//
// The early scale counts from [0]0000 = 2162-01-04T00:00:00 in issues of
// 2000 days holding 10000 units; negative issues run backwards from there
// ([-k]u lies (-k * 10000 + u) * 17280 s from [0]0000). Late in issue 19 the
// unit grows: a fifth of a day up to [19]7340, ten days from [19]7340, two
// days from [19]7840, and issue 20 carries on up to [20]5005. The late scale
// starts at [21]00000 = 2323-01-01T00:00:00 and counts issues of 100 mean
// Gregorian years (3155695200 s) holding 100000 units of 31556.952 s.
//
// | stretch  | stardates                      | from seconds | unit     |
// | uniform  | [-k]0000 ... [19]7339.999999   | 68195001600  | 17280 s  |
// | ten-day  | [19]7340 ... [19]7839.999999   | 71605036800  | 864000 s |
// | two-day  | [19]7840 ... [20]5005.999999   | 72037036800  | 172800 s |
// | late     | [21]00000 onwards              | 73275321600  | 31556.952 s |
//
// The reckoning epoch is [-395]3530; 1970-01-01T00:00:00 is [-36]9350.
#pragma once

#include "tessarin/instant.hpp"

namespace tessarin {

// Seconds of 2162-01-04T00:00:00 (789294 days): stardate [0]0000.
inline constexpr U64 stardate_epoch = 68195001600;
// Seconds of 2323-01-01T00:00:00 (848094 days): stardate [21]00000.
inline constexpr U64 late_stardate_epoch = 73275321600;

// Reads a stardate, rounding a part of a second up to the next 2^-32 s.
//   read_not_mine: not "[", an optional "-", digits, "]", digits, an
//     optional "." with any digits (the first six are the millionths of a
//     unit, the rest dropped), and the end; nothing shown.
//   read_rejected: an issue beyond 2^64 - 1 or units beyond 2^32 - 1, or
//     units beyond the limit (9999 for negative issues and 0 to 19,
//     5005 for issue 20, 99999 from 21 on): "Error: integer part is out of
//     range." is shown. These limits are tested before the rest of the text.
//   read_done: the Instant is set; the range error is raised for the issue
//     "-0", for stardates before the reckoning epoch ([-395]3529.999999 and
//     earlier) and after the last Instant ([5845540490]31852.924705).
int read_stardate(const char* text, Instant& instant);

// Digits after the point in a written stardate, 0 to 6; 2 at start, per
// thread. The driver sets it for the output keys "s0" to "s6".
int stardate_precision();
void set_stardate_precision(int digits);

// Writes the instant at the stardate precision (stardate_precision()),
// rounding down to a millionth of a unit and cutting the digits not shown.
// Every instant has a stardate; the writer never raises the range error.
// Instants from late_stardate_epoch on are written by write_late_stardate.
const char* write_stardate(const Instant& instant);

// The late-scale text, "[21]00000.0000", for an instant at or after
// late_stardate_epoch.
const char* write_late_stardate(const Instant& instant);

// The length of a stardate unit in the stretch that holds instant, in
// seconds: numerator / denominator (17280, 864000 or 172800 over 1, or
// 31556952 over 1000 on the late scale).
struct StardateUnit {
  U64 numerator, denominator;
};
StardateUnit stardate_unit_at(const Instant& instant);

// The same texts at out (room for longest_text), with no terminator.
char* put_stardate(const Instant& instant, char* out);
char* put_late_stardate(const Instant& instant, char* out);

// The same texts with precision digits after the point, [0, 6], whatever
// the stardate precision is; the precision is left as it was.
char* put_stardate_at(const Instant& instant, int precision, char* out);
char* put_late_stardate_at(const Instant& instant, int precision, char* out);

}  // namespace tessarin
