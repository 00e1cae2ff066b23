// The layered reservoir model on numbers worked by hand: the water
// properties and profile searches, the start and layout of the layers, one
// step's heat budget, the advection of the inflow through the top layer,
// the withdrawal levels, the circulation, a repeated pass and a second run.
//
// Water by hand: rho(T) = 1000.6878 - 0.18272194 T [kg/m3],
// c(T) = 4213.2373 - 1.2579534 T [J/(kg K)]. The reservoir is prismatic:
// 10 ha from 100 to 110 mNN, 10^6 m3, so 10^5 m3 per metre.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "hypolimnion_fixture.h"
#include "model/storage_curves.h"
#include "timeseries/date_value.h"

namespace qx {
namespace {

using test::HypoFunction;
using test::HypoRelation;

double rho_h(double t) { return static_cast<double>(1000.6878f) - static_cast<double>(0.18272194f) * t; }
double cp_h(double t) { return static_cast<double>(4213.2373f) - static_cast<double>(1.2579534f) * t; }

class HypolimnionModel : public test::HypolimnionTest {};

TEST(HypolimnionProfile, IsolevelOfTenDegrees) {
  const struct {
    const char* name;
    std::vector<double> t;
    int32_t n;
    double level;
  } cases[] = {
      {"one crossing", {4, 6, 8, 12, 14}, 1, 125.0},
      {"wholly colder: the top", {4, 6, 8}, 1, 120.0},
      {"wholly warmer: the bottom", {12, 14}, 1, 100.0},
      {"constant at 10", {10, 10, 10}, 0, 0.0},
      {"rising through the middle point", {8, 10, 12}, 1, 110.0},
      {"falling after the middle point", {8, 10, 9}, 1, 110.0},
      {"one point at 10", {10}, 0, 0.0},
      {"ending at 10 from below", {8, 10}, 0, 0.0},
      {"ending at 10 from above", {12, 10}, 0, 0.0},
  };
  const std::vector<double> z = {100, 110, 120, 130, 140};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::array<double, 41> levels{};
    const int32_t n = TEMP_HYPO_ISOLEVEL10(static_cast<int32_t>(c.t.size()), c.t, z, levels);
    EXPECT_EQ(n, c.n);
    if (n > 0) {
      EXPECT_DOUBLE_EQ(levels[0], c.level);
    }
  }
}

TEST(HypolimnionProfile, InterpolationAndWaterProperties) {
  const std::vector<double> z = {100, 110}, t = {4, 6};
  EXPECT_EQ(TEMP_HYPO_INTERPOL(110.0, 2, z, t), 6.0);
  EXPECT_EQ(TEMP_HYPO_INTERPOL(90.0, 2, z, t), 4.0);
  EXPECT_EQ(TEMP_HYPO_INTERPOL(120.0, 2, z, t), 6.0);
  EXPECT_DOUBLE_EQ(TEMP_HYPO_INTERPOL(105.0, 2, z, t), 5.0);
  EXPECT_EQ(TEMP_MIXTEMP(0.0, 4.0, 0.0, 8.0), 6.0);
  EXPECT_EQ(TEMP_WMEAN(7.5, 0, {}, {}), 7.5);
  EXPECT_EQ(TEMP_DTEMP(10.0, 5.0e6, 0.0), 0.0);
  EXPECT_DOUBLE_EQ(TEMP_DENSITY(10.0), rho_h(10.0));
  EXPECT_DOUBLE_EQ(TEMP_HEATCAP(10.0), cp_h(10.0));
  // K A dT dt = 2 * 10^5 m2 * 4 K * 3600 s.
  EXPECT_DOUBLE_EQ(TEMP_HEATFLOW(3600, 1, 2.0, 6.0, 10.0, 1e5), 2.88e9);
  EXPECT_DOUBLE_EQ(TEMP_HEATFLOW(3600, 2, 2.0, 6.0, 10.0, 1e5), -2.88e9);
}

// Bottom 100, surface 110, depth 2, Kl 1, Ku 3: L(z) = 1 + 2 (z - 100) / 10.
TEST(HypolimnionProfile, ExchangeCoefficientByMethod) {
  const struct {
    int32_t method;
    double z, Zs, k;
  } cases[] = {
      {1, 109, 110, 1.0}, {2, 109, 110, 3.0}, {3, 109, 110, 2.8}, {4, 109, 110, 2.8}, {5, 109, 110, 3.0},
      {2, 105, 110, 1.0}, {3, 105, 110, 2.0}, {4, 105, 110, 1.0}, {5, 105, 110, 2.0}, {9, 105, 110, 7.0},
      // A column of no height: the lower coefficient.
      {3, 100, 100, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.method) + " at " + std::to_string(c.z));
    EXPECT_DOUBLE_EQ(TEMP_HYPO_KOEFF(c.method, 100.0, c.Zs, 2.0, 1.0, 3.0, c.z, 7.0), c.k);
  }
}

