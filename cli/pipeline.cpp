#include "pipeline.hpp"

#include <cstring>

namespace tessarin::cli {

char* Slot::reserve(std::size_t size) {
  if (owned_size < size) {
    owned.reset(new char[size]);
    owned_size = size;
  }
  return owned.get();
}

Pipeline::Pipeline(const Settings& settings, OrderedWriter& writer, LineConverter& converter)
    : settings_(settings), writer_(writer), converter_(converter),
      slots_(4 * std::size_t{settings.jobs} + 2) {}

Pipeline::~Pipeline() { stop_workers(); }

void Pipeline::convert(LineConverter& converter, Slot& slot, ScratchRoom& scratch,
                       BlockResult& result) {
  const Block& block = slot.block;
  result.clear();
  if (block.over_long_line) {
    LineConverter::refuse(result, too_long);
    return;
  }
  char* bytes = slot.owned.get();
  if (block.data != nullptr && converter.reads_in_place()) {
    // Mapped input that the lines' search only reads: no copy.
    converter.convert_block_in_place(block.data, block.size, result, block.begins_source);
    return;
  }
  if (block.data != nullptr) {
    // One byte more, for the character 0 after a last line without LF.
    bytes = scratch.room(block.size + 1);
    std::memcpy(bytes, block.data, block.size);
  }
  converter.convert_block(bytes, block.size, result, block.begins_source);
}

void Pipeline::convert_claimed(std::unique_lock<std::mutex>& lock, LineConverter& own,
                               ScratchRoom& scratch) {
  Slot& slot = slot_of(claimed_++);
  lock.unlock();
  convert(own, slot, scratch, slot.result);
  lock.lock();
  slot.done = true;
  work_done_.notify_all();
}

void Pipeline::worker() {
  LineConverter own(settings_);
  ScratchRoom scratch;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_ready_.wait(lock, [this] { return stopping_ || claimed_ < submitted_; });
    if (claimed_ == submitted_) return;
    convert_claimed(lock, own, scratch);
  }
}

void Pipeline::start_workers() {
  // Each slot's output allocated before any other thread runs: a large
  // allocation is a mapping, and making one while the workers fault in
  // their output pages holds them up. Room for a block half as large again:
  // local time from Unix seconds writes 26 bytes for 12, more than
  // output_room's twice, and each slot's output grew while the threads
  // ran. Room that is not written to takes no memory.
  const std::size_t room = LineConverter::output_room(3 * settings_.block_bytes / 2);
  for (Slot& slot : slots_) slot.result.output.reserve(room);
  for (unsigned i = 1; i < settings_.jobs; ++i) workers_.emplace_back([this] { worker(); });
  threads_started_ = true;
}

void Pipeline::stop_workers() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock, so that a worker between testing the condition and going to sleep cannot
    // miss the notification.
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& thread : workers_) thread.join();
  workers_.clear();
}

void Pipeline::stop() {
  drain();
  stop_workers();
}

void Pipeline::write_oldest() {
  Slot& slot = slot_of(written_);
  {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!slot.done) {
      // Nothing is left to claim, so a worker holds the oldest block. Otherwise this thread may
      // convert a later block before it looks at done again.
      if (claimed_ == submitted_) {
        work_done_.wait(lock);
        continue;
      }
      convert_claimed(lock, converter_, scratch_);
    }
  }
  writer_.write_result(slot.result);
  written(slot.block);
  ++written_;
}

void Pipeline::written(const Block& block) {
  if (written_hook_) written_hook_(block);
}

void Pipeline::drain() {
  while (written_ < submitted_) write_oldest();
}

Slot& Pipeline::next_slot() {
  // With 4 jobs there are 18 slots: when blocks 0 to 17 are in flight, block 0 is written and
  // block 18 takes its slot.
  if (submitted_ - written_ == slots_.size()) write_oldest();
  // Its last block has been written: no other thread touches it now.
  Slot& slot = slot_of(submitted_);
  slot.done = false;
  return slot;
}

bool Pipeline::parallel(std::size_t size) const {
  return settings_.jobs > 1 && (threads_started_ || size >= settings_.block_bytes / 2);
}

void Pipeline::submit(Slot& slot) {
  slot.block.begins_source = source_begins_;
  source_begins_ = false;
  if (!parallel(slot.block.size) && written_ == submitted_) {
    convert(converter_, slot, scratch_, inline_result_);
    writer_.write_result(inline_result_);
    written(slot.block);
    return;
  }
  if (!threads_started_) start_workers();
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++submitted_;
  }
  work_ready_.notify_one();
}

}  // namespace tessarin::cli
