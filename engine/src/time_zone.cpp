#include "tessarin/time_zone.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <mutex>

#if !defined(_WIN32) && !defined(__wasi__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#define TESSARIN_SYSTEM_ZONE_DATABASE 1
#endif
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif
#ifdef TESSARIN_PACKED_ZONES
#include "packed_zones.hpp"
#endif

#include "tessarin/instant.hpp"
#include "tessarin/julian_gregorian.hpp"

namespace tessarin {

namespace {

constexpr std::int64_t seconds_per_day = 86400;
// Days from the reckoning epoch to 1970-01-01, plus one for the day before
// the epoch (the days of this file count from there).
constexpr std::int64_t unix_epoch_day = 719164 + 1;

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}
std::int64_t floor_mod(std::int64_t a, std::int64_t b) { return a - floor_div(a, b) * b; }

// Days from 1970-01-01 to the Gregorian date (proleptic), for any year
// whose days fit in an int64: a year before 1 is moved forward by whole
// 400-year cycles of 146097 days, which the calendar's day count repeats.
std::int64_t days_from_civil(std::int64_t year, int month, int day) {
  const std::int64_t cycles = year < 1 ? (1 - year) / 400 + 1 : 0;
  const U64 days = days_from_march_of_year_zero<false>(
      static_cast<U64>(year + cycles * 400), static_cast<std::uint32_t>(month),
      static_cast<std::uint32_t>(day), true);
  // 0000-03-01 is 719468 days before 1970-01-01.
  return static_cast<std::int64_t>(days) - cycles * days_in_gregorian_cycle - 719468;
}

// The Gregorian year that holds day (days from 1970-01-01).
std::int64_t year_of_day(std::int64_t day) {
  const std::int64_t from_march = day + 719468;
  const std::int64_t era = floor_div(from_march, days_in_gregorian_cycle);
  const std::int64_t day_of_era = from_march - era * days_in_gregorian_cycle;  // [0, 146096]
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;  // [0, 399]
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);  // [0, 365]
  const std::int64_t month_index = (5 * day_of_year + 2) / 153;               // [0, 11], March first
  return year_of_era + era * 400 + (month_index >= 10 ? 1 : 0);
}

bool is_gregorian_leap(std::int64_t year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int month_length(std::int64_t year, int month) {
  static constexpr int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_gregorian_leap(year) ? 29 : lengths[month - 1];
}

// ---------------------------------------------------------------- POSIX rules

// A reader over the rule's text.
struct RuleText {
  std::string_view text;
  std::size_t at = 0;

  bool done() const { return at == text.size(); }
  char peek() const { return done() ? '\0' : text[at]; }
  bool take(char c) {
    if (peek() != c) return false;
    ++at;
    return true;
  }
  bool number(int low, int high, int& value) {
    const std::size_t start = at;
    value = 0;
    while (is_decimal_digit(peek()) && at - start < 3) value = value * 10 + (text[at++] - '0');
    return at > start && value >= low && value <= high;
  }
  // "<+0330>" or three or more letters.
  bool name() {
    if (take('<')) {
      const std::size_t close = text.find('>', at);
      if (close == std::string_view::npos || close - at < 3) return false;
      at = close + 1;
      return true;
    }
    const std::size_t start = at;
    while (!done() && ((text[at] >= 'A' && text[at] <= 'Z') || (text[at] >= 'a' && text[at] <= 'z'))) {
      ++at;
    }
    return at - start >= 3;
  }
  // [+-]hh[:mm[:ss]], hours up to max_hours; the value as written.
  bool clock(int max_hours, std::int32_t& seconds) {
    const bool negative = take('-');
    if (!negative) take('+');
    int hours = 0, minutes = 0, rest = 0;
    if (!number(0, max_hours, hours)) return false;
    if (take(':') && (!number(0, 59, minutes) || (take(':') && !number(0, 59, rest)))) return false;
    seconds = hours * 3600 + minutes * 60 + rest;
    if (negative) seconds = -seconds;
    return true;
  }
  bool date(PosixRule::Date& date) {
    if (take('J')) {
      date.kind = PosixRule::Date::julian_day;
      if (!number(1, 365, date.day)) return false;
    } else if (take('M')) {
      date.kind = PosixRule::Date::month_week_day;
      if (!number(1, 12, date.month) || !take('.') || !number(1, 5, date.week) || !take('.') ||
          !number(0, 6, date.day)) {
        return false;
      }
    } else {
      date.kind = PosixRule::Date::zero_based_day;
      if (!number(0, 365, date.day)) return false;
    }
    date.time = 7200;
    return !take('/') || clock(167, date.time);
  }
};

// The UTC moment of date's local time in year, for a clock at offset.
std::int64_t moment_in_year(const PosixRule::Date& date, std::int64_t year, std::int32_t offset) {
  std::int64_t day;  // from 1970-01-01
  switch (date.kind) {
    case PosixRule::Date::julian_day:
      day = days_from_civil(year, 1, 1) + date.day - 1 +
            (is_gregorian_leap(year) && date.day >= 60 ? 1 : 0);
      break;
    case PosixRule::Date::zero_based_day:
      day = days_from_civil(year, 1, 1) + date.day;
      break;
    case PosixRule::Date::month_week_day:
    default: {
      const std::int64_t first = days_from_civil(year, date.month, 1);
      // 1970-01-01 was a Thursday.
      const int weekday = static_cast<int>(floor_mod(first + 4, 7));  // 0 = Sunday
      int day_of_month = 1 + (date.day - weekday + 7) % 7 + (date.week - 1) * 7;
      while (day_of_month > month_length(year, date.month)) day_of_month -= 7;
      day = first + day_of_month - 1;
      break;
    }
  }
  return day * seconds_per_day + date.time - offset;
}

}  // namespace

