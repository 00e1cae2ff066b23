// Cost of the layered temperature model of a reservoir per step: the step
// (inflow, three functions, exchange, circulation on) and the end of the
// step (the re-layout over the content and the 10 degC search), for 5 and
// 20 layers over a storage curve of 50 points, with one pass per step or
// a repeated pass as controls make it. Hourly steps from 1 January 2001,
// so the initial circulation runs and the later steps wait. Allocations per
// step counted.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "bench/allocation_count.h"
#include "elements/temperature/hypolimnion.h"
#include "elements/temperature/temperature.h"
#include "elements/temperature/temperature_register.h"
#include "model/storage_curves.h"
#include "network/kind_traits.h"
#include "timeseries/date_value.h"

namespace {

constexpr double kCapacity = 1e7;  // [m3]

// One reservoir system with its layered model of n layers, started full.
void build(int32_t n) {
  qx::temperature_reset();
  qx::storage_curve_reset();
  qx::FKNL_ALLOCATE(1);
  std::array<float, 50> wsp{};
  std::array<double, 50> vol{}, area{};
  for (size_t k = 0; k < 50; ++k) {
    const double x = static_cast<double>(k) / 49.0;
    wsp[k] = 300.0f + 30.0f * static_cast<float>(x);
    vol[k] = x * x;  // a basin that widens upwards
    area[k] = 10.0 + 90.0 * x;
  }
  qx::FKNL_CREATE(1, true, kCapacity, 50, wsp, vol, area);
  qx::TEMP_ALLOCATE(1);
  qx::TEMP_CREATE();
  qx::TEMP_SYS_ALLOCATE(1, 1);
  const std::array<int32_t, 8> up{};
  const std::array<int32_t, 3> down{};
  qx::TEMP_BUILDSYS(1, 1, 1, "T001", "Lake", true, 0, qx::KSYS_TAL, up, down);
  qx::temp_set_switch(true);
  qx::TempRelationLine line;
  line.key = "T001";
  line.active = 1;
  line.type = 3;
  line.t_top = 14.0;
  line.t_bottom = 4.0;
  line.n_layers = n;
  line.par1 = 5.0;
  line.par2 = 2.0;
  line.par3 = 0.5;
  line.mode = 4;
  line.tval = 12.0;
  auto h = std::make_unique<qx::Hypolimnion_Objekt>();
  qx::TEMP_HYPO_CREATE(*h, line, 4.0);
  qx::TEMP_GETSYS(1)->PTRHYP = std::move(h);
  qx::TEMP_GETSYS(1)->ITYP = 3;
  const std::array<qx::FixedText<3>, 3> codes = {qx::FixedText<3>("QAA"), qx::FixedText<3>("QAB"),
                                                 qx::FixedText<3>("EPQ")};
  const std::array<int32_t, 3> outlets = {1, 2, 0};
  const std::array<float, 3> levels = {305.0f, 322.0f, 0.0f};
  qx::TEMP_HYPO_START(1, 300.0f, 330.0f, 1, 3, codes, outlets, levels);
  qx::TEMP_HYPO_LAYERS(1, kCapacity);
  qx::TEMP_HYPO_STARTTEMP(1);
  qx::TEMP_GETSYS(1)->TZU[0] = 16.0f;
}

void BM_LayeredReservoirStep(benchmark::State& state) {
  const int32_t layers = static_cast<int32_t>(state.range(0));
  const bool repeated = state.range(1) != 0;
  build(layers);
  const std::array<float, 3> q = {3.0f, 1.0f, 0.01f};
  const qx::DATE_VALUE start = qx::DATE_JOIN(2001, 1, 1, 0, 0);
  int64_t n = 0;
  const AllocationCount count;
  for (auto _ : state) {
    const qx::HypoStepDate d{start + static_cast<double>(n), 1, "20010101 00:00:00"};
    const int32_t hour = static_cast<int32_t>(n % 24);
    qx::TEMP_HYPO_INFLOW(1, 4.0f, q);
    qx::TEMP_HYPO_STEP(1, d, 3600, 1, 1, 1, hour);
    if (repeated) {
      qx::TEMP_HYPO_INFLOW(1, 4.01f, q);
      qx::TEMP_HYPO_STEP(1, d, 3600, 1, 1, 1, hour);
    }
    qx::TEMP_HYPO_STEPEND(1, kCapacity);
    ++n;
  }
  count.report(state);
}
BENCHMARK(BM_LayeredReservoirStep)
    ->ArgsProduct({{5, 20}, {0, 1}})
    ->ArgNames({"layers", "repeated"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
