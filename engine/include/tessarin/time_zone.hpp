// Time zones of the IANA time zone database: the rules of one zone, read
// from its compiled form (TZif, RFC 8536) or from a POSIX TZ rule, and the
// offset from UTC that they give every instant of the engine's range.
//
// An offset is local time minus UTC in seconds, within a day either way.
// Before a zone's first transition its first local time type applies (local
// mean time, in the database); after its last, the POSIX rule of the file's
// footer, or the last offset when there is none. A POSIX rule is the same in
// every Gregorian year, and 400 Gregorian years are 146097 days, a whole
// number of weeks: so the rules repeat every 146097 days for ever, and an
// instant billions of years ahead takes the offset of the same moment of
// the cycle just after the last transition.
//
// Zones come by name from the platform's database (zone_source); the name
// "UTC" is always known. A zone, once found, is kept for the life of the
// program and shared by every thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tessarin/wide.hpp"

namespace tessarin {

// Days of 400 Gregorian years, after which every zone's rules repeat.
inline constexpr std::uint32_t days_in_gregorian_cycle = 146097;

// A rule of the POSIX TZ form, "CET-1CEST,M3.5.0,M10.5.0/3": a standard
// offset, and optionally a daylight offset with the local times of its start
// and end in each year.
struct PosixRule {
  // A date of the rule in a year: "Jn" (kind julian_day, 1 to 365, 29
  // February never counted), "n" (zero_based_day, 0 to 365) or "Mm.w.d"
  // (month_week_day: day d, 0 = Sunday, of week w, 5 = the last, of month m).
  struct Date {
    enum Kind { julian_day, zero_based_day, month_week_day } kind = month_week_day;
    int day = 0;
    int week = 0;
    int month = 0;
    std::int32_t time = 7200;  // local time of day of the change, seconds; -167 h to 167 h
  };
  std::int32_t standard_offset = 0;
  bool has_daylight = false;
  std::int32_t daylight_offset = 0;
  Date start;  // in standard time
  Date end;    // in daylight time
  std::string standard_name;  // the abbreviations: "CET", "+0330"
  std::string daylight_name;

  // The rule of text, whole; false when text is not one.
  bool parse(std::string_view text);
  // The offset at t, seconds since 1970-01-01T00:00:00 UTC (any year that
  // an int64 of seconds can hold).
  std::int32_t offset_at(std::int64_t t) const;
};

class TimeZone {
 public:
  // The zone of a TZif file's bytes, or nullptr when they are not one, or when
  // they count leap seconds (the right/ zones), which this time scale has not.
  static std::unique_ptr<TimeZone> from_tzif(std::string name, const unsigned char* data,
                                             std::size_t size);
  // A zone of one POSIX rule and no transitions, or nullptr.
  static std::unique_ptr<TimeZone> from_posix_rule(std::string name, std::string_view rule);

  // The name it was found by, such as "Europe/Berlin".
  const std::string& name() const { return name_; }

  // The offset at the instant of seconds since the reckoning epoch.
  std::int32_t offset_at(U64 seconds) const;
  // The zone's abbreviation there ("CET", "CEST", "-03"), as its file or
  // rule names it; "" for a zone that names none.
  std::string_view abbreviation_at(U64 seconds) const;

  // The offsets whose UTC moment has the local time day (days since the
  // reckoning epoch plus one, so that the day before the epoch is 0) and
  // second_of_day ([0, 86399]): none in a gap, where skipped_offset is the
  // offset before it; one; or two in a repeated hour, the earlier moment's
  // (the larger offset) first.
  struct LocalOffsets {
    int count = 0;
    std::int32_t offsets[2] = {0, 0};
    std::int32_t skipped_offset = 0;
  };
  LocalOffsets offsets_at_local(U64 day, std::uint32_t second_of_day) const;

 private:
  TimeZone() = default;
  // The offset at the day (plus one, as above) and second of the day of UTC.
  std::int32_t offset_at_day(U64 day, std::int64_t second_of_day) const;
  std::int32_t offset_at_unix(std::int64_t t) const;
  // Sets periodic_from_day_, and turns the rule's changes over the cycle
  // after the last transition into transitions.
  void unroll_rule();
  void set_unfolded_below();  // from periodic_from_day_
  // The index of the first transition after t (transitions_.size() for
  // none), by the spans' index; and that index's making.
  std::size_t first_after(std::int64_t t) const;
  void index_transitions();