// 12.0 at the top, 4.0 at the bottom, 4 layers: D = 2.0.
TEST_F(HypolimnionModel, StartLaysOutEqualLayersWithALinearProfile) {
  Hypolimnion_Objekt& m = model({.n_layers = 4},
                                {{"G01", 1, 101.0f}, {"G02", 2, 105.0f}, {"G03", 0, 0.0f}},
                                1e6, 100.0f, 4.0, {{"G03", 5}, {"G01", 6}, {"G09", 7}});
  ASSERT_EQ(m.PTRLAM.size(), 5u);
  const double lower[] = {4, 6, 8, 10}, upper[] = {6, 8, 10, 12};
  for (int32_t i = 1; i <= 4; ++i) {
    SCOPED_TRACE(i);
    const Hypolimnion_Lamelle& L = lam(i);
    EXPECT_EQ(L.IPOS, i);
    EXPECT_DOUBLE_EQ(L.R8VOL, 2.5e5);
    EXPECT_NEAR(L.R8HUNTEN, 100.0 + 2.5 * (i - 1), 1e-5);
    EXPECT_NEAR(L.R8HOBEN, 100.0 + 2.5 * i, 1e-5);
    EXPECT_DOUBLE_EQ(L.R8AOBEN, 10.0);
    EXPECT_DOUBLE_EQ(L.R8TUNTEN, lower[i - 1]);
    EXPECT_DOUBLE_EQ(L.R8TMITTE, lower[i - 1] + 1.0);
    EXPECT_DOUBLE_EQ(L.R8TOBEN, upper[i - 1]);
  }
  EXPECT_EQ(lam(0).R8HOBEN, 100.0);
  EXPECT_EQ(lam(0).R8TOBEN, 4.0);
  // G03 and G01 named by relations 1 and 2; G09 by none.
  EXPECT_EQ(m.IKTRIDX[1], 3);
  EXPECT_EQ(m.IKTRIDX[2], 1);
  EXPECT_EQ(m.IKTRIDX[3], 0);
  EXPECT_EQ(log_count("WARNING", "relation of function G09 (control 7) names no function"), 1);
  EXPECT_EQ(m.IAB[2], 2);
  EXPECT_EQ(m.R8FKT_Z[2], 105.0);
  TEMP_HYPO_INFLOW(1, 12.5f, std::vector<float>{4.0f, 8.5f, 1.0f});
  EXPECT_EQ(m.R8QZUAB[0], 12.5);
  EXPECT_EQ(m.R8QZUAB[1], 4.0);
  EXPECT_EQ(m.R8QZUAB[2], 8.5);

  // Equal start temperatures give every layer that temperature.
  m.R8TSTARTOBEN = m.R8TSTARTUNTEN = 7.0;
  ASSERT_TRUE(TEMP_HYPO_STARTTEMP(1));
  for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(lam(i).R8TMITTE, 7.0);
}

