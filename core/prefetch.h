// Asks the memory for an object's cache lines ahead of its use. A sweep
// over records spread across the heap waits for each record in turn
// otherwise; the hint changes nothing but when the lines arrive.
#pragma once
#include <cstddef>

namespace qx {

inline void prefetch_bytes(const void* p, size_t bytes) {
  const char* c = static_cast<const char*>(p);
  for (size_t o = 0; o < bytes; o += 64) __builtin_prefetch(c + o);
}

}  // namespace qx
