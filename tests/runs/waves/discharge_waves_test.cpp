#include "runs/waves/discharge_waves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "network/scenario_wave_ops.h"
#include "app/registry.h"
#include "runs/waves/wave_components.h"
#include "support/fresh_job.h"

namespace qx {
namespace {

using Par = std::array<float, 7>;

class DischargeWaves : public test::FreshJobTest {};

// The wave of N values as QWELLE_CALC_N gives it.
std::vector<float> wave_n(int32_t type, bool routed, int32_t dt, float QB, float QMAX, int32_t NTP, int32_t nform,
                          const Par& par, int32_t N) {
  std::vector<float> q(static_cast<size_t>(N), -777.0f);
  EXPECT_TRUE(QWELLE_CALC_N(type, routed, dt, QB, QMAX, NTP, nform, par, N, q));
  return q;
}

// The value QWELLE_CALC must return at step n, from a whole wave of
// L = min(8640, max(n, 4·NTP)) values computed afresh.
float recomputed(int32_t type, bool routed, int32_t dt, int32_t n, float QB, float QMAX, int32_t NTP, int32_t nform,
                 const Par& par) {
  const int32_t L = std::min(8640, std::max(n, 4 * NTP));
  return wave_n(type, routed, dt, QB, QMAX, NTP, nform, par, L)[static_cast<size_t>(std::min(n, 8640) - 1)];
}

void expect_near_rel(float got, double want) { EXPECT_NEAR(got, want, 1e-4 * std::max(1.0, std::abs(want))); }

// Rise with QB 10, QMAX 100, NTP 4, a 2 in single precision:
// Y(i) = 10 + 90·x²·e^(2(1−x)), x = i/4; step 1: 90·0.0625·e^1.5 = 25.2095,
// Y = 35.2095; step 4: 10 + 90 = 100; step 8: x = 2, 90·4·e^−2 = 48.7207.
TEST_F(DischargeWaves, GammaWaveFollowsOneFormulaAndPeaksAtNtp) {
  const Par par{2.0f, 0, 0, 0, 0, 0, 0};
  const std::array<double, 8> want{35.2095, 71.1613, 93.4665, 100.0, 95.2934, 84.4956, 71.5003, 58.7207};
  const std::vector<float> q = wave_n(0, false, 60, 10.0f, 100.0f, 4, 1, par, 8);
  for (size_t i = 0; i < 8; ++i) {
    expect_near_rel(q[i], want[i]);
    EXPECT_EQ(std::bit_cast<uint32_t>(QWELLE_CALC(0, false, 60, static_cast<int32_t>(i + 1), 10.0f, 100.0f, 4, 1, par)),
              std::bit_cast<uint32_t>(q[i]));
  }
  EXPECT_EQ(q[3], 100.0f);
  // A wave of 40 steps stays above the base after its peak.
  const std::vector<float> tail = wave_n(0, false, 60, 10.0f, 100.0f, 4, 1, par, 40);
  for (size_t i = 4; i < 40; ++i) {
    EXPECT_GT(tail[i], 10.0f);
    EXPECT_LT(tail[i], tail[i - 1]);
  }
}

// Type 1 form 5 with the same rise, B 0.5, C 2.0, EXPN 1. The recession at
// t days: u = t/(0.5t + 2), value QS·(1 − tanh u), at most QMAX.
//  QS 40: 2·40/99.999 − 1 < 0, t0 = 0; step 5 t = 1/24: u = 0.0206186,
//         tanh u = 0.0206157, 40·0.9793843 = 39.1754.
//  QS 120: e = 1.4, z = 2/ln 1.4 = 5.94403, t0 = 2/(z − 0.5) = 0.367375;
//         step 5 t = 0.409042: u = 0.185548, 120·(1 − 0.183446) = 97.9864.
//  QS 80: e = 0.600006, z = 2/ln e < 0, guarded to B + 0.001, t0 =
//         2/0.001 ≈ 2000 d; u ≈ 1.99604, 80·(1 − tanh u) = 2.90044.
TEST_F(DischargeWaves, RecessionStartsFromItsOrigin) {
  struct Case {
    float QS;
    std::array<double, 4> steps5to8;
  };
  const std::array<Case, 3> cases{{{40.0f, {39.1754, 38.3683, 37.5787, 36.8068}},
                                   {120.0f, {97.9864, 96.0229, 94.1088, 92.2432}},
                                   {80.0f, {2.9004, 2.9004, 2.9004, 2.9004}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.QS);
    const Par par{2.0f, c.QS, 0.5f, 1.0f, 2.0f, 0, 0};
    const std::vector<float> q = wave_n(1, false, 60, 10.0f, 100.0f, 4, 5, par, 8);
    expect_near_rel(q[0], 35.2095);
    EXPECT_EQ(q[3], 100.0f);
    for (size_t k = 0; k < 4; ++k) expect_near_rel(q[4 + k], c.steps5to8[k]);
  }
  // Form 4 reads C = 1.0, whatever slot 5 holds.
  const std::vector<float> form4 = wave_n(1, false, 60, 10.0f, 100.0f, 4, 4, {2.0f, 120.0f, 0.5f, 1.0f, 7.0f, 0, 0}, 8);
  const std::vector<float> form5 = wave_n(1, false, 60, 10.0f, 100.0f, 4, 5, {2.0f, 120.0f, 0.5f, 1.0f, 1.0f, 0, 0}, 8);
  EXPECT_EQ(form4, form5);
}

TEST_F(DischargeWaves, PlateauAndShift) {
  const Par p120{2.0f, 120.0f, 0.5f, 1.0f, 2.0f, 120.0f, 0};
  const std::vector<float> w6 = wave_n(3, false, 60, 10.0f, 100.0f, 4, 6, p120, 12);
  // 120 minutes at 60-minute steps: steps 5 and 6 hold the peak, step 7 is
  // the recession's first step (97.9864 as for type 1 with QS 120).
  EXPECT_EQ(w6[4], 100.0f);
  EXPECT_EQ(w6[5], 100.0f);
  expect_near_rel(w6[6], 97.9864);
  // 59 minutes truncate to no plateau step.
  const std::vector<float> w59 = wave_n(3, false, 60, 10.0f, 100.0f, 4, 6, {2.0f, 120.0f, 0.5f, 1.0f, 2.0f, 59.0f, 0}, 8);
  expect_near_rel(w59[4], 97.9864);
  // Form 5 reads C = 1.0.
  EXPECT_EQ(wave_n(3, false, 60, 10.0f, 100.0f, 4, 5, {2.0f, 120.0f, 0.5f, 1.0f, 9.0f, 120.0f, 0}, 12),
            wave_n(3, false, 60, 10.0f, 100.0f, 4, 6, {2.0f, 120.0f, 0.5f, 1.0f, 1.0f, 120.0f, 0}, 12));

  // Shift 1.5 rounds to 2: two values of the base flow, the peak at NTP + 2.
  Par shifted = p120;
  shifted[6] = 1.5f;
  const std::vector<float> w7 = wave_n(3, false, 60, 10.0f, 100.0f, 4, 7, shifted, 12);
  EXPECT_EQ(w7[0], 10.0f);
  EXPECT_EQ(w7[1], 10.0f);
  for (size_t i = 2; i < 12; ++i) EXPECT_EQ(w7[i], w6[i - 2]);
  EXPECT_EQ(*std::max_element(w7.begin(), w7.end()), 100.0f);
  EXPECT_EQ(std::find(w7.begin(), w7.end(), 100.0f) - w7.begin(), 5);  // step 6 = NTP + 2
  // Shift 0 is form 6; a shift of N or more leaves the base flow as given.
  Par none = p120;
  EXPECT_EQ(wave_n(3, false, 60, 10.0f, 100.0f, 4, 7, none, 12), w6);
  Par far = p120;
  far[6] = 12.0f;
  EXPECT_EQ(wave_n(3, false, 60, -2.0f, 100.0f, 4, 7, far, 12), std::vector<float>(12, -2.0f));
  // A negative shift takes the positions beyond the count from the same
  // per-position wave, on the rise and the plateau too: shift −3 over 3
  // values gives the form-6 wave's steps 4, 5 and 6 (peak, plateau, plateau).
  Par back = p120;
  back[6] = -3.0f;
  const std::vector<float> wb = wave_n(3, false, 60, 10.0f, 100.0f, 4, 7, back, 3);
  EXPECT_EQ(wb, std::vector<float>(w6.begin() + 3, w6.begin() + 6));
  EXPECT_EQ(wb, std::vector<float>(3, 100.0f));
}

// Waves the types do not take: nothing written, exactly 0.0 returned, even
// after an accepted call left a value behind.
TEST_F(DischargeWaves, RejectedWavesWriteNothing) {
  struct Case {
    int32_t type, nform, NTP, N;
  };
  const std::array<Case, 9> cases{{{2, 1, 4, 8},
                                   {0, 0, 4, 8},
                                   {1, 3, 4, 8},
                                   {1, 6, 4, 8},
                                   {3, 4, 4, 8},
                                   {3, 8, 4, 8},
                                   {0, 1, 0, 8},
                                   {1, 5, -2, 8},
                                   {0, 1, 4, 0}}};
  const Par par{2.0f, 40.0f, 0.5f, 1.0f, 2.0f, 60.0f, 1.0f};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.nform << " " << c.NTP << " " << c.N);
    std::vector<float> q(8, -5.0f);
    EXPECT_FALSE(QWELLE_CALC_N(c.type, false, 60, 10.0f, 100.0f, c.NTP, c.nform, par, c.N, q));
    EXPECT_EQ(q, std::vector<float>(8, -5.0f));
    EXPECT_GT(QWELLE_CALC(1, true, 60, 4, 10.0f, 100.0f, 4, 5, par), 10.0f);
    const float r = QWELLE_CALC(c.type, true, 60, c.N, 10.0f, 100.0f, c.NTP, c.nform, par);
    EXPECT_EQ(std::bit_cast<uint32_t>(r), 0u);
  }
  // An array shorter than the count.
  std::vector<float> shortq(3, -5.0f);
  EXPECT_FALSE(QWELLE_CALC_N(0, false, 60, 10.0f, 100.0f, 4, 1, par, 4, shortq));
  EXPECT_EQ(shortq, std::vector<float>(3, -5.0f));
}

// Powers beyond the single-precision range take their limits: a recession
// with EXPN·u above 88.7 is 0 (tanh → 1), with EXPN·u below −88.7 it is
// 2·QS (tanh → −1); a gamma tail whose x^a overflows is at the base.
TEST_F(DischargeWaves, OutOfRangePowersTakeTheirLimits) {
  // One-day steps, QS 40 < QMAX/2: t0 = 0, step 2 at t = 1, B 0, C 1: u = 1.
  const std::vector<float> up = wave_n(1, false, 1440, 10.0f, 100.0f, 1, 4, {1.0f, 40.0f, 0.0f, 200.0f, 0, 0, 0}, 3);
  EXPECT_EQ(up[1], 0.0f);
  EXPECT_EQ(up[2], 0.0f);
  const std::vector<float> down = wave_n(1, false, 1440, 10.0f, 100.0f, 1, 4, {1.0f, 40.0f, 0.0f, -200.0f, 0, 0, 0}, 3);
  EXPECT_EQ(down[1], 80.0f);
  // a = 10, NTP 1: 8640^10 exceeds the range where e^(10·(1 − 8640)) is 0.
  const std::vector<float> g = wave_n(0, false, 60, 3.0f, 50.0f, 1, 1, {10.0f, 0, 0, 0, 0, 0, 0}, 8640);
  for (float v : g) {
    ASSERT_TRUE(std::isfinite(v));
    ASSERT_GE(v, 3.0f);
  }
  EXPECT_EQ(g.back(), 3.0f);
  EXPECT_EQ(g[0], 50.0f);
}

TEST_F(DischargeWaves, CalcLengthAndPositions) {
  const Par par{2.0f, 40.0f, 0.5f, 1.0f, 2.0f, 0, 0};
  // N above 8640 returns the wave's last position.
  const std::vector<float> full = wave_n(0, false, 60, 10.0f, 100.0f, 24, 1, par, 8640);
  EXPECT_EQ(QWELLE_CALC(0, false, 60, 9000, 10.0f, 100.0f, 24, 1, par), full.back());
  EXPECT_EQ(qwelle_length(), 8640);
  // N below 4·NTP still routes 4·NTP values: position 3 of the 16-value
  // routed wave.
  const std::vector<float> routed16 = wave_n(1, true, 60, 10.0f, 100.0f, 4, 5, par, 16);
  EXPECT_EQ(QWELLE_CALC(1, true, 60, 3, 10.0f, 100.0f, 4, 5, par), routed16[2]);
  EXPECT_EQ(qwelle_length(), 16);
  EXPECT_NE(routed16, wave_n(1, false, 60, 10.0f, 100.0f, 4, 5, par, 16));
}

// A routed wave without a step after its peak stays unrouted, in the array
// form and in QWELLE_CALC (only for NTP ≥ 8640 there), instead of handing
// back what the array or the store held before.
TEST_F(DischargeWaves, RoutedWaveWithoutRecessionStaysUnrouted) {
  const Par par{2.0f, 40.0f, 0.5f, 1.0f, 2.0f, 0, 0};
  EXPECT_EQ(wave_n(1, true, 60, 10.0f, 100.0f, 4, 5, par, 4), wave_n(1, false, 60, 10.0f, 100.0f, 4, 5, par, 4));
  EXPECT_EQ(QWELLE_CALC(1, true, 60, 5, 10.0f, 100.0f, 4, 5, par), wave_n(1, true, 60, 10.0f, 100.0f, 4, 5, par, 16)[4]);
  const float unrouted = QWELLE_CALC(1, false, 60, 5, 10.0f, 100.0f, 9000, 5, par);
  EXPECT_EQ(QWELLE_CALC(1, true, 60, 5, 10.0f, 100.0f, 9000, 5, par), unrouted);
  EXPECT_GT(unrouted, 10.0f);
}

struct WaveCase {
  int32_t type;
  bool routed;
  int32_t nform;
  Par par;
};

// QWELLE_CALC at step n against the whole wave of its count computed
// afresh, for every n = first..last (NTP 24), another wave's calls in
// between.
void expect_calc_equals_recomputation(const WaveCase& c, int32_t first = 1, int32_t last = 8640) {
  const WaveCase other{3, false, 7, {1.5f, 30.0f, 0.3f, 1.0f, 1.0f, 60.0f, 2.0f}};
  const std::vector<float> all = wave_n(c.type, false, 60, 5.0f, 100.0f, 24, c.nform, c.par, 8640);
  for (int32_t n = first; n <= last; ++n) {
    float want;
    if (c.routed) {
      // The routed wave of count max(n, 96): the unrouted values do not
      // depend on the count, the routing does.
      const int32_t len = std::max(n, 96);
      std::vector<float> r(all.begin(), all.begin() + len);
      int32_t pos = 0;
      QWELLE_COMPONENTS(60, len, 24, 100.0f, r, pos, r);
      want = r[static_cast<size_t>(n - 1)];
    } else {
      want = all[static_cast<size_t>(n - 1)];
    }
    const float got = QWELLE_CALC(c.type, c.routed, 60, n, 5.0f, 100.0f, 24, c.nform, c.par);
    ASSERT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(want)) << "n " << n;
    if (n % 499 == 0) QWELLE_CALC(other.type, other.routed, 60, n, 2.0f, 60.0f, 24, other.nform, other.par);
  }
}