// No layers: the bed layer alone answers for the start, the step, the
// outflow and the state values; a profile at exactly 10 degC has no
// level, and the reservoir's own memory (its lowest level) stands.
TEST_F(HypolimnionModel, ModelWithoutLayersKeepsItsBedLayer) {
  Hypolimnion_Objekt& m = model({.n_layers = -3}, {{"QAA", 1, 105.0f}}, 1e6, 100.0f, 10.0);
  EXPECT_EQ(m.NLAM, 0);
  ASSERT_EQ(m.PTRLAM.size(), 1u);
  TemperatureState& st = temperature_state();
  st.slot[K_TVU] = 1;
  st.slot[K_TVO] = 2;
  st.slot[K_VHY] = 0;
  ASSERT_TRUE(pass(0, 2.0f, {2.0f}));
  EXPECT_EQ(m.NPROFIL, 1);
  EXPECT_EQ(sys(1).TAB[0][0], 10.0f);
  EXPECT_EQ(sys(1).QAB[0][0], 2.0f);
  EXPECT_EQ(m.R8VHYPO, 0.0);
  std::array<FixedText<3>, 150> names{};
  EXPECT_EQ(TEMP_HYPO_STATENAMES(1, names), 2);
  EXPECT_EQ(names[0].view(), "TVU");
  EXPECT_EQ(names[1].view(), "TVO");
  std::array<float, 150> values{};
  EXPECT_EQ(TEMP_HYPO_STATEVALUES(1, values), 2);
  EXPECT_EQ(values[0], 10.0f);
  EXPECT_EQ(values[1], 10.0f);
  TEMP_OBJECT& obj = *TEMP_GETOBJ(1);
  obj.NHYP = 1;
  obj.CHYPTYP[0] = "T";
  obj.R4HYPVAL[0] = 10.0f;
  ASSERT_TRUE(TEMP_HYPO_STEPEND(1, 1e6));
  EXPECT_EQ(m.R4HYPHCALC[0], 100.0f);
}

// Two layers of 5 * 10^5 m3 at 6 and 10 degC (start 12/4), bed 4 degC, air
// 20 degC, method 1 with both coefficients 2.0, no circulation, no flows,
// one hour. Layer 1: 6 + (K A (10 - 6) + K A (4 - 6)) dt / (c(6) M1);
// layer 2: 10 + (K A (20 - 10) + K A (T1' - 10)) dt / (c(10) M2), with
// K A dt = 2 * 10^5 * 3600 = 7.2 * 10^8 J/K and Mi = 5 * 10^5 rho(Ti).
TEST_F(HypolimnionModel, HeatBudgetOfOneStep) {
  Hypolimnion_Objekt& m = model({.type = 4, .n_layers = 2, .k_upper = 2.0, .k_lower = 2.0, .method = 1});
  ASSERT_DOUBLE_EQ(lam(1).R8TMITTE, 6.0);
  ASSERT_DOUBLE_EQ(lam(2).R8TMITTE, 10.0);
  ASSERT_TRUE(pass(0, 0.0f));
  const double kadt = 7.2e8;
  const double M1 = 5e5 * rho_h(6.0), M2 = 5e5 * rho_h(10.0);
  const double t1 = 6.0 + kadt * (4.0 - 2.0) / (cp_h(6.0) * M1);
  const double t2 = 10.0 + kadt * (10.0 + t1 - 10.0) / (cp_h(10.0) * M2);
  EXPECT_NEAR(lam(1).R8TMITTE, t1, 1e-12);
  EXPECT_NEAR(lam(2).R8TMITTE, t2, 1e-12);
  EXPECT_NEAR(lam(1).R8TMITTE, 6.000685066, 1e-9);
  EXPECT_NEAR(lam(2).R8TMITTE, 10.002059402, 1e-9);
  // Heat stored = from the air - to the bed + what the inner terms leave
  // (layer 2 sees layer 1's new temperature): 7.2e9 - 1.44e9 + 7.2e8 (T1' - 6).
  const double stored = cp_h(6.0) * M1 * (lam(1).R8TMITTE - 6.0) + cp_h(10.0) * M2 * (lam(2).R8TMITTE - 10.0);
  const double budget = 7.2e9 - 1.44e9 + kadt * (t1 - 6.0);
  EXPECT_NEAR(stored / budget, 1.0, 1e-9);
  EXPECT_NEAR(kadt * (t1 - 6.0), 493247.9, 0.5);
  EXPECT_TRUE(m.pending_report.empty());
}

