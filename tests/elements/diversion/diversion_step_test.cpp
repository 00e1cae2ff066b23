// The diversion's step: both flow streams split by each method, with the
// mended splits of an accuracy factor above 5, a falling curve and a rule
// discharge above the second stream, and the step through the kind's row
// with its budget.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elements/diversion/diversion_fixture.h"
#include "elements/diversion/diversion_kind.h"
#include "model/controls.h"
#include "network/element_kinds.h"

namespace {

using namespace qx;
using qx::test::DiversionTest;

class DiversionStep : public DiversionTest {
 protected:
  void one(const std::string& line) {
    ver_file({line});
    ASSERT_TRUE(read("V001"));
  }
  void lines(std::initializer_list<std::string> l) {
    ver_file(l);
    ASSERT_TRUE(read("V001"));
  }
};

TEST_F(DiversionStep, Threshold) {
  // Threshold S = 2, inflow Q = 10, second stream Qt = 6; c = 1.25 - 0.25 t:
  // t = 1 (empty field): c = 1, outlet 2 gets 8 and 4 of the second stream;
  // t = 3: c = 0.5, 4 and 2; t = 5: c = 0, nothing; t = 7 would give
  // c = -0.5 and is limited at 0: nothing.
  const struct {
    const char* accuracy;
    float q2, t2;
  } cases[] = {{"", 8.0f, 4.0f}, {"3", 4.0f, 2.0f}, {"5", 0.0f, 0.0f}, {"7", 0.0f, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.accuracy);
    SetUp();
    one(test::ver_threshold("V001", "2", c.accuracy));
    const Split s = step(10.0f, 6.0f);
    EXPECT_FLOAT_EQ(s.q2, c.q2);
    EXPECT_FLOAT_EQ(s.q1, 10.0f - c.q2);
    EXPECT_FLOAT_EQ(s.t2, c.t2);
    EXPECT_FLOAT_EQ(s.t1, 6.0f - c.t2);
    EXPECT_EQ(s.q3, -1.0f);  // outlet 3 is not touched
    EXPECT_EQ(VER_GET(last_)->QABV[0], s.q1);
    EXPECT_EQ(VER_GET(last_)->QABV[1], s.q2);
    EXPECT_EQ(VER_GET(last_)->QZU, 10.0f);
    TearDown();
  }
}

TEST_F(DiversionStep, ThresholdBranchByTheMainStream) {
  one(test::ver_threshold("V001", "2"));
  // Q at or below S diverts nothing of either stream, also when Qt > S.
  for (float q : {2.0f, 1.0f}) {
    const Split s = step(q, 6.0f);
    EXPECT_EQ(s.q1, q);
    EXPECT_EQ(s.q2, 0.0f);
    EXPECT_EQ(s.t1, 6.0f);
    EXPECT_EQ(s.t2, 0.0f);
  }
  // Q above S with Qt below it: the second stream's outlet 2 stays at 0.
  const Split s = step(3.0f, 1.0f);
  EXPECT_FLOAT_EQ(s.q2, 1.0f);
  EXPECT_EQ(s.t2, 0.0f);
  EXPECT_EQ(s.t1, 1.0f);
}

TEST_F(DiversionStep, EmptyThresholdSplitsAnyInflowAboveTheSmallest) {
  one(test::ver_threshold("V001", ""));
  const Split s = step(1.0f, 0.0f);
  EXPECT_NEAR(s.q2, 1.0f - 0.000101f, 1e-7f);
  EXPECT_NEAR(s.q1, 0.000101f, 1e-7f);
}

TEST_F(DiversionStep, Share) {
  // p = 25 %: of 8 outlet 1 gets 2; 100 % all; 150 % is taken as 100 %.
  const struct {
    const char* percent;
    float q1, t1;
  } cases[] = {{"25", 2.0f, 1.0f}, {"100", 8.0f, 4.0f}, {"150", 8.0f, 4.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent);
    SetUp();
    one(test::ver_share("V001", c.percent));
    const Split s = step(8.0f, 4.0f);
    EXPECT_FLOAT_EQ(s.q1, c.q1);
    EXPECT_FLOAT_EQ(s.q2, 8.0f - c.q1);
    EXPECT_FLOAT_EQ(s.t1, c.t1);
    EXPECT_FLOAT_EQ(s.t2, 4.0f - c.t1);
    EXPECT_GE(s.q2, 0.0f);
    TearDown();
  }
}

TEST_F(DiversionStep, CurveInsideAboveAndBelowItsPoints) {
  // Points (2, 1), (10, 5), (20, 8): slopes 0.5 and 0.3.
  lines({test::ver_curve("V001", "2", "1"), test::ver_point("10", "5"), test::ver_point("20", "8")});
  const struct {
    float q, q1;
    bool extrapolated;
  } cases[] = {
      {15.0f, 6.5f, false},  // 5 + 0.3 * 5
      {20.0f, 8.0f, false},  // the last point: not above it
      {1.0f, 0.5f, false},   // the first segment extended: 1 + 0.5 * (1 - 2)
      {1e-7f, 0.0f, false},  // 1 + 0.5 * (1e-7 - 2) is under 1e-6
      {30.0f, 11.0f, true},  // 8 + 0.3 * 10 above the last curve value
      {15.0f, 6.5f, true},   // the flag stays set
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.q);
    const Split s = step(c.q, c.q / 2.0f);
    EXPECT_NEAR(s.q1, c.q1, 1e-5f);
    EXPECT_NEAR(s.q2, c.q - c.q1, 1e-5f);
    EXPECT_NEAR(s.t1 + s.t2, c.q / 2.0f, 1e-6f);
    EXPECT_EQ(VER_GETKNL(last_)->LKNLExpol[0], c.extrapolated);
    EXPECT_EQ(VER_ISEXTRAPOL(last_), c.extrapolated);
  }
}

