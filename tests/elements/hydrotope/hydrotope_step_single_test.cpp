// The single-storage step of hydrotopes of kind 1 against the closed form
// of a storage within one interval of its outflow functions.
#include <gtest/gtest.h>

#include <cmath>

#include "elements/hydrotope/hydrotope_fixture.h"
#include "elements/hydrotope/hydrotope_run.h"
#include "elements/soil/land_use_values.h"
#include "elements/soil/soil_types.h"

namespace qx::test {
namespace {

class HydrotopeStepSingle : public HydrotopeTest {
 protected:
  // One hydrotope of kind 1 (share 1) of catchment 1 on land use `lnz`:
  // layer 2 of 1 m with WP 100, FK 300, GPV 450 mm/m, KF 10 mm/h, slope
  // 0.1, starting at `bf` mm/m.
  EFL_RECORD& hydrotope(int32_t lnz, double bf) {
    if (EFL_GET(1) == nullptr) EXPECT_TRUE(build_records(1, [](EflLine& a, int32_t) { a.aefrac = 1.0f; }));
    EFL_RECORD& h = *EFL_GET(1);
    h.IEFLVAL = 1;
    h.LACTIVE = true;
    h.HRUKIND = 1;
    h.NLAYER = 2;
    h.AEFRAC = 1.0f;
    h.ILNZ = lnz;
    uniform_layers(h, 2);
    h.DICKE[1] = 1.0f;
    h.KF[1] = 10.0f;
    h.SLOPE = 0.1f;
    h.BF[0] = {200.0, 200.0};
    h.BF[1] = {0.0, bf};
    h.INTC = {0.0, 0.0};
    return h;
  }
  EflStepSingleArgs args(double pin, double epot) {
    EflStepSingleArgs a;
    a.kensys = "A001";
    a.ifirst = 1;
    a.nslot = 1;
    a.dt = 3600;
    a.aktdatum = "20200615 12:00:00";
    a.month = 6;
    a.day = 15;
    a.pin = pin;
    a.epot = epot;
    return a;
  }
};

// Between field capacity (300 mm) and the pore volume (450 mm) the soil's
// evapotranspiration is the whole demand E and the drainage is linear in
// the content S, rising from 0 at the two-thirds point
// x = 100 + 2/3 · 200 = 233.33 mm to KF (10 mm/h) for percolation and
// KF · slope (1 mm/h) for interflow at 450 mm. With k = 11 / (450 − x) per
// hour and the infiltration I [mm/h]:
//   dS/dt = I − E − k (S − x),  S(1 h) = S∞ + (S0 − S∞) e^(−k),
//   S∞ = x + (I − E) / k,
// and the drainage D = S0 + I − E − S(1 h) splits 10 : 1.
// Case 1, no water, E = 0.5 mm, S0 = 350 mm: S(1 h) = 343.7372458203659,
// percolation 5.238867436031001, interflow 0.5238867436031001.
// Case 2, 20 mm of water on a bare land use (no cover: all of it passes
// the interception) with S0 = 440 mm: 10 mm fill the pore volume, 10 mm run
// off; I = 10 mm/h, S∞ = 420.4545…, S(1 h) = 439.0324…
TEST_F(HydrotopeStepSingle, OneStepAgainstTheClosedForm) {
  ASSERT_TRUE(LNZ_ALLOCATE(3));
  ASSERT_TRUE(LNZ_CREATE(LNZ_NEWID(), 1, 0.8, 90.0, 0, 3.0, 0, 0.0, 25.0, 0, 0, 0, 0.5, 0, 0.0, 0.0));
  ASSERT_TRUE(LNZ_CREATE(LNZ_NEWID(), 2, 0.8, 90.0, 0, 3.0, 0, 0.0, 10.0, 0, 0, 0, 0.5, 0, 0.0, 0.0));
  ASSERT_TRUE(LNZ_CREATE(LNZ_NEWID(), 3, 0.8, 0.0, 0, 0.0, 0, 0.0, 10.0, 0, 0, 0, 0.5, 0, 0.0, 0.0));
  const double x = 100.0 + 200.0 * 2.0 / 3.0, k = 11.0 / (450.0 - x);
  struct Case {
    int32_t lnz;
    double bf0, pin, epot, infil, runoff;
  };
  for (const Case& c : {Case{1, 350.0, 0.0, 0.5, 0.0, 0.0}, Case{3, 440.0, 20.0, 0.5, 10.0, 10.0}}) {
    SCOPED_TRACE(c.bf0);
    EFL_RECORD& h = hydrotope(c.lnz, c.bf0);
    EflStepSingleArgs a = args(c.pin, c.epot);
    ASSERT_TRUE(EFL_STEPSINGLE(a));
    const double s_inf = x + (c.infil - c.epot) / k;
    const double s1 = s_inf + (c.bf0 - s_inf) * std::exp(-k);
    const double drain = c.bf0 + c.infil - c.epot - s1;
    EXPECT_NEAR(s1, c.bf0 == 350.0 ? 343.7372458203659 : 439.03246073152957, 1e-9);  // the figures above
    EXPECT_NEAR(h.BF[1][0], s1, 1e-7);
    EXPECT_EQ(h.BF[1][1], c.bf0);        // the start stays for a repeated pass
    EXPECT_EQ(h.BF[0][0], 200.0);        // layer 1 is not computed
    EXPECT_NEAR(a.eta, c.epot, 1e-9);
    EXPECT_NEAR(a.percolation, drain * 10.0 / 11.0, 1e-7);
    EXPECT_NEAR(a.interflow, drain / 11.0, 1e-7);
    EXPECT_NEAR(a.runoff, c.runoff, 1e-9);
    EXPECT_NEAR(h.INFIL, c.infil, 1e-9);
    // The balance closes: start + infiltration = end + the three outflows.
    EXPECT_NEAR(c.bf0 + h.INFIL, h.BF[1][0] + a.eta + a.percolation + a.interflow, 1e-9);
    EXPECT_EQ(h.SUMMENIED[0], c.pin);
    EXPECT_NEAR(h.SUMMEEXX[0], a.percolation, 1e-12);
    EXPECT_NEAR(h.SUMMEINT[0], a.interflow, 1e-12);
    EXPECT_NEAR(h.SUMMERUNOFF[0], c.runoff, 1e-9);
    // A second pass from the same start gives the same bits.
    const double bf1 = h.BF[1][0], perc = a.percolation;
    EflStepSingleArgs b = args(c.pin, c.epot);
    ASSERT_TRUE(EFL_STEPSINGLE(b));
    EXPECT_EQ(h.BF[1][0], bf1);
    EXPECT_EQ(b.percolation, perc);
  }
}

// Only active hydrotopes of kind 1 are computed; an unknown land use ends
// the step with false.
TEST_F(HydrotopeStepSingle, KindAndLandUse) {
  EFL_RECORD& h = hydrotope(1, 350.0);
  h.HRUKIND = 2;
  EflStepSingleArgs a = args(0.0, 0.5);
  ASSERT_TRUE(EFL_STEPSINGLE(a));
  EXPECT_EQ(a.eta, 0.0);
  EXPECT_EQ(h.BF[1][0], 0.0);
  h.HRUKIND = 1;
  h.ILNZ = 99;
  EXPECT_FALSE(EFL_STEPSINGLE(a));
}

}  // namespace
}  // namespace qx::test
