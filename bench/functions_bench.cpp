// The per-step renewal of the current tables of 1,000 functions with 12
// monthly date variants (every fourth interpolated in time), over the hours
// of a year, with the bytes each function holds; and the evaluation of a
// function of 50 points. Neither allocates.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "allocation_count.h"
#include "model/functions.h"
#include "timeseries/date_value.h"

namespace {

constexpr int32_t NFUN = 1000;
constexpr int32_t NPOINTS = 20;

void build(int32_t n_functions, int32_t n_variants, int32_t n_points) {
  qx::functions_reset();
  qx::FKT_ALLOCATE(n_functions);
  std::vector<double> mmtt, x(static_cast<size_t>(n_points)), y(static_cast<size_t>(n_points));
  // Variant m starts on the first of month m, so n_variants can be at most 12.
  for (int32_t m = 1; m <= n_variants; ++m) mmtt.push_back(qx::DATE_JOIN(1990, m, 1, 0, 0));
  for (int32_t i = 1; i <= n_functions; ++i) {
    const int32_t slot = qx::FKT_FREESLOT();
    // Of 1,000 functions 500 have the first of the two flags set and 250 have both; the second
    // never occurs alone. The slot must be created here before FKT_SETTABLE fills its variants.
    qx::FKT_NEW(slot, slot, 0, 0, false, 0.0, 3, i % 2 == 0, i % 4 == 0, n_variants, mmtt, false, "T001", "Q01");
    for (int32_t v = 1; v <= n_variants; ++v) {
      for (int32_t j = 0; j < n_points; ++j) {
        x[static_cast<size_t>(j)] = 10.0 * j;
        // The variants share their x values and differ in slope: at the last of 20 points y is
        // 20.9 in variant 1 and 41.8 in variant 12.
        y[static_cast<size_t>(j)] = j * (1.0 + 0.1 * v);
      }
      qx::FKT_SETTABLE(slot, v, n_points, x, y);
    }
  }
}

void BM_FKT_STEP(benchmark::State& state) {
  build(NFUN, 12, NPOINTS);
  const qx::DATE_VALUE start = qx::DATE_JOIN(1990, 1, 1, 0, 0);
  qx::FKT_START(start);
  int64_t hour = 0;
  // Starts counting after the build and FKT_START, so only the steps are counted.
  AllocationCount allocs;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qx::FKT_STEP({}, start + static_cast<double>(hour), {}));
    // 8760 = 365 * 24. After the last hour of the year the time jumps back to 1 January.
    hour = (hour + 1) % 8760;
  }
  allocs.report(state);
  size_t bytes = sizeof(qx::FKTRecord);
  const qx::FKTRecord& f = *qx::FKT_GETREC(1);
  // Capacities, not sizes, so reserved but unused room counts too. Function 1 is the sample.
  for (const qx::FktVariant& v : f.VAR) bytes += (v.X.capacity() + v.Y.capacity()) * sizeof(double);
  bytes += f.VAR.capacity() * sizeof(qx::FktVariant) + f.MMTT.capacity() * sizeof(double) +
           f.NSTZ.capacity() * sizeof(int32_t) +
           (f.XAKT.capacity() + f.YAKT.capacity() + f.MAKT.capacity()) * sizeof(double);
  state.counters["bytes/function"] = static_cast<double>(bytes);
  state.counters["functions"] = NFUN;
}
BENCHMARK(BM_FKT_STEP);

void BM_FKT_EVAL(benchmark::State& state) {
  build(1, 1, 50);
  qx::FKT_START(qx::DATE_JOIN(1990, 1, 1, 0, 0));
  float x = 0.0f;
  AllocationCount allocs;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qx::FKT_EVAL(1, false, x, 0.0f));
    x += 7.3f;
    // The points span 0 to 490, so a few queries, such as 496.4, lie beyond the last one. The wrap
    // keeps the remainder (503.7 becomes 3.7), so the next pass hits other positions.
    if (x > 500.0f) x -= 500.0f;
  }
  allocs.report(state);
}
BENCHMARK(BM_FKT_EVAL);

}  // namespace

BENCHMARK_MAIN();