TEST_F(DiversionStep, CurveCappedAtTheInflowAndLimitedAt0) {
  // Points (0, 0), (1, 2): at 3 the curve gives 6, capped at 3 (above the
  // last value 2: extrapolated). Points (0, 0), (10, 8), (20, 4) fall by 0.4
  // beyond 10: at 40 the curve gives -4, limited at 0.
  one(test::ver_curve("V001", "0", "0") + "\r\n" + test::ver_point("1", "2"));
  Split s = step(3.0f, 3.0f);
  EXPECT_EQ(s.q1, 3.0f);
  EXPECT_EQ(s.q2, 0.0f);
  EXPECT_EQ(s.t1, 3.0f);
  EXPECT_TRUE(VER_ISEXTRAPOL(last_));
  TearDown();
  SetUp();
  lines({test::ver_curve("V001", "0", "0"), test::ver_point("10", "8"), test::ver_point("20", "4")});
  s = step(40.0f, 40.0f);
  EXPECT_EQ(s.q1, 0.0f);
  EXPECT_EQ(s.q2, 40.0f);
  EXPECT_EQ(s.t1, 0.0f);
  EXPECT_EQ(s.t2, 40.0f);
  EXPECT_FALSE(VER_ISEXTRAPOL(last_));
}

TEST_F(DiversionStep, Rule) {
  // The rule discharge 3 (no cycles: factor 1) goes to outlet f.
  const struct {
    int outlet;
    float q, qt, f, o, tf, to;
  } cases[] = {
      {2, 10.0f, 6.0f, 3.0f, 7.0f, 3.0f, 3.0f},
      {1, 10.0f, 6.0f, 3.0f, 7.0f, 3.0f, 3.0f},
      {2, 2.0f, 6.0f, 2.0f, 0.0f, 2.0f, 4.0f},  // R limited by Q
      {2, 10.0f, 1.0f, 3.0f, 7.0f, 1.0f, 0.0f},  // Qt < R: outlet f of the second stream gets Qt
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.outlet);
    SetUp();
    one(test::ver_rule("V001", "3", c.outlet));
    const Split s = step(c.q, c.qt);
    EXPECT_EQ(c.outlet == 1 ? s.q1 : s.q2, c.f);
    EXPECT_EQ(c.outlet == 1 ? s.q2 : s.q1, c.o);
    EXPECT_EQ(c.outlet == 1 ? s.t1 : s.t2, c.tf);
    EXPECT_EQ(c.outlet == 1 ? s.t2 : s.t1, c.to);
    TearDown();
  }
}

