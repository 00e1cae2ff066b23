// Asks the memory for an object's cache lines ahead of its use. A sweep
// over records spread across the heap waits for each record in turn
// otherwise; the hint changes nothing but when the lines arrive.
#pragma once
#include <cstddef>
#include <utility>

namespace qx {

inline void prefetch_bytes(const void* p, size_t bytes) {
  const char* c = static_cast<const char*>(p);
  for (size_t o = 0; o < bytes; o += 64) __builtin_prefetch(c + o);
}

// The same for a whole object of type T: the lines are known when compiling,
// so the hints stand one after the other without a loop around them.
template <typename T>
inline void prefetch_object(const T* p) {
  const char* c = reinterpret_cast<const char*>(p);
  [c]<size_t... I>(std::index_sequence<I...>) {
    (__builtin_prefetch(c + 64 * I), ...);
  }(std::make_index_sequence<(sizeof(T) + 63) / 64>{});
}

}  // namespace qx
