/*
 * Gives the current moment in whole seconds from the system clock, or the moment that set_clock
 * fixed for the whole process, until set_clock(nullptr) brings the system clock back.
 */
#include "tessarin/clock.hpp"

#include <atomic>
#include <cstdint>
#include <ctime>

namespace tessarin {

namespace {
std::atomic<bool> clock_fixed{false};
std::atomic<U64> fixed_seconds{0};
std::atomic<std::uint32_t> fixed_fraction{0};
}  // namespace

void set_clock(const Instant* fixed) {
  if (fixed != nullptr) {
    fixed_seconds = fixed->seconds;
    fixed_fraction = fixed->fraction;
  }
  clock_fixed = fixed != nullptr;
}

bool read_clock(Instant& instant) {
  if (clock_fixed.load(std::memory_order_relaxed)) {
    instant = {fixed_seconds.load(std::memory_order_relaxed),
               fixed_fraction.load(std::memory_order_relaxed)};
    return true;
  }
  const std::time_t now = std::time(nullptr);
  if (now == static_cast<std::time_t>(-1)) return false;
  // Unix seconds [-2^63, 2^63 - 1] from the reckoning epoch: before it only
  // for a clock set more than 1969 years back.
  const auto unix_seconds = static_cast<std::int64_t>(now);
  if (unix_seconds < -static_cast<std::int64_t>(unix_epoch)) return false;
  // A negative count becomes 2^64 minus its size, and the sum wraps back: -1 gives unix_epoch - 1.
  // The check above keeps the result from falling below 0.
  instant = {unix_epoch + static_cast<U64>(unix_seconds), 0};
  return true;
}

}  // namespace tessarin
