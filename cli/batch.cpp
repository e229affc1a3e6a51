#include "batch.hpp"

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
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "tessarin/instant.hpp"

namespace tessarin::cli {

namespace {

// ---------------------------------------------------------------- platform

#ifdef _WIN32
constexpr int standard_input = 0;
constexpr int standard_output = 1;
constexpr int standard_error = 2;

// The C runtime's descriptors take counts of unsigned int.
long read_some(int fd, char* data, std::size_t size) {
  return _read(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}
long write_some(int fd, const char* data, std::size_t size) {
  return _write(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}
bool is_terminal(int fd) { return _isatty(fd) != 0; }
int open_for_reading(const char* name) { return _open(name, _O_RDONLY | _O_BINARY); }
void close_file(int fd) { _close(fd); }

// Windows reports no inode numbers: the volume and the file index tell.
bool same_file(int fd1, int fd2) {
  BY_HANDLE_FILE_INFORMATION a{};
  BY_HANDLE_FILE_INFORMATION b{};
  const auto handle = [](int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); };
  return GetFileInformationByHandle(handle(fd1), &a) != 0 &&
         GetFileInformationByHandle(handle(fd2), &b) != 0 &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
         a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}
bool is_directory(int fd) {
  BY_HANDLE_FILE_INFORMATION information{};
  return GetFileInformationByHandle(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), &information) != 0 &&
         (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
#else
constexpr int standard_input = STDIN_FILENO;
constexpr int standard_output = STDOUT_FILENO;
constexpr int standard_error = STDERR_FILENO;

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

// A regular file's bytes mapped whole, read-only; nothing for any other file
// (a pipe, a terminal, an empty file).
struct Mapping {
  const char* data = nullptr;
  std::size_t size = 0;
};

Mapping map_regular_file(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) return {};
  const auto size = static_cast<std::size_t>(status.st_size);
  void* data = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (data == MAP_FAILED) return {};
  madvise(data, size, MADV_SEQUENTIAL);
  return {static_cast<const char*>(data), size};
}

void unmap(const Mapping& mapping) {
  munmap(const_cast<char*>(mapping.data), mapping.size);
}

// Gives back the mapped pages wholly inside [begin, end): they have been
// converted, and the file's pages would otherwise stay resident.
void release_pages(const char* begin, const char* end) {
  static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) & ~(page - 1);
  const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(end) & ~(page - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

// True when more input can be read at once, without waiting.
bool readable_now(int fd) {
  pollfd entry{fd, POLLIN, 0};
  return poll(&entry, 1, 0) == 1 && (entry.revents & (POLLIN | POLLHUP)) != 0;
}
#endif

// The last LF in data[0, size), or nullptr.
const char* last_newline(const char* data, std::size_t size) {
#ifdef _WIN32
  for (std::size_t i = size; i > 0; --i) {
    if (data[i - 1] == '\n') return data + i - 1;
  }
  return nullptr;
#else
  return static_cast<const char*>(memrchr(data, '\n', size));
#endif
}

// ---------------------------------------------------------------- buffers

// Bytes written at its end; grows as needed, never shrinks.
class ByteBuffer {
 public:
  // Room for size more bytes at the end; commit() takes what was written.
  char* room(std::size_t size) {
    if (size > bytes_.size() - used_) bytes_.resize(std::max(2 * bytes_.size(), used_ + size + 4096));
    return bytes_.data() + used_;
  }
  void commit(const char* end) { used_ = static_cast<std::size_t>(end - bytes_.data()); }
  void push(char c) {
    *room(1) = c;
    ++used_;
  }
  void clear() { used_ = 0; }
  const char* data() const { return bytes_.data(); }
  std::size_t size() const { return used_; }

 private:
  std::vector<char> bytes_ = std::vector<char>(4096);
  std::size_t used_ = 0;
};

// Buffered writes to a file descriptor; flushed at each write on a terminal.
class Output {
 public:
  explicit Output(int fd) : fd_(fd), line_buffered_(is_terminal(fd)) {}
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void write(const char* data, std::size_t size) {
    if (size > capacity - used_) flush();
    if (size > capacity) {
      write_all(data, size);
    } else {
      std::memcpy(buffer_.get() + used_, data, size);
      used_ += size;
    }
    if (line_buffered_) flush();
  }

  void flush() {
    write_all(buffer_.get(), used_);
    used_ = 0;
  }

  // False once any write has failed (the error has been reported).
  bool ok() const { return ok_; }

 private:
  static constexpr std::size_t capacity = 64 * 1024;

  void write_all(const char* data, std::size_t size) {
    while (size > 0 && ok_) {
      const long written = write_some(fd_, data, size);
      if (written < 0) {
        if (errno == EINTR) continue;
        ok_ = false;
        std::fprintf(stderr, "%s: write error: %s\n", program, std::strerror(errno));
        return;
      }
      data += written;
      size -= static_cast<std::size_t>(written);
    }
  }

  int fd_;
  bool line_buffered_;
  bool ok_ = true;
  std::size_t used_ = 0;
  std::unique_ptr<char[]> buffer_{new char[capacity]};
};

// ---------------------------------------------------------------- conversion

// A conversion that failed: where its empty line ends in the block's output,
// which line of the block it was (from 1), and why.
struct Failure {
  std::size_t output_end;
  std::uint64_t line;
  std::string message;
};

// What one block of input gave: the output lines, the failures among them,
// and how many lines it held.
struct BlockResult {
  ByteBuffer output;
  std::vector<Failure> failures;
  std::uint64_t lines = 0;

  void clear() {
    output.clear();
    failures.clear();
    lines = 0;
  }
};

constexpr std::string_view too_long = "Error: line is longer than 1 MiB.";
constexpr std::string_view holds_nul = "Error: line contains a NUL byte.";

// The conversions of one thread: its own message function and stardate
// precision, as the engine keeps them per thread.
class LineConverter {
 public:
  explicit LineConverter(const Settings& settings)
      : output_key_(settings.output_key), all_(settings.all) {
    tessarin::set_message_handler(
        [](void* context, const char* text) { static_cast<LineConverter*>(context)->message_ = text; },
        this);
    if (all_) tessarin::apply_output_key("s4");
  }
  ~LineConverter() { tessarin::set_message_handler(nullptr); }
  LineConverter(const LineConverter&) = delete;
  LineConverter& operator=(const LineConverter&) = delete;

  // Converts one text of length bytes, ended by a character 0 and holding
  // none before it, as one more line of result.
  void convert(const char* text, std::size_t length, BlockResult& result) {
    ++result.lines;
    if (all_) {
      convert_to_all(text, length, result);
    } else if (char* end = tessarin::convert_into(text, length, output_key_,
                                                  result.output.room(tessarin::longest_text + 1))) {
      *end++ = '\n';
      result.output.commit(end);
    } else {
      fail(result, message_);
    }
  }

  // Converts each line of data[0, size). Lines end in LF, but for a last one
  // that runs to the end; data[size] may be written. A line is ended with a
  // character 0 in place for the engine.
  void convert_block(char* data, std::size_t size, BlockResult& result) {
    char* const end = data + size;
    // The first NUL at or after the current line, or end: each byte is
    // searched once, not once per line.
    const auto find_nul = [end](char* from) {
      char* found = static_cast<char*>(std::memchr(from, '\0', static_cast<std::size_t>(end - from)));
      return found != nullptr ? found : end;
    };
    char* nul = find_nul(data);
    for (char* line = data; line < end;) {
      char* newline = static_cast<char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
      char* line_end = newline != nullptr ? newline : end;
      std::size_t length = static_cast<std::size_t>(line_end - line);
      if (length > 0 && line[length - 1] == '\r') --length;
      if (length > max_line_length) {
        refuse(result, too_long);
      } else if (nul < line + length) {
        refuse(result, holds_nul);
      } else {
        line[length] = '\0';
        convert(line, length, result);
      }
      line = line_end + 1;
      if (nul < line && line < end) nul = find_nul(line);
    }
  }

  // A line refused before it reached the engine.
  static void refuse(BlockResult& result, std::string_view message) {
    ++result.lines;
    fail(result, message);
  }

 private:
  [[gnu::noinline]] void convert_to_all(const char* text, std::size_t length, BlockResult& result) {
    tessarin::Instant instant;
    if (!tessarin::read_input(text, length, instant)) {
      fail(result, message_);
      return;
    }
    char* out = tessarin::put_all_notations(
        instant, result.output.room(tessarin::longest_all_notations_text + 1));
    *out++ = '\n';
    result.output.commit(out);
  }

  [[gnu::cold]] static void fail(BlockResult& result, std::string_view message) {
    result.output.push('\n');
    result.failures.push_back({result.output.size(), result.lines, std::string(message)});
  }

  const char* output_key_;
  bool all_;
  std::string message_;
};

// ---------------------------------------------------------------- blocks

// A block of input: whole lines (the last one of a source may lack its LF),
// or one line refused for its length, whose bytes are not kept.
struct Block {
  const char* data = nullptr;  // mapped input, read-only; or nullptr
  std::size_t size = 0;
  bool over_long_line = false;
};

// A slot of the pipeline: one block on its way, with the buffer it was read
// into (input that is not mapped) and its result.
struct Slot {
  Block block;
  // The block's bytes when read, and room for one more: left uninitialised,
  // so that only the bytes read are ever touched.
  std::unique_ptr<char[]> owned;
  std::size_t owned_size = 0;
  BlockResult result;
  bool done = false;

  char* reserve(std::size_t size) {
    if (owned_size < size) {
      owned.reset(new char[size]);
      owned_size = size;
    }
    return owned.get();
  }
};

}  // namespace

unsigned available_processors() {
#ifdef _WIN32
  const unsigned count = std::thread::hardware_concurrency();
#else
  cpu_set_t set;
  CPU_ZERO(&set);
  const unsigned count =
      sched_getaffinity(0, sizeof set, &set) == 0 ? static_cast<unsigned>(CPU_COUNT(&set))
                                                  : std::thread::hardware_concurrency();
#endif
  return std::max(count, 1u);
}

// ---------------------------------------------------------------- the batch

struct Batch::State {
  explicit State(const Settings& s)
      : settings(s), slots(std::size_t{s.jobs} + 2), converter(s) {}

  ~State() { stop_workers(); }

  // Where the lines being converted come from, for diagnostics.
  struct Origin {
    const char* argument = nullptr;  // an argument, quoted
    const char* file = nullptr;      // a file: FILE:N; neither: line N
    std::uint64_t lines_before = 0;  // lines of the source already written
  };

  const Settings settings;
  Output out{standard_output};
  const bool streams_shared = same_file(standard_output, standard_error);
  bool failed = false;

  // The pipeline: slots in input order, from first (the oldest in flight)
  // for in_flight slots; workers take them from queue. Two slots more than
  // threads keep every thread busy while the oldest is written; more would
  // only push the blocks' output out of the caches.
  std::vector<Slot> slots;
  std::size_t first = 0;
  std::size_t in_flight = 0;
  std::deque<std::size_t> queue;
  std::vector<std::thread> workers;
  std::mutex mutex;
  std::condition_variable work_ready;
  std::condition_variable work_done;
  bool stopping = false;

  LineConverter converter;  // the main thread's, for what it converts itself
  BlockResult inline_result;
  std::vector<char> inline_bytes;
  Origin origin;

  // ---------------------------------------------------------------- writing

  void write_diagnostic(std::uint64_t line, const std::string& message) {
    std::string text(program);
    if (origin.argument != nullptr) {
      text.append(": '").append(origin.argument).append("'");
    } else if (origin.file != nullptr) {
      text.append(": ").append(origin.file).append(":").append(std::to_string(line));
    } else {
      text.append(": line ").append(std::to_string(line));
    }
    text.append(": ").append(message).append("\n");
    std::fwrite(text.data(), 1, text.size(), stderr);
  }

  // A block's output and its diagnostics, in the order one thread writes
  // them: each diagnostic after its empty output line.
  void write_result(const BlockResult& result) {
    std::size_t written = 0;
    for (const Failure& failure : result.failures) {
      out.write(result.output.data() + written, failure.output_end - written);
      written = failure.output_end;
      failed = true;
      // Keep the two streams in order when they go to the same place.
      if (streams_shared) out.flush();
      write_diagnostic(origin.lines_before + failure.line, failure.message);
    }
    out.write(result.output.data() + written, result.output.size() - written);
    origin.lines_before += result.lines;
  }

  // A message about the input itself (a file that cannot be read).
  void report(const std::string& message) {
    failed = true;
    out.flush();
    const std::string text = std::string(program) + ": " + message + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
  }

  // ---------------------------------------------------------------- converting

  // Converts the block in slot on the calling thread: in place when it was
  // read, else (mapped, read-only) from a copy in scratch.
  static void convert(LineConverter& converter, Slot& slot, std::vector<char>& scratch,
                      BlockResult& result) {
    const Block& block = slot.block;
    result.clear();
    if (block.over_long_line) {
      LineConverter::refuse(result, too_long);
      return;
    }
    char* bytes = slot.owned.get();
    if (block.data != nullptr) {
      if (scratch.size() < block.size + 1) scratch.resize(block.size + 1);
      std::memcpy(scratch.data(), block.data, block.size);
      bytes = scratch.data();
    }
    converter.convert_block(bytes, block.size, result);
  }

  // Converts the first block of the queue (lock held, and held again after)
  // with the calling thread's converter, and marks it done.
  void convert_queued(std::unique_lock<std::mutex>& lock, LineConverter& own,
                      std::vector<char>& scratch) {
    Slot& slot = slots[queue.front()];
    queue.pop_front();
    lock.unlock();
    convert(own, slot, scratch, slot.result);
    lock.lock();
    slot.done = true;
    work_done.notify_all();
  }

  void worker() {
    LineConverter own(settings);
    std::vector<char> scratch;
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      work_ready.wait(lock, [this] { return stopping || !queue.empty(); });
      if (queue.empty()) return;
      convert_queued(lock, own, scratch);
    }
  }

  // The main thread converts too, so jobs - 1 threads join it.
  void start_workers() {
    for (unsigned i = 1; i < settings.jobs; ++i) workers.emplace_back([this] { worker(); });
    threads_started = true;
  }
  bool threads_started = false;

  void stop_workers() {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
    }
    work_ready.notify_all();
    for (std::thread& thread : workers) thread.join();
    workers.clear();
  }