// 2 m3/s at 20 degC into the top layer and out through outlet 1 at 108.75
// mNN (layer 4's mid level), no exchange: the top layer of 2.5 * 10^5 m3
// from 11 degC takes T' = (rho(11) V 11 + dt Q rho(20) 20) / (rho(11) V +
// dt Q rho(20)); the others keep 5, 7 and 9 degC. The profile crosses
// 10 degC between 9 degC at 106.25 mNN and (9 + T')/2 at 107.5 mNN.
TEST_F(HypolimnionModel, InflowIsCarriedThroughTheTopLayer) {
  Hypolimnion_Objekt& m = model({.type = 4, .n_layers = 4}, {{"QAA", 1, 108.75f}});
  ASSERT_TRUE(pass(0, 2.0f, {2.0f}));
  const double V = 2.5e5, in = 3600.0 * 2.0 * rho_h(20.0);
  const double t = (rho_h(11.0) * V * 11.0 + in * 20.0) / (rho_h(11.0) * V + in);
  EXPECT_NEAR(lam(4).R8TMITTE, t, 1e-12);
  EXPECT_DOUBLE_EQ(lam(4).R8VOL, V);
  for (int32_t i = 1; i <= 3; ++i) EXPECT_EQ(lam(i).R8TMITTE, 3.0 + 2.0 * i);
  EXPECT_EQ(sys(1).QAB[0][0], 2.0f);
  EXPECT_NEAR(sys(1).TAB[0][0], t, 1e-5);
  EXPECT_EQ(sys(1).QAB[0][1], 0.0f);
  EXPECT_EQ(sys(1).TAB[0][1], 4.0f);  // no outflow: the start temperature
  EXPECT_TRUE(sys(1).LTABSET);
  EXPECT_EQ(sys(1).VOL[0], 1e6f);
  EXPECT_NEAR(sys(1).TVOL[0], (5.0 + 7.0 + 9.0 + t) / 4.0, 1e-5);
  const double z = 106.25 + 1.25 / ((9.0 + t) / 2.0 - 9.0);
  // The curve takes the level in single precision (8e-6 m near 107 mNN).
  EXPECT_NEAR(m.R8VHYPO, (z - 100.0) * 1e5, 1.0);

  // The end of the step: the same layers, their temperatures off the
  // profile, and the hypolimnion values.
  TEMP_OBJECT& obj = *TEMP_GETOBJ(1);
  obj.NHYP = 4;
  const char* types[] = {"T", "V", "T", "T"};
  const float values[] = {10.0f, 10.0f, 30.0f, 2.0f};
  for (size_t k = 0; k < 4; ++k) {
    obj.CHYPTYP[k] = types[k];
    obj.R4HYPVAL[k] = values[k];
  }
  ASSERT_TRUE(TEMP_HYPO_STEPEND(1, 1e6));
  EXPECT_NEAR(lam(4).R8TMITTE, t, 1e-9);
  EXPECT_EQ(lam(1).R8TUNTEN, 4.0);
  EXPECT_NEAR(m.R4HYPHCALC[0], z, 1e-4);
  EXPECT_NEAR(m.R4HYPVCALC[1], (z - 100.0) * 1e5, 1.0);
  EXPECT_NEAR(m.R4HYPHCALC[2], 110.0, 1e-4);  // warmer than all: the top
  EXPECT_NEAR(m.R4HYPHCALC[3], 100.0, 1e-4);  // colder than all: the bottom
}

// A step whose end the run did not reach (temperatures switched off in
// between) is not taken for the first pass of the next one: two steps of
// advection from 11 degC.
TEST_F(HypolimnionModel, NextStepIsNoRepeatedPass) {
  model({.type = 4, .n_layers = 4}, {{"QAA", 1, 108.75f}});
  ASSERT_TRUE(pass(0, 2.0f, {2.0f}));
  ASSERT_TRUE(pass(1, 2.0f, {2.0f}));
  const double V = 2.5e5, in = 3600.0 * 2.0 * rho_h(20.0);
  double t = 11.0;
  for (int k = 0; k < 2; ++k) t = (rho_h(t) * V * t + in * 20.0) / (rho_h(t) * V + in);
  EXPECT_NEAR(lam(4).R8TMITTE, t, 1e-12);
}

