#include "app/element_pass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/sim_hooks.h"
#include "app_fixture.h"
#include "elements/reservoir/reservoir.h"
#include "elements/reservoir/reservoir_results.h"
#include "elements/reservoir/reservoir_run.h"
#include "elements/reservoir/reservoir_wants_pass.h"
#include "network/element_inflow.h"
#include "network/run_context.h"

namespace qx {
namespace {

// One element: key, kind code, inflow slots and outlets (1-based numbers).
struct Elem {
  std::string key;
  int32_t ksys;
  std::array<int32_t, 8> izu{};
  std::array<int32_t, 3> iab{};
};

// The elements the stand-in kinds stepped, in their order (the fixture's list).
std::vector<std::string>* g_element_pass_seen = nullptr;
// Calls of the groundwater kind's operations.
int32_t g_element_pass_grw_calls = 0;

class ElementPass : public test::SetupTest {
 protected:
  void SetUp() override {
    test::SetupTest::SetUp();
    g_element_pass_seen = &seen_;
    // Inflows give a fixed discharge: 2 for E1, 3 for every other one.
    ElementKindTable& t = element_kind_table();
    t.ein.STEP = [](int32_t, ElementStepArgs& a) {
      g_element_pass_seen->push_back(std::string(element_pass_state().AKTELEM.view()));
      a.outflows = {element_pass_state().AKTELEM.view() == "E1" ? 2.0f : 3.0f, 0.0f, 0.0f};
      return true;
    };
    // A diversion sends twice its inflow to outlet 1 and the second inflow to outlet 2.
    t.ver.STEP = [](int32_t, ElementStepArgs& a) {
      g_element_pass_seen->push_back(std::string(element_pass_state().AKTELEM.view()));
      a.outflows = {2.0f * a.inflow, 0.0f, 0.0f};
      return true;
    };
  }
  void network(const std::vector<Elem>& es) {
    element_reset();
    ASSERT_TRUE(ELEM_ALLOCATE(static_cast<int32_t>(es.size())));
    const std::array<ElementKey, 3> absys{};
    for (size_t j = 0; j < es.size(); ++j) {
      const int32_t n = static_cast<int32_t>(j + 1);
      ASSERT_TRUE(ELEM_CREATE(n, n, n, "x", es[j].key, es[j].ksys, 0, 0, 0, false, false, es[j].izu,
                              es[j].iab, absys));
    }
    sys().NELEM = static_cast<int32_t>(es.size());
  }
  bool step() {
    bool iteration = false;
    seen_.clear();
    return SYS_STEP(1, 0.0, "01.01.2001 00:00", 1, 1, false, iteration);
  }
  static float in(int32_t i) { return ELEM_GET(i)->QQZU[0]; }
  static float out(int32_t i) { return ELEM_GET(i)->QQAB[0][0]; }

  std::vector<std::string> seen_;
};

// Flows go down the network within one pass, and the pass follows the
// network, its keys and the kind table when they change between steps.
TEST_F(ElementPass, FlowsFollowTheNetworkAsItChanges) {
  network({{"E1", 6, {}, {3, 0, 0}},
           {"E2", 6, {}, {3, 0, 0}},
           {"V1", 7, {1, 2}, {4, 0, 0}},
           {"P1", 9, {3}, {}}});
  ASSERT_TRUE(step());
  EXPECT_EQ(seen_, (std::vector<std::string>{"E1", "E2", "V1"}));
  EXPECT_EQ(in(3), 5.0f);
  EXPECT_EQ(out(3), 10.0f);
  EXPECT_EQ(in(4), 10.0f);
  EXPECT_EQ(out(4), 0.0f);  // no kind operations: no outflow

  // E2 now drains past the diversion, and the keys are new.
  network({{"E1", 6, {}, {3, 0, 0}},
           {"E7", 6, {}, {4, 0, 0}},
           {"V2", 7, {1}, {4, 0, 0}},
           {"P2", 9, {3, 2}, {}}});
  ASSERT_TRUE(step());
  EXPECT_EQ(seen_, (std::vector<std::string>{"E1", "E7", "V2"}));
  EXPECT_EQ(in(3), 2.0f);
  EXPECT_EQ(in(4), 4.0f + 3.0f);
  EXPECT_EQ(element_pass_state().AKTELEM.view(), "P2");

  // Diversions lose their step: they pass nothing on.
  element_kind_table().ver.STEP = nullptr;
  ASSERT_TRUE(step());
  EXPECT_EQ(out(3), 0.0f);
  EXPECT_EQ(in(4), 3.0f);

  // More elements in the system record than records: the rest are skipped.
  sys().NELEM = 6;
  EXPECT_TRUE(step());
  EXPECT_EQ(in(4), 3.0f);
}

// An element that drains into itself sees its outflow of the step before
// in the first pass.
TEST_F(ElementPass, OwnOutflowOfTheStepBefore) {
  network({{"P1", 9, {1}, {1, 2, 0}}, {"P2", 9, {1}, {}}});
  ELEM_GET(1)->QQAB[1] = {5.0f, 0.5f, 0.0f};
  ASSERT_TRUE(step());
  EXPECT_EQ(in(1), 5.0f);
  EXPECT_EQ(out(1), 0.0f);
  EXPECT_EQ(in(2), 0.0f);  // what P1 passes on after its step
}

// A failing kind step ends the pass: later elements keep their values and
// the failing element's outflow is not stored.
TEST_F(ElementPass, FailingStepEndsThePass) {
  network({{"E1", 6, {}, {2, 0, 0}}, {"V1", 7, {1}, {3, 0, 0}}, {"P1", 9, {2}, {}}});
  ASSERT_TRUE(step());
  EXPECT_EQ(in(3), 4.0f);
  element_kind_table().ver.STEP = [](int32_t, ElementStepArgs& a) {
    a.outflows = {99.0f, 0.0f, 0.0f};
    return false;
  };
  ELEM_GET(2)->QQAB[1] = {1.0f, 0.0f, 0.0f};  // the previous step's outflow
  EXPECT_FALSE(step());
  EXPECT_EQ(out(2), 1.0f);
  EXPECT_EQ(in(3), 4.0f);
}

// Groundwater elements get no kind operations in the pass, even when their
// kind has a step; their storages are stepped around the passes.
TEST_F(ElementPass, GroundwaterElementsGetNoKindStep) {
  int32_t& calls = g_element_pass_grw_calls;
  calls = 0;
  element_kind_table().grw.STEP = [](int32_t, ElementStepArgs& a) {
    ++g_element_pass_grw_calls;
    a.outflows = {7.0f, 0.0f, 0.0f};
    return false;
  };
  element_kind_table().grw.STATEVALUES = [](int32_t, std::span<float>) { return ++g_element_pass_grw_calls; };
  network({{"E1", 6, {}, {2, 0, 0}}, {"G1", 11, {1}, {3, 0, 0}}, {"P1", 9, {2}, {}}});
  ASSERT_TRUE(step());
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(in(2), 2.0f);
  EXPECT_EQ(out(2), 0.0f);
  EXPECT_EQ(in(3), 0.0f);
  // Nor does a groundwater kind with a step make the loop form date texts.
  network({{"G1", 11, {}, {}}});
  EXPECT_FALSE(element_pass_needs_dates());
}

}  // namespace
}  // namespace qx