  // Waits for the oldest block in flight and writes it. While it waits, the
  // main thread converts queued blocks itself: it is one of the jobs.
  void write_oldest() {
    Slot& slot = slots[first];
    {
      std::unique_lock<std::mutex> lock(mutex);
      while (!slot.done) {
        if (queue.empty()) {
          work_done.wait(lock);
          continue;
        }
        convert_queued(lock, converter, inline_bytes);
      }
    }
    write_result(slot.result);
    written(slot.block);
    first = (first + 1) % slots.size();
    --in_flight;
  }

  // A mapped block that has been written: its pages can go, a few MiB at a
  // time (each release interrupts every thread of the program).
  const char* released = nullptr;
  static constexpr std::size_t release_bytes = 4 << 20;
  void written(const Block& block) {
#ifndef _WIN32
    if (block.data != nullptr && released != nullptr &&
        block.data + block.size >= released + release_bytes) {
      release_pages(released, block.data + block.size);
      released = block.data + block.size;
    }
#else
    (void)block;
#endif
  }

  // Writes every block in flight.
  void drain() {
    while (in_flight > 0) write_oldest();
  }

  // The slot the next block goes into, written out first if still in use.
  Slot& next_slot() {
    if (in_flight == slots.size()) write_oldest();
    Slot& slot = slots[(first + in_flight) % slots.size()];
    slot.done = false;
    return slot;
  }

