// A run of a small system through start conditions, result output set-up,
// time loop and release: the result series, the maxima and their file as
// the run drives them, with one element kind whose outflow is the step
// number.
#include <gtest/gtest.h>

#include "network/run_context.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "app/element_pass.h"
#include "app/extra_outputs.h"
#include "timeseries/result_files.h"
#include "app/result_output.h"
#include "network/result_output_hooks.h"
#include "app/run_driver.h"
#include "app/run_state.h"
#include "app/sim_hooks.h"
#include "app/sim_maxima.h"
#include "app/start_conditions.h"
#include "app/step_results.h"
#include "app/sys_release.h"
#include "app/time_loop.h"
#include "network/element_kinds.h"
#include "postproc/post_driver.h"
#include "timeseries/date_text.h"
#include "report_fixture.h"

namespace qx {
namespace {

struct ReachScript {
  int32_t fail_at_step = 0;  // the step whose result values fail (0: none)
  int32_t bad_at_step = 0;   // the step of `bad_outflow` and `bad_value` (0: none)
  float bad_outflow = 0.0f;  // the outflow of outlet 1 in that step
  float bad_value = 0.0f;    // the result value in that step
  std::vector<bool> first_steps;  // the first-step flag of every step routine call
};
ReachScript g_reach;

class RunWiring : public test::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    g_reach = {};
    SimJobState& job = sim_job_state();
    job.Path = path_;
    job.System = "Sys";
    SYSCONT& s = sys();
    s.IsWEL = true;
    s.OUT_MAX = true;
    s.IsBIL = false;
    s.DTSEC = 3600;
    s.DTMIN = 60;
    s.SIMBEGINN = "20010101 00:00:00";
    s.SIMENDE = "20010102 00:00:00";
    system_state().settings.window_start = s.SIMBEGINN.full();
    system_state().settings.window_end = s.SIMENDE.full();
    system_state().settings.decimals = 1;
    // A routing reach whose outflow is the step number; its one result value
    // is that outflow.
    ElementKindOps& trs = element_kind_table().trs;
    trs.START = [](int32_t, const ElementStartArgs&) { return true; };
    trs.STEP = [](int32_t, ElementStepArgs& a) {
      g_reach.first_steps.push_back(run_context().first_step);
      a.outflows[0] = static_cast<float>(run_context().step_no);
      if (run_context().step_no == g_reach.bad_at_step) a.outflows[0] = g_reach.bad_outflow;
      return true;
    };
    trs.NOUTVALUES = [](int32_t) { return 1; };
    trs.OUTPUT = [](int32_t, std::string_view key, int32_t, std::span<ResultName> n, std::span<ResultName> u) {
      n[0] = "       " + std::string(key.substr(0, 4)) + "_1AB";
      u[0] = "    m3/s";
      return 1;
    };
    trs.OUTVALUES = [](int32_t, std::span<float> v) {
      if (sim_job_state().SIM_STEPNO - 1 == g_reach.fail_at_step) return -1;
      v[0] = ELEM_GET(1)->QQAB[0][0];
      if (sim_job_state().SIM_STEPNO - 1 == g_reach.bad_at_step) v[0] = g_reach.bad_value;
      return 1;
    };
    // Two state values: the inflow and the outflow of outlet 1.
    trs.NSTATE = [](int32_t) { return 2; };
    trs.STATEVALUES = [](int32_t, std::span<float> v) {
      v[0] = ELEM_GET(1)->QQZU[0];
      v[4] = ELEM_GET(1)->QQAB[0][0];
      return 2;
    };
    trs.STATENAMES = [](int32_t, std::span<StateName> n) {
      n[0] = "1ZU";
      n[4] = "1AB";
      return 2;
    };
    // The reach with results, and a junction without kind operations.
    network({{"S001", false, true}, {"P002", false, true}});
    ELEM_GET(1)->KSYS = KSYS_TRS;
    ELEM_GET(1)->IDOBJ = 1;
    ELEM_GET(2)->KSYS = 9;
    ASSERT_TRUE(MAX_ALLOCATE(2));
    for (int32_t i = 1; i <= 2; ++i) ASSERT_TRUE(MAX_CREATE(MAX_NEWID(), ELEM_KEY(i).full(), ELEM_GET(i)->KSYS));
  }
  // Start conditions, result set-up and the time loop; the loop's result.
  bool run(DateText17& date) {
    EXPECT_TRUE(SYS_STARTCOND(1));
    EXPECT_TRUE(SYS_OUTINIT(1, 0));
    date = sys().SIMBEGINN;
    int32_t code = 0;
    return SYS_TIMELOOP(1, date, sys().SIMENDE.full(), code);
  }
  std::vector<std::string> lines_of(const std::string& name) {
    unit_flush(WEL_UNIT);
    unit_flush(WMX_UNIT);
    return file_lines(name);
  }
};

