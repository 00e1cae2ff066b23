#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/missing_values.h"
#include "core/result_codes.h"
#include "stats/stat_regression.h"
#include "timeseries/date_value.h"

namespace qx {
namespace {

constexpr double kMissReg = MISSING_VALUE_WIDE;

struct PairFit {
  std::vector<DATE_VALUE> dates;
  std::vector<double> xout, yout;
  std::vector<float> residuals;
  double mean_x = 0, mean_y = 0, r = 0, a = 0, b = 0, rmean = 0, rstd = 0, rvar = 0, rskew = 0;
  bool flag = false;
  int32_t rc = -1;
};

// Daily stamps from 1 January 2001.
std::vector<DATE_VALUE> reg_days(size_t n) {
  std::vector<DATE_VALUE> d;
  for (size_t i = 0; i < n; ++i) d.push_back(DATE_JOIN(2001, 1, 1, 0, 0) + 24.0 * static_cast<double>(i));
  return d;
}

PairFit pair_xy(int16_t model, const std::vector<double>& x, const std::vector<double>& y, int32_t lag = 0,
                double lower = kMissReg, double upper = kMissReg, bool shift = false, double X0 = 0, double Y0 = 0) {
  PairFit f;
  const size_t n = x.size();
  f.dates.assign(n, 0);
  f.xout.assign(n, 0);
  f.yout.assign(n, 0);
  f.residuals.assign(n, -1.0f);
  f.rc = TSALGO_PAIR_XY(model, 0, true, lower, upper, shift, X0, Y0, lag, static_cast<int32_t>(n), reg_days(n), x, y,
                        f.dates, f.xout, f.yout, f.mean_x, f.mean_y, f.r, f.a, f.b, f.rmean, f.rstd, f.rvar, f.rskew,
                        f.flag, f.residuals);
  return f;
}

TEST(StatRegression, LinearPairs) {
  // y = 1 + 2x exactly.
  PairFit f = pair_xy(0, {1, 2, 3, 4}, {3, 5, 7, 9});
  ASSERT_EQ(f.rc, 4);
  EXPECT_NEAR(f.r, 1.0, 1e-12);
  EXPECT_NEAR(f.b, 2.0, 1e-12);
  EXPECT_NEAR(f.a, 1.0, 1e-12);
  EXPECT_FALSE(f.flag);
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(f.residuals[i], 0.0f, 1e-6);
  EXPECT_NEAR(f.rmean, 0.0, 1e-12);
  EXPECT_EQ(f.rskew, kMissReg);  // s = 0
  // Lag 1: pairs (1, 5), (2, 7), (3, 9), y = 3 + 2x; the residuals belong to
  // those three pairs, so the flag stays clear.
  f = pair_xy(0, {1, 2, 3, 4}, {3, 5, 7, 9}, 1);
  ASSERT_EQ(f.rc, 3);
  EXPECT_NEAR(f.b, 2.0, 1e-12);
  EXPECT_NEAR(f.a, 3.0, 1e-12);
  EXPECT_FALSE(f.flag);
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(f.residuals[i], 0.0f, 1e-6);
  EXPECT_EQ(f.residuals[3], -1.0f);
}

TEST(StatRegression, PowerAndExponentialModels) {
  // y = 2 x^2: log10 y = log10 2 + 2 log10 x.
  PairFit f = pair_xy(2, {1, 2, 3, 4}, {2, 8, 18, 32});
  ASSERT_EQ(f.rc, 4);
  EXPECT_NEAR(f.b, 2.0, 1e-12);
  EXPECT_NEAR(f.a, 2.0, 1e-12);
  EXPECT_NEAR(f.residuals[3], 0.0f, 1e-4);
  // y = 3 e^(0.5 x); y = 0 is outside the model's domain.
  std::vector<double> y;
  for (double x : {0.0, 1.0, 2.0}) y.push_back(3.0 * std::exp(0.5 * x));
  y.push_back(0.0);
  f = pair_xy(1, {0, 1, 2, 3}, y);
  ASSERT_EQ(f.rc, 3);
  EXPECT_NEAR(f.b, 0.5, 1e-12);
  EXPECT_NEAR(f.a, 3.0, 1e-12);
}

TEST(StatRegression, ShiftedPairsResidualsInUnitsOfY) {
  // y = 1 + 2x, shifted by X0 = 1, Y0 = 10: the fit of y - 10 on x - 1 is
  // b = 2, a = -7; the residuals turned back to y are 0.
  PairFit f = pair_xy(0, {1, 2, 3, 4}, {3, 5, 7, 9}, 0, kMissReg, kMissReg, true, 1, 10);
  ASSERT_EQ(f.rc, 4);
  EXPECT_NEAR(f.b, 2.0, 1e-12);
  EXPECT_NEAR(f.a, -7.0, 1e-12);
  EXPECT_NEAR(f.mean_x, 2.5, 1e-12);
  EXPECT_NEAR(f.mean_y, 6.0, 1e-12);
  EXPECT_DOUBLE_EQ(f.xout[0], 0.0);
  EXPECT_DOUBLE_EQ(f.yout[0], -7.0);
  EXPECT_FALSE(f.flag);
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(f.residuals[i], 0.0f, 1e-6);
}

TEST(StatRegression, MissingValuesAndDegenerateSeries) {
  // A missing X or Y leaves the pair out instead of entering as 0.
  PairFit f = pair_xy(0, {1, kMissReg, 3, 4, 5}, {3, 5, 7, kMissReg, 11});
  ASSERT_EQ(f.rc, 3);
  EXPECT_NEAR(f.b, 2.0, 1e-12);
  EXPECT_NEAR(f.a, 1.0, 1e-12);
  // Constant X: r 1, b missing, a the last x; residuals cannot be formed.
  f = pair_xy(0, {2, 2, 2}, {1, 2, 3});
  ASSERT_EQ(f.rc, 3);
  EXPECT_EQ(f.r, 1.0);
  EXPECT_EQ(f.b, kMissReg);
  EXPECT_EQ(f.a, 2.0);
  EXPECT_TRUE(f.flag);
  // Residuals of a known fit by the separate operation.
  std::vector<float> res(3);
  double m = 0, s = 0, v = 0, g = 0;
  const std::vector<double> x = {1, 2, 3}, y = {2, 5, 6};
  // e = y - (1 + 2x) = -1, 0, -1: mean -2/3, s^2 = (2 - 4/3)/2 = 1/3.
  ASSERT_EQ(TSALGO_RESIDUALS(0, 0, kMissReg, kMissReg, 3, reg_days(3), x, y, 1, 2, m, s, v, g, res), 3);
  EXPECT_NEAR(m, -2.0 / 3, 1e-12);
  EXPECT_NEAR(v, 1.0 / 3, 1e-12);
  EXPECT_EQ(res, (std::vector<float>{-1, 0, -1}));
}

TEST(StatRegression, RefusedArguments) {
  EXPECT_EQ(pair_xy(0, {1}, {1}).rc, STAT_RC_BAD_ARGUMENT);
  EXPECT_EQ(pair_xy(0, {1, 2}, {1, 2}, 2).rc, STAT_RC_BAD_ARGUMENT);
  EXPECT_EQ(pair_xy(0, {1, 2, 3}, {1, 2, 3}, 0, 5, 1).rc, STAT_RC_BAD_ARGUMENT);
  EXPECT_EQ(pair_xy(3, {1, 2, 3}, {1, 2, 3}).rc, STAT_RC_BAD_ARGUMENT);
  // A lower bound that leaves one pair.
  EXPECT_EQ(pair_xy(0, {1, 2, 3}, {1, 2, 3}, 0, 2.5).rc, STAT_RC_TOO_FEW_VALUES);
}

TEST(StatRegression, VariantsWithoutFilters) {
  float r = 0, a = 0, b = 0;
  const std::vector<float> x = {1, 2, 3, 4}, y = {3, 5, 7, 9};
  ASSERT_EQ(TSALGO_REGRESSION_SNGL(0, 4, x, y, r, a, b), 4);
  EXPECT_FLOAT_EQ(b, 2.0f);
  EXPECT_FLOAT_EQ(a, 1.0f);
  EXPECT_FLOAT_EQ(r, 1.0f);
  EXPECT_EQ(TSALGO_REGRESSION_SNGL(0, 1, x, y, r, a, b), STAT_RC_BAD_ARGUMENT);
  double rd = 0, ad = 0, bd = 0;
  // Lag 1 with month 1 (all January): (1, 5), (2, 7), (3, 9).
  ASSERT_EQ(TSALGO_REGRESSION_LAG(1, 0, -1e6f, 1e6f, 4, reg_days(4), x, y, 1, rd, ad, bd), 3);
  EXPECT_NEAR(bd, 2.0, 1e-12);
  EXPECT_NEAR(ad, 3.0, 1e-12);
  EXPECT_EQ(TSALGO_REGRESSION_LAG(2, 0, -1e6f, 1e6f, 4, reg_days(4), x, y, 1, rd, ad, bd), 0);
  // Series 1, 2, 4, 8 on itself with lag 1: x = 2, 4, 8, y = 1, 2, 4: y = x / 2.
  const std::vector<float> w = {1, 2, 4, 8};
  ASSERT_EQ(TSALGO_AUTOREGRESSION(1, 4, w, rd, ad, bd), 3);
  EXPECT_NEAR(bd, 0.5, 1e-12);
  EXPECT_NEAR(ad, 0.0, 1e-12);
  EXPECT_NEAR(rd, 1.0, 1e-12);
}

TEST(StatRegression, SelectWithLimitPoints) {
  const std::vector<double> d = reg_days(5);
  const std::vector<float> v = {3, 6, 7, 2, 8};
  std::vector<double> xo(10);
  std::vector<float> yo(10), yo2(10);
  ASSERT_EQ(TSALGO_SELECT_SERIES(4, 0, 5, 0, 5, d, v, v, true, xo, yo, yo2), 6);
  EXPECT_EQ((std::vector<float>(yo.begin(), yo.begin() + 6)), (std::vector<float>{5, 6, 7, 5, 5, 8}));
  EXPECT_EQ(xo[0], d[1]);
  EXPECT_EQ(xo[3], d[3]);
  EXPECT_EQ(xo[4], d[4]);
  EXPECT_EQ(TSALGO_SELECT_SERIES(4, 0, 5, 0, 5, d, v, v, false, xo, yo, yo2), 3);
}

}  // namespace
}  // namespace qx
