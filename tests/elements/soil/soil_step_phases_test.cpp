// The first phases of the soil-moisture step on numbers: the step's rates
// and the layers' parameters.
#include <gtest/gtest.h>

#include <cmath>

#include "elements/soil/soil_calibration.h"
#include "elements/soil/soil_fixture.h"
#include "elements/soil/soil_layers.h"
#include "elements/soil/soil_options.h"
#include "elements/soil/soil_step.h"
#include "network/run_context.h"

namespace qx {
namespace {

class SoilStepPhases : public test::SoilTest {
 protected:
  void SetUp() override {
    SoilTest::SetUp();
    soil_step_reset();
    run_context_reset();
    soil_options().evaporation_mode = 3;
  }
  void TearDown() override {
    soil_step_reset();
    run_context_reset();
    SoilTest::TearDown();
  }
  // Three layers 0.2, 0.8 and 1.0 m at 250 mm/m, kf 10 and maximum
  // infiltration 50 mm/h, slope 5 (slope share 5 / sqrt(26) = 0.980581),
  // hourly step.
  BfStepInput layers() {
    soil_reset();
    EXPECT_TRUE(BODSCH_ALLOCATE(3));
    BfStepInput in;
    in.month = 6;
    in.step = 3600;
    in.KENSYS = "K001";
    in.NL = 3;
    in.slope = 5.0;
    in.INDICKE = {0.2f, 0.8f, 1.0f};
    in.BOART.fill(1);
    in.INWP.fill(100.0f);
    in.INFK.fill(300.0f);
    in.INGPV.fill(400.0f);
    in.INKF.fill(10.0f);
    in.INMAXINF.fill(50.0f);
    in.INMAXKAP.fill(1.0f);
    for (int32_t L = 1; L <= 3; ++L) in.BODSCHID[static_cast<size_t>(L - 1)] = BODSCH_FIND(1, L);
    for (auto& row : bf_) row = {0.0, 250.0};
    in.BF = &bf_;
    in.layer2_interflow = true;
    in.T = 10.0f;
    SoilCalibrationState& cal = soil_calibration_state();
    for (BfMonths* m : {&cal.BF_FAKTOR_KF1JGG, &cal.BF_FAKTOR_KF2JGG, &cal.BF_FAKTOR_KF3JGG, &cal.BF_FAKTOR_KF1INTJGG,
                        &cal.BF_FAKTOR_KF2INTJGG})
      m->fill(1.0);
    cal.BF_FAKTOR_KF = {1.0f, 2.0f, 0.5f};
    cal.BF_FAKTOR_KFINT = {1.0f, 0.5f, 1.0f};
    return in;
  }
  BfMoistureTable bf_{};
};

TEST_F(SoilStepPhases, RatesOfTheStep) {
  // 3.6 mm in an hour: Pr = 1000 3.6 / 3600 = 1 um/s; R 0.72 mm: Tp = 0.2;
  // lateral 0.36, 0.72, 1.08 mm: QL = 0.1, 0.2, 0.3. Evaporation demand from
  // max(R, Q) = 1.08 mm: mode 3 as it is, 0.3 um/s; mode 4 less the
  // coverage 25 %: 0.225; mode 2 as a daily value under LAI 1:
  // 1.08 24 exp(-0.6) = 14.225197 mm, 3.951444 um/s.
  BfStepInput in;
  in.step = 3600;
  in.P = 3.6;
  in.R = 0.72;
  in.Q = 1.08;
  in.lateral = {0.36, 0.72, 1.08};
  in.lateral_switch = true;
  in.coverage = 25.0f;
  in.lai = 1.0f;
  in.INKF[0] = 10.0f;
  struct Case {
    int32_t mode;
    double ep;
  };
  for (const Case& c : {Case{3, 0.3}, Case{4, 0.225}, Case{2, 3.951444}}) {
    soil_options().evaporation_mode = c.mode;
    const BfStepRates r = bf_step_rates(in);
    EXPECT_NEAR(r.Pr, 1.0, 1e-12);
    EXPECT_NEAR(r.Tp, 0.2, 1e-12);
    EXPECT_NEAR(r.Ep, c.ep, 1e-6) << c.mode;
    EXPECT_NEAR(r.QL[0], 0.1, 1e-12);
    EXPECT_NEAR(r.QL[2], 0.3, 1e-12);
    // 3.6 mm/h stays below kf 10 mm/h: the infiltration is not limited.
    EXPECT_FALSE(r.limited);
  }
  // Without the switch (and not interconnected) no lateral inflow; a kf of
  // 3 mm/h or the calibration's switch limits the infiltration.
  in.lateral_switch = false;
  in.INKF[0] = 3.0f;
  const BfStepRates r = bf_step_rates(in);
  EXPECT_EQ(r.QL, (std::array<double, 3>{}));
  EXPECT_TRUE(r.limited);
  in.INKF[0] = 10.0f;
  soil_calibration_state().BF_CALC_POTINF = 1;
  EXPECT_TRUE(bf_step_rates(in).limited);
}

TEST_F(SoilStepPhases, LayerParametersWithTheTopLayerFrozenOrNot) {
  // kf factors 1, 2, 0.5: KFEXX = 10, 20, 5 mm/h = 2.777778, 5.555556,
  // 1.388889 um/s. Interflow kf: 10 0.980581 (layer 2 with its factor 0.5)
  // = 2.723836 and 1.361918 um/s; none in layer 3. Storage 250 0.2 1000 =
  // 50000 um in layer 1. The top layer's maximum infiltration 50 mm/h =
  // 13.888889 um/s, its basic infiltration scale plus kf: 16.666667.
  // Partly frozen at -550 degC (between -500 and -600): r = 0.5, kf 5, the
  // maximum infiltration the kf, interflow kf halved. Frozen at -700:
  // kf 10 (1 - 0.995) = 0.05 mm/h.
  struct Case {
    float t;
    double kfexx1, kfint1, maxinf;
  };
  for (const Case& c : {Case{10.0f, 2.777778, 2.723836, 13.888889}, Case{-550.0f, 1.388889, 1.361918, 1.388889},
                        Case{-700.0f, 0.0138889, 0.0136192, 0.0138889}}) {
    BfStepInput in = layers();
    in.T = c.t;
    double maxinf = 0.0;
    ASSERT_TRUE(bf_layer_parameters(in, maxinf)) << c.t;
    const SoilStepState& s = soil_step_state();
    EXPECT_NEAR(s.KFEXX[0], c.kfexx1, 1e-6) << c.t;
    EXPECT_NEAR(s.KFINT[0], c.kfint1, 1e-6) << c.t;
    EXPECT_NEAR(maxinf, c.maxinf, 1e-6) << c.t;
    EXPECT_NEAR(s.KFEXX[1], 5.555556, 1e-6);
    EXPECT_NEAR(s.KFEXX[2], 1.388889, 1e-6);
    EXPECT_NEAR(s.KFINT[1], 1.361918, 1e-6);
    EXPECT_EQ(s.KFINT[2], 0.0);
    EXPECT_NEAR(s.BFAKT[0], 50000.0, 1e-2);
    EXPECT_EQ(s.BFTMP[0], s.BFAKT[0]);
    EXPECT_NEAR(s.objects[0]->SKALY_BASIC[0], c.maxinf + c.kfexx1, 1e-6) << c.t;
  }
  // A layer without thickness is refused, and so are more layers than the
  // calibration knows.
  BfStepInput in = layers();
  in.INDICKE[1] = 0.0f;
  double maxinf = 0.0;
  EXPECT_FALSE(bf_layer_parameters(in, maxinf));
  in = layers();
  in.NL = 4;
  EXPECT_FALSE(bf_layer_parameters(in, maxinf));
}

}  // namespace
}  // namespace qx
