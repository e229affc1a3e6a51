#include "promises.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tessarin/clock.hpp"
#include "tessarin/driver.hpp"
#include "tessarin/scan.hpp"
#include "tessarin/span.hpp"
#include "tessarin/julian_gregorian.hpp"
#include "tessarin/pattern.hpp"
#include "tessarin/count.hpp"
#include "tessarin/stardate.hpp"
#include "tessarin/time_zone.hpp"
#include "tessarin/timestamp.hpp"
#include "tzif_file.hpp"

namespace tessarin::fuzz {

namespace {

__extension__ typedef unsigned __int128 Count;  // an instant in units of 2^-32 s

Count as_count(const Instant& instant) { return (Count{instant.seconds} << 32) | instant.fraction; }

// Counts the messages shown while it lives.
class Messages {
 public:
  Messages() {
    set_message_handler([](void* context, const char*) { ++*static_cast<int*>(context); },
                        &count_);
  }
  ~Messages() { set_message_handler(nullptr); }
  Messages(const Messages&) = delete;
  Messages& operator=(const Messages&) = delete;
  int count() const { return count_; }

 private:
  int count_ = 0;
};

// The Quadcent second that began before the epoch: written, never read.
constexpr char first_quadcent_second[] = "0000*12*31T02:03:16";

// Reads text through the reader walk; false if that failed or spoke.
bool read_back(const char* text, Instant& instant) {
  Messages messages;
  return read_input(text, instant) && messages.count() == 0;
}

// The row's text for the instant, or false when the notation cannot hold it.
bool written(const Notation& row, const Instant& instant, std::string& text) {
  char out[longest_text];
  const char* end = row.put(instant, out);
  if (end != nullptr) text.assign(static_cast<const char*>(out), end);
  return end != nullptr;
}

// What a writer's text promises when read back: whole seconds for the
// calendars and Unix time, the start of the unit for stardate and Quadcent,
// and for every other notation, which rounds down at its own resolution, a
// moment no later that writes the same text. A moment the notation cannot
// hold promises nothing.
const char* check_written(const Notation& row, const Instant& instant) {
  std::string text;
  if (!written(row, instant, text)) return nullptr;
  if (text == "blad!") return "a notation's writer is missing";
  const char letter = row.letter;
  Instant back;
  if (!read_back(text.c_str(), back)) {
    return letter == 'q' && text == first_quadcent_second ? nullptr
                                                          : "a written text does not read back";
  }
  std::string again;
  if (as_count(back) > as_count(instant)) return "a text reads back later than the instant";
  if (letter == 's' || letter == 'q') {
    if (letter == 'q' && (as_count(instant) - as_count(back)) * 146000 >= Count{146097} << 32) {
      return "a Quadcent text reads back more than a Quadcent second early";
    }
    if (!written(row, back, again) || again != text) {
      return "the start of a unit is written as another text";
    }
    if (as_count(back) > 0) {
      const Count before = as_count(back) - 1;
      const Instant earlier{static_cast<U64>(before >> 32), static_cast<std::uint32_t>(before)};
      if (written(row, earlier, again) && again == text) {
        return "a text reads back after the start of its unit";
      }
    }
  } else if (row.group == NotationGroup::six) {
    if (back.seconds != instant.seconds || back.fraction != 0) {
      return "a calendar or Unix text reads back to another second";
    }
  } else if (!written(row, back, again) || again != text) {
    return "a text rounded down reads back to another text";
  }
  return nullptr;
}

// Every output key: each row's, and each of its keys with a digit.
const std::vector<std::string>& output_keys() {
  static const std::vector<std::string> keys = [] {
    // The table's names less the long ones, which stand for another key.
    std::vector<std::string> found;
    for (const std::string& name : output_key_names()) {
      if (output_key_named(name) == name) found.push_back(name);
    }
    return found;
  }();
  return keys;
}

// Local time in a zone that changes its offset, where the database has it.
void choose_local_zone() {
  static const bool chosen = [] {
    if (const TimeZone* zone = find_time_zone("Europe/Berlin")) set_local_time_zone(zone);
    // What now means, fixed: "now + 1d" is then a function of its text.
    const Instant fixed{unix_epoch + 1798084862, 0};
    set_clock(&fixed);
    return true;
  }();
  static_cast<void>(chosen);
}

}  // namespace

const char* check_convert(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return nullptr;
  choose_local_zone();
  const char* key = output_keys()[data[0] % output_keys().size()].c_str();
  int digit;
  const Notation& row = *notation_named(key, digit);
  // The engine reads up to the first character 0, as it does from the dialog.
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  // An empty text (also one that starts with the character 0) is the
  // current time: not a function of the input.
  if (input.c_str()[0] == '\0') return nullptr;
  std::string result;
  bool converted;
  {
    Messages messages;
    const char* text = convert(input.c_str(), key);
    converted = text != nullptr;
    if (converted) result = text;
    if (messages.count() > 1) return "more than one message for one conversion";
    if (converted && messages.count() != 0) return "a result together with a message";
    if (!converted && messages.count() != 1) return "a failed conversion without its message";
  }
  // The result in a buffer of the caller's is the same text.
  {
    Messages messages;
    char out[longest_text];
    char* end = convert_into(input.c_str(), std::strlen(input.c_str()), key, out);
    if ((end != nullptr) != converted ||
        (converted && std::string(out, static_cast<std::size_t>(end - out)) != result)) {
      return "convert_into differs from convert";
    }
  }
  // The driver asks one reader; the walk over all of them agrees.
  std::string text;
  {
    Messages messages;
    Instant walked;
    const int answer = walk_readers(input.c_str(), walked);
    // A moment that the notation cannot hold fails the conversion too.
    const bool walked_to_text =
        answer == read_done && !range_error_raised() && written(row, walked, text);
    if (walked_to_text != converted || (converted && text != result)) {
      return "the driver and the reader walk disagree";
    }
  }
  if (!converted) return nullptr;
  // The result is the writer's text for what was read, and reads back so.
  Instant instant;
  if (!read_back(input.c_str(), instant)) return "an input converts once but not twice";
  if (!written(row, instant, text) || text != result) return "one input converts to two results";
  return check_written(row, instant);
}

const char* check_reader(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return nullptr;
  // Each row's own reader, asked for the text up to its first character 0.
  static const std::vector<const Notation*> readers = [] {
    std::vector<const Notation*> rows;
    for (const Notation* row = notations; row->key != nullptr; ++row) {
      if (row->read != nullptr) rows.push_back(row);
    }
    return rows;
  }();
  const Notation& chosen = *readers[data[0] % readers.size()];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  Instant instant;
  int answer;
  {
    Messages messages;
    clear_range_error();
    answer = chosen.read(text.c_str(), std::strlen(text.c_str()), instant);
    if (answer < 0 || answer > 2) return "a reader answered other than 0, 1 or 2";
    if ((answer == read_rejected) != (messages.count() == 1) || messages.count() > 1) {
      return "a reader's messages do not match its answer";
    }
  }
  if (answer != read_done || range_error_raised()) return nullptr;
  // Unix time is whole seconds, but for GNU date's "@" form and decimals
  // after "U" ("U1798084862.5").
  if (instant.fraction != 0 && chosen.letter == 'u' && text[0] != '@' &&
      text.find_first_of(".,") == std::string::npos) {
    return "a whole-second notation read a part of a second";
  }
  apply_output_key("s6");
  const char* broken = check_written(chosen, instant);
  apply_output_key("s2");
  return broken;
}

const char* check_round_trip(const std::uint8_t* data, std::size_t size) {
  if (size < 12) return nullptr;
  Instant instant;
  std::memcpy(&instant.seconds, data, 8);
  std::memcpy(&instant.fraction, data + 8, 4);
  choose_local_zone();
  apply_output_key("s6");
  apply_output_key("i9");  // the digits of "l" too
  const char* broken = nullptr;
  for (const Notation* row = notations; row->key != nullptr && broken == nullptr; ++row) {
    // A pattern of one's own writes what its user asks, not a notation's text.
    if (writes(*row) && !row->pattern) broken = check_written(*row, instant);
  }
  apply_output_key("s2");
  apply_output_key("i");
  return broken;
}

namespace {

std::uint32_t big_endian_32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}

// A TZif file as RFC 8536 lays it out, read on its own: the transitions and
// the offset each begins, and the offset before the first (time type 0).
struct TzifReading {
  std::vector<std::int64_t> times;
  std::vector<std::int32_t> offsets;
  std::int32_t first_offset = 0;
};

bool read_tzif_on_its_own(const std::uint8_t* data, std::size_t size, TzifReading& reading) {
  struct Counts {
    std::uint64_t isut, isstd, leap, time, type, chars;
  };
  const auto counts_at = [&](std::size_t at, Counts& counts) {
    if (size < at || size - at < 44 || std::memcmp(data + at, "TZif", 4) != 0) return false;
    const std::uint8_t* p = data + at + 20;
    counts = {big_endian_32(p), big_endian_32(p + 4), big_endian_32(p + 8),
              big_endian_32(p + 12), big_endian_32(p + 16), big_endian_32(p + 20)};
    return true;
  };
  Counts counts{};
  if (!counts_at(0, counts)) return false;
  std::size_t at = 44;
  std::uint64_t time_size = 4;
  if (data[4] >= '2') {
    at += counts.time * 5 + counts.type * 6 + counts.chars + counts.leap * 8 + counts.isstd +
          counts.isut;
    if (!counts_at(at, counts)) return false;
    at += 44;
    time_size = 8;
  }
  const std::uint64_t needed = counts.time * (time_size + 1) + counts.type * 6 + counts.chars +
                               counts.leap * (time_size + 4) + counts.isstd + counts.isut;
  if (counts.type == 0 || counts.leap != 0 || size - at < needed) return false;
  const std::uint8_t* indices = data + at + counts.time * time_size;
  const std::uint8_t* types = indices + counts.time;
  const auto offset_of = [types](std::uint64_t type) {
    return static_cast<std::int32_t>(big_endian_32(types + 6 * type));
  };
  // RFC 8536: isdst 0 or 1, a designation that starts within charcnt.
  for (std::uint64_t type = 0; type < counts.type; ++type) {
    if (types[6 * type + 4] > 1 || types[6 * type + 5] >= counts.chars) return false;
  }
  reading.first_offset = offset_of(0);
  for (std::uint64_t i = 0; i < counts.time; ++i) {
    const std::uint8_t* p = data + at + i * time_size;
    const std::int64_t time =
        time_size == 8
            ? static_cast<std::int64_t>((std::uint64_t{big_endian_32(p)} << 32) | big_endian_32(p + 4))
            : static_cast<std::int32_t>(big_endian_32(p));
    if (indices[i] >= counts.type) return false;
    reading.times.push_back(time);
    reading.offsets.push_back(offset_of(indices[i]));
  }
  return true;
}

// The engine's moment of a Unix second, or false outside the range.
bool moment_of_unix(std::int64_t unix_seconds, U64& seconds) {
  if (unix_seconds >= 0) {
    seconds = unix_epoch + static_cast<U64>(unix_seconds);  // < 2^63 + 2^36
    return true;
  }
  if (unix_seconds < -static_cast<std::int64_t>(unix_epoch)) return false;
  seconds = unix_epoch - static_cast<U64>(-unix_seconds);
  return true;
}

// The moment's offset is one of those its local time names, read back.
const char* check_local_time(const TimeZone& zone, U64 seconds) {
  const std::int32_t offset = zone.offset_at(seconds);
  if (offset <= -86400 || offset >= 86400) return "an offset of a day or more";
  const U64 day = seconds / 86400 + 1;
  const std::int64_t second = static_cast<std::int64_t>(seconds % 86400) + offset;
  // The local day and second of the moment, a day either side.
  const U64 local_day = second < 0 ? day - 1 : second >= 86400 ? day + 1 : day;
  const auto local_second = static_cast<std::uint32_t>(second < 0 ? second + 86400
                                                       : second >= 86400 ? second - 86400
                                                                         : second);
  if (local_day < 1) return nullptr;
  const TimeZone::LocalOffsets local = zone.offsets_at_local(local_day, local_second);
  bool found = false;
  for (int k = 0; k < local.count; ++k) found = found || local.offsets[k] == offset;
  return found ? nullptr : "a moment's local time does not name the moment's offset";
}

}  // namespace

