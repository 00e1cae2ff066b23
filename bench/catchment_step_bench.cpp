// Cost of the catchment time step without hydrotopes: 100 catchments of
// loss options 1 and 2 (half each), design-storm input with rain on every
// third hour, stepped hour by hour; every catchment's step is one call.
// Allocations per step of all 100 catchments counted.
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/allocation_count.h"
#include "core/messages.h"
#include "elements/catchment/catchment.h"
#include "elements/catchment/catchment_step.h"
#include "elements/hydrology/snow.h"
#include "elements/hydrotope/hydrotopes.h"
#include "network/element_container.h"
#include "network/run_context.h"

namespace {

constexpr int32_t CATCHMENTS = 100;

// The benchmark library may call this function several times with growing iteration counts, and
// the catchments live in module state, so the setup starts with the resets and builds everything
// anew before the timed loop.
void BM_CatchmentStep(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "qx_catchment_step_bench";
  std::filesystem::create_directories(dir);
  const std::string kal = (dir / "Bench.KAL").string();
  // Binary mode writes the \r\n pairs as they stand; text mode on Windows would turn them into
  // \r\r\n.
  std::ofstream(kal, std::ios::binary) << "[SETTINGS]\r\nVERSION=2000\r\n";
  qx::msg_set_file_names((dir / "Bench.err").string(), (dir / "Bench.wrn").string());
  qx::MSG_SET_UNITS(7, 8);
  qx::catchment_reset();
  qx::hydrotope_reset();
  qx::snow_reset();
  qx::run_context_reset();
  qx::RunContext& ctx = qx::run_context_fill();
  ctx.dtsec = 3600;
  ctx.dtmin = 60;
  ctx.date_text = "20200615 12:00:00";
  bool ok = qx::SNOW_ALLOCATE(CATCHMENTS) && qx::EZG_ALLOCATE(CATCHMENTS, kal);
  for (int32_t i = 1; ok && i <= CATCHMENTS; ++i) {
    qx::EzgDeriveInput in;
    // Odd i gets option 2, even i option 1, 50 catchments each.
    in.LOSSOPTION = 1 + i % 2;
    in.Aezg = 500.0f;
    in.VG = 0.1f;
    in.HMax = 400.0f;
    in.HMin = 200.0f;
    in.LG = 3000.0f;
    in.PSI = 0.3f;
    in.CNII = 75.0f;
    in.QBasis = 0.2f;
    in.Muld = 3.0f;
    in.UrbanLoss = 1.0f;
    in.ETp = 500.0f;
    in.SNOWID = qx::SNOW_NEWID();
    ok = in.SNOWID > 0 && qx::SNOW_CREATE(in.SNOWID) && qx::EZG_DERIVE(qx::EZG_FIND(), "E" + std::to_string(i), qx::EZG_KSYS, in);
    if (!ok) break;
    // The loop number serves as the catchment's index here and in the timed loop, which relies on
    // EZG_FIND handing out 1, 2, 3 and so on after the reset.
    qx::EZG_RECORD* r = qx::EZG_GET(i);
    r->ISPROG = true;
    r->PROGTYP = 0;
    r->PROGDAUER = 60;
    r->PROGFAK = 1.0f;
    r->PROGTEMP = 8.0f;
    r->PROGETP = 0.1f;
    r->IQAB.fill(1);
    qx::EZG_CASCADE_CONSTANTS(i);
  }
  if (!ok) {
    state.SkipWithError("catchments not set up");
    return;
  }
  qx::ELEMENT_RECORD element;
  std::array<float, 7> components = {0.0f, 0.1f, 0.05f, 0.0f, 0.1f, 0.0f, 0.1f};
  qx::ElementStepArgs args;
  args.element = &element;
  args.component_inflows = components;
  int64_t step = 0;
  // Created after the setup, so that the allocations made there stay out of the count.
  const AllocationCount allocs;
  for (auto _ : state) {
    ctx.step_no = 1;
    // The calendar follows from the step count, with months of 720 hours: step 750 gives hour 6,
    // month 2 and hydro_day 32. The month starts over after 8640 steps, hydro_day after 8760.
    ctx.hour = static_cast<int32_t>(step % 24);
    ctx.day_changed = ctx.hour == 0;
    ctx.month = 1 + static_cast<int32_t>((step / 720) % 12);
    ctx.hydro_day = 1 + static_cast<int32_t>((step / 24) % 365);
    const float rain = step % 3 == 0 ? 2.0f : 0.0f;
    for (int32_t i = 1; i <= CATCHMENTS; ++i) {
      qx::EZG_GET(i)->PROGN = rain;
      if (!qx::EZG_STEP(i, args)) state.SkipWithError("step failed");
    }
    benchmark::DoNotOptimize(args.outflows);
    ++step;
  }
  allocs.report(state);
  // The inverted rate is time divided by catchment steps: 1000 iterations in 0.5 s are 100,000
  // steps, so 5 µs each.
  state.counters["time/catchment-step"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * CATCHMENTS,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  qx::catchment_reset();
  qx::hydrotope_reset();
  qx::snow_reset();
  qx::run_context_reset();
}
BENCHMARK(BM_CatchmentStep);

}  // namespace

BENCHMARK_MAIN();
