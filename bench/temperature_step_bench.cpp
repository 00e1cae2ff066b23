// Cost of the water temperature per element and step. 1,000 temperature
// systems, each fed by the two systems before it (outlets 1 and 2 of every
// system feed the next two): the mixing of the inflow, the state values,
// the outflow temperatures and the state values again, as the element pass
// calls them, for the general rule (a diversion mixing its inflow with no
// storage), a given temperature of a base value with an annual and a daily
// cycle, and the passage through a routing reach; the end-of-step shift of
// all systems. Then whole runs of 1,000 junctions or trivial reaches over
// 10,000 hourly steps with the temperature file switched off and on (time
// per element-step). The hand-over of a step's values to the temperature
// result series (time per column). Allocations per call counted.
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "app/registry.h"
#include "timeseries/result_files.h"
#include "app/result_output.h"
#include "app/run_state.h"
#include "app/sim_init.h"
#include "app/sim_prerun.h"
#include "app/sys_release.h"
#include "app/system_record.h"
#include "elements/temperature/temperature_results.h"
#include "app/time_loop.h"
#include "bench/allocation_count.h"
#include "core/console.h"
#include "core/unit_table.h"
#include "elements/temperature/temperature.h"
#include "elements/temperature/temperature_register.h"
#include "model/cycles.h"
#include "network/element_kinds.h"
#include "network/kind_traits.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_text.h"

