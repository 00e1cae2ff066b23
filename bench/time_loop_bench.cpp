// The time loop over a generated flow network of 10,000 elements, 100,000
// hourly steps: the cost of the clock, the element pass and the step results
// per element and step. Two networks: junction points, whose kind has no
// operations, and routing reaches of a registered trivial kind whose step
// is one multiply-add and whose state values are its inflow and outflow.
// Each with and without publication of the current element's state: it is
// switched on by objectives whose evaluation does nothing, and then every
// element is published (its inflow stored, its state buffer cleared, filled
// and copied, its function count set). Without a reader nothing is
// published and elements without a step keep their plain path. A state
// definition that writes at one date after the period costs the test of
// every step whether a state is due, and nothing else. A last pair of
// cases runs the loop as a user runs it: 1,000 elements for a year of
// hourly steps with the main results of every element written and the
// progress line shown every step (the console going to a file). Every case
// counts the allocations of the whole loop per time step.
#include <benchmark/benchmark.h>

#include "bench/allocation_count.h"

#include "bench/repeated_main.h"

#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>

#include "app/registry.h"
#include "app/sim_hooks.h"
#include "network/element_kinds.h"
#include "network/state_vector.h"
#include "app/run_state.h"
#include "app/sim_init.h"
#include "app/sim_prerun.h"
#include "app/sys_release.h"
#include "app/system_record.h"
#include "core/unit_table.h"
#include "app/time_loop.h"
#include "core/console.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_text.h"

