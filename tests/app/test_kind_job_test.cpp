// What a kind author writes, shown by a kind defined in this file alone: a
// "mill pond" that passes on a fraction of its inflow plus a base flow read
// from its parameter file. Its operations take over the row of the
// urban-area code (whose traits row suits such a kind), in place of the
// urban areas' own, with a storage capability row, and a whole job runs through the real
// set-up, start conditions, element pass, result output, state commit and
// a parameter update.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "app/data_files.h"
#include "timeseries/result_files.h"
#include "app/result_output.h"
#include "app/run_state.h"
#include "app/start_conditions.h"
#include "app/sys_release.h"
#include "app/system_network.h"
#include "app/time_loop.h"
#include "app_fixture.h"
#include "core/unit_table.h"
#include "network/element_kinds.h"
#include "network/element_parameters.h"
#include "network/kind_options.h"
#include "network/kind_traits.h"
#include "network/run_context.h"
#include "support/network_lines.h"
#include "timeseries/date_text.h"

namespace qx {
namespace {

// --- The kind's module: its records and its operations ----------------------

// The kind's traits row: the urban-area code's row, which the program has
// already (its file .URB on unit 18, two outlets, computed by the pass,
// updates logged but counted as not done).
constexpr int32_t kPondKind = KSYS_URB;
static_assert(kind_traits(kPondKind).computed && kind_traits(kPondKind).has_reader);
static_assert(kind_traits(kPondKind).update == UpdatePolicy::logged);

struct Pond {
  float base = 0.0f;            // base flow [m3/s], read
  float share = 0.5f;           // fraction of the inflow passed on [-], updated by "SHARE"
  std::array<float, 2> q{};     // outflow of outlet 1 [m3/s]: 0 this step, 1 the step before
  int32_t commits = 0;          // committed steps
};

struct PondModule {
  std::vector<Pond> ponds;  // object index k at k - 1
  std::vector<std::string> calls;
};
PondModule g_pond;

// Set-up: the container, a new slot, the element's line of Sys.URB.
bool pond_allocate(int32_t n) {
  g_pond.ponds.assign(static_cast<size_t>(n), Pond{});
  g_pond.calls.push_back("allocate " + std::to_string(n));
  return true;
}
int32_t pond_newid() {
  for (size_t k = 0; k < g_pond.ponds.size(); ++k)
    if (g_pond.ponds[k].base == 0.0f) return static_cast<int32_t>(k + 1);
  return 0;
}
bool pond_read(const ElementReadArgs& a) {
  // One line "<key> <base flow>" on the kind's unit.
  std::string line;
  if (!unit_read_line(kind_traits(kPondKind).data_unit, line)) return false;
  float base = 0.0f;
  char key[5] = {};
  if (std::sscanf(line.c_str(), "%4s %f", key, &base) != 2 || a.key.view() != key) return false;
  g_pond.ponds[static_cast<size_t>(a.object_index - 1)].base = base;
  g_pond.calls.push_back("read " + std::string(key));
  return true;
}

// Run: the start of every run, the step, the last outflow.
bool pond_start(int32_t idobj, const ElementStartArgs&) {
  Pond& p = g_pond.ponds[static_cast<size_t>(idobj - 1)];
  p.q = {p.base, p.base};
  return true;
}
bool pond_step(int32_t idobj, ElementStepArgs& a) {
  Pond& p = g_pond.ponds[static_cast<size_t>(idobj - 1)];
  p.q[0] = p.base + p.share * a.inflow;
  a.outflows = {p.q[0], 0.0f, 0.0f};
  a.budget.inflow = a.inflow;
  a.budget.outflows = a.outflows;
  return true;
}
float pond_getq(int32_t idobj, int32_t outlet, int32_t which) {
  const Pond& p = g_pond.ponds[static_cast<size_t>(idobj - 1)];
  return outlet == 1 ? p.q[static_cast<size_t>(which - 1)] : 0.0f;
}

// Results and states: one result value and one state value, the outflow.
int32_t pond_noutvalues(int32_t) { return 1; }
int32_t pond_output(int32_t, std::string_view key, int32_t, std::span<ResultName> names, std::span<ResultName> units) {
  names[0] = "       " + std::string(key.substr(0, 4)) + "_1AB";
  units[0] = "    m3/s";
  return 1;
}
int32_t pond_outvalues(int32_t idobj, std::span<float> v) {
  v[0] = g_pond.ponds[static_cast<size_t>(idobj - 1)].q[0];
  return 1;
}
int32_t pond_nstate(int32_t) { return 1; }
int32_t pond_statenames(int32_t, std::span<StateName> names) {
  names[0] = "1AB";
  return 1;
}
int32_t pond_statevalues(int32_t idobj, std::span<float> v) {
  v[0] = g_pond.ponds[static_cast<size_t>(idobj - 1)].q[0];
  return 1;
}
bool pond_state_write(int32_t idobj, bool, double, double) {
  Pond& p = g_pond.ponds[static_cast<size_t>(idobj - 1)];
  p.q[1] = p.q[0];
  ++p.commits;
  return true;
}
int32_t pond_update(int32_t idobj, std::string_view key, std::string_view, int32_t n, std::span<const double> v) {
  if (key != "SHARE" || n < 1) return 0;
  g_pond.ponds[static_cast<size_t>(idobj - 1)].share = static_cast<float>(v[0]);
  g_pond.calls.push_back("update SHARE");
  return 1;
}
void pond_free() { g_pond.ponds.clear(); }

// The options row: two settings of the simulation environment that the
// pond keeps in variables of its own, filled by key when the environment is
// read. PondFill is a percentage (held to 0..100), PondGates a count of 1
// to 4 (any other count is the fallback 2).
struct PondOptions {
  float fill = 0.0f;
  int32_t gates = 0;
};
PondOptions g_pond_options;

const KindOption kPondOptions[] = {
    {.section = "STARTCONDITION", .key = "PondFill", .fallback = 50.0, .floor = 0.0, .divisor = 100.0, .low = 0.0,
     .high = 1.0, .real = &g_pond_options.fill},
    {.section = "CALC", .key = "PondGates", .fallback = 2.0, .low = 1.0, .high = 4.0, .limit = OptionLimit::fallback,
     .integer = &g_pond_options.gates},
};

// The capability row: the pond has a volume of nothing but reports it, so
// that a caller of the storage row sees it.
constexpr StorageOps kPondStorage{.GETVOL = [](int32_t, float) { return 0.0; }};

// The kind's registration: the one function its folder would publish.
void register_pond_kind(ElementKindTable& kinds) {
  ElementKindOps& k = kinds.of(kPondKind);
  k = ElementKindOps{};  // nothing of the kind whose row it takes
  k.ALLOCATE = pond_allocate;
  k.NEWID = pond_newid;
  k.READ = pond_read;
  k.START = pond_start;
  k.STEP = pond_step;
  k.GETQ = pond_getq;
  k.NOUTVALUES = pond_noutvalues;
  k.OUTPUT = pond_output;
  k.OUTVALUES = pond_outvalues;
  k.NSTATE = pond_nstate;
  k.STATENAMES = pond_statenames;
  k.STATEVALUES = pond_statevalues;
  k.STATE_WRITE = pond_state_write;
  k.UPDATE = pond_update;
  k.FREE = pond_free;
  k.storage = &kPondStorage;
  k.options = kPondOptions;
}

// --- The job ------------------------------------------------------------------

class TestKindJob : public test::SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    g_pond = {};
    g_pond_options = {};
  }
  void TearDown() override {
    g_pond = {};
    g_pond_options = {};
    SetupTest::TearDown();
  }
};

