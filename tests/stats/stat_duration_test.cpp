#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "core/missing_values.h"
#include "core/result_codes.h"
#include "stats/stat_duration.h"
#include "stats/stat_keywords.h"
#include "timeseries/date_value.h"

namespace qx {
namespace {

struct Curve {
  std::vector<int32_t> idx;
  std::vector<double> x;
  std::vector<float> v;
  int32_t n = -1;
  int32_t rc = -99;
};

// Hourly stamps from 1 January 2000.
std::vector<DATE_VALUE> hourly(size_t n) {
  std::vector<DATE_VALUE> d;
  const DATE_VALUE t0 = DATE_JOIN(2000, 1, 1, 0, 0);
  for (size_t i = 0; i < n; ++i) d.push_back(t0 + static_cast<double>(i));
  return d;
}

Curve duration(int16_t interpretation, const std::vector<float>& values, int16_t period = 0,
               std::vector<DATE_VALUE> dates = {}, int16_t mode = 0) {
  if (dates.empty()) dates = hourly(values.size());
  Curve c;
  c.idx.assign(values.size(), 0);
  c.x.assign(values.size(), 0);
  c.v.assign(values.size(), 0);
  c.rc = TSALGO_DURATION(mode, interpretation, period, static_cast<int32_t>(values.size()), dates, values, c.n, c.idx,
                         c.x, c.v);
  return c;
}

TEST(StatDurationCurve, UnweightedCurve) {
  const Curve c = duration(0, {3, 1, 2});
  ASSERT_EQ(c.rc, 3);
  EXPECT_EQ(c.v, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(c.idx, (std::vector<int32_t>{2, 3, 1}));
  EXPECT_DOUBLE_EQ(c.x[0], 1.0 / 3);
  EXPECT_DOUBLE_EQ(c.x[1], 2.0 / 3);
  EXPECT_DOUBLE_EQ(c.x[2], 1.0);
}

TEST(StatDurationCurve, TimeWeights) {
  // Block to the right on hourly 5, 6, 7: weights 1, 1, 0 h.
  Curve c = duration(2, {5, 6, 7});
  ASSERT_EQ(c.rc, 3);
  EXPECT_NEAR(c.x[0], 0.5, 1e-12);
  EXPECT_NEAR(c.x[1], 1.0, 1e-12);
  EXPECT_NEAR(c.x[2], 1.0, 1e-12);
  // Interpolation: weights 0.5, 1, 0.5 of a total of 2.
  c = duration(1, {5, 6, 7});
  EXPECT_NEAR(c.x[0], 0.25, 1e-12);
  EXPECT_NEAR(c.x[1], 0.75, 1e-12);
  // Block to the left on 7, 6, 5: weights 0, 1, 1; the sorted 5, 6, 7 have 1, 1, 0.
  c = duration(3, {7, 6, 5});
  EXPECT_NEAR(c.x[0], 0.5, 1e-12);
  EXPECT_NEAR(c.x[1], 1.0, 1e-12);
  EXPECT_NEAR(c.x[2], 1.0, 1e-12);
}

TEST(StatDurationCurve, RefusedModes) {
  EXPECT_EQ(duration(4, {1, 2}).rc, STAT_RC_BAD_ARGUMENT);
  EXPECT_EQ(duration(0, {1, 2}, 0, {}, 1).rc, STAT_RC_BAD_ARGUMENT);
  // A period code that accepts no month gives an empty curve.
  EXPECT_EQ(duration(0, {1, 2}, 17).rc, 0);
}

TEST(StatDurationCurve, PeriodKeepsWeightsOfTheWholeSeries) {
  // Stamps 31 Jan 00:00, 1 Feb 00:00 (24 h later), 1 Feb 06:00; block to the
  // right: the January value has 24 h, the February values 6 h and 0 h.
  const std::vector<DATE_VALUE> d = {DATE_JOIN(2000, 1, 31, 0, 0), DATE_JOIN(2000, 2, 1, 0, 0),
                                     DATE_JOIN(2000, 2, 1, 6, 0)};
  Curve c = duration(2, {9, 1, 2}, 1, d);
  ASSERT_EQ(c.rc, 1);
  EXPECT_EQ(c.v[0], 9.0f);
  EXPECT_EQ(c.idx[0], 1);
  EXPECT_DOUBLE_EQ(c.x[0], 1.0);
  c = duration(2, {9, 1, 2}, 2, d);
  ASSERT_EQ(c.rc, 2);
  EXPECT_DOUBLE_EQ(c.x[0], 1.0);  // 6 of 6 h; the last value adds nothing
}

TEST(StatDurationCurve, MissingValueLeftOut) {
  // Unweighted: 4, missing, 2 give two points, not a 0.0 point.
  Curve c = duration(0, {4, MISSING_VALUE, 2});
  ASSERT_EQ(c.rc, 2);
  EXPECT_EQ(c.v, (std::vector<float>{2, 4, 0}));
  EXPECT_EQ(c.idx[0], 3);
  EXPECT_EQ(c.idx[1], 1);
  EXPECT_DOUBLE_EQ(c.x[0], 0.5);
  // Interpolation on hourly 4, gap, 2: the neighbours keep their 0.5 h each.
  c = duration(1, {4, MISSING_VALUE, 2});
  ASSERT_EQ(c.rc, 2);
  EXPECT_DOUBLE_EQ(c.x[0], 0.5);
}

TEST(StatDurationCurve, ZeroTotalWeightGivesRankFractions) {
  // One value under block to the right has weight 0.
  Curve c = duration(2, {5});
  ASSERT_EQ(c.rc, 1);
  EXPECT_DOUBLE_EQ(c.x[0], 1.0);
}

TEST(StatDurationCurve, YearBlockSortedInPlace) {
  std::vector<float> values = {3, 1, 2};
  const std::vector<DATE_VALUE> d = hourly(3);
  std::vector<int32_t> idx(3);
  std::vector<double> x(3);
  std::vector<float> out(3);
  int32_t n = 0;
  ASSERT_EQ(HYOJAHR_DURATION(0, 0, 3, d, values, n, idx, x, out), 3);
  EXPECT_EQ(values, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(idx, (std::vector<int32_t>{2, 3, 1}));
  EXPECT_EQ(HYOJAHR_DURATION(4, 0, 3, d, values, n, idx, x, out), STAT_RC_BAD_ARGUMENT);
}

// A long series with many equal values (among them both zeros), missing
// values, gaps between the stamps and a period of some months only: the
// curve is the values in ascending order, equal values in series order,
// each fraction the running sum of the weights in that order over the
// total, as a stable sort of the positions gives it.
TEST(StatDurationCurve, LongSeriesWithTiesMatchesAStableSortOfThePositions) {
  const size_t N = 20000;
  std::vector<float> values(N);
  std::vector<DATE_VALUE> dates(N);
  uint32_t x = 2463534242u;
  DATE_VALUE t = DATE_JOIN(1999, 11, 1, 0, 0);
  for (size_t i = 0; i < N; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    const uint32_t r = x % 1000;
    values[i] = r < 20 ? MISSING_VALUE : r < 40 ? -0.0f : r < 60 ? 0.0f : static_cast<float>(r % 97) * 0.25f - 5.0f;
    dates[i] = t;
    t += 1.0 + static_cast<double>(x >> 29);  // 1 to 8 hours apart
  }
  const int16_t period = TSALGO_PERIOD_WIN;  // November to April only
  for (int16_t interpretation : {0, 1, 2, 3}) {
    for (int16_t p : {int16_t{0}, period}) {
      const Curve c = duration(interpretation, values, p, dates);
      std::vector<size_t> order;
      for (size_t i = 0; i < N; ++i) {
        if (values[i] == MISSING_VALUE) continue;
        if (p != 0 && !TSALGO_IN_PERIOD(p, DATE_MONTH(dates[i]))) continue;
        order.push_back(i);
      }
      std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return values[a] < values[b]; });
      ASSERT_EQ(c.rc, static_cast<int32_t>(order.size()));
      double S = 0.0;
      std::vector<double> running;
      for (size_t i : order) {
        const size_t lo = i > 0 ? i - 1 : 0;
        const size_t hi = i + 1 < N ? i + 1 : N - 1;
        const double w = interpretation == 1   ? 0.5 * (dates[hi] - dates[i]) + 0.5 * (dates[i] - dates[lo])
                         : interpretation == 2 ? dates[hi] - dates[i]
                         : interpretation == 3 ? dates[i] - dates[lo]
                                               : 1.0;
        S += w;
        running.push_back(S);
      }
      for (size_t k = 0; k < order.size(); ++k) {
        ASSERT_EQ(c.idx[k], static_cast<int32_t>(order[k]) + 1) << k;
        ASSERT_EQ(c.v[k], values[order[k]]) << k;
        ASSERT_EQ(c.x[k], running[k] / S) << k;
      }
    }
  }
}

struct Mapped {
  std::vector<double> x;
  std::vector<float> v;
  int32_t rc = -99;
};

Mapped map_curve(const std::vector<double>& xin, int32_t nout) {
  std::vector<float> vin;
  for (size_t i = 0; i < xin.size(); ++i) vin.push_back(static_cast<float>(i + 1));
  Mapped m;
  m.x.assign(static_cast<size_t>(std::max(nout, 1)), -1.0);
  m.v.assign(static_cast<size_t>(std::max(nout, 1)), -1.0f);
  m.rc = TSALGO_DURATION_MAP(static_cast<int32_t>(xin.size()), xin, vin, nout, m.x, m.v);
  return m;
}

std::vector<double> tenths(int n) {
  std::vector<double> x;
  for (int i = 1; i <= n; ++i) x.push_back(i / 10.0);
  return x;
}

TEST(StatDurationMap, EvenlySpacedPlaces) {
  // s = 0.5: inputs 1, 5 (0.5, the first at or above 0.5) and 10.
  Mapped m = map_curve(tenths(10), 3);
  ASSERT_EQ(m.rc, 3);
  EXPECT_EQ(m.v, (std::vector<float>{1, 5, 10}));
  // Same count: a copy.
  m = map_curve(tenths(4), 4);
  EXPECT_EQ(m.rc, 4);
  EXPECT_EQ(m.v, (std::vector<float>{1, 2, 3, 4}));
  // 11 places, s = 0.1f: the target of place 4 is 3 * 0.1f = 0.30000000447,
  // above a point at exactly 0.3, so place 4 takes the next point.
  const std::vector<double> xin = {0.1, 0.2, 0.3, 0.35, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0};
  m = map_curve(xin, 11);
  ASSERT_EQ(m.rc, 11);
  EXPECT_EQ(m.v[3], 4.0f);
  EXPECT_DOUBLE_EQ(m.x[3], 0.35);
}

TEST(StatDurationMap, CountsAndInputThatRunsOut) {
  EXPECT_EQ(map_curve(tenths(3), 0).rc, STAT_RC_BAD_ARGUMENT);
  EXPECT_EQ(map_curve({}, 3).rc, 0);
  Mapped m = map_curve(tenths(3), 1);
  EXPECT_EQ(m.rc, 1);
  EXPECT_EQ(m.v[0], 3.0f);
  // Inputs 0.125, 0.25, 0.375 onto 5 places (targets 0.25, 0.5, 0.75):
  // place 2 takes input 2, place 3 finds none, so it gets input 3 and is the
  // result; every later place holds input 3 too.
  m = map_curve({0.125, 0.25, 0.375}, 5);
  EXPECT_EQ(m.rc, 3);
  EXPECT_EQ(m.v, (std::vector<float>{1, 2, 3, 3, 3}));
  // Inputs 0.1, 0.2, 1.0 onto 5 places (targets 0.25, 0.5, 0.75): place 2
  // takes input 3 (1.0), place 3 finds none: it is held by place 2, result 2.
  m = map_curve({0.1, 0.2, 1.0}, 5);
  EXPECT_EQ(m.rc, 2);
  EXPECT_EQ(m.v, (std::vector<float>{1, 3, 3, 3, 3}));
}

TEST(StatDurationClasses, EqualWidthsAndGivenLimits) {
  const std::vector<float> values = {0, 5, 10, 12};
  const std::vector<DATE_VALUE> d = hourly(4);
  std::vector<double> limits(3);
  std::vector<int32_t> counts(2);
  std::vector<float> sums(3);
  float lo = 0, hi = 10;
  ASSERT_EQ(TSALGO_DURATION_CLASSES(0, lo, hi, 4, d, values, 2, limits, counts, sums), 3);
  EXPECT_EQ(limits, (std::vector<double>{0, 5, 10}));
  EXPECT_EQ(counts, (std::vector<int32_t>{1, 2}));
  EXPECT_FLOAT_EQ(sums[0], 0.0f);
  EXPECT_FLOAT_EQ(sums[1], 1.0f / 3);
  EXPECT_FLOAT_EQ(sums[2], 1.0f);
  // Missing limits become the extremes of the valid values (the gap left out).
  const std::vector<float> gappy = {2, MISSING_VALUE, 6};
  lo = MISSING_VALUE;
  hi = MISSING_VALUE;
  ASSERT_EQ(TSALGO_DURATION_CLASSES(0, lo, hi, 3, hourly(3), gappy, 2, limits, counts, sums), 2);
  EXPECT_EQ(lo, 2.0f);
  EXPECT_EQ(hi, 6.0f);
  EXPECT_EQ(counts, (std::vector<int32_t>{1, 1}));
  // Both limits 0: the caller's limits.
  limits = {0, 1, 11};
  lo = hi = 0;
  ASSERT_EQ(TSALGO_DURATION_CLASSES(0, lo, hi, 4, d, values, 2, limits, counts, sums), 3);
  EXPECT_EQ(counts, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(hi, 11.0f);
}

TEST(StatDurationClasses, Refusals) {
  const std::vector<float> values = {1, 2};
  const std::vector<DATE_VALUE> d = hourly(2);
  std::vector<double> limits = {0, 5, 3};
  std::vector<int32_t> counts(2);
  std::vector<float> sums(3);
  float lo = 0, hi = 0;
  EXPECT_EQ(TSALGO_DURATION_CLASSES(0, lo, hi, 2, d, values, 2, limits, counts, sums), STAT_RC_BAD_ARGUMENT);
  lo = 5;
  hi = 5;
  EXPECT_EQ(TSALGO_DURATION_CLASSES(0, lo, hi, 2, d, values, 2, limits, counts, sums), STAT_RC_BAD_ARGUMENT);
  lo = 0;
  hi = 5;
  EXPECT_EQ(TSALGO_DURATION_CLASSES(0, lo, hi, 2, d, values, 0, limits, counts, sums), STAT_RC_BAD_ARGUMENT);
}

}  // namespace
}  // namespace qx
