// What tessarin-convert needs of its operating system, in one place: file
// descriptors, mapping a file, and how many processors it may use. The rest
// of the batch is the same on every platform; where Windows has no
// counterpart, the function answers so that the batch takes its other path:
// nothing is mapped, no pages are released, and no input is ever known to be
// waiting.
#pragma once

#include <cstddef>

namespace tessarin::cli::platform {

// The standard streams' descriptors, the same numbers on every platform.
inline constexpr int standard_input = 0;
inline constexpr int standard_output = 1;
inline constexpr int standard_error = 2;

// read and write of at most size bytes: the count moved, 0 at the end of
// the input, or -1 with errno set.
long read_some(int fd, char* data, std::size_t size);
long write_some(int fd, const char* data, std::size_t size);

bool is_terminal(int fd);
// A descriptor open for reading the file name (binary), or -1 with errno set.
int open_for_reading(const char* name);
void close_file(int fd);
// Whether the two descriptors name one file (standard output and standard
// error sent to the same place).
bool same_file(int fd1, int fd2);
bool is_directory(int fd);

// A regular file's bytes mapped whole, read-only.
struct Mapping {
  const char* data = nullptr;  // nullptr: not mapped
  std::size_t size = 0;
  const char* pages = nullptr;  // the mapping's start, a page at or before data
  std::size_t pages_size = 0;
};

// The file's bytes from the descriptor's offset to its end, mapped, and the
// offset moved to that end, as reading them would move it (so that "-f -
// -f -" or a shell's next command finds standard input read); or nothing
// for any file but a regular one with bytes after the offset (a pipe, a
// terminal), and on Windows.
Mapping map_regular_file(int fd);
void unmap(const Mapping& mapping);

// Gives back the mapped pages wholly inside [begin, end): they have been
// converted, and the file's pages would otherwise stay resident.
void release_pages(const char* begin, const char* end);

// SIGINT, SIGTERM and SIGHUP caught from now on, so that a write under way
// is finished up to its line end before the program ends by the signal
// (end_if_signalled); nothing on Windows, whose console ends it at once.
void catch_ending_signals();
// After a write of whole lines: when one of those signals came, the
// program ends by it, as it would have at once (the status says so).
void end_if_signalled();

// True when more input can be read at once, without waiting; always false
// on Windows, where tells_readable says that the answer means nothing.
bool readable_now(int fd);
#ifdef _WIN32
inline constexpr bool tells_readable = false;
#else
inline constexpr bool tells_readable = true;
#endif

// The last LF in data[0, size), or nullptr.
const char* last_newline(const char* data, std::size_t size);

// The processors this program may run on, at least 1.
unsigned processors();

}  // namespace tessarin::cli::platform
