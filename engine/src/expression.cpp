/*
 * Turns moments written as expressions, such as "now + 1d/d", "3 hours ago" or "tomorrow
 * 09:05[UTC]", into instants. The reader tries the forms in a fixed order: rounding to a unit,
 * adding or subtracting a span, spans in words, then the named days. The first two hand the text
 * before their operator back to the general input reader, so expressions nest, and the operand is
 * shorter at every step. Days are counted on a wall clock, that of a zone named in brackets or of
 * the shared span zone.
 */
#include "tessarin/expression.hpp"

#include <atomic>
#include <string>
#include <string_view>

#include "tessarin/calendar_text.hpp"
#include "tessarin/julian_gregorian.hpp"
#include "tessarin/span.hpp"
#include "tessarin/text.hpp"
#include "tessarin/time_zone.hpp"
#include "tessarin/timestamp.hpp"

namespace tessarin {

namespace {

// Null stands for UTC. Only the pointer is kept, so a zone set here must outlive its use.
std::atomic<const TimeZone*> chosen_span_zone{nullptr};

constexpr char malformed_time[] = "Error: malformed time of day after today, yesterday or tomorrow.";

// Only text is folded to lower case; lower must already be in it.
bool same_word(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (ascii_lower(text[i]) != lower[i]) return false;
  }
  return true;
}

// The character after the word must end it, so "in" does not match "india", while "today[UTC]" and
// "now/d" do match their words.
bool starts_with_word(std::string_view text, std::string_view lower) {
  return text.size() >= lower.size() && same_word(text.substr(0, lower.size()), lower) &&
         (text.size() == lower.size() || text[lower.size()] == ' ' || text[lower.size()] == '[' ||
          text[lower.size()] == '/');
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// A moment of any notation, or an expression again.
bool read_moment(std::string_view text, Instant& instant, const char*& message,
                 const Notation* numbers) {
  // The operand is a view into a longer text, so it is copied to get a terminated string of its
  // own.
  const std::string copy(trimmed(text));
  if (copy.empty()) {
    message = unrecognised_message;
    return false;
  }
  return read_input(copy.c_str(), copy.size(), instant, message, numbers);
}

// A "[Zone]" that ends text: the zone, taken off text; the zone of spans
// where there is none. False with message for an unknown zone.
bool zone_after(std::string_view& text, const TimeZone*& zone, const char*& message) {
  // The default is set first, so zone is valid on every path that returns true, including a "]"
  // with no "[" before it, which leaves text as it was.
  zone = &span_zone();
  if (text.empty() || text.back() != ']') return true;
  const std::size_t open = text.rfind('[');
  if (open == std::string_view::npos) return true;
  // The count leaves out both brackets: in "today[UTC]" open is 5 and the size 10, so 3 characters
  // are taken from 6.
  const TimeZone* named = find_time_zone(text.substr(open + 1, text.size() - open - 2));
  if (named == nullptr) {
    message = unknown_time_zone_message;
    return false;
  }
  zone = named;
  text = trimmed(text.substr(0, open));
  return true;
}


// The moment of local day and second in zone, as local texts are read.
bool at_local(U64 day, std::uint32_t second_of_day, const TimeZone& zone, Instant& instant,
              const char*& message) {
  // A local time that the clock skips has no offset (count 0) and takes skipped_offset; one with
  // several takes the first.
  const TimeZone::LocalOffsets local = zone.offsets_at_local(day, second_of_day);
  instant.fraction = 0;
  if (!instant_at(day, second_of_day, local.count > 0 ? local.offsets[0] : local.skipped_offset,
                  instant)) {
    message = out_of_range_message;
    return false;
  }
  return true;
}

// "hh:mm" or "hh:mm:ss", seconds of the day; false where it is none.
bool time_of_day(std::string_view text, std::uint32_t& second_of_day) {
  // The length is tested before the digits are read, so a short text fails instead of being read
  // past its end.
  const auto two = [&text](std::size_t at, std::uint32_t high, std::uint32_t& value) {
    if (at + 2 > text.size() || !is_decimal_digit(text[at]) || !is_decimal_digit(text[at + 1])) {
      return false;
    }
    value = static_cast<std::uint32_t>((text[at] - '0') * 10 + (text[at + 1] - '0'));
    return value <= high;
  };
  std::uint32_t hour, minute, second = 0;
  if (!two(0, 23, hour) || text.size() < 5 || text[2] != ':' || !two(3, 59, minute)) return false;
  // Just two lengths pass, 8 with seconds and 5 without. "09:05" gives (9 * 60 + 5) * 60 + 0 =
  // 32700.
  if (text.size() == 8 ? text[5] != ':' || !two(6, 59, second) : text.size() != 5) return false;
  second_of_day = (hour * 60 + minute) * 60 + second;
  return true;
}

// A span in words: "3 hours", "2 weeks", "1 month", or the short form.
bool span_in_words(std::string_view text, Span& span, const char*& message) {
  // Words are rewritten to the short form, so that read_span alone judges the number: "3 hours"
  // becomes "3h", and "1 month" becomes "1mo", as "m" is the minute. Text without a blank or with
  // an unknown unit goes to read_span unchanged.
  const std::size_t blank = text.find(' ');
  if (blank != std::string_view::npos) {
    const std::string_view number = text.substr(0, blank), unit = trimmed(text.substr(blank));
    struct Word {
      std::string_view singular, plural, short_unit;
    };
    static constexpr Word words[] = {
        {"second", "seconds", "s"}, {"minute", "minutes", "m"}, {"hour", "hours", "h"},
        {"day", "days", "d"},       {"week", "weeks", "w"},     {"month", "months", "mo"},
        {"year", "years", "y"}};
    for (const Word& word : words) {
      if (same_word(unit, word.singular) || same_word(unit, word.plural)) {
        const std::string shortened = std::string(number) + std::string(word.short_unit);
        return read_span(shortened.c_str(), shortened.size(), span, message);
      }
    }
  }
  const std::string copy(text);
  return read_span(copy.c_str(), copy.size(), span, message);
}


}  // namespace

void set_span_zone(const TimeZone* zone) { chosen_span_zone = zone; }

const TimeZone& span_zone() {
  // Loaded once, so the test and the dereference see the same pointer even if another thread sets
  // the zone in between.
  const TimeZone* zone = chosen_span_zone.load();
  return zone != nullptr ? *zone : *find_time_zone("UTC");
}

// Judges the shape alone: true means that the text is worth trying, and read_expression may still
// refuse it. Any character after the final slash passes here, for instance.
bool may_be_expression(const char* text, std::size_t length) {
  const std::string_view t(text, length);
  if (last_sign_between_blanks(t, '+') != std::string_view::npos ||
      last_sign_between_blanks(t, '-') != std::string_view::npos) {
    return true;
  }
  for (const std::string_view word : {"now", "today", "yesterday", "tomorrow", "in"}) {
    if (starts_with_word(t, word)) return true;
  }
  if (length > 4 && same_word(t.substr(length - 4), " ago")) return true;
  return length > 2 && t[length - 2] == '/';
}

bool read_expression(const char* text, std::size_t length, Instant& instant,
                     const char*& message, const Notation* numbers) {
  // The slash is tested before the signs, so in "now + 1d/d" the whole sum is rounded, and "1d/d"
  // is never taken for a span.
  std::string_view t = trimmed(std::string_view(text, length));
  // MOMENT/UNIT: the start of the unit that holds the moment, of all that
  // stands before it ("now + 1d/d").
  if (t.size() > 2 && t[t.size() - 2] == '/') {
    const char unit = t.back();
    Instant base;
    // Case matters, as "M" is the month and "m" the minute. An unknown unit fails before the
    // moment is read.
    if (std::string_view("yMwdhms").find(unit) == std::string_view::npos ||
        !read_moment(t.substr(0, t.size() - 2), base, message, numbers)) {
      // A message from the operand is kept; a bad unit sets none, so a null message gets the
      // general one.
      if (message == nullptr) message = unrecognised_message;
      return false;
    }
    const TimeZone& zone = span_zone();
    U64 day;
    std::uint32_t second_of_day;  // [0, 86399]
    local_day_and_second(base, zone.offset_at(base.seconds), day, second_of_day);
    // Dropping the fraction is enough here, and it avoids the way back through local time, where a
    // repeated hour could change the offset.
    if (unit == 's') {
      instant = {base.seconds, 0};
      return true;
    }
    // For 11:56:15, second 42975, "m" leaves 42960 and "h" leaves 39600.
    if (unit == 'm') second_of_day -= second_of_day % 60;
    if (unit == 'h') second_of_day -= second_of_day % 3600;
    if (unit == 'd' || unit == 'w' || unit == 'M' || unit == 'y') second_of_day = 0;
    // Day 9, a Sunday, gives 13 % 7 = 6 and goes back to day 3, its Monday.
    if (unit == 'w') day -= (day + 4) % 7;  // back to Monday: day 1 was a Saturday
    if (unit == 'M' || unit == 'y') {
      // Months and years differ in length, so the day number is rebuilt from the date with its day
      // set to 1, and its month too for "y".
      CalendarDate date = calendar_date_of_day(day, true);
      CalendarFields fields;
      fields.year = date.year;
      fields.month = unit == 'y' ? 1 : date.month;
      fields.day = 1;
      if (!calendar_day_plus_one(fields, true, day)) {
        message = out_of_range_message;
        return false;
      }
    }
    // The offset is looked up again for the rounded time, since it may differ from the one at base
    // when the clocks changed in between.
    return at_local(day, second_of_day, zone, instant, message);
  }
  // MOMENT + SPAN, MOMENT - SPAN: at the last sign between blanks.
  const std::size_t plus = last_sign_between_blanks(t, '+');
  const std::size_t minus = last_sign_between_blanks(t, '-');
  // Splitting at the rightmost sign makes chains group from the left: "now + 1d - 2h" is read as
  // "now + 1d", less 2h. With neither sign present, this is npos.
  const std::size_t sign = plus == std::string_view::npos  ? minus
                           : minus == std::string_view::npos ? plus
                           : plus > minus                  ? plus
                                                           : minus;
  if (sign != std::string_view::npos) {
    Instant base;
    if (!read_moment(t.substr(0, sign), base, message, numbers)) return false;
    // sign is the index of the blank before the sign, so the sign stands at sign + 1 and the span
    // starts at sign + 3.
    const std::string right(trimmed(t.substr(sign + 3)));
    Span span;
    if (!read_span(right.c_str(), right.size(), span, message)) return false;
    // Flipped rather than set, so that subtracting a negative span adds it.
    if (t[sign + 1] == '-') span.negative = !span.negative;
    // A moment with a zone counts its days on that zone's wall clock.
    std::string_view left = trimmed(t.substr(0, sign));
    const TimeZone* zone = &span_zone();
    if (!left.empty() && left.back() == ']') {
      const std::size_t open = left.rfind('[');
      if (open != std::string_view::npos) {
        // read_moment has already accepted the left side, so a name not found here is no error and
        // leaves the default zone.
        if (const TimeZone* named = find_time_zone(left.substr(open + 1, left.size() - open - 2))) {
          zone = named;
        }
      }
    }
    if (!add_span(base, span, *zone, instant)) {
      message = out_of_range_message;
      return false;
    }
    return true;
  }
  // "3 hours ago", "in 2 weeks".
  if (t.size() > 4 && same_word(t.substr(t.size() - 4), " ago")) {
    Span span;
    Instant base;
    // The span is read before the clock, so malformed words fail with the span's own message.
    if (!span_in_words(trimmed(t.substr(0, t.size() - 4)), span, message) ||
        !read_now(base, message)) {
      return false;
    }
    span.negative = !span.negative;
    if (add_span(base, span, span_zone(), instant)) return true;
    message = out_of_range_message;
    return false;
  }
  if (starts_with_word(t, "in") && t.size() > 3) {
    Span span;
    Instant base;
    if (!span_in_words(trimmed(t.substr(3)), span, message) || !read_now(base, message)) return false;
    if (add_span(base, span, span_zone(), instant)) return true;
    message = out_of_range_message;
    return false;
  }
  // now; today, yesterday, tomorrow, with a time and a zone.
  const TimeZone* zone;
  // The zone comes off before the words are compared, so "now[UTC]" reads as well; there the zone
  // must exist but does not change the moment.
  if (!zone_after(t, zone, message)) return false;
  if (same_word(t, "now")) return read_now(instant, message);
  int days = 0;
  std::string_view rest;
  if (starts_with_word(t, "today")) {
    rest = trimmed(t.substr(5));
  } else if (starts_with_word(t, "yesterday")) {
    days = -1;
    rest = trimmed(t.substr(9));
  } else if (starts_with_word(t, "tomorrow")) {
    days = 1;
    rest = trimmed(t.substr(8));
  } else {
    message = unrecognised_message;
    return false;
  }
  // Without a time of day, the result is the local midnight that starts the day.
  std::uint32_t second_of_day = 0;
  if (!rest.empty() && !time_of_day(rest, second_of_day)) {
    message = malformed_time;
    return false;
  }
  Instant base;
  if (!read_now(base, message)) return false;
  U64 day;
  std::uint32_t second;
  // Which day is today depends on the zone: 23:30 in UTC is already tomorrow one hour to the east.
  // The second is not used.
  local_day_and_second(base, zone->offset_at(base.seconds), day, second);
  // day is unsigned and counts from 1, so the step back must be refused before the subtraction.
  if (days < 0 && day < 2) {  // yesterday of the first day
    message = out_of_range_message;
    return false;
  }
  // Stepping the day number instead of 86400 seconds keeps the wall-clock time right across a
  // change of offset.
  const U64 date = days < 0 ? day - 1 : day + static_cast<U64>(days);
  return at_local(date, second_of_day, *zone, instant, message);
}

}  // namespace tessarin
