// The substances of routing reaches: the translation buffer, the reactor
// cascade, and what channel reaches hand over to it in their step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "elements/quality/quality_register.h"
#include "elements/reach/reach_run_fixture.h"
#include "quality_fixture.h"

namespace qx {
namespace {

using test::QualityTest;

// One reach (element 1) whose outlet 1 leads to element 2; its outlet 2
// leads nowhere.
class QualityReach : public QualityTest {
 protected:
  void SetUp() override {
    QualityTest::SetUp();
    build({"NO3", "PO4"}, {{3, {}, {2, 0, 0}}, {99, {1}, {}}});
  }
  // One step of the translation: the inflow load, the outflows; the loads
  // of outlets 1 and 2 of substance 1; then the step is committed.
  std::array<float, 2> translate(float load, std::vector<float> q) {
    rec(1, 1).FZU[0] = load;
    EXPECT_EQ(QUAL_PASSTHROUGH(1, 3600, 0.0f, static_cast<int32_t>(q.size()), q), 1);
    const std::array<float, 2> out = {rec(1, 1).FAB[0][0], rec(1, 1).FAB[1][0]};
    QUAL_STATE_WRITE(false);
    return out;
  }
};

TEST_F(QualityReach, TranslationDelaysTheLoadByWholeSteps) {
  // Without translation steps the load of the step leaves in it, shared by
  // discharge: 3 and 1 m3/s get 3/4 and 1/4 of 0.04 kg/s at 1e6 * 3600 *
  // 0.03 / (1000 * 3600 * 3) = 10 mg/l each, the outlet that leads
  // nowhere included.
  ASSERT_TRUE(QUAL_ALLOC_REACTORS(1, 0));
  EXPECT_TRUE(rec(1, 1).LTRANS);
  const std::array<float, 2> now = translate(0.04f, {3.0f, 1.0f});
  EXPECT_FLOAT_EQ(now[0], 0.03f);
  EXPECT_FLOAT_EQ(now[1], 0.01f);
  EXPECT_NEAR(rec(1, 1).CAB[0][0], 10.0f, 1e-4f);
  EXPECT_NEAR(rec(1, 1).CAB[1][0], 10.0f, 1e-4f);
  EXPECT_FLOAT_EQ(rec(1, 1).QAB[1][0], 1.0f);
  EXPECT_TRUE(rec(1, 1).LQUALSET);
  // Three steps: a load entering at step t leaves at t + 3; the first three
  // steps deliver nothing.
  ASSERT_TRUE(QUAL_ALLOC_REACTORS(1, 3));
  EXPECT_EQ(rec(1, 1).NCOMP, 3);
  std::vector<float> out;
  for (int t = 1; t <= 7; ++t) out.push_back(translate(static_cast<float>(t), {2.0f})[0]);
  EXPECT_EQ(out, (std::vector<float>{0.0f, 0.0f, 0.0f, 1.0f, 2.0f, 3.0f, 4.0f}));
  // No water at the outlets: nothing leaves, the buffered load is lost.
  EXPECT_EQ(translate(8.0f, {0.0f, 0.0f}), (std::array<float, 2>{0.0f, 0.0f}));
  EXPECT_FLOAT_EQ(rec(1, 1).CAB[0][0], 0.0f);
  // The commit moved each cell one further: 8 in cell 1, 7 in 2, 6 in 3.
  EXPECT_EQ(rec(1, 1).PTRCOMP, (std::vector<float>{8.0f, 8.0f, 7.0f, 6.0f}));
}

TEST_F(QualityReach, OneReactorAndOneOutletAreTheElementsReactor) {
  QUAL_ELEM_RECORD& r = rec(1, 1);
  r.FZU[0] = 0.04f;
  r.FREAC[0][1] = 0.01f;
  r.CREAC[0][1] = 4.0f;
  std::array<float, 36> q{};
  std::array<float, 12> v{};
  q[0] = 1.5f;
  v[0] = 5000.0f;
  ASSERT_EQ(QUAL_WEL_REACTORKASKADE(1, 3600, 2.0f, 1, 1, q, v), 1);
  float f_new = 0.0f, c_new = 0.0f;
  std::array<float, 3> loads{};
  const std::array<float, 1> q1 = {1.5f};
  QUAL_MIXREACTOR(3600, 2.0f, 1, q1, 5000.0f, 0.01f, 4.0f, 0.04f, f_new, c_new, loads);
  EXPECT_EQ(r.FREAC[0][0], f_new);
  EXPECT_EQ(r.CREAC[0][0], c_new);
  EXPECT_EQ(r.FVOL[0], f_new);
  EXPECT_EQ(r.CVOL[0], c_new);
  EXPECT_EQ(r.VOL[0], 5000.0f);
  EXPECT_EQ(r.FAB[0][0], loads[0]);
  EXPECT_EQ(r.CAB[0][0], c_new);
  EXPECT_TRUE(r.LQUALSET);
}

TEST_F(QualityReach, ThreeReactorsReportTheirMeansAndTheLastConcentration) {
  QUAL_ELEM_RECORD& r = rec(1, 1);
  r.FZU[0] = 0.04f;
  std::array<float, 36> q{};
  std::array<float, 12> v{};
  for (size_t j = 0; j < 3; ++j) {
    q[3 * j] = 2.0f;
    v[j] = 1000.0f * static_cast<float>(j + 1);
  }
  ASSERT_EQ(QUAL_WEL_REACTORKASKADE(1, 3600, 2.0f, 3, 1, q, v), 1);
  // Reactor by reactor, the loads of the one before flow into the next.
  float f_in = 0.04f, sum_f = 0.0f, sum_c = 0.0f, c_last = 0.0f;
  std::array<float, 3> loads{};
  for (size_t j = 0; j < 3; ++j) {
    float f_new = 0.0f, c_new = 0.0f;
    const std::array<float, 1> qj = {2.0f};
    QUAL_MIXREACTOR(3600, 2.0f, 1, qj, v[j], 0.0f, 0.0f, f_in, f_new, c_new, loads);
    EXPECT_EQ(r.FREAC[j][0], f_new);
    EXPECT_EQ(r.CREAC[j][0], c_new);
    sum_f += f_new;
    sum_c += c_new;
    c_last = c_new;
    f_in = loads[0];
  }
  EXPECT_FLOAT_EQ(r.FVOL[0], sum_f / 3.0f);
  EXPECT_FLOAT_EQ(r.CVOL[0], sum_c / 3.0f);
  EXPECT_FLOAT_EQ(r.VOL[0], 2000.0f);
  EXPECT_EQ(r.CAB[0][0], c_last);
  EXPECT_EQ(r.FAB[0][0], loads[0]);
  // The cascade leaves the outlets' discharge alone.
  EXPECT_EQ(r.QAB[0][0], 0.0f);
}

TEST_F(QualityReach, TheCommitTakesEveryReactorACascadeMoved) {
  // Steps of 2, then 5 reactors after the first commit: each commit makes
  // the previous value of every reactor moved its current one, also when
  // the cascade grows from one step to the next.
  ASSERT_TRUE(QUAL_STATE_WRITE(false));
  QUAL_ELEM_RECORD& r = rec(2, 1);
  std::array<float, 36> q{};
  std::array<float, 12> v{};
  for (size_t j = 0; j < 12; ++j) {
    q[3 * j] = 2.0f;
    v[j] = 1000.0f;
  }
  for (const int32_t n : {2, 5, 1}) {
    SCOPED_TRACE(n);
    r.FZU[0] = 0.04f;
    ASSERT_EQ(QUAL_WEL_REACTORKASKADE(1, 3600, 2.0f, n, 1, q, v), 1);
    const QUAL_ELEM_RECORD before = r;
    ASSERT_TRUE(QUAL_STATE_WRITE(false));
    for (size_t j = 0; j < QUAL_NREAC_MAX; ++j) {
      EXPECT_EQ(r.FREAC[j], (QualPair{before.FREAC[j][0], before.FREAC[j][0]})) << j;
      EXPECT_EQ(r.CREAC[j], (QualPair{before.CREAC[j][0], before.CREAC[j][0]})) << j;
    }
    // The reactors of the step hold substance.
    EXPECT_GT(r.CREAC[static_cast<size_t>(n - 1)][0], 0.0f);
  }
}

// A channel of a reach file through its step: it hands every section to the
// cascade as a reactor with the section's outflow and its volume at the end
// of the step.
class QualityChannel : public test::ReachRunTest {
 protected:
  void SetUp() override {
    ReachRunTest::SetUp();
    register_quality(temperature_quality_ops(), module_object_ops(ModuleObject::QUAL), module_setup_ops(ModuleObject::QUAL),
                     result_output_hooks());
    run_context_fill().quality_on = true;
  }
  // Substance NO3 at the reach (element 1) and the element below it.
  void substances() {
    ASSERT_TRUE(QUAL_ALLOCATE(1));
    ASSERT_EQ(QUAL_NEWID(), 1);
    ASSERT_TRUE(QUAL_ALLOC_SYS(1, 2));
    QUAL_RECORD r;
    r.KENNUNG = "NO3";
    r.AKTIV = 1;
    QUAL_SETPAR(1, r);
    const std::array<int32_t, 8> up1{}, up2 = {1};
    const std::array<int32_t, 3> down1 = {2, 0, 0}, down2{};
    ASSERT_TRUE(QUAL_CREATE_ELEM(1, 1, 1, "S001", "Channel", true, 0, 1, 3, up1, down1));
    ASSERT_TRUE(QUAL_CREATE_ELEM(1, 2, 2, "ZPG1", "Outlet", true, 0, 0, 99, up2, down2));
    ASSERT_TRUE(QUAL_START());
  }
};

TEST_F(QualityChannel, EverySectionIsAReactorWithItsEndVolume) {
  // The rectangular channel of 5000 m has 3 sections, of 9800 m 5.
  for (const auto& [length, sections] : {std::pair<std::string, int32_t>{"5000", 3}, {"9800", 5}}) {
    SCOPED_TRACE(length);
    TearDown();
    SetUp();
    reaches({test::rect_channel("S001", "1", "0", length)}, {"S001"});
    const TGER_RECORD& g = *reach_state().TGERCONT.GET(rec(1).KINDIDX);
    ASSERT_EQ(g.NSECT, sections);
    rec(1).ELEMIDX = 1;
    rec(1).ZBASE = 100.0f;
    ASSERT_TRUE(TRS_START(1, 1.0f));
    substances();
    QUAL_ELEM_RECORD& q = *QUAL_GETREC(1, 1);
    // Changing flow with 20 mg/l in the inflow: 2, 8, 20, 5, 1 m3/s.
    float previous = 1.0f;
    double in = 0.0, out = 0.0;
    for (const float inflow : {2.0f, 8.0f, 20.0f, 5.0f, 1.0f}) {
      q.FZU[0] = inflow * 20.0f / 1000.0f;
      step(1, inflow, previous);
      ASSERT_TRUE(ok_);
      ASSERT_TRUE(q.LQUALSET);
      // Reactor k: the section's outflow and its end-of-step volume; each
      // holds what its concentration says of its volume, F dt = C V / 1000:
      // the concentration of its stored mass is its concentration within
      // the iteration's tolerance (C_old / 1000, at least 1e-8), which the
      // water leaving in the step enlarges by (W + W_out) / W.
      for (int32_t k = 0; k < g.NSECT; ++k) {
        const size_t s = static_cast<size_t>(k);
        const float v = g.UFKT[s][0];
        EXPECT_EQ(reach_state().R4VOLIN[s], v);
        const double w = 1000.0 * v, w_out = 1000.0 * 3600.0 * reach_state().R4QAB[3 * s];
        const double c_held = 1.0e6 * 3600.0 * q.FREAC[s][0] / w;
        const double tol = std::clamp(static_cast<double>(q.CREAC[s][1]) / 1000.0, 1e-8, 0.1);
        EXPECT_NEAR(c_held, q.CREAC[s][0], tol * (w + w_out) / w + 1e-5 * q.CREAC[s][0]) << "reactor " << k + 1;
        EXPECT_GT(q.CREAC[s][0], 0.0f);
      }
      EXPECT_EQ(q.CAB[0][0], q.CREAC[static_cast<size_t>(g.NSECT - 1)][0]);
      in += 3600.0 * q.FZU[0];
      out += 3600.0 * q.FAB[0][0];
      QUAL_STATE_WRITE(false);
      TRS_STATE_WRITE(1, false);
      previous = inflow;
    }
    // What came in is what left plus what the reactors hold.
    double held = 0.0;
    for (int32_t k = 0; k < g.NSECT; ++k) held += 3600.0 * q.FREAC[static_cast<size_t>(k)][0];
    EXPECT_NEAR(in, out + held, 1e-5 * in);
  }
}

}  // namespace
}  // namespace qx