TEST_F(DiversionStep, RuleScaledByTheControlsFactor) {
  run_context_fill().do_control = true;
  KTR_LINE l;
  l.ID = 4;
  l.CID = ktr_cid_of_number(4);
  l.KEY.assign("A001");
  l.TYP.assign("A");
  ASSERT_TRUE(KTR_ALLOCATE(1));
  ASSERT_TRUE(KTR_CREATE(KTR_NEWSLOT(), l));
  one(test::ver_rule("V001", "3", 2, 4));
  // Factor 0.5: R = 1.5; a negative factor counts as 0: all to outlet 1.
  const struct {
    float factor, q2;
  } cases[] = {{0.5f, 1.5f}, {-0.5f, 0.0f}};
  for (const auto& c : cases) {
    KTR_SETFAKTOR(1, c.factor);
    ASSERT_EQ(KTR_GETFAKTOR(4, 1), c.factor);
    const Split s = step(10.0f, 0.0f);
    EXPECT_EQ(s.q2, c.q2);
    EXPECT_EQ(s.q1, 10.0f - c.q2);
  }
}

TEST_F(DiversionStep, InactivePassesTheMainStreamAndDropsTheSecond) {
  one(test::ver_head("V001", 1, "0").num(17, 6, "2").l);
  const Split s = step(10.0f, 6.0f);
  EXPECT_EQ(s.q1, 10.0f);
  EXPECT_EQ(s.q2, 0.0f);
  EXPECT_EQ(s.t1, 0.0f);
  EXPECT_EQ(s.t2, 0.0f);
}

TEST_F(DiversionStep, MethodOutside1To4FailsTheStep) {
  one(test::ver_share("V001", "50"));
  VER_GET(last_)->IMETHODE = 9;
  std::array<float, 3> out{7.0f, 7.0f, 7.0f}, out2{7.0f, 7.0f, 7.0f};
  EXPECT_FALSE(VER_STEP(last_, 6, 1, 5, 12, 1.0f, 1.0f, out, out2));
  EXPECT_EQ(out, (std::array<float, 3>{7.0f, 7.0f, 7.0f}));
  EXPECT_EQ(out2, (std::array<float, 3>{7.0f, 7.0f, 7.0f}));
}

TEST_F(DiversionStep, KindRowStepFillsTheBudget) {
  element_kind_table_reset();
  register_diversion_kind(element_kind_table());
  const ElementKindOps& k = element_kind_table().ver;
  ASSERT_TRUE(k.STEP && k.START && k.READ && k.curve && k.curve->SETKNL && k.curve->EXTRAPOLATED);
  one(test::ver_threshold("V001", "2"));
  ElementStepArgs a;
  a.inflow = 10.0f;
  a.inflow2 = 3.0f;
  ASSERT_TRUE(k.STEP(last_, a));
  EXPECT_EQ(a.outflows, (std::array<float, 3>{2.0f, 8.0f, 0.0f}));
  EXPECT_EQ(a.outflows2, (std::array<float, 3>{2.0f, 1.0f, 0.0f}));
  EXPECT_EQ(a.budget.inflow, 10.0f);
  EXPECT_EQ(a.budget.outflows, a.outflows);
  EXPECT_FALSE(a.budget.has_volume);
  EXPECT_TRUE(k.START(last_, ElementStartArgs{}));
  element_kind_table_reset();
}

}  // namespace