TEST_F(RunWiring, EveryStepReachesTheSeriesAndTheMaxima) {
  DateText17 date;
  ASSERT_TRUE(run(date));
  // A day of hourly steps: 25 records after the three head lines, the
  // outflow of each step in the element's column.
  const std::vector<std::string> wel = lines_of("Sys.WEL");
  ASSERT_EQ(wel.size(), 28u);
  EXPECT_NE(wel[1].find("S001_1AB"), std::string::npos) << wel[1];
  for (size_t r = 3; r < wel.size(); ++r) {
    char want[40];
    std::snprintf(want, sizeof want, " %15.1f", static_cast<double>(r - 2));
    EXPECT_EQ(wel[r].substr(17), want) << wel[r];
  }
  EXPECT_EQ(wel[3].substr(1, 16), "01.01.2001 00:00");
  EXPECT_EQ(wel[27].substr(1, 16), "02.01.2001 00:00");
  const std::string info = test::TempDir::read(path_ + "Sys.WELINFO");
  EXPECT_NE(info.find("AnzahlElemente=         1"), std::string::npos) << info;

  // The maxima of the reach: its largest outflow, updated and committed at
  // every step; the junction's record is never updated.
  const MAXRECORD* reach = MAX_GET(1);
  ASSERT_NE(reach, nullptr);
  EXPECT_FLOAT_EQ(reach->QAB[0][0], 25.0f);
  EXPECT_FLOAT_EQ(reach->QAB[0][1], 25.0f);
  EXPECT_FLOAT_EQ(MAX_GET(2)->QAB[0][0], 0.0f);
  // The maxima file: its header, and the block of 1 November 2000 closed
  // after the first step.
  const std::vector<std::string> wmx = lines_of("Sys.WMX");
  ASSERT_GE(wmx.size(), 6u);
  EXPECT_EQ(wmx[0].substr(0, 6), " *WMX ");
  EXPECT_NE(wmx[3].find("S001_1ZU"), std::string::npos) << wmx[3];
  EXPECT_EQ(wmx.size(), 6u);

  // Release: column arrays, result objects and maxima are gone.
  SYS_RESET(1);
  EXPECT_FALSE(result_output_state().columns_allocated);
  SYS_DEALLOCATE(1);
  EXPECT_EQ(RESULT_FIND(WEL_UNIT), nullptr);
  EXPECT_EQ(maxima_state().n, 0);
  EXPECT_EQ(MAX_GET(1), nullptr);
}

TEST_F(RunWiring, FailedResultValuesFailTheStep) {
  g_reach.fail_at_step = 3;
  DateText17 date;
  EXPECT_FALSE(run(date));
  EXPECT_EQ(date.view(), "20010101 02:00:00");
  EXPECT_EQ(sim_job_state().SIM_FINISHED, 0);
  EXPECT_EQ(lines_of("Sys.WEL").size(), 5u);  // the two steps before
}