TEST_F(DischargeWaves, CalcEqualsFullRecomputationAtEveryStep) {
  const std::array<WaveCase, 6> cases{{{0, false, 1, {2.0f, 0, 0, 0, 0, 0, 0}},
                                       {1, false, 4, {3.0f, 120.0f, 0.5f, 1.0f, 2.0f, 0, 0}},
                                       {1, false, 5, {2.0f, 40.0f, 0.2f, 1.5f, 3.0f, 0, 0}},
                                       {3, false, 5, {2.0f, 60.0f, 0.5f, 1.0f, 0, 180.0f, 0}},
                                       {3, false, 6, {2.0f, 80.0f, 0.5f, 1.0f, 2.0f, 90.0f, 0}},
                                       {3, false, 7, {2.0f, 80.0f, 0.5f, 1.0f, 2.0f, 90.0f, -30.4f}}}};
  for (const WaveCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.nform);
    expect_calc_equals_recomputation(c);
  }
}

// The routed wave for n = 1..8640 in four parts of about equal work (a
// routing costs its count), each from a fresh start.
class RoutedDischargeWave : public DischargeWaves, public testing::WithParamInterface<std::array<int32_t, 2>> {};

TEST_P(RoutedDischargeWave, CalcEqualsFullRecomputationAtEveryStep) {
  const Par par{2.0f, 40.0f, 0.2f, 1.5f, 3.0f, 0, 0};
  expect_calc_equals_recomputation({1, true, 5, par}, GetParam()[0], GetParam()[1]);
  // The count-independence the comparison relies on, against the array
  // form at a few counts.
  for (int32_t n : {1, 95, 96, 97, 500, 8640})
    EXPECT_EQ(std::bit_cast<uint32_t>(QWELLE_CALC(1, true, 60, n, 5.0f, 100.0f, 24, 5, par)),
              std::bit_cast<uint32_t>(recomputed(1, true, 60, n, 5.0f, 100.0f, 24, 5, par)));
}

