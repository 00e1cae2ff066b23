// Cost of one inflow-element step: a mean discharge shaped by an
// interpolated annual, a weekly and a daily cycle at the dates of an hourly
// year, and an input series times its factor. Allocations per step counted.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "bench/allocation_count.h"
#include "core/messages.h"
#include "elements/inflow/inflow.h"
#include "model/cycles.h"
#include "model/system_series.h"
#include "network/run_context.h"

namespace {

// The lengths add up to 365 days with February at 28, so the list built from them holds 365 * 24 =
// 8760 steps.
constexpr std::array<int32_t, 12> MONTH_LENGTH = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

struct Step {
  int32_t month, day, weekday, hour;
};

std::vector<Step> hourly_year() {
  std::vector<Step> steps;
  int32_t weekday = 3;
  for (int32_t m = 1; m <= 12; ++m)
    for (int32_t d = 1; d <= MONTH_LENGTH[static_cast<size_t>(m - 1)]; ++d) {
      for (int32_t h = 0; h < 24; ++h) steps.push_back({m, d, weekday, h});
      // The weekday moves on once per day, outside the hour loop, and stays in 1 to 7: 6 becomes
      // 7, and 7 % 7 + 1 gives 1.
      weekday = weekday % 7 + 1;
    }
  return steps;
}

// Cycles number 1 of each kind (the annual one interpolated between its
// monthly points), series 7 of 10 m3/s, and two elements: 1 the mean with
// the three cycles, 2 the series at 80 %.
bool set_up() {
  const auto dir = std::filesystem::temp_directory_path() / "qx_inflow_step_bench";
  std::filesystem::create_directories(dir);
  qx::msg_set_file_names((dir / "Bench.err").string(), (dir / "Bench.wrn").string());
  qx::MSG_SET_UNITS(7, 8);
  // The benchmark library may call the timed function several times while it settles the iteration
  // count, and each call sets up again, so the global tables are emptied before anything is
  // allocated.
  qx::cycles_reset();
  qx::system_series_reset();
  qx::inflow_reset();
  qx::run_context_reset();
  std::vector<int32_t> days(12, 1), months(12);
  std::vector<float> year(12), week(7), day(24);
  for (int32_t m = 0; m < 12; ++m) {
    months[static_cast<size_t>(m)] = m + 1;
    // Factors rise from 0.6 in January to 0.6 + 0.05 * 11 = 1.15 in December; months are stored
    // from 1 while the vectors count from 0.
    year[static_cast<size_t>(m)] = 0.6f + 0.05f * static_cast<float>(m);
  }
  for (size_t k = 0; k < 7; ++k) week[k] = 0.9f + 0.03f * static_cast<float>(k);
  for (size_t k = 0; k < 24; ++k) day[k] = 0.8f + 0.02f * static_cast<float>(k);
  // From here on the calls are chained with &&, so after a failure the later creations are not
  // attempted and the function ends with false.
  bool ok = qx::GG_ALLOCATE(qx::GG_KIND_JGG(), 1) && qx::GG_ALLOCATE(qx::GG_KIND_WGG(), 1) &&
            qx::GG_ALLOCATE(qx::GG_KIND_TGG(), 1);
  ok = ok && qx::JGG_CREATE(qx::GG_FREESLOT(qx::GG_KIND_JGG()), 1, 12, qx::JGG_TYP_INTERPOLATED, days, months, year);
  ok = ok && qx::WGG_CREATE(qx::GG_FREESLOT(qx::GG_KIND_WGG()), 1, 7, week);
  ok = ok && qx::TGG_CREATE(qx::GG_FREESLOT(qx::GG_KIND_TGG()), 1, 23, day);
  qx::cycles_set_time_step(3600, false);
  ok = ok && qx::JGG_START(2001, 1, 1, 0);
  ok = ok && qx::ZRE_ALLOCATE(1);
  qx::ZRE_DEFINITION d;
  d.number = 7;
  d.active = true;
  d.file_name = "s.zre";
  const int32_t slot = qx::ZRE_NEWSLOT();
  ok = ok && qx::ZRE_CREATE(slot, d);
  // This check has to come before the next line, which dereferences the record of the slot without
  // testing it.
  if (!ok) return false;
  // The step value is put straight into the record, so the timed loop works with a constant input.
  qx::ZRE_GETRECORD(slot)->VALUE = 10.0f;
  if (!qx::EIN_ALLOCATE(2)) return false;
  qx::EINDATA mean;
  mean.KENSYS = "E001";
  mean.QM = 2.5f;
  mean.FAKTOR = 1.0f;
  mean.JGG = mean.WGG = mean.TGG = 1;
  qx::EINDATA series;
  series.KENSYS = "E002";
  series.DATEIID = 7;
  series.FAKTOR = 0.8f;
  // && runs left to right, so the first element is created and stored before the second is
  // created. The identifiers 1 and 2 are the ones the benchmark arguments select.
  ok = qx::EIN_SETRECORD(qx::EIN_CREATE(), 1, mean) && qx::EIN_SETRECORD(qx::EIN_CREATE(), 2, series);
  return ok && qx::EIN_START(1) && qx::EIN_START(2);
}

void BM_InflowStep(benchmark::State& state) {
  if (!set_up()) {
    state.SkipWithError("inflow elements not set up");
    return;
  }
  const int32_t i = static_cast<int32_t>(state.range(0));
  // Built before the allocation counter starts, so the growth of this vector is not charged to the
  // steps.
  const std::vector<Step> steps = hourly_year();
  std::array<float, 3> out{}, out2{};
  size_t k = 0;
  int32_t n = 1;
  const AllocationCount allocs;
  for (auto _ : state) {
    const Step& s = steps[k];
    // The date index wraps from 8759 to 0, while the step number n goes on rising. The reference s
    // was bound before k changes and still points at the current step.
    k = k + 1 == steps.size() ? 0 : k + 1;
    if (!qx::EIN_STEP(i, n++, 3600, s.month, s.day, s.weekday, s.hour, 1, out, out2))
      state.SkipWithError("step failed");
    benchmark::DoNotOptimize(out);
    benchmark::DoNotOptimize(out2);
  }
  // Reported before the resets below, so that their work stays out of the count.
  allocs.report(state);
  state.SetLabel(i == 1 ? "mean with three cycles" : "series times factor");
  qx::inflow_reset();
  qx::cycles_reset();
  qx::system_series_reset();
}
BENCHMARK(BM_InflowStep)->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
