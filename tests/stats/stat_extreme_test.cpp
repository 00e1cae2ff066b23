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
  // log10 x, ddof=1) = 129.81231361, 264.24343355, 333.70732627.
  EXPECT_NEAR(run.at(5, 0), 129.81231361, 1e-5 * 129.8);
  EXPECT_NEAR(run.at(5, 1), 264.24343355, 1e-5 * 264.2);
  EXPECT_NEAR(run.at(5, 2), 333.70732627, 1e-5 * 333.7);
  // The statistic after the quantiles: Gumbel against scipy.stats.kstest 0.1269471351.
  EXPECT_NEAR(run.at(2, 3), 0.1269471351, 1e-5);
  // Every flagged block is written, every other one keeps the preset.
  for (int32_t id = 1; id <= 12; ++id) {
    const bool written = run.at(id, 0) != 123.0f;
    EXPECT_EQ(written, run.calc[static_cast<size_t>(id - 1)] == 1) << id;
  }
}

TEST(StatExtremCalc, NormalFamilyQuantilesOfTheTwelveReturnPeriodsAgainstScipy) {
  // The return periods of the post-processing step. References from
  // /usr/bin/python3 with scipy 1.10: scipy.stats.norm.ppf(1 - 1/T, m, s)
  // with m and s the mean and SD (numpy, ddof=1) of the values (Normal), of
  // their log10 (LogNormal, then 10^q) and of their single-precision square
  // roots (SqrtNormal, then q^2).
  const std::vector<float> tn = {2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
  struct Row {
    int32_t id;
    std::array<double, 12> q;
  };
  const Row rows[] = {
      {1, {136.4, 177.3595891, 198.7698921, 216.4508899, 236.3507952, 249.6175013, 261.7591351, 276.4728945,
           286.7938357, 296.5416618, 308.6869767, 317.3951806}},
      {5, {129.8123136, 167.8775019, 192.0294508, 214.573065, 243.1265774, 264.2434336, 285.1730325, 312.7703834,
           333.7073263, 354.7670344, 382.8754711, 404.3901079}},
      {9, {132.9185453, 172.297879, 194.9126602, 214.6393141, 237.9787665, 254.2075903, 269.5292358, 288.6975153,
           302.5359594, 315.9034279, 332.9629587, 345.4707912}},
  };
  const ExtremeRun run(tn, kMaxima);
  ASSERT_EQ(run.rc, STAT_RC_OK);
  for (const Row& r : rows) {
    ASSERT_EQ(run.calc[static_cast<size_t>(r.id - 1)], 1) << r.id;
    for (size_t k = 0; k < 12; ++k) EXPECT_NEAR(run.at(r.id, k), r.q[k], 1e-5 * r.q[k]) << r.id << " T=" << tn[k];
  }
  // A symmetric sample: 10, 20, ..., 60 (mean 35, SD 18.7082869, skew 0).
  // Its Pearson-III distribution is the normal one, norm.ppf(1 - 1/T, 35,
  // 18.708286933869708).
  const std::array<double, 12> sym = {35,          50.74529153, 58.97563441, 65.77239362, 73.42212391, 78.52198354,
                                      83.1893537,  88.84547566, 92.81295268, 96.56011826, 101.2289035, 104.5764275};
  const ExtremeRun even(tn, {10, 20, 30, 40, 50, 60});
  ASSERT_EQ(even.rc, STAT_RC_OK);
  for (const int32_t id : {1, 3}) {
    ASSERT_EQ(even.calc[static_cast<size_t>(id - 1)], 1) << id;
    for (size_t k = 0; k < 12; ++k) EXPECT_NEAR(even.at(id, k), sym[k], 1e-5 * sym[k]) << id << " T=" << tn[k];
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
