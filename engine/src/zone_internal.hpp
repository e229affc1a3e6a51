// What the zone layer's parts share inside the engine: the day arithmetic
// of its rules, the offsets it can apply, and the links between the
// registry and the platform's database.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "tessarin/time_zone.hpp"

namespace tessarin::zone_internal {

// The text of the tz database's leap-seconds.list: the system's, or the
// one packed with the zones; empty where there is none.
std::string leap_seconds_list_text();
// The bytes that the zone source (set_zone_source) gives for name.
bool read_from_zone_source(std::string_view name, std::vector<unsigned char>& bytes);

inline constexpr std::int64_t seconds_per_day = 86400;
// Days from the reckoning epoch to 1970-01-01, plus one for the day before
// the epoch (the zones' days count from there, as the calendar's do).
inline constexpr std::int64_t unix_epoch_day = 719164 + 1;

inline std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}
inline std::int64_t floor_mod(std::int64_t a, std::int64_t b) { return a - floor_div(a, b) * b; }

// Days from 1970-01-01 to the Gregorian date (proleptic), and the Gregorian
// year of a day counted so, for any year whose days fit in an int64: by the
// calendar's own day count, a year before its epoch moved forward by whole
// 400-year cycles of 146097 days, which repeat the dates.
std::int64_t days_from_civil(std::int64_t year, int month, int day);
std::int64_t year_of_day(std::int64_t day);

// The UTC moment (seconds since 1970) of date's local time in year, for a
// clock at offset.
std::int64_t moment_in_year(const PosixRule::Date& date, std::int64_t year, std::int32_t offset);

// An offset this engine can apply: less than a day either way.
inline bool is_usable_offset(std::int64_t offset) {
  return offset > -seconds_per_day && offset < seconds_per_day;
}
// rule read from text, its offsets ones the engine can apply.
bool parse_usable_rule(std::string_view text, PosixRule& rule);

// Names in ascending order of bytes, compared as memcmp does (a string's
// own comparison subtracts their sizes, wrapping below zero).
struct ByteOrder {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const {
    const int order = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    return order != 0 ? order < 0 : a.size() < b.size();
  }
};

// The zone of "UTC", always known.
const TimeZone* utc_zone();
// The platform's zone source: its database's files, the packed ones, or none.
bool read_system_zone(std::string_view name, std::vector<unsigned char>& bytes);
// The zone that the computer is set to, found once; UTC when none is told.
const TimeZone* system_local_zone();

}  // namespace tessarin::zone_internal
