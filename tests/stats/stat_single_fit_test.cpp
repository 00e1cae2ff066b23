#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/fixed_text.h"
#include "core/missing_values.h"
#include "core/result_codes.h"
#include "core/text_out.h"
#include "stats/stat_single_fit.h"
#include "stat_test_support.h"

namespace qx {
namespace {

// Two values with mean 0.57721 and SD pi/sqrt(6), the moments of the Gumbel
// distribution a = 1, xo = 0: 0.57721 -+ (pi/sqrt 6)/sqrt 2 = 0.57721 -+ 0.9068997.
const std::vector<float> kUnitGumbel = {0.57721f - 0.9068997f, 0.57721f + 0.9068997f};

TEST(StatDistFitProb, GumbelAtThreePoints) {
  // P = 0.25, 0.5, 0.75: -ln(-ln P) = -0.3266343, 0.3665129, 1.2458993.
  std::vector<double> para(2, 0);
  std::vector<float> x(3, 9), p(3, 9);
  EXPECT_EQ(STAT_DIST_FIT_PROB(2, 2, 0, kUnitGumbel, 2, para, 3, x, p), STAT_RC_OK);
  EXPECT_NEAR(para[0], 1.0, 1e-6);
  EXPECT_NEAR(para[1], 0.0, 1e-6);
  const double expected[3] = {-0.3266343, 0.3665129, 1.2458993};
  const float prob[3] = {0.25f, 0.5f, 0.75f};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(x[i], expected[i], 1e-5) << i;
    EXPECT_FLOAT_EQ(p[i], prob[i]) << i;
  }
}

TEST(StatDistFitProb, PearsonThreeOfThirtyMaximaAgainstScipy) {
  // scipy.stats.pearson3.ppf([0.25, 0.5, 0.75], 1.8165768770, loc=136.4,
  // scale=48.6674854285) = 101.23826175, 122.59424907, 156.83396524;
  // densities 0.0135, 0.0098, 0.0052: within 4e-7/density, plus the
  // single-precision result.
  const std::vector<float> sample(stat_test::kAnnualMaxima.begin(), stat_test::kAnnualMaxima.end());
  std::vector<double> para(4, 0);
  std::vector<float> x(3), p(3);
  EXPECT_EQ(STAT_DIST_FIT_PROB(3, 30, 30, sample, 4, para, 3, x, p), STAT_RC_OK);
  EXPECT_NEAR(x[0], 101.23826175, 1e-4);
  EXPECT_NEAR(x[1], 122.59424907, 1e-4);
  EXPECT_NEAR(x[2], 156.83396524, 2e-4);
  EXPECT_NEAR(para[2], 1.8165768769887964, 1e-9);
}

TEST(StatDistFitProb, WeibullBoundAboveTheSmallestValue) {
  // Skew 1.7616 (scipy.stats.skew(bias=False)); the moment fit on the exact
  // gamma function puts the lower bound at 72.706, above the smallest value
  // 67: no quantile, but the probabilities are given.
  const std::vector<float> sample = {112, 67, 102, 200, 96, 116, 103, 118};
  std::vector<double> para(5, 0);
  std::vector<float> x(3, 9), p(3, 9);
  EXPECT_EQ(STAT_DIST_FIT_PROB(4, 8, 0, sample, 5, para, 3, x, p), STAT_RC_OK);
  EXPECT_NEAR(para[1], 72.706, 0.01);
  EXPECT_EQ(para[0], 67);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(x[i], MISSING_VALUE) << i;
    EXPECT_FLOAT_EQ(p[i], 0.25f * static_cast<float>(i + 1)) << i;
  }
  // On a grid from 67 the first point lies below the bound: F = 0 there.
  std::vector<float> gx(2), gp(2);
  EXPECT_EQ(STAT_DIST_CDF_GRID(4, 10.0f, 8, 0, sample, 5, para, 2, gx, gp), STAT_RC_OK);
  EXPECT_EQ(gp[0], 0.0f);
  EXPECT_NEAR(gp[1], 1.0 - std::exp(-std::pow((77.0 - para[1]) / (para[3] - para[1]), para[4])), 1e-6);
}

