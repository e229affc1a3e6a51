// Exact 128-bit arithmetic for reference values computed independently of
// the engine: an instant as one count of 2^-32 s.
#pragma once

#include "tessarin/driver.hpp"

namespace tessarin::testing {

__extension__ typedef __int128 Int;

inline constexpr Int one_second = Int{1} << 32;

inline Int as_count(const Instant& instant) {
  return (Int{instant.seconds} << 32) | instant.fraction;
}
inline Instant from_count(Int count) {
  return {static_cast<U64>(count >> 32), static_cast<std::uint32_t>(count)};
}

// Quotients rounded toward minus and plus infinity; b > 0.
inline Int floor_div(Int a, Int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
inline Int ceil_div(Int a, Int b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }

}  // namespace tessarin::testing