bool PosixRule::parse(std::string_view text) {
  RuleText reader{text};
  std::int32_t west = 0;
  if (!reader.name() || !reader.clock(24, west)) return false;
  standard_offset = -west;
  has_daylight = !reader.done() && reader.peek() != ',';
  if (!has_daylight) return reader.done();
  if (!reader.name()) return false;
  daylight_offset = standard_offset + 3600;
  if (!reader.done() && reader.peek() != ',') {
    if (!reader.clock(24, west)) return false;
    daylight_offset = -west;
  }
  if (reader.done()) {
    // No dates: the rule of the United States since 2007, as the C library takes it.
    start = {Date::month_week_day, 0, 2, 3, 7200};
    end = {Date::month_week_day, 0, 1, 11, 7200};
    return true;
  }
  return reader.take(',') && reader.date(start) && reader.take(',') && reader.date(end) &&
         reader.done();
}

std::int32_t PosixRule::offset_at(std::int64_t t) const {
  if (!has_daylight) return standard_offset;
  // Within two years of either end of 64-bit seconds, the same moment of
  // the rule a 400-year cycle nearer, where its year's changes fit.
  constexpr std::int64_t cycle = std::int64_t{days_in_gregorian_cycle} * seconds_per_day;
  constexpr std::int64_t margin = 2 * 366 * std::int64_t{seconds_per_day};
  if (t > std::numeric_limits<std::int64_t>::max() - margin) t -= cycle;
  if (t < std::numeric_limits<std::int64_t>::min() + margin) t += cycle;
  // The year as standard time counts it, and its own two changes: daylight
  // time between them (or outside them, where the end comes first), as
  // the C library and Python's zoneinfo read a rule, even where a change's
  // time (up to 167 hours either way) carries it into another year.
  const std::int64_t year = year_of_day(floor_div(t + standard_offset, seconds_per_day));
  const std::int64_t starts = moment_in_year(start, year, standard_offset);
  const std::int64_t ends = moment_in_year(end, year, daylight_offset);
  const bool daylight = starts < ends ? (t >= starts && t < ends) : !(t >= ends && t < starts);
  return daylight ? daylight_offset : standard_offset;
}

// ---------------------------------------------------------------- zones

namespace {

std::uint32_t big_endian_32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
std::int64_t big_endian_64(const unsigned char* p) {
  return static_cast<std::int64_t>((std::uint64_t{big_endian_32(p)} << 32) | big_endian_32(p + 4));
}

// An offset this engine can apply: less than a day either way.
bool is_usable_offset(std::int64_t offset) { return offset > -seconds_per_day && offset < seconds_per_day; }

// rule read from text, its offsets ones the engine can apply.
bool parse_usable_rule(std::string_view text, PosixRule& rule) {
  return rule.parse(text) && is_usable_offset(rule.standard_offset) &&
         is_usable_offset(rule.daylight_offset);
}

}  // namespace

