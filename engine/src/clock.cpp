#include "tessarin/clock.hpp"

#include <cstdint>
#include <ctime>

namespace tessarin {

bool read_clock(Instant& instant) {
  const std::time_t now = std::time(nullptr);
  if (now == static_cast<std::time_t>(-1)) return false;
  // Unix seconds [-2^63, 2^63 - 1] from the reckoning epoch: before it only
  // for a clock set more than 1969 years back.
  const auto unix_seconds = static_cast<std::int64_t>(now);
  if (unix_seconds < -static_cast<std::int64_t>(unix_epoch)) return false;
  instant = {unix_epoch + static_cast<U64>(unix_seconds), 0};
  return true;
}

}  // namespace tessarin