const char* check_tzif(const std::uint8_t* data, std::size_t size) {
  const std::unique_ptr<TimeZone> zone = TimeZone::from_tzif("Fuzzed", data, size);
  TzifReading reading;
  const bool readable = read_tzif_on_its_own(data, size, reading);
  if (zone == nullptr) return nullptr;
  if (!readable) return "a zone was made of bytes that are no TZif file";
  // The transitions, as the file has them (its last transition's offset is
  // the footer's business after it, so only what lies before it is held).
  for (std::size_t i = 0; i < reading.times.size(); ++i) {
    const std::int64_t time = reading.times[i];
    const std::int32_t before = i == 0 ? reading.first_offset : reading.offsets[i - 1];
    U64 seconds;
    if (time > std::numeric_limits<std::int64_t>::min() && moment_of_unix(time - 1, seconds) &&
        zone->offset_at(seconds) != before) {
      return "a zone's offset before a transition is not the file's";
    }
    if (moment_of_unix(time, seconds) && i + 1 < reading.times.size() &&
        zone->offset_at(seconds) != reading.offsets[i]) {
      return "a zone's offset at a transition is not the file's";
    }
  }
  // Any moment's local time, read back in the zone, is that moment again:
  // the hours about each of the first transitions, where local times
  // repeat, and moments that the bytes name.
  for (std::size_t i = 0; i < reading.times.size() && i < 16; ++i) {
    for (std::int64_t hours = -30; hours <= 30; hours += 2) {
      U64 seconds;
      if (reading.times[i] > std::numeric_limits<std::int64_t>::min() / 2 &&
          reading.times[i] < std::numeric_limits<std::int64_t>::max() / 2 &&
          moment_of_unix(reading.times[i] + hours * 3600, seconds)) {
        if (const char* broken = check_local_time(*zone, seconds)) return broken;
      }
    }
  }
  for (std::size_t i = 0; i + 8 <= size && i < 64; i += 8) {
    U64 seconds;
    std::memcpy(&seconds, data + i, 8);
    if (const char* broken = check_local_time(*zone, seconds)) return broken;
  }
  return nullptr;
}

