// The engine's interface to JavaScript, for the WebAssembly build. JavaScript
// writes an input and an output key as UTF-16 into the buffers that
// input_buffer and key_buffer give, then calls convert or convert_all; the
// answer (a result, six results joined by tabs, or the engine's one message)
// is Latin-1 text at answer(), of answer_length() bytes. Both texts become
// the engine's by its Latin-1 rule (tessarin/text.hpp), and an "sN" key sets
// the stardate precision for the conversions after it.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "converter_form.hpp"
#include "tessarin/driver.hpp"
#include "tessarin/leap_seconds.hpp"
#include "tessarin/pattern.hpp"
#include "tessarin/expression.hpp"
#include "tessarin/span.hpp"
#include "tessarin/clock.hpp"
#include "tessarin/unix_time.hpp"
#include "tessarin/stardate.hpp"
#include "tessarin/scan.hpp"
#include "tessarin/text.hpp"
#include "tessarin/time_zone.hpp"
#include "tessarin/timestamp.hpp"

#define TESSARIN_EXPORT(name) extern "C" __attribute__((export_name(#name)))

// The browser's zone rules, as TZif bytes that JavaScript makes from Intl:
// it writes the zone's name into zone_bytes_buffer's room first, and answers
// the length of the bytes it wrote there in its place, or -1 for no zone.
extern "C" __attribute__((import_module("tessarin"), import_name("zone_rules"))) int
zone_rules(std::size_t name_length);

namespace {

// The texts that JavaScript writes, each with its length in code units.
struct Utf16Buffer {
  std::vector<char16_t> units;
  std::u16string_view text(std::size_t length) const {
    return {units.data(), length < units.size() ? length : units.size()};
  }
  char16_t* room(std::size_t length) {
    units.resize(length + 1);
    return units.data();
  }
};
Utf16Buffer input;
Utf16Buffer key;
Utf16Buffer numbers_key;
Utf16Buffer format_text;
Utf16Buffer zone_name;
std::string answer;  // the last answer
std::vector<unsigned char> zone_bytes;  // the name, then the rules, of a zone being found

bool browser_zone(std::string_view name, std::vector<unsigned char>& bytes) {
  zone_bytes.assign(name.begin(), name.end());
  const int length = zone_rules(name.size());
  if (length < 0) return false;
  bytes.assign(zone_bytes.begin(), zone_bytes.begin() + length);
  return true;
}

// The zones, and the leap seconds, come from JavaScript from the start.
const bool zone_source_installed = (tessarin::set_zone_source(browser_zone), true);

// The answer of a conversion that wrote from answer.data() to end, or failed
// with message.
int take_answer(const char* end, const char* message) {
  if (end == nullptr) {
    answer = message;
    return 0;
  }
  answer.resize(static_cast<std::size_t>(end - answer.data()));
  return 1;
}

// The rows of convert_all's texts: the six of put_all_notations' line, then
// RFC 3339, local time and the two Julian Days.
const std::array<const tessarin::Notation*, 10>& all_rows() {
  static const std::array<const tessarin::Notation*, 10> rows = [] {
    std::array<const tessarin::Notation*, 10> found{};
    std::size_t count = 0;
    for (int place = 1; place <= 6; ++place) {
      for (const tessarin::Notation* row = tessarin::notations; row->key != nullptr; ++row) {
        if (row->all_place == place) found[count++] = row;
      }
    }
    for (const tessarin::Notation* row = tessarin::notations; row->key != nullptr; ++row) {
      if (row->among_all_texts) found.at(count++) = row;
    }
    return found;
  }();
  return rows;
}

// The dialog's knowledge as JSON, for the page to build its form from.
void append_json_string(std::string& json, std::u16string_view text) {
  json += '"';
  for (const char16_t unit : text) {
    if (unit == u'"' || unit == u'\\') json += '\\';
    json += static_cast<char>(unit);  // the lists' texts are ASCII
  }
  json += '"';
}

// One "name":"text" member, after a comma unless it is the first.
void append_member(std::string& json, bool first, const char* name, std::u16string_view text) {
  json.append(first ? "\"" : ",\"").append(name).append("\":");
  append_json_string(json, text);
}

std::u16string ascii(const char* text) { return {text, text + std::char_traits<char>::length(text)}; }

std::string form_json() {
  namespace form = tessarin::form;
  std::string json = "{\"maxInputCharacters\":" + std::to_string(form::max_input_characters);
  append_member(json, false, "tooManyCharacters", form::too_many_characters(form::max_input_characters));
  json += ",\"from\":[";
  for (const form::FromListItem& row : form::from_list()) {
    json += &row != form::from_list().data() ? ",{" : "{";
    append_member(json, true, "item", row.item);
    if (row.heading) {
      json += ",\"heading\":true}";
      continue;
    }
    append_member(json, false, "hint", row.hint);
    append_member(json, false, "description", row.description);
    if (row.numbers != nullptr) append_member(json, false, "numbers", ascii(row.numbers->key));
    json += '}';
  }
  json += "],\"to\":[";
  for (const form::ToListItem& row : form::to_list()) {
    json += &row != form::to_list().data() ? ",{" : "{";
    append_member(json, true, "item", row.item);
    if (row.heading) {
      json += ",\"heading\":true}";
      continue;
    }
    append_member(json, false, "key", ascii(row.output_key.c_str()));
    json += '}';
  }
  // The keys of convert_all's texts, in their order.
  json += "],\"allKeys\":[";
  for (std::size_t i = 0; i < all_rows().size(); ++i) {
    append_json_string(json.append(i == 0 ? "" : ","), ascii(all_rows()[i]->key));
  }
  return json + "]}";
}

}  // namespace

