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
    {"s", "s"},          {"s0", "s0"},        {"s1", "s1"},       {"s2", "s2"},
    {"s3", "s3"},        {"s4", "s4"},        {"s5", "s5"},       {"s6", "s6"},
    {"g", "g"},          {"q", "q"},          {"j", "j"},         {"u", "u"},
    {"x", "x"},          {"stardate", "s4"},  {"gregorian", "g"}, {"quadcent", "q"},
    {"julian", "j"},     {"unix", "u"},       {"unix-hex", "x"},
};

// The driver's key that name stands for, or nullptr when it names none.
constexpr const char* output_key_named(std::string_view name) {
  for (const OutputKeyName& entry : output_key_names) {
    if (entry.name == name) return entry.key;
  }
  return nullptr;
}

}  // namespace tessarin
