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
  void report(benchmark::State& state) const { state.counters["allocs/call"] = per_iteration(state); }
  // For a benchmark whose call is a whole job or a whole series (its files
  // opened, read and written, its listing and progress lines formed): the
  // allocations per job, which bench/goals leaves out as it leaves out whole
  // runs; what such a job does per value or step it reports per value or step.
  void report_per_job(benchmark::State& state) const { state.counters["allocs/job"] = per_iteration(state); }
  double per_iteration(const benchmark::State& state) const {
    return static_cast<double>(g_allocations - start) / static_cast<double>(state.iterations());
  }
};

}  // namespace
