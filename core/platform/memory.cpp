/*
 * Shrinks a block to the 2 MiB-aligned range inside it and passes that to madvise.
 */
#include "core/platform/memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace qx {

void memory_advise_large_pages(void* p, size_t bytes) {
#ifdef MADV_HUGEPAGE
  constexpr uintptr_t kLarge = uintptr_t{2} << 20;
  const uintptr_t from = (reinterpret_cast<uintptr_t>(p) + kLarge - 1) & ~(kLarge - 1);
  const uintptr_t to = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kLarge - 1);
  // A block without a whole aligned stretch gives an empty range and is skipped.
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)p;
  (void)bytes;
#endif
}

}  // namespace qx