const char* check_posix_rule(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 80 || std::memchr(data, '\n', size) != nullptr ||
      std::memchr(data, '\0', size) != nullptr) {
    return nullptr;
  }
  const std::string rule(reinterpret_cast<const char*>(data), size);
  const std::unique_ptr<TimeZone> as_tz = TimeZone::from_posix_rule("Rule", rule);
  // The same rule as the footer of a file with one transition, long ago, to
  // the rule's standard offset at that moment.
  const std::int32_t first = as_tz != nullptr ? as_tz->offset_at(0) : 0;
  testing::TzifFile footer_file;
  footer_file.times = {std::int64_t{-1} << 40};  // year -32873
  footer_file.indices = {0};
  footer_file.types = {{first, false}};
  footer_file.footer = rule;
  const std::vector<std::uint8_t> file = footer_file.bytes();
  const std::unique_ptr<TimeZone> as_footer = TimeZone::from_tzif("Footer", file.data(), file.size());
  if ((as_tz == nullptr) != (as_footer == nullptr)) {
    return "TZ and a file's footer disagree on whether a rule is one";
  }
  if (as_tz == nullptr) return nullptr;
  // Moments over centuries, every few days at hours that vary, and both
  // ends of the range.
  std::vector<U64> moments = {0, u64_all_ones, unix_epoch};
  for (U64 k = 0; k < 1500; ++k) moments.push_back(unix_epoch - 2208988800 + k * 4765133 + k % 7 * 3600);
  for (const U64 seconds : moments) {
    if (as_tz->offset_at(seconds) != as_footer->offset_at(seconds)) {
      return "a rule gives one offset as TZ and another as a file's footer";
    }
    if (const char* broken = check_local_time(*as_tz, seconds)) return broken;
    if (const char* broken = check_local_time(*as_footer, seconds)) return broken;
  }
  return nullptr;
}

