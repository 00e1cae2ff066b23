// Per-call cost of the two hottest helpers: the step value of a series and
// the n-th item of a delimited line. Neither allocates.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "bench/allocation_count.h"
#include "core/step_values.h"
#include "core/text_items.h"

namespace {

void BM_TS_STEP_VALUE(benchmark::State& state) {
  const int16_t interp = static_cast<int16_t>(state.range(0));
  float a = 2.0f, b = 4.0f;
  double r = 0.25, s = 0.75, d = 1.0;
  const AllocationCount allocs;
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(r);
    float v = qx::TS_STEP_VALUE(false, interp, true, a, b, r, s, d);
    benchmark::DoNotOptimize(v);
  }
  allocs.report(state);
}
BENCHMARK(BM_TS_STEP_VALUE)->Arg(1)->Arg(2)->Arg(4)->Arg(5);

// A whole step: two parts accumulated and the rate taken.
void BM_TS_STEP_AGGREGATE(benchmark::State& state) {
  float a = 2.0f, b = 4.0f, c = 3.0f;
  const AllocationCount allocs;
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    double sum = 0, total = 0;
    qx::TS_VALUE_ACCUM(1, 0.5, total, qx::TS_STEP_VALUE(false, 1, true, a, b, 0.5, 1.0, 1.0), sum);
    qx::TS_VALUE_ACCUM(1, 0.5, total, qx::TS_STEP_VALUE(false, 1, true, b, c, 0.0, 0.5, 1.0), sum);
    float v = qx::TS_VALUE_RATE(1, total, sum);
    benchmark::DoNotOptimize(v);
  }
  allocs.report(state);
}
BENCHMARK(BM_TS_STEP_AGGREGATE);

// Item n of a section-table line of 12 columns ("|" separated, ~90 characters).
void BM_STR_ITEM(benchmark::State& state) {
  const std::string line =
      "T0001 | Speicher Obersee | 12.50 | 1 | 0.000 | 350.25 | BLOCKR | 3 | x | -9999.999 | 7 | end";
  const int32_t n = static_cast<int32_t>(state.range(0));
  bool at_end = false;
  const AllocationCount allocs;
  for (auto _ : state) {
    qx::Text512 item = qx::STR_ITEM(line, "|", n, &at_end);
    benchmark::DoNotOptimize(item);
  }
  allocs.report(state);
}
BENCHMARK(BM_STR_ITEM)->Arg(1)->Arg(6)->Arg(12);

// A blank-separated line of the full 512 characters, item 20.
void BM_STR_ITEM_BLANK_512(benchmark::State& state) {
  std::string line;
  for (int k = 0; line.size() < 512; ++k) line += "  " + std::to_string(1000 + k * 37);
  line.resize(512);
  const AllocationCount allocs;
  for (auto _ : state) {
    qx::Text512 item = qx::STR_ITEM(line, " ", 20);
    benchmark::DoNotOptimize(item);
  }
  allocs.report(state);
}
BENCHMARK(BM_STR_ITEM_BLANK_512);

}  // namespace

BENCHMARK_MAIN();
