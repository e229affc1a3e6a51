// What every part of the batch converter shares: the program's name for its
// diagnostics, the longest line it accepts, and the settings of one run.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tessarin/span.hpp"

namespace tessarin {
struct Notation;
}

namespace tessarin::cli {

inline constexpr const char* program = "tessarin-convert";

// Longest input line accepted, terminator not counted.
inline constexpr std::size_t max_line_length = std::size_t{1} << 20;

struct Settings {
  std::string output_key = "s4";  // for convert; unused with all
  // Two keys or more (--to=g,u,i3): each line in each, tab-separated; else empty.
  std::vector<std::string> output_keys;
  // What a number alone counts (--from), or nullptr: it is refused.
  const Notation* numbers = nullptr;
  bool all = false;                // every notation, tab-separated
  unsigned jobs = 1;               // conversion threads for large inputs, >= 1
  // Bytes of input a thread takes at a time; large inputs are cut into such
  // blocks at line ends. A block and its output stay in a core's cache
  // (256 KiB blocks were a third slower on two threads). Tests make it small
  // to put block ends everywhere.
  std::size_t block_bytes = 64 * 1024;
  // Standard output written as each block of lines is converted, as on a
  // terminal (--line-buffered).
  bool line_buffered = false;
  // Each line searched for timestamps, each found converted in its place
  // and the rest kept byte for byte (--scan); one output key.
  bool scan = false;
  // What an empty (or blank) line of input writes (--empty): an empty line,
  // the current time, or a failure. A TEXT argument that is empty is the
  // current time always.
  enum class Empty { keep, now, error } empty = Empty::keep;
  // The fields of each line that are converted (--field, from 1, in
  // order), the others kept as they are; empty: the line is one text.
  std::vector<unsigned> fields;
  // What parts the fields (--delimiter): a tab, or "," for CSV, whose
  // quoted fields (RFC 4180) are read inside their quotes and keep them.
  char delimiter = '\t';
  // Each source's first line written as it is (--header).
  bool header = false;
  // Each input a pair of moments, "A<TAB>B" or two TEXTs, written as the
  // span B - A (--diff), in span_key's form (tessarin::span_forms), exact
  // from largest down or counted on the wall clock of --zone (--calendar).
  bool diff = false;
  std::string span_key = "span";
  // Each text read by this strptime pattern (--in-format), or empty: its
  // notation is recognised from the text.
  std::string in_format;
  tessarin::SpanUnit largest = tessarin::SpanUnit::day;
  bool calendar = false;
};

}  // namespace tessarin::cli