INSTANTIATE_TEST_SUITE_P(Steps, RoutedDischargeWave,
                         testing::Values(std::array<int32_t, 2>{1, 4320}, std::array<int32_t, 2>{4321, 6109},
                                         std::array<int32_t, 2>{6110, 7482}, std::array<int32_t, 2>{7483, 8640}));

// The kept routed wave is routed again after a setting changes or another
// routing rewrote the split table.
TEST_F(DischargeWaves, KeptRoutedWaveFollowsTheSettings) {
  const Par par{2.0f, 40.0f, 0.5f, 1.0f, 2.0f, 0, 0};
  const float before = QWELLE_CALC(1, true, 60, 6, 10.0f, 100.0f, 4, 5, par);
  QWELLE_SET_STORAGE(1.0f, 2.0f, 3.0f, 4.0f, 8.0f);
  const float after = QWELLE_CALC(1, true, 60, 6, 10.0f, 100.0f, 4, 5, par);
  EXPECT_NE(after, before);
  EXPECT_EQ(after, recomputed(1, true, 60, 6, 10.0f, 100.0f, 4, 5, par));
  std::vector<float> other{1.0f, 2.0f, 3.0f, 2.0f, 1.0f};
  int32_t pos = 0;
  QWELLE_COMPONENTS(60, 5, 2, 3.0f, other, pos, other);
  EXPECT_EQ(QWELLE_COMPONENT_SERIES(0, 0, {}), 5);
  EXPECT_EQ(QWELLE_CALC(1, true, 60, 6, 10.0f, 100.0f, 4, 5, par), after);
  EXPECT_EQ(QWELLE_COMPONENT_SERIES(0, 0, {}), 16);
  QWELLE_RESET_SETTINGS();
  EXPECT_EQ(QWELLE_CALC(1, true, 60, 6, 10.0f, 100.0f, 4, 5, par), before);
}

