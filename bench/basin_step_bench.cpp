// The cost of one hourly step of a storage basin of 1e6 m3 over 100..104
// mNN: two release functions with tables of their own of 50 points each;
// one such table with a weir spillway whose table stays valid; and the same
// with the weir table built afresh at every step. The inflow varies from
// step to step and the content moves on after each one, as in a run. Items
// are steps; allocations per step are reported (none is expected).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

#include "allocation_count.h"
#include "elements/basin/basin.h"
#include "elements/structures/structures.h"
#include "model/controls.h"
#include "model/functions.h"
#include "model/run_error.h"
#include "model/storage_curves.h"
#include "timeseries/date_value.h"

namespace {

constexpr double kCapacity = 1e6;  // [m3]

// A basin with a two-point curve and `nfun` functions: own tables of 50
// points (Q = 20 (V / capacity)^1.5 and half of it), or for `weir` the
// second a weir of 5 m at 102 mNN.
void build(bool weir) {
  qx::basin_reset();
  qx::functions_reset();
  qx::storage_curve_reset();
  qx::structures_reset();
  qx::controls_reset();
  qx::run_error_reset();
  qx::BEK_ALLOCATE(1);
  qx::BEK_NEWID();
  qx::FKNL_ALLOCATE(1);
  const std::array<float, 2> wsp{100.0f, 104.0f};
  const std::array<double, 2> vol{0.0, 1.0}, area{0.0, 0.0};
  qx::FKNL_CREATE(1, true, kCapacity, 2, wsp, vol, area);
  qx::BEK_CREATE(true, 1, kCapacity, 4e5, 1, "B001", 2);
  qx::BEK_RECORD& r = *qx::BEK_GETPTR(1);
  r.KENFUN = {qx::FixedText<3>("Q01"), qx::FixedText<3>("Q02")};
  const int32_t ntables = weir ? 1 : 2;
  qx::FKT_ALLOCATE(ntables);
  const std::array<double, 1> mmtt{qx::DATE_JOIN(1990, 1, 1, 0, 0)};
  for (int32_t k = 0; k < ntables; ++k) {
    std::vector<double> x(50), y(50);
    for (size_t j = 0; j < 50; ++j) {
      x[j] = static_cast<double>(j) / 49.0;
      y[j] = (k == 0 ? 20.0 : 10.0) * std::pow(x[j], 1.5);
    }
    const int32_t id = qx::FKT_FREESLOT();
    qx::FKT_NEW(id, id, 0, 0, true, kCapacity, 3, true, false, 1, mmtt, false, "B001", k == 0 ? "Q01" : "Q02");
    qx::FKT_SETTABLE(id, 1, 50, x, y);
  }
  qx::FKT_START(qx::DATE_JOIN(1990, 1, 1, 0, 0));
  for (size_t k = 0; k < 2; ++k) {
    r.VORZ[k] = -1;
    r.IABSYS[k] = 1;
    r.SKALTYP[k] = qx::BEK_SOURCE_TABLE;
    r.FKTID[k] = static_cast<int32_t>(k) + 1;
  }
  if (weir) {
    qx::StructuresState& s = qx::structures_state();
    qx::HYA_ALLOCATE(1);
    qx::HWER_ALLOCATE(1);
    const int32_t slot = s.HYACONT.NEWID_CREATE();
    qx::HYA_RECORD& h = *s.HYACONT.GET(slot);
    h.ID = 1;
    h.KIND = qx::HYA_KIND_WEIR;
    h.POSITION = 1;
    s.slot_of_id.try_emplace(1, slot);
    qx::HWER_RECORD& w = *s.HWERCONT.GET(s.HWERCONT.NEWID_CREATE());
    w.HYA_WEHRKANTE = 102.0f;
    w.BREITE = 5.0f;
    w.MUE = 0.6f;
    w.TYP = 1;
    r.SKALTYP[1] = qx::BEK_SOURCE_WEIR;
    r.HYAID[1] = 1;
    r.FKTID[1] = 0;
  }
  qx::BEK_START(1);
  // Above the crest, where both functions release.
  r.VOLBEK = {6e5, 6e5};
}

void run_steps(benchmark::State& state, bool weir, bool rebuild) {
  build(weir);
  qx::BEK_RECORD& r = *qx::BEK_GETPTR(1);
  std::array<float, 2> q{}, qt{};
  std::array<float, 24> inflow{};
  for (size_t h = 0; h < inflow.size(); ++h) inflow[h] = 8.0f + 4.0f * std::sin(static_cast<float>(h) * 0.26f);
  size_t h = 0;
  const AllocationCount count;
  for (auto _ : state) {
    if (rebuild) r.structure[1].valid = false;
    const bool ok = qx::BEK_STEP(1, "01.01.2001 00:00", 3600, inflow[h], 2, q, qt);
    benchmark::DoNotOptimize(ok);
    if (!ok || !(q[0] > 0.0f)) {
      state.SkipWithError("the step failed or released nothing");
      break;
    }
    qx::BEK_STATE_WRITE(1, false);
    // Keep the content within its range over any number of steps.
    if (r.VOLBEK[1] < 3e5 || r.VOLBEK[1] > 9e5) r.VOLBEK = {6e5, 6e5};
    h = (h + 1) % inflow.size();
  }
  count.report(state);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_BasinStepTwoTables(benchmark::State& state) { run_steps(state, false, false); }
void BM_BasinStepTableAndWeir(benchmark::State& state) { run_steps(state, true, false); }
void BM_BasinStepTableAndWeirRebuilt(benchmark::State& state) { run_steps(state, true, true); }

}  // namespace

BENCHMARK(BM_BasinStepTwoTables);
BENCHMARK(BM_BasinStepTableAndWeir);
BENCHMARK(BM_BasinStepTableAndWeirRebuilt);
BENCHMARK_MAIN();
