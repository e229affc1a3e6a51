// The two producers of blocks, both run by the main thread: a mapped file
// cut into blocks at line ends, and a stream (a pipe, a terminal, a file that
// cannot be mapped) read into the slots' own buffers. Each hands its blocks
// to the pipeline in input order and drains it before it returns.
#pragma once

#include <cstddef>

#include "ordered_writer.hpp"
#include "pipeline.hpp"
#include "platform.hpp"

namespace tessarin::cli {

// Blocks of about block_bytes of the mapped file. A line too long to be
// accepted is cut out as a refused line of its own, so that no block is
// larger than block_bytes and one accepted line. Written blocks' pages are
// released a few MiB at a time.
void produce_mapped_blocks(const platform::Mapping& file, std::size_t block_bytes,
                           Pipeline& pipeline);

// Blocks read from fd: read in large pieces, each block cut after its last
// LF and the rest carried into the next. The bytes of a line too long to be
// accepted are dropped as they come. A read error is reported through
// writer, naming the file name (or "read error" for standard input, name
// nullptr), and ends the input.
void produce_stream_blocks(int fd, const char* name, std::size_t block_bytes, Pipeline& pipeline,
                           OrderedWriter& writer);

}  // namespace tessarin::cli
