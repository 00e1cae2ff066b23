#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "core/missing_values.h"
#include "core/result_codes.h"
#include "stats/stat_fit.h"
#include "stats/stat_names.h"
#include "stat_test_support.h"

namespace qx {
namespace {

STAT_DIST_FIT fit_of(const std::vector<double>& x) {
  STAT_DIST_FIT fit;
  EXPECT_EQ(STAT_DIST_ESTIMATE(static_cast<int32_t>(x.size()), x, fit), STAT_RC_OK);
  return fit;
}

// The flags of the four families, each checked to be alike for its three variants.
std::array<bool, 4> family_flags(const STAT_DIST_FIT& fit) {
  std::array<bool, 4> f{};
  for (int32_t family = 1; family <= 4; ++family) {
    f[static_cast<size_t>(family - 1)] = fit.ISVERTLGPARAOK[static_cast<size_t>(family - 1)];
    for (int32_t variant = 1; variant < 3; ++variant)
      EXPECT_EQ(fit.ISVERTLGPARAOK[static_cast<size_t>(family - 1 + 4 * variant)], f[static_cast<size_t>(family - 1)]);
  }
  return f;
}

TEST(StatDistEstimate, OneToFive) {
  // Mean 3, SD sqrt(2.5) = 1.5811388, skew 0. a = 3.1415927/(2.4494898 SD) =
  // 0.8111558, xo = 3 - 0.57721/a = 2.2884089. The Weibull exponent of skew
  // 0 (scipy brentq on the exact gamma function): c 0.2775966, alpha
  // 3.6023494, N 3.5988474, M 0.3557911, so beta = 3 + SD M = 3.5625551 and
  // gamma = beta - SD N = -2.1277222.
  const STAT_DIST_FIT fit = fit_of({1, 2, 3, 4, 5});
  EXPECT_DOUBLE_EQ(fit.mean, 3);
  EXPECT_NEAR(fit.std, 1.5811388, 1e-7);
  EXPECT_NEAR(fit.skew, 0, 1e-12);
  EXPECT_NEAR(fit.gumbel_a, 0.81116, 1e-5);
  EXPECT_NEAR(fit.gumbel_xo, 2.28841, 1e-5);
  EXPECT_EQ(fit.weibull_min, 1);
  EXPECT_NEAR(fit.weibull_ua, 0.2775966, 1e-5);
  EXPECT_NEAR(fit.weibull_alpha, 3.6023494, 1e-4);
  EXPECT_NEAR(fit.weibull_beta, 3.5625551, 1e-5);
  EXPECT_NEAR(fit.weibull_gamma, -2.1277222, 1e-4);
  EXPECT_EQ(fit.grenzwert, MISSING_VALUE_WIDE);
  EXPECT_EQ(family_flags(fit), (std::array<bool, 4>{true, true, true, true}));
}

TEST(StatDistEstimate, ASymmetricSampleIsNormalForPearsonThree) {
  // 10, 20, ..., 60: mean 35, SD sqrt(1750 / 5) = 18.7082869, skew 0. The
  // Pearson-III distribution of skew 0 is the normal one: usable, without a
  // bound.
  const STAT_DIST_FIT fit = fit_of({10, 20, 30, 40, 50, 60});
  EXPECT_DOUBLE_EQ(fit.mean, 35);
  EXPECT_NEAR(fit.std, 18.7082869, 1e-7);
  EXPECT_NEAR(fit.skew, 0, 1e-12);
  EXPECT_EQ(fit.grenzwert, MISSING_VALUE_WIDE);
  EXPECT_EQ(family_flags(fit), (std::array<bool, 4>{true, true, true, true}));
}

TEST(StatDistEstimate, SamplesThatFitNothingOrOnlySome) {
  struct Case { std::vector<double> x; std::array<bool, 4> flags; };
  const Case cases[] = {
      {{1, 1, 1, 5}, {false, false, false, false}},  // mean 2 = SD 2
      {{7}, {false, false, false, false}},
      {{4, 4}, {false, false, false, false}},
      {{}, {false, false, false, false}},
      // Skew -2.8284 (scipy.stats.skew(bias=False)): no Weibull below -1.
      {{0, 10, 10, 10, 10, 10, 10, 10}, {true, true, true, false}},
  };
  for (const Case& c : cases) {
    const STAT_DIST_FIT fit = fit_of(c.x);
    EXPECT_EQ(family_flags(fit), c.flags) << c.x.size();
  }
  EXPECT_NEAR(fit_of({0, 10, 10, 10, 10, 10, 10, 10}).skew, -2.82842712474619, 1e-9);
}

TEST(StatDistEstimate, ZeroMeanTakesTheSubstituteInTheBound) {
  // -1, -1, 2: mean 0, SD sqrt(3), skew (3 x 6 / 2) / 3^1.5 = sqrt(3);
  // bound 0.001 (1 - 2 (sqrt 3/0.001)/sqrt 3) = 0.001 - 2 = -1.999.
  const STAT_DIST_FIT fit = fit_of({-1, -1, 2});
  EXPECT_NEAR(fit.skew, std::sqrt(3.0), 1e-12);
  EXPECT_NEAR(fit.grenzwert, -1.999, 1e-6);
  EXPECT_TRUE(fit.ISVERTLGPARAOK[2]);
}

TEST(StatDistEstimate, ThirtyAnnualMaximaWeibullAgainstScipy) {
  // scipy brentq on the exact gamma function for the skew 1.8165768770:
  // c 0.9377893466, gamma 84.5337656934, beta 137.7149760201.
  std::vector<double> x(stat_test::kAnnualMaxima.begin(), stat_test::kAnnualMaxima.end());
  const STAT_DIST_FIT fit = fit_of(x);
  EXPECT_NEAR(fit.weibull_ua, 0.9377893466, 1e-5);
  EXPECT_NEAR(fit.weibull_gamma, 84.5337656934, 1e-3);
  EXPECT_NEAR(fit.weibull_beta, 137.7149760201, 1e-3);
  EXPECT_EQ(fit.weibull_min, 87);
  EXPECT_EQ(family_flags(fit), (std::array<bool, 4>{true, true, true, true}));
}

TEST(StatDistEstimate, CountsAgainstTheArray) {
  const std::vector<double> x = {1, 2};
  STAT_DIST_FIT fit;
  EXPECT_EQ(STAT_DIST_ESTIMATE(3, x, fit), STAT_RC_NO_ROOM);
  EXPECT_EQ(STAT_DIST_ESTIMATE(-1, x, fit), STAT_RC_BAD_ARGUMENT);
}

TEST(StatWeibullShape, SkewZeroAndTwo) {
  // Skew 2 is the exponential distribution: c = 1, Gamma(2) = 1, Gamma(3) = 2,
  // N = 1/sqrt(2 - 1) = 1, M = 0.
  double c = 0, N = 0, M = 0;
  EXPECT_EQ(STAT_WEIBULL_SHAPE(2.0, c, N, M), STAT_RC_OK);
  EXPECT_NEAR(c, 1.0, 1e-5);
  EXPECT_NEAR(N, 1.0, 1e-5);
  EXPECT_NEAR(M, 0.0, 1e-5);
  EXPECT_EQ(STAT_WEIBULL_SHAPE(0.0, c, N, M), STAT_RC_OK);
  EXPECT_NEAR(c, 0.2775966, 1e-5);
}

TEST(StatDistPara, VectorsInTheOrderOfTheNames) {
  STAT_DIST_FIT fit;
  fit.mean = 1, fit.std = 2, fit.skew = 3, fit.gumbel_a = 4, fit.gumbel_xo = 5, fit.weibull_min = 6;
  fit.grenzwert = 7, fit.weibull_gamma = 8, fit.weibull_ua = 9, fit.weibull_beta = 10, fit.weibull_alpha = 11;
  struct Case { int32_t id; std::vector<double> para; };
  const Case cases[] = {
      {1, {1, 2}}, {6, {4, 5}}, {11, {1, 2, 3, 7}}, {4, {6, 8, 9, 10, 11}},
  };
  for (const Case& c : cases) {
    std::vector<double> para(6, -1);
    EXPECT_EQ(STAT_DIST_PARA(c.id, fit, 6, para), STAT_RC_OK);
    for (size_t i = 0; i < c.para.size(); ++i) EXPECT_EQ(para[i], c.para[i]) << c.id << "," << i;
    EXPECT_EQ(para[c.para.size()], -1) << c.id;
  }
  std::vector<double> para(6, -1);
  EXPECT_EQ(STAT_DIST_PARA(13, fit, 6, para), STAT_RC_BAD_ARGUMENT);
  EXPECT_EQ(STAT_DIST_PARA(0, fit, 6, para), STAT_RC_BAD_ARGUMENT);
  EXPECT_EQ(para[0], -1);
  EXPECT_EQ(STAT_DIST_PARA(4, fit, 4, para), STAT_RC_NO_ROOM);
}

TEST(StatDistKstest, GumbelOrderAndGroups) {
  const STAT_DIST_FIT fit = fit_of({1, 2, 3});
  double d123 = -1, d312 = -1;
  EXPECT_EQ(STAT_DIST_KSTEST(2, fit, 3, std::vector<double>{1, 2, 3}, d123), STAT_RC_OK);
  EXPECT_EQ(STAT_DIST_KSTEST(2, fit, 3, std::vector<double>{3, 1, 2}, d312), STAT_RC_OK);
  EXPECT_EQ(d123, d312);
  // 1, 2, 2, 3: the two 2s are one group, evaluated once with 1/4 and 3/4.
  const std::vector<double> x = {2, 3, 1, 2};
  const STAT_DIST_FIT f4 = fit_of(x);
  auto F = [&](double v) { return std::exp(-std::exp(-f4.gumbel_a * (v - f4.gumbel_xo))); };
  const double expected = std::max({std::fabs(0.0 - F(1)), std::fabs(0.25 - F(1)), std::fabs(0.25 - F(2)),
                                    std::fabs(0.75 - F(2)), std::fabs(0.75 - F(3)), std::fabs(1.0 - F(3))});
  double d = -1;
  EXPECT_EQ(STAT_DIST_KSTEST(6, f4, 4, x, d), STAT_RC_OK);
  EXPECT_NEAR(d, expected, 1e-15);
}

TEST(StatDistKstest, AgainstScipy) {
  // scipy.stats.kstest(x, gumbel_r(loc=xo, scale=1/a).cdf) for the thirty
  // maxima (a and xo with the exact constants) 0.1269471351; kstest of
  // 1..5 against norm(3, 1.5811388) 0.1364553716.
  std::vector<double> x(stat_test::kAnnualMaxima.begin(), stat_test::kAnnualMaxima.end());
  double d = -1;
  EXPECT_EQ(STAT_DIST_KSTEST(2, fit_of(x), 30, x, d), STAT_RC_OK);
  EXPECT_NEAR(d, 0.1269471351, 1e-5);
  const std::vector<double> y = {1, 2, 3, 4, 5};
  EXPECT_EQ(STAT_DIST_KSTEST(1, fit_of(y), 5, y, d), STAT_RC_OK);
  EXPECT_NEAR(d, 0.1364553716, 1e-6);
}

TEST(StatDistKstest, FailuresGiveTheMissingValueNotAPerfectFit) {
  // A Weibull bound above the smallest value.
  STAT_DIST_FIT w;
  w.weibull_min = 1, w.weibull_gamma = 2, w.weibull_beta = 3, w.weibull_alpha = 1;
  const std::vector<double> x = {5, 7, 9};
  double d = 0;
  EXPECT_EQ(STAT_DIST_KSTEST(4, w, 3, x, d), STAT_RC_WEIBULL_BOUND_ABOVE_MIN);
  EXPECT_EQ(d, MISSING_VALUE_WIDE);
  // A Pearson-III value at the bound m - 2s/g = 5 has no gamma ratio.
  STAT_DIST_FIT p;
  p.mean = 10, p.std = 5, p.skew = 2;
  d = 0;
  EXPECT_EQ(STAT_DIST_KSTEST(3, p, 3, x, d), 0);
  EXPECT_EQ(d, MISSING_VALUE_WIDE);
  EXPECT_EQ(STAT_DIST_KSTEST(13, p, 3, x, d), STAT_RC_BAD_ARGUMENT);
  EXPECT_EQ(STAT_DIST_KSTEST(1, p, 4, x, d), STAT_RC_NO_ROOM);
}

TEST(StatExtrapolateT1, LineThroughTwoReturnPeriods) {
  EXPECT_DOUBLE_EQ(STAT_EXTRAPOLATE_T1(2, 5, 10, 16), 8);
  EXPECT_EQ(STAT_EXTRAPOLATE_T1(2, 2, 10, 16), 0);
  // X2 + (X3 - X2)(1 - T2)/(T3 - T2) = 3 + 4 (-9/10) = -0.6.
  EXPECT_NEAR(STAT_EXTRAPOLATE_T1(10, 20, 3, 7), -0.6, 1e-6);
}

}  // namespace
}  // namespace qx
