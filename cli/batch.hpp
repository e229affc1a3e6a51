// The batch converter behind tessarin-convert: arguments and the lines of
// files or standard input, converted into one notation (or all six), with
// standard output and standard error exactly as one thread in input order
// would write them, whatever the number of threads.
//
// A line ends in LF; one CR before it is dropped, and a last line without LF
// still counts. A line of more than 1 MiB, or one holding a NUL byte, is
// refused with its own message. Each refused or failed line gets an empty
// output line and one diagnostic naming its origin: 'TEXT', "line N" of
// standard input, or "FILE:N".
//
// The parts: lines.hpp converts the lines of a block on one thread,
// pipeline.hpp runs the threads and keeps the order, producers.hpp cuts the
// input into blocks, ordered_writer.hpp writes the two streams, and
// platform.hpp holds what differs between operating systems; settings.hpp
// holds what they all share: the program's name, the line limit and the
// settings of a run.
#pragma once

#include <memory>

#include "settings.hpp"

namespace tessarin::cli {

// The processors this program may run on, at least 1.
unsigned available_processors();

class Batch {
 public:
  explicit Batch(const Settings& settings);
  ~Batch();
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

  // Converts one argument (ended by a character 0); a diagnostic quotes it
  // as shown, the user's own text.
  void convert_argument(const char* text, const char* shown);
  // Two TEXT arguments of --diff, each an input as convert_argument takes
  // it (an empty one is now), shown as shown.
  void convert_pair(const char* first, const char* second, const char* shown);

  // Converts each line of standard input (name nullptr) or of the file
  // name ("-" is standard input too). A file that cannot be read gets one
  // diagnostic naming it, and the batch goes on.
  void convert_lines(const char* name);

  // A write of the output has failed: the inputs after it are left
  // unread, since nothing could deliver their answers.
  bool output_failed() const;

  // Writes what is pending; the exit status: 0 when every input converted,
  // 1 when any failed, a file could not be read or a write failed.
  int finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tessarin::cli