TEST_F(RunWiring, MaximaAreLeftAloneWithTheSwitchOff) {
  sys().OUT_MAX = false;
  DateText17 date;
  ASSERT_TRUE(run(date));
  EXPECT_FLOAT_EQ(MAX_GET(1)->QAB[0][0], 0.0f);
  EXPECT_FALSE(unit_file_exists(path_ + "Sys.WMX"));
}

TEST_F(RunWiring, OneStepOnItsOwnDoesTheLoopsWork) {
  ASSERT_TRUE(SYS_STARTCOND(1));
  ASSERT_TRUE(SYS_OUTINIT(1, 0));
  sys().AKTDATUM = sys().SIMBEGINN;
  ASSERT_TRUE(SYS_TIMESTEP(1, DATE_TEXT2R8(sys().SIMBEGINN.full()), "01.01.2001 00:00", 62, 1));
  EXPECT_EQ(g_reach.first_steps, std::vector<bool>{true});
  EXPECT_EQ(sys().ELAPSEDMIN, 60);
  EXPECT_EQ(sim_job_state().SIM_STEPNO, 2);
  EXPECT_FLOAT_EQ(MAX_GET(1)->QAB[0][0], 1.0f);
  EXPECT_EQ(lines_of("Sys.WEL").size(), 4u);
  // Another date is no first step.
  sys().AKTDATUM = "20010101 01:00:00";
  ASSERT_TRUE(SYS_TIMESTEP(1, DATE_TEXT2R8(sys().AKTDATUM.full()), "01.01.2001 01:00", 62, 1));
  EXPECT_EQ(g_reach.first_steps, (std::vector<bool>{true, false}));
}

// The step's close keeps what it needs of each element between steps: maxima
// records made anew after a step are the ones the next step updates, and a
// network made anew is closed by its new records.
TEST_F(RunWiring, RecordsMadeAnewBetweenStepsAreTheOnesTheNextStepCloses) {
  ASSERT_TRUE(SYS_STARTCOND(1));
  ASSERT_TRUE(SYS_OUTINIT(1, 0));
  sys().AKTDATUM = sys().SIMBEGINN;
  ASSERT_TRUE(SYS_TIMESTEP(1, DATE_TEXT2R8(sys().AKTDATUM.full()), "01.01.2001 00:00", 62, 1));
  EXPECT_FLOAT_EQ(MAX_GET(1)->QAB[0][1], 1.0f);
  // New maxima records, the reach's at slot 1 again: the second step's
  // outflow 2 is its first maximum.
  ASSERT_TRUE(MAX_ALLOCATE(2));
  for (int32_t i = 1; i <= 2; ++i) ASSERT_TRUE(MAX_CREATE(MAX_NEWID(), ELEM_KEY(i).full(), ELEM_GET(i)->KSYS));
  sys().AKTDATUM = "20010101 01:00:00";
  ASSERT_TRUE(SYS_TIMESTEP(1, DATE_TEXT2R8(sys().AKTDATUM.full()), "01.01.2001 01:00", 62, 1));
  EXPECT_FLOAT_EQ(MAX_GET(1)->QAB[0][0], 2.0f);
  EXPECT_FLOAT_EQ(MAX_GET(1)->QAB[0][1], 2.0f);
  // The network made anew (the reach alone, its flows cleared): its
  // flows are carried over by the next step.
  ELEM_FREE();
  network({{"S001", false, true}});
  ELEM_GET(1)->KSYS = KSYS_TRS;
  ELEM_GET(1)->IDOBJ = 1;
  sys().NELEM = 1;
  ASSERT_TRUE(SYS_STEPRESULTS(1));
  ELEM_GET(1)->QQAB[0][0] = 5.0f;
  ASSERT_TRUE(SYS_STEPRESULTS(1));
  EXPECT_FLOAT_EQ(ELEM_GET(1)->QQAB[1][0], 5.0f);
  EXPECT_FLOAT_EQ(MAX_GET(1)->QAB[0][1], 5.0f);
}

