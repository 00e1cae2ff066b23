// The kind's step of a reservoir with a rule between releases: where the
// rule does not act the step signs the discharges itself, where it acts the
// rule's re-solve does; and a step that fails hands on no second outflows.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "elements/reservoir/reservoir.h"
#include "elements/reservoir/reservoir_kind.h"
#include "elements/reservoir/reservoir_run.h"
#include "elements/reservoir/reservoir_wants_pass.h"
#include "model/cycles.h"
#include "network/element_kinds.h"
#include "network/run_context.h"
#include "reservoir_run_fixture.h"

namespace qx::test {
namespace {

constexpr double kRec3Cap = 1e6;  // [m3]

class ReservoirKindRule : public ReservoirRunTest {
 protected:
  // T001 of 1e6 m3 holding 5e5 m3 with the constant releases QAA 12,
  // QAB `qab` and QAC 4 m3/s (all to outlet 1) and one rule: QAA above 10
  // m3/s while the content is below VL cuts QAB and QAC.
  void held(double VL, float qab = 1.5f) {
    TAL_RECORD& r = reservoir(kRec3Cap, 5e5, 3);
    tables({constant(kRec3Cap)});
    function(release(1, "QAA", 12.0f, 1));
    function(release(2, "QAB", qab, 1));
    function(release(3, "QAC", 4.0f, 1));
    const std::array<int32_t, 4> on{2, 3, 0, 0};
    const int32_t id = TAL_CREATE_ABH(1, 10.0f, 0, 0, 0, VL, 0, 0, 0, 4, on);
    ASSERT_GT(id, 0);
    r.ABHID[0] = id;
    r.NABH = 1;
    for (int32_t j = 0; j < r.NFUN; ++j) TFKT_GET(r.FUNID[static_cast<size_t>(j)])->LAKTIV = true;
    ASSERT_TRUE(start());
    register_reservoir_kind(kinds_);
  }
  // Step 1 through the kind's step with 5 m3/s inflow, both outflows set
  // to 9 before.
  bool kind_step(int32_t idobj) {
    RunContext& c = run_context_fill();
    c.step_no = 1;
    c.first_step = true;
    c.date = DATE_JOIN(2001, 1, 1, 0, 0);
    c.month = 1;
    c.day = 1;
    c.hour = 0;
    c.weekday = date_weekday(c.date);
    c.dtsec = 3600;
    return kind_pass(idobj);
  }
  // A pass through the kind's step with the run context as it stands.
  bool kind_pass(int32_t idobj) {
    args_ = ElementStepArgs{};
    args_.inflow = 5.0f;
    args_.outflows = {9.0f, 9.0f, 9.0f};
    args_.outflows2 = {9.0f, 9.0f, 9.0f};
    return kinds_.tal.STEP(idobj, args_);
  }
  double q(int32_t j) { return TFKT_GET(TAL_GET(1)->FUNID[static_cast<size_t>(j - 1)])->QFKT[1]; }

