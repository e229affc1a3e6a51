// The table of notations (driver.hpp), what the driver looks up in it
// (notation_index.hpp), and the names and messages made from it.
#include <array>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "notation_index.hpp"
#include "tessarin/chat_markup.hpp"
#include "tessarin/count.hpp"
#include "tessarin/dated_text.hpp"
#include "tessarin/http_date.hpp"
#include "tessarin/identifiers.hpp"
#include "tessarin/julian_day.hpp"
#include "tessarin/julian_gregorian.hpp"
#include "tessarin/leap_seconds.hpp"
#include "tessarin/pattern.hpp"
#include "tessarin/machine_counts.hpp"
#include "tessarin/quadcent.hpp"
#include "tessarin/stardate.hpp"
#include "tessarin/text.hpp"
#include "tessarin/time_zone.hpp"
#include "tessarin/timestamp.hpp"
#include "tessarin/unix_time.hpp"

namespace tessarin {

using enum NotationGroup;

// Shape lengths: bits first to last.
constexpr U64 lengths_from_to(std::size_t first, std::size_t last) {
  // The first factor has bits 0 to last set and the second clears those below first: for 2 and 4
  // that is 31 & ~3 = 28, which is bits 2, 3 and 4. last may be 62 at most, because a shift of a
  // U64 by 64 is undefined and so would not compile in the constant table below.
  return ((U64{1} << (last + 1)) - 1) & ~((U64{1} << first) - 1);
}

// What a key's digit sets: a stardate's precision (kept for the keys
// after it when the key has none), or the digits of a second.
void stardate_digits(int digit) {
  if (digit >= 0) set_stardate_precision(digit);
}
// Unlike a stardate's precision, the digits of a second do not outlast their key: -1, a key
// without a digit, sets 0, so that "i" after "i3" means whole seconds again.
void second_digits(int digit) { set_fraction_digits(digit >= 0 ? static_cast<unsigned>(digit) : 0); }

// The digits that begin dated texts and dates with their day first, before
// each character after them.
constexpr DigitRun dated_text_digit_runs[] = {{"-=*", year_digits_any},
                                              {"Zz+", asn1_time_digits},
                                              {".,", asn1_fraction_digits},
                                              {"Tt", basic_date_digits},
                                              {"W/:", four_year_digits},
                                              {nullptr, 0}};
// A run pairs characters with the numbers of digits allowed before them, as bits, and the nullptr
// entry ends the loops over the runs. Each character here must also be in the after_digits of the
// row that uses the list, or digit_runs_claimed does not compile.
constexpr DigitRun day_first_digit_runs[] = {{" \t-/", day_first_digits}, {nullptr, 0}};

// The order of the rows carries meaning: readers that share a character are asked in this order,
// the first row of a letter wins in rows_of_letters, and names are matched from the top. A field
// left out takes the default of Notation. A row without a reader must name no characters in begins
// or after_digits, since readers_by_character stops the compilation there. The last row, with a
// nullptr key, ends the loops that walk the table by key, so new rows go above it.
constexpr Notation notations[] = {
    {.key = "s",
     .letter = 's',
     .last_digit = '6',
     .set_digit = stardate_digits,
     .long_name = "stardate",
     .long_name_key = "s4",
     .group = six,
     .begins = "[",
     .read = ignoring_length<read_stardate>,
     .put = put_stardate,
     .all_place = 1,
     .from_place = 3,
     .from_item = "Stardate",
     .from_hint = " [(-)issue]nnnn(n)(.dd)",
     .from_description = " used in 23. and 24. century",
     .to_place = 1,
     .to_item = "Stardate",
     .to_key = "s4",
     .summary = "stardate (sN: N digits after the point; stardate = s4; s keeps the last "
                "precision, at first 2)",
     .example = "[19]7340.25",
     .example_summary = "stardate"},
    {.key = "j",
     .letter = 'j',
     .long_name = "julian",
     .group = six,
     .put = put_julian,
     .all_place = 4,
     .from_place = 4,
     .from_item = "the Julian calendar",
     .from_hint = " yyyy=mm=dd(Thh:mm(:ss))",
     .from_description = " Julius Caesar's solar calendar",
     .to_place = 4,
     .to_item = "the Julian calendar",
     .to_key = "j",
     .summary = "Julian calendar",
     .example = "1999=12=19T12:30:00",
     .example_summary = "Julian calendar"},
    // Every text that begins with a date is read here, by the one reader of
    // dated texts: the Julian and Quadcent calendars' too, RFC 3339 and ISO
    // 8601 texts with a sign or in the basic format, dates with "/" or ":"
    // and ASN.1's times ("20261224040102Z").
    {.key = "g",
     .letter = 'g',
     .long_name = "gregorian",
     .group = six,
     .begins = "+-",
     .after_digits = "-=*TtW/:Zz.,+",
     .digit_runs = dated_text_digit_runs,
     .read = read_dated_text,
     .put = put_gregorian,
     .all_place = 2,
     .from_place = 1,
     .from_item = "the Gregorian calendar",
     .from_hint = " yyyy-mm-dd(Thh:mm(:ss))",
     .from_description = " commonly used in 20. century",
     .to_place = 2,
     .to_item = "the Gregorian calendar",
     .to_key = "g",
     .summary = "Gregorian calendar",
     .example = "2000-01-01T12:30:00",
     .example_summary = "Gregorian calendar (time of day optional)"},
    {.key = "q",
     .letter = 'q',
     .long_name = "quadcent",
     .group = six,
     .put = put_quadcent,
     .all_place = 3,
     .from_place = 2,
     .from_item = "the Quadcent calendar",
     .from_hint = " yyyy*mm*dd(Thh:mm(:ss))",
     .from_description = " without leap years, see NORVEX",
     .to_place = 3,
     .to_item = "the Quadcent calendar",
     .to_key = "q",
     .summary = "Quadcent calendar",
     .example = "2000*01*01T12:30:00",
     .example_summary = "Quadcent calendar"},
    // Hexadecimal Unix time and GNU date's "@" seconds are read here too.
    {.key = "u",
     .letter = 'u',
     .long_name = "unix",
     .group = six,
     .begins = "Uu@",
     .read = read_unix_sized,
     .read_count = read_unix_count,
     .put = put_unix,
     .all_place = 5,
     .from_place = 5,
     .from_item = "traditional Unix time",
     .from_hint = " U(-)nnnnnnnnnn",
     .from_description = " seconds since 1.01.1970",
     .to_place = 5,
     .to_item = "traditional Unix time",
     .to_key = "u",
     .summary = "Unix time, decimal",
     .example = "U946729800, U0x386df348",
     .example_summary = "Unix time, decimal or hexadecimal; @946729800.5 as GNU date writes it"},
    {.key = "x",
     .letter = 'x',
     .long_name = "unix-hex",
     .group = six,
     .begins = "",
     .put = put_unix_hex,
     .all_place = 6,
     .from_place = 6,
     .from_item = "traditional Unix time (hex)",
     .from_hint = " U(-)0xnnnnnnnnnn",
     .from_description = " seconds since 1.01.1970, (hex)",
     .to_place = 6,
     .to_item = "traditional Unix time (hex)",
     .to_key = "x",
     .summary = "Unix time, hexadecimal"},
    // RFC 3339 and ISO 8601 texts are read by the Gregorian row.
    {.key = "i",
     .letter = 'i',
     .last_digit = '9',
     .set_digit = second_digits,
     .long_name = "rfc3339",
     .group = other_programs,
     .put = put_rfc3339,
     .extends_key = "g",
     .extend = put_rfc3339_after_gregorian,
     .among_all_texts = true,
     .from_place = 7,
     .from_item = "RFC 3339 / ISO 8601",
     .from_hint = " yyyy-mm-ddThh:mm:ss(.f)(Z|+hh:mm)",
     .from_description = " as programs write it, with an offset or a [time zone]",
     .to_place = 7,
     .to_item = "RFC 3339 (UTC)",
     .to_key = "i",
     .to_item_with_digits = "RFC 3339 with milliseconds (UTC)",
     .to_key_with_digits = "i3",
     .summary = "RFC 3339 in UTC (iN: N digits of a second; i = i0)",
     .example = "2026-12-24T04:01:02.345Z",
     .example_summary = "RFC 3339 and ISO 8601: a part of a second, an offset (Z, +01:00) and "
                        "a zone ([Europe/Berlin])"},
    {.key = "l",
     .letter = 'l',
     .last_digit = '9',
     .set_digit = second_digits,
     .takes_zone = true,
     .long_name = "local",
     .group = other_programs,
     .begins = "",
     .put = put_local_time,
     .among_all_texts = true,
     .to_place = 8,
     .to_item = "local time",
     .to_key = "l",
     .to_item_with_digits = "local time with milliseconds",
     .to_key_with_digits = "l3",
     .summary = "local time with its offset, in the zone of --zone (digits as i); l@ZONE, "
                "l3@ZONE in a zone of its own"},
    // A pattern of one's own, as date +FORMAT writes it (pattern.hpp).
    {.key = "+",
     .pattern = true,
     .takes_zone = true,
     .group = other_programs,
     .put = put_pattern,
     .beyond = pattern_beyond_message,
     .summary = "+PATTERN: a strftime pattern as date +FORMAT takes it (%Y-%m-%d %H:%M:%S %Z), "
                "in local time; +PATTERN@ZONE in a zone of its own"},
    // The Modified Julian Day is read by the Julian Day's row.
    {.key = "jd",
     .letter = 'd',
     .long_name = "julian-day",
     .group = other_programs,
     .begins = "JjMm",
     .read = read_julian_day_sized,
     .read_count = read_julian_day_count,
     .put = put_julian_day,
     .among_all_texts = true,
     .from_place = 8,
     .from_item = "Julian Day",
     .from_hint = " JDnnnnnnn(.dddddd)",
     .from_description = " days since noon of 1 January 4713 BC (JD or MJD)",
     .to_place = 9,
     .to_item = "Julian Day",
     .to_key = "jd",
     .summary = "Julian Day",
     .example = "JD2451545.5, MJD51545",
     .example_summary = "Julian Day, Modified Julian Day"},
    {.key = "mjd",
     .letter = 'm',
     .long_name = "modified-julian-day",
     .group = other_programs,
     .begins = "",
     .read_count = read_modified_julian_day_count,
     .put = put_modified_julian_day,
     .among_all_texts = true,
     .to_place = 10,
     .to_item = "Modified Julian Day",
     .to_key = "mjd",
     .summary = "Modified Julian Day"},
    {.key = "http",
     .long_name = "http-date",
     .group = other_programs,
     // A weekday or a month first, or the day and a blank, a hyphen or a
     // slash: "Thu, 24 Dec", "Dec 24", "24 Dec", "24\tDec", RFC 850's
     // "24-Dec-26", the Common Log Format's "24/Dec/2026".
     .begins = "MTWFSJAONDmtwfsjaond",
     .after_digits = " \t-/",
     .digit_runs = day_first_digit_runs,
     .read = read_http_date,
     .opening_words = "Date:",  // git's header, before its date
     .put = put_http_date,
     .beyond = http_date_range_message,
     .from_place = 9,
     .from_item = "HTTP and e-mail date",
     .from_hint = " Thu, 24 Dec 2026 11:56:15 GMT",
     .from_description = " as HTTP headers and e-mail write it (RFC 9110, RFC 5322)",
     .to_place = 11,
     .to_item = "HTTP date",
     .to_key = "http",
     .summary = "HTTP date (RFC 9110's IMF-fixdate, GMT)",
     .example = "24 Dec 2026 11:56:15 GMT",
     .example_summary = "HTTP and e-mail dates, also after a weekday (Thu,)"},
    // TAI64 labels: "@" and hexadecimal digits, or 16 such that begin with
    // 40000000, claimed by their lengths.
    {.key = "tai64n",
     .long_name = "tai64n-label",
     .group = other_programs,
     .begins = "@",
     .after_digits = "abcdefABCDEF",
     .shape_lengths = tai64_claimed_lengths,
     .all_digits = true,
     .read = read_tai64,
     .put = put_tai64n,
     .beyond = tai64_range_message,
     .from_place = 10,
     .from_item = "TAI64N label",
     .from_hint = " @4000000069519d1e14b5b5e0",
     .from_description = " a log line's stamp of daemontools, runit or s6",
     .to_place = 12,
     .to_item = "TAI64N label",
     .to_key = "tai64n",
     .summary = "TAI64N label, as daemontools, runit and s6 stamp log lines (no leap seconds)",
     .example = "@4000000069519d1e14b5b5e0",
     .example_summary = "TAI64, TAI64N and TAI64NA labels, as tai64nlocal reads them"},
    {.key = "tai64",
     .long_name = "tai64-label",
     .group = other_programs,
     .put = put_tai64,
     .beyond = tai64_range_message,
     .to_place = 13,
     .to_item = "TAI64 label",
     .to_key = "tai64",
     .summary = "TAI64 label: 2^62 + 10 + Unix seconds, 16 hexadecimal digits"},
    // TAI times are read by the Gregorian row's reader, " TAI" after them.
    {.key = "tai",
     .last_digit = '9',
     .set_digit = second_digits,
     .long_name = "tai-time",
     .group = other_programs,
     .put = put_tai,
     .beyond = tai_range_message,
     .from_place = 11,
     .from_item = "TAI (atomic time)",
     .from_hint = " yyyy-mm-ddThh:mm:ss(.f) TAI",
     .from_description = " UTC plus the leap seconds, 37 s since 2017",
     .to_place = 14,
     .to_item = "TAI (atomic time)",
     .to_key = "tai",
     .summary = "TAI: the time of day on the atomic scale (taiN: N digits of a second)",
     .example = "2026-12-24T04:01:39 TAI",
     .example_summary = "a date and time on the TAI scale"},
    {.key = "discord-markup",
     .digit_letters = discord_markup_styles,
     .set_digit = set_discord_markup_style,
     .long_name = "discord-timestamp",
     .group = other_programs,
     .begins = "<",
     .read = read_discord_markup,
     .put = put_discord_markup,
     .beyond = discord_markup_range_message,
     .from_place = 12,
     .from_item = "Discord timestamp markup",
     .from_hint = " <t:nnnnnnnnnn(:F)>",
     .from_description = " a moment in a chat message",
     .to_place = 15,
     .to_item = "Discord timestamp markup",
     .to_key = "discord-markup",
     .summary = "Discord's timestamp markup <t:N:F>; discord-markup:S for style S of t T d D f "
                "F R",
     .example = "<t:1766548862:F>",
     .example_summary = "Discord's timestamp markup, in any style"},
    // ---- machine counts, each read from its own text or as a number alone
    {.key = "ms",
     .long_name = "unix-ms",
     .group = machine_counts,
     .begins = "Uu/",  // and ASP.NET's "/Date(...)/"
     .read = read_unix_ms,
     .read_count = read_unix_ms_count,
     .put = put_unix_ms,
     .from_place = 13,
     .from_item = "Unix time in milliseconds",
     .from_hint = " nnnnnnnnnnnnn or U(-)nnnnnnnnnnnnnms",
     .from_description = " ms since 1.01.1970, as JavaScript's Date.now()",
     .to_place = 16,
     .to_item = "Unix time in milliseconds",
     .to_key = "ms",
     .summary = "Unix time in milliseconds",
     .example = "U1766548862345ms",
     .example_summary = "Unix milliseconds; us and ns for micro- and nanoseconds"},
    {.key = "us",
     .long_name = "unix-us",
     .group = machine_counts,
     .begins = "Uu",
     .read = read_unix_us,
     .read_count = read_unix_us_count,
     .put = put_unix_us,
     .from_place = 14,
     .from_item = "Unix time in microseconds",
     .from_hint = " nnnnnnnnnnnnnnnn or U(-)nnnnnnnnnnnnnnnnus",
     .from_description = " \xB5s since 1.01.1970",
     .to_place = 17,
     .to_item = "Unix time in microseconds",
     .to_key = "us",
     .summary = "Unix time in microseconds"},
    {.key = "ns",
     .long_name = "unix-ns",
     .group = machine_counts,
     .begins = "Uu",
     .read = read_unix_ns,
     .read_count = read_unix_ns_count,
     .put = put_unix_ns,
     .from_place = 15,
     .from_item = "Unix time in nanoseconds",
     .from_hint = " nnnnnnnnnnnnnnnnnnn or U(-)nnnnnnnnnnnnnnnnnnnns",
     .from_description = " ns since 1.01.1970",
     .to_place = 18,
     .to_item = "Unix time in nanoseconds",
     .to_key = "ns",
     .summary = "Unix time in nanoseconds"},
    {.key = "filetime",
     .long_name = "windows-filetime",
     .group = machine_counts,
     .begins = "Ff",
     .read = read_named_count<MachineCount::filetime>,
     .key_prefixed = true,
     .read_count = read_count_alone<MachineCount::filetime>,
     .put = put_named_count<MachineCount::filetime>,
     .beyond = machine_count_range_message(MachineCount::filetime),
     .from_place = 16,
     .from_item = "Windows FILETIME",
     .from_hint = " nnnnnnnnnnnnnnnnnn or filetime:0xnnnnnnnnnnnnnnnn",
     .from_description = " 100 ns since 1.01.1601 (Active Directory too)",
     .to_place = 19,
     .to_item = "Windows FILETIME",
     .to_key = "filetime",
     .summary = "Windows FILETIME: 100 ns since 1601-01-01",
     .example = "filetime:133796016000000000",
     .example_summary = "Windows FILETIME, also after 0x; and so on for each count below"},
    {.key = "ticks",
     .long_name = "dotnet-ticks",
     .group = machine_counts,
     .begins = "Tt",
     .read = read_named_count<MachineCount::dotnet_ticks>,
     .key_prefixed = true,
     .read_count = read_count_alone<MachineCount::dotnet_ticks>,
     .put = put_named_count<MachineCount::dotnet_ticks>,
     .beyond = machine_count_range_message(MachineCount::dotnet_ticks),
     .from_place = 17,
     .from_item = ".NET ticks",
     .from_hint = " nnnnnnnnnnnnnnnnnn or ticks:nnnnnnnnnnnnnnnnnn",
     .from_description = " 100 ns since 1.01.0001 (DateTime.Ticks, UTC)",
     .to_place = 20,
     .to_item = ".NET ticks",
     .to_key = "ticks",
     .summary = ".NET DateTime.Ticks: 100 ns since 0001-01-01"},
    {.key = "excel",
     .long_name = "excel-1900",
     .group = machine_counts,
     .begins = "Ee",
     .read = read_named_count<MachineCount::excel>,
     .key_prefixed = true,
     .read_count = read_count_alone<MachineCount::excel>,
     .put = put_named_count<MachineCount::excel>,
     .beyond = machine_count_range_message(MachineCount::excel),
     .from_place = 18,
     .from_item = "Excel serial date",
     .from_hint = " nnnnn(.dddddd) or excel:nnnnn(.dddddd)",
     .from_description = " days since 31.12.1899, the 1900 system",
     .to_place = 21,
     .to_item = "Excel serial date",
     .to_key = "excel",
     .summary = "Excel serial date, 1900 system (6 decimals)",
     .example = "excel:45651.5",
     .example_summary = "Excel serial date; excel1904: for the 1904 system"},
    {.key = "excel1904",
     .long_name = "excel-1904",
     .group = machine_counts,
     .begins = "Ee",
     .read = read_named_count<MachineCount::excel1904>,
     .key_prefixed = true,
     .read_count = read_count_alone<MachineCount::excel1904>,
     .put = put_named_count<MachineCount::excel1904>,
     .beyond = machine_count_range_message(MachineCount::excel1904),
     .from_place = 19,
     .from_item = "Excel serial date (1904)",
     .from_hint = " nnnnn(.dddddd) or excel1904:nnnnn(.dddddd)",
     .from_description = " days since 1.01.1904, the 1904 system",
     .to_place = 22,
     .to_item = "Excel serial date (1904)",
     .to_key = "excel1904",
     .summary = "Excel serial date, 1904 system (6 decimals)"},
    {.key = "cocoa",
     .long_name = "cocoa",
     .group = machine_counts,
     .begins = "Cc",
     .read = read_named_count<MachineCount::cocoa>,
     .key_prefixed = true,
     .read_count = read_count_alone<MachineCount::cocoa>,
     .put = put_named_count<MachineCount::cocoa>,
     .from_place = 20,
     .from_item = "Cocoa / Core Data time",
     .from_hint = " nnnnnnnnn(.dddddd) or cocoa:nnnnnnnnn(.dddddd)",
     .from_description = " seconds since 1.01.2001 (NSDate)",
     .to_place = 23,
     .to_item = "Cocoa / Core Data time",
     .to_key = "cocoa",
     .summary = "Cocoa absolute time: seconds since 2001-01-01 (6 decimals)"},
    {.key = "webkit",
     .long_name = "chrome",
     .group = machine_counts,
     .begins = "Ww",
     .read = read_named_count<MachineCount::webkit>,
     .key_prefixed = true,
     .read_count = read_count_alone<MachineCount::webkit>,
     .put = put_named_count<MachineCount::webkit>,
     .beyond = machine_count_range_message(MachineCount::webkit),
     .from_place = 21,
     .from_item = "Chrome / WebKit time",
     .from_hint = " nnnnnnnnnnnnnnnnn or webkit:nnnnnnnnnnnnnnnnn",
     .from_description = " \xB5s since 1.01.1601 (browser history)",
     .to_place = 24,
     .to_item = "Chrome / WebKit time",
     .to_key = "webkit",
     .summary = "Chrome and WebKit time: microseconds since 1601-01-01"},
    {.key = "ntp",
     .long_name = "ntp",
     .group = machine_counts,
     .begins = "Nn",
     .read = read_named_count<MachineCount::ntp>,
     .key_prefixed = true,
     .read_count = read_count_alone<MachineCount::ntp>,
     .put = put_named_count<MachineCount::ntp>,
     .beyond = machine_count_range_message(MachineCount::ntp),
     .from_place = 22,
     .from_item = "NTP timestamp",
     .from_hint = " nnnnnnnnnn(.ddd) or ntp:0xhhhhhhhh.hhhhhhhh",
     .from_description = " seconds since 1.01.1900, 32-bit fraction",
     .to_place = 25,
     .to_item = "NTP timestamp",
     .to_key = "ntp",
     .summary = "NTP timestamp: seconds since 1900-01-01, 8.8 hexadecimal digits",
     .example = "ntp:0xEB167240.80000000",
     .example_summary = "NTP timestamp, exact to 2^-32 s"},
    // GPS time counts the leap seconds since 1980 (leap_seconds.hpp).
    {.key = "gps",
     .long_name = "gps-seconds",
     .group = machine_counts,
     .begins = "Gg",
     .read = read_gps,
     .key_prefixed = true,
     .read_count = read_gps_count,
     .put = put_gps,
     .beyond = gps_range_message,
     .from_place = 23,
     .from_item = "GPS time",
     .from_hint = " nnnnnnnnnn or gps:nnnnnnnnnn or gps:wwww:ssssss",
     .from_description = " seconds since 6.01.1980, with the leap seconds",
     .to_place = 26,
     .to_item = "GPS time",
     .to_key = "gps",
     .summary = "GPS time: seconds since 1980-01-06, counting leap seconds",
     .example = "gps:1482120080, gps:2450:360080",
     .example_summary = "GPS time in seconds, or its week and seconds of the week"},
    {.key = "gps-week",
     .long_name = "gps-week-seconds",
     .group = machine_counts,
     .put = put_gps_week,
     .beyond = gps_range_message,
     .to_place = 27,
     .to_item = "GPS week and seconds",
     .to_key = "gps-week",
     .summary = "GPS week and seconds of the week"},
    // A number alone whose unit its size tells: read only, with --from=auto.
    {.key = "auto",
     .group = machine_counts,
     .read_count = read_unix_count_by_size,
     .from_place = 24,
     .from_item = "A Unix count, its unit by its size",
     .from_hint = " nnnnnnnnnn(nnn)(nnn)(nnn)",
     .from_description = " up to 11 digits s, 12-14 ms, 15-17 \xB5s, 18-20 ns"},
    // ---- the time inside identifiers, each recognised by its shape
    {.key = "uuid7",
     .long_name = "uuid-v7",
     .group = identifiers,
     .begins = "abcdefABCDEF{uU",
     .after_digits = "-abcdefABCDEF",
     .shape_lengths = lengths_from_to(uuid_claimed_from, uuid_claimed_to),
     .all_digits = true,  // 32 hexadecimal digits that happen to be decimal
     .read = read_uuid,
     .opening_words = "urn:",
     .put = put_uuid7,
     .beyond = "Error: a version 7 UUID holds 1970-01-01 to 10889-08-02.",
     .from_place = 25,
     .from_item = "UUID (versions 7, 1 and 6)",
     .from_hint = " xxxxxxxx-xxxx-7xxx-xxxx-xxxxxxxxxxxx",
     .from_description = " the time inside the UUID",
     .to_place = 28,
     .to_item = "UUID version 7 (smallest)",
     .to_key = "uuid7",
     .summary = "the smallest version 7 UUID of the millisecond",
     .example = "0193fdb0-2600-7000-8000-000000000000",
     .example_summary = "the time inside a UUID of version 7, 1 or 6"},
    {.key = "uuid1",
     .long_name = "uuid-v1",
     .group = identifiers,
     .begins = "",
     .put = put_uuid1,
     .beyond = "Error: a version 1 UUID holds 1582-10-15 to 5236-03-31.",
     .to_place = 29,
     .to_item = "UUID version 1 (smallest)",
     .to_key = "uuid1",
     .summary = "the smallest version 1 UUID of the 100 ns"},
    {.key = "uuid6",
     .long_name = "uuid-v6",
     .group = identifiers,
     .begins = "",
     .put = put_uuid6,
     .beyond = "Error: a version 6 UUID holds 1582-10-15 to 5236-03-31.",
     .to_place = 30,
     .to_item = "UUID version 6 (smallest)",
     .to_key = "uuid6",
     .summary = "the smallest version 6 UUID of the 100 ns"},
    {.key = "ulid",
     .long_name = "ulid",
     .group = identifiers,
     .after_digits = "ABCDEFGHJKMNPQRSTVWXYZabcdefghjkmnpqrstvwxyz",
     .shape_lengths = U64{1} << 26,
     .all_digits = true,
     .read = read_ulid,
     .put = put_ulid,
     .beyond = "Error: a ULID holds 1970-01-01 to 10889-08-02.",
     .from_place = 26,
     .from_item = "ULID",
     .from_hint = " ttttttttttrrrrrrrrrrrrrrrr",
     .from_description = " 48 bits of Unix milliseconds, then random",
     .to_place = 31,
     .to_item = "ULID (smallest)",
     .to_key = "ulid",
     .summary = "the smallest ULID of the millisecond",
     .example = "01JFYV09G00000000000000000",
     .example_summary = "the time inside a ULID"},
    {.key = "objectid",
     .long_name = "mongodb-objectid",
     .group = identifiers,
     .begins = "abcdefABCDEFOn{",
     .after_digits = "abcdefABCDEF",
     .shape_lengths = lengths_from_to(objectid_claimed_from, objectid_claimed_to),
     .all_digits = true,
     .read = read_objectid,
     .opening_words = "ObjectId(",
     .put = put_objectid,
     .beyond = "Error: an ObjectId holds 1970-01-01 to 2106-02-07.",
     .from_place = 27,
     .from_item = "MongoDB ObjectId",
     .from_hint = " tttttttt0000000000000000",
     .from_description = " 32 bits of Unix seconds, then counters",
     .to_place = 32,
     .to_item = "MongoDB ObjectId (smallest)",
     .to_key = "objectid",
     .summary = "the smallest ObjectId of the second",
     .example = "676bf3c00000000000000000",
     .example_summary = "the time inside a MongoDB ObjectId"},
    {.key = "ksuid",
     .long_name = "ksuid",
     .group = identifiers,
     // Base 62 begins with 0 to 9, A to Z and a for every moment it holds.
     .begins = "ABCDEFGHIJKLMNOPQRSTUVWXYZa",
     .after_digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz",
     .shape_lengths = U64{1} << 27,
     .all_digits = true,
     .read = read_ksuid,
     .put = put_ksuid,
     .beyond = "Error: a KSUID holds 2014-05-13T16:53:20Z to 2150-06-19T23:21:35Z.",
     .summary = "the smallest KSUID of the second",
     .example = "3Bg1SmKPUHVpSF1gmdYBBdxUD6y",
     .example_summary = "the time inside a KSUID"},
    // Snowflakes are numbers alone, read as such only where the user says
    // so; written, and read, after their name.
    {.key = "discord",
     .long_name = "discord-snowflake",
     .group = identifiers,
     .begins = "Dd",
     .read = read_named_count<MachineCount::discord>,
     .key_prefixed = true,
     .read_count = read_count_alone<MachineCount::discord>,
     .put = put_named_count<MachineCount::discord>,
     .beyond = machine_count_range_message(MachineCount::discord),
     .from_place = 28,
     .from_item = "Discord snowflake",
     .from_hint = " nnnnnnnnnnnnnnnnnnn or discord:nnnnnnnnnnnnnnnnnnn",
     .from_description = " a user's, message's or server's ID",
     .to_place = 33,
     .to_item = "Discord snowflake (smallest)",
     .to_key = "discord",
     .summary = "the smallest Discord snowflake of the millisecond",
     .example = "discord:1321338720972800000",
     .example_summary = "the time inside a Discord snowflake; twitter: for X's"},
    {.key = "twitter",
     .long_name = "x-snowflake",
     .group = identifiers,
     .begins = "Tt",
     .read = read_named_count<MachineCount::twitter>,
     .key_prefixed = true,
     .read_count = read_count_alone<MachineCount::twitter>,
     .put = put_named_count<MachineCount::twitter>,
     .beyond = machine_count_range_message(MachineCount::twitter),
     .from_place = 29,
     .from_item = "X (Twitter) snowflake",
     .from_hint = " nnnnnnnnnnnnnnnnnnn or twitter:nnnnnnnnnnnnnnnnnnn",
     .from_description = " a post's or user's ID since 2010",
     .to_place = 34,
     .to_item = "X (Twitter) snowflake (smallest)",
     .to_key = "twitter",
     .summary = "the smallest X (Twitter) snowflake of the millisecond"},
    {.key = nullptr},
};

namespace {

constexpr std::size_t row_count = std::size(notations) - 1;


// Each letter's row, and the row whose key is that letter alone.
constexpr RowsOfLetters letters_of_rows() {
  // Value initialisation makes all 512 pointers nullptr, which is the answer for a character that
  // is no row's letter.
  RowsOfLetters rows{};
  // Backwards, so the first row wins.
  for (std::size_t index = row_count; index > 0; --index) {
    const Notation& notation = notations[index - 1];
    // Rows such as "http" and "tai" set no letter. Without this test they would all claim the
    // entry of character 0.
    if (notation.letter == '\0') continue;
    rows.row[static_cast<unsigned char>(notation.letter)] = &notation;
    // The key must be one character long here, so 'g' finds its row in both arrays, while 'd', the
    // letter of "jd", finds it in row only and stays nullptr in keyed.
    if (notation.key[1] == '\0') rows.keyed[static_cast<unsigned char>(notation.letter)] = &notation;
  }
  return rows;
}

// How many digits the row's texts have before c, one of its after_digits.
constexpr U64 digit_runs_of(const Notation& row, char c) {
  // An identifier is claimed by the length of the whole text, and its leading digits are chance,
  // so no number of them may be ruled out. A row that gives no runs has set no bounds either. Both
  // get every bit.
  if (row.shape_lengths != 0 || row.digit_runs == nullptr) return ~U64{0};
  for (const DigitRun* run = row.digit_runs; run->characters != nullptr; ++run) {
    for (const char* p = run->characters; *p != '\0'; ++p) {
      // The first run that lists the character decides, so a character belongs in one run of a
      // row. For the Gregorian row ':' gives four_year_digits and 'T' gives basic_date_digits.
      if (*p == c) return run->lengths;
    }
  }
  // A character of after_digits that no run mentions is left unbounded. That errs towards asking
  // the reader, which can still decline, rather than towards dropping a text that it would read.
  return ~U64{0};
}

// Whether every character of the row's digit runs is one of its after_digits.
constexpr bool digit_runs_follow_digits(const Notation& row) {
  // Runs are optional, and a row without them has nothing that could disagree with its
  // after_digits.
  if (row.digit_runs == nullptr) return true;
  for (const DigitRun* run = row.digit_runs; run->characters != nullptr; ++run) {
    for (const char* p = run->characters; *p != '\0'; ++p) {
      // q stops at the matching character or at the terminator, and the terminator means that the
      // character is missing. digit_runs_of is asked only for characters of after_digits, so a run
      // for any other character would otherwise be ignored without a word.
      const char* q = row.after_digits;
      while (*q != '\0' && *q != *p) ++q;
      if (*q == '\0') return false;
    }
  }
  return true;
}

}  // namespace

// Bits are joined with OR because several rows may share a character, and one reader that might
// take the run is enough. Thus ' ' has only the HTTP date's day_first_digits and '/' has those and
// four_year_digits, but '-' has every bit, since the UUID row lists it too.
constexpr DigitRunsClaimed digit_runs_claimed = [] {
  DigitRunsClaimed claimed{};
  for (std::size_t index = 0; index < row_count; ++index) {
    const Notation& row = notations[index];
    // A row that is only written claims no text, so its characters and lengths must not make a run
    // of digits look readable.
    if (row.read == nullptr) continue;
    if (!digit_runs_follow_digits(row)) std::abort();  // not a constant: does not compile
    for (const char* c = row.after_digits; *c != '\0'; ++c) {
      // The cast matters wherever a character is used as an index: plain char may be signed, and a
      // byte above 127 would then give a negative place.
      claimed.lengths[static_cast<unsigned char>(*c)] |= digit_runs_of(row, *c);
    }
    // Digits alone: an identifier's by its lengths, any other's at any.
    if (row.all_digits) claimed.lengths[0] |= row.shape_lengths != 0 ? row.shape_lengths : ~U64{0};
  }
  return claimed;
}();

const std::size_t notation_count = row_count;
// The extern declarations in notation_index.hpp give these constexpr objects external linkage;
// without them constexpr would keep each one private to this unit. Being constants, they are
// complete before any code runs, so static initialisers in other units can use them whatever the
// order.
constexpr RowsOfLetters rows_of_letters = letters_of_rows();

namespace {

// One builder makes all four lists. after_digits chooses whether a row is entered under the
// characters of its after_digits or of its begins, and identifiers chooses which rows take part. A
// reader can stand in several lists, as read_uuid does for texts that begin with a letter and for
// those that begin with digits.
template <bool after_digits, bool identifiers>
constexpr ReaderLists readers_by_character() {
  ReaderLists lists{};
  for (std::size_t index = 0; index < row_count; ++index) {
    const Notation& notation = notations[index];
    // shape_lengths decides what counts as an identifier here, not the row's group: the TAI64N row
    // belongs to other_programs, yet its reader goes into the identifiers' lists and is asked
    // before the Unix reader that also claims '@'.
    if ((notation.shape_lengths != 0) != identifiers) continue;
    // An empty string adds nothing, so rows that are only written, or whose texts another row
    // reads, pass through this loop untouched.
    for (const char* c = after_digits ? notation.after_digits : notation.begins; *c != '\0'; ++c) {
      SizedReader* list = lists.row[static_cast<unsigned char>(*c)];
      // at becomes the first free place of the list. Appending there keeps the order of the table,
      // which is the order of asking: 'U' gets the readers of "u", "ms", "us" and "ns", in that
      // order.
      std::size_t at = 0;
      while (list[at] != nullptr) ++at;
      // More readers of one character than a list holds, a reader of digits
      // among the first characters, or a character without a reader, does
      // not compile.
      if (at == max_readers_of_a_character || notation.read == nullptr ||
          (!after_digits && is_decimal_digit(*c))) {
        std::abort();  // not a constant: the table does not compile
      }
      // at is below max_readers_of_a_character here, so the last element of the list is never
      // written and stays the nullptr at which every walk over the list ends.
      list[at] = notation.read;
      // The bits belong to the list as a whole: under 'a' the lengths of UUIDs and ObjectIds are
      // joined, so a set bit does not tell which reader claims the length. In the lists of the
      // other readers shape_lengths is 0, and lengths stays 0 throughout.
      lists.lengths[static_cast<unsigned char>(*c)] |= notation.shape_lengths;
    }
    // Digits alone: the character after them is the terminator.
    if (after_digits && notation.all_digits) {
      // Five identifier rows set all_digits (tai64n, uuid7, ulid, objectid and ksuid), which fills
      // this list to max_readers_of_a_character. One more such row needs a larger constant before
      // the table compiles again.
      SizedReader* list = lists.row[0];
      std::size_t at = 0;
      while (list[at] != nullptr) ++at;
      // This has to come before the write: with the list full, at is the place of the closing
      // nullptr, and a reader stored there would leave the list without an end.
      if (at == max_readers_of_a_character) std::abort();
      list[at] = notation.read;
      lists.lengths[0] |= notation.shape_lengths;
    }
  }
  return lists;
}

}  // namespace

// Rows are entered under both cases of their first letter, so row_of_prefix finds its list with
// one index and no change of case. "excel" and "excel1904" share the list of 'e', and "ticks" and
// "twitter" that of 't', which fills both to max_prefixed_of_a_character.
constexpr PrefixedRows prefixed_rows_of_first = [] {
  PrefixedRows rows{};
  for (std::size_t index = 0; index < row_count; ++index) {
    const Notation& notation = notations[index];
    if (!notation.key_prefixed) continue;
    // Clearing bit 0x20 makes a lower-case ASCII letter upper case: 'f' is 0x66 and becomes 0x46,
    // 'F'. An upper-case key would give the same character twice and enter its row twice in one
    // list, which is why the check below insists on lower case.
    for (const char c : {notation.key[0], static_cast<char>(notation.key[0] & ~0x20)}) {
      PrefixedRow* list = rows.row[static_cast<unsigned char>(c)];
      std::size_t at = 0;
      while (list[at].row != nullptr) ++at;
      // A lower-case key, and no more such rows of a letter than a list holds.
      if (at == max_prefixed_of_a_character || !is_ascii_letter(notation.key[0]) ||
          (notation.key[0] & 0x20) == 0) {
        std::abort();  // not a constant: the table does not compile
      }
      // The length of the word counts the ':', as row_of_prefix relies on: for "excel" it is 6, so
      // the ':' is looked for at index 5. In "excel1904:45651" that place holds '1', the entry is
      // passed over and the next one, of length 10, matches. The order within a list therefore
      // does not matter.
      list[at] = {&notation, leading_word(notation.key)};
    }
  }
  return rows;
}();
// Two sources feed these lists: the keys of the key_prefixed rows, whose mark is ':', and the
// opening_words of any row, which bring their own mark. is_opening_word later compares letters,
// count and mark, so "gps" counts before ':' but not before '('.
constexpr OpeningWords opening_words_of_first = [] {
  OpeningWords words{};
  const auto add = [&words](const char* letters, std::size_t count, char mark) {
    // Here the bit is flipped, not cleared, because opening words may begin with either case: 'O'
    // of "ObjectId(" gives 'o' as well, and 'u' of "urn:" gives 'U'. The word thus stands under
    // both, and is_opening_word can begin its comparison at the second letter.
    for (const char c : {letters[0], static_cast<char>(letters[0] ^ 0x20)}) {
      OpeningWord* list = words.of[static_cast<unsigned char>(c)];
      std::size_t at = 0;
      while (list[at].letters != nullptr) ++at;
      // More of a letter than a list holds, or a word that begins with no
      // letter, does not compile.
      if (at == max_opening_words_of_a_character || !is_ascii_letter(letters[0])) std::abort();
      // letters points into the table's own string and is not terminated after count characters:
      // for "ObjectId(" the mark follows directly. Readers of the entry must stop at count. The
      // strings are literals, so the pointer stays valid for the whole run.
      list[at] = {letters, count, mark};
    }
  };
  for (std::size_t index = 0; index < row_count; ++index) {
    const Notation& notation = notations[index];
    if (notation.key_prefixed) {
      // The count leaves out the ':' that a prefixed row's word includes: "gps" is entered with 3
      // letters and the mark ':'.
      std::size_t count = 0;
      while (notation.key[count] != '\0') ++count;
      add(notation.key, count, ':');
    }
    // "urn: ObjectId(": words, each ended by its mark, between blanks.
    for (const char* p = notation.opening_words; *p != '\0';) {
      if (*p == ' ') {
        ++p;
        continue;
      }
      std::size_t count = 0;
      // Only ':' and '(' end a word. For "ObjectId(" the loop stops with count 8 at '('. A
      // terminator or a blank met first stops the compilation, so the scan cannot run past the
      // string.
      while (p[count] != ':' && p[count] != '(') {
        if (p[count] == '\0' || p[count] == ' ') std::abort();  // a word without its mark
        ++count;
      }
      // A mark with no letters before it would arrive here with count 0, and add refuses it
      // because its first character is no letter.
      add(p, count, p[count]);
      // Steps over the letters and the mark, 8 + 1 for "ObjectId(". p[count] was a mark and not
      // the terminator, so p can at most land on the terminator, where the outer loop ends.
      p += count + 1;
    }
  }
  return words;
}();
// These four must stand above asked_before_readers_of_first and character_classes, whose constant
// initialisers read from them: a constant expression can only use objects that are already
// initialised.
constexpr ReaderLists readers_of_first = readers_by_character<false, false>();
constexpr ReaderLists readers_after_digits = readers_by_character<true, false>();
constexpr ReaderLists identifiers_of_first = readers_by_character<false, true>();
constexpr ReaderLists identifiers_after_digits = readers_by_character<true, true>();
// Joins two reasons to ask something before the ordinary readers, so that one test of a bit can
// rule out both for most texts.
constexpr LengthsAskedFirst asked_before_readers_of_first = [] {
  LengthsAskedFirst asked{};
  for (std::size_t c = 0; c < 256; ++c) {
    // The loop below adds every length above that of the key and its ':'. The word "gps:" has
    // length 4, so 'g' gets bits 5 to 63, and "gps:1" is the shortest text that counts. The shift
    // must stay below 64, which bounds the length of a prefixed key.
    asked.lengths[c] = identifiers_of_first.lengths[c];
    // The key, ':' and at least one character more.
    for (const PrefixedRow* entry = prefixed_rows_of_first.row[c]; entry->row != nullptr; ++entry)
      asked.lengths[c] |= ~U64{0} << (entry->word.length + 1);
  }
  return asked;
}();
// The bits are independent and are combined: '7' is 1 + 2 + 8 = 11, 'g' is 1 + 2 + 4 = 7 because
// GPS texts begin with it, 'h' is 6 as no row begins with it, and '@' is 1. A new character in a
// row's begins changes its class here without further work.
constexpr CharacterClasses character_classes = [] {
  CharacterClasses classes{};
  for (std::size_t c = 0; c < 256; ++c) {
    const char character = static_cast<char>(c);
    // Digits are tested on their own because they never appear in the two lists of first
    // characters: readers_by_character refuses a digit in begins, and texts that begin with digits
    // are found by the character after them.
    const bool begins = is_decimal_digit(character) || readers_of_first.row[c][0] != nullptr ||
                        identifiers_of_first.row[c][0] != nullptr;
    classes.of[c] = static_cast<unsigned char>(
        (begins ? begins_texts : 0) | (is_ascii_alnum(character) ? letter_or_digit : 0) |
        (is_ascii_letter(character) ? ascii_letter : 0) |
        (is_decimal_digit(character) ? ascii_digit : 0));
  }
  return classes;
}();


// The six notations in the order of their line (put_all_notations).
constexpr std::array<const Notation*, 6> rows_of_the_line = [] {
  std::array<const Notation*, 6> rows{};
  for (std::size_t index = 0; index < row_count; ++index) {
    // The places are those of the line and not of the table: "s" has 1, "g" 2, "q" 3, "j" 4, "u" 5
    // and "x" 6, though "j" is the second row.
    const int place = notations[index].all_place;  // [1, 6], or 0
    // Place 1 goes to index 0. A place above 6 would index past the array, which a constant
    // expression does not allow. Where six rows have places and two of them share one, another
    // place stays nullptr and the check below stops the compilation.
    if (place != 0) rows[static_cast<std::size_t>(place - 1)] = &notations[index];
  }
  for (const Notation* row : rows) {
    if (row == nullptr) std::abort();  // a place of the line without its row does not compile
  }
  return rows;
}();


const Notation* pattern_row() {
  // The search runs once, on the first call, and later calls return the kept pointer. The language
  // makes the initialisation of a local static safe when several threads arrive at once.
  static const Notation* const row = [] {
    const Notation* found = notations;
    while (found->key != nullptr && !found->pattern) ++found;
    return found;
  }();
  return row;
}

// Finds the row of a key, a long name or a key with its digit, and sets digit to that digit or to
// -1. Each row is tried for all three before the next row, so an earlier row's digit key would win
// over a later row's plain key. The result points into the static table and is nullptr for an
// unknown name, with digit then -1.
const Notation* notation_named(const char* name, int& digit) {
  digit = -1;
  // Any name that begins with '+' is a pattern, whatever follows, and its text is not checked
  // here. The test comes first so that no pattern is compared with the keys.
  if (name[0] == '+') return pattern_row();
  for (const Notation* row = notations; row->key != nullptr; ++row) {
    if (std::strcmp(name, row->key) == 0) return row;
    if (row->long_name != nullptr && std::strcmp(name, row->long_name) == 0) {
      if (row->long_name_key == nullptr) return row;
      // A long name may stand for a key with a digit: "stardate" is looked up again as "s4" and
      // yields the row of "s" with digit 4. long_name_key must be a key and not a long name that
      // leads back here, or the recursion would not end.
      return notation_named(row->long_name_key, digit);
    }
    // digit is overwritten for each row, but the loop goes on only while it is -1, so a plain key
    // or long name found in a later row still reports no digit.
    if ((digit = digit_of_key(*row, name)) >= 0) return row;
  }
  return nullptr;
}

// Accepts only the key followed by exactly one digit, or by ':' and one letter. The key alone also
// gives -1, so notation_named has to compare whole keys itself.
int digit_of_key(const Notation& row, const char* name) {
  const std::size_t size = std::strlen(row.key);
  if (std::strncmp(name, row.key, size) != 0) return -1;
  const char* rest = name + size;
  // The test of rest[1] keeps longer keys apart: "tai64" begins with "tai", but its rest is "64",
  // so it is not TAI with the digit 6, while "tai6" is. last_digit bounds the range: "s6" gives 6
  // and "s7" gives -1.
  if (row.last_digit != '\0' && rest[0] >= '0' && rest[0] <= row.last_digit && rest[1] == '\0') {
    return rest[0] - '0';
  }
  // rest[1] must not be the terminator, because std::strchr also finds the terminator of the
  // string it searches: "discord-markup:" would otherwise be given the place after the last style.
  // Testing rest[1] first also keeps rest[2] within the name.
  if (row.digit_letters != nullptr && rest[0] == ':' && rest[1] != '\0' && rest[2] == '\0') {
    if (const char* letter = std::strchr(row.digit_letters, rest[1]); letter != nullptr) {
      return static_cast<int>(letter - row.digit_letters);
    }
  }
  return -1;
}

std::vector<std::string> output_key_names() {
  std::vector<std::string> names;
  for (const Notation* row = notations; row->key != nullptr; ++row) {
    // A pattern has no fixed name to list, as each one is its own key.
    if (!writes(*row) || row->pattern) continue;
    names.emplace_back(row->key);
    // For "s" this adds "s0" to "s6" after "s". Where last_digit is '\0' the condition fails at
    // once and only the plain key is listed.
    for (char digit = '0'; row->last_digit != '\0' && digit <= row->last_digit; ++digit) {
      names.push_back(row->key + std::string(1, digit));
    }
  }
  for (const Notation* row = notations; row->key != nullptr; ++row) {
    // Long names follow after all the keys. Those equal to their key, such as "cocoa", "ntp",
    // "ulid" and "ksuid", are left out so that they are not listed twice. The string_view makes
    // this a comparison of characters, where two const char pointers would compare addresses.
    if (writes(*row) && row->long_name != nullptr && row->long_name != std::string_view(row->key)) {
      names.emplace_back(row->long_name);
    }
  }
  return names;
}

// Brings a name to the one form of its key, or to an empty string where nothing can be written
// under it: "rfc3339" becomes "i", "stardate" becomes "s4", and "local@Asia/Tokyo" becomes
// "l@Asia/Tokyo".
std::string output_key_named(std::string_view name) {
  const std::string text(name);
  // The lookups below take C strings and would stop at an embedded '\0', so that "i" followed by
  // '\0' and anything more would pass for "i".
  if (text.find('\0') != std::string::npos) return {};
  // A pattern is its own key; a key of local time may name its zone after
  // the last "@" ("l3@Asia/Tokyo", "+%H:%M@Asia/Tokyo").
  const std::size_t at = last_place_of(text, '@');
  // An '@' separates a zone only if something stands before it and a known zone after it.
  // Otherwise it is left in the text: in a pattern it is then an ordinary character, while "l3@"
  // with an unknown zone fails the lookup below, as no key contains '@'.
  if (at != std::string::npos && at > 0 && find_time_zone(name.substr(at + 1)) != nullptr) {
    // The part before the '@' is resolved by the same rules, so long names and digits work in
    // front of a zone too. The result is looked up again only to learn whether its row takes a
    // zone.
    const std::string base = output_key_named(name.substr(0, at));
    int digit;
    const Notation* row = base.empty() ? nullptr : notation_named(base.c_str(), digit);
    // The zone is appended as it was typed. A second zone is refused for local time: in "l@A@B"
    // the base "l@A" is no name that notation_named knows, so row is nullptr.
    if (row != nullptr && row->takes_zone) return base + text.substr(at);
    // A known zone after a key that takes none, as in "g@Asia/Tokyo", is an unknown key; the zone
    // is not dropped silently.
    if (text[0] != '+') return {};
  }
  if (text[0] == '+') return text;
  int digit;
  const Notation* row = notation_named(text.c_str(), digit);
  if (row == nullptr || !writes(*row)) return {};
  if (row->long_name != nullptr && name == std::string_view(row->long_name) &&
      row->long_name_key != nullptr) {
    return row->long_name_key;
  }
  // For these rows digit is a place in digit_letters, not a number to write, so this must come
  // before the line that turns it into a numeral. It rebuilds the same key that digit_of_key took
  // apart.
  if (digit >= 0 && row->digit_letters != nullptr) return row->key + std::string(1, ':') + row->digit_letters[digit];
  return digit >= 0 ? row->key + std::string(1, static_cast<char>('0' + digit)) : row->key;
}

const Notation* count_notation_named(std::string_view name) {
  const std::string text(name);
  if (text.find('\0') != std::string::npos) return nullptr;
  int digit;
  const Notation* row = notation_named(text.c_str(), digit);
  // Three things make a name unfit for a number alone: no such row, a digit in the key, or a row
  // without read_count. "unix" and "u" both give the Unix row, while "g" gives nullptr. The
  // pointer leads into the static table, so the caller has nothing to free.
  return row != nullptr && digit < 0 && row->read_count != nullptr ? row : nullptr;
}

std::vector<std::string> count_key_names() {
  std::vector<std::string> keys;
  for (const Notation* row = notations; row->key != nullptr; ++row) {
    // The test is read_count and not whether the row can be written, so "auto", which is only
    // read, is listed as well. Only the short keys are given, though count_notation_named takes
    // long names too.
    if (row->read_count != nullptr) keys.emplace_back(row->key);
  }
  return keys;
}

// The text is made on the first call from the table, so a new row with a read_count appears in it
// unasked. The string is static, which keeps the returned pointer valid after the call.
const char* unknown_count_key_message() {
  static const std::string message = [] {
    const std::vector<std::string> keys = count_key_names();
    std::string text = "Error: unknown count key; a number alone can be read as ";
    for (std::size_t i = 0; i < keys.size(); ++i) {
      // Nothing goes before the first key, " or " before the last and ", " before the others, so
      // three keys would read "u, jd or mjd". The first test comes first so that a single key
      // would get no " or ".
      text += (i == 0 ? "" : i + 1 == keys.size() ? " or " : ", ") + keys[i];
    }
    return text + ".";
  }();
  return message.c_str();
}

const char* unknown_output_key_message() {
  // The keys of the six notations in the order of their line, then the rest.
  static const std::string message = [] {
    std::string text = "Error: unknown output key; the keys are ";
    std::vector<const Notation*> rows(rows_of_the_line.begin(), rows_of_the_line.end());
    for (const Notation* row = notations; row->key != nullptr; ++row) {
      // The six rows of the line are already in rows, and their all_place is not 0, so this keeps
      // them from being named twice.
      if (row->all_place == 0 && writes(*row)) rows.push_back(row);
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
      text += i == 0 ? "" : i + 1 == rows.size() ? " and " : ", ";
      // The pattern row's key is a bare "+", which would tell the user little, so the message
      // shows the form to type.
      text += rows[i]->pattern ? "+PATTERN" : rows[i]->key;
      if (rows[i]->last_digit != '\0') {
        // Starting from text makes every + here join strings, where two const char pointers could
        // not be added. The row of "s" reads "s, s0-s6", and that of "l" reads "l, l0-l9" and
        // then, from the next test, "l@ZONE".
        text = text + ", " + rows[i]->key + "0-" + rows[i]->key + rows[i]->last_digit;
      }
      if (rows[i]->takes_zone && !rows[i]->pattern) text = text + ", " + rows[i]->key + "@ZONE";
      if (rows[i]->digit_letters != nullptr) {
        // Only the first and the last letter of digit_letters are shown, joined by a hyphen. The
        // index takes the length less 1, so the string must not be empty.
        text = text + ", " + rows[i]->key + ":" + rows[i]->digit_letters[0] + "-" +
               rows[i]->digit_letters[std::strlen(rows[i]->digit_letters) - 1];
      }
    }
    return text + ".";
  }();
  return message.c_str();
}

}  // namespace tessarin