TEST_F(RunWiring, AStepWithAValueThatIsNotANumberFailsNamingElementValueAndDate) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float outflow, value;
    const char* logged;
  } cases[] = {
      {std::numeric_limits<float>::quiet_NaN(), 3.0f, "ERROR;Element S001: outflow 1 is not a number (NaN) at 01.01.2001 02:00"},
      {-inf, 3.0f, "ERROR;Element S001: outflow 1 is infinite (-Inf) at 01.01.2001 02:00"},
      {3.0f, inf, "ERROR;Element S001: result value is infinite (+Inf) at 01.01.2001 02:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logged);
    TearDown();
    SetUp();
    open_log();
    g_reach.bad_at_step = 3;
    g_reach.bad_outflow = c.outflow;
    g_reach.bad_value = c.value;
    DateText17 date;
    EXPECT_FALSE(run(date));
    EXPECT_EQ(date.view(), "20010101 02:00:00");
    const std::string log = log_text();
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    // Nothing of the step is written: the two steps before.
    EXPECT_EQ(lines_of("Sys.WEL").size(), 5u);
  }
}

// The close of a step tests the inflow and each outflow of an element on
// its own: a value that is not a number, infinite, or of magnitude 1e14 or
// more in any one of them fails the step naming it; the largest floats below
// 1e14 in all of them at once pass. (1e14 as a float is 100000000376832,
// "1.000000E+14" in the entry; the float below it is 99999991988224.)
TEST_F(RunWiring, EachFlowOfAnElementIsTestedForTheResultsOnItsOwn) {
  const float limit = 1e14f;
  const float below = std::nextafter(limit, 0.0f);
  ASSERT_EQ(static_cast<double>(below), 99999991988224.0);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float value;
    const char* what;
  } bad[] = {
      {nan, " is not a number (NaN)"},
      {-inf, " is infinite (-Inf)"},
      {limit, " is too large for any result column (1.000000E+14)"},
      {-limit, " is too large for any result column (-1.000000E+14)"},
  };
  // lane 0 the inflow, 1 to 3 the outflows of outlets 1 to 3
  const auto set_flows = [](float fill, int32_t lane, float value) {
    ELEMENT_RECORD& e = *ELEM_GET(1);
    e.QQZU[0] = lane == 0 ? value : fill;
    for (int32_t k = 0; k < 3; ++k) e.QQAB[0][static_cast<size_t>(k)] = lane == k + 1 ? value : fill;
  };
  for (int32_t lane = 0; lane <= 3; ++lane) {
    for (const auto& c : bad) {
      const std::string name = lane == 0 ? "inflow" : "outflow " + std::to_string(lane);
      SCOPED_TRACE(name + c.what);
      TearDown();
      SetUp();
      open_log();
      ASSERT_TRUE(SYS_STARTCOND(1));
      sys().AKTDATUM = sys().SIMBEGINN;
      set_flows(below, -1, 0.0f);
      ASSERT_TRUE(SYS_STEPRESULTS(1));
      set_flows(-below, lane, c.value);
      EXPECT_FALSE(SYS_STEPRESULTS(1));
      const std::string log = log_text();
      EXPECT_NE(log.find("ERROR;Element S001: " + name + c.what + " at 01.01.2001 00:00"), std::string::npos)
          << log;
    }
  }
}

// The reach's extra outputs: two soil-moisture values (.BOF) and one
// storage value (.STR); the value of `output` ("BOF" or "STR") at position
// `position` is `value` in step `bad_at_step`.
struct ExtraScript {
  std::string_view output;
  int32_t position = 0;
  int32_t bad_at_step = 0;
  float value = 0.0f;
};
ExtraScript g_extra_script;

