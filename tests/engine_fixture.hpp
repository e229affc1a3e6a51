// A test fixture that captures every message the engine shows, so that a
// test can check how many were shown and what they said.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tessarin/driver.hpp"

namespace tessarin::testing {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_message_handler(
        [](void* context, const char* text) {
          static_cast<std::vector<std::string>*>(context)->emplace_back(text);
        },
        &messages);
    clear_range_error();
  }
  // The stardate precision goes back to its value at start, so that tests
  // run in one process see what a fresh process would.
  void TearDown() override {
    set_message_handler(nullptr);
    apply_output_key("s2");
  }

  // The messages shown since the last call, then forgets them.
  std::vector<std::string> take_messages() {
    std::vector<std::string> shown;
    shown.swap(messages);
    return shown;
  }

  std::vector<std::string> messages;
};

// Messages as a test expects them: none, or exactly one.
inline std::vector<std::string> no_message() { return {}; }
inline std::vector<std::string> one_message(const char* text) { return {text}; }

}  // namespace tessarin::testing