// The layers that share the inflow by the depth of the upper water body;
// the mid levels lie 1.25, 3.75, 6.25 and 8.75 m below the surface.
TEST_F(HypolimnionModel, InflowLayersByDepth) {
  const struct {
    double depth;
    std::array<double, 4> share;
  } cases[] = {
      {0.0, {0, 0, 0, 1}},    // no depth: the top layer
      {1.0, {0, 0, 0, 1}},    // the top layer already deeper
      {3.0, {0, 0, 0, 1}},    // layer 4 alone within 3 m
      {5.0, {0, 0, 0.5, 0.5}},
      {100.0, {0, 0, 0, 1}},  // every layer within: the top layer alone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    test::fresh_job();
    model({.type = 4, .n_layers = 4, .depth = c.depth});
    ASSERT_TRUE(pass(0, 4.0f));
    for (int32_t i = 1; i <= 4; ++i) EXPECT_DOUBLE_EQ(lam(i).R8QZU, 4.0 * c.share[static_cast<size_t>(i - 1)]);
  }
}

// Functions by their withdrawal level, no inflow, no exchange: 105 mNN
// (layer 3's lower level) withdraws 1 m3/s from layer 3; 99 and 111 mNN lie
// in no layer but count in their outlets at the bottom (4 degC) and surface
// (12 degC) temperatures; water entering at 102 mNN (layer 1) takes its
// relation's control factor (1.0 without controls) as its temperature:
// T1' = (rho(5) V 5 + dt rho(1) 1) / (rho(5) V + dt rho(1)), V = 2.5e5 +
// 3600 m3, and gives nothing to its outlet.
TEST_F(HypolimnionModel, WithdrawalLevels) {
  model({.type = 4, .n_layers = 4},
        {{"QAA", 1, 105.0f}, {"QAB", 2, 99.0f}, {"QAC", 3, 111.0f}, {"QZU", 1, 102.0f}}, 1e6, 100.0f, 4.0,
        {{"QZU", 3}});
  ASSERT_TRUE(pass(0, 0.0f, {1.0f, 0.5f, 0.5f, -1.0f}));
  EXPECT_DOUBLE_EQ(lam(3).R8QAB, 1.0);
  EXPECT_DOUBLE_EQ(lam(3).R8VOL, 2.5e5 - 3600.0);
  EXPECT_DOUBLE_EQ(lam(1).R8VOL, 2.5e5 + 3600.0);
  EXPECT_DOUBLE_EQ(lam(2).R8VOL, 2.5e5);
  EXPECT_DOUBLE_EQ(lam(4).R8VOL, 2.5e5);
  const double V = 2.5e5 + 3600.0, in = 3600.0 * rho_h(1.0);
  EXPECT_NEAR(lam(1).R8TMITTE, (rho_h(5.0) * V * 5.0 + in * 1.0) / (rho_h(5.0) * V + in), 1e-12);
  EXPECT_EQ(sys(1).QAB[0][0], 1.0f);
  EXPECT_EQ(sys(1).QAB[0][1], 0.5f);
  EXPECT_EQ(sys(1).QAB[0][2], 0.5f);
  EXPECT_EQ(sys(1).TAB[0][1], 4.0f);
  EXPECT_EQ(sys(1).TAB[0][2], 11.0f);  // the top layer's 11 degC is the surface's
}

// A surface function (no outlet, "no level" 0 mNN) of a reservoir whose
// layers span 0 mNN (from -5 to 5 mNN) takes part in no layer and no outlet;
// a relation that names no function leaves the inflow's temperature alone.
TEST_F(HypolimnionModel, SurfaceFunctionsAndUnmatchedRelationsDoNothing) {
  model({.type = 4, .n_layers = 4}, {{"NIQ", 0, 0.0f}}, 1e6, -5.0f, 4.0, {{"XYZ", 9}});
  ASSERT_TRUE(pass(0, 0.0f, {3.0f}, 15.0f));
  for (int32_t i = 1; i <= 4; ++i) {
    EXPECT_DOUBLE_EQ(lam(i).R8VOL, 2.5e5);
    EXPECT_EQ(lam(i).R8QAB, 0.0);
  }
  for (size_t k = 0; k < 3; ++k) EXPECT_EQ(sys(1).QAB[0][k], 0.0f);
  EXPECT_EQ(hyp().R8TZUAB[0], 15.0);
}