  // Whether a block of size bytes goes to the threads. Small inputs, and
  // the lines that a slow writer of a pipe sends now and then, are converted
  // here, with no thread started at all.
  bool parallel(std::size_t size) const {
    return settings.jobs > 1 && (threads_started || size >= settings.block_bytes / 2);
  }

  // Hands the block in slot (filled by next_slot) to the threads, or
  // converts it here.
  void submit(Slot& slot) {
    if (!parallel(slot.block.size) && in_flight == 0) {
      convert(converter, slot, inline_bytes, inline_result);
      write_result(inline_result);
      written(slot.block);
      return;
    }
    if (!threads_started) start_workers();
    ++in_flight;
    {
      const std::lock_guard<std::mutex> lock(mutex);
      queue.push_back(static_cast<std::size_t>(&slot - slots.data()));
    }
    work_ready.notify_one();
  }

  // ---------------------------------------------------------------- reading

#ifndef _WIN32
  // A mapped file, cut into blocks at line ends. A line too long to be
  // accepted is cut out as a refused line of its own, so that no block is
  // larger than block_bytes and one accepted line.
  void convert_mapped(const Mapping& file) {
    const char* const base = file.data;
    const std::size_t size = file.size;
    const std::size_t block_bytes = settings.block_bytes;
    released = base;
    std::size_t position = 0;
    while (position < size) {
      std::size_t target = std::min(position + block_bytes, size);
      std::size_t block_end = size;  // after the block's last line
      std::size_t resume = 0;        // > 0: a refused line runs from block_end to here
      if (target < size) {
        const char* newline = static_cast<const char*>(std::memchr(base + target - 1, '\n', size - target + 1));
        // The line that the target falls in begins after the last LF before it.
        const char* before = last_newline(base + position, target - 1 - position);
        const std::size_t line_start =
            before != nullptr ? static_cast<std::size_t>(before - base) + 1 : position;
        const std::size_t line_end = newline != nullptr ? static_cast<std::size_t>(newline - base) : size;
        if (line_end - line_start > max_line_length + 1) {
          block_end = line_start;
          resume = newline != nullptr ? line_end + 1 : size;
        } else {
          block_end = newline != nullptr ? line_end + 1 : size;
        }
      }
      if (block_end > position) {
        Slot& slot = next_slot();
        slot.block = {base + position, block_end - position, false};
        submit(slot);
      }
      if (resume > 0) {
        Slot& slot = next_slot();
        slot.block = {nullptr, 0, true};
        submit(slot);
        position = resume;
      } else {
        position = block_end;
      }
    }
    drain();
    released = nullptr;
  }
#endif

