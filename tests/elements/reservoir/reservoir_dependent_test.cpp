// Dependent releases: a controlling release switches others off or cuts
// them while the reservoir is low, and the balance is solved again.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "core/file_units.h"
#include "core/log_file.h"
#include "elements/reservoir/reservoir_run_fixture.h"
#include "model/storage_solver.h"

namespace qx::test {
namespace {

constexpr double kDepCap = 1e6;

class ReservoirDependent : public ReservoirRunTest {
 protected:
  // T001 of 1e6 m3 holding 5e5 m3 with the constant releases QAA 12,
  // QAB 1.5 and QAC 4 m3/s (all to outlet 1) and, when `evaporation`, a
  // surface function EPQ of 0.01 m3/s per ha (100 ha: 1 m3/s); one rule
  // with QAA controlling QAB and QAC.
  TAL_RECORD& held(bool switch_off, float QL, double VL, bool evaporation = false) {
    const int32_t n0 = evaporation ? 1 : 0;
    TAL_RECORD& r = reservoir(kDepCap, 5e5, 3 + n0);
    tables({constant(kDepCap)});
    if (evaporation) function(surface(1, "EPQ", 0.01f, 1));
    function(release(n0 + 1, "QAA", 12.0f, 1));
    function(release(n0 + 2, "QAB", 1.5f, 1));
    function(release(n0 + 3, "QAC", 4.0f, 1));
    const std::array<int32_t, 4> on{n0 + 2, n0 + 3, 0, 0};
    const int32_t id = TAL_CREATE_ABH(n0 + 1, QL, 0, 0, 0, VL, 0, 0, switch_off ? 1 : 0, 4, on);
    EXPECT_GT(id, 0);
    r.ABHID[0] = id;
    r.NABH = 1;
    for (int32_t j = 0; j < r.NFUN; ++j) TFKT_GET(r.FUNID[static_cast<size_t>(j)])->LAKTIV = true;
    LOG_SET_DEBUG(true);
    return r;
  }
  double q(int32_t j) { return TFKT_GET(TAL_GET(1)->FUNID[static_cast<size_t>(j - 1)])->QFKT[1]; }
};

// 12 against a limit of 10 while the content is below the volume limit:
// the excess 2 takes QAB from 1.5 to 0 and QAC from 4 to 3.5.
TEST_F(ReservoirDependent, LimitModeCutsTheDependentsInOrder) {
  TAL_RECORD& r = held(false, 10.0f, 9e5);
  ASSERT_TRUE(start());
  ASSERT_TRUE(step(1, 5.0f));
  EXPECT_NEAR(q(1), 12.0, 1e-9);
  EXPECT_NEAR(q(2), 0.0, 1e-9);
  EXPECT_NEAR(q(3), 3.5, 1e-6);
  EXPECT_NEAR(q_[0], 15.5f, 1e-4f);
  // 5e5 + 3600 (5 - 12 - 0 - 3.5)
  EXPECT_NEAR(r.VOLTAL[0], 5e5 - 3600.0 * 10.5, 1e-3);
  const std::string head = "Timestep " + std::string(kStart) + ": dependent release ";
  EXPECT_EQ(log_count("DEBUG", head + "T001_QAB was reduced to    0.000"), 1);
  EXPECT_EQ(log_count("DEBUG", head + "T001_QAC was reduced to    3.500"), 1);
}

// Above the volume limit, or at the discharge limit, nothing is cut.
TEST_F(ReservoirDependent, NoCutAboveTheVolumeLimitOrAtTheDischargeLimit) {
  struct Case {
    float QL;
    double VL;
  };
  for (const Case c : {Case{10.0f, 4e5}, Case{12.0f, 9e5}}) {
    fresh_case();
    TAL_RECORD& r = held(false, c.QL, c.VL);
    ASSERT_TRUE(start());
    ASSERT_TRUE(step(1, 5.0f));
    EXPECT_NEAR(q(2), 1.5, 1e-6) << c.QL;
    EXPECT_NEAR(q(3), 4.0, 1e-6) << c.QL;
    EXPECT_NEAR(r.VOLTAL[0], 5e5 - 3600.0 * 12.5, 1e-3) << c.QL;
  }
}

// Switch-off mode: the dependents release nothing while QAA runs; an
// inactive controlling function disables the rule.
TEST_F(ReservoirDependent, SwitchOffMode) {
  TAL_RECORD& r = held(true, 0.0f, 0.0);
  ASSERT_TRUE(start());
  ASSERT_TRUE(step(1, 5.0f));
  EXPECT_NEAR(q(2), 0.0, 1e-9);
  EXPECT_NEAR(q(3), 0.0, 1e-9);
  EXPECT_NEAR(r.VOLTAL[0], 5e5 - 3600.0 * 7.0, 1e-3);
  EXPECT_EQ(log_count("DEBUG", "T001_QAC was switched off."), 1);

  fresh_case();
  held(true, 0.0f, 0.0);
  TFKT_GET(TAL_GET(1)->FUNID[0])->LAKTIV = false;
  ASSERT_TRUE(start());
  ASSERT_TRUE(step(1, 5.0f));
  EXPECT_NEAR(q(3), 4.0, 1e-6);
}

// The surface function applied ahead of the step's solve stays in the
// balance of the re-solve: the content falls by the evaporation too.
TEST_F(ReservoirDependent, TheSurfaceFunctionsStayInTheReSolve) {
  TAL_RECORD& r = held(false, 10.0f, 9e5, true);
  ASSERT_TRUE(start());
  ASSERT_TRUE(step(1, 5.0f));
  EXPECT_NEAR(q(4), 3.5, 1e-6);
  // 5e5 + 3600 (5 - 1 - 12 - 0 - 3.5)
  EXPECT_NEAR(r.VOLTAL[0], 5e5 - 3600.0 * 11.5, 1e-2);
  // The stored discharges are magnitudes.
  EXPECT_NEAR(r.VOLTAL[0] - r.VOLTAL[1], 3600.0 * (5.0 - q(1) - q(2) - q(3) - q(4)), 1e-2);
}

// The rule tests the content the step's own solve leaves, not the one at
// the start of the step: 5e5 + 3600 (5 - 17.5) = 455,000 m3 lies below a
// volume limit of 499,000 m3 that the start content exceeds.
TEST_F(ReservoirDependent, TheRuleTestsTheContentOfTheStepsSolve) {
  TAL_RECORD& r = held(false, 10.0f, 4.99e5);
  ASSERT_TRUE(start());
  ASSERT_TRUE(step(1, 5.0f));
  EXPECT_NEAR(q(2), 0.0, 1e-9);
  EXPECT_NEAR(q(3), 3.5, 1e-6);
  EXPECT_NEAR(r.VOLTAL[0], 5e5 - 3600.0 * 10.5, 1e-3);
}

// The step forms the content after the rules itself; the solve and the
// rules called on their own still leave theirs: 5e5 + 3600 (5 - 17.5) =
// 455,000 m3 after the solve, 5e5 + 3600 (5 - 15.5) = 462,200 m3 once the
// rule has cut QAB and QAC by 2.
TEST_F(ReservoirDependent, TheSolveAndTheRulesAloneLeaveTheirContents) {
  TAL_RECORD& r = held(false, 10.0f, 4.99e5);
  ASSERT_TRUE(start());
  ASSERT_TRUE(step(1, 5.0f));
  TalWork& w = tal_work();
  ASSERT_TRUE(TAL_SKAL(r, 1, in_, w));
  r.VOLTAL[0] = -1.0;
  ASSERT_TRUE(TAL_STEPSOLVE(r, in_, w));
  EXPECT_NEAR(r.VOLTAL[0], 455000.0, 1e-3);
  ASSERT_TRUE(TAL_DEPRELEASE(r, in_, w));
  EXPECT_NEAR(r.VOLTAL[0], 462200.0, 1e-3);
}

// Releases that rise with the content (each of its amount at the capacity,
// in proportion below): a rule's re-solve moves the controlling release,
// so the rules are tested again, and in switch-off mode the next re-solve
// has the same entries as the one before. The content and every discharge
// come out the same to the last bit as when the solver makes every solve.
TEST_F(ReservoirDependent, RepeatedReSolvesGiveTheSolversResults) {
  struct Case {
    bool switch_off;
    float QL;
  };
  const Case cases[] = {{true, 0.0f}, {false, 2.0f}};
  const TalTable rising = {{0.0, kDepCap}, {0.0, 1.0}};
  for (const Case& c : cases) {
    std::array<double, 4> got[2];
    for (int solver = 0; solver < 2; ++solver) {
      fresh_case();
      storage_solver_reset();
      // The solver's test table (in the test's folder) leaves every solve
      // to the solver.
      if (solver == 1) storage_solver_set_test_output(true, dir_.file("TSTSPEI.TMP"));
      TAL_RECORD& r = reservoir(kDepCap, 5e5, 3);
      tables({rising});
      function(release(1, "QAA", 12.0f, 1));
      function(release(2, "QAB", 1.5f, 1));
      function(release(3, "QAC", 4.0f, 1));
      const std::array<int32_t, 4> on{2, 3, 0, 0};
      r.ABHID[0] = TAL_CREATE_ABH(1, c.QL, 0, 0, 0, 9e5, 0, 0, c.switch_off ? 1 : 0, 4, on);
      r.NABH = 1;
      for (int32_t j = 0; j < 3; ++j) TFKT_GET(r.FUNID[static_cast<size_t>(j)])->LAKTIV = true;
      ASSERT_TRUE(start());
      ASSERT_TRUE(step(1, 5.0f)) << c.switch_off;
      got[solver] = {r.VOLTAL[0], q(1), q(2), q(3)};
    }
    FILE_CLOSE(STORAGE_TEST_UNIT);
    storage_solver_set_test_output(false, "");
    storage_solver_reset();
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(got[0][k], got[1][k]) << c.switch_off << " entry " << k;
    if (c.switch_off) {
      // QAA alone, Q = 12 V / 1e6: dV/dt = 5 - k V with k = 1.2e-5 /s, so
      // V(3600) = 5 / k + (5e5 - 5 / k) exp(-0.0432) = 496,476.7 m3.
      const double k = 12.0 / kDepCap;
      EXPECT_NEAR(got[0][0], 5.0 / k + (5e5 - 5.0 / k) * std::exp(-k * 3600.0), 0.1);
      EXPECT_EQ(got[0][2], 0.0);
      EXPECT_EQ(got[0][3], 0.0);
    }
  }
}

}  // namespace
}  // namespace qx::test
