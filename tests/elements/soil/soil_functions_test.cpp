// Soil-water functions of a layer and the solution of one layer over a step.
#include "elements/soil/soil_functions.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "elements/soil/soil_calibration.h"
#include "model/table_interpolation.h"
#include "elements/soil/soil_fixture.h"

namespace qx {
namespace {

// WP 100, FK 300, GPV 400 mm/m as um per m.
constexpr double kWp = 100000.0, kFk = 300000.0, kGpv = 400000.0;

class SoilFunctions : public test::SoilTest {
 protected:
  BfLayerFunctionInput layer(int32_t L, double ptaw = 0.0) {
    BfLayerFunctionInput in;
    in.layer = L;
    in.kind = 1;
    in.dicke = 0.5;
    in.wp = kWp;
    in.fk = kFk;
    in.gpv = kGpv;
    in.ptaw = ptaw;
    in.maxinf = 10.0;
    in.kfexx = 2.0;
    in.kfint = 1.0;
    in.maxkap = 0.5;
    return in;
  }
  BODSCH_RECORD o_;
};

TEST_F(SoilFunctions, DefaultPercolationPointsOfClassOne) {
  // S = WP + 0.4 (FK - WP) = 180000, E = GPV / 1.01 = 396039.6077,
  // d = (E - S) / 5 = 43207.9213; all times the thickness 0.5.
  std::array<double, BF_NSTZ_MAX> X{};
  ASSERT_EQ(BF_FKT_XNODES(1, 2, 0.5, kWp, kFk, kGpv, 1.0, X), 9);
  const double want[] = {0.0, 90000.0006, 111603.9612, 133207.9219, 154811.8825,
                         198019.8038, 200000.0, 202000.0, 204020.0};
  for (size_t i = 0; i < 9; ++i) EXPECT_NEAR(X[i], want[i], 1e-3) << i;
  std::array<double, BF_NSTZ_MAX> Y{};
  double scale = 0.0;
  ASSERT_EQ(BF_FKT_YNODES(1, false, false, 1, 2, 3, 10.0, 2.0, 1.0, 0.5, 9, X, Y, scale), 9);
  EXPECT_EQ(Y[0], 0.0);
  EXPECT_EQ(Y[1], 0.0);
  for (size_t i = 5; i < 9; ++i) EXPECT_DOUBLE_EQ(Y[i], 1.0) << i;
  // r = 1/5 at the third point: sqrt(0.2) (1 - (1 - 0.2^1.25)^0.8)^2.
  EXPECT_NEAR(Y[2], 0.4472136 * 0.0117749, 1e-6);  // 0.0052659
  EXPECT_EQ(scale, 2.0);
}

TEST_F(SoilFunctions, EndNotAboveStartGetsRoomAboveIt) {
  SoilCalibrationState& c = soil_calibration_state();
  // Percolation of class 1 ending at 0.4 (equal to the start) or 0.2 of
  // the usable field capacity: E = S + 1.05 um/m.
  for (double endex : {0.4, 0.2}) {
    c.BF_FKT_ENDEX[0][1] = static_cast<double>(static_cast<float>(endex));
    c.BF_FKT_ENDEBEZUG[0][1] = 3;
    std::array<double, BF_NSTZ_MAX> X{};
    ASSERT_EQ(BF_FKT_XNODES(1, 2, 2.0, kWp, kFk, kGpv, 1.0, X), 9) << endex;
    EXPECT_NEAR(X[5] - X[1], 2.0 * 1.0499999523162842, 1e-9) << endex;
    EXPECT_NEAR(X[2] - X[1], 2.0 * 1.0499999523162842 / 5.0, 1e-9) << endex;
    EXPECT_TRUE(bf_build_layer_functions(o_, layer(1)));
    const auto& x = o_.tables().X[1];
    for (int32_t i = 1; i < o_.NSTZ[1]; ++i) EXPECT_GT(x[static_cast<size_t>(i)], x[static_cast<size_t>(i - 1)]);
  }
  // A start above the pore volume leaves no room: the build fails.
  c.BF_FKT_STARTX[0][2] = 2.0;
  c.BF_FKT_STARTBEZUG[0][2] = 4;
  EXPECT_FALSE(bf_build_layer_functions(o_, layer(1)));
  const auto log = log_entries();
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log.back().find("ERROR"), std::string::npos) << log.back();
  EXPECT_NE(log.back().find("Inter"), std::string::npos) << log.back();
  EXPECT_NE(log.back().find("class 1"), std::string::npos) << log.back();
}

TEST_F(SoilFunctions, TranspirationEndOfLayerTwoFollowsTheDepletionFraction) {
  // E = (FK - WP) c + WP, c = min(1, max(0.05, 1 - p)), times 0.5 m.
  const struct {
    double p, end;
  } cases[] = {{0.97, (0.05 * 200000.0 + kWp) * 0.5}, {0.0, kFk * 0.5}, {0.5, (0.5 * 200000.0 + kWp) * 0.5}};
  for (const auto& c : cases) {
    ASSERT_TRUE(bf_build_layer_functions(o_, layer(2, c.p)));
    EXPECT_NEAR(o_.tables().X[5][5], c.end, 1e-6) << c.p;
    // Transpiration rises from 0.17 to 1 at E; only layer 2 transpires.
    EXPECT_NEAR(o_.tables().Y[5][5], 1.0, 1e-6);
    EXPECT_EQ(o_.SKALY_BASIC[5], 1.0);
  }
  // Below layer 1 the infiltration is the exchange with the layer above.
  EXPECT_EQ(o_.NSTZ[0], 5);
  EXPECT_NEAR(o_.tables().X[0][1], 0.0005, 1e-12);
}

TEST_F(SoilFunctions, OverflowStartsAtThePoreVolume) {
  ASSERT_TRUE(bf_build_layer_functions(o_, layer(1)));
  const auto rate = [&](double v) {
    return TAB_INTERPOL_R8(o_.NSTZ[6], o_.tables().Y[6], o_.tables().X[6], v) * o_.SKALY_CALC[7];
  };
  EXPECT_EQ(rate(0.99 * kGpv * 0.5), 0.0);
  EXPECT_EQ(rate(kGpv * 0.5), 0.0);
  EXPECT_NEAR(rate(1.0201 * kGpv * 0.5), 51.3, 1e-5);
  EXPECT_NEAR(o_.capacity, 1.0201 * kGpv * 0.5, 1e-9);
}

TEST_F(SoilFunctions, ExplicitOverflowKeepsTheBalance) {
  ASSERT_TRUE(bf_build_layer_functions(o_, layer(1)));
  o_.SKALY_CALC[0] = 200.0;  // [um/s] far more than the layer can take in an hour
  BfRates proz{};
  double end = 0.0;
  const double start = 0.9 * kGpv * 0.5;
  BF_SOLVE_EXPLICIT(3600, o_, start, end, proz);
  EXPECT_EQ(end, o_.capacity);
  EXPECT_GT(proz[6], 0.0);
  double sum = o_.SKALY_CALC[0];
  for (size_t f = 0; f < 6; ++f) sum += proz[f];
  EXPECT_NEAR(end - start, 3600.0 * (sum - proz[6]), 1e-6);
  // Below the limit nothing overflows and the storage changes by the rates.
  o_.SKALY_CALC[0] = 0.0;
  BF_SOLVE_EXPLICIT(3600, o_, start, end, proz);
  EXPECT_EQ(proz[6], 0.0);
  sum = 0.0;
  for (size_t f = 0; f < 6; ++f) sum += proz[f];
  EXPECT_NEAR(end - start, 3600.0 * sum, 1e-6);
}

TEST_F(SoilFunctions, SolverBalancesTheLayer) {
  ASSERT_TRUE(bf_build_layer_functions(o_, layer(1)));
  o_.SKALY_CALC[0] = 5.0;
  o_.SKALY_CALC[2] = 2.0;
  BfRates proz{};
  const double start = 0.7 * kGpv * 0.5;
  double end = -1.0;
  ASSERT_TRUE(BF_SOLVE_STORAGE("K001", "", 3600, o_, start, end, proz));
  double sum = o_.SKALY_CALC[0];
  for (double r : proz) sum += r;
  EXPECT_NEAR(end - start, 3600.0 * sum, 1e-6);
  EXPECT_LT(proz[1], 0.0);  // percolation leaves the layer
}

TEST_F(SoilFunctions, TheLayoutMadeWithTheFunctionsGivesTheSolversBits) {
  const auto bits = [](double v) {
    uint64_t u = 0;
    std::memcpy(&u, &v, sizeof u);
    return u;
  };
  for (const int32_t L : {1, 2, 3}) {
    ASSERT_TRUE(bf_build_layer_functions(o_, layer(L, 0.4)));
    ASSERT_NE(o_.layout, nullptr) << L;
    ASSERT_EQ(o_.layout->nfun, BF_NFKT) << L;
    const StorageTables tables = bf_layer_tables(o_);
    StorageTerms with = bf_layer_terms(o_, tables), without = with;
    ASSERT_EQ(with.layout, o_.layout.get());
    EXPECT_TRUE(o_.layout_form) << L;
    without.layout = nullptr;
    // The time step's form: call and results kept from one solve to the
    // next, the layout form without the per-call checks.
    StorageStep call = BF_LAYER_STEP;
    call.KENSYS = "K001";
    call.dt = 3600;
    BfRates kept{};
    StorageResults results{.PROZMIT = kept, .sums = false};
    // From the wilting point to above the pore volume, with inflows from
    // none to heavy rain [um/s].
    for (const double fill : {0.0, 0.2, 0.5, 0.75, 0.9, 1.0, 1.02}) {
      for (const double inflow : {0.0, 0.5, 3.0, 20.0}) {
        o_.SKALY_CALC[0] = inflow;
        o_.SKALY_CALC[5] = 0.03;
        const double start = fill * kGpv * 0.5;
        double end_a = start, end_b = start;
        BfRates a{}, b{};
        const bool ok_a = bf_solve_layer("K001", "", 3600, o_, with, start, end_a, a);
        const bool ok_b = bf_solve_layer("K001", "", 3600, o_, without, start, end_b, b);
        double end_c = start;
        const bool ok_c = bf_solve_layer(call, with, results, o_, end_c);
        const std::string at = "layer " + std::to_string(L) + " fill " + std::to_string(fill) + " inflow " +
                               std::to_string(inflow);
        ASSERT_EQ(ok_a, ok_b) << at;
        EXPECT_EQ(bits(end_a), bits(end_b)) << at;
        for (size_t f = 0; f < a.size(); ++f) EXPECT_EQ(bits(a[f]), bits(b[f])) << at << " function " << f + 1;
        ASSERT_EQ(ok_c, ok_b) << at;
        EXPECT_EQ(bits(end_c), bits(end_b)) << at;
        for (size_t f = 0; f < a.size(); ++f) EXPECT_EQ(bits(kept[f]), bits(b[f])) << at << " function " << f + 1;
      }
    }
  }
  // Layers with the same points share one layout; other points, another.
  BODSCH_RECORD same, thicker;
  ASSERT_TRUE(bf_build_layer_functions(o_, layer(1)));
  ASSERT_TRUE(bf_build_layer_functions(same, layer(1)));
  BfLayerFunctionInput deeper = layer(1);
  deeper.dicke = 0.8;
  ASSERT_TRUE(bf_build_layer_functions(thicker, deeper));
  EXPECT_EQ(o_.layout, same.layout);
  EXPECT_NE(o_.layout, thicker.layout);
  // The layout holds the values of the tables: a layer of the same points
  // and other rates has its own.
  BODSCH_RECORD quicker;
  BfLayerFunctionInput faster = layer(1);
  faster.kfexx *= 2.0;
  ASSERT_TRUE(bf_build_layer_functions(quicker, faster));
  ASSERT_NE(quicker.layout, nullptr);
  EXPECT_EQ(quicker.layout->points, o_.layout->points);
  EXPECT_NE(quicker.layout, o_.layout);
  EXPECT_EQ(o_.layout->values.size(), o_.layout->entries.size());
  // A build that fails leaves no layout, and the time step then takes the
  // solver's checked call.
  BfLayerFunctionInput bad = layer(1);
  bad.gpv = bad.wp;
  ASSERT_TRUE(o_.layout_form);
  EXPECT_FALSE(bf_build_layer_functions(o_, bad));
  EXPECT_EQ(o_.layout, nullptr);
  EXPECT_FALSE(o_.layout_form);
  EXPECT_EQ(bf_layer_terms(o_, bf_layer_tables(o_)).layout, nullptr);
}

// Layers with the same functions read one set of tables; functions built
// anew get another set and leave the shared one as every other layer
// reads it, also after a failed build and after the module's reset.
TEST_F(SoilFunctions, LayersShareTheirTablesAndARebuildNeverWritesASharedSet) {
  BODSCH_RECORD other;
  ASSERT_TRUE(bf_build_layer_functions(o_, layer(1)));
  ASSERT_TRUE(bf_build_layer_functions(other, layer(1)));
  ASSERT_NE(o_.functions, nullptr);
  EXPECT_EQ(o_.functions, other.functions);
  EXPECT_EQ(o_.layout, o_.functions->layout);
  const BfFunctionTables before = o_.tables();
  const auto unchanged = [&] {
    const BfFunctionTables& now = o_.tables();
    return std::memcmp(now.X.data(), before.X.data(), sizeof before.X) == 0 &&
           std::memcmp(now.Y.data(), before.Y.data(), sizeof before.Y) == 0 &&
           std::memcmp(now.M.data(), before.M.data(), sizeof before.M) == 0;
  };
  BfLayerFunctionInput deeper = layer(1);
  deeper.dicke = 0.8;
  ASSERT_TRUE(bf_build_layer_functions(other, deeper));
  EXPECT_NE(other.functions, o_.functions);
  // The percolation's last point: 1.0201 times the pore volume times the
  // thickness, 400,000 x 1.0201 x 0.8 = 326,432 um.
  EXPECT_DOUBLE_EQ(other.tables().X[1][static_cast<size_t>(other.NSTZ[1] - 1)], 326432.0);
  EXPECT_TRUE(unchanged());
  BfLayerFunctionInput bad = layer(1);
  bad.gpv = bad.wp;
  EXPECT_FALSE(bf_build_layer_functions(other, bad));
  EXPECT_NE(other.functions, o_.functions);
  EXPECT_TRUE(unchanged());
  // Built again from the first input, the layer finds the first set.
  ASSERT_TRUE(bf_build_layer_functions(other, layer(1)));
  EXPECT_EQ(other.functions, o_.functions);
  // The reset forgets the sets; the layers keep theirs, and a new build
  // makes an equal set of its own.
  soil_reset();
  EXPECT_TRUE(unchanged());
  ASSERT_TRUE(bf_build_layer_functions(other, layer(1)));
  EXPECT_NE(other.functions, o_.functions);
  EXPECT_EQ(std::memcmp(other.tables().X.data(), before.X.data(), sizeof before.X), 0);
  EXPECT_EQ(std::memcmp(other.tables().M.data(), before.M.data(), sizeof before.M), 0);
}

}  // namespace
}  // namespace qx
