/*
 * Reads, writes, maps and inspects files by descriptor, counts processors and handles ending
 * signals, with one set of functions compiled for Windows and another for other systems. Input is
 * either mapped and given back page by page, or polled and read in pieces. The signal handler only
 * stores a number, which end_if_signalled acts on later from ordinary code, so
 * catch_ending_signals has to run first for that check to find anything.
 */
#include "platform.hpp"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <thread>

namespace tessarin::cli::platform {

#ifdef _WIN32

// The C runtime's descriptors take counts of unsigned int.
long read_some(int fd, char* data, std::size_t size) {
  // At most 1 GiB a call, so the count fits both the unsigned argument and the int result; a
  // larger request comes back short and the caller asks again.
  return _read(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}
long write_some(int fd, const char* data, std::size_t size) {
  return _write(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}
bool is_terminal(int fd) { return _isatty(fd) != 0; }
int open_for_reading(const char* name) { return _open(name, _O_RDONLY | _O_BINARY); }
void close_file(int fd) { _close(fd); }

namespace {
HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }
}  // namespace

// Windows reports no inode numbers: the volume and the file index tell.
bool same_file(int fd1, int fd2) {
  BY_HANDLE_FILE_INFORMATION a{};
  BY_HANDLE_FILE_INFORMATION b{};
  return GetFileInformationByHandle(handle_of(fd1), &a) != 0 &&
         GetFileInformationByHandle(handle_of(fd2), &b) != 0 &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
         a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}
bool is_directory(int fd) {
  BY_HANDLE_FILE_INFORMATION information{};
  return GetFileInformationByHandle(handle_of(fd), &information) != 0 &&
         (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

Mapping map_regular_file(int) { return {}; }
void unmap(const Mapping&) {}
void release_pages(const char*, const char*) {}
// In produce_stream_blocks this ends a block as soon as the bytes read hold one LF, since nothing
// more is known to be waiting.
bool readable_now(int) { return false; }

const char* last_newline(const char* data, std::size_t size) {
  // i stands one past the byte tested, so the unsigned count stops at 0 without wrapping, and size
  // 0 gives nullptr.
  for (std::size_t i = size; i > 0; --i) {
    if (data[i - 1] == '\n') return data + i - 1;
  }
  return nullptr;
}

unsigned processors() { return std::max(std::thread::hardware_concurrency(), 1u); }


void catch_ending_signals() {}
void end_if_signalled() {}

#else

long read_some(int fd, char* data, std::size_t size) { return ::read(fd, data, size); }
long write_some(int fd, const char* data, std::size_t size) { return ::write(fd, data, size); }
bool is_terminal(int fd) { return isatty(fd) == 1; }
int open_for_reading(const char* name) { return ::open(name, O_RDONLY | O_CLOEXEC); }
void close_file(int fd) { ::close(fd); }

bool same_file(int fd1, int fd2) {
  struct stat a {};
  struct stat b {};
  return fstat(fd1, &a) == 0 && fstat(fd2, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
bool is_directory(int fd) {
  struct stat status {};
  return fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
}

Mapping map_regular_file(int fd) {
  struct stat status {};
  // Empty results leave the offset untouched, so the caller can still read the descriptor from the
  // same place.
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return {};
  const off_t offset = lseek(fd, 0, SEEK_CUR);
  if (offset < 0 || offset >= status.st_size) return {};
  // mmap takes an offset in whole pages.
  static const auto page = static_cast<off_t>(sysconf(_SC_PAGESIZE));
  // With 4096-byte pages, offset 5000 and size 10000: first_page is 4096, pages_size 5904, and
  // data starts 904 bytes into the mapping with size 5000.
  const off_t first_page = offset / page * page;
  const auto pages_size = static_cast<std::size_t>(status.st_size - first_page);
  void* pages = mmap(nullptr, pages_size, PROT_READ, MAP_PRIVATE, fd, first_page);
  if (pages == MAP_FAILED) return {};
  // Moved only once the mapping stands; if the seek fails the mapping is undone.
  if (lseek(fd, status.st_size, SEEK_SET) < 0) {
    munmap(pages, pages_size);
    return {};
  }
  madvise(pages, pages_size, MADV_SEQUENTIAL);
  const char* start = static_cast<const char*>(pages);
  return {start + (offset - first_page), static_cast<std::size_t>(status.st_size - offset), start,
          pages_size};
}

// munmap needs the page-aligned start, which data need not be.
void unmap(const Mapping& mapping) { munmap(const_cast<char*>(mapping.pages), mapping.pages_size); }

void release_pages(const char* begin, const char* end) {
  static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  // Begin rounds up and end down, because a page shared with neighbouring bytes may still be in
  // use: 0x1001 to 0x3fff releases only 0x2000 to 0x3000.
  const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) & ~(page - 1);
  const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(end) & ~(page - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

bool readable_now(int fd) {
  pollfd entry{fd, POLLIN, 0};
  // The timeout of 0 returns at once. A hang-up counts as readable because read then reports the
  // end of input without waiting.
  return poll(&entry, 1, 0) == 1 && (entry.revents & (POLLIN | POLLHUP)) != 0;
}

const char* last_newline(const char* data, std::size_t size) {
  return static_cast<const char*>(memrchr(data, '\n', size));
}

unsigned processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // The affinity mask counts only the processors this process is allowed. If the call fails, the
  // hardware's count serves, and that may be 0, hence the minimum of 1.
  const unsigned count = sched_getaffinity(0, sizeof set, &set) == 0
                             ? static_cast<unsigned>(CPU_COUNT(&set))
                             : std::thread::hardware_concurrency();
  return std::max(count, 1u);
}


namespace {
// The handler may interrupt any instruction, so it does no more than store to this type, which the
// language permits there.
volatile std::sig_atomic_t ending_signal = 0;  // the signal that came, or 0
extern "C" void remember_ending_signal(int signal_number) { ending_signal = signal_number; }
}  // namespace

void catch_ending_signals() {
  struct sigaction action {};
  action.sa_handler = remember_ending_signal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read that waits for input ends with EINTR, so that the
  // program ends at once; a write that is cut short is written on.
  action.sa_flags = 0;
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction before {};
    // A signal ignored when the program started (nohup's SIGHUP) stays ignored.
    if (sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signal_number, &action, nullptr);
  }
}

void end_if_signalled() {
  const int signal_number = ending_signal;
  if (signal_number == 0) return;
  // The default action must be back before raising, or the handler would merely store the number
  // again and the program would run on.
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

#endif

}  // namespace tessarin::cli::platform