namespace {

constexpr int kElements = 10000;
constexpr int kSteps = 100000;
constexpr int kRunElements = 1000;  // the cases run as a user runs them
constexpr int kRunSteps = 8760;

std::string key_of(int i, char letter) {
  static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string k(1, letter);
  k += digits[(i / 1296) % 36];
  k += digits[(i / 36) % 36];
  k += digits[i % 36];
  return k;
}

std::string sys_line(const std::string& key, const std::string& out, bool results) {
  std::string l(93, ' ');
  l.replace(2, 7, "Element");
  l.replace(28, 4, key);
  if (!out.empty()) l.replace(52, 4, out);
  l[69] = results ? 'J' : 'N';
  l[73] = 'N';
  l.replace(76, 7, "   10.0");
  l.replace(84, 7, "   20.0");
  l[92] = '1';
  return l;
}

// Slots of the trivial kind's state values, resolved once as a kind does,
// and the flows of the reach computed last.
int32_t g_slot_inflow = 0, g_slot_outflow = 0;
float g_inflow = 0.0f, g_outflow = 0.0f;

// The trivial kind: every reach passes on half its inflow plus one.
void register_trivial_reach() {
  qx::ElementKindOps& trs = qx::element_kind_table().trs;
  trs.STATEIDX = [] {
    g_slot_inflow = qx::ZUST_FINDKEY("1ZU");
    g_slot_outflow = qx::ZUST_FINDKEY("1AB");
  };
  trs.STATEVALUES = [](int32_t, std::span<float> v) {
    if (g_slot_inflow > 0) v[static_cast<size_t>(g_slot_inflow - 1)] = g_inflow;
    if (g_slot_outflow > 0) v[static_cast<size_t>(g_slot_outflow - 1)] = g_outflow;
    return 2;
  };
  trs.ALLOCATE = [](int32_t) { return true; };
  trs.NEWID = [] { return 1; };
  trs.READ = [](const qx::ElementReadArgs&) { return true; };
  trs.START = [](int32_t, const qx::ElementStartArgs&) { return true; };
  trs.STEP = [](int32_t, qx::ElementStepArgs& a) {
    a.outflows[0] = a.inflow * 0.5f + 1.0f;
    g_inflow = a.inflow;
    g_outflow = a.outflows[0];
    return true;
  };
}

void BM_TimeLoop(benchmark::State& state) {
  namespace fs = std::filesystem;
  const bool trivial_kind = state.range(0) != 0;
  const bool publication = state.range(1) != 0;
  const bool state_definition = state.range(2) != 0;
  const bool as_run = state.range(3) != 0;
  const int elements = as_run ? kRunElements : kElements;
  const int steps = as_run ? kRunSteps : kSteps;
  const char letter = trivial_kind ? 'S' : 'P';
  const fs::path dir = fs::temp_directory_path() / "qx_time_loop_bench";
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    std::ofstream sys((dir / "Big.SYS").string(), std::ios::binary);
    for (int h = 0; h < 7; ++h) sys << "* header\r\n";
    // A chain of side branches: every element drains to the next, the last to the outlet.
    for (int i = 0; i < elements - 1; ++i)
      sys << sys_line(key_of(i, letter), i + 1 < elements - 1 ? key_of(i + 1, letter) : "ZPG1", as_run) << "\r\n";
    sys << sys_line("ZPG1", "", as_run) << "\r\n";
  }
  if (trivial_kind) std::ofstream((dir / "Big.TRS").string(), std::ios::binary) << "* reaches\r\n";
  int32_t wd = 0;
  const qx::DATE_VALUE start = qx::DATE_TEXT2R8("20010101 00:00:00");
  const qx::DATE_VALUE end = qx::DATE_ADD(start, steps - 1, "h", wd);
  qx::DateText17 end17;
  qx::DATE_R82TEXT17(end, end17);
  qx::FixedText<16> end16;
  qx::DATE_INTERN2GER(end17.view(), end16);
  {
    std::ofstream all((dir / "Big.ALL").string(), std::ios::binary);
    all << "[SETTINGS]\r\nVERSION=1.3\r\n[SIMULATION]\r\nSimMode=SIMZRE\r\nSimStart=01.01.2001 00:00\r\n"
        << "SimEnd=" << end16.view() << "\r\nTimeStep_min=60\r\nViewTimeStep=" << (as_run ? "1" : "1000000000")
        << "\r\n[CALC]\r\nObjectiveFunction=0\r\nCntrlFunction=0\r\n[FILES]\r\nWel=" << (as_run ? "1" : "0")
        << "\r\nMax=0\r\nBlz=0\r\n";
  }
  if (state_definition)
    std::ofstream((dir / "Big.abz").string(), std::ios::binary)
        << "[SETTINGS]\r\nOption=1\r\nFilenameWrite=" << (dir / "Big").string()
        << "\r\n[WRITE]\r\nNDate=1\r\n01.01.2100 00:00\r\n";
  // The console goes to a file, as when a user's run is logged: a string
  // stream would allocate as it grows.
  std::ofstream console("/dev/null");
  qx::console_redirect(console, false);
  qx::register_modules();
  if (trivial_kind) register_trivial_reach();
  qx::SimJobState& job = qx::sim_job_state();
  const int32_t idx = qx::SIM_INIT(dir.string() + "/", "Big", 0, job.SIM_RUNSTATE);
  if (idx <= 0 || !qx::SIM_PRERUN(job.SIM_RUNSTATE, 0)) {
    state.SkipWithError("set-up failed");
    return;
  }
  // Publication is on while something reads the state vector: objectives
  // that evaluate nothing.
  if (publication) {
    qx::SYS_GETPTR(idx)->DO_OBJECTIVE = true;
    qx::sim_hooks().ZIEL_EVAL = [](int32_t, float, std::string_view, const qx::StepCalendar&, float) {
      return true;
    };
  }
  uint64_t loop_allocations = 0;
  for (auto _ : state) {
    qx::DateText17 startdatum = job.STARTDATUM;
    int32_t error = 0;
    const uint64_t before = g_allocations;
    if (!qx::SYS_TIMELOOP(idx, startdatum, job.end_date.view(), error)) state.SkipWithError("run failed");
    loop_allocations += g_allocations - before;
  }
  const double element_steps = static_cast<double>(elements) * steps;
  // The allocations of the whole loop (the element pass, the results, the
  // progress line) per time step.
  state.counters["allocs/step"] =
      static_cast<double>(loop_allocations) / (static_cast<double>(steps) * static_cast<double>(state.iterations()));
  state.counters["time_per_element_step"] = benchmark::Counter(
      element_steps * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["steps"] = static_cast<double>(qx::SYS_GETPTR(idx)->NSTEP);
  // Released as a job's end does, so that the next case sets up afresh.
  qx::SYS_DEALLOCATE(idx);
  qx::system_reset();
  qx::unit_table_reset();
  qx::sim_job_reset();
  fs::remove_all(dir);
}
BENCHMARK(BM_TimeLoop)
    ->ArgNames({"trivial_kind", "publication", "state_definition", "as_run"})
    ->ArgsProduct({{0, 1}, {0, 1}, {0}, {0}})
    ->Args({0, 0, 1, 0})
    ->Args({1, 0, 1, 0})
    ->Args({0, 0, 0, 1})
    ->Args({1, 0, 0, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

QX_BENCHMARK_MAIN_REPEATED();
