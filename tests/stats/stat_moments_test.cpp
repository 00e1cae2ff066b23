#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "core/missing_values.h"
#include "core/result_codes.h"
#include "core/step_values.h"
#include "stats/stat_moments.h"
#include "stat_test_support.h"
#include "timeseries/date_value.h"

namespace qx {
namespace {

constexpr double kMiss = MISSING_VALUE_WIDE;

struct Moments {
  double sum = 0, mean = 0, std = 0, variance = 0, cv = 0, skew = 0, minimum = 0, maximum = 0;
  int32_t count = -1;
};

// Monthly stamps from January 2000.
std::vector<DATE_VALUE> monthly_dates(size_t n) {
  std::vector<DATE_VALUE> d;
  for (size_t i = 0; i < n; ++i) d.push_back(DATE_JOIN(2000 + static_cast<int32_t>(i / 12), static_cast<int32_t>(i % 12) + 1, 1, 0, 0));
  return d;
}

int32_t moments(const std::vector<float>& v, Moments& m, int16_t comparison = 0, float L1 = 0, float L2 = 0,
                int16_t period = 0, bool log_switch = false) {
  const std::vector<DATE_VALUE> d = monthly_dates(v.size());
  return STAT_MOMENTS(comparison, L1, L2, period, log_switch, m.sum, m.mean, m.std, m.variance, m.cv, m.skew,
                      m.minimum, m.maximum, m.count, static_cast<int32_t>(v.size()), d, v);
}

TEST(StatMoments, GapsDoNotCount) {
  Moments m;
  ASSERT_EQ(moments({MISSING_VALUE, 1, MISSING_VALUE, 2, MISSING_VALUE, 3}, m), STAT_RC_OK);
  EXPECT_EQ(m.count, 3);
  EXPECT_DOUBLE_EQ(m.sum, 6);
  EXPECT_DOUBLE_EQ(m.mean, 2);
  EXPECT_DOUBLE_EQ(m.std, 1);
  EXPECT_DOUBLE_EQ(m.variance, 1);
  EXPECT_DOUBLE_EQ(m.cv, 0.5);
  EXPECT_NEAR(m.skew, 0, 1e-12);
  EXPECT_EQ(m.minimum, 1);
  EXPECT_EQ(m.maximum, 3);
}

TEST(StatMoments, ThirtyValuesAgainstNumpyAndScipy) {
  Moments m;
  const std::vector<float> v(stat_test::kAnnualMaxima.begin(), stat_test::kAnnualMaxima.end());
  ASSERT_EQ(moments(v, m), STAT_RC_OK);
  EXPECT_EQ(m.count, 30);
  EXPECT_NEAR(m.mean, 136.4, 1e-9);
  EXPECT_NEAR(m.std, 48.667485428477136, 1e-9);
  EXPECT_NEAR(m.skew, 1.8165768769887964, 1e-9);
  EXPECT_EQ(m.minimum, 87);
  EXPECT_EQ(m.maximum, 301);
}

TEST(StatMoments, ValueFilters) {
  struct Case { int16_t comparison; float L1; float L2; int32_t count; double mean; };
  const Case cases[] = {
      {1, 2, 0, 1, 1.0}, {2, 2, 0, 2, 1.5}, {3, 2, 0, 2, 2.5},
      {4, 2, 0, 1, 3.0}, {5, 2, 3, 2, 2.5}, {0, 9, 9, 3, 2.0},
  };
  for (const Case& c : cases) {
    Moments m;
    ASSERT_EQ(moments({1, 2, 3}, m, c.comparison, c.L1, c.L2), STAT_RC_OK);
    EXPECT_EQ(m.count, c.count) << c.comparison;
    EXPECT_DOUBLE_EQ(m.mean, c.mean) << c.comparison;
  }
}

TEST(StatMoments, PeriodsOfTheYear) {
  // The value of each month is its number.
  std::vector<float> v;
  for (int i = 1; i <= 12; ++i) v.push_back(static_cast<float>(i));
  struct Case { int16_t period; int32_t count; double mean; };
  const Case cases[] = {
      {0, 12, 6.5}, {13, 12, 6.5}, {14, 12, 6.5}, {15, 6, 7.5},  // May .. October
      {16, 6, 5.5},                                              // (1+2+3+4+11+12)/6
      {3, 1, 3.0},
  };
  for (const Case& c : cases) {
    Moments m;
    ASSERT_EQ(moments(v, m, 0, 0, 0, c.period), STAT_RC_OK);
    EXPECT_EQ(m.count, c.count) << c.period;
    EXPECT_DOUBLE_EQ(m.mean, c.mean) << c.period;
  }
}

TEST(StatMoments, TooFewValuesGiveMissingResults) {
  // One value: its mean, nothing else.
  Moments one;
  ASSERT_EQ(moments({MISSING_VALUE, 4}, one), STAT_RC_OK);
  EXPECT_EQ(one.count, 1);
  EXPECT_EQ(one.mean, 4);
  for (double r : {one.std, one.variance, one.cv, one.skew}) EXPECT_EQ(r, kMiss);
  // No value selected (a period code outside the table): all missing, result 1.
  Moments none;
  ASSERT_EQ(moments({1, 2, 3}, none, 0, 0, 0, 17), STAT_RC_OK);
  EXPECT_EQ(none.count, 0);
  for (double r : {none.sum, none.mean, none.std, none.variance, none.cv, none.skew, none.minimum, none.maximum})
    EXPECT_EQ(r, kMiss);
  // Nothing but gaps: -304, with sum 0 and the extremes at their starts.
  Moments gaps;
  gaps.mean = 42;
  EXPECT_EQ(moments({MISSING_VALUE, MISSING_VALUE}, gaps), STAT_RC_NO_VALID_VALUE);
  EXPECT_EQ(gaps.sum, 0);
  EXPECT_EQ(gaps.minimum, 1e15);
  EXPECT_EQ(gaps.maximum, -1e15);
  EXPECT_EQ(gaps.mean, 42);
  EXPECT_EQ(moments({}, gaps), STAT_RC_NO_VALID_VALUE);
  // Mean 0: no coefficient of variation.
  Moments zero;
  ASSERT_EQ(moments({-1, 1}, zero), STAT_RC_OK);
  EXPECT_EQ(zero.cv, kMiss);
}

TEST(StatMoments, LogSwitch) {
  // ln 1, ln e, ln e^2 = 0, 1, 2; 0 and -1 are skipped.
  Moments m;
  ASSERT_EQ(moments({1.0f, static_cast<float>(M_E), static_cast<float>(M_E * M_E), 0.0f, -1.0f}, m, 0, 0, 0, 0, true),
            STAT_RC_OK);
  EXPECT_EQ(m.count, 3);
  EXPECT_NEAR(m.mean, 1.0, 1e-7);
  EXPECT_NEAR(m.minimum, 0.0, 1e-7);
  EXPECT_NEAR(m.maximum, 2.0, 1e-7);
  EXPECT_NEAR(m.std, 1.0, 1e-7);
}

TEST(StatMoments, CountsAgainstTheArrays) {
  const std::vector<float> v = {1, 2};
  const std::vector<DATE_VALUE> d = monthly_dates(2);
  Moments m;
  EXPECT_EQ(STAT_MOMENTS(0, 0, 0, 0, false, m.sum, m.mean, m.std, m.variance, m.cv, m.skew, m.minimum, m.maximum,
                         m.count, 3, d, v),
            STAT_RC_NO_ROOM);
  EXPECT_EQ(STAT_MOMENTS(0, 0, 0, 0, false, m.sum, m.mean, m.std, m.variance, m.cv, m.skew, m.minimum, m.maximum,
                         m.count, -1, d, v),
            STAT_RC_BAD_ARGUMENT);
}

struct Weighted {
  double sum_values = -7, sum_steps = -7, mean = -7, std = -7, variance = -7, cv = -7, skew = -7, minimum = -7,
         maximum = -7;
  int32_t count = -1;
};

int32_t weighted(int16_t interpretation, bool unweighted, const std::vector<double>& hours,
                 const std::vector<float>& v, Weighted& w, bool log_switch = false) {
  std::vector<DATE_VALUE> d;
  const DATE_VALUE start = DATE_JOIN(2000, 1, 1, 0, 0);
  for (double h : hours) d.push_back(start + h);
  return STAT_MOMENTS_WEIGHTED(interpretation, unweighted, 0, 0, 0, 0, log_switch, w.sum_values, w.sum_steps,
                               w.mean, w.std, w.variance, w.cv, w.skew, w.minimum, w.maximum, w.count,
                               static_cast<int32_t>(v.size()), d, v);
}

TEST(StatMomentsWeighted, WeightsAreTheStepLengths) {
  // Block values 1, 2, 3 at 0, 24 and 72 hours: weights 1440, 2880 and
  // (the last reusing the step before) 2880 minutes.
  // Mean (1440 + 5760 + 8640) / 7200 = 2.2.
  Weighted w;
  EXPECT_EQ(weighted(TS_BLOCKR, false, {0, 24, 72}, {1, 2, 3}, w), 3);
  EXPECT_EQ(w.count, 3);
  EXPECT_NEAR(w.mean, 2.2, 1e-12);
  EXPECT_DOUBLE_EQ(w.sum_values, 6);
  EXPECT_DOUBLE_EQ(w.sum_steps, 6);
  EXPECT_EQ(w.minimum, 1);
  EXPECT_EQ(w.maximum, 3);
  // Unweighted: W = 3, the plain moments of 1, 2, 3.
  Weighted u;
  EXPECT_EQ(weighted(TS_BLOCKR, true, {0, 24, 72}, {1, 2, 3}, u), 3);
  EXPECT_DOUBLE_EQ(u.mean, 2);
  EXPECT_DOUBLE_EQ(u.std, 1);
  EXPECT_NEAR(u.skew, 0, 1e-12);
  EXPECT_DOUBLE_EQ(u.cv, 0.5);
}

TEST(StatMomentsWeighted, StepValuesByInterpretation) {
  struct Case { int16_t interpretation; std::vector<float> values; int32_t count; double mean; };
  const Case cases[] = {
      // Block to the left: each step takes the next value; the last its own.
      {TS_BLOCKL, {1, 2, 3}, 3, (2.0 + 3.0 + 3.0) / 3.0},
      // A cumulative line: the increments 5 and 7, and 0 for the last value.
      {TS_SUMME, {0, 5, 12}, 3, 4.0},
      // Linear: the value at the start of the step.
      {TS_INTERPOL, {1, 2, 3}, 3, 2.0},
  };
  for (const Case& c : cases) {
    Weighted w;
    EXPECT_EQ(weighted(c.interpretation, false, {0, 1, 2}, c.values, w), c.count) << c.interpretation;
    EXPECT_NEAR(w.mean, c.mean, 1e-12) << c.interpretation;
  }
}

TEST(StatMomentsWeighted, GapsAreSkippedNotCarried) {
  // Equal steps: 1, gap, 3 gives the mean of 1 and 3, not of 1, 1 and 3.
  Weighted w;
  EXPECT_EQ(weighted(TS_BLOCKR, false, {0, 1, 2}, {1, MISSING_VALUE, 3}, w), 2);
  EXPECT_DOUBLE_EQ(w.mean, 2);
  EXPECT_DOUBLE_EQ(w.sum_values, 4);
  // Block to the left needs the next value: 1, 2, gap, 4 uses the steps
  // ending at 2 and the last value 4.
  Weighted l;
  EXPECT_EQ(weighted(TS_BLOCKL, false, {0, 1, 2, 3}, {1, 2, MISSING_VALUE, 4}, l), 2);
  EXPECT_DOUBLE_EQ(l.mean, 3);
}

TEST(StatMomentsWeighted, FailuresAndEmptySelections) {
  Weighted w;
  EXPECT_EQ(weighted(TS_BLOCKR, false, {}, {}, w), STAT_RC_BAD_ARGUMENT);
  EXPECT_EQ(weighted(TS_BLOCKR, false, {0, 1}, {MISSING_VALUE, MISSING_VALUE}, w), STAT_RC_NO_VALID_VALUE);
  // The log switch skips start values <= 0: nothing used, the sum of the
  // step values untouched, the extremes at their starts.
  Weighted none;
  EXPECT_EQ(weighted(TS_BLOCKR, false, {0, 1}, {0, -2}, none, true), 0);
  EXPECT_EQ(none.count, 0);
  EXPECT_EQ(none.mean, kMiss);
  EXPECT_EQ(none.sum_values, kMiss);
  EXPECT_EQ(none.sum_steps, -7);
  EXPECT_EQ(none.minimum, 1e15);
  EXPECT_EQ(none.maximum, -1e15);
}

TEST(StatMomentsFromSums, TwelveGroups) {
  std::array<int32_t, 12> n{};
  std::array<double, 12> s1{}, s2{}, s3{}, mean{}, sd{}, skew{};
  mean.fill(77);
  sd.fill(77);
  skew.fill(77);
  n[0] = 3, s1[0] = 6, s2[0] = 14, s3[0] = 36;  // 1, 2, 3
  n[1] = 1, s1[1] = 5, s2[1] = 25, s3[1] = 125; // 5
  n[3] = 3, s1[3] = 6, s2[3] = 12, s3[3] = 24;  // 2, 2, 2
  n[4] = 2, s1[4] = 4, s2[4] = 10, s3[4] = 28;  // 1, 3
  STAT_MOMENTS_FROM_SUMS(n, s1, s2, s3, mean, sd, skew);
  EXPECT_DOUBLE_EQ(mean[0], 2);
  EXPECT_DOUBLE_EQ(sd[0], 1);
  EXPECT_NEAR(skew[0], 0, 1e-12);
  EXPECT_DOUBLE_EQ(mean[1], 5);
  EXPECT_EQ(sd[1], kMiss);  // one value has no deviation
  EXPECT_EQ(skew[1], 77);
  EXPECT_EQ(mean[2], 77);   // an empty group is left alone
  EXPECT_EQ(sd[2], 77);
  EXPECT_EQ(sd[3], 0);
  EXPECT_EQ(skew[3], kMiss);  // no skew without spread
  EXPECT_DOUBLE_EQ(sd[4], std::sqrt(2.0));
  EXPECT_EQ(skew[4], 77);
}

TEST(StatBacktransform, CodesAndMarkers) {
  const std::vector<double> in = {2.0, -999.0, kMiss, -1.0, -2.00005, 0.5, -3.0};
  std::vector<float> out(in.size(), 5.0f);
  EXPECT_EQ(STAT_BACKTRANSFORM(2, 7, in, out), 7);
  EXPECT_FLOAT_EQ(out[0], 100.0f);
  for (size_t i : {1u, 2u, 3u, 4u}) EXPECT_EQ(out[i], 5.0f) << i;
  EXPECT_FLOAT_EQ(out[5], static_cast<float>(std::sqrt(10.0)));
  EXPECT_FLOAT_EQ(out[6], 0.001f);
  std::fill(out.begin(), out.end(), 5.0f);
  EXPECT_EQ(STAT_BACKTRANSFORM(3, 7, in, out), 7);
  EXPECT_EQ(out[0], 4.0f);
  EXPECT_EQ(out[6], -9.0f);
  EXPECT_EQ(out[2], 5.0f);
  EXPECT_EQ(STAT_BACKTRANSFORM(1, 1, in, out), 1);
  EXPECT_EQ(out[0], 2.0f);
  EXPECT_EQ(STAT_BACKTRANSFORM(1, 0, in, out), 0);
  EXPECT_EQ(STAT_BACKTRANSFORM(1, -1, in, out), STAT_RC_BAD_ARGUMENT);
  EXPECT_EQ(STAT_BACKTRANSFORM(1, 8, in, out), STAT_RC_NO_ROOM);
}

}  // namespace
}  // namespace qx