TEST_F(DischargeWaves, SingleValueAndFallingExponentForms) {
  const Par p1{2.0f, 120.0f, 0.5f, 1.0f, 2.0f, 0, 0};
  const std::vector<float> t1 = wave_n(1, false, 60, 10.0f, 100.0f, 4, 5, p1, 10);
  const std::vector<float> t0 = wave_n(0, false, 60, 10.0f, 100.0f, 4, 1, p1, 10);
  for (int32_t i = 1; i <= 10; ++i) {
    const size_t k = static_cast<size_t>(i - 1);
    EXPECT_EQ(QWELLE_VALUE(1, 60, i, 10.0f, 100.0f, 4, 5, p1), t1[k]);
    EXPECT_EQ(QWELLE_VALUE(0, 60, i, 10.0f, 100.0f, 4, 1, p1), t0[k]);
    // Type 3 takes the gamma formula here; type 1 of another form is 0
    // after the peak.
    EXPECT_EQ(QWELLE_VALUE(3, 60, i, 10.0f, 100.0f, 4, 6, p1), t0[k]);
    EXPECT_EQ(QWELLE_VALUE(1, 60, i, 10.0f, 100.0f, 4, 6, p1), i <= 4 ? t1[k] : 0.0f);
  }
  EXPECT_EQ(QWELLE_VALUE(0, 60, 0, 10.0f, 100.0f, 4, 1, p1), 0.0f);

  // F 1 is the gamma wave; F 0.5 halves the falling exponent: step 5,
  // x = 1.25, a' = 1: 10 + 90·1.25·e^−0.25 = 97.6151. F 0 holds the peak.
  // The base flow as given: QB −5 at step 1: −5 + 105·0.0625·e^1.5 = 24.4111.
  std::vector<float> g(10);
  ASSERT_TRUE(QWELLE_GAMMA2(10.0f, 100.0f, 4, 2.0f, 1.0f, 10, g));
  EXPECT_EQ(g, t0);
  ASSERT_TRUE(QWELLE_GAMMA2(10.0f, 100.0f, 4, 2.0f, 0.5f, 10, g));
  expect_near_rel(g[4], 97.6151);
  EXPECT_EQ(g[3], 100.0f);
  for (int32_t i = 1; i <= 10; ++i)
    EXPECT_EQ(QWELLE_GAMMA2_VALUE(i, 10.0f, 100.0f, 4, 2.0f, 0.5f), g[static_cast<size_t>(i - 1)]);
  ASSERT_TRUE(QWELLE_GAMMA2(10.0f, 100.0f, 4, 2.0f, 0.0f, 10, g));
  for (size_t k = 3; k < 10; ++k) EXPECT_EQ(g[k], 100.0f);
  expect_near_rel(QWELLE_GAMMA2_VALUE(1, -5.0f, 100.0f, 4, 2.0f, 1.0f), 24.4111);
  EXPECT_FALSE(QWELLE_GAMMA2(10.0f, 100.0f, 0, 2.0f, 1.0f, 10, g));
}

// The inflow elements reach the wave through the network's table.
TEST_F(DischargeWaves, RegisteredForTheInflowElements) {
  register_modules();
  ASSERT_TRUE(scenario_wave_ops().QWELLE_CALC);
  const Par par{2.0f, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(scenario_wave_ops().QWELLE_CALC(0, false, 60, 4, 10.0f, 100.0f, 4, 1, par), 100.0f);
  reset_all_modules();
  EXPECT_FALSE(scenario_wave_ops().QWELLE_CALC);
}

}  // namespace
}  // namespace qx
