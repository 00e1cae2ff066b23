// Per-call cost of the soil-moisture step of a three-layer hydrotope with
// the default calibration and hourly steps: wet and dry input sequences,
// by the storage solver or the explicit method, with and without the
// upward pass (a second layer that blocks the percolation). The soil
// moisture is carried from step to step as the hydrotope step does.
// Allocations per call are counted.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "bench/allocation_count.h"
#include "bench/repeated_main.h"
#include "elements/soil/soil_calibration.h"
#include "elements/soil/soil_options.h"
#include "elements/soil/soil_step.h"
#include "elements/soil/soil_types.h"
#include "network/run_context.h"

namespace {

struct Hydrotope {
  qx::BfStepInput in;
  qx::BfMoistureTable bf{};
  std::array<double, 24> rain{};  // [mm] per hour of a day

  Hydrotope(bool wet, bool blocked) {
    qx::soil_reset();
    qx::BODSCH_ALLOCATE(3);
    in.month = 6;
    in.step = 3600;
    in.KENSYS = "K001";
    in.hydrotope = 1;
    in.NL = 3;
    in.slope = 5.0;
    in.INDICKE = {0.2f, 0.8f, 1.0f, 0.0f, 0.0f, 0.0f};
    in.BOART = {1, 2, 3, 0, 0, 0};
    in.INWP = {100.0f, 120.0f, 150.0f};
    in.INFK = {300.0f, 320.0f, 330.0f};
    in.INGPV = {400.0f, 420.0f, 430.0f};
    in.INKF = {20.0f, blocked ? 0.05f : 10.0f, 5.0f};
    in.INMAXINF = {50.0f, 0.0f, 0.0f};
    in.INMAXKAP = {1.0f, 1.0f, 1.0f};
    for (int32_t L = 1; L <= 3; ++L) in.BODSCHID[static_cast<size_t>(L - 1)] = qx::BODSCH_FIND(1, L);
    in.BF = &bf;
    in.coverage = 80.0f;
    in.lai = 3.0f;
    in.p = 0.5f;
    in.T = 12.0f;
    in.layer2_interflow = true;
    const double start = wet ? 380.0 : 140.0;
    for (auto& row : bf) row = {start, start};
    for (size_t h = 0; h < rain.size(); ++h) rain[h] = wet ? (h % 3 == 0 ? 12.0 : 4.0) : (h == 12 ? 0.5 : 0.0);
  }
  void step(size_t h, qx::BfStepResult& r) {
    in.P = rain[h % rain.size()];
    in.R = 0.3;
    in.Q = 0.25;
    qx::BF_STEP(in, r);
    for (int32_t L = 0; L < 3; ++L) bf[static_cast<size_t>(L)][1] = bf[static_cast<size_t>(L)][0];
  }
};

void run(benchmark::State& state, bool wet, bool blocked, int32_t option) {
  qx::soil_calibration_reset();
  qx::soil_calibration_state().BF_CALC_OPTION = option;
  qx::soil_options().evaporation_mode = 3;
  Hydrotope h(wet, blocked);
  // The calibration's values of the month, formed once as the catchment's
  // step forms them for its hydrotopes.
  h.in.month_values = qx::bf_step_month_values(h.in);
  qx::BfStepResult r;
  h.step(0, r);  // the functions are built in the first call
  size_t i = 1;
  const AllocationCount allocs;
  for (auto _ : state) {
    h.step(i++, r);
    benchmark::DoNotOptimize(r);
  }
  allocs.report(state);
}

void BM_BF_STEP_wet_solver(benchmark::State& s) { run(s, true, false, 0); }
void BM_BF_STEP_dry_solver(benchmark::State& s) { run(s, false, false, 0); }
void BM_BF_STEP_wet_explicit(benchmark::State& s) { run(s, true, false, 4); }
void BM_BF_STEP_dry_explicit(benchmark::State& s) { run(s, false, false, 4); }
void BM_BF_STEP_wet_solver_upward(benchmark::State& s) { run(s, true, true, 0); }
void BM_BF_STEP_wet_explicit_upward(benchmark::State& s) { run(s, true, true, 4); }
BENCHMARK(BM_BF_STEP_wet_solver);
BENCHMARK(BM_BF_STEP_dry_solver);
BENCHMARK(BM_BF_STEP_wet_explicit);
BENCHMARK(BM_BF_STEP_dry_explicit);
BENCHMARK(BM_BF_STEP_wet_solver_upward);
BENCHMARK(BM_BF_STEP_wet_explicit_upward);

}  // namespace

QX_BENCHMARK_MAIN_REPEATED();
