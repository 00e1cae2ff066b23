// Per-call cost of the value a scenario-controlled element takes in a step
// (SCE_APPLY), over a year of hourly steps (t = 1..8760): option 4 reads
// its resampled series, option 3 its prepared wave, option 1 combines three
// unrouted type-1 waves on the peaks and peak times of three option-3
// objects (one wave value per line and step). The counter s/call is the
// mean over the sweep; allocs/call counts the allocations of a call.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/allocation_count.h"
#include "runs/scenarios/scenario_objects.h"
#include "runs/scenarios/scenario_steps.h"
#include "runs/waves/discharge_waves.h"

namespace {

constexpr int32_t kSteps = 8760;
constexpr int32_t kObjects = 5;

// Objects 1 to 3: option-3 waves peaking at 100, 80, 60 m3/s after 24, 30,
// 36 hours; 4: option 1 on all three; 5: option 4.
void set_up() {
  qx::scenarios_reset();
  qx::waves_reset();
  qx::SCE_INI(kObjects);
  for (int32_t k = 1; k <= kObjects; ++k) qx::SCE_CREATE();
  qx::SCE_ALLOC_STEPS(kSteps + 1, kObjects);
  qx::ScenarioState& s = qx::scenario_state();
  for (size_t c = 0; c < s.SCE_SNGL_ALLOC.size(); ++c) s.SCE_SNGL_ALLOC[c] = static_cast<float>(c % 97);
  for (int32_t k = 1; k <= 3; ++k) {
    qx::SCE_RECORD& r = *qx::SCE_GETPTR(k);
    r.option = 3;
    r.wave_type = 1;
    r.QB = 5.0f;
    r.prepared = true;
    r.run_QMAX = 120.0f - 20.0f * static_cast<float>(k);
    r.run_TP = r.peak_time = 60.0f * (18.0f + 6.0f * static_cast<float>(k));
    r.start_step = 1;
  }
  qx::SCE_RECORD& combined = *qx::SCE_GETPTR(4);
  combined.option = 1;
  combined.wave_type = 1;
  combined.nlines = 3;
  combined.SCEPARID = {1, 2, 3, 0, 0};
  combined.IVORZ = {1, 1, 1, 0, 0};
  combined.QB = 5.0f;
  combined.a = 2.0f;
  combined.QS = 40.0f;
  combined.B = 0.2f;
  combined.C = 3.0f;
  qx::SCE_GETPTR(5)->option = 4;
}

void sweep(benchmark::State& state, int32_t object) {
  set_up();
  qx::SCE_APPLY(object, 60, 1);
  AllocationCount allocs;
  for (auto _ : state) {
    float sum = 0.0f;
    for (int32_t t = 1; t <= kSteps; ++t) sum += qx::SCE_APPLY(object, 60, t);
    benchmark::DoNotOptimize(sum);
  }
  allocs.report(state);
  state.counters["allocs/call"] = state.counters["allocs/call"] / kSteps;
  state.counters["s/call"] = benchmark::Counter(
      static_cast<double>(kSteps), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SCE_APPLY_option4(benchmark::State& state) { sweep(state, 5); }
void BM_SCE_APPLY_option3(benchmark::State& state) { sweep(state, 1); }
void BM_SCE_APPLY_option1_three_lines(benchmark::State& state) { sweep(state, 4); }

BENCHMARK(BM_SCE_APPLY_option4);
BENCHMARK(BM_SCE_APPLY_option3);
BENCHMARK(BM_SCE_APPLY_option1_three_lines);

}  // namespace

BENCHMARK_MAIN();
