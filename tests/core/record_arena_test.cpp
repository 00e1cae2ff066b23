// The arena of records made one after the other.
#include "core/record_arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace qx {
namespace {

std::uintptr_t address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

TEST(RecordArena, PiecesFollowOneAnotherOnTheirBoundaries) {
  RecordArena a(size_t{2} << 20);
  // 100 bytes at 0, 40 bytes on the next 64-byte boundary (128), 8 bytes
  // on the next 8-byte boundary after 168 (168), 1 byte at 176.
  char* p = static_cast<char*>(a.allocate(100, 8));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(address(p) % 64, 0u);
  EXPECT_EQ(static_cast<char*>(a.allocate(40, 64)) - p, 128);
  EXPECT_EQ(static_cast<char*>(a.allocate(8, 8)) - p, 168);
  EXPECT_EQ(static_cast<char*>(a.allocate(1, 1)) - p, 176);
  EXPECT_EQ(a.live(), 4u);
  EXPECT_EQ(a.chunks(), 1u);
  std::memset(p, 0x5a, 177);  // all of it writable
}

TEST(RecordArena, AFullChunkGivesWayToANewOneAndLargePiecesGetTheirOwn) {
  const size_t chunk = size_t{2} << 20;
  RecordArena a(chunk);
  char* first = static_cast<char*>(a.allocate(chunk - 64, 64));
  ASSERT_NE(first, nullptr);
  // 64 bytes still fit at the end of the chunk; 65 do not.
  EXPECT_EQ(static_cast<char*>(a.allocate(64, 64)) - first, static_cast<std::ptrdiff_t>(chunk - 64));
  char* next = static_cast<char*>(a.allocate(65, 64));
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(a.chunks(), 2u);
  // A piece larger than a chunk: a chunk of its own, written end to end.
  char* big = static_cast<char*>(a.allocate(3 * chunk + 1, 64));
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(a.chunks(), 3u);
  big[3 * chunk] = 1;
  // Boundaries that are no power of two, or too large, give nothing.
  EXPECT_EQ(a.allocate(8, 48), nullptr);
  EXPECT_EQ(a.allocate(8, 0), nullptr);
  EXPECT_EQ(a.allocate(8, 8192), nullptr);
}

TEST(RecordArena, TheLastPieceGivenBackReturnsEveryChunk) {
  RecordArena a(size_t{2} << 20);
  void* p = a.allocate(1000, 64);
  void* q = a.allocate(size_t{3} << 20, 64);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(a.chunks(), 2u);
  a.release(p);
  EXPECT_EQ(a.chunks(), 2u);
  a.release(q);
  EXPECT_EQ(a.live(), 0u);
  EXPECT_EQ(a.chunks(), 0u);
  // A new piece after that starts a new chunk.
  EXPECT_NE(a.allocate(10, 8), nullptr);
  EXPECT_EQ(a.chunks(), 1u);
}

}  // namespace
}  // namespace qx
