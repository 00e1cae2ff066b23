// The cost of one level-discharge table of 18 rows: a weir (partly
// submerged by its downstream control), a pipe outlet of 3 sections with
// Colebrook-White friction and a power plant with a curve of 3 points, each
// with a downstream control. Items are tables; allocations per table are
// reported (none is expected).
#include <benchmark/benchmark.h>

#include <array>

#include "allocation_count.h"
#include "elements/structures/structures.h"
#include "model/controls.h"

namespace {

// Sizes X and Y and is also the row count passed to each table call, so the two cannot drift
// apart.
constexpr int32_t kRows = 18;

// Rebuilds the shared state from the resets up, because the benchmark library may call a benchmark
// function more than once. Ids 1, 2 and 3 are the weir, the pipe outlet and the power plant; the
// same number serves as ID, KTRID and KIND and comes back as the first argument of the table call.
void build() {
  qx::controls_reset();
  qx::structures_reset();
  qx::KTR_ALLOCATE(3);
  // Levels of controls 1 to 3: 100.5 lies 0.5 above the weir's HYA_WEHRKANTE, hence the partial
  // submergence; 95.0 lies below the lowest pipe inlet (96.0) and 90.0 below the plant's WSPMIN
  // (92.0).
  const float levels[] = {100.5f, 95.0f, 90.0f};
  for (int32_t i = 1; i <= 3; ++i) {
    qx::KTR_LINE l;
    l.ID = i;
    l.KEY.assign("P001");
    l.TYP.assign("A");
    const int32_t slot = qx::KTR_NEWSLOT();
    qx::KTR_CREATE(slot, l);
    qx::KTR_SETFAKTOR(slot, levels[i - 1]);
  }
  qx::StructuresState& s = qx::structures_state();
  qx::HYA_ALLOCATE(3);
  qx::HWER_ALLOCATE(1);
  qx::HROR_ALLOCATE(1);
  qx::HPOW_ALLOCATE(1);
  for (int32_t id = 1; id <= 3; ++id) {
    const int32_t slot = s.HYACONT.NEWID_CREATE();
    qx::HYA_RECORD& h = *s.HYACONT.GET(slot);
    h.ID = id;
    h.KTRID = id;
    h.KIND = id;
    // Position 1 throughout, since each kind has its own container with a single record.
    h.POSITION = 1;
    s.slot_of_id.try_emplace(id, slot);
  }
  qx::HWER_RECORD& w = *s.HWERCONT.GET(s.HWERCONT.NEWID_CREATE());
  w.HYA_WEHRKANTE = 100.0f;
  w.BREITE = 10.0f;
  w.MUE = 0.6f;
  w.TYP = 3;
  const std::array<float, 3> inlet{98.0f, 97.0f, 96.0f}, length{50.0f, 40.0f, 30.0f}, diameter{1200.0f, 1000.0f, 800.0f},
      none{0.0f, 0.0f, 0.0f}, kb{1.0f, 1.0f, 0.5f}, zeta{0.5f, 0.1f, 0.2f};
  qx::HYA_READ_PIPE(s.HRORCONT.NEWID(), 3, inlet, length, diameter, none, none, kb, zeta);
  qx::HPOW_RECORD& p = *s.HPOWCONT.GET(s.HPOWCONT.NEWID_CREATE());
  p.P = 1000.0f;
  p.QMAX = 10.0f;
  p.QMIN = 1.0f;
  p.WSPMIN = 92.0f;
  p.C = 0.01f;
  // Number of points filled in QETA and ETA; change all three together.
  p.N = 3;
  p.QETA = {0.0f, 0.5f, 1.0f};
  p.ETA = {0.5f, 0.85f, 0.9f};
}

template <class Table>
void run(benchmark::State& state, Table table) {
  build();
  std::array<float, kRows> X{};
  std::array<double, kRows> Y{};
  // Constructed after build, so that the allocations of the set-up are not counted.
  const AllocationCount allocs;
  for (auto _ : state) {
    benchmark::DoNotOptimize(table(X, Y));
    benchmark::ClobberMemory();
  }
  allocs.report(state);
  // One iteration is one table of 18 rows, not one row.
  state.SetItemsProcessed(state.iterations());
}

void BM_WeirTable(benchmark::State& state) {
  run(state, [](std::array<float, kRows>& X, std::array<double, kRows>& Y) {
    return qx::HYA_WEIRTABLE(1, 100.0f, 103.0f, 101.0f, 1.0, kRows, X, Y);
  });
}
BENCHMARK(BM_WeirTable);

void BM_PipeTable(benchmark::State& state) {
  run(state, [](std::array<float, kRows>& X, std::array<double, kRows>& Y) {
    return qx::HYA_PIPETABLE(2, 98.0f, 110.0f, 1.0, kRows, X, Y);
  });
}
BENCHMARK(BM_PipeTable);

void BM_PowerTable(benchmark::State& state) {
  run(state, [](std::array<float, kRows>& X, std::array<double, kRows>& Y) {
    return qx::HYA_POWERTABLE(3, 92.0f, 120.0f, 1.0, kRows, X, Y);
  });
}
BENCHMARK(BM_PowerTable);

}  // namespace

BENCHMARK_MAIN();
