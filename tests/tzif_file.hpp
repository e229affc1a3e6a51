// TZif files (RFC 8536) made in a test or a harness: a version 1 block of
// UTC alone, then the 64-bit data and the footer, each part as given, so that a
// test can put one fault into an otherwise good file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin::testing {

struct TzifFile {
  struct Type {
    std::int32_t offset = 0;  // utoff, seconds east of UTC
    bool daylight = false;
  };
  std::vector<std::int64_t> times;    // transitions, seconds since 1970 UTC
  std::vector<std::uint8_t> indices;  // the type after each transition
  std::vector<Type> types = {{}};
  std::string designations = std::string("AAA\0", 4);  // each type names the first
  std::uint32_t leap_count = 0;                        // records of zeros
  std::string footer;         // the rule between the newlines; none when empty
  bool footer_closed = true;  // false: no newline after the rule
  char version = '2';

  // Where bytes() puts the 64-bit block's header, and count i of a header
  // (0 isutcnt, 1 isstdcnt, 2 leapcnt, 3 timecnt, 4 typecnt, 5 charcnt).
  static constexpr std::size_t second_header = 44 + 6 + 4;
  static constexpr std::size_t count_at(std::size_t header, std::size_t i) {
    return header + 20 + 4 * i;
  }

  std::vector<std::uint8_t> bytes() const {
    // Byte by byte: GCC's bounds warnings misread a vector's insert of a
    // list at -O3.
    std::vector<std::uint8_t> file;
    const auto put = [&file](std::string_view text) {
      for (const char c : text) file.push_back(static_cast<std::uint8_t>(c));
    };
    const auto zeros = [&file](std::size_t count) {
      for (std::size_t i = 0; i < count; ++i) file.push_back(0);
    };
    const auto big_endian = [&file](std::uint64_t value, int size) {
      for (int i = size - 1; i >= 0; --i)
        file.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    const auto header = [&](std::uint32_t leaps, std::uint32_t times_count,
                            std::uint32_t type_count, std::uint32_t chars) {
      put("TZif");
      file.push_back(static_cast<std::uint8_t>(version));
      zeros(15);
      for (const std::uint32_t count : {0u, 0u, leaps, times_count, type_count, chars}) {
        big_endian(count, 4);
      }
    };
    header(0, 0, 1, 4);
    zeros(6);
    put(std::string_view("UTC\0", 4));
    header(leap_count, static_cast<std::uint32_t>(times.size()),
           static_cast<std::uint32_t>(types.size()),
           static_cast<std::uint32_t>(designations.size()));
    for (const std::int64_t time : times) big_endian(static_cast<std::uint64_t>(time), 8);
    for (const std::uint8_t index : indices) file.push_back(index);
    for (const Type& type : types) {
      big_endian(static_cast<std::uint32_t>(type.offset), 4);
      file.push_back(type.daylight ? 1 : 0);
      file.push_back(0);
    }
    put(designations);
    zeros(std::size_t{leap_count} * 12);
    if (!footer.empty()) {
      put("\n");
      put(footer);
      if (footer_closed) put("\n");
    }
    return file;
  }
};

}  // namespace tessarin::testing
