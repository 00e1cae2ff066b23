#include "core/record_arena.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace qx {

RecordArena::~RecordArena() { free_chunks(); }

void RecordArena::free_chunks() noexcept {
  for (const Chunk& c : chunks_) munmap(c.base, c.bytes);
  chunks_.clear();
  used_ = 0;
}

void* RecordArena::allocate(size_t bytes, size_t align) noexcept {
  if (align == 0 || (align & (align - 1)) != 0 || align > 4096 || bytes > (size_t{1} << 40)) return nullptr;
  size_t at = (used_ + align - 1) & ~(align - 1);
  if (chunks_.empty() || at + bytes > chunks_.back().bytes) {
    // A piece larger than a chunk gets a chunk of its own size.
    const size_t size = bytes > chunk_bytes_ ? (bytes + 4095) & ~size_t{4095} : chunk_bytes_;
    if (size < bytes) return nullptr;
    try {
      chunks_.reserve(chunks_.size() + 1);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    // The chunk on a boundary of a large page, so that the system can back
    // it with large pages: a mapping one page larger, trimmed.
    constexpr size_t kLargePage = size_t{2} << 20;
    void* m = mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) return nullptr;
    char* raw = static_cast<char*>(m);
    const uintptr_t from = reinterpret_cast<uintptr_t>(raw);
    char* base = raw + (((from + kLargePage - 1) & ~(uintptr_t{kLargePage} - 1)) - from);
    if (base > raw) munmap(raw, static_cast<size_t>(base - raw));
    if (char* end = raw + size + kLargePage; end > base + size) munmap(base + size, static_cast<size_t>(end - (base + size)));
#ifdef MADV_HUGEPAGE
    madvise(base, size, MADV_HUGEPAGE);  // a hint: without large pages the chunk works as well
#endif
    chunks_.push_back(Chunk{base, size});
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
