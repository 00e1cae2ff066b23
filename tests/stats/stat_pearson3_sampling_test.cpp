#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/missing_values.h"
#include "core/random.h"
#include "stats/stat_pearson3_sampling.h"
#include "stats/stat_random.h"

namespace qx {
namespace {

struct Sampler {
  double theta = 0, alpha = 0, beta = 0, x0 = 0, gamma = 0, LO = 0, HI = 0, FMAX = 0;
  int32_t rc = -1;
};

Sampler setup(double M, double S, double G) {
  Sampler s;
  s.rc = STAT_PEARSON3_AUX(M, S, G, s.theta, s.alpha, s.beta, s.x0, s.gamma, s.LO, s.HI, s.FMAX);
  return s;
}

TEST(StatPearson3Sampling, SetupOfSkewOne) {
  // alpha = 4, beta = 1, theta = 1, x0 = 6, Gamma(4) = 6; the mode at 9 with
  // f = 3^3 e^-3 / 6 = 0.22404.
  const Sampler s = setup(10, 2, 1);
  ASSERT_EQ(s.rc, 1);
  EXPECT_DOUBLE_EQ(s.alpha, 4.0);
  EXPECT_DOUBLE_EQ(s.beta, 1.0);
  EXPECT_DOUBLE_EQ(s.theta, 1.0);
  EXPECT_DOUBLE_EQ(s.x0, 6.0);
  EXPECT_NEAR(s.gamma, 6.0, 1e-9);
  EXPECT_NEAR(s.FMAX, 27.0 * std::exp(-3.0) / 6.0, 1e-5);
  EXPECT_DOUBLE_EQ(s.LO, 6.0);
  EXPECT_NEAR(s.HI, 23.49992, 1e-4);
  // The mirror image for skew -1.
  const Sampler m = setup(10, 2, -1);
  ASSERT_EQ(m.rc, 1);
  EXPECT_DOUBLE_EQ(m.HI, 14.0);
  EXPECT_NEAR(m.LO, -3.49992, 1e-4);
  EXPECT_NEAR(m.FMAX, s.FMAX, 1e-6);
  // The density and its last value: f(9) of skew 1.
  STAT_PDF_PEARSON3(9.0, s.theta, s.alpha, s.beta, s.x0, s.gamma);
  EXPECT_NEAR(stat_pearson3_last_density(), 27.0 * std::exp(-3.0) / 6.0, 1e-12);
}

TEST(StatPearson3Sampling, SteepAndSmallSkews) {
  // Skew 2.5: alpha = 0.64, the maximum is the density next to the bound.
  Sampler s = setup(10, 2, 2.5);
  ASSERT_EQ(s.rc, 1);
  EXPECT_NEAR(s.alpha, 0.64, 1e-12);
  STAT_PDF_PEARSON3(s.x0 + static_cast<double>(1e-4f), s.theta, s.alpha, s.beta, s.x0, s.gamma);
  EXPECT_DOUBLE_EQ(s.FMAX, stat_pearson3_last_density());
  // Skew 0 and a shape of 553.633 and 4/0.1^2 = 400 (both overflow the direct
  // formula): a finite maximum near the normal density peak 1/(S sqrt(2 pi)).
  for (double G : {0.0, 0.1}) {
    s = setup(10, 2, G);
    ASSERT_EQ(s.rc, 1) << G;
    EXPECT_NEAR(s.FMAX, 1.0 / (2.0 * std::sqrt(2.0 * M_PI)), 2e-3) << G;
    EXPECT_LT(s.LO, 10.0 - 6.0);
    EXPECT_GT(s.HI, 10.0 + 6.0);
  }
  s = setup(10, 2, 0.0);
  EXPECT_NEAR(s.alpha, 553.633, 1e-3);
  EXPECT_NEAR(s.x0, 10 - 2 * 23.529, 1e-2);
  EXPECT_EQ(s.LO, s.x0);
}

TEST(StatPearson3Sampling, SamplesInsideTheInterval) {
  rand_seed(4711, 815);
  const Sampler s = setup(10, 2, 1);
  // 20 000 draws: mean 10 and SD 2 within 5 standard errors (2/sqrt(n) =
  // 0.014 for the mean, about 0.012 for the SD of a skew-1 sample).
  double s1 = 0, s2 = 0;
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    const float x = STAT_RAND_REJECT(s.theta, s.alpha, s.beta, s.x0, s.gamma, s.LO, s.HI, s.FMAX);
    ASSERT_GE(x, s.LO);
    ASSERT_LE(x, s.HI);
    s1 += x;
    s2 += static_cast<double>(x) * x;
  }
  const double mean = s1 / n;
  EXPECT_NEAR(mean, 10.0, 0.07);
  EXPECT_NEAR(std::sqrt((s2 - s1 * s1 / n) / (n - 1)), 2.0, 0.06);
  // An unusable setup gives the missing value without drawing.
  const std::vector<float> script = {0.5f};
  stat_rand_script(script);
  EXPECT_EQ(STAT_RAND_REJECT(s.theta, s.alpha, s.beta, s.x0, s.gamma, s.LO, s.HI, std::nan("")), MISSING_VALUE);
  EXPECT_EQ(STAT_RAND_REJECT(s.theta, s.alpha, s.beta, s.x0, s.gamma, s.LO, s.HI, 0.0), MISSING_VALUE);
  EXPECT_EQ(stat_rand_draw(), 0.5f);
  stat_rand_script({});
}

TEST(StatPearson3Sampling, SetupFromOtherForms) {
  double M = 4, S = 2, G = 0.5, theta = 0, shape = 0, x0 = -1, gamma = 0, LO = 0, HI = 0, FMAX = 0;
  // Form 2: G = 2S/M = 1, lower bound 0; shape 4, theta 1, the mode at 3.
  ASSERT_TRUE(STAT_PEARSON3_AUX_MODE(2, M, S, G, theta, shape, x0, gamma, LO, HI, FMAX));
  EXPECT_DOUBLE_EQ(G, 1.0);
  EXPECT_DOUBLE_EQ(x0, 0.0);
  EXPECT_DOUBLE_EQ(shape, 4.0);
  EXPECT_DOUBLE_EQ(stat_pearson3_aux_mode_beta(), 1.0);
  EXPECT_NEAR(FMAX, 27.0 * std::exp(-3.0) / 6.0, 1e-5);
  // Form 1: standardised, bound -2/G.
  M = 10, S = 2, G = 1;
  ASSERT_TRUE(STAT_PEARSON3_AUX_MODE(1, M, S, G, theta, shape, x0, gamma, LO, HI, FMAX));
  EXPECT_DOUBLE_EQ(x0, -2.0);
  EXPECT_DOUBLE_EQ(LO, -2.0);
  // Form 0 at skew 2: shape 1 (no pole), the steep end kept.
  M = 10, S = 2, G = 2;
  ASSERT_TRUE(STAT_PEARSON3_AUX_MODE(0, M, S, G, theta, shape, x0, gamma, LO, HI, FMAX));
  EXPECT_DOUBLE_EQ(shape, 1.0);
  EXPECT_DOUBLE_EQ(x0, 8.0);
  EXPECT_DOUBLE_EQ(LO, 8.0 + static_cast<double>(1e-5f));
  // Refusals.
  G = -1;
  EXPECT_FALSE(STAT_PEARSON3_AUX_MODE(3, M, S, G, theta, shape, x0, gamma, LO, HI, FMAX));
  G = 1e-7;
  EXPECT_FALSE(STAT_PEARSON3_AUX_MODE(0, M, S, G, theta, shape, x0, gamma, LO, HI, FMAX));
  G = 1;
  EXPECT_FALSE(STAT_PEARSON3_AUX_MODE(4, M, S, G, theta, shape, x0, gamma, LO, HI, FMAX));
}

}  // namespace
}  // namespace qx
