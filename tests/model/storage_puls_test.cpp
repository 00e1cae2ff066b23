#include "model/storage_puls.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "model_fixture.h"

namespace qx {
namespace {

using test::Fun;
using test::Storage;

class StoragePuls : public test::ModelTest {
 protected:
  bool puls(Storage& s, double S0, float last_inflow, std::span<const float> qinit) {
    return STORAGE_PULS("T001", 10, "", s.dt, s.capacity, S0, last_inflow, qinit, s.load, s.NB, s.VORZZREI, s.nfun(),
                        s.ANZSTZ, s.VORZFUN, s.tables, s.BELA, s.BELAX, s.S_end, s.PROZMIT);
  }
};

constexpr double k = 1.0 / 36000.0;

// The routing of O = k·S by hand: a linear table through the origin gives
// O2 = q·SI with q = k/(2/Δτ + k), SI = 2·S1/Δτ − O1 and S2 = S1 − O2·Δτ.
double by_hand(double S, double tau, int nsub, double& outflow_volume) {
  double O1 = k * S, S1 = S;
  outflow_volume = 0.0;
  for (int i = 0; i < nsub; ++i) {
    const double O2 = (2.0 * S1 / tau - O1) * k / (2.0 / tau + k);
    S1 = S1 - O2 * tau;
    outflow_volume += O2 * tau;
    O1 = O2;
  }
  return S1;
}

TEST_F(StoragePuls, LinearOutflowOverOneAndManySubSteps) {
  const struct {
    int dt, nsub;
  } cases[] = {{3600, 1}, {1800, 1}, {86400, 24}, {5400, 2}};
  for (const auto& c : cases) {
    Storage s({}, {Fun{{0, 0}, {1e6, 1e6 * k}}}, {-1});
    s.dt = c.dt;
    const std::array<float, 1> q{static_cast<float>(k * 10000.0)};
    ASSERT_TRUE(puls(s, 10000.0, 0.0f, q));
    EXPECT_EQ(storage_puls_substeps(c.dt), c.nsub);
    const double tau = static_cast<double>(static_cast<float>(c.dt) / static_cast<float>(c.nsub));
    double out = 0.0;
    // The first sub-step starts from the float start outflow.
    const double want = by_hand(10000.0, tau, c.nsub, out);
    EXPECT_NEAR(s.S_end, want, 1e-3) << c.dt;
    EXPECT_NEAR(s.PROZMIT[0], -out / c.dt, 1e-6) << c.dt;
    if (c.nsub == 1) {
      // One sub-step: outflow k·S·(2 − kΔτ)/(2 + kΔτ).
      const double O = k * 10000.0 * (2.0 - k * tau) / (2.0 + k * tau);
      EXPECT_NEAR(s.S_end, 10000.0 - O * tau, 1e-3);
    }
  }
}

TEST_F(StoragePuls, EmptyingEndsAtTheFloor) {
  // O = k·S with k·Δτ = 3 from a start without outflow: the routed volume
  // S·(2 − kΔτ)/(2 + kΔτ) would be negative.
  Storage s({}, {Fun{{0, 0}, {1000, 3000.0 / 3600.0}}}, {-1});
  const std::array<float, 1> q{0.0f};
  ASSERT_TRUE(puls(s, 100.0, 0.0f, q));
  EXPECT_EQ(s.S_end, STORAGE_EPS6);
  // What left is the storage down to the floor.
  EXPECT_NEAR(-s.PROZMIT[0] * s.dt, 100.0 - STORAGE_EPS6, 1e-6);
}

TEST_F(StoragePuls, MergedAxisIsAscendingOnTheScaledValues) {
  // Function 2's point 10 scaled by 0.5 lies at 5, below function 1's 8.
  Storage s({}, {Fun{{0, 0}, {8, 1}}, Fun{{0, 0}, {10, 1}}}, {-1, -1});
  s.BELAX[1] = 0.5;
  const std::array<float, 2> q{0, 0};
  ASSERT_TRUE(puls(s, 1.0, 0.0f, q));
  const std::span<const double> axis = storage_puls_axis();
  EXPECT_EQ(std::vector<double>(axis.begin(), axis.end()), (std::vector<double>{0, 5, 8}));
  // Points within 1e-6 of each other give one point.
  Storage d({}, {Fun{{0, 0}, {10, 1}}, Fun{{0, 0}, {10 + 5e-7, 1}}}, {-1, -1});
  ASSERT_TRUE(puls(d, 1.0, 0.0f, q));
  EXPECT_EQ(storage_puls_axis().size(), 2u);
}

TEST_F(StoragePuls, TablesAreRebuiltOnlyWhenAnInputChanged) {
  Storage s({}, {Fun{{0, 0}, {1e6, 1e6 * k}}}, {-1});
  const std::array<float, 1> q{0.1f};
  ASSERT_TRUE(puls(s, 100.0, 0.0f, q));
  ASSERT_TRUE(puls(s, 200.0, 0.0f, q));
  EXPECT_EQ(storage_puls_builds(), 1);
  s.BELA[0] = 2.0;
  ASSERT_TRUE(puls(s, 200.0, 0.0f, q));
  EXPECT_EQ(storage_puls_builds(), 2);
  s.funs[0].Y[1] *= 2.0;  // a table changed in place
  ASSERT_TRUE(puls(s, 200.0, 0.0f, q));
  EXPECT_EQ(storage_puls_builds(), 3);
  s.dt = 7200;  // two sub-steps of the same length: nothing to rebuild
  ASSERT_TRUE(puls(s, 200.0, 0.0f, q));
  EXPECT_EQ(storage_puls_builds(), 3);
  s.dt = 1800;
  ASSERT_TRUE(puls(s, 200.0, 0.0f, q));
  EXPECT_EQ(storage_puls_builds(), 4);
  // A function without points: nothing computed.
  s.ANZSTZ[0] = 0;
  s.S_end = -1.0;
  EXPECT_FALSE(puls(s, 200.0, 0.0f, q));
  EXPECT_EQ(s.S_end, -1.0);
}

TEST_F(StoragePuls, InterpolationAndFunctionValuesOutsideTheTable) {
  const std::vector<double> X{10, 20}, Y{1, 3};
  EXPECT_EQ(TAB_INTERPOL_PULS(2, Y, X, 5.0), 0.0);  // -1 extended, floored
  EXPECT_DOUBLE_EQ(TAB_INTERPOL_PULS(2, Y, X, 9.0), 0.8);
  EXPECT_DOUBLE_EQ(TAB_INTERPOL_PULS(2, Y, X, 30.0), 5.0);
  EXPECT_DOUBLE_EQ(TAB_INTERPOL_PULS(2, Y, X, 15.0), 2.0);
  // Below the first point the first segment is extended.
  const std::vector<double> M{0, 0.2};
  EXPECT_DOUBLE_EQ(FUN_VALUE_AT(5.0, -1, 2, X, Y, M, 1.0, 1.0), -(1.0 + (5.0 - 10.0) * 0.2));
  EXPECT_DOUBLE_EQ(FUN_VALUE_AT(25.0, 1, 2, X, Y, M, 1.0, 2.0), 2.0 * (1.0 + 15.0 * 0.2));
  EXPECT_DOUBLE_EQ(FUN_VALUE_AT(-1.0, 1, 2, X, Y, M, 1.0, 2.0), 0.0);
  EXPECT_DOUBLE_EQ(FUN_VALUE_AT(15.0, 1, 2, X, Y, M, 1.0, 0.0), 0.0);
  // Points compared on the scaled axis: (0,0),(10,10),(20,30) with X
  // factor 2 has the segment 0..20 around 15, where the flow is 7.5.
  const std::vector<double> X3{0, 10, 20}, Y3{0, 10, 30}, M3{0, 1, 2};
  EXPECT_DOUBLE_EQ(FUN_VALUE_AT(15.0, 1, 3, X3, Y3, M3, 2.0, 1.0), 7.5);
  int32_t first = 0, second = 0;
  FUN_JUMPINDEX(0, std::vector<double>{0, 5, 5, 9}, 3, first, second);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 3);
  FUN_JUMPINDEX(0, std::vector<double>{0, 5, 6, 9}, 3, first, second);
  EXPECT_EQ(second, 3);  // unchanged
}

TEST_F(StoragePuls, JumpSplitSharesTheRestAmongTheFunctions) {
  // Function 1 flat at 1, functions 2 and 3 jump at 50 to 2 and 5.
  Storage s({}, {Fun{{0, 1}, {100, 1}}, Fun{{0, 0}, {50, 0}, {50, 2}, {100, 2}}, Fun{{0, 0}, {50, 0}, {50, 5}, {100, 5}}},
            {-1, -1, -1});
  std::array<double, 3> vol{0, 0, 0};
  STORAGE_JUMPSPLIT(50.0, 40.0, 0, 3, s.VORZFUN, s.ANZSTZ, s.tables, s.BELA, s.BELAX, 10, 10.0, vol);
  // 10 by the flat function, then 20 (its most: 2·10) and the last 10.
  EXPECT_EQ(vol, (std::array<double, 3>{-10, -20, -10}));
  // A negative rest is shared equally by the jump functions.
  vol = {-4, -4, -4};
  STORAGE_JUMPSPLIT(50.0, -6.0, 0, 3, s.VORZFUN, s.ANZSTZ, s.tables, s.BELA, s.BELAX, 10, 10.0, vol);
  EXPECT_EQ(vol, (std::array<double, 3>{-4, -1, -1}));
  // No time left: only the signs are taken.
  vol = {3, -4, 2};
  STORAGE_JUMPSPLIT(50.0, 40.0, 0, 3, s.VORZFUN, s.ANZSTZ, s.tables, s.BELA, s.BELAX, 10, 0.0, vol);
  EXPECT_EQ(vol, (std::array<double, 3>{-3, -4, -2}));
}

TEST_F(StoragePuls, JumpSplitBeyondTheLastPointUsesTheLastSegment) {
  // Slope 1 through (0,0),(10,10),(20,20), the view exactly 3 points: at 30
  // the flow is 30, over 10 s 300, cut to the 100 to be moved.
  Storage s({}, {Fun{{0, 0}, {10, 10}, {20, 20}}}, {-1});
  std::array<double, 1> vol{0};
  STORAGE_JUMPSPLIT(30.0, 100.0, 0, 1, s.VORZFUN, s.ANZSTZ, s.tables, s.BELA, s.BELAX, 10, 10.0, vol);
  EXPECT_DOUBLE_EQ(vol[0], -100.0);
  // Below the first point the first segment holds: flow 5 at 5 over 10 s.
  Storage b({}, {Fun{{10, 10}, {20, 20}}}, {-1});
  STORAGE_JUMPSPLIT(5.0, 100.0, 0, 1, b.VORZFUN, b.ANZSTZ, b.tables, b.BELA, b.BELAX, 10, 10.0, vol = {0});
  EXPECT_DOUBLE_EQ(vol[0], -50.0);
}

TEST_F(StoragePuls, UnusedVolumeBySignAndCascade) {
  std::array<double, 3> BELA{2, 3, 4};
  std::array<double, 2> zr{1, -1};
  std::array<double, 1> vf{-1}, fw{0.5};
  std::array<double, 2> zp{}, zn{};
  std::array<double, 1> fp{}, fn{};
  double out = 0, net = 0;
  STORAGE_VOLBYSIGN(10.0, 2, 1, BELA, zr, vf, fw, zp, zn, fp, fn, out, net);
  // Rates: +2 in, -3 out, function -1·4·0.5 = -2 out.
  EXPECT_DOUBLE_EQ(out, 50.0);
  EXPECT_DOUBLE_EQ(net, (2.0 - 5.0) * 10.0);
  EXPECT_DOUBLE_EQ(zp[0], 20.0);
  EXPECT_DOUBLE_EQ(zn[1], -30.0);
  EXPECT_DOUBLE_EQ(fn[0], -20.0);
  std::array<float, 2> uf{3, 0};
  EXPECT_EQ(UF_LINEAR_STORAGE_N(0, 0, 1.0f, 2.0f, 1, 0.0f, uf), 2.0f);
  EXPECT_EQ(uf[0], 1e-15f + 2.0f);
}

}  // namespace
}  // namespace qx