TEST_F(TestKindJob, AKindOfItsOwnFilesRunsAWholeJob) {
  // Two ponds in a row: U001 feeds U002, which drains to the outlet.
  ASSERT_EQ(read_all("[SETTINGS]\r\nVERSION=1.3\r\n[SIMULATION]\r\nSimMode=1\r\nSimStart=01.01.2001 00:00\r\n"
                     "SimEnd=01.01.2001 03:00\r\nTimeStep_min=60\r\n[FILES]\r\nWel=1\r\nMax=0\r\nBlz=0\r\n"),
            1);
  dir_.write("Sys.SYS", test::sys_file({{.key = "U001", .out1 = "U002"}, {.key = "U002", .out1 = "ZPG1"},
                                        {.key = "ZPG1"}}));
  dir_.write("Sys.URB", "U001 2.0\r\nU002 1.0\r\n");
  register_modules();
  register_pond_kind(element_kind_table());

  // Read: the kind's container once, one line per element.
  KindFiles kinds{};
  SYS_OPEN_FILES(1, kinds, error_, warning_);
  ASSERT_FALSE(error_);
  SYS_COUNTNET(error_, warning_);
  SYS_READNET(1, error_, warning_);
  SYS_READPAR(1, kinds, error_, warning_);
  ASSERT_FALSE(error_) << console_.str();
  EXPECT_EQ(g_pond.calls, (std::vector<std::string>{"allocate 2", "read U001", "read U002"}));

  // Start and four hourly steps. U001: 2.0 (nothing flows in). U002:
  // 1.0 + 0.5 * 2.0 = 2.0 in every step.
  ASSERT_TRUE(SYS_STARTCOND(1));
  ASSERT_TRUE(SYS_OUTINIT(1, 0));
  DateText17 date = sys().SIMBEGINN;
  int32_t code = 0;
  ASSERT_TRUE(SYS_TIMELOOP(1, date, sys().SIMENDE.full(), code));
  EXPECT_FLOAT_EQ(ELEM_GET(2)->QQZU[0], 2.0f);
  EXPECT_FLOAT_EQ(ELEM_GET(2)->QQAB[0][0], 2.0f);
  // Every step was committed once.
  EXPECT_EQ(g_pond.ponds[0].commits, 4);
  EXPECT_EQ(g_pond.ponds[1].commits, 4);
  // Results: the two columns of the main series, 2.0 each step.
  unit_flush(WEL_UNIT);
  const std::string wel = test::TempDir::read(path_ + "Sys.WEL");
  EXPECT_NE(wel.find("U001_1AB"), std::string::npos) << wel;
  EXPECT_NE(wel.find("U002_1AB"), std::string::npos) << wel;

  // An update of the second pond by element index: applied (0.25 of the
  // inflow from now on), but counted as not done by the kind's traits.
  const std::array<double, 1> share = {0.25};
  EXPECT_EQ(ELEM_SETPARAM_BYINDEX(2, "SHARE", "", 1, share), 0);
  EXPECT_FLOAT_EQ(g_pond.ponds[1].share, 0.25f);
  EXPECT_EQ(g_pond.calls.back(), "update SHARE");

  // Release: the kind's container goes with the system.
  SYS_RESET(1);
  SYS_DEALLOCATE(1);
  EXPECT_TRUE(g_pond.ponds.empty());
}

