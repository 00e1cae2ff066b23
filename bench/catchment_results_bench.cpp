// The catchment values of one output step: the main result columns (all 28
// selected), the nine soil columns and the four storage sums of 100
// catchments, as the result output asks for them after every time step.
// Reports the time per catchment and the allocations per call (expected 0).
#include "bench/allocation_count.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "elements/catchment/catchment.h"
#include "elements/catchment/catchment_results.h"
#include "elements/hydrology/snow.h"

namespace {

constexpr int32_t kCatchments = 100;

void set_up() {
  using namespace qx;
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qx_catchment_results_bench";
  std::filesystem::create_directories(dir);
  const std::string kal = (dir / "BENCH.KAL").string();
  std::ofstream(kal) << "";
  catchment_reset();
  snow_reset();
  catchment_results_reset();
  SNOW_ALLOCATE(kCatchments);
  EZG_ALLOCATE(kCatchments, kal);
  for (int32_t i = 1; i <= kCatchments; ++i) {
    const int32_t s = SNOW_NEWID();
    SNOW_CREATE(s);
    const int32_t idx = EZG_FIND();
    EzgDeriveInput in;
    in.SNOWID = s;
    EZG_DERIVE(idx, "A" + std::to_string(100 + i).substr(1), EZG_KSYS, in);
    EZG_RECORD& r = *EZG_GET(idx);
    r.NQAB = 2;
    r.IZRESNOW = 1;
    r.HN[0] = 0.1f * static_cast<float>(i);
  }
  EZG_OUTFLAGS([](std::string_view, std::string_view) { return true; });
  for (int32_t& s : catchment_result_state().state_slot) s = 1;
}

void BM_CatchmentOutValues(benchmark::State& state) {
  set_up();
  std::vector<float> values(150);
  AllocationCount allocs;
  for (auto _ : state) {
    for (int32_t i = 1; i <= kCatchments; ++i) {
      benchmark::DoNotOptimize(qx::EZG_OUTVALUES(i, values));
      benchmark::DoNotOptimize(qx::EZG_OUTVALUES_SOIL(i, values, 3));
      benchmark::DoNotOptimize(qx::EZG_OUTVALUES_STORAGE(i, values));
    }
    benchmark::ClobberMemory();
  }
  allocs.report(state);
  state.SetItemsProcessed(state.iterations() * kCatchments);
}
BENCHMARK(BM_CatchmentOutValues);

}  // namespace

BENCHMARK_MAIN();
