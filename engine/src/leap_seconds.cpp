#include "tessarin/leap_seconds.hpp"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tessarin/count.hpp"
#include "tessarin/dated_text.hpp"
#include "tessarin/driver.hpp"
#include "tessarin/timestamp.hpp"
#include "engine_lock.hpp"
#include "zone_internal.hpp"

namespace tessarin {

namespace {

// One line of the list: from the UTC second start on, TAI - UTC is offset.
struct Leap {
  U64 start;  // seconds since the reckoning epoch
  std::int64_t offset;
};

struct Table {
  std::vector<Leap> leaps;  // ascending
  std::vector<U64> tai_starts;  // of each line, on the TAI scale: start + offset, ascending
  U64 updated = 0;          // seconds since the reckoning epoch, 0 unknown
  U64 expires = 0;
};

// NTP's seconds, as the list counts, since the reckoning epoch.
U64 from_ntp(U64 ntp) { return seconds_of_1900_01_01 + ntp; }

// The list's lines: "NTP DTAI # comment", "#$ NTP" (updated) and "#@ NTP"
// (expires); every other "#" line a comment.
Table parse(const std::string& text) {
  Table table;
  const char* p = text.c_str();
  while (*p != '\0') {
    const char* end = std::strchr(p, '\n');
    if (end == nullptr) end = p + std::strlen(p);
    const std::string line(p, end);
    p = *end == '\n' ? end + 1 : end;
    char* after = nullptr;
    if (line.starts_with("#$") || line.starts_with("#@")) {
      const U64 ntp = std::strtoull(line.c_str() + 2, &after, 10);
      if (after != line.c_str() + 2) (line[1] == '$' ? table.updated : table.expires) = from_ntp(ntp);
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    const U64 ntp = std::strtoull(line.c_str(), &after, 10);
    if (after == line.c_str()) continue;
    const char* number = after;
    const long long offset = std::strtoll(number, &after, 10);
    if (after == number) continue;
    // Lines in order on both scales (a list's lines are months apart and
    // TAI - UTC changes by a second): a line out of order is no line.
    const U64 start = from_ntp(ntp);
    if (offset < 0) continue;  // TAI has been ahead of UTC since the list's first line
    if (table.leaps.empty() ||
        (start > table.leaps.back().start &&
         start + static_cast<U64>(offset) > table.leaps.back().start + static_cast<U64>(table.leaps.back().offset))) {
      table.leaps.push_back({start, offset});
    }
  }
  for (const Leap& leap : table.leaps) table.tai_starts.push_back(leap.start + static_cast<U64>(leap.offset));
  return table;
}

// The table once read, for every later use in one load; nullptr before.
std::atomic<const Table*> read_table{nullptr};

// The table, read once it is there: where a front end gives the zones, it
// may give them only after the first conversion.
[[gnu::noinline]] const Table& table_read_now() {
  static EngineLock guard;
  static Table parsed;
  const Hold hold(guard);
  if (read_table.load(std::memory_order_relaxed) == nullptr) {
    parsed = parse(zone_internal::leap_seconds_list_text());
    if (!parsed.leaps.empty()) read_table.store(&parsed, std::memory_order_release);
  }
  return parsed;
}

const Table& table() {
  const Table* read = read_table.load(std::memory_order_acquire);
  return read != nullptr ? *read : table_read_now();
}

std::atomic<unsigned long> expired_uses{0};

void note_expiry(const Table& leaps, U64 utc_seconds) {
  if (leaps.expires != 0 && utc_seconds >= leaps.expires) expired_uses.fetch_add(1, std::memory_order_relaxed);
}

// "2026-06-28" of a second since the reckoning epoch.
std::string date_of(U64 seconds) {
  char text[longest_text + 1];
  const char* end = put_rfc3339(Instant{seconds, 0}, text);
  const std::string written(text, static_cast<std::size_t>(end - text));
  return written.substr(0, written.find('T'));
}

// GPS time's zero on the TAI scale: 1980-01-06T00:00:19 TAI.
constexpr CountScale gps_seconds{unix_epoch + 315964800 + 19, 1, 1};
constexpr I128 seconds_per_week = 604800;
constexpr char malformed_gps[] =
    "Error: malformed GPS time; it is gps: and seconds, or gps:WEEK:SECONDS, with any decimals.";

// The UTC instant of a reading on the TAI scale, as a reader answers:
// read_rejected with the table's message where it does not reach the reading.
int read_in_utc(const Instant& tai, Instant& instant) {
  const char* message = nullptr;
  if (!tai_to_utc(tai, instant, message)) {
    show_message(message);
    return read_rejected;
  }
  return read_done;
}

// The UTC instant of GPS seconds (whole and the digits after them) since
// the scale's zero, as a reader answers.
int read_gps_seconds(const CountText& count, Instant& instant, const CountScale& scale = gps_seconds) {
  U128 units;
  if (!units_of_count(count, scale, units)) {
    raise_range_error();
    return read_done;
  }
  return read_in_utc(instant_of_units(units), instant);
}

// The whole GPS seconds of a TAI instant (its part of a second dropped
// towards the past, as a count's floor does): from the scale's zero on,
// without 128-bit arithmetic.
I128 gps_whole_seconds(const Instant& tai) {
  if (tai.seconds >= gps_seconds.epoch) return static_cast<I128>(tai.seconds - gps_seconds.epoch);
  return ticks_at(units_since_epoch(tai, gps_seconds), gps_seconds, 0);
}

}  // namespace

bool utc_to_tai(const Instant& utc, Instant& tai, const char*& message) {
  const Table& leaps = table();
  if (leaps.leaps.empty()) return (message = leap_table_missing_message, false);
  if (utc.seconds < leaps.leaps.front().start) return (message = before_leap_table_message, false);
  // The last line that has begun: most moments are after the last line's
  // start; else the first line after it is the first whose start is later,
  // found by halves (some 30 lines).
  const std::size_t last = leaps.leaps.size() - 1;
  const std::size_t i =
      utc.seconds >= leaps.leaps[last].start
          ? last
          : static_cast<std::size_t>(
                std::upper_bound(leaps.leaps.begin(), leaps.leaps.end(), utc.seconds,
                                 [](U64 seconds, const Leap& leap) { return seconds < leap.start; }) -
                leaps.leaps.begin()) - 1;
  const auto offset = static_cast<U64>(leaps.leaps[i].offset);  // 10 to 37, growing
  if (utc.seconds > ~U64{0} - offset) return (message = out_of_range_message, false);
  note_expiry(leaps, utc.seconds);
  tai = {utc.seconds + offset, utc.fraction};
  return true;
}

bool tai_to_utc(const Instant& tai, Instant& utc, const char*& message) {
  const Table& leaps = table();
  if (leaps.leaps.empty()) return (message = leap_table_missing_message, false);
  const std::vector<U64>& starts = leaps.tai_starts;
  if (tai.seconds < starts.front()) return (message = before_leap_table_message, false);
  // The last line whose TAI start has come: most moments are after the
  // last line's; else by halves (parse keeps the starts in order).
  const std::size_t i =
      tai.seconds >= starts.back()
          ? starts.size() - 1
          : static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), tai.seconds) -
                                     starts.begin()) - 1;
  U64 seconds = tai.seconds - static_cast<U64>(leaps.leaps[i].offset);
  // Within a leap second: TAI has reached the next line's start of UTC, but
  // not yet that line's TAI start. The last second of the UTC day.
  if (i + 1 < leaps.leaps.size() && seconds >= leaps.leaps[i + 1].start) seconds = leaps.leaps[i + 1].start - 1;
  note_expiry(leaps, seconds);
  utc = {seconds, tai.fraction};
  return true;
}