// The first step of a run initialises the year and mixes layer 1 with the
// bed, the bed counting with layer 1's mass: (5 + 4) / 2. The front moves
// up one layer on each new day only; the first new day is the next step
// (the day's date was cleared with the year).
TEST_F(HypolimnionModel, InitialCirculationMixesOneLayerPerNewDay) {
  model({.type = 3, .n_layers = 4});
  ASSERT_TRUE(pass(0, 0.0f));
  EXPECT_EQ(hyp().pending_report,
            "Hypolimnion-Objekt; T001; Init; 20010101 00:00:00\n"
            "Hypolimnion-Objekt; T001; 20010101 00:00:00; Durchmischung fuer Lamelle   1");
  EXPECT_DOUBLE_EQ(lam(1).R8TMITTE, 4.5);
  EXPECT_EQ(lam(2).R8TMITTE, 7.0);
  EXPECT_EQ(hyp().IZIRK, 1);
  EXPECT_EQ(hyp().IZIRKENDE, 4);
  ASSERT_TRUE(TEMP_HYPO_STEPEND(1, 1e6));
  ASSERT_TRUE(pass(1, 0.0f));
  EXPECT_EQ(hyp().IZIRK, 2);
  EXPECT_EQ(hyp().pending_report,
            "Hypolimnion-Objekt; T001; 20010101 01:00:00; Durchmischung fuer Lamelle   2");
  const double r7 = rho_h(7.0), r45 = rho_h(4.5);
  EXPECT_NEAR(lam(2).R8TMITTE, (r7 * 7.0 + r45 * 4.5) / (r7 + r45), 1e-9);
  ASSERT_TRUE(TEMP_HYPO_STEPEND(1, 1e6));
  // Within the day nothing is mixed.
  const double t3 = lam(3).R8TMITTE;
  ASSERT_TRUE(pass(2, 0.0f));
  EXPECT_EQ(hyp().IZIRK, 2);
  EXPECT_TRUE(hyp().pending_report.empty());
  EXPECT_EQ(lam(3).R8TMITTE, t3);
}

// An autumn circulation detected on 1 December 2001 (day 335): the sixth
// rise of the 30-day mean gradient, 2 K over 2.5 m between the mid levels
// of layers 2 and 3 (7 and 9 degC), a mean of 0.8/30 over the reference 0.
// It runs with one layer more each day until IZIRK passes 366 - 335 = 31.
TEST_F(HypolimnionModel, AutumnCirculationRunsToTheEndOfTheYear) {
  Hypolimnion_Objekt& m = model({.type = 3, .n_layers = 4});
  m.IJAHR = 2001;
  m.LZIRKBEREIT = true;
  m.NTAGE = 40;
  m.NANSTIEG = 5;
  m.R8DATTAG = DATE_JOIN(2001, 11, 30, 0, 0);
  HypoStepDate d{DATE_JOIN(2001, 12, 1, 0, 0), 335, "20011201 00:00:00"};
  ASSERT_TRUE(TEMP_HYPO_CIRCULATION(m, d));
  EXPECT_NEAR(m.R8TGRADIENT[0], 0.8, 1e-12);
  EXPECT_EQ(m.IZIRK, 1);
  EXPECT_EQ(m.IZIRKENDE, 31);
  EXPECT_FALSE(m.LZIRKBEREIT);
  EXPECT_EQ(m.pending_report,
            "Hypolimnion-Objekt; T001; Zirkulation-Init; 20011201 00:00:00\n"
            "Hypolimnion-Objekt; T001; Zirkulation-Start; 20011201 00:00:00");
  for (int32_t day = 2; day <= 31; ++day) {
    d.value = DATE_JOIN(2001, 12, day, 0, 0);
    EXPECT_TRUE(TEMP_HYPO_CIRCULATION(m, d)) << day;
    EXPECT_EQ(m.IZIRK, day);
  }
  d.value = DATE_JOIN(2002, 1, 1, 0, 0);
  EXPECT_FALSE(TEMP_HYPO_CIRCULATION(m, d));
  EXPECT_EQ(m.IZIRK, 0);
  // The next step opens the new year.
  d.value += 1.0;
  EXPECT_TRUE(TEMP_HYPO_CIRCULATION(m, d));
  EXPECT_EQ(m.IJAHR, 2002);
}