std::unique_ptr<TimeZone> TimeZone::from_tzif(std::string name, const unsigned char* data,
                                              std::size_t size) {
  // Header: "TZif", the version, 15 bytes unused, then six counts.
  constexpr std::size_t header_size = 44;
  const unsigned char* const end = data + size;
  const auto counts_at = [&](const unsigned char* header, std::uint32_t counts[6]) {
    if (static_cast<std::size_t>(end - header) < header_size || header[0] != 'T' ||
        header[1] != 'Z' || header[2] != 'i' || header[3] != 'f') {
      return false;
    }
    for (int i = 0; i < 6; ++i) counts[i] = big_endian_32(header + 20 + 4 * i);
    return true;
  };
  // isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt
  std::uint32_t counts[6];
  if (!counts_at(data, counts)) return nullptr;
  const unsigned char version = data[4];
  const auto block_size = [&counts](std::size_t time_size) {
    return std::size_t{counts[3]} * (time_size + 1) + std::size_t{counts[4]} * 6 + counts[5] +
           std::size_t{counts[2]} * (time_size + 4) + counts[1] + counts[0];
  };
  const unsigned char* block = data + header_size;
  std::size_t time_size = 4;
  if (version >= '2') {
    // The 64-bit data follow the 32-bit block with a header of their own.
    const std::size_t first = block_size(4);
    if (static_cast<std::size_t>(end - block) < first || !counts_at(block + first, counts)) {
      return nullptr;
    }
    block += first + header_size;
    time_size = 8;
  }
  const std::size_t data_size = block_size(time_size);
  if (counts[4] == 0 || static_cast<std::size_t>(end - block) < data_size) return nullptr;
  // A zone that counts leap seconds ("right/...") puts its changes that many
  // seconds late on a time scale without them: not a zone of this one.
  if (counts[2] != 0) return nullptr;

  std::unique_ptr<TimeZone> zone(new TimeZone);
  zone->name_ = std::move(name);
  const unsigned char* times = block;
  const unsigned char* indices = times + std::size_t{counts[3]} * time_size;
  const unsigned char* types = indices + counts[3];
  std::vector<std::int32_t> type_offsets(counts[4]);
  for (std::uint32_t i = 0; i < counts[4]; ++i) {
    const auto offset = static_cast<std::int32_t>(big_endian_32(types + 6 * i));
    if (!is_usable_offset(offset)) return nullptr;
    type_offsets[i] = offset;
  }
  zone->first_offset_ = type_offsets[0];
  for (std::uint32_t i = 0; i < counts[3]; ++i) {
    const std::int64_t at = time_size == 8 ? big_endian_64(times + 8 * i)
                                           : static_cast<std::int32_t>(big_endian_32(times + 4 * i));
    if (indices[i] >= counts[4] || (i > 0 && at <= zone->transitions_.back())) return nullptr;
    zone->transitions_.push_back(at);
    zone->offsets_.push_back(type_offsets[indices[i]]);
  }
  if (time_size == 8) {
    // The footer: the rule after the last transition between two newlines.
    const unsigned char* footer = block + data_size;
    if (footer < end && *footer == '\n') {
      const auto* text = reinterpret_cast<const char*>(footer + 1);
      const auto* close = static_cast<const char*>(std::memchr(text, '\n', static_cast<std::size_t>(end - footer - 1)));
      if (close != nullptr && close > text) {
        if (!parse_usable_rule({text, static_cast<std::size_t>(close - text)}, zone->rule_)) {
          return nullptr;
        }
        zone->has_rule_ = true;
      }
    }
  }
  zone->unroll_rule();
  return zone;
}

namespace {
// The last Unix day whose seconds, a day either side and any offset, fit in
// 64 bits: every transition of a file lies before its end; moments after
// it are the rule's, folded back by whole 400-year cycles.
constexpr std::int64_t last_whole_unix_day =
    (std::numeric_limits<std::int64_t>::max() - 3 * seconds_per_day) / seconds_per_day;
}  // namespace

void TimeZone::unroll_rule() {
  // The rule's changes over the first cycle after the last transition become
  // transitions too: every offset is then one search away, and beyond the
  // cycle the days are folded back into it.
  const std::int64_t last = transitions_.empty() ? 0 : transitions_.back();
  // From the last transition's day, whatever its year, or from the range's
  // first day when it lies before (RFC 8536: the footer rules after it).
  const std::int64_t from_day = std::max(floor_div(last, seconds_per_day), -unix_epoch_day);
  periodic_from_day_ = static_cast<U64>(from_day + unix_epoch_day + 3);
  // A zone of a rule alone keeps it for every year, before 1970 too.
  if (!has_rule_ || transitions_.empty()) {
    index_transitions();
    return;
  }
  if (rule_.has_daylight) {
    const std::int64_t first_year = year_of_day(from_day) - 1;
    // No year whose changes leave 64-bit seconds (a file may end near 2^63).
    const std::int64_t last_year = std::min(first_year + 402, year_of_day(last_whole_unix_day) - 1);
    // Every moment where the rule's offset may change, in order, each with
    // the offset that the rule itself gives from it on (PosixRule::offset_at):
    // each year's two changes, and each year's start in standard time, where
    // the next year's changes take over (which matters only where a change
    // reaches into another year). The unrolled table and a rule alone then
    // answer alike.
    std::vector<std::int64_t> changes;
    for (std::int64_t year = first_year; year <= last_year; ++year) {
      changes.push_back(moment_in_year(rule_.start, year, rule_.standard_offset));
      changes.push_back(moment_in_year(rule_.end, year, rule_.daylight_offset));
      changes.push_back(days_from_civil(year, 1, 1) * seconds_per_day - rule_.standard_offset);
    }
    std::sort(changes.begin(), changes.end());
    // From the second after the last transition the rule speaks, also
    // where the file's last type says otherwise (RFC 8536 forbids that).
    if (last < std::numeric_limits<std::int64_t>::max()) changes.insert(changes.begin(), last + 1);
    for (const std::int64_t change : changes) {
      if (change <= transitions_.back()) continue;
      const std::int32_t after = rule_.offset_at(change);
      if (after == offsets_.back()) continue;
      transitions_.push_back(change);
      offsets_.push_back(after);
    }
  } else if (offsets_.back() != rule_.standard_offset &&
             last < std::numeric_limits<std::int64_t>::max()) {
    transitions_.push_back(last + 1);
    offsets_.push_back(rule_.standard_offset);
  }
  rule_after_last_ = true;
  has_rule_ = false;
  index_transitions();
}

std::unique_ptr<TimeZone> TimeZone::from_posix_rule(std::string name, std::string_view rule) {
  std::unique_ptr<TimeZone> zone(new TimeZone);
  if (!parse_usable_rule(rule, zone->rule_)) return nullptr;
  zone->name_ = std::move(name);
  zone->has_rule_ = true;
  zone->first_offset_ = zone->rule_.standard_offset;
  zone->unroll_rule();
  return zone;
}