std::string leap_seconds_version() {
  const Table& leaps = table();
  if (leaps.leaps.empty()) return {};
  std::string version = leaps.updated != 0 ? date_of(leaps.updated) : "undated";
  if (leaps.expires != 0) version += ", expires " + date_of(leaps.expires);
  return version;
}

std::string leap_table_expiry() {
  const Table& leaps = table();
  return leaps.leaps.empty() || leaps.expires == 0 ? std::string() : date_of(leaps.expires);
}

unsigned long leap_table_expired_uses() { return expired_uses.load(std::memory_order_relaxed); }

int read_gps(const char* text, std::size_t length, Instant& instant) {
  if (length < 4 || (text[0] | 0x20) != 'g' || (text[1] | 0x20) != 'p' || (text[2] | 0x20) != 's' ||
      text[3] != ':') {
    return read_not_mine;
  }
  const char* end = text + length;
  const char* count = text + 4;
  // Digits alone, of seconds or of a week and its seconds (below a week's),
  // in a text of at most 18 digits: the TAI second at once, which cannot
  // pass 2^64, as the general reading below gives it.
  if (end - count >= 1 && end - count <= 18) {
    U64 whole = 0, week = 0;  // < 10^18
    const char* p = count;
    while (p != end && is_decimal_digit(*p)) whole = whole * 10 + static_cast<U64>(*p++ - '0');
    bool plain = p != count && p == end;
    if (p != count && p - count <= 9 && p != end && *p == ':' && end - p >= 2) {
      week = whole;
      whole = 0;
      for (++p; p != end && is_decimal_digit(*p); ++p) whole = whole * 10 + static_cast<U64>(*p - '0');
      plain = p == end && whole < static_cast<U64>(seconds_per_week);
    }
    if (plain) {
      return read_in_utc({gps_seconds.epoch + week * static_cast<U64>(seconds_per_week) + whole, 0}, instant);
    }
  }
  const char* colon = static_cast<const char*>(std::memchr(count, ':', static_cast<std::size_t>(end - count)));
  CountText parsed;
  if (colon == nullptr) {
    if (!parse_count(count, end, count_signed | count_decimals, parsed)) {
      return (show_message(malformed_gps), read_rejected);
    }
    return read_gps_seconds(parsed, instant);
  }
  // A week (before 1980 negative) and the seconds of it, below 604800: the
  // seconds from the week's start.
  CountText weeks;
  if (!parse_count(count, colon, count_signed, weeks) || !parse_count(colon + 1, end, count_decimals, parsed) ||
      parsed.whole >= static_cast<U128>(seconds_per_week)) {
    return (show_message(malformed_gps), read_rejected);
  }
  // |week| <= 2^100: its start within [-2^120, 2^120] seconds of the zero.
  const I128 start = static_cast<I128>(gps_seconds.epoch) +
                     (weeks.negative ? -1 : 1) * static_cast<I128>(weeks.whole) * seconds_per_week;
  if (start < 0 || start >= static_cast<I128>(U128{1} << 64)) {
    raise_range_error();
    return read_done;
  }
  return read_gps_seconds(parsed, instant, CountScale{static_cast<U64>(start), 1, 1});
}

