// The engine's one channel of messages (instant.hpp): the front end's
// message function, or the value form of the driver that keeps them.
#include <cstdio>

#include "message_channel.hpp"

namespace tessarin {

namespace {

void write_to_standard_error(void*, const char* text) { std::fprintf(stderr, "%s\n", text); }

thread_local MessageHandler message_handler = write_to_standard_error;
thread_local void* message_context = nullptr;
}  // namespace

constinit thread_local const char** message_kept = nullptr;

void set_message_handler(MessageHandler handler, void* context) {
  message_handler = handler != nullptr ? handler : write_to_standard_error;
  message_context = handler != nullptr ? context : nullptr;
}

void show_message(const char* text) {
  if (message_kept != nullptr) {
    *message_kept = text;
  } else {
    message_handler(message_context, text);
  }
}


}  // namespace tessarin
