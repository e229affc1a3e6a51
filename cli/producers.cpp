#include "producers.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "quoting.hpp"
#include "tessarin/text.hpp"

namespace tessarin::cli {

namespace {

// Gives back the pages of written blocks, a few MiB at a time: each release
// interrupts every thread of the program.
class PageRelease {
 public:
  explicit PageRelease(const char* base) : released_(base) {}
  void written(const Block& block) {
    const char* end = block.data + block.size;
    if (block.data != nullptr && end >= released_ + release_bytes) {
      platform::release_pages(released_, end);
      released_ = end;
    }
  }

 private:
  static constexpr std::size_t release_bytes = 4 << 20;
  const char* released_;  // pages before it have been given back
};

// Where the line that runs on at from ends (after its LF, or size): found
// a few MiB at a time, each step's pages given back behind it, so that a
// line of gigabytes (refused) takes no more memory than one of a megabyte.
std::size_t end_of_refused_line(const char* base, std::size_t from, std::size_t size) {
  constexpr std::size_t step = 4 << 20;
  while (from < size) {
    const std::size_t until = std::min(size, from + step);
    const void* newline = std::memchr(base + from, '\n', until - from);
    platform::release_pages(base + from, base + until);
    if (newline != nullptr) return static_cast<std::size_t>(static_cast<const char*>(newline) - base) + 1;
    from = until;
  }
  return size;
}

}  // namespace

void produce_mapped_blocks(const platform::Mapping& file, std::size_t block_bytes,
                           Pipeline& pipeline) {
  const char* const base = file.data;
  const std::size_t size = file.size;
  PageRelease release(base);
  pipeline.on_written([&release](const Block& block) { release.written(block); });
  // A byte-order mark at the start is no part of the first line.
  std::size_t position =
      std::string_view(base, size).starts_with(utf8_byte_order_mark) ? utf8_byte_order_mark.size() : 0;
  // Once a write has failed nothing later can be delivered: stop reading.
  while (position < size && !pipeline.output_failed()) {
    std::size_t target = std::min(position + block_bytes, size);
    std::size_t block_end = size;  // after the block's last line
    std::size_t resume = 0;        // > 0: a refused line runs from block_end to here
    if (target < size) {
      // The line that the target falls in begins after the last LF before it.
      const char* before = platform::last_newline(base + position, target - 1 - position);
      const std::size_t line_start =
          before != nullptr ? static_cast<std::size_t>(before - base) + 1 : position;
      // Its end, searched no further than a line may reach (with its CR).
      const std::size_t reach = std::min(size, line_start + max_line_length + 2);
      const char* newline =
          target - 1 < reach
              ? static_cast<const char*>(std::memchr(base + target - 1, '\n', reach - (target - 1)))
              : nullptr;
      if (newline != nullptr || reach == size) {
        block_end = newline != nullptr ? static_cast<std::size_t>(newline - base) + 1 : size;
      } else {
        // A longer line is refused; the next begins after its LF.
        block_end = line_start;
        resume = end_of_refused_line(base, std::max(reach, target - 1), size);
      }
    }
    if (block_end > position) {
      Slot& slot = pipeline.next_slot();
      slot.block = {base + position, block_end - position, false};
      pipeline.submit(slot);
    }
    if (resume > 0) {
      Slot& slot = pipeline.next_slot();
      slot.block = {nullptr, 0, true};
      pipeline.submit(slot);
      position = resume;
    } else {
      position = block_end;
    }
  }
  pipeline.drain();
  pipeline.on_written(nullptr);
}

void produce_stream_blocks(int fd, const char* name, std::size_t block_bytes, Pipeline& pipeline,
                           OrderedWriter& writer) {
  const std::size_t capacity = block_bytes + max_line_length + 2;
  std::vector<char> carry;
  bool at_eof = false;
  bool skipping = false;  // inside a refused line, waiting for its LF
  bool at_start = true;   // the source's first bytes are still to be seen
  while ((!at_eof || !carry.empty()) && !pipeline.output_failed()) {
    Slot& slot = pipeline.next_slot();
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
      if (!platform::readable_now(fd)) {
        if (has_line) break;
        // Nothing more is waiting: what was converted is written before
        // the read waits, so that a coprocess gets each answer at once.
        if (platform::tells_readable) {
          pipeline.drain();
          writer.flush();
        }
      }
      const long got = platform::read_some(fd, bytes + used, goal - used);
      if (got < 0) {
        if (errno == EINTR) {
          // An ending signal while waiting for input: what was converted
          // is written, then the program ends by the signal.
          pipeline.drain();
          writer.flush();
          platform::end_if_signalled();
          continue;
        }
        // What was read before stands before the message, as on one thread.
        pipeline.drain();
        writer.report((name != nullptr ? shown_file_name(name) : std::string("read error")) + ": " +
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
    // A byte-order mark at the start is no part of the first line: known
    // once three bytes, a line end or the end are there.
    if (at_start && (used >= utf8_byte_order_mark.size() || at_eof || has_line)) {
      at_start = false;
      if (std::string_view(bytes, used).starts_with(utf8_byte_order_mark)) {
        used -= utf8_byte_order_mark.size();
        std::memmove(bytes, bytes + utf8_byte_order_mark.size(), used);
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
      pipeline.submit(slot);
      continue;
    }
    // The block ends after its last LF; at the end of the input, with it.
    std::size_t block_end = used;
    if (!at_eof) {
      const char* last = platform::last_newline(bytes, used);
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
    pipeline.submit(slot);
  }
  if (skipping) {
    Slot& slot = pipeline.next_slot();
    slot.block = {nullptr, 0, true};
    pipeline.submit(slot);
  }
  pipeline.drain();
}

}  // namespace tessarin::cli
