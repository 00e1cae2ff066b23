// Per-step cost of an irrigated sub-area: the application within the
// capacity (with backlog and a groundwater share through the step's
// exchange, whose storage holds plenty) and the thresholds with the
// crop-water step, on 1000 sub-areas whose soil moistures vary. Neither
// allocates once the exchange has its room.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "allocation_count.h"
#include "elements/hydrotope/crop_water.h"
#include "elements/hydrotope/irrigation.h"
#include "network/run_context.h"

namespace {

constexpr int32_t N = 1000;

void BM_IrrigatedSubAreaStep(benchmark::State& state) {
  qx::irrigation_reset();
  qx::crop_water_reset();
  qx::run_context_fill().dtsec = 3600;
  qx::cwr_set_environment(5);
  qx::IRR_RECORD o;
  qx::IRR_SET(o, 1, true, static_cast<int32_t>(state.range(0)), 0.8f, 100.0f, 20.0f, 4800.0f, 1, 0.6f, 1, 1.0f);
  std::vector<std::unique_ptr<qx::CWR_RECORD>> subs(N);
  for (int32_t i = 0; i < N; ++i) {
    qx::CWR_ALLOCATE(subs[static_cast<size_t>(i)]);
    qx::CWR_RECORD& c = *subs[static_cast<size_t>(i)];
    c.AREA = 2.0f;
    c.bf(1, 2) = 120.0 + 0.1 * i;
    c.bf(2, 2) = 140.0 + 0.1 * i;
    c.IRD = 0.02 * i;
    c.out(1) = 0.005 * i;
  }
  const qx::CropLayerValues thick = {0.3f, 0.5f, 1.0f}, wp = {100.0f, 100.0f, 100.0f},
                            fc = {300.0f, 300.0f, 300.0f}, sat = {400.0f, 400.0f, 400.0f};
  bool irrigated = false;
  double intensity = 0, d1 = 0, d2 = 0;
  // Storage 1 holds 1e9 thousand m3 at the start of every step; the records
  // are cleared after it, as the element pass does once it has applied them.
  std::array<double, 1> volumes{};
  qx::GroundwaterExchange groundwater;
  // One round of withdrawals before the count gives the exchange its room.
  groundwater.start_pass(volumes, 3600);
  for (int32_t i = 0; i < N; ++i) groundwater.withdraw(1, 1.0f);
  groundwater.clear();
  const AllocationCount allocations;
  for (auto _ : state) {
    volumes[0] = 1e9;
    groundwater.start_pass(volumes, 3600);
    for (auto& s : subs) {
      qx::IRR_CALC(o, *s, 3600, 0.7f, 1, &groundwater, irrigated, intensity, d1, d2);
      qx::IRR_THRESHOLDS(o, *s, 1.0, 4.0, 3.5, 0.9, 0.8, 0.5f, 0.8f, thick, wp, fc, sat);
      benchmark::DoNotOptimize(d1 + d2 + intensity);
    }
    benchmark::DoNotOptimize(groundwater.transfers().data());
    groundwater.clear();
    qx::cwr_end_step(subs, 1);
  }
  allocations.report(state);
  state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_IrrigatedSubAreaStep)->Arg(1)->Arg(3)->Arg(4);

}  // namespace

BENCHMARK_MAIN();
