// Moments written by a pattern of one's own, as date +FORMAT writes them: the
// key "+" and a strftime pattern ("+%Y-%m-%d %H:%M:%S %Z"), in local time
// (the key's zone, else the zone of --zone or the system's). The
// directives are C's and GNU date's, in the C locale (English names):
//
//   %Y %C %y %G %g  year, century, two digits; ISO 8601's week-based year
//   %m %d %e %j     month, day (%e blank-padded), day of the year
//   %H %k %I %l %p %P  hour (%k blank-padded), 12-hour clock, AM/am
//   %M %S           minute, second
//   %N %1N ... %9N  nanoseconds, or their first digits (rounded down)
//   %s              Unix seconds, exact (rounded down)
//   %z %:z %::z %Z  offset (+0100, +01:00, +01:00:00; %z and %:z leave out
//                   its seconds, as date does) and abbreviation (CET)
//   %a %A %b %h %B  weekday and month names, short and full
//   %u %w %V %U %W  weekday (1-7 from Monday, 0-6 from Sunday), ISO week,
//                   weeks from the first Sunday and Monday
//   %F %T %D %R %r %c %x %X  %Y-%m-%d, %H:%M:%S, %m/%d/%y, %H:%M,
//                   %I:%M:%S %p, "%a %b %e %H:%M:%S %Y", %m/%d/%y, %H:%M:%S
//   %t %%           a tab, a %
// and the flags after %: "-" no padding, "_" blanks, "0" zeros, "^" upper
// case. A year beyond 9999 is written in full with its sign (+10000), as
// ISO 8601 expands it; year 0, the range's first, is 0000. Any other
// directive is written as it stands, as date writes it; %n is refused (a
// moment is one line). A text longer than longest_text is refused.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tessarin/instant.hpp"

namespace tessarin {

inline constexpr char pattern_beyond_message[] =
    "Error: a pattern writes one line (no %n) of at most 47 characters.";

// The pattern that put_pattern writes by, for the calling thread (the text
// after "+", kept by the caller until the writing is done).
void set_output_pattern(const char* pattern);
// The moment written by the pattern set, in the zone that local time is
// written in (timestamp.hpp); nullptr where the text is too long or the
// pattern holds %n.
char* put_pattern(const Instant& instant, char* out);

// Texts read by a pattern (--in-format, the module's { format }), as
// strptime reads them, with the same directives: numbers of up to their
// width (%Y four digits, or a sign and up to twelve), names in any case,
// %y 69 to 99 as 1969 to 1999 and 00 to 68 as 2000 to 2068, %N (or %f)
// any digits of a second, %z +hhmm, +hh:mm or Z, %Z an abbreviation of the
// table (zone_abbreviations.hpp), %s Unix seconds; a blank of the pattern
// matches any blanks, none too. A pattern may end with "@ZONE": its texts
// without an offset are local times there (in a repeated hour the earlier,
// in a skipped one as its offset before); others are UTC. A weekday must
// be the date's. A text that does not fit gets a message that names the
// first directive it did not match.
bool read_by_pattern(std::string_view pattern, std::string_view text, Instant& instant,
                     const char*& message);
// Whether pattern is one that read_by_pattern takes: a directive it knows,
// a year, and "@" before a zone where it names one; the message for one
// that is not.
bool is_input_pattern(std::string_view pattern);
inline constexpr char input_pattern_message[] =
    "Error: a pattern to read by has a year (%Y, %y or %s) and no directive that reads nothing "
    "(%n, %V, %G ...).";

}  // namespace tessarin