const char* check_zoned_text(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return nullptr;
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all = time_zone_names();
    if (all.empty()) all.push_back("UTC");
    return all;
  }();
  const std::string& name = names[data[0] % names.size()];
  const TimeZone* zone = find_time_zone(name);
  if (zone == nullptr) return nullptr;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  text = text.substr(0, text.find('\0'));
  // A text without brackets gets the chosen zone's.
  if (text.find('[') == std::string::npos) text += "[" + name + "]";
  Instant instant;
  {
    Messages messages;
    const bool read = read_input(text.c_str(), instant);
    if (messages.count() > 1) return "a zoned text showed more than one message";
    if (!read || range_error_raised()) return nullptr;
  }
  // Written in the zone, with its name, and read back.
  const std::size_t open = text.find('[');
  const std::size_t close = text.find(']', open);
  const std::string bracket = text.substr(open + 1, close == std::string::npos ? 0 : close - open - 1);
  const TimeZone* named = find_time_zone(bracket.substr(bracket[0] == '!' ? 1 : 0));
  if (named == nullptr) named = zone;
  set_fraction_digits(9);
  char out[longest_text + 1];
  std::string written(out, put_local_time_in(instant, *named, out));
  written += "[" + named->name() + "]";
  Instant again;
  Messages messages;
  if (!read_input(written.c_str(), again) || messages.count() != 0) {
    return "a zoned text written back does not read";
  }
  // Nine digits keep the moment to within a nanosecond, rounded down.
  if (again.seconds != instant.seconds && again.seconds + 1 != instant.seconds) {
    return "a zoned text written back reads another second";
  }
  char twice[longest_text + 1];
  if (std::string(twice, put_local_time_in(again, *named, twice)) + "[" + named->name() + "]" != written) {
    return "a zoned text read back writes another text";
  }
  return nullptr;
}