  std::string name_;
  std::vector<std::int64_t> transitions_;  // ascending, seconds since 1970 UTC
  std::vector<std::int32_t> offsets_;      // after each transition
  std::int32_t first_offset_ = 0;          // before the first transition
  // The abbreviations, each once, and the index of each offset's.
  std::vector<std::string> abbreviations_;
  std::vector<std::uint8_t> abbreviation_after_;  // of each transition
  std::uint8_t first_abbreviation_ = 0;
  std::uint8_t abbreviation_index(std::string_view name);
  // A rule that gives every offset: a zone of a rule alone. A file's footer
  // rule becomes transitions (unroll_rule), and this false.
  bool has_rule_ = false;
  PosixRule rule_;
  // The rule after the last transition, kept after unroll_rule for moments
  // beyond 64-bit seconds; false: the last offset holds there.
  bool rule_after_last_ = false;
  // Days (plus one) from which the rules repeat every 146097 days: three
  // days after the last transition of the file (the probes a day either side
  // of a moment then stay on the rule's side), or after 1970.
  U64 periodic_from_day_ = 0;
  // The seconds before the day from which moments are folded by cycles,
  // and below 2^63: their offset is that of their Unix seconds.
  U64 unfolded_below_ = U64{days_in_gregorian_cycle - 1} * 86400;
  // For each span of 2^23 s (97 days) from index_from_ (a transition), the
  // index of the first transition after the span's start: a moment's search
  // starts there, a few steps from its answer. Two bytes a span, so that a
  // batch over many zones keeps their indexes in the cache.
  static constexpr int span_bits = 23;
  static constexpr U64 max_spans = 1u << 16;  // 17,000 years
  std::int64_t index_from_ = 0;
  std::vector<std::uint16_t> spans_;  // none for more than 65535 transitions
};

// Where zones come from: the TZif bytes of the zone called name, or false
// when there is no such zone. The default reads the system's database
// (TZDIR, else /usr/share/zoneinfo); a front end without one (Windows, the
// browser) installs its own before it looks up any zone.
using ZoneSource = bool (*)(std::string_view name, std::vector<unsigned char>& bytes);
void set_zone_source(ZoneSource source);

// Whether name has the form of a zone name: segments of letters, digits,
// ".", "_", "-" and "+" joined by "/", none of them "." or "..", and none
// beginning with "-"; at most 255 characters. Only such names are looked up.
bool is_zone_name(std::string_view name);

// The message for a zone name that find_time_zone does not know.
inline constexpr char unknown_time_zone_message[] = "Error: unknown time zone.";

// The zone called name, or nullptr when there is none. Found once, then kept.
const TimeZone* find_time_zone(std::string_view name);

// Every name of the database's own list (its zones and their links, the Z
// and L lines of tzdata.zi), in ascending order of bytes: of the packed
// database where the program carries one, else of the system's; empty when
// the database has no list.
std::vector<std::string> time_zone_names();

// The version of that database, such as "2025b" (tzdata.zi's first line),
// or "" when it does not say.
std::string time_zone_database_version();

// The zone of this computer's local time: TZ when it is set (a zone name,
// ":" and a name or a path, a POSIX rule, or a path from the database's
// folder), otherwise /etc/localtime; UTC when neither tells. A front end may name another (set_local_time_zone).
const TimeZone* local_time_zone();
void set_local_time_zone(const TimeZone* zone);

// A Windows zone's own rule, as its DYNAMIC_TIME_ZONE_INFORMATION holds it:
// biases in minutes (UTC = local time + bias), and the changes to standard
// and to daylight time as month (1 to 12; 0: no daylight time), week of the
// month (1 to 4, 5 the last), weekday (0 Sunday) and local time of day; or,
// where day is set (1 to 31), that day of the month every year, as Windows
// takes a change given as a date (SYSTEMTIME's wYear set).
struct WindowsZoneRule {
  struct Change {
    int month = 0, week = 0, weekday = 0, hour = 0, minute = 0, second = 0;
    int day = 0;  // of the month, for a change on a date; 0 for a weekday's
  };
  int bias = 0, standard_bias = 0, daylight_bias = 0;
  Change to_standard, to_daylight;
};

// That rule as a POSIX one: "<STD>-1<DST>-2,M3.5.0/2,M10.5.0/3" for central
// Europe, "<STD>1:23" for a zone 83 minutes behind UTC without daylight time.
std::string posix_rule_of_windows_zone(const WindowsZoneRule& rule);

// Whether TZ names no zone, rule or file that can be read, so that local
// time is UTC against what the computer was told: for a front end to say
// once, where it writes local time in the computer's zone, as "TZ
// 'Europe/Berln' " and unknown_local_zone_message.
bool local_time_zone_unknown();
inline constexpr char unknown_local_zone_message[] =
    "names no zone, rule or file; local time is UTC.";

}  // namespace tessarin
