// A zone's offsets: its transitions and rule, searched.
#include "tessarin/time_zone.hpp"

#include <algorithm>
#include <functional>
#include <limits>

#include "zone_internal.hpp"

namespace tessarin {

using namespace zone_internal;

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
  set_unfolded_below();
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
      abbreviation_after_.push_back(
          abbreviation_index(after == rule_.standard_offset ? rule_.standard_name : rule_.daylight_name));
    }
  } else if (offsets_.back() != rule_.standard_offset &&
             last < std::numeric_limits<std::int64_t>::max()) {
    transitions_.push_back(last + 1);
    offsets_.push_back(rule_.standard_offset);
    abbreviation_after_.push_back(abbreviation_index(rule_.standard_name));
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
  zone->first_abbreviation_ = zone->abbreviation_index(zone->rule_.standard_name);
  zone->unroll_rule();
  return zone;
}

std::uint8_t TimeZone::abbreviation_index(std::string_view name) {
  for (std::size_t i = 0; i < abbreviations_.size(); ++i) {
    if (abbreviations_[i] == name) return static_cast<std::uint8_t>(i);
  }
  // A file has at most 256 types; a rule adds two names.
  if (abbreviations_.size() == 256) return 0;
  abbreviations_.emplace_back(name);
  return static_cast<std::uint8_t>(abbreviations_.size() - 1);
}

std::string_view TimeZone::abbreviation_at(U64 seconds) const {
  if (abbreviations_.empty()) return {};
  const std::int32_t offset = offset_at(seconds);
  // The transition before the moment, where its offset is the moment's.
  if (seconds < U64{1} << 62) {
    constexpr std::int64_t unix_zero = (unix_epoch_day - 1) * seconds_per_day;
    const auto t = static_cast<std::int64_t>(seconds) - unix_zero;
    const std::size_t after = static_cast<std::size_t>(
        std::upper_bound(transitions_.begin(), transitions_.end(), t) - transitions_.begin());
    const std::int32_t there = after == 0 ? first_offset_ : offsets_[after - 1];
    if (there == offset) return abbreviations_[after == 0 ? first_abbreviation_ : abbreviation_after_[after - 1]];
  }
  // Moments folded onto the rule's cycle: the rule's names.
  if ((has_rule_ || rule_after_last_) && !rule_.standard_name.empty()) {
    return offset == rule_.standard_offset || !rule_.has_daylight ? rule_.standard_name : rule_.daylight_name;
  }
  return abbreviations_[abbreviation_after_.empty() ? first_abbreviation_ : abbreviation_after_.back()];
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

void TimeZone::set_unfolded_below() {
  // periodic_from_day_ is at most 2^63 / 86400 and a few days, so the product fits.
  const U64 cycle_end = (periodic_from_day_ + days_in_gregorian_cycle - 1) * U64{seconds_per_day};
  unfolded_below_ = std::min<U64>(cycle_end, std::numeric_limits<std::int64_t>::max());
}

std::int32_t TimeZone::offset_at(U64 seconds) const {
  // Before the cycles fold, a moment's Unix seconds are its own, less the epoch's.
  constexpr std::int64_t unix_epoch_seconds = (unix_epoch_day - 1) * seconds_per_day;
  if (seconds < unfolded_below_) {
    return offset_at_unix(static_cast<std::int64_t>(seconds) - unix_epoch_seconds);
  }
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
  constexpr int most_candidates = 10;
  std::int32_t candidates[most_candidates] = {before, offset_at_day(day, second_of_day),
                                              offset_at_day(day + 1, second_of_day)};
  int candidate_count = 3;
  // Beyond the table, where a rule gives the offsets (a rule alone, or a
  // footer's folded by cycles), its daylight time may last less than a
  // day, between the probes: the rule's two offsets are candidates too.
  if (has_rule_ || rule_after_last_) {
    candidates[candidate_count++] = rule_.standard_offset;
    if (rule_.has_daylight) candidates[candidate_count++] = rule_.daylight_offset;
  }
  if (in_table) {
    for (std::size_t i = first; i < transitions_.size() && transitions_[i] <= t + seconds_per_day &&
                                candidate_count < most_candidates;
         ++i) {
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

}  // namespace tessarin
