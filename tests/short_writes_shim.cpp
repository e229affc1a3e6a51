// Loaded before the C library (LD_PRELOAD) by the command-line tests: each
// write to standard output takes at most 3 bytes, and every fourth call is
// interrupted before it writes anything, as slow pipes and signals make
// write do. Only the program's main thread writes its standard output.
//
// With TESSARIN_COUNT_WRITES naming a file, writes are left whole instead,
// and each write to standard output appends one byte to that file: the
// file's size is the number of writes.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>

extern "C" ssize_t write(int fd, const void* data, std::size_t size) {
  using WriteFunction = ssize_t (*)(int, const void*, std::size_t);
  static const auto real_write = reinterpret_cast<WriteFunction>(dlsym(RTLD_NEXT, "write"));
  static const int count_file = [] {
    const char* path = std::getenv("TESSARIN_COUNT_WRITES");
    return path != nullptr ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600) : -1;
  }();
  static unsigned calls = 0;
  if (fd == STDOUT_FILENO && size > 0) {
    if (count_file >= 0) {
      real_write(count_file, "w", 1);
      return real_write(fd, data, size);
    }
    if (++calls % 4 == 0) {
      errno = EINTR;
      return -1;
    }
    if (size > 3) size = 3;
  }
  return real_write(fd, data, size);
}
