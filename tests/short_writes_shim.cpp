// Loaded before the C library (LD_PRELOAD) by the command-line tests: each
// write to standard output takes at most 3 bytes, and every fourth call is
// interrupted before it writes anything, as slow pipes and signals make
// write do. Only the program's main thread writes its standard output.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

extern "C" ssize_t write(int fd, const void* data, std::size_t size) {
  using WriteFunction = ssize_t (*)(int, const void*, std::size_t);
  static const auto real_write = reinterpret_cast<WriteFunction>(dlsym(RTLD_NEXT, "write"));
  static unsigned calls = 0;
  if (fd == STDOUT_FILENO && size > 0) {
    if (++calls % 4 == 0) {
      errno = EINTR;
      return -1;
    }
    if (size > 3) size = 3;
  }
  return real_write(fd, data, size);
}
