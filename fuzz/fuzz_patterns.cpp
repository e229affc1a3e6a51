// libFuzzer harness: see check_patterns in promises.hpp for what it holds to.
#include <cstdio>
#include <cstdlib>

#include "promises.hpp"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, unsigned long size) {
  if (const char* broken = tessarin::fuzz::check_patterns(data, size)) {
    std::fprintf(stderr, "promise broken: %s\n", broken);
    std::abort();
  }
  return 0;
}