// Room for an input of units UTF-16 code units; valid until the next call.
TESSARIN_EXPORT(input_buffer) char16_t* input_buffer(std::size_t units) { return input.room(units); }

// Room for an output key of units UTF-16 code units.
TESSARIN_EXPORT(key_buffer) char16_t* key_buffer(std::size_t units) { return key.room(units); }

// Room for JavaScript to write size bytes: a zone's name, then its rules.
TESSARIN_EXPORT(zone_bytes_buffer) unsigned char* zone_bytes_buffer(std::size_t size) {
  if (zone_bytes.size() < size) zone_bytes.resize(size);
  return zone_bytes.data();
}

// Room for a zone's name of units UTF-16 code units.
TESSARIN_EXPORT(zone_buffer) char16_t* zone_buffer(std::size_t units) { return zone_name.room(units); }

// Chooses the zone of local time by its name's first units code units.
// Answers 1 with the zone's name, or 0 with the engine's message for an
// unknown zone.
TESSARIN_EXPORT(choose_zone) int choose_zone(std::size_t units, int given) {
  const std::string name = tessarin::to_engine_text(zone_name.text(units));
  const tessarin::TimeZone* zone = tessarin::find_time_zone(name);
  if (zone == nullptr) return take_answer(nullptr, tessarin::unknown_time_zone_message);
  tessarin::set_local_time_zone(zone);
  // A zone given is that of calendar spans and today, as tessarin-convert's
  // --zone; else those count in UTC there too.
  tessarin::set_span_zone(given != 0 ? zone : nullptr);
  answer = zone->name();
  return 1;
}

namespace {
// The input's text by the engine's rule, and the notation that a number
// alone in it counts: none for numbers_units 0, else the first
// numbers_units - 1 code units of numbers_key name it. false with the
// engine's message as the answer for a name that is no count's.
// The notation that a number alone counts, as take_input takes it.
bool take_numbers(std::size_t numbers_units, const tessarin::Notation*& numbers) {
  numbers = nullptr;
  if (numbers_units == 0) return true;
  const std::string name = tessarin::to_engine_text(numbers_key.text(numbers_units - 1));
  numbers = tessarin::count_notation_named(name);
  if (numbers == nullptr) take_answer(nullptr, tessarin::unknown_count_key_message());
  return numbers != nullptr;
}

bool take_input(std::size_t input_units, std::size_t numbers_units, std::string& text,
                const tessarin::Notation*& numbers, bool trimmed = true) {
  text = tessarin::to_engine_text(input.text(input_units));
  if (trimmed) text = tessarin::without_surrounding_blanks(text);
  return take_numbers(numbers_units, numbers);
}

// The key buffer's first key_units as an output key, by its name or a long
// name; false with the message that names the keys for any other.
bool take_output_key(std::size_t key_units, std::string& output_key) {
  output_key = tessarin::output_key_named(tessarin::to_engine_text(key.text(key_units)));
  if (output_key.empty()) take_answer(nullptr, tessarin::unknown_output_key_message());
  return !output_key.empty();
}

}  // namespace

