// The kind's step marks the function links it compared for the step's end
// and result values of the same step; every change of what the mark stands
// for (the step, the change number that each writer of NFUN and FUNID
// moves, a step that did not compare or found a number without a record)
// reaches both.
#include <gtest/gtest.h>

#include <array>
#include <span>
#include <vector>

#include "elements/reservoir/reservoir.h"
#include "elements/reservoir/reservoir_kind.h"
#include "elements/reservoir/reservoir_results.h"
#include "elements/reservoir/reservoir_run.h"
#include "elements/reservoir/reservoir_wants_pass.h"
#include "network/element_kinds.h"
#include "network/run_context.h"
#include "reservoir_run_fixture.h"

namespace qx::test {
namespace {

constexpr double kStwCap = 1e7;  // [m3]

class ReservoirStepMark : public ReservoirRunTest {
 protected:
  // Reservoir 1 with releases "QAA" of 2 m3/s and "QAB" of 3 m3/s over a
  // table that is 1 above 0.1 % of the capacity (the content stays near
  // 5e6 m3), started; the result series all off, so that the result values
  // are the functions' discharges alone.
  void SetUp() override {
    ReservoirRunTest::SetUp();
    reservoir(kStwCap, 5e6, 2);
    tables({constant(kStwCap)});
    function(release(1, "QAA", 2.0f, 1));
    function(release(2, "QAB", 3.0f, 1));
    ASSERT_TRUE(start());
    reservoir_state().state_slot.fill(0);
    register_reservoir_kind(kinds_);
  }
  // A pass of step n through the kind's step (as the time loop calls it).
  bool kind_step(int32_t n) {
    RunContext& c = run_context_fill();
    c.step_no = n;
    c.first_step = n == 1;
    c.date = DATE_JOIN(2001, 1, 1, 0, 0) + (n - 1);
    const DateSplit d = date_split_fields(c.date);
    c.month = d.month;
    c.day = d.day;
    c.hour = d.hour;
    c.weekday = date_weekday(c.date);
    c.dtsec = 3600;
    ElementStepArgs args;
    args.inflow = 0.0f;
    const bool ok = kinds_.tal.STEP(1, args);
    out_ = args.outflows;
    return ok;
  }
  // The result values of reservoir 1 (-1 beyond their count).
  std::array<float, 4> values() {
    std::array<float, 4> v{-1.0f, -1.0f, -1.0f, -1.0f};
    count_ = TAL_OUTVALUES(1, v);
    return v;
  }
  // Distinct current discharges of the two records, set after the step:
  // the result values and the commit read them as they stand.
  void distinct_discharges() {
    TFKT_GET(a_)->QFKT[1] = 2.5;
    TFKT_GET(b_)->QFKT[1] = 4.25;
  }
  TAL_RECORD& r() { return *TAL_GET(1); }

