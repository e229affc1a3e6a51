// The TZif reader (RFC 8536): a zone's transitions, local time types and
// footer rule from the bytes of its compiled file.
#include <algorithm>
#include <cstring>
#include <utility>

#include "tessarin/count.hpp"
#include "tessarin/time_zone.hpp"
#include "zone_internal.hpp"

namespace tessarin {

using namespace zone_internal;

namespace {

std::uint32_t big_endian_32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}
std::int64_t big_endian_64(const unsigned char* p) {
  return static_cast<std::int64_t>((std::uint64_t{big_endian_32(p)} << 32) | big_endian_32(p + 4));
}

// A TZif header: "TZif", the version, 15 bytes unused, then six counts of
// the data block after it.
struct TzifHeader {
  static constexpr std::size_t size = 44;
  unsigned char version = 0;   // 0, '2', '3', '4'
  std::uint32_t isutcnt = 0;   // UT/local indicators
  std::uint32_t isstdcnt = 0;  // standard/wall indicators
  std::uint32_t leapcnt = 0;   // leap-second records
  std::uint32_t timecnt = 0;   // transition times, and their type indices
  std::uint32_t typecnt = 0;   // local time type records (6 bytes each); at least one
  std::uint32_t charcnt = 0;   // bytes of designations

  // The header at [at, end); false when there is none.
  bool read(const unsigned char* at, const unsigned char* end) {
    if (static_cast<std::size_t>(end - at) < size || std::memcmp(at, "TZif", 4) != 0) return false;
    version = at[4];
    std::uint32_t* const counts[] = {&isutcnt, &isstdcnt, &leapcnt, &timecnt, &typecnt, &charcnt};
    for (std::size_t i = 0; i < 6; ++i) *counts[i] = big_endian_32(at + 20 + 4 * i);
    return true;
  }
  // Bytes of the data block, for times of time_size bytes (4, then 8); each
  // count is below 2^32, so the sum fits in 64 bits.
  std::uint64_t block_size(std::size_t time_size) const {
    return std::uint64_t{timecnt} * (time_size + 1) + std::uint64_t{typecnt} * 6 + charcnt +
           std::uint64_t{leapcnt} * (time_size + 4) + isstdcnt + isutcnt;
  }
};

// Whether no local time occurs more than twice: each period between two
// changes covers the local times [change + its offset, next change + its
// offset), and at most two of these may overlap anywhere (a repeated hour
// has an earlier and a later moment, never a third).
bool local_times_at_most_twice(std::int32_t first_offset, const std::vector<std::int64_t>& changes,
                               const std::vector<std::int32_t>& offsets) {
  if (changes.size() < 2) return true;
  // Each period's local start (+1) and end (-1); an end before a start at
  // the same local time, as the periods are half open. 128 bits: a change
  // near 2^63 plus its offset.
  std::vector<std::pair<I128, int>> edges;
  edges.reserve(2 * changes.size());
  edges.emplace_back(I128{changes[0]} + first_offset, -1);  // the first period runs from the start
  for (std::size_t i = 0; i + 1 < changes.size(); ++i) {
    edges.emplace_back(I128{changes[i]} + offsets[i], +1);
    edges.emplace_back(I128{changes[i + 1]} + offsets[i], -1);
  }
  edges.emplace_back(I128{changes.back()} + offsets.back(), +1);  // the last runs to the end
  std::sort(edges.begin(), edges.end());
  int covering = 1;  // the first period, from the start of time
  for (const auto& [local, change] : edges) {
    covering += change;
    if (covering > 2) return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<TimeZone> TimeZone::from_tzif(std::string name, const unsigned char* data,
                                              std::size_t size) {
  const unsigned char* const end = data + size;
  TzifHeader header;
  if (!header.read(data, end)) return nullptr;
  const unsigned char* block = data + TzifHeader::size;
  std::size_t time_size = 4;
  if (header.version >= '2') {
    // The 64-bit data follow the 32-bit block with a header of their own.
    const std::uint64_t first = header.block_size(4);
    if (static_cast<std::uint64_t>(end - block) < first || !header.read(block + first, end)) {
      return nullptr;
    }
    block += first + TzifHeader::size;
    time_size = 8;
  }
  const std::uint64_t block_size = header.block_size(time_size);
  if (header.typecnt == 0 || static_cast<std::uint64_t>(end - block) < block_size) return nullptr;
  // A zone that counts leap seconds ("right/...") puts its changes that many
  // seconds late on a time scale without them: not a zone of this one.
  if (header.leapcnt != 0) return nullptr;

  std::unique_ptr<TimeZone> zone(new TimeZone);
  zone->name_ = std::move(name);
  const unsigned char* times = block;
  const unsigned char* indices = times + std::size_t{header.timecnt} * time_size;
  const unsigned char* types = indices + header.timecnt;
  // What RFC 8536 requires of the block: indicators for every type or for
  // none, designations, and of each type an isdst of 0 or 1 and a
  // designation that begins, and ends with its NUL, within them.
  if ((header.isutcnt != 0 && header.isutcnt != header.typecnt) ||
      (header.isstdcnt != 0 && header.isstdcnt != header.typecnt) || header.charcnt == 0) {
    return nullptr;
  }
  const unsigned char* designations = types + std::size_t{header.typecnt} * 6;
  std::vector<std::int32_t> type_offsets(header.typecnt);
  std::vector<std::uint8_t> type_abbreviations(header.typecnt);
  for (std::uint32_t i = 0; i < header.typecnt; ++i) {
    const auto offset = static_cast<std::int32_t>(big_endian_32(types + 6 * i));  // utoff
    const unsigned char is_dst = types[6 * i + 4];
    const unsigned char designation = types[6 * i + 5];  // desigidx
    if (!is_usable_offset(offset) || is_dst > 1 || designation >= header.charcnt ||
        std::memchr(designations + designation, '\0', header.charcnt - designation) == nullptr) {
      return nullptr;
    }
    type_offsets[i] = offset;
    type_abbreviations[i] =
        zone->abbreviation_index(reinterpret_cast<const char*>(designations + designation));
  }
  zone->first_offset_ = type_offsets[0];
  zone->first_abbreviation_ = type_abbreviations[0];
  for (std::uint32_t i = 0; i < header.timecnt; ++i) {
    const std::int64_t at = time_size == 8
                                ? big_endian_64(times + 8 * i)
                                : static_cast<std::int32_t>(big_endian_32(times + 4 * i));
    if (indices[i] >= header.typecnt || (i > 0 && at <= zone->transitions_.back())) return nullptr;
    zone->transitions_.push_back(at);
    zone->offsets_.push_back(type_offsets[indices[i]]);
    zone->abbreviation_after_.push_back(type_abbreviations[indices[i]]);
  }
  if (time_size == 8) {
    // The footer: the rule after the last transition between two newlines.
    const unsigned char* footer = block + block_size;
    if (footer < end && *footer == '\n') {
      const auto* text = reinterpret_cast<const char*>(footer + 1);
      const auto* close = static_cast<const char*>(
          std::memchr(text, '\n', static_cast<std::size_t>(end - footer - 1)));
      if (close != nullptr && close > text) {
        if (!parse_usable_rule({text, static_cast<std::size_t>(close - text)}, zone->rule_)) {
          return nullptr;
        }
        zone->has_rule_ = true;
      }
    }
  }
  zone->unroll_rule();
  // Changes back that overlap make a local time occur three times or more,
  // which no reading of a local text can tell apart: no zone of this world.
  if (!local_times_at_most_twice(zone->first_offset_, zone->transitions_, zone->offsets_)) return nullptr;
  return zone;
}

}  // namespace tessarin