// Room for the lengths of count texts of convert_many, in UTF-16 code units.
std::vector<std::uint32_t> text_lengths;
TESSARIN_EXPORT(lengths_buffer) std::uint32_t* lengths_buffer(std::size_t count) {
  text_lengths.resize(count == 0 ? 1 : count);
  return text_lengths.data();
}

// Room for the key of what a number alone counts, of units UTF-16 code units.
TESSARIN_EXPORT(numbers_buffer) char16_t* numbers_buffer(std::size_t units) {
  return numbers_key.room(units);
}

// Room for convert_many's texts as bytes, where JavaScript found them all
// ASCII: each byte is then the engine's character, as the Latin-1 rule
// makes it.
std::vector<char> input_bytes;
TESSARIN_EXPORT(input_bytes_buffer) char* input_bytes_buffer(std::size_t count) {
  input_bytes.resize(count + 1);
  return input_bytes.data();
}

namespace {

// The engine's Latin-1 answer as UTF-8, in place, where it has a byte past
// ASCII (a message's "\xB5"): JavaScript's decoder of UTF-8 reads it then.
void answer_as_utf8() {
  if (std::all_of(answer.begin(), answer.end(), [](char c) { return (c & 0x80) == 0; })) return;
  std::string utf8;
  utf8.reserve(answer.size() + answer.size() / 8);
  for (const char c : answer) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      utf8 += c;
    } else {
      utf8 += static_cast<char>(0xC0 | (byte >> 6));
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  answer = std::move(utf8);
}

}  // namespace

// Converts count texts at once: the input buffer holds them one after the
// other (as bytes where bytes is 1, else as UTF-16), the lengths buffer
// their lengths; each is read as convert reads one (blanks around it
// dropped, the Latin-1 rule, a number alone as the count that numbers_units
// name) and written in the notation of the key. Answers 1 with, as UTF-8,
// the results each ended by a line feed (a refused text's line empty), a
// record separator, and for each refused text its index, a unit separator
// and the engine's message, each ended by a record separator; 0 with the
// message of a key or count that is none. Where keyed is 1, the key buffer
// holds a key for each text, each ended by a unit separator (no key holds
// one), and a key that is none refuses its own text with its message: one
// moment into many notations, each with its own answer.
TESSARIN_EXPORT(convert_many)
int convert_many(std::size_t count, std::size_t key_units, std::size_t numbers_units, int bytes,
                 int keyed) {
  const tessarin::Notation* numbers;
  std::string output_key;
  if (!take_numbers(numbers_units, numbers)) return 0;
  if (keyed == 0 && !take_output_key(key_units, output_key)) return 0;
  std::vector<tessarin::ResolvedKey> keys;  // the one key, or the text's
  if (keyed == 0) keys = tessarin::resolve_output_keys({output_key});  // once
  // Each text's key, looked up once for each name: nullptr for none.
  const std::string names = keyed != 0 ? tessarin::to_engine_text(key.text(key_units)) : "";
  std::map<std::string, std::optional<tessarin::ResolvedKey>, std::less<>> resolved;
  std::size_t name_at = 0;
  std::size_t total = 0;
  for (std::size_t i = 0; i < count; ++i) total += text_lengths[i];
  const std::string_view all_bytes(input_bytes.data(), bytes != 0 ? std::min(total, input_bytes.size()) : 0);
  const std::u16string_view all_units = bytes != 0 ? std::u16string_view() : input.text(total);
  std::string results;
  results.reserve(count * 24);
  std::string refusals;
  char out[tessarin::longest_text];
  char own[256];  // a text with the terminator the readers look for
  std::string long_text, converted;
  std::size_t at = 0;
  for (std::size_t i = 0; i < count; ++i) {
    std::string_view text;
    if (bytes != 0) {
      text = all_bytes.substr(std::min(at, all_bytes.size()), text_lengths[i]);
    } else {
      converted = tessarin::to_engine_text(all_units.substr(std::min(at, all_units.size()), text_lengths[i]));
      text = converted;
    }
    at += text_lengths[i];
    text = tessarin::without_surrounding_blanks(text);
    const char* terminated = own;
    if (text.size() < sizeof own) {
      std::memcpy(own, text.data(), text.size());
      own[text.size()] = '\0';
    } else {
      long_text.assign(text);
      terminated = long_text.c_str();
    }
    const char* message = nullptr;
    const char* end = nullptr;
    if (keyed != 0) {
      const std::size_t name_end = std::min(names.find('\x1f', name_at), names.size());
      const std::string_view name = std::string_view(names).substr(name_at, name_end - name_at);
      name_at = name_end + 1;
      auto found = resolved.find(name);
      if (found == resolved.end()) {
        const std::string known = tessarin::output_key_named(std::string(name));
        found = resolved.emplace(std::string(name), known.empty() ? std::nullopt
                                     : std::optional(tessarin::resolve_output_key(known))).first;
      }
      keys.assign(1, found->second.value_or(tessarin::ResolvedKey()));
      if (!found->second) message = tessarin::unknown_output_key_message();
    }
    if (message == nullptr) {
      end = tessarin::convert_resolved_keys_into(terminated, text.size(), keys, out, message, numbers);
    }
    if (end != nullptr) {
      results.append(out, static_cast<std::size_t>(end - out));
    } else {
      refusals.append(std::to_string(i)).append(1, '\x1f').append(message).append(1, '\x1e');
    }
    results += '\n';
  }
  results += '\x1e';
  answer = std::move(results.append(refusals));
  answer_as_utf8();
  return 1;
}

