// Per-call cost of the discharge of a synthetic wave at step n, as the
// element steps ask for it: each iteration sweeps n = 1..8640 (1..96 for the kept routed wave) with a time to
// peak of 24 steps. An unrouted wave is evaluated at its one position; a
// routed wave is kept while n ≤ 4·NTP and routed again for every longer n
// (its value depends on the wave's last value). The counter s/call is the
// mean over the sweep (with its SI prefix); no call allocates after the first routed one.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "bench/allocation_count.h"
#include "runs/waves/discharge_waves.h"

namespace {

constexpr int32_t kSweep = 8640;

void sweep(benchmark::State& state, int32_t type, bool routed, int32_t nform, const std::array<float, 7>& par,
           int32_t last = kSweep) {
  qx::waves_reset();
  qx::QWELLE_CALC(type, routed, 60, 1, 5.0f, 100.0f, 24, nform, par);
  AllocationCount allocs;
  for (auto _ : state) {
    float sum = 0.0f;
    for (int32_t n = 1; n <= last; ++n) sum += qx::QWELLE_CALC(type, routed, 60, n, 5.0f, 100.0f, 24, nform, par);
    benchmark::DoNotOptimize(sum);
  }
  allocs.report(state);
  state.counters["allocs/call"] = state.counters["allocs/call"] / last;
  state.counters["s/call"] = benchmark::Counter(
      static_cast<double>(last), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_QWELLE_CALC_type0(benchmark::State& state) { sweep(state, 0, false, 1, {2.0f, 0, 0, 0, 0, 0, 0}); }
void BM_QWELLE_CALC_type1(benchmark::State& state) {
  sweep(state, 1, false, 5, {2.0f, 40.0f, 0.2f, 1.5f, 3.0f, 0, 0});
}
void BM_QWELLE_CALC_type1_routed(benchmark::State& state) {
  sweep(state, 1, true, 5, {2.0f, 40.0f, 0.2f, 1.5f, 3.0f, 0, 0});
}
// The routed wave while it is kept: n = 1..96 (4·NTP) routes once.
void BM_QWELLE_CALC_type1_routed_kept(benchmark::State& state) {
  sweep(state, 1, true, 5, {2.0f, 40.0f, 0.2f, 1.5f, 3.0f, 0, 0}, 96);
}
void BM_QWELLE_CALC_type3_form7(benchmark::State& state) {
  sweep(state, 3, false, 7, {2.0f, 80.0f, 0.5f, 1.0f, 2.0f, 90.0f, 3.0f});
}

BENCHMARK(BM_QWELLE_CALC_type0);
BENCHMARK(BM_QWELLE_CALC_type1);
BENCHMARK(BM_QWELLE_CALC_type1_routed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QWELLE_CALC_type1_routed_kept);
BENCHMARK(BM_QWELLE_CALC_type3_form7);

}  // namespace

BENCHMARK_MAIN();
