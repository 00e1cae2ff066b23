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

TEST_F(SoilStepPhases, MonthValuesOfTheCatchmentStepOnlyForTheirMonthAndTemperature) {
  // A June kf pattern of 2 for the top layer: 10 2 mm/h = 5.555556 um/s; in
  // July (pattern 1) 2.777778; frozen at -700 degC in July 10 0.005 mm/h =
  // 0.0138889 um/s. Values formed for one month and temperature serve only
  // that month and temperature; where they serve, the parameters are the
  // same bits as those the step forms itself (thickness factor 1.5 and the
  // interflow kf times kf1 on, so that every factor is not 1).
  struct Case {
    int32_t formed_month;
    float formed_t;
    int32_t month;
    float t;
    double kfexx1;
  };
  for (const Case& c : {Case{6, 10.0f, 6, 10.0f, 5.555556}, Case{6, 10.0f, 7, 10.0f, 2.777778},
                        Case{7, 10.0f, 7, -700.0f, 0.0138889}, Case{7, -550.0f, 7, -550.0f, 1.388889}}) {
    BfStepInput in = layers();
    SoilCalibrationState& cal = soil_calibration_state();
    cal.BF_FAKTOR_KF1JGG[5] = 2.0;
    cal.BF_FAKTOR_DICKE = {1.5f, 1.5f, 1.5f};
    cal.BF_KFINT1_TIMES_KF1 = true;
    in.month = c.formed_month;
    in.T = c.formed_t;
    in.month_values = bf_step_month_values(in);
    in.month = c.month;
    in.T = c.t;
    double maxinf = 0.0;
    ASSERT_TRUE(bf_layer_parameters(in, maxinf));
    const SoilStepState formed = soil_step_state();
    const std::array<double, 3> basic = {formed.objects[0]->SKALY_BASIC[0], formed.objects[0]->SKALY_BASIC[1],
                                         formed.objects[0]->SKALY_BASIC[2]};
    EXPECT_NEAR(formed.KFEXX[0], c.kfexx1, 1e-6) << c.month << " " << c.t;
    in.month_values = {};
    double own_maxinf = 0.0;
    ASSERT_TRUE(bf_layer_parameters(in, own_maxinf));
    const SoilStepState& own = soil_step_state();
    EXPECT_EQ(maxinf, own_maxinf);
    EXPECT_EQ(formed.KFEXX, own.KFEXX);
    EXPECT_EQ(formed.KFINT, own.KFINT);
    EXPECT_EQ(formed.DICKE, own.DICKE);
    EXPECT_EQ(formed.BFAKT, own.BFAKT);
    for (size_t f = 0; f < basic.size(); ++f) EXPECT_EQ(basic[f], own.objects[0]->SKALY_BASIC[f]);
    // 250 mm/m in 0.2 1.5 m: 75000 um (0.2 m in single precision).
    EXPECT_NEAR(own.BFAKT[0], 75000.0, 1e-2);
  }
}

}  // namespace
}  // namespace qx