// What the input's first input_units code units were read as (take_input
// for numbers_units): 1 with "KEY\tNAME" as the answer, the notation's key
// and its item in the lists ("RFC 3339 / ISO 8601"), or "" for a text of no
// one notation (now, an expression); 0 with the engine's message for a text
// that is not read.
TESSARIN_EXPORT(read_as) int read_as(std::size_t input_units, std::size_t numbers_units) {
  std::string text;
  const tessarin::Notation* numbers;
  if (!take_input(input_units, numbers_units, text, numbers)) return 0;
  tessarin::Instant instant;
  const char* message = nullptr;
  if (!tessarin::read_input(text.c_str(), text.size(), instant, message, numbers)) {
    answer = message;
    return 0;
  }
  const tessarin::Notation* row = tessarin::notation_reading(text.c_str(), text.size(), numbers);
  answer.clear();
  if (row != nullptr) {
    answer = std::string(row->key) + '\t' +
             (row->from_item != nullptr ? row->from_item : row->to_item != nullptr ? row->to_item : row->key);
  }
  return 1;
}

// Where convert writes a result, at a place that JavaScript looks up once.
char convert_result[tessarin::longest_text + 1];
TESSARIN_EXPORT(result_buffer) char* result_buffer() { return convert_result; }

namespace {
// The last output key's text and what it resolved to: a page or a loop
// converts many inputs to one key.
std::u16string last_key_text;
std::string last_output_key;
}  // namespace

// Converts the input's first input_units code units into the notation of
// the key's first key_units, a number alone read as the count that
// numbers_units name (take_input). Answers the result's length times 4
// plus 1, and 2 more where a number's size chose its unit (unit_note says
// which), with the result at result_buffer(); or 0 with the engine's
// message as the answer.
// Room for a pattern that texts are read by, of units UTF-16 code units.
TESSARIN_EXPORT(format_buffer) char16_t* format_buffer(std::size_t units) { return format_text.room(units); }

// Converts the input's first input_units code units, read by the pattern of
// the format buffer's first format_units, into the key's first key_units.
// Answers as convert does.
TESSARIN_EXPORT(convert_by_format)
int convert_by_format(std::size_t input_units, std::size_t key_units, std::size_t format_units) {
  const std::string text(tessarin::without_surrounding_blanks(tessarin::to_engine_text(input.text(input_units))));
  const std::string pattern = tessarin::to_engine_text(format_text.text(format_units));
  if (!tessarin::is_input_pattern(pattern)) return take_answer(nullptr, tessarin::input_pattern_message);
  std::string output_key;
  if (!take_output_key(key_units, output_key)) return 0;
  tessarin::Instant instant;
  const char* message = nullptr;
  if (!tessarin::read_by_pattern(pattern, text, instant, message)) return take_answer(nullptr, message);
  const char* end = tessarin::write_resolved_key_into(tessarin::resolve_output_key(output_key), instant,
                                                      convert_result, message);
  if (end == nullptr) return take_answer(nullptr, message);
  return static_cast<int>(end - convert_result) * 4 + 1;
}