// The environment reader fills the pond's options by section and key,
// knowing nothing of the pond; a key that is absent takes the fallback.
TEST_F(TestKindJob, TheEnvironmentFillsTheKindsOptionsByKey) {
  const struct {
    const char* start;  // lines of [STARTCONDITION]
    const char* calc;   // lines of [CALC]
    float fill;
    int32_t gates;
  } cases[] = {
      {"", "", 0.5f, 2},                                            // absent: 50 % and 2 gates
      {"PondFill=35\r\n", "PondGates=3\r\n", 0.35f, 3},            // 35 / 100
      {"PondFill=150\r\n", "PondGates=4\r\n", 1.0f, 4},            // 1.5 held to 1
      {"PondFill=-20\r\n", "PondGates=7\r\n", 0.0f, 2},            // raised to 0; 7 gates are none of 1..4
      {"PondFill=0\r\nChannelFlow=0\r\n", "PondGates=0\r\n", 0.0f, 2},  // a reach's key beside them
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.start) + c.calc);
    TearDown();
    SetUp();
    register_modules();
    register_pond_kind(element_kind_table());
    g_pond_options = {.fill = -1.0f, .gates = -1};
    ASSERT_EQ(read_all(std::string("[SETTINGS]\r\nVERSION=1.3\r\n[SIMULATION]\r\nSimMode=1\r\n"
                                   "SimStart=01.01.2001 00:00\r\nSimEnd=01.01.2001 03:00\r\nTimeStep_min=60\r\n"
                                   "[STARTCONDITION]\r\n") +
                       c.start + "[CALC]\r\n" + c.calc),
              1);
    EXPECT_FLOAT_EQ(g_pond_options.fill, c.fill);
    EXPECT_EQ(g_pond_options.gates, c.gates);
    // The generic look-up finds the option where the pond keeps it.
    const KindOption* gates = kind_option_find("CALC", "PondGates");
    ASSERT_NE(gates, nullptr);
    EXPECT_EQ(kind_option_value(*gates), c.gates);
  }
  // The last file's ChannelFlow=0 went to the reaches' row: raised to 1 %.
  const KindOption* channel = kind_option_find("STARTCONDITION", "ChannelFlow");
  ASSERT_NE(channel, nullptr);
  EXPECT_FLOAT_EQ(static_cast<float>(kind_option_value(*channel)), 0.01f);
  // A key that no kind has is refused.
  EXPECT_FALSE(kind_option_set("CALC", "PondDepth", 1.0));
  EXPECT_EQ(kind_option_find("CALC", "PondDepth"), nullptr);
}

}  // namespace
}  // namespace qx
