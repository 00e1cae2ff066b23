// The soil-moisture step of a hydrotope's layers.
#include "elements/soil/soil_step.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include "elements/soil/soil_calibration.h"
#include "elements/soil/soil_functions.h"
#include "elements/soil/soil_layers.h"
#include "elements/soil/soil_options.h"
#include "network/run_context.h"
#include "elements/soil/soil_fixture.h"

namespace qx {
namespace {

class SoilStep : public test::SoilTest {
 protected:
  void SetUp() override {
    SoilTest::SetUp();
    soil_options().evaporation_mode = 3;
  }
  // Fresh soil-layer objects for two hydrotopes a and b of their own, and
  // their moisture tables: 330 mm in every layer of a, 250 mm in b.
  void two_hydrotopes(BfStepInput& a, BfStepInput& b, BfMoistureTable& ta, BfMoistureTable& tb) {
    soil_reset();
    ASSERT_TRUE(BODSCH_ALLOCATE(12));
    for (int32_t L = 1; L <= 6; ++L) {
      a.BODSCHID[static_cast<size_t>(L - 1)] = BODSCH_FIND(1, L);
      b.BODSCHID[static_cast<size_t>(L - 1)] = BODSCH_FIND(2, L);
    }
    for (auto& row : ta) row = {0.0, 330.0};
    for (auto& row : tb) row = {0.0, 250.0};
    a.BF = &ta;
    b.BF = &tb;
  }
  // Three layers 0.2, 0.8 and 1.0 m of WP 100, FK 300, GPV 400 mm/m, kf 10,
  // maximum infiltration 50, capillary rise 1 mm/h, hourly step, fresh
  // soil-layer objects.
  BfStepInput input(int32_t nl, double moisture) {
    soil_reset();
    EXPECT_TRUE(BODSCH_ALLOCATE(6));
    BfStepInput in;
    in.month = 6;
    in.step = 3600;
    in.KENSYS = "K001";
    in.hydrotope = 7;
    in.NL = nl;
    in.slope = 5.0;
    in.INDICKE = {0.2f, 0.8f, 1.0f, 1.0f, 1.0f, 1.0f};
    in.BOART.fill(1);
    in.INWP.fill(100.0f);
    in.INFK.fill(300.0f);
    in.INGPV.fill(400.0f);
    in.INKF.fill(10.0f);
    in.INMAXINF.fill(50.0f);
    in.INMAXKAP.fill(1.0f);
    for (int32_t L = 1; L <= 6; ++L) in.BODSCHID[static_cast<size_t>(L - 1)] = BODSCH_FIND(1, L);
    for (auto& row : bf_) row = {0.0, moisture};
    in.BF = &bf_;
    in.coverage = 80.0f;
    in.lai = 3.0f;
    in.p = 0.5f;
    in.T = 10.0f;
    in.R = 0.2;
    in.Q = 0.15;
    in.layer2_interflow = true;
    return in;
  }
  // Water in the profile [mm].
  double stored(const BfStepInput& in, int column) const {
    double s = 0.0;
    for (int32_t L = 1; L <= in.NL; ++L)
      s += bf_[static_cast<size_t>(L - 1)][static_cast<size_t>(column)] *
           static_cast<double>(in.INDICKE[static_cast<size_t>(L - 1)]);
    return s;
  }
  // Change of the profile's water less what came in and went out [mm].
  double balance_error(const BfStepInput& in, const BfStepResult& r) const {
    return stored(in, 0) - stored(in, 1) -
           (r.infiltration - r.overflow - r.evaporation - r.transpiration - r.interflow1 - r.interflow2 -
            r.percolation);
  }
  BfMoistureTable bf_{};
};

TEST_F(SoilStep, TheProfileBalanceClosesWetOrDryByEitherMethod) {
  const struct {
    int32_t nl, option, stau, potinf;
    double moisture, P;
  } cases[] = {
      {3, 0, 0, 0, 250.0, 0.0},
      {3, 0, 0, 1, 250.0, 20.0},
      {3, 4, 0, 0, 250.0, 0.0},
      {3, 4, 1, 1, 390.0, 30.0},
      {2, 1, 0, 1, 350.0, 8.0},
      {1, 0, 0, 1, 395.0, 40.0},
      {3, 3, 0, 0, 150.0, 3.0},
      {3, 4, 0, 1, 399.0, 60.0},
      {3, 2, 0, 1, 380.0, 0.0},
  };
  for (const auto& c : cases) {
    soil_calibration_reset();
    SoilCalibrationState& cal = soil_calibration_state();
    cal.BF_CALC_OPTION = c.option;
    cal.BF_CALC_STAU = c.stau;
    cal.BF_CALC_POTINF = c.potinf;
    BfStepInput in = input(c.nl, c.moisture);
    in.P = c.P;
    BfStepResult r;
    ASSERT_TRUE(BF_STEP(in, r)) << c.option << "/" << c.P;
    EXPECT_NEAR(balance_error(in, r), 0.0, 1e-5) << c.nl << " " << c.option << " " << c.moisture << " " << c.P;
    // What did not infiltrate ran off the surface.
    EXPECT_NEAR(r.surface_excess + r.infiltration, c.P, 1e-9) << c.option << " " << c.P;
    if (c.nl == 1) {
      EXPECT_EQ(r.interflow2, 0.0);
    }
  }
}

TEST_F(SoilStep, InputEntersWholeWhenItsIntensityIsBelowKfOrTheInfiltrationCouldTakeMore) {
  const struct {
    int32_t potinf;
    double P, moisture;
  } cases[] = {
      {0, 0.0, 250.0},  // no input: no fixed inflow
      {0, 5.0, 250.0},  // 5 mm/h below kf 10: all enters
      {1, 5.0, 120.0},  // dry soil could take more than the input: restarted with it
  };
  for (const auto& c : cases) {
    soil_calibration_state().BF_CALC_POTINF = c.potinf;
    BfStepInput in = input(3, c.moisture);
    in.P = c.P;
    BfStepResult r;
    ASSERT_TRUE(BF_STEP(in, r));
    EXPECT_NEAR(r.infiltration, c.P, 1e-9) << c.potinf << " " << c.P;
    EXPECT_EQ(r.surface_excess, 0.0);
  }
}

TEST_F(SoilStep, FrozenTopLayerCutsItsConductivityAndInfiltration) {
  // Defaults: kf decreases from -500 degC and reaches its minimum at -600.
  const struct {
    float T;
    double kf;  // [mm/h] of layer 1
  } cases[] = {{-700.0f, 10.0 * static_cast<double>(1.0f - 0.995f)}, {-550.0f, 5.0}, {10.0f, 10.0}};
  for (const auto& c : cases) {
    BfStepInput in = input(2, 250.0);
    in.T = c.T;
    // The first call builds the functions, the second only sets the scales:
    // both scale the infiltration by the maximum infiltration plus kf.
    for (int call = 0; call < 2; ++call) {
      BfStepResult r;
      ASSERT_TRUE(BF_STEP(in, r));
      const BODSCH_RECORD* o = BODSCH_GET(in.BODSCHID[0]);
      EXPECT_NEAR(o->SKALY_BASIC[1], c.kf / 3.6, 1e-9) << c.T;
      // Frozen: the maximum infiltration is the kf; else 50 mm/h.
      EXPECT_NEAR(o->SKALY_BASIC[0], ((c.T < 0.0f ? c.kf : 50.0) + c.kf) / 3.6, 1e-9) << c.T << " " << call;
    }
  }
}

TEST_F(SoilStep, ALowerLayerThatCannotTakeThePercolationSendsItBack) {
  double top[2] = {0.0, 0.0};
  for (int32_t stau : {0, 1}) {
    soil_calibration_reset();
    soil_calibration_state().BF_CALC_STAU = stau;
    BfStepInput in = input(3, 390.0);
    in.INKF[1] = 0.01f;  // layer 2 takes almost nothing
    BfStepResult r;
    ASSERT_TRUE(BF_STEP(in, r));
    EXPECT_EQ(soil_step_state().upward_pass, stau == 0);
    // Without the upward pass the layers' exchange agrees within the
    // solver's accuracy only.
    EXPECT_NEAR(balance_error(in, r), 0.0, stau == 0 ? 1e-5 : 1e-3) << stau;
    top[stau] = bf_[0][0];
  }
  EXPECT_GT(top[0], top[1]);  // the blocked layer keeps its water
  // Nothing blocked: no upward pass.
  BfStepInput in = input(3, 250.0);
  BfStepResult r;
  ASSERT_TRUE(BF_STEP(in, r));
  EXPECT_FALSE(soil_step_state().upward_pass);
}

TEST_F(SoilStep, EveryLayerRateCarriesTheSignOfItsFunction) {
  // Functions 2..7 of every layer: percolation, interflow, evaporation,
  // transpiration and overflow remove water (sign bit set, also for a rate
  // of 0), capillary rise adds it (sign bit clear); wet, dry and with the
  // upward pass (layer 2 blocked).
  const struct {
    double moisture, P;
    float kf2;
  } cases[] = {{250.0, 20.0, 10.0f}, {150.0, 0.0, 10.0f}, {390.0, 5.0, 0.01f}};
  for (const auto& c : cases) {
    soil_calibration_reset();
    BfStepInput in = input(3, c.moisture);
    in.P = c.P;
    in.INKF[1] = c.kf2;
    BfStepResult r;
    ASSERT_TRUE(BF_STEP(in, r));
    for (size_t k = 0; k < 3; ++k)
      for (size_t f = 1; f < 7; ++f)
        EXPECT_EQ(std::signbit(soil_step_state().PROZRATE[k][f]), f != 3)
            << c.moisture << " layer " << k + 1 << " function " << f + 1;
  }
}

TEST_F(SoilStep, OneLayerHandsItsExchangeToTheResult) {
  BfStepInput in = input(1, 395.0);
  BfStepResult r;
  ASSERT_TRUE(BF_STEP(in, r));
  EXPECT_FALSE(soil_step_state().upward_pass);
  EXPECT_EQ(r.interflow2, 0.0);
  EXPECT_GT(r.percolation, 0.0);
  EXPECT_NEAR(balance_error(in, r), 0.0, 1e-6);
}

TEST_F(SoilStep, ARepeatedPassGivesTheSameResults) {
  for (int32_t option : {0, 4}) {
    soil_calibration_state().BF_CALC_OPTION = option;
    BfStepInput in = input(3, 330.0);
    in.P = 12.0;
    BfStepResult a, b;
    ASSERT_TRUE(BF_STEP(in, a));
    const BfMoistureTable first = bf_;
    ASSERT_TRUE(BF_STEP(in, b));
    EXPECT_EQ(bf_, first);
    EXPECT_EQ(a.infiltration, b.infiltration);
    EXPECT_EQ(a.percolation, b.percolation);
    EXPECT_EQ(a.evaporation, b.evaporation);
    EXPECT_EQ(a.transpiration, b.transpiration);
  }
}

// The usual run (the solver throughout, no test output) takes a form of
// the step without those branches: with the test output on, the same
// layers must give the same bits, through the downward pass alone and
// through the upward pass (layer 2 blocked), for one to three layers.
TEST_F(SoilStep, TheTestOutputLeavesTheResultsAsTheyAre) {
  struct Case {
    int32_t nl;
    double moisture, P;
    float kf2;
    bool upward;
  };
  for (const Case& c : {Case{1, 330.0, 12.0, 10.0f, false}, Case{2, 250.0, 2.0, 10.0f, false},
                        Case{3, 330.0, 12.0, 10.0f, false}, Case{2, 390.0, 0.0, 0.01f, true},
                        Case{3, 390.0, 0.0, 0.01f, true}}) {
    BfMoistureTable bf[2]{};
    BfStepResult r[2];
    for (int32_t on = 0; on <= 1; ++on) {
      BfStepInput in = input(c.nl, c.moisture);
      in.P = c.P;
      in.INKF[1] = c.kf2;
      soil_set_debug_switches(on == 1, false);
      const std::filesystem::path was = std::filesystem::current_path();
      std::filesystem::current_path(dir_.path());
      const bool ok = BF_STEP(in, r[on]);
      if (on == 1) FILE_CLOSE(BF_TESTOUT_UNIT);
      std::filesystem::current_path(was);
      soil_set_debug_switches(false, false);
      ASSERT_TRUE(ok) << c.nl;
      EXPECT_EQ(soil_step_state().upward_pass, c.upward) << c.nl;
      bf[on] = bf_;
    }
    EXPECT_EQ(bf[0], bf[1]) << c.nl << " " << c.moisture;
    const auto same = [&](double BfStepResult::*m) { EXPECT_EQ(r[0].*m, r[1].*m) << c.nl << " " << c.moisture; };
    for (double BfStepResult::*m : {&BfStepResult::surface_excess, &BfStepResult::overflow,
                                    &BfStepResult::evaporation, &BfStepResult::transpiration,
                                    &BfStepResult::infiltration, &BfStepResult::interflow1,
                                    &BfStepResult::interflow2, &BfStepResult::percolation})
      same(m);
  }
}

// A caller may keep the values that only the build of the functions reads
// (WP, FK, GPV, capillary rise, soil kind, depletion fraction) out of the
// input and hand them over when the step builds: the step of fresh
// objects, which builds every layer, must then give the bits of the step
// whose input holds them, for one to three layers and with the output of
// the function tables on.
TEST_F(SoilStep, BuildValuesHandedOverGiveTheBitsOfTheInputsOwn) {
  struct Held {
    std::array<float, BOD_MAX_LAYERS> wp, fk, gpv, maxkap;
    std::array<int32_t, BOD_MAX_LAYERS> kind;
    float p;
  };
  const auto hand_over = [](const void* source, BfStepInput& in) {
    const Held& h = *static_cast<const Held*>(source);
    in.INWP = h.wp;
    in.INFK = h.fk;
    in.INGPV = h.gpv;
    in.INMAXKAP = h.maxkap;
    in.BOART = h.kind;
    in.p = h.p;
  };
  for (int32_t nl = 1; nl <= 3; ++nl) {
    for (bool tables : {false, true}) {
      BfMoistureTable bf[2]{};
      BfStepResult r[2];
      std::array<double, 2> capacity{};
      for (int32_t held = 0; held <= 1; ++held) {
        BfStepInput in = input(nl, 330.0);
        in.P = 12.0;
        // Layer 2 of its own values, to tell the layers apart.
        in.INWP[1] = 120.0f;
        in.INFK[1] = 280.0f;
        in.INGPV[1] = 420.0f;
        in.INMAXKAP[1] = 2.0f;
        in.BOART[1] = 2;
        in.p = 0.4f;
        const Held h{in.INWP, in.INFK, in.INGPV, in.INMAXKAP, in.BOART, in.p};
        if (held == 1) {
          in.INWP.fill(0.0f);
          in.INFK.fill(0.0f);
          in.INGPV.fill(0.0f);
          in.INMAXKAP.fill(0.0f);
          in.BOART.fill(0);
          in.p = 0.0f;
          in.build_values = hand_over;
          in.build_source = &h;
        }
        soil_step_reset();
        soil_set_debug_switches(false, tables);
        const std::filesystem::path was = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
        const bool ok = BF_STEP(in, r[held]);
        if (tables) FILE_CLOSE(BF_FKTTABLE_UNIT);
        std::filesystem::current_path(was);
        soil_set_debug_switches(false, false);
        ASSERT_TRUE(ok) << nl << tables;
        bf[held] = bf_;
        capacity[held] = BODSCH_GET(in.BODSCHID[static_cast<size_t>(nl - 1)])->capacity;
      }
      EXPECT_EQ(bf[0], bf[1]) << nl << tables;
      EXPECT_EQ(std::bit_cast<uint64_t>(capacity[0]), std::bit_cast<uint64_t>(capacity[1])) << nl << tables;
      for (double BfStepResult::*m : {&BfStepResult::surface_excess, &BfStepResult::overflow,
                                      &BfStepResult::evaporation, &BfStepResult::transpiration,
                                      &BfStepResult::infiltration, &BfStepResult::interflow1,
                                      &BfStepResult::interflow2, &BfStepResult::percolation})
        EXPECT_EQ(std::bit_cast<uint64_t>(r[0].*m), std::bit_cast<uint64_t>(r[1].*m)) << nl << tables;
    }
  }
}

// The step keeps a hydrotope's layer parameters from one step to the next:
// after a step with other inputs, each changed input of the parameters
// (the hydrotope's values, the factors of the catchment's step and the
// calibration's month values) must give the same bits as a step from a
// fresh state with that input, and must change what the step forms.
TEST_F(SoilStep, KeptLayerParametersFollowEveryChangedInput) {
  struct Case {
    const char* what;
    void (*change)(BfStepInput&);
  };
  const Case cases[] = {
      {"kf of layer 1", [](BfStepInput& in) { in.INKF[0] = 12.0f; }},
      {"kf of layer 2", [](BfStepInput& in) { in.INKF[1] = 12.0f; }},
      {"kf of layer 3", [](BfStepInput& in) { in.INKF[2] = 12.0f; }},
      {"maximum infiltration", [](BfStepInput& in) { in.INMAXINF[0] = 60.0f; }},
      {"thickness of layer 1", [](BfStepInput& in) { in.INDICKE[0] = 0.3f; }},
      {"thickness of layer 2", [](BfStepInput& in) { in.INDICKE[1] = 0.7f; }},
      {"thickness of layer 3", [](BfStepInput& in) { in.INDICKE[2] = 1.1f; }},
      {"slope", [](BfStepInput& in) { in.slope = 8.0; }},
      {"interflow factor 1", [](BfStepInput& in) { in.kfint1_factor = 0.5f; }},
      {"interflow factor 2", [](BfStepInput& in) { in.kfint2_factor = 0.5f; }},
      {"kf factor 3", [](BfStepInput& in) { in.kf3_factor = 0.5f; }},
      {"interflow of layer 2 off", [](BfStepInput& in) { in.layer2_interflow = false; }},
      {"calibrated kf of layer 2", [](BfStepInput&) { soil_calibration_state().BF_FAKTOR_KF[1] = 2.0f; }},
      {"thickness factor", [](BfStepInput&) { soil_calibration_state().BF_FAKTOR_DICKE[2] = 1.5f; }},
      {"frozen top layer", [](BfStepInput& in) { in.T = -550.0f; }},
      {"month of a kf pattern", [](BfStepInput& in) {
         soil_calibration_state().BF_FAKTOR_KF1JGG[6] = 2.0;
         in.month = 7;
       }},
  };
  struct Formed {
    BfStepResult r;
    BfMoistureTable bf;
    SoilStepState s;
  };
  const auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
  const auto same = [&](const Formed& a, const Formed& b) {
    bool all = true;
    for (double BfStepResult::*m : {&BfStepResult::surface_excess, &BfStepResult::overflow, &BfStepResult::evaporation,
                                    &BfStepResult::transpiration, &BfStepResult::infiltration,
                                    &BfStepResult::interflow1, &BfStepResult::interflow2, &BfStepResult::percolation})
      all = all && bits(a.r.*m) == bits(b.r.*m);
    for (size_t k = 0; k < 3; ++k) {
      all = all && bits(a.bf[k][0]) == bits(b.bf[k][0]) && bits(a.s.KFEXX[k]) == bits(b.s.KFEXX[k]) &&
            bits(a.s.KFINT[k]) == bits(b.s.KFINT[k]) && bits(a.s.DICKE[k]) == bits(b.s.DICKE[k]) &&
            bits(a.s.BFTMP[k]) == bits(b.s.BFTMP[k]);
    }
    return all;
  };
  // Each step as the catchment's step makes it: the month values formed
  // for it, from the moisture 250 mm/m.
  const auto step = [&](BfStepInput& in) {
    in.month_values = bf_step_month_values(in);
    for (auto& row : bf_) row = {0.0, 250.0};
    Formed f;
    EXPECT_TRUE(BF_STEP(in, f.r));
    f.bf = bf_;
    f.s = soil_step_state();
    return f;
  };
  for (const Case& c : cases) {
    const SoilCalibrationState calibration = soil_calibration_state();
    // 100 mm in the hour against a maximum infiltration of 50 mm/h: the
    // top layer's infiltration follows its function, scaled by the maximum
    // infiltration.
    BfStepInput in = input(3, 250.0);
    in.P = 100.0;
    const Formed before = step(in);
    EXPECT_TRUE(same(before, step(in))) << c.what;  // kept as formed
    c.change(in);
    const Formed kept = step(in);
    soil_step_reset();
    const Formed fresh = step(in);
    EXPECT_TRUE(same(kept, fresh)) << c.what;
    EXPECT_FALSE(same(kept, before)) << c.what;
    soil_calibration_state() = calibration;
  }
}

TEST_F(SoilStep, FunctionsBuiltAnewAreSolvedWithTheirOwnIntervals) {
  // A step, then the layers' functions built anew from a wider pore volume
  // in the same objects: the next step must give what a fresh start with
  // that pore volume gives.
  BfStepInput in = input(3, 330.0);
  in.P = 12.0;
  BfStepResult first, again, fresh;
  ASSERT_TRUE(BF_STEP(in, first));
  in.INGPV.fill(450.0f);
  for (int32_t L = 1; L <= in.NL; ++L) BODSCH_GET(in.BODSCHID[static_cast<size_t>(L - 1)])->ISRECALC = true;
  for (auto& row : bf_) row = {0.0, 330.0};
  ASSERT_TRUE(BF_STEP(in, again));
  const BfMoistureTable rebuilt = bf_;

  soil_step_reset();
  BfStepInput wide = input(3, 330.0);
  wide.P = 12.0;
  wide.INGPV.fill(450.0f);
  ASSERT_TRUE(BF_STEP(wide, fresh));
  EXPECT_EQ(bf_, rebuilt);
  EXPECT_EQ(again.percolation, fresh.percolation);
  EXPECT_EQ(again.infiltration, fresh.infiltration);
}

// Functions built in a later step take that step's soil: the largest node
// of every function is GPV 1.0201 (the tail behind the pore volume) times
// the thickness, and the capillary-rise scale of a lower layer is its
// maximum rise, 3.6 and 7.2 mm/h = 1 and 2 um/s.
TEST_F(SoilStep, FunctionsBuiltLaterTakeTheirOwnSoil) {
  BfStepInput first = input(3, 300.0);
  first.P = 5.0;
  BfStepResult r;
  ASSERT_TRUE(BF_STEP(first, r));
  BfStepInput in = input(3, 300.0);
  in.INGPV = {420.0f, 440.0f, 460.0f, 400.0f, 400.0f, 400.0f};
  in.INMAXKAP = {1.8f, 3.6f, 7.2f, 1.0f, 1.0f, 1.0f};
  in.P = 5.0;
  ASSERT_TRUE(BF_STEP(in, r));
  const double dicke[] = {0.2, 0.8, 1.0};
  const double gpv[] = {420.0, 440.0, 460.0};
  for (size_t k = 0; k < 3; ++k) {
    const BODSCH_RECORD* o = BODSCH_GET(in.BODSCHID[k]);
    ASSERT_NE(o, nullptr);
    // 0.2f and 0.8f differ from 0.2 and 0.8 by less than 3e-8 relative.
    EXPECT_NEAR(o->capacity, gpv[k] * 1000.0 * 1.0201 * dicke[k], 0.05) << k;
  }
  EXPECT_NEAR(BODSCH_GET(in.BODSCHID[1])->SKALY_BASIC[3], 1.0, 1e-6);
  EXPECT_NEAR(BODSCH_GET(in.BODSCHID[2])->SKALY_BASIC[3], 2.0, 1e-6);
}

// The layer objects of two hydrotopes solved in turn give what each gives
// alone: the solver's terms of a layer follow the object it is given.
TEST_F(SoilStep, HydrotopesInTurnGiveWhatEachGivesAlone) {
  const auto other_soil = [](BfStepInput& in) {
    in.INWP.fill(150.0f);
    in.INFK.fill(280.0f);
    in.INGPV.fill(420.0f);
    in.INKF.fill(2.0f);
    in.INMAXINF.fill(20.0f);
  };
  BfStepInput a = input(3, 330.0);
  a.P = 12.0;
  BfStepResult alone_a, alone_b;
  ASSERT_TRUE(BF_STEP(a, alone_a));
  const BfMoistureTable bf_a = bf_;
  BfStepInput b = input(3, 250.0);
  other_soil(b);
  b.P = 12.0;
  ASSERT_TRUE(BF_STEP(b, alone_b));
  const BfMoistureTable bf_b = bf_;

  BfMoistureTable ta{}, tb{};
  ASSERT_NO_FATAL_FAILURE(two_hydrotopes(a, b, ta, tb));
  for (int turn = 0; turn < 2; ++turn) {
    BfStepResult ra, rb;
    ASSERT_TRUE(BF_STEP(a, ra));
    ASSERT_TRUE(BF_STEP(b, rb));
    EXPECT_EQ(ta, bf_a) << turn;
    EXPECT_EQ(tb, bf_b) << turn;
    for (const auto& [x, y] : {std::pair{ra, alone_a}, std::pair{rb, alone_b}}) {
      EXPECT_EQ(x.infiltration, y.infiltration) << turn;
      EXPECT_EQ(x.percolation, y.percolation) << turn;
      EXPECT_EQ(x.interflow1, y.interflow1) << turn;
      EXPECT_EQ(x.evaporation, y.evaporation) << turn;
    }
  }
}

// A hydrotope whose layers are not of the solver's quickest form (the
// objects' layout_direct off, then their layout form too) stepped between
// the steps of one whose layers are: each step gives the bits it gave with
// all layers of the quickest form (the forms agree to the bit), and the
// step's terms view the built layers' axis scales again after each step.
TEST_F(SoilStep, LayersOfAnotherFormInTurnLeaveTheTermsOfTheQuickestForm) {
  BfStepInput a = input(3, 330.0);
  a.P = 12.0;
  BfStepInput b = a;
  b.INKF.fill(2.0f);
  b.INMAXINF.fill(20.0f);
  BfMoistureTable ta{}, tb{};
  ASSERT_NO_FATAL_FAILURE(two_hydrotopes(a, b, ta, tb));
  struct Step {
    BfMoistureTable bf;
    BfStepResult r;
  };
  const auto step = [](const BfStepInput& in, Step& out) {
    ASSERT_TRUE(BF_STEP(in, out.r));
    out.bf = *in.BF;
    const SoilStepState& s = soil_step_state();
    for (size_t k = 0; k < s.terms.size(); ++k) {
      EXPECT_EQ(s.terms[k].BELAX.data(), BF_BUILT_AXIS_SCALES.data()) << k;
      EXPECT_EQ(s.terms[k].BELAX.size(), BF_BUILT_AXIS_SCALES.size()) << k;
    }
  };
  const auto same = [](const Step& x, const Step& y) {
    return std::memcmp(&x.bf, &y.bf, sizeof x.bf) == 0 && std::memcmp(&x.r, &y.r, sizeof x.r) == 0;
  };
  // The first steps build the objects, all of the quickest form.
  Step want_a, want_b;
  step(a, want_a);
  step(b, want_b);
  for (int32_t L = 1; L <= 3; ++L) ASSERT_TRUE(BODSCH_GET(b.BODSCHID[static_cast<size_t>(L - 1)])->layout_direct);
  for (const bool layout_form : {true, false}) {
    for (int32_t L = 1; L <= 3; ++L) {
      BODSCH_RECORD* o = BODSCH_GET(b.BODSCHID[static_cast<size_t>(L - 1)]);
      o->layout_direct = false;
      o->layout_form = layout_form;
    }
    for (int turn = 0; turn < 2; ++turn) {
      Step got_a, got_b;
      step(a, got_a);
      step(b, got_b);
      EXPECT_TRUE(same(got_a, want_a)) << layout_form << " " << turn;
      EXPECT_TRUE(same(got_b, want_b)) << layout_form << " " << turn;
    }
  }
}

// Runs one step with the option and evaporation mode; the end moisture.
struct Outcome {
  BfMoistureTable bf;
  BfStepResult r;
};

TEST_F(SoilStep, MethodsAndEvaporationModes) {
  const auto run = [&](int32_t option, int32_t mode, double P, float coverage = 80.0f) {
    soil_calibration_reset();
    soil_calibration_state().BF_CALC_OPTION = option;
    soil_options().evaporation_mode = mode;
    BfStepInput in = input(3, 300.0);
    in.P = P;
    in.coverage = coverage;
    Outcome o;
    EXPECT_TRUE(BF_STEP(in, o.r));
    o.bf = bf_;
    return o;
  };
  // Without input, option 3 solves every layer explicitly.
  EXPECT_EQ(run(3, 3, 0.0).bf, run(4, 3, 0.0).bf);
  EXPECT_NE(run(0, 3, 0.0).bf[0][0], run(4, 3, 0.0).bf[0][0]);
  // Options outside 0..4 use the solver.
  EXPECT_EQ(run(-1, 3, 6.0).bf, run(0, 3, 6.0).bf);
  EXPECT_EQ(run(7, 3, 6.0).bf, run(0, 3, 6.0).bf);
  // Modes other than 2 and 4 take the potential demand.
  EXPECT_EQ(run(0, 7, 0.0).r.evaporation, run(0, 1, 0.0).r.evaporation);
  EXPECT_GT(run(0, 1, 0.0).r.evaporation, 0.0);
  EXPECT_EQ(run(0, 4, 0.0, 100.0f).r.evaporation, 0.0);
}

TEST_F(SoilStep, RefusesLayersItCannotCompute) {
  const struct {
    int32_t nl;
    float dicke;
  } cases[] = {{6, 0.2f}, {0, 0.2f}, {2, 0.0f}, {2, -1.0f}};
  for (const auto& c : cases) {
    BfStepInput in = input(3, 250.0);
    in.NL = c.nl;
    in.INDICKE[1] = c.dicke;
    BfStepResult r;
    EXPECT_FALSE(BF_STEP(in, r)) << c.nl << " " << c.dicke;
    EXPECT_EQ(bf_[0][0], 0.0);
    const auto log = log_entries();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("ERROR"), std::string::npos);
    EXPECT_NE(log.back().find("K001"), std::string::npos) << log.back();
    EXPECT_NE(log.back().find("hydrotope 7"), std::string::npos) << log.back();
  }
}

TEST_F(SoilStep, DebugSwitchesWriteTheTestRecordsAndTheFunctionTables) {
  BfStepInput in = input(2, 250.0);
  in.AKTDATUM = "01.06.2001 01:00 ";
  in.P = 2.0;
  soil_set_debug_switches(true, true);
  const std::filesystem::path was = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  BfStepResult r;
  EXPECT_TRUE(BF_STEP(in, r));
  EXPECT_TRUE(BF_STEP(in, r));
  FILE_CLOSE(BF_TESTOUT_UNIT);
  std::filesystem::current_path(was);
  const std::string text = test::TempDir::read(dir_.file("TSTBF.TMP"));
  EXPECT_EQ(text.find(" Name"), 0u) << text;
  EXPECT_EQ(text.find(" Name", 1), std::string::npos);  // one heading
  EXPECT_NE(text.find("\n 01.06.2001 01:00 \n K001    7 o_u   1 "), std::string::npos) << text;
  EXPECT_NE(text.find("\n K001    7 o_u   2 "), std::string::npos);
  EXPECT_NE(text.find("\n K001    7 erg   1 "), std::string::npos);
  for (const char* name : {" Infil.FKT", " Exfil.FKT", " Inter.FKT", "KapAuf.FKT", "  Evap.FKT", "Transp.FKT",
                           "Overfl.FKT"}) {
    const std::string table = test::TempDir::read(dir_.file(name));
    // Appended by both calls for both layers.
    EXPECT_NE(table.find("KENSYS EFLID Schicht  WP    FK   GPV   Dicke\n"), std::string::npos) << name;
    EXPECT_NE(table.find("K001   7    2  100.000  300.000  400.000    0.800"), std::string::npos) << name << table;
  }
  // The tables carry the step's scales: the top layer's evaporation ends
  // at the step's demand, max(R, Q) = 0.2 mm in the hour, as -0.2 mm/h
  // (the scale its build gives it, 1 um/s, would print -3.6).
  const std::string evaporation = test::TempDir::read(dir_.file("  Evap.FKT"));
  EXPECT_NE(evaporation.find("  -0.2000000000\n"), std::string::npos) << evaporation;
  EXPECT_EQ(evaporation.find("-3.6000000000"), std::string::npos) << evaporation;
}

}  // namespace
}  // namespace qx