const char* check_scan(const std::uint8_t* data, std::size_t size) {
  choose_local_zone();
  const char* line = reinterpret_cast<const char*>(data);
  // A count for numbers alone by the first byte, or none.
  const Notation* numbers = nullptr;
  if (size > 0 && data[0] % 4 == 0) numbers = count_notation_named("ms");
  Messages messages;
  std::size_t at = 0;
  FoundTimestamp found;
  Instant instant;
  for (int count = 0; find_timestamp(line, size, at, numbers, found, instant); ++count) {
    if (count > static_cast<int>(size)) return "the search does not end";
    FoundTimestamp by_texts;
    Instant by_texts_instant;
    if (!find_timestamp_by_texts(line, size, at, numbers, by_texts, by_texts_instant) ||
        by_texts.start != found.start || by_texts.length != found.length ||
        by_texts.message != found.message ||
        (found.message == nullptr && (by_texts_instant.seconds != instant.seconds ||
                                      by_texts_instant.fraction != instant.fraction))) {
      return "a timestamp that the rule alone does not find there";
    }
    if (found.start < at || found.length == 0 || found.length > longest_found_timestamp ||
        found.start + found.length > size) {
      return "a timestamp outside the rest of the line";
    }
    const std::string text(line + found.start, found.length);
    if (text.find_first_of(std::string("\0\r\n", 3)) != std::string::npos) {
      return "a timestamp across a NUL or a line break";
    }
    const auto letter_or_digit = [](char c) { return is_ascii_alnum(c); };
    if ((found.start > 0 && letter_or_digit(line[found.start - 1]) &&
         letter_or_digit(line[found.start])) ||
        (found.start + found.length < size && letter_or_digit(line[found.start + found.length]) &&
         letter_or_digit(text.back()))) {
      return "a timestamp inside a word";
    }
    Instant alone;
    const char* message = nullptr;
    const bool read = read_timestamp_text(text.c_str(), text.size(), alone, message, numbers);
    if (found.message == nullptr) {
      if (!read || alone.seconds != instant.seconds || alone.fraction != instant.fraction) {
        return "a timestamp found that reads otherwise alone";
      }
    } else if (read || message != found.message) {
      return "a timestamp refused in the line but not alone";
    }
    at = found.start + found.length;
  }
  FoundTimestamp missed;
  Instant missed_instant;
  if (find_timestamp_by_texts(line, size, at, numbers, missed, missed_instant)) {
    return "a timestamp that the walk passes";
  }
  if (messages.count() != 0) return "the search showed a message";
  return nullptr;
}

