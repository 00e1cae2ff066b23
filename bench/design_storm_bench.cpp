// Per-step cost of a design storm: the shape is rebuilt and integrated at
// every step of every catchment with a storm, and allocates nothing.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/allocation_count.h"
#include "model/design_storm.h"

namespace {

// A storm of 24 hours at 15-minute steps, every step in turn.
void BM_RAIN_DISTRIBUTE(benchmark::State& state) {
  const int32_t type = static_cast<int32_t>(state.range(0));
  const int32_t nstep = 96;
  int32_t s = 0;
  const AllocationCount allocs;
  for (auto _ : state) {
    s = s % nstep + 1;
    float v = qx::RAIN_DISTRIBUTE(type, 900, 50.0f, 1440, s, nstep);
    benchmark::DoNotOptimize(v);
  }
  allocs.report(state);
}
BENCHMARK(BM_RAIN_DISTRIBUTE)->Arg(0)->Arg(1)->Arg(3)->Arg(9);

// The table types: the depth-duration storm and a table of 96 rows.
void BM_RAIN_DISTRIBUTE_TAB(benchmark::State& state) {
  const int32_t type = static_cast<int32_t>(state.range(0));
  const int32_t nstep = 96;
  std::vector<float> depth, time;
  if (type == qx::RAIN_TYPE_DEPTH_DURATION) {
    depth = {10, 16, 20, 23, 27, 31, 34, 38, 41, 45, 48, 52, 56, 59, 63, 66, 75, 80};
  } else {
    for (int k = 1; k <= nstep; ++k) {
      time.push_back(100.0f * static_cast<float>(k) / nstep);
      depth.push_back(time.back());
    }
    qx::rain_table_reserve(nstep);
  }
  const int32_t n = static_cast<int32_t>(depth.size());
  int32_t s = 0;
  const AllocationCount allocs;
  for (auto _ : state) {
    s = s % nstep + 1;
    float v = qx::RAIN_DISTRIBUTE_TAB(type, 900, 50.0f, 1440, s, nstep, n, depth, time);
    benchmark::DoNotOptimize(v);
  }
  allocs.report(state);
}
BENCHMARK(BM_RAIN_DISTRIBUTE_TAB)->Arg(6)->Arg(7);

}  // namespace

BENCHMARK_MAIN();
