// The phases of the catchment step on numbers: the upstream components as
// depths, the surface excess over the depressions, the loss of options 1
// and 2 and the outlets, each on a record of its own with the values shown.
#include "elements/catchment/catchment_step_phases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "elements/catchment/catchment.h"
#include "elements/catchment/catchment_fixture.h"
#include "network/run_context.h"

namespace qx::test {
namespace {

using CatchmentPhases = CatchmentTest;

TEST_F(CatchmentPhases, UpstreamComponentsAsDepths) {
  // One hour (6 dt = 360), 100 ha, components q = 1..7 m3/s: over the whole
  // area 3.6 q (components 1, 2 and 7), over the unsealed part 360 q / 80 =
  // 4.5 q with 20 % sealed, 3.6 q without.
  struct Case {
    float vg;
    std::array<float, 7> R;
    float su, sumu;
    double uis;
  };
  const std::array<float, 7> q = {1, 2, 3, 4, 5, 6, 7};
  // Without a sealed share the sealed component 3.6 joins the natural 7.2.
  for (const Case& c : {Case{0.2f, {3.6f, 7.2f, 13.5f, 18.0f, 22.5f, 27.0f, 25.2f}, 10.8f, 117.0f, 31.5},
                        Case{0.0f, {0.0f, 10.8f, 10.8f, 14.4f, 18.0f, 21.6f, 25.2f}, 10.8f, 100.8f, 25.2}}) {
    EZG_RECORD r;
    r.Aezg = 100.0f;
    r.VG = c.vg;
    EzgStepWork w;
    w.dt = 60.0f;
    ezg_upstream(r, q, w);
    for (size_t z = 0; z < 7; ++z) EXPECT_NEAR(w.R[z], c.R[z], 2e-5f) << c.vg << " " << z;
    EXPECT_NEAR(w.Su, c.su, 2e-5f) << c.vg;
    EXPECT_NEAR(w.sumu, c.sumu, 1e-4f) << c.vg;
    EXPECT_NEAR(r.UiS[0], c.uis, 1e-5) << c.vg;
    EXPECT_FLOAT_EQ(w.unsealed, 100.0f * (1.0f - c.vg));
  }
}

TEST_F(CatchmentPhases, SurfaceExcessOverTheDepressions) {
  // 3 mm reach the empty depressions (W 2 + Su 1), ETa 0.5 mm.
  // Sealed, capacities 0.5 + (1, 2, 3): over each class 1.5, 0.5 and none
  // (-0.5), a third each: ev = 2/3; held 1.5, 2.5 and 3, fv = 7/3.
  // Unsealed, capacities (3, 1, 2): 0 (exactly full: held), 2 and 1:
  // en = 1, held 3, 1 and 2, fn = 2. The sum of the unsealed excess goes
  // from 4 to 5.
  EZG_RECORD r;
  r.LOSSOPTION = 1;
  r.ETa[0] = 0.5;
  r.SumREG = {0.0f, 4.0f};
  EzgStepWork w;
  w.dtsec = 3600;
  w.wet = true;
  w.W = 2.0f;
  w.Su = 1.0f;
  w.vd = {1.0f, 2.0f, 3.0f};
  w.ud = {3.0f, 1.0f, 2.0f};
  ezg_surface_excess(r, w);
  EXPECT_NEAR(w.ev, 2.0f / 3.0f, 1e-6f);
  EXPECT_NEAR(w.fv, 7.0f / 3.0f, 1e-6f);
  EXPECT_NEAR(w.en, 1.0f, 1e-6f);
  EXPECT_NEAR(w.fn, 2.0f, 1e-6f);
  EXPECT_NEAR(r.SumREG[0], 5.0f, 1e-6f);

  // Option 3 leaves the unsealed surface to the hydrotopes.
  EZG_RECORD r3 = r;
  r3.LOSSOPTION = 3;
  EzgStepWork w3 = w;
  w3.en = w3.fn = 0.0f;
  ezg_surface_excess(r3, w3);
  EXPECT_EQ(w3.en, 0.0f);
  EXPECT_EQ(w3.fn, 0.0f);
  EXPECT_EQ(r3.SumREG[0], 4.0f);

  // A dry step: the sum decays with a day's constant where the soil model
  // computes, 4 exp(-1/24) = 3.836757, and is emptied otherwise.
  for (bool soil : {true, false}) {
    EZG_RECORD d = r;
    d.WITHSOIL = soil;
    EzgStepWork dry;
    dry.dtsec = 3600;
    ezg_surface_excess(d, dry);
    EXPECT_NEAR(d.SumREG[0], soil ? 3.836757f : 0.0f, 1e-5f) << soil;
    EXPECT_EQ(dry.ev, 0.0f);
  }
}

// 20 mm of snow melt, 1 mm an hour without precipitation and without
// evaporation, onto depressions of 2 mm (sealed 0.5 + 1.5): the
// depressions fill with the melt that reached them. Step 1 holds 1 mm
// (free 2), step 2 the next 1 mm (content 1, free 1), and from step 3 on
// they are full and pass everything on: 2 mm retained, 18 mm passed on,
// on either surface. Renewed from the precipitation (0) instead, they
// would stay empty and hold all 20 mm.
TEST_F(CatchmentPhases, DepressionsFillWithTheMeltThatReachesThem) {
  EZG_RECORD r;
  r.LOSSOPTION = 1;
  EzgStepWork w;
  w.dtsec = 3600;
  w.vd = {1.5f, 1.5f, 1.5f};
  w.ud = {2.0f, 2.0f, 2.0f};
  float held_sealed = 0.0f, held_unsealed = 0.0f, passed_sealed = 0.0f, passed_unsealed = 0.0f;
  for (int step = 1; step <= 20; ++step) {
    w.wet = true;
    w.W = 1.0f;
    w.Su = 0.0f;
    r.ETa[0] = 0.0;
    r.HN = {0.0f, 0.0f};
    r.ETpot = {0.0f, 0.0f};
    ezg_depressions(r, w);
    ezg_surface_excess(r, w);
    held_sealed += w.fv;
    held_unsealed += w.fn;
    passed_sealed += w.ev;
    passed_unsealed += w.en;
    // The commit: this step's water and contents become the next step's start.
    r.WIN = {w.W, w.W};
    for (size_t i = 0; i < 3; ++i) {
      r.SVAB[i][1] = r.SVAB[i][0];
      r.SUNVAB[i][1] = r.SUNVAB[i][0];
    }
  }
  EXPECT_NEAR(held_sealed, 2.0f, 1e-5f);
  EXPECT_NEAR(held_unsealed, 2.0f, 1e-5f);
  EXPECT_NEAR(passed_sealed, 18.0f, 1e-4f);
  EXPECT_NEAR(passed_unsealed, 18.0f, 1e-4f);
}

// With rain and no snow the water reaching the ground is the
// precipitation, and the depressions are renewed exactly as from the
// precipitation and evapotranspiration of the previous step:
// min(content + P - ETpot, capacity), then at least 0.
TEST_F(CatchmentPhases, RainAloneRenewsTheDepressionsFromThePrecipitation) {
  const float rain[] = {0.0f, 3.2f, 0.7f, 0.05f, 0.0f, 0.0f, 5.5f, 0.3f};
  const float etp[] = {0.02f, 0.0f, 0.01f, 0.08f, 0.12f, 0.3f, 0.0f, 0.04f};
  EZG_RECORD r;
  r.LOSSOPTION = 1;
  EzgStepWork w;
  w.vd = {0.5f, 1.0f, 1.7f};
  w.ud = {1.2f, 2.5f, 4.0f};
  std::array<float, 3> sealed = {0.3f, 0.0f, 1.1f}, unsealed = {0.0f, 2.0f, 0.4f};
  for (size_t i = 0; i < 3; ++i) {
    r.SVAB[i] = {sealed[i], sealed[i]};
    r.SUNVAB[i] = {unsealed[i], unsealed[i]};
  }
  for (size_t k = 1; k < std::size(rain); ++k) {
    r.HN = {rain[k], rain[k - 1]};
    r.WIN = {rain[k], rain[k - 1]};
    r.ETpot = {etp[k], etp[k - 1]};
    ezg_depressions(r, w);
    for (size_t i = 0; i < 3; ++i) {
      sealed[i] = std::max(std::min(sealed[i] + rain[k - 1] - etp[k - 1], 0.5f + w.vd[i]), 0.0f);
      unsealed[i] = std::max(std::min(unsealed[i] + rain[k - 1] - etp[k - 1], w.ud[i]), 0.0f);
      EXPECT_EQ(r.SVAB[i][0], sealed[i]) << k << " " << i;
      EXPECT_EQ(r.SUNVAB[i][0], unsealed[i]) << k << " " << i;
      r.SVAB[i][1] = r.SVAB[i][0];
      r.SUNVAB[i][1] = r.SUNVAB[i][0];
    }
  }
}

TEST_F(CatchmentPhases, LossOfOptionsOneAndTwo) {
  const RunContext ctx;
  struct Case {
    int32_t option;
    float hvau_old, sumreg, psi_in;
    float hvau, psi, ens;
  };
  // Option 1, PSI 0.3, en 2 mm, ETa 0.5 mm: HVAU = min(4, max(0, HVAU' - en
  // + ETa)); ens = PSI max(0, en - HVAU').
  //   HVAU' 1: HVAU = max(0, -0.5) = 0, ens = 0.3 (2 - 1) = 0.3.
  //   HVAU' 6: HVAU = min(4, 4.5) = 4, ens = 0.
  // Option 2 (loss kept from the committed half), en 2 mm:
  //   HVAU 10, sum 30: q = 10 / (1.5 + 9.5) = 10/11, psi = 1 - 100/121 =
  //   0.1735537, ens = 0.3471074.
  //   HVAU 1, sum 30: q = 1 / 2.45, psi = 0.833403, capped at 0.8, ens 1.6.
  //   HVAU 10, sum 8 (not above the loss): psi 0, ens 0.
  for (const Case& c : {Case{1, 1.0f, 0.0f, 0.3f, 0.0f, 0.3f, 0.3f}, Case{1, 6.0f, 0.0f, 0.3f, 4.0f, 0.3f, 0.0f},
                        Case{2, 10.0f, 30.0f, 0.0f, 10.0f, 0.1735537f, 0.3471074f},
                        Case{2, 1.0f, 30.0f, 0.0f, 1.0f, 0.8f, 1.6f}, Case{2, 10.0f, 8.0f, 0.0f, 10.0f, 0.0f, 0.0f}}) {
    EZG_RECORD r;
    r.LOSSOPTION = c.option;
    r.EZG_SCSVerlustansatz = 1;
    r.HVAU = {0.0f, c.hvau_old};
    r.SumREG = {c.sumreg, 0.0f};
    r.PSI = c.psi_in;
    r.ETa[0] = 0.5;
    EzgStepWork w;
    w.wet = true;
    w.en = 2.0f;
    ASSERT_TRUE(ezg_loss(r, ctx, {}, w));
    EXPECT_NEAR(r.HVAU[0], c.hvau, 1e-6f) << c.option << " " << c.hvau_old;
    EXPECT_NEAR(r.PSI, c.psi, 1e-6f) << c.option << " " << c.hvau_old;
    EXPECT_NEAR(w.ens, c.ens, 1e-6f) << c.option << " " << c.hvau_old;
  }
}

TEST_F(CatchmentPhases, OutletsTakeTheirComponents) {
  // Components 1..6 = QUO 1, QNO 2, QIN 3, QIT 4, QBA 5, QGW 6, component 7
  // the base flow again. Outlets 1, 2, 1, 3, 2, 2, 3; component 6 goes to
  // groundwater. Outlet 1: 1 + 3, outlet 2: 2 + 5, outlet 3: 4; component 7
  // is handed on to outlet 3 but not added to its outflow.
  EZG_RECORD r;
  r.QUO = 1.0f;
  r.QNO = 2.0f;
  r.QIN = 3.0f;
  r.QIT = 4.0f;
  r.QBA = 5.0f;
  r.QGW = 6.0f;
  r.IQAB = {1, 2, 1, 3, 2, 2, 3};
  r.BGWABLAUF[5] = true;
  std::array<std::array<float, 3>, 7> kompab;
  for (auto& k : kompab) k = {9.0f, 9.0f, 9.0f};  // emptied first
  const std::array<float, 3> q = ezg_outlets(r, kompab);
  EXPECT_EQ(q, (std::array<float, 3>{4.0f, 7.0f, 4.0f}));
  const std::array<std::array<float, 3>, 7> expected = {{{1, 0, 0}, {0, 2, 0}, {3, 0, 0}, {0, 0, 4}, {0, 5, 0}, {0, 0, 0}, {0, 0, 5}}};
  EXPECT_EQ(kompab, expected);
}

}  // namespace
}  // namespace qx::test