namespace {
// The index of the first of times after t (times.size() for none), as
// std::upper_bound finds it, with a conditional move in place of each
// branch: a batch's moments fall anywhere, so no branch would be foreseen.
std::size_t search_first_after(const std::vector<std::int64_t>& times, std::int64_t t) {
  const std::int64_t* base = times.data();
  std::size_t count = times.size();  // the answer is in [base, base + count]
  if (count == 0) return 0;
  while (count > 1) {
    const std::size_t half = count / 2;
    base = base[half - 1] <= t ? base + half : base;
    count -= half;
  }
  return static_cast<std::size_t>(base - times.data()) + (*base <= t ? 1 : 0);
}
}  // namespace

namespace {
// b - a for a <= b, exact: the difference of two 64-bit seconds may pass 2^63.
U64 distance(std::int64_t a, std::int64_t b) {
  return a < 0 && b >= 0 ? static_cast<U64>(b) + static_cast<U64>(-(a + 1)) + 1
                         : static_cast<U64>(b - a);
}
}  // namespace

void TimeZone::index_transitions() {
  spans_.clear();
  if (transitions_.empty() || transitions_.size() > 0xFFFF) return;
  // From the first transition that leaves at most max_spans spans to the
  // last (a file may begin with one at -2^59, "the big bang").
  std::size_t from = 0;
  while (distance(transitions_[from], transitions_.back()) >> span_bits > max_spans) ++from;
  index_from_ = transitions_[from];
  const std::size_t count =
      static_cast<std::size_t>(distance(index_from_, transitions_.back()) >> span_bits) + 1;
  spans_.resize(count);
  std::size_t i = from;
  for (std::size_t span = 0; span < count; ++span) {
    const std::int64_t start = index_from_ + (static_cast<std::int64_t>(span) << span_bits);
    while (i < transitions_.size() && transitions_[i] <= start) ++i;
    spans_[span] = static_cast<std::uint16_t>(i);
  }
}

std::size_t TimeZone::first_after(std::int64_t t) const {
  if (spans_.empty() || t < index_from_) return search_first_after(transitions_, t);
  const U64 span = distance(index_from_, t) >> span_bits;
  if (span >= spans_.size()) return transitions_.size();  // after the last
  // A span holds a few transitions at most: Morocco's, around Ramadan.
  std::size_t i = spans_[static_cast<std::size_t>(span)];
  while (i < transitions_.size() && transitions_[i] <= t) ++i;
  return i;
}

std::int32_t TimeZone::offset_at_unix(std::int64_t t) const {
  if (transitions_.empty()) return has_rule_ ? rule_.offset_at(t) : first_offset_;
  const std::size_t after = first_after(t);
  return after == 0 ? first_offset_ : offsets_[after - 1];
}

std::int32_t TimeZone::offset_at_day(U64 day, std::int64_t second_of_day) const {
  // Far ahead, the same moment of the cycle after the last transition.
  if (day >= periodic_from_day_ + days_in_gregorian_cycle) {
    day = periodic_from_day_ + (day - periodic_from_day_) % days_in_gregorian_cycle;
  }
  std::int64_t unix_day = static_cast<std::int64_t>(day) - unix_epoch_day;
  std::int64_t t;
  if (__builtin_mul_overflow(unix_day, std::int64_t{seconds_per_day}, &t) ||
      __builtin_add_overflow(t, second_of_day, &t)) {
    // Beyond 64-bit Unix seconds, so after every transition: the same
    // moment a whole number of cycles earlier, where that is still after
    // the last transition; else the last offset known.
    const std::int64_t cycles =
        (unix_day - last_whole_unix_day + days_in_gregorian_cycle - 1) / days_in_gregorian_cycle;
    unix_day -= cycles * static_cast<std::int64_t>(days_in_gregorian_cycle);
    t = unix_day * seconds_per_day + second_of_day;
    if (!transitions_.empty() && t <= transitions_.back()) {
      // Folded to before the last transition: the rule itself, which every
      // cycle repeats, or the last offset where there is none.
      return rule_after_last_ ? rule_.offset_at(t) : offsets_.back();
    }
  }
  return offset_at_unix(t);
}

std::int32_t TimeZone::offset_at(U64 seconds) const {
  return offset_at_day(seconds / 86400 + 1, static_cast<std::int64_t>(seconds % 86400));
}