  ElementKindTable kinds_;
  ElementStepArgs args_;
};

// The step's own solve leaves 5e5 + 3600 (5 - 17.5) = 455,000 m3. With VL
// 4e5 the rule does not act: the releases stay 12, 1.5 and 4 (stored as
// magnitudes, signed release times signed discharge), 17.5 m3/s leave by
// outlet 1 and the content is 455,000 m3. With VL 4.99e5 it acts: the
// excess 2 of QAA over 10 takes QAB to 0 and QAC to 3.5, 15.5 m3/s leave
// and the content is 5e5 + 3600 (5 - 15.5) = 462,200 m3.
// A value of -1.5 for QAB releases nothing, as it does without rules: the
// solve takes it in (5e5 + 3600 (5 - 12 + 1.5 - 4) = 465,800 m3, above VL
// 4e5: the rule does not act), QAB gives 0, 16 m3/s leave and the content
// is 5e5 + 3600 (5 - 16) = 460,400 m3. With VL 4.7e5 the rule acts on
// QAA's excess 2 over 10: QAB has nothing to give, so QAC drops to 2,
// 14 m3/s leave and the content is 5e5 + 3600 (5 - 14) = 467,600 m3.
TEST_F(ReservoirKindRule, TheStepSignsTheDischargesWhereTheRuleDoesNotAct) {
  struct Case {
    double VL;
    float qab;
    double q2, q3, out, content;
  };
  for (const Case c : {Case{4e5, 1.5f, 1.5, 4.0, 17.5, 455000.0}, Case{4.99e5, 1.5f, 0.0, 3.5, 15.5, 462200.0},
                       Case{4e5, -1.5f, 0.0, 4.0, 16.0, 460400.0},
                       Case{4.7e5, -1.5f, 0.0, 2.0, 14.0, 467600.0}}) {
    fresh_case();
    held(c.VL, c.qab);
    ASSERT_TRUE(kind_step(1)) << c.VL;
    EXPECT_NEAR(q(1), 12.0, 1e-9) << c.VL;
    EXPECT_NEAR(q(2), c.q2, 1e-6) << c.VL;
    EXPECT_NEAR(q(3), c.q3, 1e-6) << c.VL;
    EXPECT_NEAR(args_.outflows[0], c.out, 1e-4) << c.VL;
    EXPECT_EQ(args_.outflows[1], 0.0f) << c.VL;
    EXPECT_EQ(args_.outflows[2], 0.0f) << c.VL;
    EXPECT_EQ(args_.outflows2, (std::array<float, 3>{0.0f, 0.0f, 0.0f})) << c.VL;
    EXPECT_NEAR(TAL_GET(1)->VOLTAL[0], c.content, 1e-3) << c.VL;
    EXPECT_NEAR(args_.budget.volume_end, c.content, 1e-3) << c.VL;
    EXPECT_EQ(args_.budget.volume_start, 5e5) << c.VL;
  }
}

// The release of -1.5 where the rule does not act (VL 4e5, as above):
// the step gives it the magnitude 0 with its sign, -1 x 0 = -0.0 in the
// work's rates, and its discharge is that rate times the sign again,
// -1 x -0.0 = +0.0.
TEST_F(ReservoirKindRule, AReleaseThatWouldAddWaterIsASignedZero) {
  held(4e5, -1.5f);
  ASSERT_TRUE(kind_step(1));
  EXPECT_EQ(q(2), 0.0);
  EXPECT_FALSE(std::signbit(q(2)));
  EXPECT_EQ(tal_work().PROZMIT[1], 0.0);
  EXPECT_TRUE(std::signbit(tal_work().PROZMIT[1]));
}

// A step that fails (a function number without record: no table points,
// message 2241) and a reservoir without record hand on second outflows of
// 0 in place of whatever stood there.
TEST_F(ReservoirKindRule, AFailedStepHandsOnNoSecondOutflows) {
  held(4e5);
  TAL_RECORD& r = *TAL_GET(1);
  const int32_t free_slot = reservoir_state().TFKTCONT.capacity();
  ASSERT_EQ(TFKT_GET(free_slot), nullptr);
  r.FUNID[1] = free_slot;
  tal_pass_facts_changed();
  clear_messages();
  EXPECT_FALSE(kind_step(1));
  EXPECT_EQ(errors(), (std::vector<int>{2241}));
  EXPECT_EQ(args_.outflows2, (std::array<float, 3>{0.0f, 0.0f, 0.0f}));

  EXPECT_FALSE(kind_step(7));
  EXPECT_EQ(args_.outflows2, (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
  EXPECT_FALSE(args_.budget.has_volume);
}

// The calendar of the run context reaches the step through the kind: QAA
// of 1 m3/s times an annual step cycle (1 from 1 January, 2 from 2 January,
// 4 from 1 May), a weekly cycle (0.25 on day 7, else 1) and a daily cycle
// (3 at 5 o'clock, else 1), over a table that releases the value as it is
// (the content of 5e6 m3 of 1e7 stays far from empty). On 2 March, day 1
// of the week, 0 o'clock it releases 2; each field changed alone moves it.
TEST_F(ReservoirKindRule, TheCalendarOfTheRunReachesTheStep) {
  cycles_reset();
  ASSERT_TRUE(GG_ALLOCATE(GG_KIND_JGG(), 1));
  ASSERT_TRUE(GG_ALLOCATE(GG_KIND_WGG(), 1));
  ASSERT_TRUE(GG_ALLOCATE(GG_KIND_TGG(), 1));
  ASSERT_TRUE(JGG_CREATE(GG_FREESLOT(GG_KIND_JGG()), 1, 3, JGG_TYP_STEP, std::vector<int32_t>{1, 2, 1},
                         std::vector<int32_t>{1, 1, 5}, std::vector<float>{1.0f, 2.0f, 4.0f}));
  ASSERT_TRUE(WGG_CREATE(GG_FREESLOT(GG_KIND_WGG()), 1, 7,
                         std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.25f}));
  std::vector<float> hours(24, 1.0f);
  hours[5] = 3.0f;
  ASSERT_TRUE(TGG_CREATE(GG_FREESLOT(GG_KIND_TGG()), 1, 23, hours));
  reservoir(1e7, 5e6, 1);
  tables({constant(1e7)});
  TalFunctionInput f = release(1, "QAA", 1.0f, 1);
  f.JGGID = 1;
  f.WGGID = 1;
  f.TGGID = 1;
  function(f);
  ASSERT_TRUE(start());
  register_reservoir_kind(kinds_);
  struct Case {
    int32_t month, day, weekday, hour;
    float want;
  };
  for (const Case c : {Case{3, 2, 1, 0, 2.0f}, Case{5, 2, 1, 0, 4.0f}, Case{1, 1, 1, 0, 1.0f}, Case{3, 2, 7, 0, 0.5f},
                       Case{3, 2, 1, 5, 6.0f}, Case{3, 2, 1, 0, 2.0f}}) {
    RunContext& ctx = run_context_fill();
    ctx.step_no = 1;
    ctx.first_step = true;
    ctx.dtsec = 3600;
    ctx.month = c.month;
    ctx.day = c.day;
    ctx.weekday = c.weekday;
    ctx.hour = c.hour;
    ASSERT_TRUE(kind_pass(1)) << c.month << "/" << c.day << " " << c.weekday << " " << c.hour;
    EXPECT_NEAR(args_.outflows[0], c.want, 1e-5f * c.want)
        << c.month << "/" << c.day << " " << c.weekday << " " << c.hour;
  }
}

}  // namespace
}  // namespace qx::test
