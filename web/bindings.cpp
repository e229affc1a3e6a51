// The engine's interface to JavaScript, for the WebAssembly build. JavaScript
// writes an input as UTF-16 into the buffer that input_buffer gives, then
// calls convert or convert_all; the answer (a result, six results joined by
// tabs, or the engine's one message) is Latin-1 text at answer(), of
// answer_length() bytes. Every conversion keeps the engine's contracts: the
// text becomes the engine's by the dialog's Latin-1 rule, and an "sN" key
// sets the stardate precision for the conversions after it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "converter_form.hpp"
#include "tessarin/instant.hpp"

#define TESSARIN_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

std::vector<char16_t> input;  // the input, written by JavaScript
std::string key;              // the output key, written by JavaScript
std::string answer;           // the last answer
std::string message;          // the engine's message during the last conversion

void capture_message(void*, const char* text) { message = text; }

// The engine's messages come back as answers; the module has one thread.
const bool message_captured = (tessarin::set_message_handler(capture_message), true);

std::u16string_view input_text(std::size_t units) {
  return {input.data(), units < input.size() ? units : input.size()};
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
  json += ",\"from\":[";
  for (const form::FromListItem& row : form::from_list) {
    json += &row != form::from_list ? ",{" : "{";
    append_member(json, true, "item", row.item);
    append_member(json, false, "hint", row.hint);
    append_member(json, false, "description", row.description);
    json += '}';
  }
  json += "],\"to\":[";
  for (const form::ToListItem& row : form::to_list) {
    json += &row != form::to_list ? ",{" : "{";
    append_member(json, true, "item", row.item);
    append_member(json, false, "key", ascii(row.output_key));
    json += '}';
  }
  return json + "]}";
}

}  // namespace

// Room for an input of units UTF-16 code units; valid until the next call.
TESSARIN_EXPORT(input_buffer) char16_t* input_buffer(std::size_t units) {
  input.resize(units + 1);
  return input.data();
}

// Room for an output key of length bytes.
TESSARIN_EXPORT(key_buffer) char* key_buffer(std::size_t length) {
  key.assign(length, '\0');
  return key.data();
}

// Converts the input's first units code units into the notation of the key.
// Answers 1 with the result as the answer, or 0 with the engine's message.
TESSARIN_EXPORT(convert) int convert(std::size_t units) {
  message.clear();
  const char* result =
      tessarin::convert(tessarin::form::to_engine_text(input_text(units)).c_str(), key.c_str());
  answer = result != nullptr ? result : message;
  return result != nullptr ? 1 : 0;
}

// One reading of the input written in all six notations, joined by tabs:
// stardate with four digits (the precision stays as it was), Gregorian,
// Quadcent, Julian, Unix, Unix hex. Answers as convert does.
TESSARIN_EXPORT(convert_all) int convert_all(std::size_t units) {
  message.clear();
  const std::string text = tessarin::form::to_engine_text(input_text(units));
  tessarin::Instant instant;
  if (!tessarin::read_input(text.c_str(), instant)) {
    answer = message;
    return 0;
  }
  const int precision = tessarin::stardate_precision();
  tessarin::apply_output_key("s4");
  answer.resize(tessarin::longest_all_notations_text);
  answer.resize(static_cast<std::size_t>(tessarin::put_all_notations(instant, answer.data()) - answer.data()));
  const char restore[] = {'s', static_cast<char>('0' + precision), '\0'};
  tessarin::apply_output_key(restore);
  return 1;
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
TESSARIN_EXPORT(answer_length) std::size_t answer_length() { return answer.size(); }