TESSARIN_EXPORT(convert)
int convert(std::size_t input_units, std::size_t key_units, std::size_t numbers_units) {
  std::string text;
  const tessarin::Notation* numbers;
  if (!take_input(input_units, numbers_units, text, numbers)) return 0;
  if (const std::u16string_view key_text = key.text(key_units); key_text != last_key_text) {
    std::string output_key;
    if (!take_output_key(key_units, output_key)) return 0;
    last_key_text = key_text;
    last_output_key = std::move(output_key);
  }
  const char* message = nullptr;
  tessarin::forget_unit_chosen_by_size();
  const char* end = tessarin::convert_into(text.c_str(), text.size(), last_output_key.c_str(),
                                           convert_result, message, numbers);
  if (end == nullptr) return take_answer(nullptr, message);
  const auto length = static_cast<int>(end - convert_result);
  return length * 4 + 1 + (tessarin::unit_chosen_by_size() != nullptr ? 2 : 0);
}

// The timestamps in the input's first input_units code units, each written
// in the notation of the key's first key_units (a number alone read as the
// count that numbers_units name, take_input): 1 with the answer a record a
// timestamp, each "start \x1f length \x1f 1 or 0 \x1f result or message"
// and ended by \x1e, starts and lengths in the engine's characters; 0 with
// the engine's message for a key or count that is none.
TESSARIN_EXPORT(scan)
int scan(std::size_t input_units, std::size_t key_units, std::size_t numbers_units) {
  std::string text;
  const tessarin::Notation* numbers;
  if (!take_input(input_units, numbers_units, text, numbers)) return 0;
  // Every character, blanks too; a NUL is one (it parts texts, as in a file).
  const std::u16string_view units = input.text(input_units);
  text = tessarin::to_engine_text(units);
  for (std::size_t i = 0, at = 0; i < units.size(); ++i, ++at) {
    if (units[i] == 0) text[at] = '\0';
    if (i + 1 < units.size() && units[i] >= 0xD800 && units[i] <= 0xDBFF && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      ++i;
    }
  }
  const std::string output_key =
      tessarin::output_key_named(tessarin::to_engine_text(key.text(key_units)));
  const tessarin::Notation* row =
      output_key.empty() ? nullptr : tessarin::apply_output_key(output_key.c_str());
  if (row == nullptr) return take_answer(nullptr, tessarin::unknown_output_key_message());
  std::string records;
  tessarin::FoundTimestamp found;
  tessarin::Instant instant;
  for (std::size_t at = 0;
       tessarin::find_timestamp(text.data(), text.size(), at, numbers, found, instant);
       at = found.start + found.length) {
    char written[tessarin::longest_text];
    const char* message = found.message;
    const char* end = message == nullptr ? row->put(instant, written) : nullptr;
    if (message == nullptr && end == nullptr) message = row->beyond;
    records += std::to_string(found.start) + '\x1f' + std::to_string(found.length) + '\x1f' +
               (end != nullptr ? "1" : "0") + '\x1f' +
               (end != nullptr ? std::string(written, static_cast<std::size_t>(end - written))
                               : std::string(message)) +
               '\x1e';
  }
  answer = records;
  return 1;
}

// What now means until free_clock: the moment of the input's first
// input_units code units. 1, or 0 with the engine's message.
TESSARIN_EXPORT(fix_clock) int fix_clock(std::size_t input_units) {
  const std::string text(
      tessarin::without_surrounding_blanks(tessarin::to_engine_text(input.text(input_units))));
  tessarin::Instant moment;
  const char* message = nullptr;
  if (!tessarin::read_input(text.c_str(), text.size(), moment, message)) {
    return take_answer(nullptr, message);
  }
  tessarin::set_clock(&moment);
  return 1;
}
TESSARIN_EXPORT(free_clock) void free_clock() { tessarin::set_clock(nullptr); }

