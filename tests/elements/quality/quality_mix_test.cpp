// The completely mixed reactor, the inflow mixing, the outflow split of an
// element and the start masses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

#include "network/element_container.h"
#include "network/element_kinds.h"
#include "network/kind_traits.h"
#include "quality_fixture.h"

namespace qx {
namespace {

using test::QualElem;
using test::QualityTest;

struct Reactor {
  float f_new = -1.0f, c_new = -1.0f;
  std::array<float, 3> loads{};
};

Reactor mix(int32_t dt, float q_in, std::vector<float> q, float v, float f_old, float c_old, float f_in) {
  Reactor r;
  EXPECT_EQ(QUAL_MIXREACTOR(dt, q_in, static_cast<int32_t>(q.size()), q, v, f_old, c_old, f_in, r.f_new, r.c_new,
                            r.loads),
            1);
  return r;
}

// Dt 3600 s, inflow and one outlet 2 m3/s, V 7200 m3, inflow load 0.04 kg/s:
// W = W_out = 7.2e6 l and the inflow brings M_in = 144 kg. The fixed point
// is C = 1e6 (M_old + M_in) / (W + W_out).
TEST(QualityReactor, HandComputedSteps) {
  // From nothing: C = 1e6 * 144 / 14.4e6 = 10 mg/l, L = 2 * 10 / 1000 =
  // 0.02 kg/s, and (144 - 72) / 3600 = 0.02 kg/s stay.
  Reactor r = mix(3600, 2.0f, {2.0f}, 7200.0f, 0.0f, 0.0f, 0.04f);
  EXPECT_NEAR(r.c_new, 10.0f, 1e-5f);
  EXPECT_NEAR(r.loads[0], 0.02f, 1e-7f);
  EXPECT_NEAR(r.f_new, 0.02f, 1e-7f);
  // From 0.02 kg/s (72 kg) at 10 mg/l: C = 1e6 * 216 / 14.4e6 = 15 mg/l,
  // reached within the tolerance C_old / 1000; what stays and what leaves
  // carry the 216 kg.
  r = mix(3600, 2.0f, {2.0f}, 7200.0f, 0.02f, 10.0f, 0.04f);
  EXPECT_NEAR(r.c_new, 15.0f, 0.01f);
  EXPECT_NEAR(3600.0 * (static_cast<double>(r.f_new) + r.loads[0]), 216.0, 216.0 * 1e-6);
  // No outlet: everything stays, 1e6 * 216 / 7.2e6 = 30 mg/l, 216 / 3600.
  r = mix(3600, 2.0f, {}, 7200.0f, 0.02f, 10.0f, 0.04f);
  EXPECT_NEAR(r.c_new, 30.0f, 0.01f);
  EXPECT_NEAR(r.f_new, 0.06f, 1e-7f);
  // No volume: the mixed inflow's 1e6 * 144 / 7.2e6 = 20 mg/l passes.
  r = mix(3600, 2.0f, {2.0f}, 0.0f, 0.0f, 0.0f, 0.04f);
  EXPECT_NEAR(r.c_new, 20.0f, 1e-5f);
  EXPECT_NEAR(r.loads[0], 0.04f, 1e-7f);
  EXPECT_NEAR(r.f_new, 0.0f, 1e-9f);
  // No volume and no inflow: concentration 0, the inflow's mass is kept.
  r = mix(3600, 0.0f, {2.0f}, 0.0f, 0.01f, 5.0f, 0.04f);
  EXPECT_FLOAT_EQ(r.c_new, 0.0f);
  EXPECT_FLOAT_EQ(r.loads[0], 0.0f);
  EXPECT_NEAR(r.f_new, 0.05f, 1e-7f);
  // Two outlets of 3 and 1 m3/s share by discharge at one concentration:
  // 1e6 * 144 / (7.2e6 + 14.4e6) = 6.667 mg/l.
  r = mix(3600, 2.0f, {3.0f, 1.0f}, 7200.0f, 0.0f, 0.0f, 0.04f);
  EXPECT_NEAR(r.c_new, 144.0f / 21.6f, 1e-4f);
  EXPECT_NEAR(r.loads[0], 3.0f * r.loads[1], 1e-7f);
}

// The reactor holds mass: whatever the volume, flows and step, the stored
// mass is never negative, stored and outflowing mass together are what was
// there and what came in, and the concentration is the direct solution's
// within the iteration's tolerance. The estimate may stop a little above
// the fixed point, and water may leave an element without volume faster
// than it came: the loads then carry exactly the mass there is.
TEST(QualityReactor, HoldsMassOverRandomInputs) {
  std::mt19937 gen(20261217);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const auto log_uniform = [&](double lo, double hi) {
    return static_cast<float>(std::exp(std::log(lo) + u(gen) * (std::log(hi) - std::log(lo))));
  };
  int more_than_there_is = 0;
  for (int i = 0; i < 20000; ++i) {
    const int32_t dt = 60 + static_cast<int32_t>(u(gen) * (86400 - 60));
    const float v = u(gen) < 0.1 ? 0.0f : log_uniform(1e-6, 1e7);
    const float q_in = log_uniform(1e-3, 1e3);
    const int32_t n = static_cast<int32_t>(u(gen) * 4.0);
    std::vector<float> q;
    for (int32_t k = 0; k < n; ++k) q.push_back(log_uniform(1e-3, 1e3));
    const float c_old = static_cast<float>(u(gen) * 100.0);
    const float f_old = static_cast<float>(u(gen)) * c_old * v / 1000.0f / static_cast<float>(dt) * 2.0f;
    const float f_in = static_cast<float>(u(gen) * 100.0) * q_in / 1000.0f;
    const Reactor r = mix(dt, q_in, q, v, f_old, c_old, f_in);
    Reactor d;
    QUAL_MIXREACTOR_DIRECT(dt, q_in, n, q, v, f_old, f_in, d.f_new, d.c_new, d.loads);
    const double m = static_cast<double>(static_cast<float>(dt) * f_old) + static_cast<double>(static_cast<float>(dt) * f_in);
    double gone = 0.0, out_l = 0.0;
    for (int32_t k = 0; k < n; ++k) {
      gone += static_cast<double>(dt) * r.loads[static_cast<size_t>(k)];
      out_l += 1000.0 * dt * q[static_cast<size_t>(k)];
    }
    SCOPED_TRACE(testing::Message() << "dt " << dt << " V " << v << " Qin " << q_in << " n " << n << " Fold "
                                    << f_old << " Cold " << c_old << " Fin " << f_in);
    ASSERT_GE(r.f_new, 0.0f);
    ASSERT_NEAR(static_cast<double>(dt) * r.f_new + gone, m, 1e-5 * (m + gone) + 1e-12);
    // The outlets' concentration carries no more than there is either.
    if (static_cast<double>(r.c_new) * out_l / 1e6 > m * (1.0 + 1e-5) + 1e-12) ++more_than_there_is;
    // With water held the estimate stops within C_old / 1000 (between 1e-8
    // and 0.1) of the fixed point; both are single-precision values in the
    // end. (Without, the reactor passes the inflow's concentration on.)
    if (!(1000.0f * v > 1e-6f)) continue;
    const double tol = std::clamp(static_cast<double>(c_old) / 1000.0, 1e-8, 0.1);
    ASSERT_NEAR(r.c_new, d.c_new, tol + 1e-6 * std::fabs(d.c_new));
  }
  EXPECT_EQ(more_than_there_is, 0);
}

TEST(QualityReactor, AnIterationThatDoesNotSettleStopsAfter101Rounds) {
  // From C_old 0 (tolerance 1e-8) towards a fixed point of 1e6 * 7.2e23 kg
  // / 7.2e6 l = 1e23 mg/l: the estimates halve their distance at least once
  // a round but cannot come within 1e-8 of each other at that size; after
  // 101 rounds the last estimate is returned, at the fixed point.
  const Reactor r = mix(3600, 1.0f, {1.0f}, 3600.0f, 0.0f, 0.0f, 2e20f);
  EXPECT_NEAR(r.c_new / 1e23f, 1.0f, 1e-5f);
}

// A network of four elements: 1 and 2 drain into 3 (element 1 by both its
// outlets 1 and 2, element 2 by its outlet 2, its outlet 1 leading
// nowhere), 3 drains into 4 by outlet 1 and leaves by outlet 2 into nothing.
class QualityElements : public QualityTest {
 protected:
  void SetUp() override {
    QualityTest::SetUp();
    build({"NO3", "PO4", "SO4"},
          {{2, {}, {3, 3, 0}}, {2, {}, {0, 3, 0}}, {5, {1, 2}, {4, 0, 0}}, {99, {3}, {}}}, {true, false, true});
  }
};

TEST_F(QualityElements, MixingAddsEveryOutletThatLeadsHere) {
  rec(1, 1).FAB[0][0] = 0.01f;
  rec(1, 1).FAB[1][0] = 0.02f;
  rec(1, 1).FAB[2][0] = 0.5f;  // outlet 3 leads nowhere
  rec(1, 2).FAB[0][0] = 0.5f;  // outlet 1 leads nowhere
  rec(1, 2).FAB[1][0] = 0.03f;
  rec(3, 1).FAB[0][0] = 1.0f;
  QUAL_MIXINFLOW(3, 3600, 2.0f);
  // 0.06 kg/s in 2 m3/s: 1e6 * 3600 * 0.06 / 7.2e6 = 30 mg/l.
  EXPECT_FLOAT_EQ(rec(1, 3).FZU[0], 0.06f);
  EXPECT_NEAR(rec(1, 3).CZU[0], 30.0f, 1e-4f);
  EXPECT_FLOAT_EQ(rec(1, 3).QZU[0], 2.0f);
  EXPECT_FLOAT_EQ(rec(3, 3).FZU[0], 1.0f);
  // The inactive substance has no records and is passed over.
  EXPECT_EQ(QUAL_GETREC(2, 3), nullptr);
  // Without water the concentration is 0.
  QUAL_MIXINFLOW(3, 3600, 0.0f);
  EXPECT_FLOAT_EQ(rec(1, 3).CZU[0], 0.0f);
  // An element without upstream links keeps its inflow quality; its
  // discharge and the set mark change.
  rec(1, 1).FZU[0] = 0.7f;
  rec(1, 1).CZU[0] = 7.0f;
  rec(1, 1).LQUALSET = true;
  QUAL_MIXINFLOW(1, 3600, 5.0f);
  EXPECT_FLOAT_EQ(rec(1, 1).FZU[0], 0.7f);
  EXPECT_FLOAT_EQ(rec(1, 1).CZU[0], 7.0f);
  EXPECT_FLOAT_EQ(rec(1, 1).QZU[0], 5.0f);
  EXPECT_FALSE(rec(1, 1).LQUALSET);
  // An upstream outlet given in another mode counts as a link and adds
  // nothing.
  rec(1, 2).CMODE = "CON";
  QUAL_MIXINFLOW(3, 3600, 2.0f);
  EXPECT_FLOAT_EQ(rec(1, 3).FZU[0], 0.03f);
}

TEST_F(QualityElements, SplitGivesEveryOutletItsLoadUnderItsOwnNumber) {
  // Element 3: 2 m3/s in, 1 m3/s by outlet 1 (to element 4) and 1 m3/s by
  // outlet 2, which leads nowhere; no volume handed over and none before:
  // V = 0, the inflow's 20 mg/l leaves by both outlets, 0.02 kg/s each.
  rec(1, 3).FZU[0] = 0.04f;
  const std::array<float, 3> q = {1.0f, 1.0f, 0.0f};
  QUAL_CALCOUTPUT_ELEM(3, 3600, 2.0f, q);
  const QUAL_ELEM_RECORD& r = rec(1, 3);
  EXPECT_FLOAT_EQ(r.VOL[0], 0.0f);
  EXPECT_NEAR(r.CAB[0][0], 20.0f, 1e-4f);
  EXPECT_NEAR(r.CAB[1][0], 20.0f, 1e-4f);
  EXPECT_NEAR(r.FAB[0][0], 0.02f, 1e-7f);
  EXPECT_NEAR(r.FAB[1][0], 0.02f, 1e-7f);
  EXPECT_FLOAT_EQ(r.QAB[1][0], 1.0f);
  EXPECT_NEAR(r.FVOL[0], 0.0f, 1e-9f);
  // A pipe whose loss of 0.5 m3/s leaves by outlet 2 into nothing: its
  // volume does not grow by the loss, step after step.
  rec(1, 3).FZU[0] = 0.0f;
  for (int step = 0; step < 5; ++step) {
    QUAL_CALCOUTPUT_ELEM(3, 3600, 2.0f, std::array<float, 3>{1.5f, 0.5f, 0.0f});
    QUAL_STATE_WRITE(false);
  }
  EXPECT_FLOAT_EQ(rec(1, 3).VOL[0], 0.0f);
  // Without a handed-over volume water that stays makes the volume.
  QUAL_CALCOUTPUT_ELEM(3, 3600, 2.0f, std::array<float, 3>{1.0f, 0.0f, 0.0f});
  EXPECT_FLOAT_EQ(rec(1, 3).VOL[0], 3600.0f);
  // With a volume handed over the reactor takes it: 1 m3/s in and out,
  // 3600 m3 held, 0.04 kg/s in: 1e6 * 144 / 7.2e6 = 20 mg/l.
  rec(1, 3).FZU[0] = 0.04f;
  QUAL_CALCOUTPUT_ELEM(3, 3600, 1.0f, std::array<float, 3>{1.0f, 0.0f, 0.0f}, 3600.0f);
  EXPECT_FLOAT_EQ(rec(1, 3).VOL[0], 3600.0f);
  EXPECT_NEAR(rec(1, 3).CVOL[0], 20.0f, 1e-4f);
  EXPECT_NEAR(rec(1, 3).FVOL[0], rec(1, 3).FREAC[0][0], 0.0f);
  EXPECT_NEAR(rec(1, 3).CREAC[0][0], rec(1, 3).CVOL[0], 0.0f);
  // An unconnected outlet above a connected one: each outlet gets the load
  // of its own discharge, 0.5 and 1.5 m3/s at 20 mg/l.
  rec(1, 2).FZU[0] = 0.04f;
  QUAL_CALCOUTPUT_ELEM(2, 3600, 2.0f, std::array<float, 3>{0.5f, 1.5f, 0.0f});
  EXPECT_NEAR(rec(1, 2).FAB[0][0], 0.01f, 1e-7f);
  EXPECT_NEAR(rec(1, 2).FAB[1][0], 0.03f, 1e-7f);
  EXPECT_FLOAT_EQ(rec(1, 2).QAB[0][0], 0.5f);
  // A record whose outflow quality is set stays as it is.
  rec(3, 3).LQUALSET = true;
  rec(3, 3).FAB[0][0] = 9.0f;
  QUAL_CALCOUTPUT_ELEM(3, 3600, 1.0f, std::array<float, 3>{1.0f, 0.0f, 0.0f});
  EXPECT_FLOAT_EQ(rec(3, 3).FAB[0][0], 9.0f);
}

// Bits of a float: +0 and -0 differ.
uint32_t bits_of(float v) {
  uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

TEST_F(QualityElements, AnElementWithoutSubstanceEndsAsItsReactorGivesIt) {
  // Nothing held (F and C of the reactor 0 before) and nothing coming in:
  // the reactor gives C = 0 and F = 0, and each outlet the zero of its
  // discharge's sign ((1000 dt Q) * 0 / 1e6 / dt: -0 for Q < 0 and for
  // Q = -0). Every case is also checked bit for bit against the reactor
  // itself, on its own inputs, and so are the cases that hold or bring
  // something (a -0 inflow load, a reactor holding a concentration only).
  const struct {
    std::array<float, 3> q;
    std::optional<float> volume;
    float f_old, c_old, f_in;
    bool empty;  // the hand results above hold
  } cases[] = {
      {{1.5f, 0.0f, 0.0f}, std::nullopt, 0.0f, 0.0f, 0.0f, true},
      {{0.5f, -0.25f, -0.0f}, std::nullopt, 0.0f, 0.0f, 0.0f, true},
      {{1.0f, 0.0f, 0.0f}, 3600.0f, 0.0f, 0.0f, 0.0f, true},
      {{1.0f, 0.5f, 0.0f}, 3600.0f, 0.0f, 0.0f, -0.0f, false},
      {{1.0f, 0.0f, 0.0f}, 3600.0f, 0.0f, 2.0f, 0.0f, false},
      {{1.0f, 0.0f, 0.0f}, std::nullopt, 0.01f, 0.0f, 0.0f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.q[1]);
    QUAL_ELEM_RECORD& r = rec(1, 3);
    r.FREAC[0][1] = c.f_old;
    r.CREAC[0][1] = c.c_old;
    r.FZU[0] = c.f_in;
    r.VOL[1] = 0.0f;
    QUAL_CALCOUTPUT_ELEM(3, 3600, 2.0f, c.q, c.volume);
    const float v = c.volume ? *c.volume : std::max(0.0f, (2.0f - (c.q[0] + c.q[1] + c.q[2])) * 3600.0f);
    float f_new = -1.0f, c_new = -1.0f;
    std::array<float, 3> loads{};
    QUAL_MIXREACTOR(3600, 2.0f, 3, c.q, v, c.f_old, c.c_old, c.f_in, f_new, c_new, loads);
    EXPECT_EQ(bits_of(r.VOL[0]), bits_of(v));
    EXPECT_EQ(bits_of(r.FVOL[0]), bits_of(f_new));
    EXPECT_EQ(bits_of(r.FREAC[0][0]), bits_of(f_new));
    EXPECT_EQ(bits_of(r.CVOL[0]), bits_of(c_new));
    EXPECT_EQ(bits_of(r.CREAC[0][0]), bits_of(c_new));
    for (size_t j = 0; j < 3; ++j) {
      EXPECT_EQ(bits_of(r.FAB[j][0]), bits_of(loads[j])) << j;
      EXPECT_EQ(bits_of(r.CAB[j][0]), bits_of(c_new)) << j;
      if (c.empty) {
        EXPECT_EQ(bits_of(r.FAB[j][0]), bits_of(std::signbit(c.q[j]) ? -0.0f : 0.0f)) << j;
        EXPECT_EQ(bits_of(r.CAB[j][0]), 0u) << j;
      }
    }
    if (c.empty) {
      EXPECT_EQ(bits_of(r.FVOL[0]), 0u);
      EXPECT_EQ(bits_of(r.CVOL[0]), 0u);
    }
  }
}

TEST_F(QualityElements, ASecondPassOfTheStepChangesNothing) {
  rec(1, 1).FAB[0][0] = 0.01f;
  rec(1, 2).FAB[1][0] = 0.03f;
  rec(1, 3).FREAC[0][1] = 0.005f;
  rec(1, 3).CREAC[0][1] = 2.0f;
  rec(1, 3).VOL[1] = 1000.0f;
  const auto pass = [] {
    QUAL_MIXINFLOW(3, 3600, 2.0f);
    QUAL_CALCOUTPUT_ELEM(3, 3600, 2.0f, std::array<float, 3>{1.5f, 0.0f, 0.0f});
    QUAL_MIXINFLOW(4, 3600, 1.5f);
    QUAL_CALCOUTPUT_ELEM(4, 3600, 1.5f, std::array<float, 3>{0.0f, 0.0f, 0.0f});
  };
  pass();
  const QUAL_ELEM_RECORD a3 = rec(1, 3), a4 = rec(1, 4);
  pass();
  EXPECT_EQ(rec(1, 3).FAB, a3.FAB);
  EXPECT_EQ(rec(1, 3).FVOL, a3.FVOL);
  EXPECT_EQ(rec(1, 3).CVOL, a3.CVOL);
  EXPECT_EQ(rec(1, 3).VOL, a3.VOL);
  EXPECT_EQ(rec(1, 4).FVOL, a4.FVOL);
  EXPECT_EQ(rec(1, 4).FZU, a4.FZU);
}

TEST_F(QualityElements, StartMassesGoToTheSubstancesOfTheirCodes) {
  const std::array<QualCode, 4> codes = {QualCode("SO4"), QualCode("XX"), QualCode("NO3"), QualCode("SO4")};
  const std::array<float, 4> values = {1.0f, 2.0f, 3.0f, 4.0f};
  EXPECT_TRUE(QUAL_SETSTARTVOL(3, 4, codes, values));
  // A code twice: the later value; one of no substance changes nothing.
  EXPECT_EQ(rec(3, 3).FVOL, (QualPair{4.0f, 4.0f}));
  EXPECT_EQ(rec(1, 3).FVOL, (QualPair{3.0f, 3.0f}));
  for (const QualPair& f : rec(1, 3).FREAC) EXPECT_EQ(f, (QualPair{3.0f, 3.0f}));
  EXPECT_EQ(rec(1, 3).CVOL, (QualPair{0.0f, 0.0f}));  // concentrations are not set
  EXPECT_EQ(rec(1, 4).FVOL, (QualPair{0.0f, 0.0f}));
  // An incomplete container sets nothing.
  quality_state().n = 4;
  EXPECT_FALSE(QUAL_SETSTARTVOL(4, 4, codes, values));
  EXPECT_EQ(rec(1, 4).FVOL, (QualPair{0.0f, 0.0f}));
}

TEST_F(QualityElements, TheCommitTakesEveryPairAndOnlyItsCurrentValue) {
  // Every pair of two records a current and a previous value of its own,
  // then the commit: each previous becomes its current, no current moves.
  std::vector<QualPair*> pairs;
  for (const int32_t e : {2, 3}) {
    QUAL_ELEM_RECORD& r = rec(3, e);
    for (QualPair* p : {&r.QZU, &r.VOL, &r.FVOL, &r.CVOL, &r.CZU, &r.FZU}) pairs.push_back(p);
    for (auto* arr : {&r.QAB, &r.CAB, &r.FAB})
      for (QualPair& p : *arr) pairs.push_back(&p);
    for (auto* arr : {&r.FREAC, &r.CREAC})
      for (QualPair& p : *arr) pairs.push_back(&p);
  }
  ASSERT_EQ(pairs.size(), 2 * (6 + 9 + 24u));
  for (size_t i = 0; i < pairs.size(); ++i) *pairs[i] = {static_cast<float>(i + 1), -static_cast<float>(i + 1)};
  ASSERT_TRUE(QUAL_STATE_WRITE(false));
  for (size_t i = 0; i < pairs.size(); ++i)
    EXPECT_EQ(*pairs[i], (QualPair{static_cast<float>(i + 1), static_cast<float>(i + 1)})) << i;
}

TEST_F(QualityElements, TheCommitMakesTheStepFinalAndTheStartPutsCreationValuesBack) {
  QUAL_ELEM_RECORD& r = rec(1, 3);
  r.QZU[0] = 1.0f;
  r.FAB[2][0] = 2.0f;
  r.CREAC[11][0] = 3.0f;
  r.VOL[0] = 4.0f;
  ASSERT_TRUE(QUAL_STATE_WRITE(false));
  EXPECT_EQ(r.QZU, (QualPair{1.0f, 1.0f}));
  EXPECT_EQ(r.FAB[2], (QualPair{2.0f, 2.0f}));
  EXPECT_EQ(r.CREAC[11], (QualPair{3.0f, 3.0f}));
  EXPECT_EQ(r.VOL, (QualPair{4.0f, 4.0f}));
  // The next run starts from the records as created, links kept.
  r.CMODE = "CON";
  r.SYSVERWEIS = 2;
  ASSERT_TRUE(QUAL_START());
  EXPECT_EQ(r.QZU, (QualPair{0.0f, 0.0f}));
  EXPECT_EQ(r.CREAC[11], (QualPair{0.0f, 0.0f}));
  EXPECT_EQ(r.CMODE.view(), "FRA");
  EXPECT_EQ(r.SYSVERWEIS, 0);
  EXPECT_EQ(r.ISYS, 3);
  EXPECT_EQ(r.KSYS, 5);
  EXPECT_EQ(r.IZU[1], 2);
  EXPECT_EQ(r.KENSYS.view(), "E3");
  rec(1, 2).FAB[1][0] = 0.03f;
  QUAL_MIXINFLOW(3, 3600, 1.0f);
  EXPECT_FLOAT_EQ(r.FZU[0], 0.03f);
}

}  // namespace
}  // namespace qx

namespace qx {
namespace {

// A reservoir T001 (element 2) below a catchment: its start concentrations
// come from the reservoirs, its volume from where the run started it.
class QualityReservoirStart : public test::QualityTest {
 protected:
  void SetUp() override {
    QualityTest::SetUp();
    ASSERT_TRUE(ELEM_ALLOCATE(2));
    const std::array<ElementKey, 3> absys{};
    const std::array<int32_t, 8> up1{}, up2 = {1};
    const std::array<int32_t, 3> down1 = {2, 0, 0}, down2{};
    ASSERT_TRUE(ELEM_CREATE(1, 1, 1, "Catchment", "A001", KSYS_EZG, 0, 0, 0, false, true, up1, down1, absys));
    ASSERT_TRUE(ELEM_CREATE(2, 2, 2, "Reservoir", "T001", KSYS_TAL, 0, 0, 0, false, true, up2, down2, absys));
    ELEM_GET(2)->IDOBJ = 7;
    build({"NO3", "PO4"}, {{KSYS_EZG, up1, down1}, {KSYS_TAL, up2, down2}});
    quality_reservoir_ops().TAL_GETQUAL = [](int32_t idobj, std::span<QualCode> codes, std::span<float> c) {
      if (idobj != 7) return 0;
      codes[0] = "PO4";
      c[0] = 12.0f;  // [mg/l]
      return 1;
    };
    element_kind_table().tal.storage = &kStorage;
  }
  static constexpr StorageOps kStorage{.GETVOL = [](int32_t idobj, float level) {
    // 500 000 m3 after a start from a series, whatever the file said.
    return idobj == 7 && level <= 0.0f ? 5.0e5 : 0.0;
  }};
};

TEST_F(QualityReservoirStart, TheReservoirStartsAtItsConcentrationOfTheVolumeItStartsWith) {
  // 12 mg/l in 500 000 m3 over 3600 s: 12 * 0.001 * 5e5 / 3600 kg/s.
  QUAL_STARTMASSES(false);
  const float f = static_cast<float>(12.0 * 0.001 * 5.0e5 / 3600.0);
  EXPECT_FLOAT_EQ(rec(2, 2).FVOL[0], f);
  EXPECT_FLOAT_EQ(rec(2, 2).FVOL[1], f);
  EXPECT_FLOAT_EQ(rec(2, 2).FREAC[0][1], f);
  EXPECT_FLOAT_EQ(rec(1, 2).FVOL[1], 0.0f);
  EXPECT_FLOAT_EQ(rec(2, 1).FVOL[1], 0.0f);
  // After a system state was read its block holds: nothing is set.
  ASSERT_TRUE(QUAL_START());
  QUAL_STARTMASSES(true);
  EXPECT_FLOAT_EQ(rec(2, 2).FVOL[1], 0.0f);
  // Without the reservoirs' start qualities nothing is set either.
  quality_reservoir_ops().TAL_GETQUAL = nullptr;
  QUAL_STARTMASSES(false);
  EXPECT_FLOAT_EQ(rec(2, 2).FVOL[1], 0.0f);
}

}  // namespace
}  // namespace qx