TimeZone::LocalOffsets TimeZone::offsets_at_local(U64 day, std::uint32_t second_of_day) const {
  // Within the table, the transitions from a day before to a day after
  // are one search away.
  const bool in_table = !transitions_.empty() &&
                        day < periodic_from_day_ + days_in_gregorian_cycle &&
                        static_cast<std::int64_t>(day) - unix_epoch_day < last_whole_unix_day;
  const std::int64_t t =
      in_table ? (static_cast<std::int64_t>(day) - unix_epoch_day) * seconds_per_day + second_of_day
               : 0;
  const std::size_t first = in_table ? first_after(t - seconds_per_day) : 0;
  // Most local times have no transition within a day either side: one offset.
  if (in_table && day >= 2 &&
      (first == transitions_.size() || transitions_[first] > t + seconds_per_day)) {
    LocalOffsets answer;
    answer.skipped_offset = answer.offsets[0] = first == 0 ? first_offset_ : offsets_[first - 1];
    answer.count = 1;
    return answer;
  }
  // The offsets in force from a day before to a day after, taken as if
  // local time were UTC: every offset is under a day, so each of this local
  // time's is one of them, and is one when its UTC moment has it. They are
  // the offsets a day before, at and a day after, and those of the
  // transitions between (a file may hold periods shorter than a day).
  const std::int32_t before = offset_at_day(day > 0 ? day - 1 : 0, second_of_day);
  std::int32_t candidates[8] = {before, offset_at_day(day, second_of_day),
                                offset_at_day(day + 1, second_of_day)};
  int candidate_count = 3;
  if (in_table) {
    for (std::size_t i = first;
         i < transitions_.size() && transitions_[i] <= t + seconds_per_day && candidate_count < 8; ++i) {
      candidates[candidate_count++] = offsets_[i];
    }
  }
  LocalOffsets answer;
  answer.skipped_offset = before;
  // Of several, the two largest: the earliest moments.
  std::sort(candidates, candidates + candidate_count, std::greater<>());
  for (int i = 0; i < candidate_count && answer.count < 2; ++i) {
    const std::int32_t offset = candidates[i];
    if (answer.count > 0 && answer.offsets[answer.count - 1] == offset) continue;
    if (i > 0 && candidates[i - 1] == offset) continue;
    if (offset_at_day(day, std::int64_t{second_of_day} - offset) == offset) {
      answer.offsets[answer.count++] = offset;
    }
  }
  return answer;
}

// ---------------------------------------------------------------- the database

namespace {

#ifdef TESSARIN_SYSTEM_ZONE_DATABASE
// Whether the opened file is one of the standard streams' (through
// /dev/stdin or /proc/self/fd/0, say), which the batch reads and writes.
bool is_a_standard_stream(const struct stat& file) {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    struct stat stream {};
    if (fstat(descriptor, &stream) == 0 && stream.st_dev == file.st_dev &&
        stream.st_ino == file.st_ino) {
      return true;
    }
  }
  return false;
}

// The bytes of the regular file at path, or false when it cannot be read,
// is no regular file (a FIFO, a terminal, a directory, a device: it is
// opened without blocking and judged on the opened descriptor, so that
// nothing can swap it in between), is a standard stream's, or has more
// than limit bytes.
bool read_file(const std::string& path, std::vector<unsigned char>& bytes,
               std::size_t limit = 1u << 20) {  // no zone file is this large
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat file {};
  bool read_whole = fstat(descriptor, &file) == 0 && S_ISREG(file.st_mode) && file.st_size >= 0 &&
                    static_cast<std::uintmax_t>(file.st_size) <= limit && !is_a_standard_stream(file);
  bytes.clear();
  if (read_whole) {
    // The size said now; a file that grows meanwhile is read to limit + 1.
    unsigned char buffer[4096];
    for (;;) {
      const ssize_t got = read(descriptor, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        read_whole = got == 0;
        break;
      }
      bytes.insert(bytes.end(), buffer, buffer + got);
      if (bytes.size() > limit) {
        read_whole = false;
        break;
      }
    }
  }
  close(descriptor);
  return read_whole;
}

// The path with "." and ".." segments and doubled slashes taken out, as a
// path's meaning has it lexically: "/a/b/../c" is "/a/c".
std::string normal_path(const std::string& path) {
  std::vector<std::string> segments;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t stop = path.find('/', start);
    if (stop == std::string::npos) stop = path.size();
    const std::string segment = path.substr(start, stop - start);
    const bool dot = segment.size() == 1 && segment[0] == '.';
    if (segment.size() == 2 && segment[0] == '.' && segment[1] == '.') {
      const std::string& last = segments.empty() ? segment : segments.back();
      if (!segments.empty() && !(last.size() == 2 && last[0] == '.' && last[1] == '.')) {
        segments.pop_back();
      } else if (path.empty() || path[0] != '/') {
        segments.push_back(segment);  // above a relative path's start
      }
    } else if (!segment.empty() && !dot) {
      segments.push_back(segment);
    }
    start = stop + 1;
  }
  std::string normal = !path.empty() && path[0] == '/' ? "/" : "";
  for (std::size_t i = 0; i < segments.size(); ++i) normal += (i == 0 ? "" : "/") + segments[i];
  return normal;
}