TEST(StatDistFitProb, ArgumentAndFitFailures) {
  std::vector<double> para(5, 7);
  std::vector<float> x(3, 9), p(3, 9);
  // An unknown id, or too little room for the Weibull parameters: nothing written.
  EXPECT_EQ(STAT_DIST_FIT_PROB(13, 2, 0, kUnitGumbel, 5, para, 3, x, p), STAT_RC_BAD_ARGUMENT);
  EXPECT_EQ(STAT_DIST_FIT_PROB(4, 2, 0, kUnitGumbel, 4, para, 3, x, p), STAT_RC_BAD_ARGUMENT);
  EXPECT_EQ(x[0], 9);
  EXPECT_EQ(p[0], 9);
  EXPECT_EQ(para[0], 7);
  // A Log variant with a value 0: the results cleared, PARA and RPROB untouched.
  const std::vector<float> with_zero = {0, 1, 2};
  EXPECT_EQ(STAT_DIST_FIT_PROB(6, 3, 0, with_zero, 5, para, 3, x, p), STAT_RC_NO_RESULT);
  for (float v : x) EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(p[0], 9);
  EXPECT_EQ(para[0], 7);
  // A fit without valid parameters (mean 2 = SD 2): PARA written, -305.
  const std::vector<float> equal = {1, 1, 1, 5};
  EXPECT_EQ(STAT_DIST_FIT_PROB(1, 4, 0, equal, 5, para, 3, x, p), STAT_RC_NO_RESULT);
  EXPECT_DOUBLE_EQ(para[0], 2);
  EXPECT_DOUBLE_EQ(para[1], 2);
  // Counts against the arrays.
  EXPECT_EQ(STAT_DIST_FIT_PROB(2, 2, 0, kUnitGumbel, 2, para, 4, x, p), STAT_RC_NO_ROOM);
  EXPECT_EQ(STAT_DIST_FIT_PROB(2, 2, 0, kUnitGumbel, 2, para, -1, x, p), STAT_RC_BAD_ARGUMENT);
  EXPECT_EQ(STAT_DIST_FIT_PROB(2, 3, 0, kUnitGumbel, 2, para, 3, x, p), STAT_RC_NO_ROOM);
  // No points: 1 after the fit.
  EXPECT_EQ(STAT_DIST_FIT_PROB(2, 2, 0, kUnitGumbel, 2, para, 0, x, p), STAT_RC_OK);
}

TEST(StatDistCdfGrid, QueryThenTable) {
  // 2, 5, 9 with step 2: (9 - 2)/2 = 3.5, rounded away from zero 4; the
  // grid starts at the smallest value: 2, 4, 6, 8, 10.
  const std::vector<float> sample = {5, 2, 9};
  std::vector<double> para(2, 0);
  std::vector<float> x(5), p(5);
  EXPECT_EQ(STAT_DIST_CDF_GRID(2, 2.0f, 3, 0, sample, 0, para, 0, x, p), 4);
  EXPECT_EQ(STAT_DIST_CDF_GRID(2, 2.0f, 3, 0, sample, 2, para, 5, x, p), STAT_RC_OK);
  for (size_t i = 0; i < 5; ++i) {
    const double v = 2.0 + 2.0 * static_cast<double>(i);
    EXPECT_EQ(x[i], v) << i;
    EXPECT_NEAR(p[i], std::exp(-std::exp(-(v - para[1]) * para[0])), 1e-7) << i;
  }
  // Mean 16/3 and SD sqrt(12.3333) of the three values, by hand: a = pi/(sqrt 6 SD).
  EXPECT_NEAR(para[0], M_PI / (std::sqrt(6.0) * std::sqrt(37.0 / 3.0)), 1e-6);
}

