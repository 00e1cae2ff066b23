// Cost of one diversion step for each method: threshold, share, the curve
// of 26 points (inflows spread over and above it, so that the search of the
// segment and the extrapolation are both measured) and the rule without
// cycles or control. Allocations per step counted.
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>

#include "bench/allocation_count.h"
#include "core/messages.h"
#include "elements/diversion/diversion.h"

namespace {

bool set_up_diversions() {
  const auto dir = std::filesystem::temp_directory_path() / "qx_diversion_step_bench";
  std::filesystem::create_directories(dir);
  qx::msg_set_file_names((dir / "Bench.err").string(), (dir / "Bench.wrn").string());
  qx::MSG_SET_UNITS(7, 8);
  qx::diversion_reset();
  if (!qx::VER_ALLOCATE(4)) return false;
  qx::VerCreateInput in;
  in.method = qx::VER_THRESHOLD;
  in.threshold = 2.0f;
  in.accuracy = 1.0f;
  bool ok = qx::VER_CREATE(qx::VER_NEWID(), "V001", in);
  in.method = qx::VER_SHARE;
  in.share = 0.4f;
  ok = ok && qx::VER_CREATE(qx::VER_NEWID(), "V002", in);
  in.method = qx::VER_CURVE;
  in.npoints = qx::VER_KNL_MAX;
  for (int32_t j = 0; j < qx::VER_KNL_MAX; ++j) {
    in.qz[static_cast<size_t>(j)] = static_cast<float>(j);
    in.qa[static_cast<size_t>(j)] = 0.5f * static_cast<float>(j);
  }
  ok = ok && qx::VER_CREATE(qx::VER_NEWID(), "V003", in);
  in.method = qx::VER_RULE;
  in.rule_q = 1.5f;
  in.outlet = 2;
  ok = ok && qx::VER_CREATE(qx::VER_NEWID(), "V004", in);
  return ok;
}

void BM_DiversionStep(benchmark::State& state) {
  if (!set_up_diversions()) {
    state.SkipWithError("diversions not set up");
    return;
  }
  const int32_t i = static_cast<int32_t>(state.range(0));
  // Inflows 0 .. 31.5 m3/s: below and above the threshold, inside and above the curve.
  std::array<float, 64> inflows{};
  for (size_t k = 0; k < inflows.size(); ++k) inflows[k] = 0.5f * static_cast<float>(k);
  std::array<float, 3> out{}, out2{};
  size_t k = 0;
  const AllocationCount allocs;
  for (auto _ : state) {
    const float q = inflows[k];
    k = (k + 1) & 63u;
    if (!qx::VER_STEP(i, 6, 15, 3, 12, q, 0.5f * q, out, out2)) state.SkipWithError("step failed");
    benchmark::DoNotOptimize(out);
    benchmark::DoNotOptimize(out2);
  }
  allocs.report(state);
  qx::diversion_reset();
}
// 1 threshold, 2 share, 3 curve of 26 points, 4 rule.
BENCHMARK(BM_DiversionStep)->Arg(1)->Arg(2)->Arg(3)->Arg(4);

}  // namespace

BENCHMARK_MAIN();
