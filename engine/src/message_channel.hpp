// Where a reader's message goes while a value form of the driver runs
// (instant.hpp): for the engine's own units only.
#pragma once

#include "tessarin/instant.hpp"

namespace tessarin {

// The text that show_message sets while a value form of the driver runs,
// or nullptr: then messages are shown through the message function.
extern constinit thread_local const char** message_kept;

// Keeps the messages shown during its life in one text, nullptr if none.
class MessageKeeper {
 public:
  explicit MessageKeeper(const char*& into) : previous_(message_kept) {
    into = nullptr;
    message_kept = &into;
  }
  ~MessageKeeper() { message_kept = previous_; }
  MessageKeeper(const MessageKeeper&) = delete;
  MessageKeeper& operator=(const MessageKeeper&) = delete;

 private:
  const char** previous_;
};

}  // namespace tessarin
