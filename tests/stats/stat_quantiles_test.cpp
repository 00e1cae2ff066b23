#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <algorithm>
#include <vector>

#include "core/missing_values.h"
#include "core/result_codes.h"
#include "stats/stat_functions.h"
#include "stats/stat_quantiles.h"
#include "stat_test_support.h"

namespace qx {
namespace {

TEST(StatXextremNormal, QuantileToFullPrecision) {
  // T = 100, maxima: P = 0.99, z = 2.3263478740408408 (scipy.stats.norm.ppf).
  const std::array<float, 2> TN = {100.0f, 100.0f};
  std::array<double, 2> x{};
  EXPECT_EQ(STAT_XEXTREM_NORMAL(0, 1.0f, 1, TN, 10.0, 2.0, x), STAT_RC_OK);
  EXPECT_NEAR(x[0], 10.0 + 2.0 * 2.3263478740408408, 1e-12);
  EXPECT_EQ(x[1], 0.0);  // only n entries are written
  // Minima: the lower tail, P = 0.01.
  EXPECT_EQ(STAT_XEXTREM_NORMAL(1, 1.0f, 1, TN, 10.0, 2.0, x), STAT_RC_OK);
  EXPECT_NEAR(x[0], 10.0 - 2.0 * 2.3263478740408408, 1e-12);
  // The factor multiplies the return period: 50 x 2 is 100.
  const std::array<float, 1> half = {50.0f};
  std::array<double, 1> y{};
  EXPECT_EQ(STAT_XEXTREM_NORMAL(0, 2.0f, 1, half, 10.0, 2.0, y), STAT_RC_OK);
  EXPECT_NEAR(y[0], 10.0 + 2.0 * 2.3263478740408408, 1e-12);
  // A return period of exactly 1 (P = 0) has no finite quantile: the search
  // stops where the distribution function comes within 5e-5 of 0, about 3.9
  // standard deviations below the mean.
  const std::array<float, 1> one = {1.0f};
  EXPECT_EQ(STAT_XEXTREM_NORMAL(0, 1.0f, 1, one, 10.0, 2.0, y), STAT_RC_OK);
  EXPECT_LT(stat_test::exact_phi((y[0] - 10.0) / 2.0), 5e-5 + 2e-7);
  EXPECT_GT(y[0], 10.0 - 2.0 * 4.5);
}

TEST(StatNormalQuantile, AgainstScipy) {
  // scipy.special.ndtri(P); the three regions of the approximation: the
  // centre |P - 0.5| <= 0.425, the tails up to sqrt(-ln P) = 5 and beyond.
  const std::pair<double, double> cases[] = {
      {0.5, 0.0},
      {0.975, 1.959963984540054},
      {0.02425, -1.972961051311885},
      {0.97575, 1.972961051311885},
      {1e-4, -3.7190164854556804},
      {0.9999, 3.719016485455709},
      {1e-10, -6.361340902404056},
      {1.0 - 1e-12, 7.0344869100478356},
  };
  for (const auto& [P, z] : cases) EXPECT_NEAR(stat_normal_quantile(P), z, 1e-14 * (1.0 + std::fabs(z))) << P;
  EXPECT_EQ(stat_normal_quantile(0.0), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(stat_normal_quantile(1.0), std::numeric_limits<double>::infinity());
}

TEST(StatXextrem, ReturnPeriodBelowOne) {
  // T = 0.5: 0 for the normal and the Pearson-III quantile, the Gumbel and
  // Weibull entries unchanged; the empirical factor gives 0 up to T = 1.
  const std::array<float, 1> TN = {0.5f};
  std::array<double, 1> x = {7.0};
  EXPECT_EQ(STAT_XEXTREM_NORMAL(0, 1.0f, 1, TN, 10.0, 2.0, x), STAT_RC_OK);
  EXPECT_EQ(x[0], 0.0);
  x[0] = 7.0;
  EXPECT_EQ(STAT_XEXTREM_PEARSON3(0, 1.0f, 1, TN, 10.0, 2.0, 0.5, x), STAT_RC_OK);
  EXPECT_EQ(x[0], 0.0);
  x[0] = 7.0;
  EXPECT_EQ(STAT_XEXTREM_GUMBEL(0, 1.0f, 1, TN, 1.0, 0.0, x), STAT_RC_OK);
  EXPECT_EQ(x[0], 7.0);
  EXPECT_EQ(STAT_XEXTREM_WEIBULL(0, 1.0f, 1, TN, 1.0, 0.5, 0.5, 2.0, x), STAT_RC_OK);
  EXPECT_EQ(x[0], 7.0);
  const std::array<float, 1> one = {1.0f};
  EXPECT_EQ(STAT_XEXTREM_EMPIRIC(0, 1.0f, 1, one, x), STAT_RC_OK);
  EXPECT_EQ(x[0], 0.0);
}

TEST(StatXextremGumbel, ClosedForm) {
  // T = 100: -ln(-ln 0.99) = 4.600149; minima: -ln(-ln 0.01) = -1.527180.
  const std::array<float, 1> TN = {100.0f};
  std::array<double, 1> x{};
  EXPECT_EQ(STAT_XEXTREM_GUMBEL(0, 1.0f, 1, TN, 1.0, 0.0, x), STAT_RC_OK);
  EXPECT_NEAR(x[0], 4.600149, 1e-6);
  EXPECT_EQ(STAT_XEXTREM_GUMBEL(1, 1.0f, 1, TN, 1.0, 0.0, x), STAT_RC_OK);
  EXPECT_NEAR(x[0], -1.527180, 1e-6);
  // a = 0.5, xo = 3: 3 + 2 x 4.600149.
  EXPECT_EQ(STAT_XEXTREM_GUMBEL(0, 1.0f, 1, TN, 0.5, 3.0, x), STAT_RC_OK);
  EXPECT_NEAR(x[0], 3.0 + 2.0 * 4.600149, 1e-5);
}

TEST(StatXextremWeibull, ClosedFormAndBoundAboveTheMinimum) {
  // c = 1, gamma 1, beta 3: 1 + 2 (-ln(1 - P)); T = 100 maxima: 1 + 2 ln 100.
  const std::array<float, 1> TN = {100.0f};
  std::array<double, 1> x{};
  EXPECT_EQ(STAT_XEXTREM_WEIBULL(0, 1.0f, 1, TN, 2.0, 1.0, 1.0, 3.0, x), STAT_RC_OK);
  EXPECT_NEAR(x[0], 1.0 + 2.0 * std::log(100.0), 1e-12);
  // Minima: 1 + 2 (-ln 0.99).
  EXPECT_EQ(STAT_XEXTREM_WEIBULL(1, 1.0f, 1, TN, 2.0, 1.0, 1.0, 3.0, x), STAT_RC_OK);
  EXPECT_NEAR(x[0], 1.0 - 2.0 * std::log(0.99), 1e-12);
  // gamma above the minimum: -145 with the quantiles still computed, also for n = 0.
  x[0] = 0.0;
  EXPECT_EQ(STAT_XEXTREM_WEIBULL(0, 1.0f, 1, TN, 0.5, 1.0, 1.0, 3.0, x), STAT_RC_BAD_ARGUMENT);
  EXPECT_NEAR(x[0], 1.0 + 2.0 * std::log(100.0), 1e-12);
  EXPECT_EQ(STAT_XEXTREM_WEIBULL(0, 1.0f, 0, TN, 0.5, 1.0, 1.0, 3.0, x), STAT_RC_BAD_ARGUMENT);
  EXPECT_EQ(STAT_XEXTREM_WEIBULL(0, 1.0f, 0, TN, 2.0, 1.0, 1.0, 3.0, x), STAT_RC_OK);
}

TEST(StatXextremEmpiric, GrowthFactorPolynomial) {
  // T = 2: y = -ln(-ln 0.5) = 0.3665129; the polynomial by hand:
  // 8.563541 + 6.2960095 y + 2.46745 y^2 + 0.22974603 y^3 - 0.046244476 y^4
  // + 0.0021417355 y^5 - 3.19004e-5 y^6 = 11.2130576, times 1.35 = 15.1376278.
  const std::array<float, 1> TN = {2.0f};
  std::array<double, 1> x{};
  EXPECT_EQ(STAT_XEXTREM_EMPIRIC(7, 1.0f, 1, TN, x), STAT_RC_OK);  // the mode is ignored
  EXPECT_NEAR(x[0], 15.1376278, 1e-5);
}

TEST(StatXextremPearson3, SkewZeroIsTheNormalAndSmallSkewsLieBetween) {
  const std::array<float, 3> TN = {2.0f, 100.0f, 1000.0f};
  std::array<double, 3> p0{}, pn{}, p5{}, p85{}, m5{}, m85{};
  EXPECT_EQ(STAT_XEXTREM_PEARSON3(0, 1.0f, 3, TN, 10.0, 2.0, 0.0, p0), STAT_RC_OK);
  EXPECT_EQ(STAT_XEXTREM_NORMAL(0, 1.0f, 3, TN, 10.0, 2.0, pn), STAT_RC_OK);
  EXPECT_EQ(STAT_XEXTREM_PEARSON3(0, 1.0f, 3, TN, 10.0, 2.0, 0.05, p5), STAT_RC_OK);
  EXPECT_EQ(STAT_XEXTREM_PEARSON3(0, 1.0f, 3, TN, 10.0, 2.0, 0.085, p85), STAT_RC_OK);
  EXPECT_EQ(STAT_XEXTREM_PEARSON3(0, 1.0f, 3, TN, 10.0, 2.0, -0.05, m5), STAT_RC_OK);
  EXPECT_EQ(STAT_XEXTREM_PEARSON3(0, 1.0f, 3, TN, 10.0, 2.0, -0.085, m85), STAT_RC_OK);
  for (size_t i = 0; i < 3; ++i) {
    // Skew 0 is the normal distribution itself.
    EXPECT_EQ(p0[i], pn[i]) << i;
    for (const auto& [small, limit] : {std::pair{p5[i], p85[i]}, std::pair{m5[i], m85[i]}}) {
      EXPECT_GE(small, std::min(p0[i], limit) - 1e-6) << i;
      EXPECT_LE(small, std::max(p0[i], limit) + 1e-6) << i;
    }
    // A positive skew lowers the median and raises the upper quantiles.
    EXPECT_EQ(p5[i] < p0[i], i == 0) << i;
    EXPECT_EQ(m5[i] > p0[i], i == 0) << i;
  }
}

TEST(StatXextremPearson3, ThirtyAnnualMaximaAgainstScipy) {
  // scipy.stats.pearson3.ppf([0.5, 0.99, 0.999], 1.8165768769887964,
  //   loc=136.4, scale=48.667485428477136) = 122.59424907, 307.14183168,
  //   412.05909243, with densities 9.83e-3, 2.18e-4, 2.20e-5 there. The search
  // stops within 1e-7 in probability and the gamma polynomial is good to
  // 3e-7: about 4e-7/density in x, so 1e-4, 2e-3 and 2e-2.
  const std::array<float, 3> TN = {2.0f, 100.0f, 1000.0f};
  std::array<double, 3> x{};
  EXPECT_EQ(STAT_XEXTREM_PEARSON3(0, 1.0f, 3, TN, 136.4, 48.667485428477136, 1.8165768769887964, x), STAT_RC_OK);
  EXPECT_NEAR(x[0], 122.59424907, 1e-4);
  EXPECT_NEAR(x[1], 307.14183168, 2e-3);
  EXPECT_NEAR(x[2], 412.05909243, 2e-2);
}

TEST(StatXextremPearson3, EveryPeriodIsSearchedWhateverEndsOne) {
  // Skew 2 is the exponential distribution above the bound m - s = 5
  // (m 10, s 5): F = 1 - exp(-(x - 5)/5). For minima with T = 1e8 the
  // downward steps of s/5 = 1 from 11 land on the bound, where the gamma
  // ratio fails: the bound (1 - 2 (s/m)/g) m = 5 is taken and the result
  // stays 1. T = 2 after it is searched: 5 + 5 ln 2.
  {
    const std::array<float, 2> TN = {1e8f, 2.0f};
    std::array<double, 2> x = {-1.0, -1.0};
    EXPECT_EQ(STAT_XEXTREM_PEARSON3(1, 1.0f, 2, TN, 10.0, 5.0, 2.0, x), STAT_RC_OK);
    EXPECT_NEAR(x[0], 5.0, 1e-9);
    EXPECT_NEAR(x[1], 5.0 + 5.0 * std::log(2.0), 1e-5);
  }
  // Skew -2 mirrors it below the upper bound 15: for maxima with T = 1e8
  // the upward steps reach the bound and fail: -9999.999 and result 0; the
  // next period is still searched (T = 2: 15 - 5 ln 2).
  {
    const std::array<float, 2> TN = {1e8f, 2.0f};
    std::array<double, 2> x = {-1.0, -1.0};
    EXPECT_EQ(STAT_XEXTREM_PEARSON3(0, 1.0f, 2, TN, 10.0, 5.0, -2.0, x), 0);
    EXPECT_EQ(x[0], MISSING_VALUE_WIDE);
    EXPECT_NEAR(x[1], 15.0 - 5.0 * std::log(2.0), 1e-5);
  }
  // Skew 100 (shape 4e-4): for P = 1 the upper tail Q(4e-4, y) must fall to
  // 1e-7, y about 6.3, x - bound = 50 s y = 315 s, 1575 steps of s/5: more
  // than the 1000 evaluations. That period is -9999.999 with result -305,
  // and T = 1000 after it is still found.
  {
    const std::array<float, 2> TN = {1e30f, 1000.0f};
    std::array<double, 2> x = {-1.0, -1.0};
    EXPECT_EQ(STAT_XEXTREM_PEARSON3(0, 1.0f, 2, TN, 10.0, 2.0, 100.0, x), STAT_RC_NO_RESULT);
    EXPECT_EQ(x[0], MISSING_VALUE_WIDE);
    int32_t status = -1;
    EXPECT_NEAR(STAT_CDF_PEARSON3(10.0, 2.0, 100.0, x[1], status), 0.999, 1e-7);
  }
}

TEST(StatXextrem, FaultyParametersLeaveTheResultsAlone) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::array<float, 1> TN = {100.0f};
  std::array<double, 1> x = {7.0};
  struct Case { const char* what; int32_t rc; };
  const Case cases[] = {
      {"normal sd 0", STAT_XEXTREM_NORMAL(0, 1.0f, 1, TN, 10.0, 0.0, x)},
      {"normal sd < 0", STAT_XEXTREM_NORMAL(0, 1.0f, 1, TN, 10.0, -1.0, x)},
      {"normal mean nan", STAT_XEXTREM_NORMAL(0, 1.0f, 1, TN, nan, 1.0, x)},
      {"normal sd inf", STAT_XEXTREM_NORMAL(0, 1.0f, 1, TN, 1.0, inf, x)},
      {"pearson sd 0", STAT_XEXTREM_PEARSON3(0, 1.0f, 1, TN, 10.0, 0.0, 0.5, x)},
      {"pearson skew nan", STAT_XEXTREM_PEARSON3(0, 1.0f, 1, TN, 10.0, 1.0, nan, x)},
      {"gumbel a 0", STAT_XEXTREM_GUMBEL(0, 1.0f, 1, TN, 0.0, 1.0, x)},
      {"weibull beta = gamma", STAT_XEXTREM_WEIBULL(0, 1.0f, 1, TN, 2.0, 1.0, 0.5, 1.0, x)},
      {"weibull beta < gamma", STAT_XEXTREM_WEIBULL(0, 1.0f, 1, TN, 2.0, 1.0, 0.5, 0.5, x)},
      {"mode 2", STAT_XEXTREM_GUMBEL(2, 1.0f, 1, TN, 1.0, 0.0, x)},
      {"negative count", STAT_XEXTREM_NORMAL(0, 1.0f, -1, TN, 10.0, 1.0, x)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.rc, STAT_RC_BAD_ARGUMENT) << c.what;
  EXPECT_EQ(x[0], 7.0);
  // A count above an array's size, and a count of 0.
  EXPECT_EQ(STAT_XEXTREM_GUMBEL(0, 1.0f, 2, TN, 1.0, 0.0, x), STAT_RC_NO_ROOM);
  EXPECT_EQ(STAT_XEXTREM_EMPIRIC(0, 1.0f, 2, TN, x), STAT_RC_NO_ROOM);
  EXPECT_EQ(STAT_XEXTREM_PEARSON3(0, 1.0f, 0, TN, 10.0, 1.0, 0.5, x), STAT_RC_OK);
  EXPECT_EQ(x[0], 7.0);
}

}  // namespace
}  // namespace qx
