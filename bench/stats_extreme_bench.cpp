// The extreme-value analysis as the return-period statistics of
// post-processing call it for one element: all twelve distributions, the
// twelve return periods 2 .. 10000, the result cleared before the call, on
// 100 annual maxima drawn once from a fixed seed. Reports the time and the
// allocations per call (the work arrays are kept between calls).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/allocation_count.h"
#include "stats/stat_extreme.h"

namespace {

// Gumbel-distributed maxima (xo 100, scale 30) by the inverse distribution
// function of uniform deviates of a fixed-seed generator.
std::vector<float> annual_maxima(size_t n) {
  std::mt19937 gen(20261217u);
  std::vector<float> x(n);
  for (float& v : x) {
    const double u = (static_cast<double>(gen()) + 0.5) / 4294967296.0;
    v = static_cast<float>(100.0 - 30.0 * std::log(-std::log(u)));
  }
  return x;
}

void BM_STAT_EXTREM_CALC(benchmark::State& state) {
  const std::vector<float> sample = annual_maxima(100);
  const std::array<float, 12> tn = {2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
  std::array<int16_t, 12> asked{};
  asked.fill(1);
  std::array<int16_t, 12> calc{};
  std::array<float, 156> result{};
  // A first call sizes the work arrays.
  qx::STAT_EXTREM_CALC(12, asked, 0, 1.0f, 12, tn, 100, 0, sample, calc, 156, result);
  const AllocationCount allocs;
  int32_t fitted = 0;
  for (auto _ : state) {
    result.fill(0.0f);
    const int32_t rc = qx::STAT_EXTREM_CALC(12, asked, 0, 1.0f, 12, tn, 100, 0, sample, calc, 156, result);
    benchmark::DoNotOptimize(rc);
    benchmark::DoNotOptimize(result.data());
  }
  allocs.report(state);
  for (int16_t c : calc) fitted += c;
  state.counters["fitted"] = fitted;
}
BENCHMARK(BM_STAT_EXTREM_CALC)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
