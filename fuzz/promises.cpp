#include "promises.hpp"

#include <cstring>
#include <string>
#include <vector>

#include "tessarin/driver.hpp"
#include "tessarin/stardate.hpp"
#include "tessarin/time_zone.hpp"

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
    std::vector<std::string> found;
    for (const Notation* row = notations; row->key != nullptr; ++row) {
      found.emplace_back(row->key);
      for (char digit = '0'; row->last_digit != '\0' && digit <= row->last_digit; ++digit) {
        found.push_back(row->key + std::string(1, digit));
      }
    }
    return found;
  }();
  return keys;
}

// Local time in a zone that changes its offset, where the database has it.
void choose_local_zone() {
  static const bool chosen = [] {
    if (const TimeZone* zone = find_time_zone("Europe/Berlin")) set_local_time_zone(zone);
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
  // Unix time is whole seconds, but for GNU date's "@" form.
  if (instant.fraction != 0 && chosen.letter == 'u' && text[0] != '@') {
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
    broken = check_written(*row, instant);
  }
  apply_output_key("s2");
  apply_output_key("i");
  return broken;
}

}  // namespace tessarin::fuzz
