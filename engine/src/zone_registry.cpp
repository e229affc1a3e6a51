// The zones found by name, once for the program and once for each thread,
// and the local zone a front end chose.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>

#include "engine_lock.hpp"
#include "tessarin/time_zone.hpp"
#include "zone_internal.hpp"

namespace tessarin {

using namespace zone_internal;

namespace {

std::atomic<ZoneSource> zone_source{read_system_zone};

struct Registry {
  EngineLock lock;
  // Every zone found, never removed: a thread's cache points into it.
  std::map<std::string, std::unique_ptr<TimeZone>, ByteOrder> zones;
};
Registry& registry() {
  static Registry instance;
  return instance;
}

std::atomic<const TimeZone*> chosen_local_zone{nullptr};

}  // namespace

namespace zone_internal {
const TimeZone* utc_zone() {
  static const std::unique_ptr<TimeZone> zone = TimeZone::from_posix_rule("UTC", "UTC0");
  return zone.get();
}
}  // namespace zone_internal

namespace zone_internal {
bool read_from_zone_source(std::string_view name, std::vector<unsigned char>& bytes) {
  return zone_source.load()(name, bytes);
}
}  // namespace zone_internal

void set_zone_source(ZoneSource source) {
  zone_source = source != nullptr ? source : read_system_zone;
}

namespace {
// The characters of a zone name's segments.
constexpr struct ZoneNameCharacters {
  bool allowed[256] = {};
  constexpr ZoneNameCharacters() {
    for (int c = 0; c < 256; ++c) {
      allowed[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   c == '.' || c == '_' || c == '-' || c == '+';
    }
  }
} zone_name_characters;
}  // namespace

bool is_zone_name(std::string_view name) {
  if (name.empty() || name.size() > 255) return false;
  const char* p = name.data();
  const char* const end = p + name.size();
  for (;;) {
    const char* const segment = p;
    while (p != end && zone_name_characters.allowed[static_cast<unsigned char>(*p)]) ++p;
    // A segment: not empty, ".", ".." or beginning with "-".
    const auto length = p - segment;
    if (length == 0 || *segment == '-' ||
        (*segment == '.' && (length == 1 || (length == 2 && segment[1] == '.')))) {
      return false;
    }
    if (p == end) return true;
    if (*p++ != '/') return false;
  }
}

namespace {

// The zones a thread has found, by name, in an open-addressed table of its
// own: once a thread has found a zone it finds it again without the
// registry's lock, whatever other threads do. Zones live as long as the
// program (the registry keeps them), so the pointers stay good.
class ThreadZones {
 public:
  const TimeZone* find(std::string_view name) const {
    for (std::size_t at = hash(name) & mask;; at = (at + 1) & mask) {
      const TimeZone* zone = slots_[at];
      if (zone == nullptr || zone->name() == name) return zone;
    }
  }
  void add(const TimeZone* zone) {
    if (4 * (count_ + 1) > 3 * slot_count) return;  // at most 3/4 full, so that a probe ends
    std::size_t at = hash(zone->name()) & mask;
    while (slots_[at] != nullptr) at = (at + 1) & mask;
    slots_[at] = zone;
    ++count_;
  }

 private:
  // The high and low halves of x times an odd constant, folded: every bit
  // of x reaches the low bits, which choose the slot. (The 128-bit product
  // is exact: nothing wraps.)
  static std::uint64_t mix(std::uint64_t x) {
    __extension__ using Product = unsigned __int128;
    const Product product = static_cast<Product>(x) * 0x9E3779B97F4A7C15u;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
  }
  // Of the length and the first and last 8 bytes (names differ there:
  // "America/Argentina/Salta", "America/Argentina/Jujuy"), mixed.
  static std::size_t hash(std::string_view name) {
    std::uint64_t first = 0, last = 0;
    if (name.size() >= 8) {  // two loads of a fixed size, no call
      std::memcpy(&first, name.data(), 8);
      std::memcpy(&last, name.data() + name.size() - 8, 8);
    } else {
      std::memcpy(&first, name.data(), name.size());
    }
    return static_cast<std::size_t>(mix(mix(first ^ name.size()) ^ last));
  }
  // Room for every zone of the database (about 600 names), in a table that
  // needs no constructor, so that a thread's is ready without a check.
  static constexpr std::size_t slot_count = 1024, mask = slot_count - 1;
  const TimeZone* slots_[slot_count];
  std::size_t count_;
};

}  // namespace

const TimeZone* find_time_zone(std::string_view name) {
  if (name == "UTC") return utc_zone();
  // Each thread remembers the zone it found last (a batch names one zone on
  // line after line), and every zone it found before.
  thread_local const TimeZone* last_zone = nullptr;
  if (last_zone != nullptr && name == last_zone->name()) return last_zone;
  thread_local ThreadZones thread_zones;
  if (const TimeZone* known = thread_zones.find(name)) return last_zone = known;
  if (!is_zone_name(name)) return nullptr;

  Registry& zones = registry();
  const auto known = [&zones, name]() -> const TimeZone* {
    const Hold hold(zones.lock);
    const auto found = zones.zones.find(name);
    return found != zones.zones.end() ? found->second.get() : nullptr;
  };
  const TimeZone* zone = known();
  if (zone == nullptr) {
    // Read without the lock, so that a slow source holds up no other
    // thread; of two threads that read one zone, the first to keep it wins.
    // An unknown name is not kept: a batch of made-up names takes no memory.
    std::vector<unsigned char> bytes;
    if (!zone_source.load()(name, bytes)) return nullptr;
    std::unique_ptr<TimeZone> read =
        TimeZone::from_tzif(std::string(name), bytes.data(), bytes.size());
    if (read == nullptr) return nullptr;
    const Hold hold(zones.lock);
    zone = zones.zones.emplace(std::string(name), std::move(read)).first->second.get();
  }
  last_zone = zone;
  thread_zones.add(zone);
  return zone;
}

const TimeZone* local_time_zone() {
  const TimeZone* chosen = chosen_local_zone.load();
  return chosen != nullptr ? chosen : system_local_zone();
}

void set_local_time_zone(const TimeZone* zone) { chosen_local_zone = zone; }

}  // namespace tessarin
