#include "core/record_arena.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "core/platform/memory.h"

namespace qx {

namespace {

// Chunks start and end on the boundaries of a large page, so that the
// system can back them with large pages.
constexpr size_t kLargePage = size_t{2} << 20;

}  // namespace

RecordArena::~RecordArena() { free_chunks(); }

void RecordArena::free_chunks() noexcept {
  for (const Chunk& c : chunks_) std::free(c.base);
  chunks_.clear();
  used_ = 0;
}

void* RecordArena::allocate(size_t bytes, size_t align) noexcept {
  if (align == 0 || (align & (align - 1)) != 0 || align > 4096 || bytes > (size_t{1} << 40)) return nullptr;
  size_t at = (used_ + align - 1) & ~(align - 1);
  if (chunks_.empty() || at + bytes > chunks_.back().bytes) {
    // A piece larger than a chunk gets a chunk of its own size.
    const size_t size = (std::max(bytes, chunk_bytes_) + kLargePage - 1) & ~(kLargePage - 1);
    try {
      chunks_.reserve(chunks_.size() + 1);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    void* m = std::aligned_alloc(kLargePage, size);
    if (m == nullptr) return nullptr;
    memory_advise_large_pages(m, size);
    chunks_.push_back(Chunk{static_cast<char*>(m), size});
    at = 0;
  }
  used_ = at + bytes;
  ++live_;
  return chunks_.back().base + at;
}

void RecordArena::release(void* p) noexcept {
  if (p == nullptr || live_ == 0) return;
  if (--live_ == 0) free_chunks();
}

}  // namespace qx
