#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "core/missing_values.h"
#include "core/result_codes.h"
#include "stats/stat_extreme.h"
#include "stat_test_support.h"

namespace qx {
namespace {

// One call of the analysis with every distribution asked for, or only those given.
struct ExtremeRun {
  std::array<int16_t, 12> asked{};
  std::array<int16_t, 12> calc{};
  std::vector<float> result;
  int32_t rc = 0;

  ExtremeRun(const std::vector<float>& tn, const std::vector<float>& sample, float preset = 123.0f,
             std::vector<int32_t> only = {}, int32_t nresult = -1) {
    if (only.empty()) {
      asked.fill(1);
    } else {
      for (int32_t id : only) asked[static_cast<size_t>(id - 1)] = 1;
    }
    calc.fill(5);
    const int32_t ntn = static_cast<int32_t>(tn.size());
    if (nresult < 0) nresult = 12 * (ntn + 1);
    result.assign(static_cast<size_t>(nresult), preset);
    rc = STAT_EXTREM_CALC(12, asked, 0, 1.0f, ntn, tn, static_cast<int32_t>(sample.size()), 0, sample, calc,
                          nresult, result);
  }
  // Entry k (from 0) of block id.
  float at(int32_t id, size_t k) const { return result[static_cast<size_t>(id - 1) * block() + k]; }
  size_t block() const { return result.size() / 12; }
};

const std::vector<float> kMaxima(stat_test::kAnnualMaxima.begin(), stat_test::kAnnualMaxima.end());

TEST(StatExtremCalc, ThirtyAnnualMaximaAgainstScipy) {
  const ExtremeRun run({2, 100, 1000}, kMaxima);
  ASSERT_EQ(run.rc, STAT_RC_OK);
  for (int32_t id = 1; id <= 5; ++id) EXPECT_EQ(run.calc[static_cast<size_t>(id - 1)], 1) << id;
  // Pearson3: scipy.stats.pearson3.ppf([0.5, 0.99, 0.999], 1.8165768770,
  // loc=136.4, scale=48.6674854285); tolerances 4e-7/density (see the
  // quantile tests) and the single-precision result.
  EXPECT_NEAR(run.at(3, 0), 122.59424907, 2e-4);
  EXPECT_NEAR(run.at(3, 1), 307.14183168, 2e-3);
  EXPECT_NEAR(run.at(3, 2), 412.05909243, 2e-2);
  // Weibull: scipy.stats.weibull_min.ppf(P, 1.0663375561, loc=84.5337656934,
  // scale=137.7149760201 - 84.5337656934), the parameters from scipy's
  // exact gamma function.
  EXPECT_NEAR(run.at(4, 0), 122.24632708, 2e-3);
  EXPECT_NEAR(run.at(4, 1), 307.24542517, 5e-3);
  EXPECT_NEAR(run.at(4, 2), 410.28004264, 5e-3);
  // LogNormal: 10^norm.ppf(P, 2.1133158903, 0.1326922414) (mean and SD of
  // log10 x, ddof=1) = 129.81231361, 264.24343355, 333.70732627. The normal
  // search stops within 5e-5 in probability: checked on the exact
  // distribution function, and against scipy within 5e-5/density in z.
  const double lm = 2.11331589030666, ls = 0.13269224136016636;
  const double P[3] = {0.5, 0.99, 0.999};
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(stat_test::exact_phi((std::log10(run.at(5, k)) - lm) / ls), P[k], 5e-5 + 3e-7) << k;
  }
  EXPECT_NEAR(run.at(5, 0), 129.81231361, 0.005);
  EXPECT_NEAR(run.at(5, 1), 264.24343355, 0.15);
  EXPECT_NEAR(run.at(5, 2), 333.70732627, 2.0);
  // The statistic after the quantiles: Gumbel against scipy.stats.kstest 0.1269471351.
  EXPECT_NEAR(run.at(2, 3), 0.1269471351, 1e-5);
  // Every flagged block is written, every other one keeps the preset.
  for (int32_t id = 1; id <= 12; ++id) {
    const bool written = run.at(id, 0) != 123.0f;
    EXPECT_EQ(written, run.calc[static_cast<size_t>(id - 1)] == 1) << id;
  }
}

TEST(StatExtremCalc, EmptyListAndTooSmallResult) {
  std::array<int16_t, 12> asked{}, calc{};
  asked.fill(1);
  calc.fill(5);
  const std::vector<float> tn = {2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
  std::vector<float> result(156, 7.0f);
  EXPECT_EQ(STAT_EXTREM_CALC(0, asked, 0, 1.0f, 12, tn, 30, 0, kMaxima, calc, 156, result), STAT_RC_EMPTY_LIST);
  EXPECT_EQ(calc[0], 5);
  EXPECT_EQ(result[0], 7.0f);
  EXPECT_EQ(STAT_EXTREM_CALC(12, asked, 0, 1.0f, 12, tn, 30, 0, kMaxima, calc, 155, result), STAT_RC_NO_ROOM);
  for (int16_t c : calc) EXPECT_EQ(c, 0);
  for (float r : result) EXPECT_EQ(r, 7.0f);
  EXPECT_EQ(STAT_EXTREM_CALC(12, asked, 0, 1.0f, 12, tn, 30, 0, kMaxima, calc, 156, result), STAT_RC_OK);
  // "LogGumbel" (6) has its quantiles at 66..77 and its statistic at 78 (from 1).
  EXPECT_EQ(calc[5], 1);
  EXPECT_NE(result[65], 7.0f);
  EXPECT_GT(result[77], 0.0f);
  EXPECT_LT(result[77], 1.0f);
  EXPECT_GT(result[76], result[65]);
  // A length other than 12 still means the twelve entries.
  calc.fill(5);
  EXPECT_EQ(STAT_EXTREM_CALC(3, asked, 0, 1.0f, 12, tn, 30, 0, kMaxima, calc, 156, result), STAT_RC_OK);
  EXPECT_EQ(calc[11], 1);
}

TEST(StatExtremCalc, DomainsOfTheVariants) {
  // A value 0 fits no Log variant but the Sqrt variants; a negative value
  // (the missing value counts as one) fits neither.
  std::vector<float> with_zero = kMaxima;
  with_zero[3] = 0.0f;
  const ExtremeRun zero({2, 100}, with_zero);
  ASSERT_EQ(zero.rc, STAT_RC_OK);
  for (int32_t id = 5; id <= 8; ++id) {
    EXPECT_EQ(zero.calc[static_cast<size_t>(id - 1)], 0) << id;
    EXPECT_EQ(zero.at(id, 2), 123.0f) << id;
  }
  EXPECT_EQ(zero.calc[8], 1);  // SqrtNormal
  EXPECT_EQ(zero.calc[9], 1);  // SqrtGumbel
  std::vector<float> with_missing = kMaxima;
  with_missing[3] = MISSING_VALUE;
  const ExtremeRun missing({2, 100}, with_missing);
  ASSERT_EQ(missing.rc, STAT_RC_OK);
  EXPECT_EQ(missing.calc[0], 1);
  for (int32_t id = 5; id <= 12; ++id) EXPECT_EQ(missing.calc[static_cast<size_t>(id - 1)], 0) << id;
}

TEST(StatExtremCalc, ReturnPeriodOneTakesTheLineOfTheNextTwo) {
  const ExtremeRun three({1, 2, 5}, kMaxima);
  ASSERT_EQ(three.rc, STAT_RC_OK);
  for (int32_t id : {1, 2, 3}) {
    // X2 + (X3 - X2)(1 - T2)/(T3 - T2) with T2 = 2, T3 = 5.
    const double x2 = three.at(id, 1), x3 = three.at(id, 2);
    EXPECT_NEAR(three.at(id, 0), x2 - (x3 - x2) / 3.0, 1e-3) << id;
  }
  // With two return periods nothing replaces T = 1: for maxima it has P = 0,
  // and the Gumbel quantile is left as the caller had it, not carried over
  // from the family before.
  const ExtremeRun two({1, 2}, kMaxima);
  EXPECT_EQ(two.calc[1], 1);
  EXPECT_EQ(two.at(2, 0), 123.0f);
  EXPECT_NE(two.at(2, 1), 123.0f);
}

TEST(StatExtremCalc, SamplesThatFitNothingAndEmptyLists) {
  // Constant and single: result 1, every flag 0, nothing written.
  for (const std::vector<float>& sample : {std::vector<float>{4, 4, 4, 4}, std::vector<float>{4}}) {
    const ExtremeRun run({2, 100}, sample);
    EXPECT_EQ(run.rc, STAT_RC_OK);
    for (int16_t c : run.calc) EXPECT_EQ(c, 0);
    for (float r : run.result) EXPECT_EQ(r, 123.0f);
  }
  // 1, 1, 1, 5 has mean 2 = SD 2 and fits none of the plain families; its
  // logarithms 0, 0, 0, 0.69897 (mean 0.17474, SD 0.34949) do fit.
  const ExtremeRun equal({2, 100}, {1, 1, 1, 5});
  EXPECT_EQ(equal.rc, STAT_RC_OK);
  for (int32_t id = 1; id <= 4; ++id) {
    EXPECT_EQ(equal.calc[static_cast<size_t>(id - 1)], 0) << id;
    EXPECT_EQ(equal.at(id, 0), 123.0f) << id;
  }
  EXPECT_EQ(equal.calc[4], 1);  // LogNormal
  // No return periods: each block is the statistic alone, and no flag is set.
  const ExtremeRun none({}, kMaxima);
  ASSERT_EQ(none.rc, STAT_RC_OK);
  for (int16_t c : none.calc) EXPECT_EQ(c, 0);
  EXPECT_NEAR(none.at(2, 0), 0.1269471351, 1e-5);
}

TEST(StatExtremCalc, OnlyTheAskedBlockIsWritten) {
  const ExtremeRun run({2, 100}, kMaxima, 123.0f, {7});
  ASSERT_EQ(run.rc, STAT_RC_OK);
  for (int32_t id = 1; id <= 12; ++id) {
    EXPECT_EQ(run.calc[static_cast<size_t>(id - 1)], id == 7 ? 1 : 0) << id;
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(run.at(id, k) != 123.0f, id == 7) << id << "," << k;
  }
}

TEST(StatExtremCalc, BadCounts) {
  std::array<int16_t, 12> asked{}, calc{};
  asked.fill(1);
  calc.fill(5);
  const std::vector<float> tn = {2, 100};
  std::vector<float> result(36, 0.0f);
  EXPECT_EQ(STAT_EXTREM_CALC(12, asked, 0, 1.0f, -1, tn, 30, 0, kMaxima, calc, 36, result), STAT_RC_BAD_ARGUMENT);
  EXPECT_EQ(calc[0], 0);
  EXPECT_EQ(STAT_EXTREM_CALC(12, asked, 0, 1.0f, 2, tn, 31, 0, kMaxima, calc, 36, result), STAT_RC_NO_ROOM);
  EXPECT_EQ(STAT_EXTREM_CALC(12, asked, 0, 1.0f, 3, tn, 30, 0, kMaxima, calc, 48, result), STAT_RC_NO_ROOM);
  EXPECT_EQ(STAT_EXTREM_CALC(12, asked, 0, 1.0f, 2, tn, -2, 0, kMaxima, calc, 36, result), STAT_RC_BAD_ARGUMENT);
  const std::array<int16_t, 11> short_list{};
  EXPECT_EQ(STAT_EXTREM_CALC(12, short_list, 0, 1.0f, 2, tn, 30, 0, kMaxima, calc, 36, result), STAT_RC_NO_ROOM);
}

}  // namespace
}  // namespace qx
