#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "core/random.h"
#include "stats/stat_random.h"

namespace qx {
namespace {

// Feeds the deviates a scripted sequence for the length of a test.
class ScriptedDraws {
 public:
  explicit ScriptedDraws(std::vector<float> u) { stat_rand_script(u); }
  ~ScriptedDraws() { stat_rand_script({}); }
  ScriptedDraws(const ScriptedDraws&) = delete;
  ScriptedDraws& operator=(const ScriptedDraws&) = delete;
};

TEST(StatRandom, NormalMethods) {
  {
    // Method 3 draws nothing: the 0.05 is left for method 1.
    ScriptedDraws s({0.05f});
    EXPECT_EQ(STAT_RAND_NORMAL(3), 0.0f);
    EXPECT_NEAR(STAT_RAND_NORMAL(1), 1.6452f, 1e-4);
  }
  {
    // u above 0.5 is mirrored: 0.95 gives -1.6452 (not -1.556); a draw of
    // exactly 1 is drawn again.
    ScriptedDraws s({0.95f, 1.0f, 0.05f});
    EXPECT_NEAR(STAT_RAND_NORMAL(1), -1.6452f, 1e-4);
    EXPECT_NEAR(STAT_RAND_NORMAL(1), 1.6452f, 1e-4);
  }
  {
    // u = 0.5: t = sqrt(ln 4) = 1.17741, z close to 0.
    ScriptedDraws s({0.5f});
    EXPECT_NEAR(STAT_RAND_NORMAL(1), 0.0f, 1e-3);
  }
  {
    // Box-Muller: r = sqrt(-2 ln 0.5) = 1.17741, sin(6.28 * 0.25) = 0.9999997.
    ScriptedDraws s({0.5f, 0.25f, 1.0f, 0.5f, 0.25f});
    EXPECT_NEAR(STAT_RAND_NORMAL(2), 1.1774f, 1e-4);
    EXPECT_NEAR(STAT_RAND_NORMAL(2), 1.1774f, 1e-4);
  }
  {
    // Rejection: u1 = 0.75 gives x = 128 with density 0, rejected; u1 = 0.5
    // gives x = 0, accepted with y = 0.5 * 0.3989 below f(0) = 0.3989.
    ScriptedDraws s({0.75f, 0.5f, 0.5f, 0.5f});
    EXPECT_NEAR(STAT_RAND_NORMAL(0), 0.0f, 1e-3);
  }
}

TEST(StatRandom, Transformations) {
  // Wilson-Hilferty, g = 1: 2 (35/36)^3 - 2 = -0.16208; 2 (41/36)^3 - 2 = 0.95443.
  EXPECT_NEAR(stat_wilson_hilferty(0.0f, 1.0f), -0.16208f, 1e-5);
  EXPECT_NEAR(stat_wilson_hilferty(1.0f, 1.0f), 0.95443f, 1e-5);
  EXPECT_NEAR(STAT_RAND_PEARSON3(3, 1.0f, 1.0f, 0.0f, 0.0f), -0.16208f, 1e-5);
  EXPECT_NEAR(STAT_RAND_PEARSON3_SKEW(3, 1.0f), -0.16208f, 1e-5);
  float bound = 0;
  // Kirby, g = 1: A = 2, B = 1, H = 0, the bound -2 and the WH value at z = 0.
  EXPECT_NEAR(stat_kirby(0.0f, 1.0f, bound), -0.16208f, 1e-5);
  EXPECT_NEAR(bound, -2.0f, 1e-5);
  // Kirby, g = 3: A = 2/3, B = 1.0081, G' = 2.77288, H = 0.20083.
  EXPECT_NEAR(STAT_RAND_PEARSON3K(3, 3.0f, 3.0f, 0.0f, 0.0f, bound), -0.34782f, 1e-4);
  EXPECT_NEAR(bound, -0.66667f, 1e-5);
  EXPECT_NEAR(stat_kirby(1.0f, 3.0f, bound), 0.62554f, 1e-4);
  EXPECT_NEAR(stat_kirby(-3.0f, 3.0f, bound), bound, 1e-6);
  // Negative skew is the mirror -X(-g, -z) with an upper bound: g = -1 at
  // z = 1 is -X(1, -1) = -(2 (29/36)^3 - 2) = 0.95450, the WH value for -1.
  EXPECT_NEAR(stat_kirby(1.0f, -1.0f, bound), 0.95450f, 1e-4);
  EXPECT_NEAR(bound, 2.0f, 1e-5);
  EXPECT_NEAR(stat_kirby(-1.0f, -1.0f, bound), stat_wilson_hilferty(-1.0f, -1.0f), 1e-4);
  EXPECT_LE(stat_kirby(6.0f, -1.0f, bound), 2.0f);
  // A residual skew below 1e-3, and 1 - R^2 <= 0, leave z untransformed.
  EXPECT_EQ(stat_wilson_hilferty(0.7f, 0.0f), 0.7f);
  EXPECT_EQ(stat_kirby(0.7f, 5e-4f, bound), 0.7f);
  EXPECT_EQ(stat_residual_skew(1.0f, 1.0f, 0.5f, 1.0f), 0.0f);
  // g = G (1 - R^3) / (1 - R^2)^1.5 = 1 * 0.875 / 0.75^1.5 = 1.34715.
  EXPECT_NEAR(stat_residual_skew(1.0f, 1.0f, 0.5f, 0.5f), 1.34715f, 1e-4);
}

TEST(StatRandom, BoundedAndQuantileForms) {
  // Method 3 gives z = 0. Skew 0: z = -10 .. 10 onto 0 .. 20, so 10.
  EXPECT_NEAR(STAT_RAND_PEARSON3_BOUNDED(3, 0.0f, 0.0f, 0.0f, 20.0f), 10.0f, 1e-5);
  // Kirby g = 3: (X(0) - bound) / (X_top - bound) with X_top = A (W(10)^3 - B)
  // = 104.76501: (-0.34782 + 0.66667) / 105.43168 = 0.0030242.
  EXPECT_NEAR(STAT_RAND_PEARSON3K_BOUNDED(3, 3.0f, 0.0f, 0.0f, 1.0f), 0.0030242f, 2e-6);
  EXPECT_NEAR(STAT_QUANTILE_NORMAL_APPROX(0.95f), 1.6452f, 1e-4);
  float bound = 0;
  EXPECT_NEAR(STAT_QUANTILE_PEARSON3K(0.95f, 1.0f, 0.0f, bound), stat_wilson_hilferty(1.6452f, 1.0f), 1e-3);
  // Skew 0 in the quantile form: the normal quantile itself, 10 + 2 z(0.5).
  EXPECT_NEAR(STAT_QUANTILE_PEARSON3(0.5f, 10.0f, 2.0f, 0.0f, 0.0f), 10.0f, 2e-3);
  // exp(-0.5) / 2.5066283 = 0.24197.
  EXPECT_NEAR(STAT_PDF_NORMAL(11.0f, 10.0f, 1.0f), 0.24197f, 1e-5);
  double X1 = 0.7, X2 = 0.9;
  EXPECT_NEAR(STAT_RAND_CONGRUENTIAL(3.0, X1, X2, 0.5), 0.75f, 1e-6);
  EXPECT_NEAR(X1, 0.1, 1e-12);
  EXPECT_NEAR(X2, 0.7, 1e-12);
  EXPECT_EQ(STAT_RAND_DUMMY(), 0.0f);
}

struct SampleMoments {
  double mean, sd, skew;
};

template <class F>
SampleMoments sample_moments(int n, F draw) {
  double s1 = 0, s2 = 0, s3 = 0;
  std::vector<double> x(static_cast<size_t>(n));
  for (auto& v : x) {
    v = draw();
    s1 += v;
  }
  const double m = s1 / n;
  for (double v : x) {
    s2 += (v - m) * (v - m);
    s3 += (v - m) * (v - m) * (v - m);
  }
  const double sd = std::sqrt(s2 / (n - 1));
  return {m, sd, (s3 / n) / std::pow(s2 / n, 1.5)};
}

TEST(StatRandom, SkewedDeviatesHaveTheirMoments) {
  // 100 000 deviates by Box-Muller. The expected moments are those of the
  // transforms of an exact normal variable, by numerical integration over
  // z in [-9, 9] (trapezoids, 200 000 steps): Wilson-Hilferty and Kirby at
  // |g| = 1: mean -/+0.00004, SD 0.99987, skew +/-1.00890; Kirby at g = 3:
  // mean -0.01054, SD 0.91713, skew 2.93382 (its constants give a deviate of
  // SD 0.92 there). Standard errors: mean SD/sqrt(n) = 0.0032; SD
  // sqrt((kurtosis - 1)/(4n)) with the Pearson-III kurtosis 3 + 1.5 g^2:
  // 0.003 (|g| = 1), 0.0062 (g = 3); sample skew about sqrt(6/n) (1 + g^2):
  // 0.015 (|g| = 1), 0.08 (g = 3). The tolerances are 5 standard errors.
  struct Case {
    float g;
    double mean, sd, skew, mean_tol, sd_tol, skew_tol;
  };
  const std::array<Case, 3> cases = {{{1.0f, -0.00004, 0.99987, 1.00890, 0.016, 0.015, 0.075},
                                      {-1.0f, 0.00004, 0.99987, -1.00890, 0.016, 0.015, 0.075},
                                      {3.0f, -0.01054, 0.91713, 2.93382, 0.016, 0.031, 0.4}}};
  for (const Case& c : cases) {
    rand_seed(12345, 67890);
    float bound = 0;
    const SampleMoments k = sample_moments(100000, [&] { return STAT_RAND_PEARSON3K(2, c.g, c.g, 0.0f, 0.0f, bound); });
    EXPECT_NEAR(k.mean, c.mean, c.mean_tol) << c.g;
    EXPECT_NEAR(k.sd, c.sd, c.sd_tol) << c.g;
    EXPECT_NEAR(k.skew, c.skew, c.skew_tol) << c.g;
    if (std::fabs(c.g) <= 1.0f) {
      rand_seed(12345, 67890);
      const SampleMoments w = sample_moments(100000, [&] { return STAT_RAND_PEARSON3(2, c.g, c.g, 0.0f, 0.0f); });
      EXPECT_NEAR(w.mean, c.mean, c.mean_tol) << c.g;
      EXPECT_NEAR(w.sd, c.sd, c.sd_tol) << c.g;
      EXPECT_NEAR(w.skew, c.skew, c.skew_tol) << c.g;
    }
  }
}

}  // namespace
}  // namespace qx