  // Input that is read, not mapped (pipes, terminals, and files where
  // mapping is not to be had): read in large blocks, each cut after its last
  // LF, the rest carried into the next. Bytes of a line too long to be
  // accepted are dropped as they come.
  // A read error is reported, and ends the input.
  void convert_stream(int fd, const char* name) {
    const std::size_t block_bytes = settings.block_bytes;
    const std::size_t capacity = block_bytes + max_line_length + 2;
    std::vector<char> carry;
    bool at_eof = false;
    bool skipping = false;  // inside a refused line, waiting for its LF
    while (!at_eof || !carry.empty()) {
      Slot& slot = next_slot();
      char* const bytes = slot.reserve(capacity + 1);
      std::size_t used = carry.size();
      if (used > 0) std::memcpy(bytes, carry.data(), used);
      carry.clear();
      // A block's worth more, or as much again as a long line in the making
      // holds, so that its bytes are copied a few times, not once a read.
      const std::size_t goal = std::min(capacity, used + std::max(block_bytes, used));
      // Read until a block is full, the input ends, or (with a whole line
      // at hand) nothing more is waiting to be read.
      std::size_t scanned = 0;  // no LF in bytes[0, scanned)
      bool has_line = false;
      while (!at_eof && used < goal) {
        if (has_line && !more_waiting(fd)) break;
        const long got = read_some(fd, bytes + used, goal - used);
        if (got < 0) {
          if (errno == EINTR) continue;
          report((name != nullptr ? std::string(name) : std::string("read error")) + ": " +
                 std::strerror(errno));
          return;
        }
        if (got == 0) {
          at_eof = true;
        } else {
          used += static_cast<std::size_t>(got);
          has_line = has_line || std::memchr(bytes + scanned, '\n', used - scanned) != nullptr;
          scanned = used;
        }
      }
      if (skipping) {
        const char* newline = static_cast<const char*>(std::memchr(bytes, '\n', used));
        if (newline == nullptr && !at_eof) continue;  // all of it dropped
        skipping = false;
        slot.block = {nullptr, 0, true};
        if (newline != nullptr) {
          const std::size_t after = static_cast<std::size_t>(newline - bytes) + 1;
          carry.assign(bytes + after, bytes + used);
        }
        submit(slot);
        continue;
      }
      // The block ends after its last LF; at the end of the input, with it.
      std::size_t block_end = used;
      if (!at_eof) {
        const char* last = last_newline(bytes, used);
        block_end = last != nullptr ? static_cast<std::size_t>(last - bytes) + 1 : 0;
      }
      carry.assign(bytes + block_end, bytes + used);
      if (block_end == 0) {
        // No LF yet: a line in the making. Once it outgrows a line and its CR
        // it is refused, and its bytes are dropped as they come.
        if (carry.size() > max_line_length + 1) {
          carry.clear();
          skipping = true;
        }
        continue;
      }
      slot.block = {nullptr, block_end, false};
      submit(slot);
    }
    if (skipping) {
      Slot& slot = next_slot();
      slot.block = {nullptr, 0, true};
      submit(slot);
    }
    drain();
  }


