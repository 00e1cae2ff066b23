// Memory for records that the time loop walks in the order they were made.
//
// An arena hands out memory one after the other from large chunks, so that
// records made one after the other lie one after the other: a walk over
// them in that order reads memory in one direction, which the hardware
// reads ahead of, and touches few pages. The chunks are asked for as large
// pages where the system offers them. Memory given back is not handed out
// again: once everything handed out has been given back, the arena returns
// its chunks to the system. Chunks are whole large pages (the chunk size
// rounded up to them).
#pragma once
#include <cstddef>
#include <vector>

namespace qx {

class RecordArena {
 public:
  explicit RecordArena(size_t chunk_bytes) : chunk_bytes_(chunk_bytes) {}
  ~RecordArena();
  RecordArena(const RecordArena&) = delete;
  RecordArena& operator=(const RecordArena&) = delete;

  // `bytes` bytes on a boundary of `align` (a power of two, at most 4096);
  // nullptr when the system has no memory left.
  void* allocate(size_t bytes, size_t align) noexcept;
  // Gives back what allocate handed out.
  void release(void* p) noexcept;
  size_t live() const { return live_; }
  size_t chunks() const { return chunks_.size(); }

 private:
  struct Chunk {
    char* base = nullptr;
    size_t bytes = 0;
  };
  void free_chunks() noexcept;
  size_t chunk_bytes_;
  std::vector<Chunk> chunks_;
  size_t used_ = 0;  // bytes handed out of the last chunk
  size_t live_ = 0;  // pieces handed out and not given back
};

}  // namespace qx
