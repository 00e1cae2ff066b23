#include "model/table_interpolation.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace qx {
namespace {

// Every precision on one table: the values are exact in single precision.
void expect_all(const std::vector<double>& xs, const std::vector<double>& ys, double x, double want, double tol) {
  const int32_t n = static_cast<int32_t>(xs.size());
  std::vector<float> xf(xs.begin(), xs.end()), yf(ys.begin(), ys.end());
  EXPECT_NEAR(TAB_INTERPOL_R8(n, ys, xs, x), want, tol) << "R8 at " << x;
  EXPECT_NEAR(TAB_INTERPOL_R4(n, yf, xf, static_cast<float>(x)), want, tol) << "R4 at " << x;
  EXPECT_NEAR(TAB_INTERPOL_R4R8(n, yf, xs, x), want, tol) << "R4R8 at " << x;
  EXPECT_NEAR(TAB_INTERPOL_R8R4(n, ys, xf, static_cast<float>(x)), want, tol) << "R8R4 at " << x;
}

TEST(TableInterpolation, InsideAtPointsAndBothExtensions) {
  const struct {
    std::vector<double> X, Y;
    double x, y;
  } cases[] = {
      {{0, 10, 20}, {0, 100, 150}, 5, 50},   {{0, 10, 20}, {0, 100, 150}, 10, 100},
      {{0, 10, 20}, {0, 100, 150}, 20, 150}, {{0, 10, 20}, {0, 100, 150}, 30, 200},
      {{0, 10, 20}, {0, 100, 150}, -1, 0},   // -10 extended, floored
      {{1, 2}, {1, 3}, 0.6, 0.2},            // extended, above the floor
      {{1, 2}, {1, 3}, 0.5, 0},              // exactly 0 before the floor
      {{1, 2}, {1, 3}, 0.4, 0},              // -0.2 floored
      {{0, 10, 10, 20}, {0, 5, 8, 8}, 10, 8},  // a vertical step takes the later point
      {{0, 10, 10, 20}, {0, 5, 8, 8}, 9, 4.5}, {{0, 10, 10, 20}, {0, 5, 8, 8}, 15, 8},
      {{0, 10}, {10, 5}, 30, -5},  // no floor above the table
  };
  for (const auto& c : cases) expect_all(c.X, c.Y, c.x, c.y, 1e-6);
}

TEST(TableInterpolation, EndSegmentsOfZeroWidthGiveTheEndValue) {
  // First two and last two abscissae equal: no division by zero.
  expect_all({5, 5, 10}, {1, 3, 4}, 2, 1, 0);
  expect_all({0, 10, 10}, {0, 5, 8}, 12, 8, 0);
}

TEST(TableInterpolation, SlopesAtTheUpperPointAndZeroOverZeroWidth) {
  std::array<double, 3> M{-7, -7, -7};
  EXPECT_TRUE(FUN_SLOPES(1, std::vector<double>{1}, std::vector<double>{2}, M));
  EXPECT_EQ(M[0], 0.0);
  EXPECT_EQ(M[1], -7.0);  // n = 1 writes M(1) only
  EXPECT_TRUE(FUN_SLOPES(3, std::vector<double>{0, 2, 4}, std::vector<double>{0, 4, 2}, M));
  EXPECT_EQ(M, (std::array<double, 3>{0, 2, -1}));
  EXPECT_TRUE(FUN_SLOPES(3, std::vector<double>{0, 2, 2}, std::vector<double>{0, 4, 6}, M));
  EXPECT_EQ(M, (std::array<double, 3>{0, 2, 0}));
}

TEST(TableInterpolation, FunctionValuesOnTheScaledAxis) {
  // (0,0),(10,10) with an X factor of 2 is evaluated at x/2 of its stored
  // values: at 10 it gives 5, times value factor 3 and N = 60 s.
  std::vector<double> X{0, 10}, Y{0, 10}, M{0, 1}, X2{0, 100}, Y2{4, 4}, M2{0, 0};
  StorageTables t;
  t.set(1, X, Y, M);
  t.set(2, X2, Y2, M2);
  std::array<int32_t, 2> n{2, 2};
  std::array<double, 3> BELA{9, 3, 1}, BELAX{1, 2, 1};
  std::array<double, 2> vol{};
  STORAGE_FUNVALUES(60, 10.0, 1, 2, n, t, BELA, BELAX, vol);
  EXPECT_DOUBLE_EQ(vol[0], 5.0 * 3.0 * 60.0);
  EXPECT_DOUBLE_EQ(vol[1], 4.0 * 60.0);
  // A count beyond the view gives 0 instead of reading past it.
  n[0] = 3;
  STORAGE_FUNVALUES(60, 10.0, 1, 2, n, t, BELA, BELAX, vol);
  EXPECT_EQ(vol[0], 0.0);
}

TEST(LinearStorage, StepAgainstItsClosedForm) {
  // k = 1/3600 per second, DT one hour: e = exp(-1).
  const double e = std::exp(-1.0);
  const double S1 = 7200.0 * (1.0 - e) + 10.0 * e;  // Q/k (1 - e) + S e
  const double out = 2.0 + (1.0 - e) * (S1 - 7200.0) / 3600.0;
  float Sf = 0.0f;
  double Sd = 0.0;
  EXPECT_NEAR(LINRES_STEP(3600.0f, 1.0f, 10.0f, Sf, 2.0f), out, 1e-5);
  EXPECT_NEAR(Sf, S1, 1e-3);
  EXPECT_NEAR(LINRES_STEP_R8(3600.0f, 1.0f, 10.0, Sd, 2.0f), out, 1e-5);
  EXPECT_NEAR(Sd, S1, 1e-3);
}

TEST(LinearStorage, GuardsAndFloors) {
  float S = 42.0f;
  EXPECT_EQ(LINRES_STEP(3600.0f, 0.0f, 10.0f, S, 2.0f), 0.0f);
  EXPECT_EQ(LINRES_STEP(0.0f, 1.0f, 10.0f, S, 2.0f), 0.0f);
  EXPECT_EQ(S, 42.0f);  // untouched
  LINRES_STEP(3600.0f, 1.0f, 0.0f, S, 0.0f);
  EXPECT_EQ(S, 1e-6f);
  // Without an area the discharge is the depth: T = 1 h, K = 2 h.
  const double c = 2.0 * (1.0 - std::exp(-0.5));
  EXPECT_NEAR(LINRES_INFLOW(1.0f, 0.0f, 3.0f, 2.0f), 3.0 / c, 1e-5);
  // 1 m3/s over 1 h on 100 ha is 3.6 mm.
  EXPECT_NEAR(LINRES_INFLOW(1.0f, 100.0f, 1.0f, 2.0f), 3.6 / c, 1e-5);
  EXPECT_EQ(LINRES_INFLOW(1.0f, 0.0f, 3.0f, 0.0f), 0.0f);
  EXPECT_NEAR(LINRES_OUTFLOW(1.0f, 5.0f, 2.0f), 5.0, 1e-5);
}

TEST(LinearStorage, CascadeWithoutRetentionPassesTheInflow) {
  CascadeOutflows uf;
  uf.before = {3, 0, 0, 0, 0};
  EXPECT_EQ(UF_LINEAR_STORAGE(1.0f, 2.0f, 1, 0.0f, uf), 2.0f);
  EXPECT_EQ(uf.now[0], 1e-15f + 2.0f);
  // Two reservoirs of K = DT: c = 1 - e^-1 with e = e^-1.
  uf.before = {1, 2, 0, 0, 0};
  const double e = std::exp(-1.0), c = 1.0 - e;
  const double o1 = 1.0 * c + (1.0 - c) * 4.0, o2 = 2.0 * c + (1.0 - c) * o1;
  EXPECT_NEAR(UF_LINEAR_STORAGE(1.0f, 4.0f, 2, 1.0f, uf), o2, 1e-5);
  EXPECT_NEAR(uf.now[1], 2.0 * e + (1.0 - e) * o1, 1e-5);
  // A reservoir 200 times quicker than the step: e^-200 is 0 in single
  // precision, c = K/DT = 0.005, the outflow 3·0.005 + 0.995·2 = 2.005.
  uf.before = {3, 0, 0, 0, 0};
  EXPECT_FLOAT_EQ(UF_LINEAR_STORAGE(1.0f, 2.0f, 1, 0.005f, uf), 2.005f);
  EXPECT_EQ(uf.now[0], 1e-15f + 2.0f);
}

}  // namespace
}  // namespace qx