namespace {

// The text of span, written from largest down, and read back and written
// again: nullptr where both texts are one, else what broke.
const char* check_written_span(const Span& span, SpanUnit largest) {
  char first[longest_span_text], second[longest_span_text];
  const std::string text(first, put_span(span, largest, first));
  Span read;
  const char* message = nullptr;
  if (!read_span(text.c_str(), text.size(), read, message)) {
    // A calendar count beyond what a span read holds is said so.
    const U64 most = std::max({span.years, span.months, span.weeks, span.days});
    return most > most_calendar_units_read ? nullptr : "a span written is not read";
  }
  read.calendar = span.calendar;
  if (std::string(second, put_span(read, largest, second)) != text) {
    return "a span read back is written otherwise";
  }
  return nullptr;
}

Instant instant_of(const std::uint8_t* bytes) {
  Instant instant;
  std::memcpy(&instant.seconds, bytes, 8);
  std::memcpy(&instant.fraction, bytes + 8, 4);
  return instant;
}

}  // namespace

const char* check_spans(const std::uint8_t* data, std::size_t size) {
  if (size < 30) return nullptr;
  const Instant a = instant_of(data), b = instant_of(data + 12);
  static const std::vector<std::string> names = time_zone_names();
  const TimeZone* zone = names.empty() ? nullptr : find_time_zone(names[data[29] % names.size()]);
  const TimeZone& utc = *find_time_zone("UTC");
  if (zone == nullptr) zone = &utc;
  Messages messages;
  clear_range_error();

  // The exact difference, added back.
  const Span exact = exact_difference(a, b);
  Instant moment;
  if (!add_span(a, exact, utc, moment) || units_of(moment) != units_of(b)) {
    return "A + (B - A) is not B";
  }
  for (const SpanUnit largest : {SpanUnit::day, SpanUnit::hour, SpanUnit::second}) {
    if (const char* broken = check_written_span(exact, largest)) return broken;
  }
  // The calendar difference, added back on the zone's wall clock: its
  // calendar units from A's wall clock, then the rest.
  const SpanUnit largest = static_cast<SpanUnit>(data[24] % 4);  // year to day
  const Span counted = calendar_difference(a, b, *zone, largest);
  if (const char* broken = check_written_span(counted, largest)) return broken;
  Span calendar_part = counted, exact_part = counted;
  calendar_part.seconds = 0;
  calendar_part.fraction = 0;
  exact_part.years = exact_part.months = exact_part.weeks = exact_part.days = 0;
  // (Where the calendar units are none, Temporal too counts the rest from
  // a's time read again on the wall clock, which in a repeated hour is not
  // a's own: 01:30 CST less PT2H30M is not 23:00 CDT the day before.)
  Instant on_date;
  if (!calendar_part.exact() &&
      (!add_span(a, calendar_part, *zone, on_date) || !add_span(on_date, exact_part, *zone, moment) ||
       units_of(moment) != units_of(b))) {
    clear_range_error();
    return "A + the calendar difference to B is not B";
  }

  // A span of one kind of unit, added and taken away again in UTC.
  Span span;
  span.negative = (data[25] & 1) != 0;
  const U64 count = (U64{data[26]} << 8 | data[27]) % 5000;
  switch (data[28] % 3) {
    case 0:
      span.years = count % 100;
      span.months = count / 100;
      break;
    case 1:
      span.weeks = count % 100;
      span.days = count / 100;
      break;
    default:
      span = exact;
      span.negative = (data[25] & 1) != 0;
  }
  if (const char* broken = check_written_span(span, SpanUnit::day)) return broken;
  U64 day;
  std::uint32_t second;
  local_day_and_second(a, 0, day, second);
  const bool clamps = (span.years != 0 || span.months != 0) && calendar_date_of_day(day, true).day > 28;
  Instant there, back;
  if (!clamps && add_span(a, span, utc, there)) {
    Span reverse = span;
    reverse.negative = !span.negative;
    if (!add_span(there, reverse, utc, back) || units_of(back) != units_of(a)) {
      clear_range_error();
      return "(A + S) - S is not A";
    }
  }
  clear_range_error();
  if (messages.count() != 0) return "a span's arithmetic showed a message";
  return nullptr;
}