// With fewer than four layers there are no gradient layers; with the
// bottom and reference levels equal the day's gradient is 0, not 0/0.
TEST_F(HypolimnionModel, GradientOfAColumnWithoutGradientLayers) {
  Hypolimnion_Objekt& m = model({.type = 3, .n_layers = 2});
  m.WSPMAX = m.WSPMIN;
  m.IJAHR = 2001;
  m.LZIRKBEREIT = true;
  m.R8DATTAG = DATE_JOIN(2001, 8, 31, 0, 0);
  const HypoStepDate d{DATE_JOIN(2001, 9, 1, 0, 0), 244, "20010901 00:00:00"};
  EXPECT_FALSE(TEMP_HYPO_CIRCULATION(m, d));
  EXPECT_EQ(m.NTAGE, 1);
  EXPECT_EQ(m.R8TGRADIENT[0], 0.0);
  EXPECT_EQ(m.R8GRADMITTEL, 0.0);
}

// A repeated pass starts from the model as the step's first pass found it,
// and a second run starts from the start again: a run whose first step
// has two passes (5, then 2 m3/s) gives the layers, outflows, circulation
// and report lines of a run with the one pass of 2 m3/s.
TEST_F(HypolimnionModel, RepeatedPassesAndSecondRunsGiveOne) {
  Hypolimnion_Objekt& m = model({.type = 3, .n_layers = 4, .depth = 3.0, .k_upper = 5.0, .k_lower = 1.0,
                                 .method = 3},
                                {{"QAA", 1, 106.0f}});
  TEMP_OBJECT& obj = *TEMP_GETOBJ(1);
  obj.CDATENSATZ = dir_.file("Sys");
  obj.NUNITRPT = TEMP_REPORT_UNIT;
  TEMP_OPENREPORT(obj, m);
  struct Outcome {
    std::vector<double> t;
    std::array<float, 3> tab;
    int32_t izirk, ijahr;
  };
  auto run = [&](bool twice) {
    if (twice) {
      ASSERT_TRUE(pass(0, 5.0f, {1.0f}, 15.0f));
    }
    ASSERT_TRUE(pass(0, 2.0f, {1.5f}, 15.0f));
    ASSERT_TRUE(TEMP_HYPO_STEPEND(1, 1e6 + 1800.0));
    ASSERT_TRUE(pass(1, 2.0f, {1.5f}, 15.0f));
    ASSERT_TRUE(TEMP_HYPO_STEPEND(1, 1e6 + 3600.0));
  };
  auto outcome = [&] {
    Outcome o{{}, sys(1).TAB[0], m.IZIRK, m.IJAHR};
    for (int32_t i = 0; i <= 4; ++i) o.t.push_back(lam(i).R8TMITTE);
    return o;
  };
  run(true);
  const Outcome first = outcome();
  ASSERT_TRUE(start(1e6));
  run(false);
  const Outcome second = outcome();
  EXPECT_EQ(first.t, second.t);
  EXPECT_EQ(first.tab, second.tab);
  EXPECT_EQ(first.izirk, second.izirk);
  EXPECT_EQ(first.ijahr, second.ijahr);
  unit_flush_file(dir_.file("Sys.HYPO.RPT"));
  const std::string rpt = test::TempDir::read(dir_.file("Sys.HYPO.RPT"));
  const std::string one =
      "Hypolimnion-Objekt; T001; Init; 20010101 00:00:00\n"
      "Hypolimnion-Objekt; T001; 20010101 00:00:00; Durchmischung fuer Lamelle   1\n"
      "Hypolimnion-Objekt; T001; 20010101 01:00:00; Durchmischung fuer Lamelle   2\n";
  EXPECT_EQ(rpt, "Hypolimnion-Report\n" + one + one);
}

// More than 20 functions: the start fails with an error and so does every step.
TEST_F(HypolimnionModel, MoreThanTwentyFunctionsFailTheStart) {
  std::vector<HypoFunction> f(21, {"QAA", 1, 105.0f});
  model({.n_layers = 2}, f);
  EXPECT_TRUE(hyp().start_failed);
  EXPECT_EQ(log_count("ERROR", "has 21 functions"), 1);
  EXPECT_FALSE(pass(0, 1.0f));
}

}  // namespace
}  // namespace qx