// The span between the two moments of the input, "A<TAB>B" (B - A), in the
// form of the key's first key_units code units, "KEY<TAB>LARGEST" (the
// largest unit's name, or nothing for the default), counted on the wall
// clock of the zone of spans where calendar is 1: 1 with it as the answer,
// or 0 with the engine's message.
TESSARIN_EXPORT(difference)
int difference(std::size_t input_units, std::size_t key_units, std::size_t numbers_units,
               int calendar) {
  std::string text;
  const tessarin::Notation* numbers;
  // Not trimmed whole: an empty side (now) keeps its tab; each side is read
  // without its blanks.
  if (!take_input(input_units, numbers_units, text, numbers, false)) return 0;
  const std::string key_and_largest = tessarin::to_engine_text(key.text(key_units));
  const std::size_t tab = key_and_largest.find('\t');
  const std::string span_key = key_and_largest.substr(0, tab);
  const std::string largest = tab == std::string::npos ? "" : key_and_largest.substr(tab + 1);
  tessarin::SpanOptions options;
  options.key = span_key;
  options.calendar = calendar != 0;
  options.largest = options.calendar ? tessarin::SpanUnit::year : tessarin::SpanUnit::day;
  options.zone = &tessarin::span_zone();
  if (!largest.empty() && !tessarin::span_unit_named(largest, options.largest)) {
    return take_answer(nullptr, tessarin::unknown_span_unit_message);
  }
  const char* message = nullptr;
  answer.resize(tessarin::longest_span_text);
  return take_answer(tessarin::convert_difference_into(text.c_str(), text.size(), options,
                                                       answer.data(), message, numbers),
                     message);
}

// After a conversion of a number alone whose unit its size chose (from
// "auto"): 1 with the note that says which as the answer; 0 when none was.
TESSARIN_EXPORT(unit_note) int unit_note() {
  const char* note = tessarin::unit_chosen_by_size();
  if (note == nullptr) return 0;
  answer = note;
  return 1;
}

// One reading of the input written in all six notations, joined by tabs:
// stardate with four digits (the precision stays as it was), Gregorian,
// Quadcent, Julian, Unix, Unix hex; then RFC 3339, local time (whole
// seconds), the Julian Day and the Modified Julian Day (all_rows). Answers
// as convert does.
TESSARIN_EXPORT(convert_all) int convert_all(std::size_t input_units, std::size_t numbers_units) {
  std::string text;
  const tessarin::Notation* numbers;
  if (!take_input(input_units, numbers_units, text, numbers)) return 0;
  const char* message = nullptr;
  tessarin::Instant instant;
  if (!tessarin::read_input(text.c_str(), text.size(), instant, message, numbers)) {
    answer = message;
    return 0;
  }
  answer.resize(tessarin::longest_all_notations_text + 4 * (tessarin::longest_text + 1));
  char* end = tessarin::put_all_notations(instant, answer.data());
  tessarin::set_fraction_digits(0);
  for (std::size_t i = 6; i < all_rows().size(); ++i) {
    *end++ = '\t';
    end = all_rows()[i]->put(instant, end);
  }
  return take_answer(end, nullptr);
}

// One reading of the input written in the notation of each key of the
// key buffer's first key_units, which joins them with commas: the texts
// joined by tabs. Answers as convert does; a name that is no key is
// refused by name.
TESSARIN_EXPORT(convert_keys)
int convert_keys(std::size_t input_units, std::size_t key_units, std::size_t numbers_units) {
  std::string text;
  const tessarin::Notation* numbers;
  if (!take_input(input_units, numbers_units, text, numbers)) return 0;
  const std::string names = tessarin::to_engine_text(key.text(key_units));
  std::vector<std::string> output_keys;
  for (std::size_t start = 0;;) {
    const std::size_t comma = std::min(names.find(',', start), names.size());
    output_keys.push_back(tessarin::output_key_named(names.substr(start, comma - start)));
    if (output_keys.back().empty()) return take_answer(nullptr, tessarin::unknown_output_key_message());
    if (comma == names.size()) break;
    start = comma + 1;
  }
  const char* message = nullptr;
  answer.resize(output_keys.size() * (tessarin::longest_text + 1));
  return take_answer(tessarin::convert_keys_into(text.c_str(), text.size(), output_keys,
                                                 answer.data(), message, numbers),
                     message);
}

TESSARIN_EXPORT(stardate_precision) int stardate_precision() {
  return tessarin::stardate_precision();
}

// The dialog's lists, hints, keys and input limit, as JSON.
TESSARIN_EXPORT(form) int form() {
  answer = form_json();
  return 1;
}

TESSARIN_EXPORT(answer) const char* answer_text() { return answer.data(); }
// The leap-second table's dates as the answer, as tessarin-convert
// --version gives them ("" for none).
TESSARIN_EXPORT(leap_seconds_version) void leap_seconds_version() { answer = tessarin::leap_seconds_version(); }
TESSARIN_EXPORT(answer_length) std::size_t answer_length() { return answer.size(); }