namespace qx {
namespace {

// What the stand-in kinds saw of the context in their steps.
std::vector<bool>* g_element_pass_commit = nullptr;

// A kind may move its two-level values on right after its own step only in
// a step whose pass is not repeated: not with controls or objectives, nor
// where a reservoir may ask for a further pass; a catchment asks only in
// the crop-water iteration, which is off here. A reservoir whose kind tells
// that it cannot ask leaves the commit after the step, except with controls
// (which may move what it would compare).
TEST_F(ElementPass, CommitAfterTheStepOnlyWhereNoPassIsRepeated) {
  std::vector<bool> commit;
  g_element_pass_commit = &commit;
  ElementKindTable& t = element_kind_table();
  for (ElementKindOps* k : {&t.ein, &t.of(KSYS_EZG), &t.tal}) {
    k->STEP = [](int32_t, ElementStepArgs& a) {
      g_element_pass_commit->push_back(run_context().commit_after_step);
      a.outflows = {};
      return true;
    };
    k->PASS_WANTED = [](int32_t) { return false; };
  }
  using Possible = bool (*)(int32_t);
  const Possible cannot = [](int32_t) { return false; };
  const Possible can = [](int32_t) { return true; };
  struct Case {
    const char* what;
    int32_t second_kind;
    Possible possible;
    bool controls, objectives, commit;
  };
  for (const Case& c : {Case{"inflows alone", KSYS_EIN, nullptr, false, false, true},
                        Case{"with a catchment", KSYS_EZG, nullptr, false, false, true},
                        Case{"with a reservoir", KSYS_TAL, nullptr, false, false, false},
                        Case{"with a reservoir that can ask", KSYS_TAL, can, false, false, false},
                        Case{"with a reservoir that cannot ask", KSYS_TAL, cannot, false, false, true},
                        Case{"the same with controls", KSYS_TAL, cannot, true, false, false},
                        Case{"the same with objectives", KSYS_TAL, cannot, false, true, false},
                        Case{"with controls", KSYS_EIN, nullptr, true, false, false},
                        Case{"with objectives", KSYS_EIN, nullptr, false, true, false}}) {
    network({{"E1", KSYS_EIN, {}, {}}, {"X1", c.second_kind, {}, {}}});
    t.tal.PASS_POSSIBLE = c.possible;
    sys().DO_CONTROL = c.controls;
    sys().DO_OBJECTIVE = c.objectives;
    commit.clear();
    ASSERT_TRUE(step()) << c.what;
    ASSERT_FALSE(commit.empty()) << c.what;
    for (bool b : commit) EXPECT_EQ(b, c.commit) << c.what;
  }
  t.tal.PASS_POSSIBLE = nullptr;
  sys().DO_CONTROL = sys().DO_OBJECTIVE = false;
  g_element_pass_commit = nullptr;
}

// Times the reservoirs' check was asked in a test's steps.
int32_t g_element_pass_checks = 0;

// The pass keeps its decision between steps and forms it again only when
// a reservoir's facts change: a function's source or structure link
// (TAL_SETFUN), a function switched off by an update, a reservoir made
// again as not computed or computed. Each change shows in the next step's
// commit placement; a step without change asks no reservoir.
TEST_F(ElementPass, TheKeptCommitDecisionFollowsEveryChangeOfAReservoir) {
  std::vector<bool> commit;
  g_element_pass_commit = &commit;
  ElementKindTable& t = element_kind_table();
  for (ElementKindOps* k : {&t.ein, &t.tal}) {
    k->STEP = [](int32_t, ElementStepArgs& a) {
      g_element_pass_commit->push_back(run_context().commit_after_step);
      a.outflows = {};
      return true;
    };
    k->PASS_WANTED = [](int32_t) { return false; };
  }
  t.tal.PASS_POSSIBLE = [](int32_t i) {
    ++g_element_pass_checks;
    return tal_pass_possible(i);
  };
  t.tal.PASS_FACTS = tal_pass_facts;
  network({{"E1", KSYS_EIN, {}, {2, 0, 0}}, {"T1", KSYS_TAL, {1}, {}}});
  ELEM_GET(2)->IDOBJ = 1;
  // Reservoir 1 with one release "QUE", a weir on structure 1.
  const auto make = [](int32_t active) {
    TalCreateInput c;
    c.active_digit = active;
    c.NFUN = 1;
    TalFunctionInput f;
    f.j = 1;
    f.code = "QUE";
    f.FKTTYP = 2;
    f.SKALTYP = TAL_SOURCE_WEIR;
    f.HYAID = 1;
    return TAL_CREATE(false, 1, 2, c, "T1") ? TAL_CREATE_FKT(1, f) : 0;
  };
  ASSERT_TRUE(TAL_ALLOCATE(1));
  ASSERT_EQ(TAL_NEWID(), 1);
  ASSERT_TRUE(TAL_CREATE(true, 1, 2, TalCreateInput{}, "T1"));
  const int32_t weir = make(1);
  ASSERT_GT(weir, 0);
  // The commit right after the step (true) holds where the reservoir
  // cannot ask; checks: times the reservoir was asked in the step.
  const auto expect_step = [&](const char* what, bool after_step, int32_t checks) {
    commit.clear();
    g_element_pass_checks = 0;
    ASSERT_TRUE(step()) << what;
    ASSERT_EQ(commit.size(), 2u) << what;
    for (bool b : commit) EXPECT_EQ(b, after_step) << what;
    EXPECT_EQ(g_element_pass_checks, checks) << what;
  };
  expect_step("a computed weir", true, 1);
  expect_step("nothing changed", true, 0);
  TAL_SETFUN(weir, 2, TAL_SOURCE_CYCLES, 0, 0, 0, 1);
  expect_step("the structure on a function of cycles", false, 1);
  expect_step("nothing changed again", false, 0);
  TAL_SETFUN(weir, 2, TAL_SOURCE_PIPE, 0, 0, 0, 1);
  expect_step("a pipe outlet", true, 1);
  // An update switches the function off: it then names no structure.
  TAL_SETFUN(weir, 2, TAL_SOURCE_SERIES, 0, 0, 0, 1);
  expect_step("the structure on a function of a series", false, 1);
  const std::vector<double> off{0.0};
  EXPECT_TRUE(TAL_UPDATE(1, "QACTIVE", "QUE", 1, off));
  expect_step("the function switched off", true, 1);
  // The reservoir made again, not computed, then computed; then made again
  // without its functions.
  ASSERT_GT(make(0), 0);
  expect_step("a weir of a reservoir not computed", false, 1);
  const int32_t again = make(1);
  ASSERT_GT(again, 0);
  expect_step("computed again", true, 1);
  TAL_SETFUN(again, 2, TAL_SOURCE_CYCLES, 0, 0, 0, 1);
  expect_step("the structure on a function of cycles again", false, 1);
  TalCreateInput bare;
  bare.NFUN = 1;
  ASSERT_TRUE(TAL_CREATE(false, 1, 2, bare, "T1"));
  expect_step("no function", true, 1);
  TalFunctionInput late;
  late.j = 1;
  late.code = "QUE";
  late.SKALTYP = TAL_SOURCE_CYCLES;
  late.HYAID = 1;
  ASSERT_GT(TAL_CREATE_FKT(1, late), 0);
  expect_step("a function of cycles with a structure entered", false, 1);
  // A reset of the module leaves no reservoir; set anew after it with the
  // same slots and values.
  TAL_FREE();
  expect_step("no reservoir", true, 1);
  ASSERT_TRUE(TAL_ALLOCATE(1));
  ASSERT_EQ(TAL_NEWID(), 1);
  ASSERT_TRUE(TAL_CREATE(true, 1, 2, TalCreateInput{}, "T1"));
  ASSERT_GT(make(0), 0);
  expect_step("not computed after the reset", false, 1);
  g_element_pass_commit = nullptr;
}

}  // namespace
}  // namespace qx
