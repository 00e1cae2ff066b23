// The contract of the element pass over one step: how many passes the
// requests of reservoirs, catchments and objectives, MaxIteration, the
// controls and the first step give, which pass is the final one, what a
// repeated pass hands a catchment and an inflow, and the order in which
// controls, objectives and balances are called around an element.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/element_pass.h"
#include "app/run_state.h"
#include "app/sim_hooks.h"
#include "app_fixture.h"
#include "network/element_inflow.h"
#include "network/run_context.h"

namespace qx {
namespace {

// What the stand-in kinds read while a pass runs: the row of the table
// test, and the list the steps write into.
const struct Row* g_contract_row = nullptr;
std::vector<std::string>* g_contract_seen = nullptr;
std::string contract_key();

class PassContract : public test::SetupTest {
 protected:
  void SetUp() override {
    test::SetupTest::SetUp();
    // E1 (inflow) -> A1 (catchment) -> T1 (reservoir) -> P1 (junction).
    ASSERT_TRUE(ELEM_ALLOCATE(4));
    const std::array<ElementKey, 3> absys{};
    const struct {
      const char* key;
      int32_t ksys;
      std::array<int32_t, 8> izu;
      std::array<int32_t, 3> iab;
    } es[] = {{"E1", KSYS_EIN, {}, {2, 0, 0}},
              {"A1", KSYS_EZG, {1}, {3, 0, 0}},
              {"T1", KSYS_TAL, {2}, {4, 0, 0}},
              {"P1", KSYS_P, {3}, {}}};
    for (int32_t n = 1; n <= 4; ++n) {
      const auto& e = es[n - 1];
      ASSERT_TRUE(ELEM_CREATE(n, n, n, "x", e.key, e.ksys, 0, 0, 0, true, false, e.izu, e.iab, absys));
      ELEM_GET(n)->IDOBJ = 1;
      ELEM_GET(n)->IDBIL = n;
    }
    sys().NELEM = 4;
  }
  static int32_t pass() { return sim_job_state().STEP_PASS; }
};

// One row: the requests (by pass number, from 1), the switches and what
// comes of them. Hand-derived from the pass rules: a pass is repeated while
// something asks for it (controls always ask after the first pass, a
// repeated pass is never taken beyond MaxIteration), except that
// objectives that still ask at MaxIteration get one final pass more, unless
// the first step has made every pass final already.
struct Row {
  const char* what;
  int32_t max_iteration;
  int32_t catchment_until;  // the catchment asks for another pass after passes 1..n
  int32_t reservoir_until;
  bool objective;           // the objectives ask after every pass
  bool controls;
  bool first_step;
  int32_t passes;
  std::vector<std::string> group_steps;  // "pre"/"post" with the final-pass flag
};

TEST_F(PassContract, PassesAndFinalPassFollowRequestsAndLimits) {
  const std::vector<Row> rows = {
      {"nothing asks", 5, 0, 0, false, false, false, 1, {}},
      {"catchment asks always: MaxIteration ends it", 3, 99, 0, false, false, false, 3, {}},
      {"reservoir asks twice", 10, 0, 2, false, false, false, 3, {}},
      {"catchment and reservoir, the later decides", 10, 1, 3, false, false, false, 4, {}},
      {"MaxIteration 1 allows no repetition", 1, 99, 99, false, false, false, 1, {}},
      {"objectives get one final pass beyond MaxIteration", 2, 0, 0, true, false, false, 3, {}},
      {"on the first step every pass is final", 2, 0, 0, true, false, true, 2, {}},
      {"controls repeat the first pass once", 5, 0, 0, false, true, false, 2,
       {"pre 0", "pre 0", "post 1"}},
      {"controls on the first step: no pre-step, every pass ends with a post-step", 5, 0, 0, false, true, true,
       2, {"post 1", "post 1"}},
      {"controls with a catchment asking", 3, 99, 0, false, true, false, 3,
       {"pre 0", "pre 0", "pre 0", "post 1"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    settings().max_iteration = r.max_iteration;
    sys().DO_CONTROL = r.controls;
    sys().DO_OBJECTIVE = r.objective;
    sim_hooks_reset();
    element_kind_table_reset();
    ElementKindTable& t = element_kind_table();
    t.of(KSYS_EZG).STEP = [](int32_t, ElementStepArgs&) { return true; };
    t.tal.STEP = [](int32_t, ElementStepArgs&) { return true; };
    g_contract_row = &r;
    t.of(KSYS_EZG).PASS_WANTED = [](int32_t) { return pass() <= g_contract_row->catchment_until; };
    t.tal.PASS_WANTED = [](int32_t) { return pass() <= g_contract_row->reservoir_until; };
    std::vector<std::string> groups;
    SimHooks& h = sim_hooks();
    if (r.objective) h.ZIEL_ANYACTIVE = [] { return true; };
    if (r.controls) {
      h.KGRP_STEP = [&groups](bool final_pass, bool, bool, const StepCalendar&) {
        groups.push_back(std::string(final_pass ? "post 1" : "pre 0"));
        return true;
      };
    }
    bool iteration = false;
    ASSERT_TRUE(SYS_STEP(1, 0.0, "01.01.2001 00:00", 1, 1, r.first_step, iteration));
    EXPECT_EQ(pass(), r.passes);
    EXPECT_EQ(groups, r.group_steps);
  }
}

// A reservoir that tells that it cannot ask for another pass (and no
// control, objective or crop-water iteration being on) is not asked after
// the pass, and the kinds commit after their step; one that can ask is
// asked and gets its second pass.
int32_t g_contract_asked = 0;
bool g_contract_possible = false;
TEST_F(PassContract, AReservoirThatCannotAskIsNotAsked) {
  settings().max_iteration = 3;
  for (const bool possible : {false, true}) {
    SCOPED_TRACE(possible);
    element_kind_table_reset();
    ElementKindTable& t = element_kind_table();
    t.tal.STEP = [](int32_t, ElementStepArgs&) { return true; };
    t.tal.PASS_POSSIBLE = [](int32_t) { return g_contract_possible; };
    t.tal.PASS_WANTED = [](int32_t) {
      ++g_contract_asked;
      return pass() <= 1;
    };
    g_contract_possible = possible;
    g_contract_asked = 0;
    bool iteration = false;
    ASSERT_TRUE(SYS_STEP(1, 0.0, "01.01.2001 00:00", 1, 1, false, iteration));
    EXPECT_EQ(run_context().commit_after_step, !possible);
    // Asked after passes 1 and 2, the second answer ends the step.
    EXPECT_EQ(g_contract_asked, possible ? 2 : 0);
    EXPECT_EQ(pass(), possible ? 2 : 1);
  }
}

// A repeated pass hands a catchment its own outflows as the start of its
// step and does not compute an inflow element again: the inflow keeps the
// outflow it reports. The kinds see the pass in the run context.
TEST_F(PassContract, RepeatedPassSeedsCatchmentsAndKeepsInflows) {
  settings().max_iteration = 2;
  ElementKindTable& t = element_kind_table();
  std::vector<std::string> seen;
  g_contract_seen = &seen;
  t.ein.STEP = [](int32_t, ElementStepArgs& a) {
    g_contract_seen->push_back("E1 pass " + std::to_string(run_context().pass));
    a.outflows = {4.0f, 0.0f, 0.0f};
    return true;
  };
  t.ein.GETQ = [](int32_t, int32_t outlet, int32_t which) { return outlet == 1 && which == 1 ? 6.0f : -1.0f; };
  t.of(KSYS_EZG).GETQ = [](int32_t, int32_t outlet, int32_t) { return 10.0f * static_cast<float>(outlet); };
  t.of(KSYS_EZG).STEP = [](int32_t, ElementStepArgs& a) {
    const RunContext& c = run_context();
    g_contract_seen->push_back("A1 pass " + std::to_string(c.pass) + (c.repeated ? " repeated" : "") + " in " +
                   std::to_string(static_cast<int>(a.inflow)) + " start " +
                   std::to_string(static_cast<int>(a.outflows[0])) + "," +
                   std::to_string(static_cast<int>(a.outflows[1])) + "," +
                   std::to_string(static_cast<int>(a.outflows[2])));
    a.outflows[0] += 1.0f;
    return true;
  };
  t.of(KSYS_EZG).PASS_WANTED = [](int32_t) { return true; };
  bool iteration = false;
  ASSERT_TRUE(SYS_STEP(1, 0.0, "01.01.2001 00:00", 1, 1, false, iteration));
  const std::vector<std::string> expected = {"E1 pass 1", "A1 pass 1 in 4 start 0,0,0",
                                             "A1 pass 2 repeated in 6 start 10,20,30"};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(ELEM_GET(1)->QQAB[0][0], 6.0f);   // the inflow's kept outflow
  EXPECT_EQ(ELEM_GET(2)->QQAB[0][0], 11.0f);  // seeded 10, plus 1
  EXPECT_EQ(ELEM_GET(3)->QQZU[0], 11.0f);
}

// Around each element: the control before, the kind's step, the objective,
// the balance, the control after; the group step before every pass but the
// first step's and after the final one.
TEST_F(PassContract, HooksAroundAnElementComeInTheirOrder) {
  settings().max_iteration = 1;
  sys().DO_CONTROL = true;
  sys().DO_OBJECTIVE = true;
  sys().IsBIL = true;
  std::vector<std::string> calls;
  g_contract_seen = &calls;
  auto key = [] { return std::string(element_pass_state().AKTELEM.view()); };
  element_kind_table().tal.STEP = [](int32_t, ElementStepArgs&) {
    g_contract_seen->push_back("step " + contract_key());
    return true;
  };
  SimHooks& h = sim_hooks();
  h.KGRP_STEP = [&](bool final_pass, bool, bool, const StepCalendar&) {
    calls.push_back(final_pass ? "group post" : "group pre");
    return true;
  };
  h.KTR_PRESTEP = [&](bool, bool, int32_t, float, std::span<float>, std::span<float>) {
    calls.push_back("control pre " + key());
    return true;
  };
  h.KTR_POSTSTEP = [&](bool, bool, int32_t, float, std::span<float>, std::span<float>) {
    calls.push_back("control post " + key());
    return true;
  };
  h.ZIEL_EVAL = [&](int32_t, float, std::string_view, const qx::StepCalendar&, float) {
    calls.push_back("objective " + key());
    return true;
  };
  h.BIL_STEP = [&](int32_t, float, std::span<const float>, std::string_view, const qx::StepCalendar&, int32_t,
                    float, bool) {
    calls.push_back("balance " + key());
    return true;
  };
  bool iteration = false;
  ASSERT_TRUE(SYS_STEP(1, 0.0, "01.01.2001 00:00", 1, 1, false, iteration));
  // MaxIteration 1: the controls' wish for a second pass is not granted.
  std::vector<std::string> expected = {"group pre"};
  for (const char* k : {"E1", "A1", "T1", "P1"}) {
    expected.push_back(std::string("control pre ") + k);
    if (std::string(k) == "T1") expected.push_back("step T1");
    expected.push_back(std::string("objective ") + k);
    expected.push_back(std::string("balance ") + k);
    expected.push_back(std::string("control post ") + k);
  }
  expected.push_back("group post");
  EXPECT_EQ(calls, expected);
}

std::string contract_key() { return std::string(element_pass_state().AKTELEM.view()); }

}  // namespace
}  // namespace qx