TEST(StatDistCdfGrid, NormalFamilyAndTransformedVariants) {
  const std::vector<float> sample = {5, 2, 9};
  std::vector<double> para(2, 0);
  std::vector<float> x(5), p(5);
  // Normal: the normal distribution function, not the missing value.
  EXPECT_EQ(STAT_DIST_CDF_GRID(1, 2.0f, 3, 0, sample, 2, para, 5, x, p), STAT_RC_OK);
  const double m = 16.0 / 3.0, s = std::sqrt(37.0 / 3.0);
  for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(p[i], stat_test::exact_phi((x[i] - m) / s), 3e-7) << i;
  // LogNormal: fitted to log10 of the values, taken at log10 of each grid
  // value, and the grid given as it is.
  const double l[3] = {std::log10(5.0), std::log10(2.0), std::log10(9.0)};
  const double lm = (l[0] + l[1] + l[2]) / 3.0;
  const double ls = std::sqrt(((l[0] - lm) * (l[0] - lm) + (l[1] - lm) * (l[1] - lm) + (l[2] - lm) * (l[2] - lm)) / 2.0);
  EXPECT_EQ(STAT_DIST_CDF_GRID(5, 2.0f, 3, 0, sample, 2, para, 5, x, p), STAT_RC_OK);
  EXPECT_NEAR(para[0], lm, 1e-7);
  EXPECT_NEAR(para[1], ls, 1e-7);
  for (size_t i = 0; i < 5; ++i) {
    const double v = 2.0 + 2.0 * static_cast<double>(i);
    EXPECT_EQ(x[i], v) << i;
    EXPECT_NEAR(p[i], stat_test::exact_phi((std::log10(v) - lm) / ls), 3e-7) << i;
  }
  // SqrtGumbel: at the square roots.
  EXPECT_EQ(STAT_DIST_CDF_GRID(10, 2.0f, 3, 0, sample, 2, para, 5, x, p), STAT_RC_OK);
  for (size_t i = 0; i < 5; ++i) {
    const double v = 2.0 + 2.0 * static_cast<double>(i);
    EXPECT_EQ(x[i], v) << i;
    EXPECT_NEAR(p[i], std::exp(-std::exp(-(std::sqrt(v) - para[1]) * para[0])), 1e-6) << i;
  }
}

TEST(StatDistCdfGrid, OriginOfEveryCallAndFailures) {
  // A table call takes the smallest value of its own sample, whatever an
  // earlier query saw.
  std::vector<double> para(2, 0);
  std::vector<float> x(2), p(2);
  EXPECT_EQ(STAT_DIST_CDF_GRID(2, 1.0f, 3, 0, std::vector<float>{5, 2, 9}, 0, para, 0, x, p), 7);
  EXPECT_EQ(STAT_DIST_CDF_GRID(2, 1.0f, 3, 0, std::vector<float>{15, 12, 19}, 2, para, 2, x, p), STAT_RC_OK);
  EXPECT_EQ(x[0], 12.0f);
  EXPECT_EQ(x[1], 13.0f);
  const std::vector<float> sample = {5, 2, 9};
  struct Case { const char* what; int32_t rc; int32_t expected; };
  std::vector<double> big(5, 0);
  const Case cases[] = {
      {"unknown id", STAT_DIST_CDF_GRID(13, 2.0f, 3, 0, sample, 2, para, 2, x, p), STAT_RC_NO_RESULT},
      {"step 0", STAT_DIST_CDF_GRID(2, 0.0f, 3, 0, sample, 0, para, 0, x, p), STAT_RC_BAD_ARGUMENT},
      {"negative step", STAT_DIST_CDF_GRID(2, -1.0f, 3, 0, sample, 2, para, 2, x, p), STAT_RC_BAD_ARGUMENT},
      {"NPARA larger", STAT_DIST_CDF_GRID(2, 2.0f, 3, 0, sample, 3, big, 2, x, p), STAT_RC_BAD_ARGUMENT},
      {"log of 0", STAT_DIST_CDF_GRID(6, 2.0f, 3, 0, std::vector<float>{0, 1, 2}, 2, para, 2, x, p), STAT_RC_NO_RESULT},
      {"steps beyond the integers", STAT_DIST_CDF_GRID(2, 1e-30f, 3, 0, sample, 0, para, 0, x, p), STAT_RC_NO_ROOM},
      {"NX above the arrays", STAT_DIST_CDF_GRID(2, 2.0f, 3, 0, sample, 2, para, 3, x, p), STAT_RC_NO_ROOM},
  };
  for (const Case& c : cases) EXPECT_EQ(c.rc, c.expected) << c.what;
}