int32_t extra_values(std::string_view output, std::span<float> v, int32_t count) {
  for (int32_t k = 0; k < count; ++k) v[static_cast<size_t>(k)] = static_cast<float>(k + 1);
  const ExtraScript& x = g_extra_script;
  if (x.output == output && sim_job_state().SIM_STEPNO - 1 == x.bad_at_step)
    v[static_cast<size_t>(x.position - 1)] = x.value;
  return count;
}

int32_t extra_names(std::string_view key, std::span<ResultName> n, std::span<ResultName> u, int32_t count) {
  for (int32_t k = 0; k < count; ++k) {
    n[static_cast<size_t>(k)] = "       " + std::string(key.substr(0, 4)) + "_" + std::to_string(k + 1) + "XY";
    u[static_cast<size_t>(k)] = "       -";
  }
  return count;
}

constexpr ExtraOutputOps kReachExtraOutputs{
    .soil = {.COUNT = [](int32_t) { return 2; },
             .NAMES = [](int32_t, std::string_view key, int32_t, std::span<ResultName> n,
                         std::span<ResultName> u) { return extra_names(key, n, u, 2); },
             .VALUES = [](int32_t, std::span<float> v) { return extra_values("BOF", v, 2); }},
    .crop = {},
    .hydrotopes = {},
    .storage = {.COUNT = [](int32_t) { return 1; },
                .NAMES = [](int32_t, std::string_view key, int32_t, std::span<ResultName> n,
                            std::span<ResultName> u) { return extra_names(key, n, u, 1); },
                .VALUES = [](int32_t, std::span<float> v) { return extra_values("STR", v, 1); }},
};

// A value of an extra output that is not a finite number fails the step as
// a main-series value does: the log names the element, the output, the
// value's position and the date, and the loop stops at that step.
TEST_F(RunWiring, AnExtraOutputValueThatIsNotANumberFailsNamingElementValueAndDate) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    ExtraScript script;
    const char* logged;
  } cases[] = {
      {{"BOF", 2, 3, std::numeric_limits<float>::quiet_NaN()},
       "ERROR;Element S001: .BOF result value 2 is not a number (NaN) at 01.01.2001 02:00"},
      {{"BOF", 1, 2, -inf}, "ERROR;Element S001: .BOF result value 1 is infinite (-Inf) at 01.01.2001 01:00"},
      {{"STR", 1, 3, inf}, "ERROR;Element S001: .STR result value is infinite (+Inf) at 01.01.2001 02:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logged);
    TearDown();
    SetUp();
    open_log();
    element_kind_table().trs.extra_outputs = &kReachExtraOutputs;
    sys().OUT_SOIL = true;
    system_state().settings.out_soil = 1;
    system_state().settings.out_storage = 1;
    g_extra_script = c.script;
    DateText17 date;
    EXPECT_FALSE(run(date));
    EXPECT_EQ(date.view(), c.script.bad_at_step == 3 ? "20010101 02:00:00" : "20010101 01:00:00");
    const std::string log = log_text();
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
  }
  // With finite values the same run goes through.
  TearDown();
  SetUp();
  element_kind_table().trs.extra_outputs = &kReachExtraOutputs;
  sys().OUT_SOIL = true;
  system_state().settings.out_soil = 1;
  system_state().settings.out_storage = 1;
  g_extra_script = {};
  DateText17 date;
  EXPECT_TRUE(run(date));
}

struct LoopStore {
  std::vector<std::string> stored;  // "i:count:width:names"
  int32_t result = 1;
};
LoopStore g_store;

