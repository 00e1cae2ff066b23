// The release evaluation keeps what follows from the function records alone
// (the case of each factor's source, surface, control, every-step, structure
// and limit); each change of a record between steps must reach the next step.
#include <gtest/gtest.h>

#include "elements/reservoir/reservoir.h"
#include "elements/reservoir/reservoir_results.h"
#include "elements/reservoir/reservoir_run.h"
#include "model/controls.h"
#include "model/cycles.h"
#include "reservoir_run_fixture.h"

namespace qx::test {
namespace {

constexpr double kKeptCap = 1e7;  // [m3]

class ReservoirKeptPlan : public ReservoirRunTest {
 protected:
  void SetUp() override {
    ReservoirRunTest::SetUp();
    controls_reset();
  }
  void TearDown() override {
    controls_reset();
    ReservoirRunTest::TearDown();
  }
  // Control 9 with the factor 0.5.
  static void half_control() {
    ASSERT_TRUE(KTR_ALLOCATE(1));
    KTR_LINE l;
    l.ID = 9;
    l.TYP.assign("S");
    ASSERT_TRUE(KTR_CREATE(KTR_NEWSLOT(), l));
    KTR_GETPTR(1)->FAKTOR[1] = 0.5f;
  }
};

// One release "QAA" of 2 m3/s over a table that is 1 above 0.1 % of the
// capacity (the content stays near 5e6 m3): the outflow is the factor of
// the function's source times its control, so each change of the record by
// TAL_SETFUN between steps shows in the next step's outflow.
TEST_F(ReservoirKeptPlan, EveryChangeOfAFunctionRecordReachesTheNextStep) {
  reservoir(kKeptCap, 5e6, 1);
  tables({constant(kKeptCap)});
  TFKT_RECORD& f = function(release(1, "QAA", 2.0f, 1));
  const int32_t id = TAL_GET(1)->FUNID[0];
  f.QAB.assign(20, 5.0f);  // the sequence, used once the source says so
  f.NQAB = 20;
  half_control();
  ASSERT_TRUE(start());
  int32_t n = 1;
  const auto outflow = [&](int32_t FKTTYP, int32_t SKALTYP, int32_t IGRZ, int32_t KTRID, int32_t HYAID) {
    TAL_SETFUN(id, FKTTYP, SKALTYP, 1, IGRZ, KTRID, HYAID);
    clear_messages();
    const bool ok = step(n++, 0.0f);
    return ok ? static_cast<double>(q_[0]) : -1.0;
  };
  constexpr int32_t R = TAL_FKTTYP_RELEASE;
  // Cycles without a cycle: the mean, 2 m3/s.
  EXPECT_NEAR(outflow(R, TAL_SOURCE_CYCLES, 0, 0, 0), 2.0, 1e-6);
  // The sequence's value 5 m3/s.
  EXPECT_NEAR(outflow(R, TAL_SOURCE_SEQUENCE, 0, 0, 0), 5.0, 1e-6);
  // Under control 9: 2 * 0.5 and 5 * 0.5.
  EXPECT_NEAR(outflow(R, TAL_SOURCE_CYCLES, 0, 9, 0), 1.0, 1e-6);
  EXPECT_NEAR(outflow(R, TAL_SOURCE_SEQUENCE, 0, 9, 0), 2.5, 1e-6);
  // A weir's kind without a structure: the control alone, then 1.
  EXPECT_NEAR(outflow(R, TAL_SOURCE_WEIR, 0, 9, 0), 0.5, 1e-6);
  EXPECT_NEAR(outflow(R, TAL_SOURCE_WEIR, 0, 0, 0), 1.0, 1e-6);
  // The same with a structure but no table of its own fails the step.
  EXPECT_LT(outflow(R, TAL_SOURCE_WEIR, 0, 0, 1), 0.0);
  EXPECT_EQ(log_errors({"Reservoir T001, function QAA", "no table of its own"}), 1);
  EXPECT_NEAR(outflow(R, TAL_SOURCE_CYCLES, 0, 0, 0), 2.0, 1e-6);
  // A limit that is not the reservoir's fails it, and gone it runs again.
  EXPECT_LT(outflow(R, TAL_SOURCE_CYCLES, 3, 0, 0), 0.0);
  EXPECT_EQ(log_errors({"Reservoir T001, function QAA", "limit"}), 1);
  EXPECT_NEAR(outflow(R, TAL_SOURCE_CYCLES, 0, 0, 0), 2.0, 1e-6);
  // A surface function is told to the solve as one; back, as a release.
  outflow(TAL_FKTTYP_SURFACE, TAL_SOURCE_CYCLES, 0, 0, 0);
  EXPECT_TRUE(tal_work().surface[0]);
  EXPECT_NEAR(outflow(R, TAL_SOURCE_CYCLES, 0, 0, 0), 2.0, 1e-6);
  EXPECT_FALSE(tal_work().surface[0]);
}

// Function 1 made anew (TAL_CREATE_FKT) evaluated at intervals of one day
// from evaluation dates of 0: it is due at once and takes the interval's
// date 0 + 24 h, where one evaluated at every step takes the step's date.
TEST_F(ReservoirKeptPlan, AFunctionMadeAnewIsEvaluatedAsItsNewRecordSays) {
  reservoir(kKeptCap, 5e6, 1);
  tables({constant(kKeptCap)});
  function(release(1, "QAA", 2.0f, 1));
  ASSERT_TRUE(start());
  ASSERT_TRUE(step(1, 0.0f));
  ASSERT_TRUE(step(2, 0.0f));
  EXPECT_EQ(TFKT_GET(TAL_GET(1)->FUNID[0])->LastUpDate[1], in_.date);
  TalFunctionInput a = release(1, "QAA", 2.0f, 1);
  a.QABMODE = TAL_EVAL_INTERVAL;
  a.QABUNIT = 4;
  a.QABNSTEP = 1;
  a.date = "01.01.2001 00:00";
  TFKT_RECORD& g = function(a);
  ASSERT_TRUE(step(3, 0.0f));
  EXPECT_EQ(g.LastUpDate[1], 24.0);
}

// Records linked anew without a word to the change signal (a caller writing
// FUNID directly): function 2, a weir's kind releasing its table's 1 m3/s,
// is replaced by function 1's record of 2 m3/s; the outflow goes from
// 2 + 1 to 2 + 2.
TEST_F(ReservoirKeptPlan, RecordsLinkedAnewAreTakenAsTheyAre) {
  reservoir(kKeptCap, 5e6, 2);
  tables({constant(kKeptCap)});
  function(release(1, "QAA", 2.0f, 1));
  TalFunctionInput b = release(2, "QAB", 0.0f, 1);
  b.SKALTYP = TAL_SOURCE_WEIR;
  function(b);
  ASSERT_TRUE(start());
  ASSERT_TRUE(step(1, 0.0f));
  EXPECT_NEAR(q_[0], 3.0, 1e-6);
  TAL_RECORD& r = *TAL_GET(1);
  r.FUNID[1] = r.FUNID[0];
  ASSERT_TRUE(step(2, 0.0f));
  EXPECT_NEAR(q_[0], 4.0, 1e-6);
}

// Two functions of annual cycles 2 and 3 (factors 2 and 3 all year) whose
// cycles are swapped directly between two passes at the same date: each
// takes the other's factor, 0.5 * 3 and 0.25 * 2, although the place each
// found its factor at before now holds the other cycle.
TEST_F(ReservoirKeptPlan, AFunctionsAnnualFactorFollowsItsCycleAtTheSameDate) {
  cycles_reset();
  ASSERT_TRUE(GG_ALLOCATE(GG_KIND_JGG(), 3));
  const std::vector<int32_t> days{1}, months{1};
  for (int32_t n = 1; n <= 3; ++n)
    ASSERT_TRUE(JGG_CREATE(GG_FREESLOT(GG_KIND_JGG()), n, 1, JGG_TYP_STEP, days, months,
                           std::vector<float>{static_cast<float>(n)}));
  TAL_RECORD& r = reservoir(1e6, 1e5, 2);
  TFKT_RECORD& a = function(release(1, "QAA", 0.5f, 0));
  TFKT_RECORD& b = function(release(2, "QAB", 0.25f, 0));
  a.JGGID = 2;
  b.JGGID = 3;
  TalWork& w = tal_work();
  in_ = TalStepInput{};
  in_.FIRST = true;
  in_.DT = 3600;
  in_.MONTH = 3;
  in_.DAY = 1;
  in_.HOUR = 5;
  ASSERT_TRUE(TAL_SKAL(r, 1, in_, w));
  EXPECT_EQ(w.FAKFUN[0], 1.0);
  EXPECT_EQ(w.FAKFUN[1], 0.75);
  a.JGGID = 3;
  b.JGGID = 2;
  ASSERT_TRUE(TAL_SKAL(r, 1, in_, w));
  EXPECT_EQ(w.FAKFUN[0], 1.5);
  EXPECT_EQ(w.FAKFUN[1], 0.5);
  // A cycle not kept yet at this date (1), then both back.
  a.JGGID = 1;
  ASSERT_TRUE(TAL_SKAL(r, 1, in_, w));
  EXPECT_EQ(w.FAKFUN[0], 0.5);
  a.JGGID = 2;
  b.JGGID = 3;
  ASSERT_TRUE(TAL_SKAL(r, 1, in_, w));
  EXPECT_EQ(w.FAKFUN[0], 1.0);
  EXPECT_EQ(w.FAKFUN[1], 0.75);
  cycles_reset();
}

// The function module made anew between steps (its records moved): the
// function's table 1 is found again, now 0.5 above 0.1 % of the capacity;
// the release of 2 m3/s goes from 2 * 1 to 2 * 0.5.
TEST_F(ReservoirKeptPlan, AFunctionFindsItsTableAgainWhenTheTablesAreMadeAnew) {
  reservoir(kKeptCap, 5e6, 1);
  tables({constant(kKeptCap)});
  function(release(1, "QAA", 2.0f, 1));
  ASSERT_TRUE(start());
  ASSERT_TRUE(step(1, 0.0f));
  EXPECT_NEAR(q_[0], 2.0, 1e-6);
  functions_reset();
  tables({{{0.0, 0.001 * kKeptCap, kKeptCap}, {0.0, 0.5, 0.5}}});
  ASSERT_TRUE(step(2, 0.0f));
  EXPECT_NEAR(q_[0], 1.0, 1e-6);
}

}  // namespace
}  // namespace qx::test
