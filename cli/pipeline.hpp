// The batch's threads: blocks of input lines converted on several threads
// and written in input order.
//
// Roles. The main thread produces blocks (it reads or maps the input), hands
// each to the pipeline, and writes every converted block in order through
// the OrderedWriter. While it waits for the oldest block, it converts queued
// blocks itself: it is one of the jobs, so jobs - 1 workers join it. The
// workers only convert: each claims the oldest unclaimed block, converts it
// with its own LineConverter into the slot's result, and marks it done.
//
// Order. Blocks are numbered as they are submitted, and three ever-growing
// counts describe the whole pipeline:
//
//     written <= claimed <= submitted <= written + slots
//
// Blocks [written, submitted) are in flight; of these, [claimed, submitted)
// wait in the queue, and block n lives in slot n % slots. Only the main
// thread writes, always block number written and only once it is done, so
// the output is in input order whatever thread converted what.
//
// Memory. There are 4 jobs + 2 slots: the main thread converts blocks too
// and hands out more only between them, so each worker finds several
// queued rather than sleeping until it is back. A full ring makes the main
// thread write before it reads more, so memory stays bounded by the slots'
// blocks and results, however long the input is.
//
// Small inputs, and the lines that a slow writer of a pipe sends now and
// then, are converted at once by the main thread, and no thread is started.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "lines.hpp"
#include "ordered_writer.hpp"

namespace tessarin::cli {

// A block of input: whole lines (the last one of a source may lack its LF),
// or one line refused for its length, whose bytes are not kept.
struct Block {
  const char* data = nullptr;  // mapped input, read-only; or nullptr: in the slot's own bytes
  std::size_t size = 0;
  bool over_long_line = false;
  bool begins_source = false;  // its first line is its source's first (--header)
};

// A slot of the pipeline: one block on its way, with the buffer it was read
// into (input that is not mapped) and its result.
//
// The main thread fills block and owned before it submits the slot, and
// reads result after done; the one thread that claimed it converts it in
// between. The lock orders each hand-over: submitting and claiming happen
// under it, and done is set and read under it.
// Each slot on cache lines of its own: the thread that converts into one
// counts its lines on every line, while another reads the next slot.
// Room for a worker's copy of a mapped block, grown as blocks need it and
// never filled first: each copy writes what it uses.
class ScratchRoom {
 public:
  char* room(std::size_t size) {
    if (size > size_) {
      bytes_ = std::make_unique_for_overwrite<char[]>(size);
      size_ = size;
    }
    return bytes_.get();
  }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
};

struct alignas(128) Slot {
  Block block;
  // The block's bytes when read, and room for one more: left uninitialised,
  // so that only the bytes read are ever touched.
  std::unique_ptr<char[]> owned;
  std::size_t owned_size = 0;
  BlockResult result;
  bool done = false;  // under the lock

  // At least size bytes in owned, its old bytes kept only if it was large
  // enough already.
  char* reserve(std::size_t size);
};

class Pipeline {
 public:
  // converter is the main thread's own.
  Pipeline(const Settings& settings, OrderedWriter& writer, LineConverter& converter);
  ~Pipeline();
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;

  // The slot for the next block, written out first if the ring is full.
  // The next block submitted begins a source: a file, or standard input.
  void begin_source() { source_begins_ = true; }
  // The main thread fills its block (and owned bytes), then submits it.
  Slot& next_slot();

  // Hands the block in the slot from next_slot to the threads, or converts
  // and writes it at once.
  void submit(Slot& slot);
  // A write of the output has failed: what is read after it is converted
  // for no one, so the producers stop.
  bool output_failed() const { return !writer_.output_ok(); }

  // Writes every block in flight.
  void drain();

  // Called with each block after it has been written (for releasing mapped
  // pages), until another hook or none is set.
  void on_written(std::function<void(const Block&)> hook) { written_hook_ = std::move(hook); }

  // Drains and stops the workers.
  void stop();

 private:
  bool source_begins_ = false;
  // Converts the block in slot on the calling thread: in place when it was
  // read, else (mapped, read-only) from a copy in scratch.
  static void convert(LineConverter& converter, Slot& slot, ScratchRoom& scratch,
                      BlockResult& result);
  // Claims the oldest queued block (lock held, and held again after),
  // converts it with the calling thread's converter, and marks it done.
  void convert_claimed(std::unique_lock<std::mutex>& lock, LineConverter& own,
                       ScratchRoom& scratch);
  void worker();
  void start_workers();
  void stop_workers();
  // Waits for block number written (converting queued blocks meanwhile),
  // writes it, and counts it.
  void write_oldest();
  void written(const Block& block);
  // Whether a block of size bytes goes to the threads.
  bool parallel(std::size_t size) const;
  Slot& slot_of(std::uint64_t block) { return slots_[block % slots_.size()]; }

  const Settings settings_;
  OrderedWriter& writer_;  // main thread only
  std::function<void(const Block&)> written_hook_;  // main thread only

  // The main thread's converter and its buffers, for the blocks it converts.
  LineConverter& converter_;
  ScratchRoom scratch_;
  BlockResult inline_result_;

  std::vector<Slot> slots_;  // 4 jobs + 2; each slot as Slot says

  // The counts of blocks, as above. submitted and claimed are changed under
  // the lock: submitted by the main thread, claimed by whichever thread
  // claims. written is the main thread's alone.
  std::uint64_t submitted_ = 0;
  std::uint64_t claimed_ = 0;
  std::uint64_t written_ = 0;

  std::mutex mutex_;
  std::condition_variable work_ready_;  // submitted_ grew, or stopping_
  std::condition_variable work_done_;   // a slot's done was set
  bool stopping_ = false;               // under the lock: workers return once the queue is empty
  std::vector<std::thread> workers_;    // main thread only
  bool threads_started_ = false;        // main thread only
};

}  // namespace tessarin::cli