  ElementKindTable kinds_;
  std::array<float, 3> out_{};
  int32_t count_ = 0;
  const int32_t a_ = 1, b_ = 2;  // the records of QAA and QAB
};

// The step releases both functions (2 + 3 m3/s to outlet 1); its links
// serve the result values and the commit; swapped numbers reach both once
// the change number moves, or at another step without it.
TEST_F(ReservoirStepMark, SwappedNumbersReachTheResultsAndTheCommit) {
  ASSERT_EQ(r().FUNID[0], a_);
  ASSERT_EQ(r().FUNID[1], b_);
  ASSERT_TRUE(kind_step(1));
  EXPECT_NEAR(out_[0], 5.0, 1e-5);
  EXPECT_NE(r().links_marked, 0u);
  distinct_discharges();
  EXPECT_EQ(values(), (std::array<float, 4>{2.5f, 4.25f, -1.0f, -1.0f}));
  EXPECT_EQ(count_, 2);

  // Swapped directly by the header's contract: the change number moves.
  std::swap(r().FUNID[0], r().FUNID[1]);
  tal_pass_facts_changed();
  EXPECT_EQ(values(), (std::array<float, 4>{4.25f, 2.5f, -1.0f, -1.0f}));
  ASSERT_TRUE(TAL_STATE_WRITE(1, false));
  EXPECT_EQ(r().QOUTLAST[0], 4.25f);
  EXPECT_EQ(r().QOUTLAST[1], 2.5f);
  EXPECT_EQ(TFKT_GET(b_)->QFKT[2], 4.25);
  EXPECT_EQ(TFKT_GET(a_)->QFKT[2], 2.5);

  // Marked at step 2 and swapped back without the change number: the next
  // step's results follow.
  ASSERT_TRUE(kind_step(2));
  distinct_discharges();
  std::swap(r().FUNID[0], r().FUNID[1]);
  run_context_fill().step_no = 3;
  EXPECT_EQ(values(), (std::array<float, 4>{2.5f, 4.25f, -1.0f, -1.0f}));
  ASSERT_TRUE(TAL_STATE_WRITE(1, false));
  EXPECT_EQ(r().QOUTLAST[0], 2.5f);
  EXPECT_EQ(r().QOUTLAST[1], 4.25f);
}

// A function entered anew and a count changed after the step (both move
// the change number) reach the results and the commit.
TEST_F(ReservoirStepMark, AFunctionEnteredOrACountChangedAfterTheStepIsTaken) {
  ASSERT_TRUE(kind_step(1));
  distinct_discharges();
  const int32_t c = TAL_CREATE_FKT(1, release(2, "QAC", 1.0f, 1));
  ASSERT_GT(c, b_);
  TFKT_GET(c)->QFKT[1] = 7.0;
  EXPECT_EQ(values(), (std::array<float, 4>{2.5f, 7.0f, -1.0f, -1.0f}));
  ASSERT_TRUE(TAL_STATE_WRITE(1, false));
  EXPECT_EQ(r().QOUTLAST[1], 7.0f);
  EXPECT_EQ(TFKT_GET(c)->QFKT[2], 7.0);
  EXPECT_NE(TFKT_GET(b_)->QFKT[2], 4.25);  // QAB's is no longer moved on

  ASSERT_TRUE(kind_step(2));
  r().NFUN = 1;
  tal_pass_facts_changed();
  values();
  EXPECT_EQ(count_, 1);
}

// A pass that compares nothing (the reservoir not computed) takes the mark
// away, and a number without a record is never marked: a direct change
// after either reaches the results.
TEST_F(ReservoirStepMark, APassWithoutTheComparisonOrARecordMissingLeavesNoMark) {
  ASSERT_TRUE(kind_step(1));
  ASSERT_NE(r().links_marked, 0u);
  r().LAKTIV = false;
  ASSERT_TRUE(kind_step(1));  // a repeated pass of the same step
  EXPECT_EQ(r().links_marked, 0u);
  distinct_discharges();
  std::swap(r().FUNID[0], r().FUNID[1]);
  EXPECT_EQ(values(), (std::array<float, 4>{4.25f, 2.5f, -1.0f, -1.0f}));

  r().LAKTIV = true;
  std::swap(r().FUNID[0], r().FUNID[1]);
  const int32_t free_slot = reservoir_state().TFKTCONT.capacity();
  ASSERT_EQ(TFKT_GET(free_slot), nullptr);
  r().FUNID[1] = free_slot;
  tal_pass_facts_changed();
  // The function without a record has no table points: the step fails
  // (message 2241) and marks nothing.
  clear_messages();
  EXPECT_FALSE(kind_step(2));
  EXPECT_EQ(errors(), (std::vector<int>{2241}));
  EXPECT_EQ(r().links_marked, 0u);
  TFKT_GET(a_)->QFKT[1] = 2.5;
  EXPECT_EQ(values(), (std::array<float, 4>{2.5f, 0.0f, -1.0f, -1.0f}));
  // The record made directly at the same step is found.
  reservoir_state().TFKTCONT.CREATE(free_slot)->QFKT[1] = 9.0;
  EXPECT_EQ(values(), (std::array<float, 4>{2.5f, 9.0f, -1.0f, -1.0f}));
  ASSERT_TRUE(TAL_STATE_WRITE(1, false));
  EXPECT_EQ(r().QOUTLAST[1], 9.0f);
}

}  // namespace
}  // namespace qx::test