std::string system_database() {
  const char* folder = std::getenv("TZDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/usr/share/zoneinfo";
}

bool read_system_zone(std::string_view name, std::vector<unsigned char>& bytes) {
  return read_file(system_database() + "/" + std::string(name), bytes);
}
#elif defined(TESSARIN_PACKED_ZONES)
// The database packed into the program, by name.
bool read_system_zone(std::string_view name, std::vector<unsigned char>& bytes) {
  const packed::Zone* const first = packed::zones;
  const packed::Zone* const last = packed::zones + packed::zone_count;
  const packed::Zone* found = std::lower_bound(
      first, last, name, [](const packed::Zone& zone, std::string_view key) { return key.compare(zone.name) > 0; });
  if (found == last || name != found->name) return false;
  bytes.assign(found->bytes, found->bytes + found->size);
  return true;
}
#else
bool read_system_zone(std::string_view, std::vector<unsigned char>&) { return false; }
#endif

std::atomic<ZoneSource> zone_source{read_system_zone};

#ifdef __wasi__
// WebAssembly here runs on one thread, and its C++ library has no mutex.
struct NoLock {
  void lock() {}
  void unlock() {}
};
using RegistryLock = NoLock;
#else
using RegistryLock = std::mutex;
#endif

// Holds the registry's lock for a scope (the WebAssembly build's library
// has no std::lock_guard).
class Hold {
 public:
  explicit Hold(RegistryLock& lock) : lock_(lock) { lock_.lock(); }
  ~Hold() { lock_.unlock(); }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

 private:
  RegistryLock& lock_;
};

// Names in ascending order of bytes, compared as memcmp does (a string's
// own comparison subtracts their sizes, wrapping below zero).
struct ByteOrder {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const {
    const int order = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    return order != 0 ? order < 0 : a.size() < b.size();
  }
};

struct Registry {
  RegistryLock lock;
  // Every zone found, never removed: a thread's cache points into it.
  std::map<std::string, std::unique_ptr<TimeZone>, ByteOrder> zones;
};
Registry& registry() {
  static Registry instance;
  return instance;
}

const TimeZone* utc_zone() {
  static const std::unique_ptr<TimeZone> zone = TimeZone::from_posix_rule("UTC", "UTC0");
  return zone.get();
}

std::atomic<const TimeZone*> chosen_local_zone{nullptr};

}  // namespace

void set_zone_source(ZoneSource source) { zone_source = source != nullptr ? source : read_system_zone; }

namespace {
// The characters of a zone name's segments.
constexpr struct ZoneNameCharacters {
  bool allowed[256] = {};
  constexpr ZoneNameCharacters() {
    for (int c = 0; c < 256; ++c) {
      allowed[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   c == '.' || c == '_' || c == '-' || c == '+';
    }
  }
} zone_name_characters;
}  // namespace

bool is_zone_name(std::string_view name) {
  if (name.empty() || name.size() > 255) return false;
  const char* p = name.data();
  const char* const end = p + name.size();
  for (;;) {
    const char* const segment = p;
    while (p != end && zone_name_characters.allowed[static_cast<unsigned char>(*p)]) ++p;
    // A segment: not empty, ".", ".." or beginning with "-".
    const auto length = p - segment;
    if (length == 0 || *segment == '-' ||
        (*segment == '.' && (length == 1 || (length == 2 && segment[1] == '.')))) {
      return false;
    }
    if (p == end) return true;
    if (*p++ != '/') return false;
  }
}

namespace {

// The zones a thread has found, by name, in an open-addressed table of its
// own: once a thread has found a zone it finds it again without the
// registry's lock, whatever other threads do. Zones live as long as the
// program (the registry keeps them), so the pointers stay good.
class ThreadZones {
 public:
  const TimeZone* find(std::string_view name) const {
    for (std::size_t at = hash(name) & mask;; at = (at + 1) & mask) {
      const TimeZone* zone = slots_[at];
      if (zone == nullptr || zone->name() == name) return zone;
    }
  }
  void add(const TimeZone* zone) {
    if (4 * (count_ + 1) > 3 * slot_count) return;  // at most 3/4 full, so that a probe ends
    std::size_t at = hash(zone->name()) & mask;
    while (slots_[at] != nullptr) at = (at + 1) & mask;
    slots_[at] = zone;
    ++count_;
  }

