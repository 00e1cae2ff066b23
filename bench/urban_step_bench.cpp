// Cost of one urban-area step in its two forms: the source/sink form with a
// mean supply and a percentage split, and the loss type with a curve split
// of 26 points and a withdrawal from a linked groundwater storage (through
// the step's exchange, its storage full at every step and its records
// cleared after it, as the element pass does once it has applied them).
// Each step is committed as the step results do. Allocations per step
// counted.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <filesystem>

#include "bench/allocation_count.h"
#include "core/messages.h"
#include "elements/urban/urban.h"
#include "network/element_kinds.h"

namespace {

enum BenchUrban : int32_t { SOURCESINK = 1, LOSS_CURVE_WITHDRAWAL };

bool set_up_urban() {
  const auto dir = std::filesystem::temp_directory_path() / "qx_urban_step_bench";
  std::filesystem::create_directories(dir);
  qx::msg_set_file_names((dir / "Bench.err").string(), (dir / "Bench.wrn").string());
  qx::MSG_SET_UNITS(7, 8);
  qx::urban_reset();
  qx::element_kind_table_reset();
  if (!qx::URB_ALLOCATE(2)) return false;
  qx::UrbCreateInput in;
  in.mode = qx::URB_MODE_SOURCESINK;
  in.retention = 2.0f;
  in.zukind = qx::URB_MEAN;
  in.zumean = 2.0f;
  in.dekind = qx::URB_MEAN;
  in.qm = 2.5f;
  in.splitkind = qx::URB_SPLIT_SHARE;
  in.share = 0.25f;
  bool ok = qx::URB_CREATE(qx::URB_NEWID(), "U001", in);
  in.mode = qx::URB_MODE_LOSS;
  in.zumean = 0.8f;
  in.useshare = 0.3f;
  in.gwmode = qx::URB_GW_SHARE;
  in.gwshare = 0.5f;
  in.igrw = 3;
  in.splitkind = qx::URB_SPLIT_CURVE;
  in.npoints = qx::URB_KNL_MAX;
  for (int32_t j = 0; j < qx::URB_KNL_MAX; ++j) {
    in.qz[static_cast<size_t>(j)] = 0.2f * static_cast<float>(j);
    in.qa[static_cast<size_t>(j)] = 0.1f * static_cast<float>(j);
  }
  ok = ok && qx::URB_CREATE(qx::URB_NEWID(), "U002", in);
  for (int32_t i = 1; ok && i <= 2; ++i) ok = qx::URB_START(i);
  return ok;
}

void BM_UrbanStep(benchmark::State& state) {
  if (!set_up_urban()) {
    state.SkipWithError("urban areas not set up");
    return;
  }
  const int32_t i = static_cast<int32_t>(state.range(0));
  // Inflows of a day's wave between 1 and 9 m3/s: the curve's flows lie
  // inside it and above its last point.
  std::array<float, 24> inflows{};
  for (size_t k = 0; k < inflows.size(); ++k)
    inflows[k] = 5.0f + 4.0f * std::sin(static_cast<float>(k) * 0.2618f);
  std::array<float, 2> q{}, t{};
  size_t k = 0;
  int32_t step_no = 1;
  // Storage 3 holds 1000 thousand m3 at the start of every step.
  std::array<double, 3> volumes{};
  qx::GroundwaterExchange groundwater;
  // One step before the count gives the exchange its room.
  groundwater.start_pass(volumes, 3600);
  groundwater.withdraw(3, 1.0f);
  groundwater.add_inflow(3, 1.0f);
  groundwater.clear();
  const AllocationCount allocs;
  for (auto _ : state) {
    volumes[2] = 1000.0;
    groundwater.start_pass(volumes, 3600);
    if (!qx::URB_STEP(i, step_no, 3600, 6, 15, 3, 12, inflows[k], 0.0f, 2, q, t, groundwater))
      state.SkipWithError("step failed");
    benchmark::DoNotOptimize(groundwater.transfers().data());
    groundwater.clear();
    qx::URB_STATE_WRITE(i, false);
    k = k + 1 == inflows.size() ? 0 : k + 1;
    step_no = 2;
    benchmark::DoNotOptimize(q);
    benchmark::DoNotOptimize(t);
  }
  allocs.report(state);
  qx::urban_reset();
  qx::element_kind_table_reset();
}
// 1 source/sink with a percentage split; 2 loss type with a curve split of
// 26 points and a groundwater withdrawal.
BENCHMARK(BM_UrbanStep)->Arg(SOURCESINK)->Arg(LOSS_CURVE_WITHDRAWAL)->ArgName("form");

}  // namespace

BENCHMARK_MAIN();