  static bool more_waiting(int fd) {
#ifdef _WIN32
    (void)fd;
    return false;
#else
    return readable_now(fd);
#endif
  }
};

Batch::Batch(const Settings& settings) : state_(std::make_unique<State>(settings)) {}

Batch::~Batch() = default;

void Batch::convert_argument(const char* text) {
  State& s = *state_;
  s.origin = {text, nullptr, 0};
  s.inline_result.clear();
  s.converter.convert(text, std::strlen(text), s.inline_result);
  s.write_result(s.inline_result);
}

void Batch::convert_lines(const char* name) {
  State& s = *state_;
  const bool standard = name == nullptr || std::string_view(name) == "-";
  int fd = standard_input;
  if (!standard) {
    fd = open_for_reading(name);
    if (fd < 0) {
      s.report(std::string(name) + ": " + std::strerror(errno));
      return;
    }
    if (is_directory(fd)) {
      close_file(fd);
      s.report(std::string(name) + ": " + std::strerror(EISDIR));
      return;
    }
  }
  s.origin = {nullptr, standard ? nullptr : name, 0};
#ifndef _WIN32
  const Mapping mapping = map_regular_file(fd);
  if (mapping.data != nullptr) {
    s.convert_mapped(mapping);
    unmap(mapping);
  } else
#endif
  {
    s.convert_stream(fd, standard ? nullptr : name);
  }
  if (!standard) close_file(fd);
}

int Batch::finish() {
  State& s = *state_;
  s.drain();
  s.out.flush();
  s.stop_workers();
  return !s.out.ok() || s.failed ? 1 : 0;
}

}  // namespace tessarin::cli