TEST_F(RunWiring, MonteCarloValuesOfTheOutputElements) {
  SimHooks& hooks = sim_hooks();
  hooks.LOOP_COUNT = [] { return 3; };
  // Loop element 1 is the reach, 2 is no output element, 3 the junction.
  hooks.LOOP_GET_FLAG = [](int32_t i, bool& output, int32_t& element) {
    output = i != 2;
    element = i == 1 ? 1 : 2;
    return 1;
  };
  hooks.LOOP_STORE_OUTPUT = [](int32_t i, int32_t count, std::span<const float> values, int32_t width,
                               std::string_view names, int32_t length) {
    EXPECT_EQ(static_cast<size_t>(length), names.size());
    g_store.stored.push_back(std::to_string(i) + ":" + std::to_string(count) + ":" + std::to_string(width) +
                             ":" + std::string(names) + ":" + std::to_string(values[1]));
    return g_store.result;
  };
  g_store = {};
  ELEM_GET(1)->QQAB[0][0] = 4.0f;
  EXPECT_EQ(SYS_LOOPVALUES(), 1);
  EXPECT_EQ(g_store.stored, (std::vector<std::string>{"1:2:3:1ZU1AB:4.000000", "3:0:3::0.000000"}));
  // A failing store is remembered; the other elements are still stored.
  g_store = {};
  g_store.result = -7;
  EXPECT_EQ(SYS_LOOPVALUES(), -7);
  EXPECT_EQ(g_store.stored.size(), 2u);
  // A failing flag query ends the values at once.
  g_store = {};
  hooks.LOOP_GET_FLAG = [](int32_t, bool&, int32_t&) { return -1; };
  EXPECT_EQ(SYS_LOOPVALUES(), 1);
  EXPECT_TRUE(g_store.stored.empty());
}

struct PostScript {
  std::vector<std::string> calls;  // "file:step"
  int32_t last_good = 0;           // steps up to this one succeed
};
PostScript g_post;

TEST_F(RunWiring, PostProcessingRunsItsStepsOrOneStep) {
  // The stand-in leaves elements to convert after every call.
  sim_hooks().POST_RUN = [](std::string_view pop, int32_t step, int32_t&) {
    g_post.calls.push_back(std::string(pop.substr(pop.rfind('/') + 1)) + ":" + std::to_string(step));
    post_state().conversion_pending = true;
    return step <= g_post.last_good ? 1 : 0;
  };
  const struct {
    int32_t step;
    int32_t last_good;
    std::vector<std::string> calls;
    int32_t result;
  } cases[] = {{-1, 2, {"Sys.pop:1", "Sys.pop:2", "Sys.pop:3"}, 0}, {4, 9, {"Sys.pop:5"}, 1}, {0, 0, {"Sys.pop:1"}, 0}};
  for (const auto& c : cases) {
    g_post = {};
    g_post.last_good = c.last_good;
    int32_t run_state = RUNSTATE_RUNNING;
    EXPECT_EQ(SIM_POSTPROCESS(48, path_ + "  ", "Sys  ", c.step, run_state), c.result) << c.step;
    EXPECT_EQ(g_post.calls, c.calls) << c.step;
  }
  // The run state 1 ends the loop after a successful step.
  g_post = {};
  g_post.last_good = 9;
  sim_hooks().POST_RUN = [](std::string_view, int32_t step, int32_t& run_state) {
    g_post.calls.push_back(std::to_string(step));
    post_state().conversion_pending = true;
    if (step == 2) run_state = RUNSTATE_FINISHED;
    return 1;
  };
  int32_t run_state = RUNSTATE_RUNNING;
  EXPECT_EQ(SIM_POSTPROCESS(48, path_, "Sys", -1, run_state), 1);
  EXPECT_EQ(g_post.calls, (std::vector<std::string>{"1", "2"}));
  // A call that leaves nothing to convert is the last, whatever the run state.
  g_post = {};
  sim_hooks().POST_RUN = [](std::string_view, int32_t step, int32_t&) {
    g_post.calls.push_back(std::to_string(step));
    post_state().conversion_pending = step < 3;
    return 1;
  };
  run_state = RUNSTATE_RUNNING;
  EXPECT_EQ(SIM_POSTPROCESS(48, path_, "Sys", -1, run_state), 1);
  EXPECT_EQ(g_post.calls, (std::vector<std::string>{"1", "2", "3"}));
}

}  // namespace
}  // namespace qx
