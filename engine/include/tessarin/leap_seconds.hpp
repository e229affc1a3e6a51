// Clocks that count leap seconds: TAI and GPS time. The engine's instant is
// UTC with days of 86400 s; TAI runs ahead of UTC by the leap seconds that
// the IERS has inserted (10 s from 1972-01-01, 37 s since 2017-01-01), and
// GPS time is TAI - 19 s, counted from 1980-01-06T00:00:00Z.
//
// The table of leap seconds is the tz database's leap-seconds.list: the
// system's (in $TZDIR, else /usr/share/zoneinfo) where the engine reads the
// system's zones, and the one packed with the zones elsewhere. Its first
// entry is 1972-01-01: before it TAI - UTC was no whole number of seconds,
// and no moment before it is written or read on these scales. A moment
// inside a leap second (23:59:60 of UTC, a TAI or GPS second that UTC has
// no second for) is read as the last second of that UTC day, its part of a
// second kept. The table says when it expires: a moment after that may
// have leap seconds that the table does not know, and each such use is
// counted (leap_table_expired_uses) for a front end to warn of once.
//
// Texts:
//   gps:1482120080(.f)      GPS seconds since 1980-01-06T00:00:00Z
//   gps:2450:360080(.f)     GPS week and seconds of the week
//   2026-12-24T04:01:39 TAI a Gregorian date and time on the TAI scale (any
//                           text of the dated reader without an offset or
//                           zone, " TAI" after it)
// The writers round down to the second (tai0 to tai9: digits of a second,
// as i0 to i9).
#pragma once

#include <cstddef>
#include <string>

#include "tessarin/instant.hpp"

namespace tessarin {

inline constexpr char leap_table_missing_message[] =
    "Error: no leap-second table: the tz database's leap-seconds.list was not found.";
inline constexpr char before_leap_table_message[] =
    "Error: TAI and GPS time are counted from 1972-01-01, where the leap-second table begins.";
inline constexpr char gps_range_message[] =
    "Error: GPS time needs the leap-second table, which begins at 1972-01-01 (leap-seconds.list).";
inline constexpr char tai_range_message[] =
    "Error: TAI needs the leap-second table, which begins at 1972-01-01 (leap-seconds.list).";

// The instant on the TAI scale (its reading as a TAI calendar would show
// it) of a UTC instant, and back; false with message set before the table
// or without one. tai_to_utc reads a leap second as said above.
bool utc_to_tai(const Instant& utc, Instant& tai, const char*& message);
bool tai_to_utc(const Instant& tai, Instant& utc, const char*& message);

// The table's update and expiry dates, "2025-07-07, expires 2026-06-28",
// or "" without a table.
std::string leap_seconds_version();
// How many conversions used a moment after the table's expiry, since the
// program started (every thread's).
unsigned long leap_table_expired_uses();
// The expiry date, "2026-06-28", or "" without a table.
std::string leap_table_expiry();

// Readers of "gps:..." (and of a number alone as GPS seconds) and writers
// of "gps:N", "gps:W:S" and "... TAI".
int read_gps(const char* text, std::size_t length, Instant& instant);
int read_gps_count(const char* text, std::size_t length, Instant& instant);
char* put_gps(const Instant& instant, char* out);
char* put_gps_week(const Instant& instant, char* out);
char* put_tai(const Instant& instant, char* out);
// The reader of the dated text before " TAI" (text and length without it),
// for the dated reader: its answer for the text as a TAI time.
int read_tai_dated_text(const char* text, std::size_t length, Instant& instant);

}  // namespace tessarin
