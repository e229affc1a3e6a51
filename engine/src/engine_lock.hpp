// The lock of the engine's few shared tables (the zones found, the patterns
// kept), and its holder for a scope. WebAssembly here runs on one thread,
// and its C++ library has neither a mutex nor std::lock_guard.
#pragma once

#ifndef __wasi__
#include <mutex>
#endif

namespace tessarin {

#ifdef __wasi__
struct EngineLock {
  void lock() {}
  void unlock() {}
};
#else
using EngineLock = std::mutex;
#endif

class Hold {
 public:
  explicit Hold(EngineLock& lock) : lock_(lock) { lock_.lock(); }
  ~Hold() { lock_.unlock(); }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

 private:
  EngineLock& lock_;
};

}  // namespace tessarin