TEST(StatDistparam, ParametersWithTheirNames) {
  const std::vector<float> one_to_five = {1, 2, 3, 4, 5};
  std::array<FixedText<16>, 3> names;
  for (auto& n : names) n = "old";
  const std::array<TextOut, 3> out = {names[0], names[1], names[2]};
  std::vector<double> para(3, -1);
  EXPECT_TRUE(STAT_DISTPARAM(2, 5, 0, one_to_five, 3, para, out));
  EXPECT_NEAR(para[0], 0.81116, 1e-5);
  EXPECT_NEAR(para[1], 2.28841, 1e-5);
  EXPECT_EQ(para[2], -1);
  EXPECT_EQ(names[0].view(), "Gumbel_a");
  EXPECT_EQ(names[1].view(), "Gumbel_xo");
  EXPECT_EQ(names[2].view(), "old");
  // Skew 0 gives no Pearson-III fit; a Log variant meets a 0; unknown ids;
  // too little room: false and nothing written.
  names[0] = "old";
  para[0] = -1;
  const std::vector<float> with_zero = {0, 1, 2, 5};
  EXPECT_FALSE(STAT_DISTPARAM(3, 5, 0, one_to_five, 4, para, out));
  EXPECT_FALSE(STAT_DISTPARAM(8, 4, 0, with_zero, 5, para, out));
  EXPECT_FALSE(STAT_DISTPARAM(0, 5, 0, one_to_five, 3, para, out));
  EXPECT_FALSE(STAT_DISTPARAM(13, 5, 0, one_to_five, 3, para, out));
  EXPECT_FALSE(STAT_DISTPARAM(3, 4, 0, with_zero, 2, para, out));
  EXPECT_EQ(names[0].view(), "old");
  EXPECT_EQ(para[0], -1);
}

TEST(StatDistparam, PearsonThreeAndShortTexts) {
  const std::vector<float> sample(stat_test::kAnnualMaxima.begin(), stat_test::kAnnualMaxima.end());
  std::vector<std::string> names = {"xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "keep"};
  std::vector<TextOut> out(names.begin(), names.end());
  std::vector<double> para(5, -1);
  EXPECT_TRUE(STAT_DISTPARAM(3, 30, 0, sample, 5, para, out));
  EXPECT_NEAR(para[0], 136.4, 1e-9);
  EXPECT_NEAR(para[1], 48.667485428477136, 1e-9);
  EXPECT_NEAR(para[2], 1.8165768769887964, 1e-9);
  // The bound m (1 - 2 (s/m)/g) = m - 2s/g = 136.4 - 53.5813 = 82.8187.
  EXPECT_NEAR(para[3], 136.4 - 2.0 * 48.667485428477136 / 1.8165768769887964, 1e-9);
  EXPECT_EQ(para[4], -1);
  EXPECT_EQ(names[0], "Mittelwe");
  EXPECT_EQ(names[1], "StdAbw  ");
  EXPECT_EQ(names[2], "Schiefe ");
  EXPECT_EQ(names[3], "Grenzwer");
  EXPECT_EQ(names[4], "keep");
}

}  // namespace
}  // namespace qx
