// The names of the output notations, for the front ends that take them as
// text: tessarin-convert's --to, its completions and the web module's types
// all list these. Every key the driver's convert takes is a name of itself;
// a long name stands for one key.
#pragma once

#include <string_view>

namespace tessarin {

struct OutputKeyName {
  std::string_view name;  // what the user types
  const char* key;        // the driver's key that it stands for
};

inline constexpr OutputKeyName output_key_names[] = {
    {"s", "s"},        {"s0", "s0"},       {"s1", "s1"},          {"s2", "s2"},
    {"s3", "s3"},      {"s4", "s4"},       {"s5", "s5"},          {"s6", "s6"},
    {"g", "g"},        {"q", "q"},         {"j", "j"},            {"u", "u"},
    {"x", "x"},        {"i", "i"},         {"i0", "i0"},          {"i1", "i1"},
    {"i2", "i2"},      {"i3", "i3"},       {"i4", "i4"},          {"i5", "i5"},
    {"i6", "i6"},      {"i7", "i7"},       {"i8", "i8"},          {"i9", "i9"},
    {"l", "l"},        {"l0", "l0"},       {"l1", "l1"},          {"l2", "l2"},
    {"l3", "l3"},      {"l4", "l4"},       {"l5", "l5"},          {"l6", "l6"},
    {"l7", "l7"},      {"l8", "l8"},       {"l9", "l9"},          {"jd", "jd"},
    {"mjd", "mjd"},    {"stardate", "s4"}, {"gregorian", "g"},    {"quadcent", "q"},
    {"julian", "j"},   {"unix", "u"},      {"unix-hex", "x"},     {"rfc3339", "i"},
    {"local", "l"},    {"julian-day", "jd"}, {"modified-julian-day", "mjd"},
};

// The driver's key that name stands for, or nullptr when it names none.
constexpr const char* output_key_named(std::string_view name) {
  for (const OutputKeyName& entry : output_key_names) {
    if (entry.name == name) return entry.key;
  }
  return nullptr;
}

}  // namespace tessarin
