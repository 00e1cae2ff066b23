#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/missing_values.h"
#include "core/result_codes.h"
#include "stats/stat_functions.h"
#include "stat_test_support.h"

namespace qx {
namespace {

TEST(StatGamma, ValuesPolesAndMagnitude) {
  // scipy.special.gamma: 0.5 -> 1.7724538509, 1.3 -> 0.8974706963,
  // -0.5 -> -3.5449077018 (the magnitude is returned), 40 -> 2.0397882081e46.
  // The polynomial is good to 3e-7 relative.
  struct Case { double x; int32_t rc; double value; double rel_tol; };
  const Case cases[] = {
      {0.5, STAT_GAMMA_BY_REDUCTION, 1.7724538509, 5e-7},
      {1.3, STAT_GAMMA_BY_REDUCTION, 0.8974706963, 5e-7},
      {5.0, STAT_GAMMA_BY_REDUCTION, 24.0, 5e-7},
      {-0.5, STAT_GAMMA_BY_REDUCTION, 3.5449077018, 5e-7},
      {40.0, STAT_GAMMA_BY_STIRLING, 2.0397882081e46, 1e-6},
  };
  for (const Case& c : cases) {
    double g = 0.0;
    EXPECT_EQ(STAT_GAMMA(c.x, g), c.rc) << c.x;
    EXPECT_NEAR(g, c.value, c.value * c.rel_tol) << c.x;
  }
  for (double pole : {0.0, -1.0, -2.0, -7.0}) {
    double g = 123.0;
    EXPECT_EQ(STAT_GAMMA(pole, g), STAT_RC_NO_RESULT) << pole;
    EXPECT_EQ(g, 123.0) << pole;
  }
}

TEST(StatGammaP, SeriesContinuedFractionAndStatus) {
  // P(1, x) = 1 - exp(-x): 0.5 by the series, 3 by the continued fraction.
  // The others from scipy.special.gammainc(a, x).
  struct Case { double x; double a; double p; };
  const Case cases[] = {
      {0.5, 1.0, 1.0 - std::exp(-0.5)},   {3.0, 1.0, 1.0 - std::exp(-3.0)},
      {1.7, 2.5, 0.36143007689620493},    {560.0, 553.633, 0.6116878576548191},
      {0.05, 0.3, 0.4484368621065926},    {2.0, 7.0, 0.004533805526248865},
  };
  for (const Case& c : cases) {
    int32_t status = -1;
    EXPECT_NEAR(STAT_GAMMA_P(c.x, c.a, status), c.p, 2e-6) << c.x << "," << c.a;
    EXPECT_EQ(status, STAT_GAMMA_P_OK);
  }
  struct Bad { double x; double a; int32_t status; };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Bad bad[] = {
      {1e-8, 1.0, STAT_GAMMA_P_X_TOO_SMALL}, {-1.0, 1.0, STAT_GAMMA_P_X_TOO_SMALL},
      {1.0, 1e-8, STAT_GAMMA_P_A_TOO_SMALL}, {nan, 1.0, STAT_GAMMA_P_NO_RESULT},
      {1.0, nan, STAT_GAMMA_P_NO_RESULT},    {std::numeric_limits<double>::infinity(), 2.0, STAT_GAMMA_P_NO_RESULT},
  };
  for (const Bad& b : bad) {
    int32_t status = -1;
    EXPECT_EQ(STAT_GAMMA_P(b.x, b.a, status), 0.0);
    EXPECT_EQ(status, b.status);
  }
}

TEST(StatCdf, NormalAgainstTheExactFunction) {
  // The rational approximation is good to 1.5e-7 in the error function.
  for (double z : {-4.0, -2.5, -1.0, -0.3, 0.0, 0.5, 1.0, 1.96, 3.0}) {
    EXPECT_NEAR(STAT_CDF_NORMAL(z), stat_test::exact_phi(z), 2e-7) << z;
  }
}

TEST(StatCdf, PearsonThreeAgainstScipy) {
  // scipy.stats.pearson3.cdf([8, 10, 13], g, loc=10, scale=2).
  struct Case { double skew; double x; double F; };
  const Case cases[] = {
      {0.5, 8.0, 0.15558435},  {0.5, 10.0, 0.53325511},  {0.5, 13.0, 0.9231084},
      {-0.7, 8.0, 0.15469359}, {-0.7, 10.0, 0.45343386}, {-0.7, 13.0, 0.96161295},
  };
  for (const Case& c : cases) {
    int32_t status = -1;
    EXPECT_NEAR(STAT_CDF_PEARSON3(10.0, 2.0, c.skew, c.x, status), c.F, 2e-6) << c.skew << "," << c.x;
    EXPECT_EQ(status, STAT_GAMMA_P_OK);
    EXPECT_NEAR(STAT_CDF_PEARSON3_VALUE(10.0, 2.0, c.skew, c.x), c.F, 2e-6);
  }
  // Below the bound m - 2s/g = 2 (g = 0.5) nothing lies; above the
  // upper bound m - 2s/g = 15.714 (g = -0.7) everything does.
  int32_t status = -1;
  EXPECT_EQ(STAT_CDF_PEARSON3(10.0, 2.0, 0.5, 1.0, status), 0.0);
  EXPECT_EQ(STAT_CDF_PEARSON3(10.0, 2.0, -0.7, 16.0, status), 1.0);
  // At the bound itself the gamma ratio has no value.
  EXPECT_EQ(STAT_CDF_PEARSON3(10.0, 2.0, 0.5, 2.0, status), MISSING_VALUE_WIDE);
  EXPECT_EQ(status, STAT_GAMMA_P_X_TOO_SMALL);
  EXPECT_EQ(STAT_CDF_PEARSON3_VALUE(10.0, 2.0, 0.5, 2.0), MISSING_VALUE_WIDE);
}

TEST(StatCdf, PearsonThreeSmallSkewLiesBetweenNormalAndTheLimitSkew) {
  // Skew 0 is the normal distribution; 0.05 lies between it and skew 0.085.
  for (double x : {7.0, 9.0, 10.0, 12.0, 14.0}) {
    int32_t status = -1;
    const double phi = STAT_CDF_NORMAL((x - 10.0) / 2.0);
    EXPECT_NEAR(STAT_CDF_PEARSON3(10.0, 2.0, 0.0, x, status), phi, 1e-12) << x;
    const double f5 = STAT_CDF_PEARSON3(10.0, 2.0, 0.05, x, status);
    const double f85 = STAT_CDF_PEARSON3(10.0, 2.0, 0.085, x, status);
    EXPECT_GE(f5, std::min(phi, f85) - 1e-12) << x;
    EXPECT_LE(f5, std::max(phi, f85) + 1e-12) << x;
    EXPECT_NEAR(f5, phi + (f85 - phi) * 0.05 / 0.085, 1e-6) << x;
  }
}

TEST(StatCdf, GumbelAndWeibullClosedForms) {
  EXPECT_NEAR(STAT_CDF_GUMBEL(1.0, 0.0, 0.0), std::exp(-1.0), 1e-15);
  EXPECT_NEAR(STAT_CDF_GUMBEL(0.5, 2.0, 4.0), std::exp(-std::exp(-1.0)), 1e-15);
  // c = 1: the exponential distribution above gamma with mean beta - gamma.
  EXPECT_NEAR(STAT_CDF_WEIBULL(0.0, 1.0, 3.0, 1.0, 3.0), 1.0 - std::exp(-1.0), 1e-15);
  EXPECT_NEAR(STAT_CDF_WEIBULL(99.0, 0.5, 3.0, 1.0, 2.0), 1.0 - std::exp(-0.25), 1e-15);
  EXPECT_EQ(STAT_MISSING_DBLE(), -9999.9990234375);
}

}  // namespace
}  // namespace qx