namespace {

constexpr int32_t kSystems = 1000;
constexpr int32_t kDt = 3600;

enum Rule : int64_t { GENERAL = 0, GIVEN = 1, REACH = 2 };

// The systems, with the rule's relation on every system from the third.
void build(Rule rule) {
  qx::temperature_reset();
  qx::cycles_reset();
  qx::GG_ALLOCATE(qx::GG_KIND_JGG(), 1);
  qx::GG_ALLOCATE(qx::GG_KIND_TGG(), 1);
  std::vector<int32_t> days(12, 1), months(12);
  std::vector<float> values(12), hours(24);
  for (int32_t m = 0; m < 12; ++m) {
    months[static_cast<size_t>(m)] = m + 1;
    values[static_cast<size_t>(m)] = 0.6f + 0.05f * static_cast<float>(m);
  }
  for (size_t h = 0; h < 24; ++h) hours[h] = 0.9f + 0.01f * static_cast<float>(h);
  qx::JGG_CREATE(qx::GG_FREESLOT(qx::GG_KIND_JGG()), 1, 12, qx::JGG_TYP_INTERPOLATED, days, months, values);
  qx::TGG_CREATE(qx::GG_FREESLOT(qx::GG_KIND_TGG()), 1, 23, hours);
  qx::cycles_set_time_step(kDt, false);
  qx::JGG_START(2001, 1, 1, 0);

  qx::TEMP_ALLOCATE(1);
  qx::TEMP_CREATE();
  qx::TEMP_SYS_ALLOCATE(1, kSystems);
  const int32_t kind = rule == REACH ? qx::KSYS_TRS : qx::KSYS_VER;
  for (int32_t i = 1; i <= kSystems; ++i) {
    std::array<int32_t, 8> up{};
    if (i > 2) up = {i - 2, i - 1};
    const std::array<int32_t, 3> down = {i + 1 <= kSystems ? i + 1 : 0, i + 2 <= kSystems ? i + 2 : 0, 0};
    qx::TEMP_BUILDSYS(1, i, i, "V", "V", false, 0, kind, up, down);
    qx::TEMP_SYSTEM& s = *qx::TEMP_GETSYS(i);
    if (i <= 2) continue;
    if (rule == GIVEN) {
      s.PTRTQAB = std::make_unique<qx::TEMP_TQAB>();
      s.PTRTQAB->R8TVAL = 15.0;
      s.PTRTQAB->IJGG = 1;
      s.PTRTQAB->ITGG = 1;
      s.ITYP = 1;
    } else if (rule == REACH) {
      s.PTRTTRS = std::make_unique<qx::TEMP_TTRS>();
      s.PTRTTRS->R8ALPHA = 10.0;
      s.PTRTTRS->R8TVAL = 20.0;
      s.ITYP = 2;
      qx::TEMP_TRS_START(i, 2, 1000.0f, 0.0f);
      qx::TEMP_TRS_STEP(i, 5000.0f, 0.4f);
    }
  }
  qx::TemperatureState& st = qx::temperature_state();
  for (int32_t k = 0; k < qx::TEMP_NKEYS; ++k) st.slot[static_cast<size_t>(k)] = 50 + k;
  qx::temp_set_switch(true);
  qx::TEMP_START();
  // Water at 1 m3/s through the chain, at 20 degC from the first two.
  for (int32_t i = 1; i <= 2; ++i) {
    qx::TEMP_SYSTEM& s = *qx::TEMP_GETSYS(i);
    s.QAB[0] = {1.0f, 1.0f, 0.0f};
    s.TAB[0] = {20.0f, 20.0f, 20.0f};
  }
}

void BM_ElementTemperature(benchmark::State& state) {
  const Rule rule = static_cast<Rule>(state.range(0));
  build(rule);
  std::array<float, 150> buffer{};
  const std::array<float, 3> out = {1.0f, 1.0f, 0.0f};
  const std::optional<float> volume =
      rule == REACH ? std::optional<float>(14400.0f) : std::optional<float>();
  int32_t hour = 0;
  AllocationCount allocations;
  for (auto _ : state) {
    for (int32_t i = 3; i <= kSystems; ++i) {
      qx::TEMP_STEP(i, kDt, 2.0f);
      qx::TEMP_STATEVALUES(1, i, buffer);
      qx::TEMP_STEP_OUTFLOW(i, kDt, 6, 15, 3, hour, 2.0f, out, volume);
      qx::TEMP_STATEVALUES(1, i, buffer);
    }
    hour = (hour + 1) % 24;
    benchmark::DoNotOptimize(buffer.data());
  }
  allocations.report(state);
  state.counters["time_per_element"] =
      benchmark::Counter(static_cast<double>(kSystems - 2), benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_ElementTemperature)->ArgName("rule")->Arg(GENERAL)->Arg(GIVEN)->Arg(REACH);

void BM_StepEndShift(benchmark::State& state) {
  build(GENERAL);
  AllocationCount allocations;
  for (auto _ : state) benchmark::DoNotOptimize(qx::TEMP_STATE_WRITE(false));
  allocations.report(state);
  state.counters["time_per_system"] = benchmark::Counter(
      kSystems, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StepEndShift);

// --- Whole runs --------------------------------------------------------------------

constexpr int kElements = 1000;
constexpr int kSteps = 10000;

std::string key_of(int i, char letter) {
  const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string k(1, letter);
  k += digits[(i / 1296) % 36];
  k += digits[(i / 36) % 36];
  k += digits[i % 36];
  return k;
}

std::string sys_line(const std::string& key, const std::string& out) {
  std::string l(93, ' ');
  l.replace(2, 7, "Element");
  l.replace(28, 4, key);
  if (!out.empty()) l.replace(52, 4, out);
  l[69] = 'N';
  l[73] = 'N';
  l.replace(76, 7, "   10.0");
  l.replace(84, 7, "   20.0");
  l[92] = '1';
  return l;
}

// Every reach passes on half its inflow plus one.
void register_trivial_reach() {
  qx::ElementKindOps& trs = qx::element_kind_table().trs;
  trs.ALLOCATE = [](int32_t) { return true; };
  trs.NEWID = [] { return 1; };
  trs.READ = [](const qx::ElementReadArgs&) { return true; };
  trs.START = [](int32_t, const qx::ElementStartArgs&) { return true; };
  trs.STEP = [](int32_t, qx::ElementStepArgs& a) {
    a.outflows[0] = a.inflow * 0.5f + 1.0f;
    return true;
  };
}

void BM_WholeRun(benchmark::State& state) {
  namespace fs = std::filesystem;
  const bool trivial_kind = state.range(0) != 0;
  const bool temperature = state.range(1) != 0;
  const char letter = trivial_kind ? 'S' : 'P';
  const fs::path dir = fs::temp_directory_path() / "qx_temperature_run_bench";
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    std::ofstream sys((dir / "Big.SYS").string(), std::ios::binary);
    for (int h = 0; h < 7; ++h) sys << "* header\r\n";
    for (int i = 0; i < kElements - 1; ++i)
      sys << sys_line(key_of(i, letter), i + 1 < kElements - 1 ? key_of(i + 1, letter) : "ZPG1") << "\r\n";
    sys << sys_line("ZPG1", "") << "\r\n";
  }
  if (trivial_kind) std::ofstream((dir / "Big.TRS").string(), std::ios::binary) << "* reaches\r\n";
  std::ofstream((dir / "Big.TEM").string(), std::ios::binary)
      << "[SETTINGS]\r\nVERSION=1.1\r\nAKTIV=" << (temperature ? 1 : 0) << "\r\n[TEMPERATUR]\r\nStart=0\r\n";
  int32_t wd = 0;
  const qx::DATE_VALUE start = qx::DATE_TEXT2R8("20010101 00:00:00");
  const qx::DATE_VALUE end = qx::DATE_ADD(start, kSteps - 1, "h", wd);
  qx::DateText17 end17;
  qx::DATE_R82TEXT17(end, end17);
  qx::FixedText<16> end16;
  qx::DATE_INTERN2GER(end17.view(), end16);
  std::ofstream((dir / "Big.ALL").string(), std::ios::binary)
      << "[SETTINGS]\r\nVERSION=1.3\r\n[SIMULATION]\r\nSimMode=SIMZRE\r\nSimStart=01.01.2001 00:00\r\n"
      << "SimEnd=" << end16.view() << "\r\nTimeStep_min=60\r\nViewTimeStep=1000000000\r\n"
      << "[CALC]\r\nObjectiveFunction=0\r\nCntrlFunction=0\r\n[FILES]\r\nWel=0\r\nMax=0\r\nBlz=0\r\n";
  std::ostringstream console;
  qx::console_redirect(console, false);
  qx::register_modules();
  if (trivial_kind) register_trivial_reach();
  qx::SimJobState& job = qx::sim_job_state();
  const int32_t idx = qx::SIM_INIT(dir.string() + "/", "Big", 0, job.SIM_RUNSTATE);
  if (idx <= 0 || !qx::SIM_PRERUN(job.SIM_RUNSTATE, 0)) {
    state.SkipWithError("set-up failed");
    return;
  }
  AllocationCount allocations;
  for (auto _ : state) {
    qx::DateText17 startdatum = job.STARTDATUM;
    int32_t error = 0;
    if (!qx::SYS_TIMELOOP(idx, startdatum, job.end_date.view(), error)) state.SkipWithError("run failed");
  }
  allocations.report(state);
  state.counters["time_per_element_step"] =
      benchmark::Counter(static_cast<double>(kElements) * kSteps * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["temperature_on"] = qx::temp_switch_on() ? 1.0 : 0.0;
  qx::SYS_DEALLOCATE(idx);
  qx::system_reset();
  qx::unit_table_reset();
  qx::sim_job_reset();
  fs::remove_all(dir);
}
BENCHMARK(BM_WholeRun)
    ->ArgNames({"trivial_kind", "temperature"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// --- Result values ----------------------------------------------------------------

// The hand-over of a step's values to the temperature series: 1,000 reach
// systems with results, two keys each (T1Z, T1A), into a binary series
// written at every step (per_record 1) or gathered over the steps of a long
// output interval (per_record 1,000,000: no write). Time per column.
void BM_ResultValues(benchmark::State& state) {
  namespace fs = std::filesystem;
  const int32_t per_record = static_cast<int32_t>(state.range(0));
  const fs::path dir = fs::temp_directory_path() / "qx_temperature_results_bench";
  fs::remove_all(dir);
  fs::create_directories(dir);
  qx::reset_all_modules();
  qx::register_modules();
  qx::RESULT_SETPROJECTPATH(dir.string() + "/");
  qx::RESULT_SETPROJECTNAME("Big");
  qx::TEMP_ALLOCATE(1);
  qx::TEMP_CREATE();
  qx::TEMP_SYS_ALLOCATE(1, kSystems);
  const std::array<int32_t, 8> up{};
  const std::array<int32_t, 3> down{};
  for (int32_t i = 1; i <= kSystems; ++i)
    qx::TEMP_BUILDSYS(1, i, i, key_of(i, 'S'), "Reach", true, 0, qx::KSYS_TRS, up, down);
  qx::TemperatureState& st = qx::temperature_state();
  for (int32_t k = 0; k < qx::TEMP_NKEYS; ++k) st.slot[static_cast<size_t>(k)] = 50 + k;
  st.out_flag[static_cast<size_t>(qx::KSYS_TRS)].fill(true);
  qx::temp_set_switch(true);
  qx::SubmodelOutputArgs args;
  args.unit = qx::TEMP_RESULT_UNIT;
  args.run_stamp = "01.01.2001 00:00:00";
  args.sim_start = args.zre_start = "20010101 00:00:00";
  args.sim_end = args.zre_end = "20020101 00:00:00";
  args.step_minutes = 60;
  args.per_record = per_record;
  args.binary = true;
  if (!qx::TEMP_OUTPUT(args) || !qx::RESULT_START(0.0, "01.01.2001 00:00")) {
    state.SkipWithError("set-up failed");
    return;
  }
  AllocationCount allocations;
  double date = 0.0;
  for (auto _ : state) {
    date += 1.0 / 24.0;
    benchmark::DoNotOptimize(qx::TEMP_OUTVALUES(date, "01.01.2001 00:00"));
  }
  allocations.report(state);
  state.counters["time_per_column"] = benchmark::Counter(
      2.0 * kSystems, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  qx::reset_all_modules();
  fs::remove_all(dir);
}
BENCHMARK(BM_ResultValues)->ArgName("per_record")->Arg(1)->Arg(1000000);

}  // namespace

BENCHMARK_MAIN();