int read_gps_count(const char* text, std::size_t length, Instant& instant) {
  CountText parsed;
  if (!parse_count(text, text + length, count_signed | count_decimals, parsed)) {
    return (show_message(malformed_gps), read_rejected);
  }
  return read_gps_seconds(parsed, instant);
}

char* put_gps(const Instant& instant, char* out) {
  Instant tai;
  const char* message = nullptr;
  if (!utc_to_tai(instant, tai, message)) return nullptr;
  std::memcpy(out, "gps:", 4);
  return put_count(out + 4, gps_whole_seconds(tai), 0);
}

char* put_gps_week(const Instant& instant, char* out) {
  Instant tai;
  const char* message = nullptr;
  if (!utc_to_tai(instant, tai, message)) return nullptr;
  const I128 seconds = gps_whole_seconds(tai);
  // Weeks before GPS time's zero are negative, their seconds still 0 up.
  I128 week = seconds / seconds_per_week;
  if (seconds % seconds_per_week < 0) --week;
  std::memcpy(out, "gps:", 4);
  out = put_count(out + 4, week, 0);
  *out++ = ':';
  return put_count(out, seconds - week * seconds_per_week, 0);
}

char* put_tai(const Instant& instant, char* out) {
  Instant tai;
  const char* message = nullptr;
  if (!utc_to_tai(instant, tai, message)) return nullptr;
  // RFC 3339's text of the TAI reading, " TAI" for its "Z".
  out = put_rfc3339(tai, out) - 1;
  std::memcpy(out, " TAI", 4);
  return out + 4;
}

int read_tai_dated_text(const char* text, std::size_t length, Instant& instant) {
  // TAI is a scale of its own: no offset or zone names it (a sign before
  // the time of day is an expanded year's).
  const char* time = static_cast<const char*>(std::memchr(text, 'T', length));
  if (time == nullptr) time = static_cast<const char*>(std::memchr(text, ' ', length));
  for (const char* p = text; p != text + length; ++p) {
    if (*p == 'Z' || *p == 'z' || *p == '[' || (time != nullptr && p > time && (*p == '-' || *p == '+'))) {
      show_message("Error: a TAI time has no offset or zone: TAI is a scale of its own.");
      return read_rejected;
    }
  }
  Instant tai;
  const int result = read_dated_text(text, length, tai);
  if (result != read_done || range_error_raised()) return result;
  return read_in_utc(tai, instant);
}

}  // namespace tessarin