 private:
  // The high and low halves of x times an odd constant, folded: every bit
  // of x reaches the low bits, which choose the slot. (The 128-bit product
  // is exact: nothing wraps.)
  static std::uint64_t mix(std::uint64_t x) {
    __extension__ using Product = unsigned __int128;
    const Product product = static_cast<Product>(x) * 0x9E3779B97F4A7C15u;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
  }
  // Of the length and the first and last 8 bytes (names differ there:
  // "America/Argentina/Salta", "America/Argentina/Jujuy"), mixed.
  static std::size_t hash(std::string_view name) {
    std::uint64_t first = 0, last = 0;
    if (name.size() >= 8) {  // two loads of a fixed size, no call
      std::memcpy(&first, name.data(), 8);
      std::memcpy(&last, name.data() + name.size() - 8, 8);
    } else {
      std::memcpy(&first, name.data(), name.size());
    }
    return static_cast<std::size_t>(mix(mix(first ^ name.size()) ^ last));
  }
  // Room for every zone of the database (about 600 names), in a table that
  // needs no constructor, so that a thread's is ready without a check.
  static constexpr std::size_t slot_count = 1024, mask = slot_count - 1;
  const TimeZone* slots_[slot_count];
  std::size_t count_;
};

}  // namespace

const TimeZone* find_time_zone(std::string_view name) {
  if (name == "UTC") return utc_zone();
  // Each thread remembers the zone it found last (a batch names one zone on
  // line after line), and every zone it found before.
  thread_local const TimeZone* last_zone = nullptr;
  if (last_zone != nullptr && name == last_zone->name()) return last_zone;
  thread_local ThreadZones thread_zones;
  if (const TimeZone* known = thread_zones.find(name)) return last_zone = known;
  if (!is_zone_name(name)) return nullptr;

  Registry& zones = registry();
  const auto known = [&zones, name]() -> const TimeZone* {
    const Hold hold(zones.lock);
    const auto found = zones.zones.find(name);
    return found != zones.zones.end() ? found->second.get() : nullptr;
  };
  const TimeZone* zone = known();
  if (zone == nullptr) {
    // Read without the lock, so that a slow source holds up no other
    // thread; of two threads that read one zone, the first to keep it wins.
    // An unknown name is not kept: a batch of made-up names takes no memory.
    std::vector<unsigned char> bytes;
    if (!zone_source.load()(name, bytes)) return nullptr;
    std::unique_ptr<TimeZone> read = TimeZone::from_tzif(std::string(name), bytes.data(), bytes.size());
    if (read == nullptr) return nullptr;
    const Hold hold(zones.lock);
    zone = zones.zones.emplace(std::string(name), std::move(read)).first->second.get();
  }
  last_zone = zone;
  thread_zones.add(zone);
  return zone;
}

std::string time_zone_database_version() {
#if defined(TESSARIN_PACKED_ZONES) && !defined(TESSARIN_SYSTEM_ZONE_DATABASE)
  return packed::tzdata_version;
#elif defined(TESSARIN_SYSTEM_ZONE_DATABASE)
  std::FILE* file = std::fopen((system_database() + "/tzdata.zi").c_str(), "rb");
  if (file == nullptr) return {};
  char line[64] = {};
  const bool read = std::fgets(line, sizeof line, file) != nullptr;
  std::fclose(file);
  const std::string_view text(line);
  constexpr std::string_view prefix = "# version ";
  if (!read || text.substr(0, prefix.size()) != prefix) return {};
  std::string version(text.substr(prefix.size()));
  while (!version.empty() && (version.back() == '\n' || version.back() == '\r')) version.pop_back();
  return version;
#else
  return {};
#endif
}

std::vector<std::string> time_zone_names() {
  std::vector<std::string> names;
#if defined(TESSARIN_PACKED_ZONES) && !defined(TESSARIN_SYSTEM_ZONE_DATABASE)
  for (std::size_t i = 0; i < packed::zone_count; ++i) names.emplace_back(packed::zones[i].name);
#elif defined(TESSARIN_SYSTEM_ZONE_DATABASE)
  std::vector<unsigned char> list;
  if (!read_file(system_database() + "/tzdata.zi", list, 16u << 20)) return names;
  // "Z Europe/Berlin ..." names a zone, "L Europe/Berlin Arctic/Longyearbyen" a link.
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = start;
    while (end < list.size() && list[end] != '\n') ++end;
    const std::string line(list.begin() + static_cast<std::ptrdiff_t>(start),
                           list.begin() + static_cast<std::ptrdiff_t>(end));
    if (line.size() > 2 && (line[0] == 'Z' || line[0] == 'L') && line[1] == ' ') {
      std::size_t from = 2;
      if (line[0] == 'L') from = line.find(' ', 2) + 1;  // the link's own name is second
      const std::size_t to = line.find(' ', from);
      if (from != 0) names.push_back(line.substr(from, to == std::string::npos ? to : to - from));
    }
    start = end + 1;
  }
  std::sort(names.begin(), names.end(), ByteOrder());
  names.erase(std::unique(names.begin(), names.end()), names.end());
#endif
  return names;
}

std::string posix_rule_of_windows_zone(const WindowsZoneRule& rule) {
  // [-]h[:mm[:ss]] of a count of seconds.
  const auto clock = [](int seconds) {
    std::string text = seconds < 0 ? "-" : "";
    const int size = seconds < 0 ? -seconds : seconds;
    text += std::to_string(size / 3600);
    if (size % 3600 != 0) {
      const int minutes = size / 60 % 60;
      text += (minutes < 10 ? ":0" : ":") + std::to_string(minutes);
      if (size % 60 != 0) text += (size % 60 < 10 ? ":0" : ":") + std::to_string(size % 60);
    }
    return text;
  };
  // A POSIX offset is west of UTC, as a Windows bias is.
  std::string text = "<STD>" + clock(60 * (rule.bias + rule.standard_bias));
  if (rule.to_daylight.month == 0 || rule.to_standard.month == 0) return text;
  const auto change = [&clock](const WindowsZoneRule::Change& at) {
    return ",M" + std::to_string(at.month) + "." + std::to_string(at.week) + "." +
           std::to_string(at.weekday) + "/" + clock(at.hour * 3600 + at.minute * 60 + at.second);
  };
  return text + "<DST>" + clock(60 * (rule.bias + rule.daylight_bias)) + change(rule.to_daylight) +
         change(rule.to_standard);
}

