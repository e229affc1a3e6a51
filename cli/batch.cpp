/*
 * Turns arguments, pairs and whole files into output through one shared State. An argument or pair
 * is converted right here, on the calling thread, and its result goes straight to the writer,
 * while lines of files or standard input are cut into blocks and handed to the pipeline. In each
 * case the writer is told the origin before any result of it is produced. finish() comes last, as
 * it stops the pipeline.
 */
#include "batch.hpp"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "lines.hpp"
#include "ordered_writer.hpp"
#include "pipeline.hpp"
#include "platform.hpp"
#include "producers.hpp"
#include "quoting.hpp"
#include "tessarin/text.hpp"

namespace tessarin::cli {

unsigned available_processors() { return platform::processors(); }

// Everything the batch is made of, all of it the main thread's but for what
// the pipeline shares with its workers (pipeline.hpp).
struct Batch::State {
  explicit State(const Settings& s)
      : settings(s), writer(s.line_buffered), converter(s), pipeline(s, writer, converter) {}

  const Settings settings;
  OrderedWriter writer;
  LineConverter converter;  // the main thread's
  // Declared last, so it is built after the writer and converter it is given, and destroyed before
  // them.
  Pipeline pipeline;
  BlockResult argument_result;
};

Batch::Batch(const Settings& settings) : state_(std::make_unique<State>(settings)) {}

Batch::~Batch() = default;

void Batch::convert_argument(const char* text, const char* shown) {
  State& s = *state_;
  s.writer.begin({shown, nullptr, 0});
  s.argument_result.clear();
  // The copy supplies the character 0 that convert() needs after the text; a trimmed view may end
  // in the middle of the argument.
  const std::string trimmed(tessarin::without_surrounding_blanks(text));
  s.converter.convert(trimmed.c_str(), trimmed.size(), s.argument_result, true);
  s.writer.write_result(s.argument_result);
}

void Batch::convert_pair(const char* first, const char* second, const char* shown) {
  State& s = *state_;
  s.writer.begin({shown, nullptr, 0});
  s.argument_result.clear();
  // Not trimmed whole: an empty side leaves its tab, and each side is read
  // without its blanks.
  const std::string pair = std::string(first) + '\t' + second;
  // An empty first and "5" give a tab and "5", length 2; even two empty sides give length 1.
  s.converter.convert(pair.c_str(), pair.size(), s.argument_result, true);
  s.writer.write_result(s.argument_result);
}

void Batch::convert_lines(const char* name) {
  State& s = *state_;
  const bool standard = name == nullptr || std::string_view(name) == "-";
  int fd = platform::standard_input;
  if (!standard) {
    fd = platform::open_for_reading(name);
    if (fd < 0) {
      s.writer.report(shown_file_name(name) + ": " + std::strerror(errno));
      return;
    }
    // The open may succeed on a directory, so no errno describes this case and EISDIR is named
    // outright.
    if (platform::is_directory(fd)) {
      platform::close_file(fd);
      s.writer.report(shown_file_name(name) + ": " + std::strerror(EISDIR));
      return;
    }
  }
  s.writer.begin({nullptr, standard ? nullptr : name, 0});
  s.pipeline.begin_source();
  const platform::Mapping mapping = platform::map_regular_file(fd);
  // Without a mapping, the input is read from the descriptor as a stream instead.
  if (mapping.data != nullptr) {
    produce_mapped_blocks(mapping, s.settings.block_bytes, s.pipeline);
    platform::unmap(mapping);
  } else {
    produce_stream_blocks(fd, standard ? nullptr : name, s.settings.block_bytes, s.pipeline,
                          s.writer);
  }
  if (!standard) platform::close_file(fd);
}

bool Batch::output_failed() const { return !state_->writer.output_ok(); }

int Batch::finish() {
  State& s = *state_;
  s.pipeline.stop();
  return s.writer.finish();
}

}  // namespace tessarin::cli
