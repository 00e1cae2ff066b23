// Every allocation of a benchmark program is counted, so that each
// benchmark can report the allocations per call of the measured operation.
// Included by exactly one source file per benchmark program: it replaces the
// program's operator new and delete.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {
uint64_t g_allocations = 0;
}  // namespace

// GCC 12 takes the malloc/free pair of a replaced operator new/delete for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n) {
  ++g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

// The allocations from its construction to report(), per benchmark iteration.
struct AllocationCount {
  uint64_t start = g_allocations;
  void report(benchmark::State& state) const {
    state.counters["allocs/call"] =
        static_cast<double>(g_allocations - start) / static_cast<double>(state.iterations());
  }
};

}  // namespace