namespace {

// Whether TZ names no zone, rule or file, so that local time is UTC.
bool local_zone_unknown = false;

// The zone that TZ or /etc/localtime names.
const TimeZone* system_local_zone() {
#ifdef TESSARIN_SYSTEM_ZONE_DATABASE
  static const TimeZone* const zone = []() -> const TimeZone* {
    static std::unique_ptr<TimeZone> own;  // a zone read from a path, or a rule
    const auto from_path = [](const std::string& path) -> const TimeZone* {
      // A path into the database is that zone, by its name.
      const std::string database = system_database() + "/";
      if (path.compare(0, database.size(), database) == 0) {
        if (const TimeZone* named = find_time_zone(path.substr(database.size()))) return named;
      }
      std::vector<unsigned char> bytes;
      if (!read_file(path, bytes)) return nullptr;
      own = TimeZone::from_tzif(path, bytes.data(), bytes.size());
      return own.get();
    };
    if (const char* tz = std::getenv("TZ")) {
      std::string text = tz;
      if (text.empty()) return utc_zone();
      if (text[0] == ':') text.erase(0, 1);
      const TimeZone* found = nullptr;
      if (!text.empty() && text[0] == '/') {
        found = from_path(normal_path(text));
      } else if ((found = find_time_zone(text)) == nullptr) {
        own = TimeZone::from_posix_rule(text, text);
        found = own.get();
        // Else a path from the database's folder, as the C library reads
        // it: "Asia/../Asia/Tokyo", "../zoneinfo/Asia/Tokyo".
        if (found == nullptr && !text.empty()) {
          found = from_path(normal_path(system_database() + "/" + text));
        }
      }
      local_zone_unknown = found == nullptr;
      return found;
    }
    char target[4096];
    const ssize_t length = readlink("/etc/localtime", target, sizeof target - 1);
    if (length > 0) {
      const std::string link(target, static_cast<std::size_t>(length));
      const std::size_t at = link.find("zoneinfo/");
      if (at != std::string::npos) {
        if (const TimeZone* named = find_time_zone(link.substr(at + 9))) return named;
      }
    }
    return from_path("/etc/localtime");
  }();
  return zone != nullptr ? zone : utc_zone();
#elif defined(_WIN32) && defined(TESSARIN_PACKED_ZONES)
  // The system's setting is a Windows zone name; CLDR gives its IANA zone
  // in the user's territory, or else in the rest of the world (001). A
  // Windows zone that CLDR does not map, or whose zone is not packed, keeps
  // its own rule, under its own name.
  static const TimeZone* const zone = []() -> const TimeZone* {
    DYNAMIC_TIME_ZONE_INFORMATION information{};
    if (GetDynamicTimeZoneInformation(&information) == TIME_ZONE_ID_INVALID) return nullptr;
    const auto ascii = [](const wchar_t* text) {
      std::string narrow;
      for (const wchar_t* c = text; *c != L'\0' && *c < 0x80; ++c) narrow += static_cast<char>(*c);
      return narrow;
    };
    const std::string windows = ascii(information.TimeZoneKeyName);
    wchar_t iso[8] = {};
    const GEOID geo = GetUserGeoID(GEOCLASS_NATION);
    const std::string territory =
        geo != GEOID_NOT_AVAILABLE && GetGeoInfoW(geo, GEO_ISO2, iso, 8, 0) > 0 ? ascii(iso) : "";
    for (const std::string& where : {territory, std::string("001")}) {
      for (std::size_t i = 0; i < packed::windows_name_count; ++i) {
        const packed::WindowsName& name = packed::windows_names[i];
        if (windows == name.windows && where == name.territory) {
          if (const TimeZone* found = find_time_zone(name.zone)) return found;
        }
      }
    }
    // A change is a weekday of a week of a month; one given as a date of
    // this year (wYear set, wDay its day) is taken as that date's weekday
    // and week, year after year, as Windows goes on with it.
    const auto change = [](const SYSTEMTIME& at) {
      WindowsZoneRule::Change yearly{at.wMonth, at.wDay, at.wDayOfWeek, at.wHour, at.wMinute,
                                     at.wSecond};
      if (at.wYear != 0 && at.wMonth != 0) {
        const int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        yearly.week = at.wDay + 7 > month_days[at.wMonth - 1] ? 5 : (at.wDay - 1) / 7 + 1;
      }
      return yearly;
    };
    WindowsZoneRule rule;
    rule.bias = static_cast<int>(information.Bias);
    rule.standard_bias = static_cast<int>(information.StandardBias);
    rule.daylight_bias = static_cast<int>(information.DaylightBias);
    rule.to_daylight = change(information.DaylightDate);
    rule.to_standard = change(information.StandardDate);
    std::string name = windows.empty() ? ascii(information.StandardName) : windows;
    static std::unique_ptr<TimeZone> own;
    own = TimeZone::from_posix_rule(name.empty() ? "Windows" : name,
                                    posix_rule_of_windows_zone(rule));
    return own.get();
  }();
  return zone != nullptr ? zone : utc_zone();
#else
  return utc_zone();
#endif
}

}  // namespace

bool local_time_zone_unknown() {
  static_cast<void>(system_local_zone());  // found once
  return local_zone_unknown;
}

const TimeZone* local_time_zone() {
  const TimeZone* chosen = chosen_local_zone.load();
  return chosen != nullptr ? chosen : system_local_zone();
}

void set_local_time_zone(const TimeZone* zone) { chosen_local_zone = zone; }

}  // namespace tessarin