const char* check_patterns(const std::uint8_t* data, std::size_t size) {
  if (size < 13) return nullptr;
  Instant instant;
  std::memcpy(&instant.seconds, data, 8);
  std::memcpy(&instant.fraction, data + 8, 4);
  static const char* const zones[] = {"UTC", "Europe/Berlin", "Asia/Kathmandu", "America/St_Johns"};
  set_key_time_zone(find_time_zone(zones[data[12] % 4]));
  const std::string pattern(reinterpret_cast<const char*>(data + 13), size - 13);
  const char* broken = nullptr;
  if (pattern.find('\0') == std::string::npos) {
    set_output_pattern(pattern.c_str());
    char text[longest_text + 1];
    char* end = put_pattern(instant, text);
    if (end != nullptr && static_cast<std::size_t>(end - text) > longest_text) broken = "a pattern's text is too long";
    for (const std::string& read : {end != nullptr ? std::string(text, end) : std::string(), pattern}) {
      Instant back;
      const char* message = nullptr;
      const bool done = read_by_pattern(pattern, read, back, message);
      if (broken == nullptr && done == (message != nullptr)) broken = "a pattern's reading is not one moment or one message";
    }
  }
  // A whole moment's pattern in UTC: back to its nanosecond.
  set_key_time_zone(find_time_zone("UTC"));
  set_output_pattern("%Y-%m-%dT%H:%M:%S.%N%z");
  char whole[longest_text + 1];
  if (char* end = put_pattern(instant, whole); end != nullptr && broken == nullptr) {
    Instant back;
    const char* message = nullptr;
    if (!read_by_pattern("%Y-%m-%dT%H:%M:%S.%N%z", std::string(whole, end), back, message)) {
      broken = "a whole pattern's text does not read back";
    } else if (back.seconds != instant.seconds ||
               (U64{back.fraction} * 1000000000 >> 32) != (U64{instant.fraction} * 1000000000 >> 32)) {
      broken = "a whole pattern's text reads back to another nanosecond";
    }
  }
  set_key_time_zone(nullptr);
  return broken;
}

}  // namespace tessarin::fuzz
