/*
 * Converts one input and exits nonzero when no result comes back.
 */
#include <cstdio>

#include "tessarin/driver.hpp"

int main() {
  const char* result = tessarin::convert("U0", "g");
  if (result == nullptr) return 1;
  std::puts(result);
  return 0;
}
