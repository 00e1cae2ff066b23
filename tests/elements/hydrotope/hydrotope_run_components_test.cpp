// The step components of the hydrotopes: depression storage, the layer
// acceptance of a receiving hydrotope and the depth-to-flow factor.
#include <gtest/gtest.h>

#include "elements/hydrotope/hydrotope_run.h"
#include "elements/hydrotope/hydrotope_fixture.h"
#include "network/run_context.h"
#include "tests/core/lane_values.h"

namespace qx::test {
namespace {

class HydrotopeComponents : public HydrotopeTest {
 protected:
  // n bare records of kind 2, each its own computed record.
  void records(int32_t n) {
    hydrotope_run_reset();
    ASSERT_TRUE(EFL_ALLOCATE(n, 0, 43));
    for (int32_t i = 1; i <= n; ++i) {
      EflLine a;
      a.slot = a.iefl = EFL_NEWID();
      a.hrukind = 2;
      ASSERT_EQ(EFL_BUILDHRU(a), 1);
      EFL_GET(i)->IEFLVAL = i;
      EFL_GET(i)->HRUKIND = 2;
      EFL_GET(i)->LACTIVE = true;
    }
  }
};

TEST_F(HydrotopeComponents, DepressionOverflowAndRetention) {
  records(1);
  const std::array<float, 3> smuld = {2.0f, 4.0f, 6.0f};
  struct Case {
    std::array<float, 3> content;
    double w, overflow, retained;
  };
  const std::vector<Case> cases = {
      // Empty classes 2, 4, 6 mm and W 3: overflow (1+0+0)/3, retention (2+3+3)/3.
      {{0, 0, 0}, 3.0, 1.0 / 3.0, 8.0 / 3.0},
      {{0, 0, 0}, 0.0, 0.0, 0.0},
      // Full classes: all of W overflows.
      {{2, 4, 6}, 5.0, 5.0, 0.0},
      // Free 1, 2, 3 mm and W 2.5: overflow (1.5+0.5+0)/3, retention (1+2+2.5)/3.
      {{1, 2, 3}, 2.5, 2.0 / 3.0, 5.5 / 3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    EFL_RECORD& h = *EFL_GET(1);
    for (size_t j = 0; j < 3; ++j) h.SUNVAB[j] = {c.content[j], 9.0f};
    double retained = -1.0;
    EXPECT_NEAR(EFL_DEPRESSION(1, c.w, smuld, retained), c.overflow, 1e-6);
    EXPECT_NEAR(retained, c.retained, 1e-6);
    for (size_t j = 0; j < 3; ++j) EXPECT_EQ(h.SUNVAB[j][0], c.content[j]);
  }
}

TEST_F(HydrotopeComponents, DepressionClassesFollowThePreviousStep) {
  records(3);
  const std::array<float, 3> smuld = {2.0f, 4.0f, 6.0f};
  for (int32_t i = 1; i <= 3; ++i) {
    for (auto& c : EFL_GET(i)->SUNVAB) c = {7.0f, 1.0f};
    EFL_GET(i)->DEPIN = {0.0f, 3.0f};  // the interception passed all of the 3 mm on
  }
  EFL_GET(2)->HRUKIND = 1;  // another method: untouched
  EFL_GET(3)->IEFLVAL = 1;  // merged into record 1
  EFL_RECORD& h = *EFL_GET(1);
  // Start 1 + 3 - 1.5 = 2.5 in each class, held to the capacity 2 in class 1.
  for (int k = 0; k < 3; ++k) EFL_SUMDEPRESSION(3, 1, 3.0f, 1.5f, smuld);
  EXPECT_EQ(h.SUNVAB[0][0], 2.0f);
  EXPECT_EQ(h.SUNVAB[1][0], 2.5f);
  EXPECT_EQ(h.SUNVAB[2][0], 2.5f);
  EXPECT_EQ(EFL_GET(2)->SUNVAB[0][0], 7.0f);
  EXPECT_EQ(EFL_GET(3)->SUNVAB[0][0], 7.0f);
  // Evaporation above content and rain: 0, never below.
  EFL_SUMDEPRESSION(3, 1, 0.5f, 4.0f, smuld);
  for (size_t j = 0; j < 3; ++j) EXPECT_EQ(h.SUNVAB[j][0], 0.0f);
  // The depressions take what the interception passed on, not the
  // catchment's whole water: 1 + 1.25 - 1.5 = 0.75 of 3 mm.
  h.DEPIN = {0.0f, 1.25f};
  EFL_SUMDEPRESSION(3, 1, 3.0f, 1.5f, smuld);
  for (size_t j = 0; j < 3; ++j) EXPECT_EQ(h.SUNVAB[j][0], 0.75f);
  EFL_GET(1)->LACTIVE = false;
  EFL_SUMDEPRESSION(1, 1, 3.0f, 0.0f, smuld);
  EXPECT_EQ(h.SUNVAB[0][0], 0.75f);
}

// The update of the three classes at once against the class-by-class
// form, bit for bit: seeded awkward contents, water, evaporation and
// capacities, and hand cases where the bits matter (a -0.0 sum leaves +0.0,
// a NaN content fills its class, a NaN or negative capacity empties it).
// The old halves keep their bits, NaN payloads included.
TEST_F(HydrotopeComponents, DepressionUpdateOfAllClassesMovesTheBitsOfEachClass) {
  using lane_values::fbits;
  records(2);
  EFL_RECORD& h = *EFL_GET(1);
  EFL_RECORD& plain = *EFL_GET(2);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::array<float, 3> old;
    float depin, pin, evap;
    std::array<float, 3> smuld;
  };
  std::vector<Case> cases = {
      {{-0.0f, 0.0f, 1.0f}, -0.0f, -0.0f, 0.0f, {2.0f, 2.0f, 2.0f}},  // -0 + -0 - 0 = -0 -> +0
      {{nan, 1.0f, -nan}, 1.0f, 1.0f, 0.5f, {2.0f, 3.0f, 4.0f}},     // NaN -> capacity
      {{1.0f, 1.0f, 1.0f}, 1.0f, 1.0f, 0.5f, {nan, 0.0f, -1.0f}},    // NaN or negative bound -> +0
  };
  lane_values::Values g;
  for (int k = 0; k < 3000; ++k) {
    Case c{};
    for (float& v : c.old) v = g.next_float();
    c.depin = g.next_float();
    c.pin = g.next_float();
    c.evap = g.next_float();
    for (float& v : c.smuld) v = g.next_float();
    cases.push_back(c);
  }
  const auto same = [](float x, float y) { return fbits(x) == fbits(y) || (std::isnan(x) && std::isnan(y)); };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    for (size_t j = 0; j < 3; ++j) h.SUNVAB[j] = {g.next_float(), c.old[j]};
    h.DEPIN = {0.0f, c.depin};
    plain.SUNVAB = h.SUNVAB;
    plain.DEPIN = h.DEPIN;
    efl_depression_update_plain(plain, c.pin, c.evap, c.smuld);
    efl_depression_update(h, c.pin, c.evap, DepressionCaps(c.smuld));
    for (size_t j = 0; j < 3; ++j) {
      EXPECT_TRUE(same(h.SUNVAB[j][0], plain.SUNVAB[j][0])) << j << ": " << h.SUNVAB[j][0] << " " << plain.SUNVAB[j][0];
      EXPECT_EQ(fbits(h.SUNVAB[j][1]), fbits(c.old[j])) << j;
    }
  }
  // The hand cases' values, from std::min(cap, v) and std::max(0, v).
  for (size_t j = 0; j < 3; ++j) h.SUNVAB[j] = {5.0f, cases[0].old[j]};
  h.DEPIN = {0.0f, -0.0f};
  efl_depression_update(h, -0.0f, 0.0f, DepressionCaps({2.0f, 2.0f, 2.0f}));
  EXPECT_EQ(fbits(h.SUNVAB[0][0]), fbits(0.0f));
  EXPECT_EQ(h.SUNVAB[2][0], 1.0f);
  for (size_t j = 0; j < 3; ++j) h.SUNVAB[j] = {5.0f, cases[1].old[j]};
  h.DEPIN = {0.0f, 1.0f};
  efl_depression_update(h, 1.0f, 0.5f, DepressionCaps({2.0f, 3.0f, 4.0f}));
  EXPECT_EQ(h.SUNVAB[0][0], 2.0f);
  EXPECT_EQ(h.SUNVAB[1][0], 1.5f);
  EXPECT_EQ(h.SUNVAB[2][0], 4.0f);
  for (size_t j = 0; j < 3; ++j) h.SUNVAB[j] = {5.0f, 1.0f};
  efl_depression_update(h, 1.0f, 0.5f, DepressionCaps({nan, 0.0f, -1.0f}));
  for (size_t j = 0; j < 3; ++j) EXPECT_EQ(fbits(h.SUNVAB[j][0]), fbits(0.0f)) << j;
}

TEST_F(HydrotopeComponents, LayerAcceptanceFallsToZeroAtThePoreVolume) {
  records(1);
  EFL_RECORD& r = *EFL_GET(1);
  struct Case {
    float wp, gpv;
    double bf;
    bool first;
    float factor;
  };
  const std::vector<Case> cases = {
      // Threshold 0.99*100 = 99: (400-99)/(400-99) at 99 … here at or below.
      {100, 400, 99.0, true, 1.0f},
      // (400-250.5)/(400-99) = 149.5/301.
      {100, 400, 250.5, true, 149.5f / 301.0f},
      {100, 400, 400.0, true, 0.0f},
      // Above the pore volume: 0, not negative.
      {100, 400, 450.0, true, 0.0f},
      // Later pass: threshold min(99, 0.9*100=90) = 90 → (100-95)/(100-90).
      {100, 100, 95.0, false, 0.5f},
      // First pass with the same values: threshold 99 → (100-95)/… not above: 1.
      {100, 100, 95.0, true, 1.0f},
      // Pore volume not above the threshold, moisture above it: nothing accepted.
      {100, 90, 99.5, true, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bf);
    r.WP[1] = c.wp;
    r.GPV[1] = c.gpv;
    r.BF[1] = {-5.0, c.bf};
    EXPECT_NEAR(EFL_LAYERVALUES(1, 2, c.first), c.factor, 1e-6f);
  }
  EXPECT_EQ(EFL_LAYERVALUES(0, 1, true), 1.0f);
}

TEST_F(HydrotopeComponents, UnitFactorTurnsDepthsIntoFlows) {
  records(1);
  run_context_fill().dtsec = 3600;
  EFL_GET(1)->AE = 36.0f;
  // 36 ha / (3600 * 6 / 60) = 0.1: 1 mm on 36 ha in an hour is 0.1 m3/s.
  EXPECT_FLOAT_EQ(EFL_UNITFACTOR(1, 1), 0.1f);
  EXPECT_FLOAT_EQ(EFL_UNITFACTOR(1, 0), 10.0f);
  EXPECT_NEAR(EFL_UNITFACTOR(1, 1) * EFL_UNITFACTOR(1, 0), 1.0f, 1e-6f);
}

}  // namespace
}  // namespace qx::test
