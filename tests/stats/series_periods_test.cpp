#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <vector>

#include "core/numeric.h"
#include "core/result_codes.h"
#include "stats/series_periods.h"
#include "stats/series_test_support.h"
#include "stats/stat_keywords.h"
#include "timeseries/date_value.h"

namespace qx {
namespace series_periods_detail {
double round7(double x);
}
namespace {

using series_test::M;
using series_test::stamps;

constexpr double kSumZeroAfterStart = static_cast<double>(0.0002777f);  // [h] the zero of SUM after a start

struct PeriodsOut {
  std::vector<DATE_VALUE> t;
  std::vector<float> v;
  explicit PeriodsOut(size_t n) : t(n, -1.0), v(n, -1.0f) {}
};

// RESAMPLE with the usual factor 1, the filter 0 and no weights.
int32_t run_resample(int32_t op, int32_t code, int32_t n_units, const std::vector<DATE_VALUE>& t,
                 const std::vector<float>& v, int32_t capacity, PeriodsOut* out,
                 DATE_VALUE reference = DATE_JOIN(1990, 1, 1, 0, 0), int16_t interp_in = 2,
                 int16_t interp_out = 1, bool rate = false, int16_t filter = 0,
                 double factor = 1.0) {
  std::vector<DATE_VALUE> no_t;
  std::vector<float> no_v;
  return TSALGO_RESAMPLE(static_cast<int16_t>(op), rate, interp_in, interp_out, factor, reference,
                         code, n_units, filter, static_cast<int32_t>(t.size()), t, v, 0, {},
                         capacity, out ? std::span<DATE_VALUE>(out->t) : std::span<DATE_VALUE>(no_t),
                         out ? std::span<float>(out->v) : std::span<float>(no_v));
}

TEST(SeriesResample, CountingCalls) {
  // 241 hourly values from 00:00 of one day to 00:00 ten days later.
  const auto t = stamps(DATE_JOIN(2000, 1, 1, 0, 0), 241, 1.0);
  const std::vector<float> v(241, 1.0f);
  struct Case { int32_t op, code, n_units, expected; };
  const Case cases[] = {
      {TSALGO_OP_MEAN, 4, 1, 12},   // D = 10 days: 10 + 2
      {TSALGO_OP_MEAN, 4, 2, 7},    // D = 5 periods of 2 days
      {TSALGO_OP_SUM, 4, 1, 262},   // 241 + 1 + 2 x 10
      {TSALGO_OP_SUM, 0, 0, 241},   // without a period: n
      {TSALGO_OP_INTEGRATION, 0, 0, 241},
      {TSALGO_OP_MOVINGAVG, 4, 1, 241},
      {TSALGO_OP_LAG, 4, -1, 241},  // a negative shift is a shift
      {TSALGO_OP_MEAN, 0, 0, STAT_RC_BAD_ARGUMENT},
      {TSALGO_OP_MIN, 4, 0, STAT_RC_BAD_ARGUMENT},
      {TSALGO_OP_MAX, 4, -1, STAT_RC_BAD_ARGUMENT},
      {TSALGO_OP_SUM, 4, -1, STAT_RC_BAD_ARGUMENT},
      {TSALGO_OP_MEAN, 9, 1, STAT_RC_BAD_ARGUMENT},
  };
  for (const Case& c : cases)
    EXPECT_EQ(run_resample(c.op, c.code, c.n_units, t, v, 0, nullptr), c.expected)
        << "op " << c.op << " code " << c.code << " N " << c.n_units;
  for (int32_t op : {1, 2, 3, 4, 5, 6, 8}) {
    PeriodsOut out(4);
    const std::vector<DATE_VALUE> one_t(t.begin(), t.begin() + 1);
    const std::vector<float> one_v(1, 1.0f);
    EXPECT_EQ(run_resample(op, 4, 1, one_t, one_v, 0, nullptr), 0) << op;
    EXPECT_EQ(run_resample(op, 4, 1, one_t, one_v, 4, &out), 0) << op;
  }
}

TEST(SeriesResample, GridDatesThatCannotBeFormedAreRejected) {
  const auto t = stamps(DATE_JOIN(2000, 3, 10, 0, 0), 10, 24.0);
  const auto u = stamps(DATE_JOIN(2000, 1, 31, 0, 0), 10, 24.0);
  const std::vector<float> v(10, 1.0f);
  PeriodsOut out(20);
  // Aligned start 31.03.2000 lies after 10.03., one month back is 31.02.
  EXPECT_EQ(run_resample(TSALGO_OP_MEAN, 2, 1, t, v, 0, nullptr, DATE_JOIN(1990, 1, 31, 0, 0)),
            STAT_RC_BAD_ARGUMENT);
  EXPECT_EQ(run_resample(TSALGO_OP_MEAN, 2, 1, t, v, 20, &out, DATE_JOIN(1990, 1, 31, 0, 0)),
            STAT_RC_BAD_ARGUMENT);
  // Aligned start 30.01.2000 exists, the first period end 30.02. does not.
  EXPECT_EQ(run_resample(TSALGO_OP_MAX, 2, 1, u, v, 0, nullptr, DATE_JOIN(1990, 1, 30, 0, 0)),
            STAT_RC_BAD_ARGUMENT);
  EXPECT_EQ(run_resample(TSALGO_OP_SUM, 2, 1, u, v, 20, &out, DATE_JOIN(1990, 1, 30, 0, 0)),
            STAT_RC_BAD_ARGUMENT);
  EXPECT_EQ(out.t[0], -1.0);  // nothing written
}

TEST(SeriesResample, ExtremesPerHydrologicalYear) {
  // Daily values at 00:00 from 15.03.2000 to 10.03.2001.
  const DATE_VALUE t0 = DATE_JOIN(2000, 3, 15, 0, 0);
  const auto t = stamps(t0, 361, 24.0);
  std::vector<float> v(361, 1.0f);
  auto set = [&](int y, int m, int d, float x) { v[static_cast<size_t>((DATE_JOIN(y, m, d, 0, 0) - t0) / 24.0)] = x; };
  set(2000, 6, 1, 5.0f);
  set(2000, 11, 1, 7.0f);  // stamped at the end of the first period: belongs to it
  set(2000, 11, 2, 6.0f);
  set(2001, 1, 1, 6.0f);   // equal to 02.11.2000: the earlier one is reported
  set(2000, 3, 20, M);     // passed over
  const DATE_VALUE hyd = DATE_JOIN(1990, 11, 1, 0, 0);

  DATE_VALUE reference = hyd;
  bool rate = false;
  const int32_t room = TSALGO_RESAMPLE(TSALGO_OP_MAX, rate, 2, 1, 1.0, reference, 1, 1, 0, 361, t,
                                       v, 0, {}, 0, {}, {});
  ASSERT_GE(room, 2);
  EXPECT_EQ(reference, DATE_JOIN(1999, 11, 1, 0, 0));  // aligned start, moved back a year

  struct Case { int32_t op; int16_t filter; double factor; std::vector<std::pair<DATE_VALUE, float>> expected; };
  const Case cases[] = {
      {TSALGO_OP_MAX, 0, 2.0, {{DATE_JOIN(2000, 11, 1, 0, 0), 14.0f}, {DATE_JOIN(2000, 11, 2, 0, 0), 12.0f}}},
      // May to October only: the second year has no such value and no pair.
      {TSALGO_OP_MAX, 15, 1.0, {{DATE_JOIN(2000, 6, 1, 0, 0), 5.0f}}},
      // The earliest of equal minima; the missing value is no minimum.
      {TSALGO_OP_MIN, 0, 1.0, {{t0, 1.0f}, {DATE_JOIN(2000, 11, 3, 0, 0), 1.0f}}},
  };
  for (const Case& c : cases) {
    PeriodsOut out(static_cast<size_t>(room));
    const int32_t n = run_resample(c.op, 1, 1, t, v, room, &out, hyd, 2, 1, false, c.filter, c.factor);
    ASSERT_EQ(n, static_cast<int32_t>(c.expected.size())) << c.op << " " << c.filter;
    for (int32_t i = 0; i < n; ++i) {
      EXPECT_EQ(out.t[i], c.expected[i].first) << i;
      EXPECT_EQ(out.v[i], c.expected[i].second) << i;
    }
  }
  PeriodsOut small(1);
  EXPECT_EQ(run_resample(TSALGO_OP_MAX, 1, 1, t, v, 1, &small, hyd), STAT_RC_NO_ROOM);
}

TEST(SeriesResample, MovingAverage) {
  const DATE_VALUE t0 = DATE_JOIN(2000, 1, 1, 0, 0);
  const auto t = stamps(t0, 5, 1.0);
  const std::vector<float> v = {4, 8, 12, 16, 20};
  auto run = [&](const std::vector<DATE_VALUE>& tt, const std::vector<float>& vv,
                 const std::vector<float>& w, int16_t interp_out, int32_t capacity, PeriodsOut& out) {
    DATE_VALUE reference = t0;
    bool rate = false;
    return TSALGO_RESAMPLE(TSALGO_OP_MOVINGAVG, rate, 1, interp_out, 1.0, reference, 0, 0, 0,
                           static_cast<int32_t>(tt.size()), tt, vv, static_cast<int32_t>(w.size()),
                           w, capacity, out.t, out.v);
  };
  // Weights 1, 2, 1 (sum 4): (4 + 16 + 12) / 4 = 8, then 12 and 16.
  const std::vector<float> w = {1, 2, 1};
  struct Case { int16_t interp_out; int32_t first_stamp; };
  for (const Case c : {Case{1, 1}, Case{2, 0}, Case{3, 2}, Case{5, 2}, Case{4, 1}}) {
    PeriodsOut out(5);
    ASSERT_EQ(run(t, v, w, c.interp_out, 5, out), 3);
    for (int32_t j = 0; j < 3; ++j) {
      EXPECT_EQ(out.t[j], t[c.first_stamp + j]) << c.interp_out;
      EXPECT_EQ(out.v[j], 8.0f + 4.0f * j);
    }
  }
  PeriodsOut out(5);
  EXPECT_EQ(run(t, {4, 8, 12, 16, M}, w, 1, 5, out), 3);
  EXPECT_EQ(out.v[1], 12.0f);
  EXPECT_EQ(out.v[2], M);  // a gap in the window
  EXPECT_EQ(run(t, v, {1, 2}, 1, 5, out), STAT_RC_NO_ROOM);
  EXPECT_EQ(run(t, v, {1, 1, 1, 1, 1, 1, 1}, 1, 5, out), STAT_RC_UNKNOWN_NAME);
  EXPECT_EQ(run(t, v, {1, -2, 1}, 1, 5, out), STAT_RC_BAD_ARGUMENT);
  EXPECT_EQ(run(t, v, w, 1, 2, out), STAT_RC_NO_ROOM);
  // A series that is not equidistant, wherever its odd step lies (the third
  // to the fourth date is the case of the weights 1, 2, 1 over five values
  // whose window starts alone would miss): -303.
  const std::vector<std::vector<DATE_VALUE>> uneven = {{t0, t0 + 1, t0 + 3, t0 + 4, t0 + 5},
                                                       {t0, t0 + 1, t0 + 2, t0 + 4, t0 + 5},
                                                       {t0, t0 + 1, t0 + 2, t0 + 3, t0 + 5}};
  for (const std::vector<DATE_VALUE>& tu : uneven) {
    PeriodsOut u(5);
    EXPECT_EQ(run(tu, v, w, 1, 5, u), STAT_RC_UNEVEN_STEP) << tu[3] - t0 << " " << tu[4] - t0;
  }
}

TEST(SeriesResample, LagShiftsStampsAndKeepsGaps) {
  const std::vector<DATE_VALUE> t = {DATE_JOIN(2000, 1, 15, 0, 0), DATE_JOIN(2000, 2, 15, 0, 0),
                                     DATE_JOIN(2000, 3, 15, 0, 0)};
  const std::vector<float> v = {1, M, 3};
  struct Case { int32_t code, n_units; std::vector<DATE_VALUE> expected; };
  const Case cases[] = {
      {2, 1, {DATE_JOIN(2000, 2, 15, 0, 0), DATE_JOIN(2000, 3, 15, 0, 0), DATE_JOIN(2000, 4, 15, 0, 0)}},
      {1, 1, {DATE_JOIN(2001, 1, 15, 0, 0), DATE_JOIN(2001, 2, 15, 0, 0), DATE_JOIN(2001, 3, 15, 0, 0)}},
      {7, 30, {t[0] + 30.0f / 3600.0f, t[1] + 30.0f / 3600.0f, t[2] + 30.0f / 3600.0f}},
      {0, 0, t},
      {5, 0, t},
  };
  for (const Case& c : cases) {
    PeriodsOut out(3);
    ASSERT_EQ(run_resample(TSALGO_OP_LAG, c.code, c.n_units, t, v, 3, &out, t[0], 2, 1, false, 0, 2.0), 3);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(out.t[i], c.expected[i]) << c.code << " " << i;
    EXPECT_EQ(out.v[0], 2.0f);
    EXPECT_EQ(out.v[1], M);  // the gap stays a gap, whatever the factor
    EXPECT_EQ(out.v[2], 6.0f);
  }
  PeriodsOut out(3);
  EXPECT_EQ(run_resample(TSALGO_OP_LAG, 8, 1, t, v, 3, &out), STAT_RC_BAD_ARGUMENT);
  EXPECT_EQ(run_resample(TSALGO_OP_LAG, 2, 1, t, v, 2, &out), STAT_RC_NO_ROOM);
  // 31 January plus one month does not exist.
  const std::vector<DATE_VALUE> end_of_month = {DATE_JOIN(2000, 1, 31, 0, 0), DATE_JOIN(2000, 2, 29, 0, 0)};
  EXPECT_EQ(run_resample(TSALGO_OP_LAG, 2, 1, end_of_month, {1, 2}, 3, &out), STAT_RC_BAD_ARGUMENT);
  EXPECT_EQ(run_resample(TSALGO_OP_DIFF, 4, 1, t, v, 3, &out), STAT_RC_BAD_ARGUMENT);
}

TEST(SeriesAggregate, MeanOfBlockSeriesFromTenOClock) {
  // Hourly BLOCKR values 0, 1, ..., 38 from 01.01.2000 10:00 to 03.01.2000 00:00.
  const DATE_VALUE t0 = DATE_JOIN(2000, 1, 1, 10, 0);
  const auto t = stamps(t0, 39, 1.0);
  std::vector<float> v(39);
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(i);
  const DATE_VALUE d2 = DATE_JOIN(2000, 1, 2, 0, 0), d3 = DATE_JOIN(2000, 1, 3, 0, 0);
  // Day 1: 14 hours of the values 0..13, mean 6.5; day 2: 14..37, mean 25.5.
  struct Case { int16_t interp_out; std::vector<std::pair<DATE_VALUE, float>> expected; };
  const Case cases[] = {
      {1, {{DATE_JOIN(2000, 1, 1, 17, 0), 6.5f}, {DATE_JOIN(2000, 1, 2, 12, 0), 25.5f}}},
      {2, {{t0, 6.5f}, {d2, 25.5f}, {d3, M}}},
      {3, {{t0, M}, {d2, 6.5f}, {d3, 25.5f}}},
  };
  for (const Case& c : cases) {
    bool rate = false;
    DATE_VALUE reference = DATE_JOIN(1990, 1, 1, 0, 0);
    const int32_t room = TSALGO_RESAMPLE(TSALGO_OP_MEAN, rate, 2, c.interp_out, 1.0, reference, 4,
                                         1, 0, 39, t, v, 0, {}, 0, {}, {});
    EXPECT_EQ(room, 4);  // D = 2 days
    PeriodsOut out(static_cast<size_t>(room));
    const int32_t n = TSALGO_RESAMPLE(TSALGO_OP_MEAN, rate, 2, c.interp_out, 1.0, reference, 4, 1,
                                      0, 39, t, v, 0, {}, room, out.t, out.v);
    EXPECT_TRUE(rate);  // Mean works on rates
    ASSERT_EQ(n, static_cast<int32_t>(c.expected.size())) << c.interp_out;
    for (int32_t i = 0; i < n; ++i) {
      EXPECT_EQ(out.t[i], c.expected[i].first) << c.interp_out << " " << i;
      EXPECT_EQ(out.v[i], c.expected[i].second) << c.interp_out << " " << i;
    }
  }
  PeriodsOut one(1);
  EXPECT_EQ(run_resample(TSALGO_OP_MEAN, 4, 1, t, v, 1, &one, DATE_JOIN(1990, 1, 1, 0, 0), 2, 3), 1);
  EXPECT_EQ(one.t[0], t0);
  EXPECT_EQ(one.v[0], M);
}

TEST(SeriesAggregate, MissingValuesMarkEveryPeriodTheirStepsReach) {
  // BLOCKR stamps; the missing end value at day 2 06:00 closes a step that
  // spans midnight, so days 1 and 2 are missing, day 3 is (5 + 6) / 2.
  const std::vector<DATE_VALUE> t = {DATE_JOIN(2000, 1, 1, 0, 0), DATE_JOIN(2000, 1, 1, 12, 0),
                                     DATE_JOIN(2000, 1, 2, 6, 0),  DATE_JOIN(2000, 1, 2, 18, 0),
                                     DATE_JOIN(2000, 1, 3, 0, 0),  DATE_JOIN(2000, 1, 3, 12, 0),
                                     DATE_JOIN(2000, 1, 4, 0, 0)};
  const std::vector<float> v = {1, 2, M, 4, 5, 6, 7};
  PeriodsOut out(8);
  ASSERT_EQ(run_resample(TSALGO_OP_MEAN, 4, 1, t, v, 8, &out), 3);
  EXPECT_EQ(out.v[0], M);
  EXPECT_EQ(out.v[1], M);
  EXPECT_EQ(out.v[2], 5.5f);
  EXPECT_EQ(out.t[2], DATE_JOIN(2000, 1, 3, 12, 0));
}

TEST(SeriesAggregate, RunningSumPerDay) {
  // Two days of hourly BLOCKR values 1, summed unweighted: each step adds 1.
  const DATE_VALUE t0 = DATE_JOIN(2000, 1, 1, 0, 0);
  const auto t = stamps(t0, 49, 1.0);
  const std::vector<float> v(49, 1.0f);
  const int32_t room = run_resample(TSALGO_OP_SUM, 4, 1, t, v, 0, nullptr);
  ASSERT_EQ(room, 49 + 1 + 2 * 2);
  PeriodsOut out(static_cast<size_t>(room));
  ASSERT_EQ(run_resample(TSALGO_OP_SUM, 4, 1, t, v, room, &out), 50);
  EXPECT_EQ(out.t[0], t0 + kSumZeroAfterStart);
  EXPECT_EQ(out.v[0], 0.0f);
  EXPECT_EQ(out.t[1], t0 + 1.0);
  EXPECT_EQ(out.v[1], 1.0f);
  EXPECT_EQ(out.t[24], t0 + 24.0);
  EXPECT_EQ(out.v[24], 24.0f);
  EXPECT_EQ(out.t[25], t0 + 24.0 + kSumZeroAfterStart);  // the zero after the second day's start
  EXPECT_EQ(out.v[25], 0.0f);
  EXPECT_EQ(out.v[26], 1.0f);
  EXPECT_EQ(out.t[49], t0 + 48.0);
  EXPECT_EQ(out.v[49], 24.0f);
  // A capacity of 0 handed to the aggregation writes nothing.
  bool rate = false;
  PeriodsOut none(2);
  EXPECT_EQ(TSALGO_AGGREGATE(TSALGO_OP_SUM, 0, rate, 2, 1, 1, 49, true, 1.0, t0, 4, 1, 49, t, v, 0,
                             none.t, none.v),
            0);
  EXPECT_EQ(none.t[0], -1.0);
}

TEST(SeriesAggregate, RunningSumRestartsEveryFirstOfNovember) {
  // Daily values 1 from 29.10. to 03.11.2000 without a grid, reset code 13.
  // The record of 01.11. 00:00 ends the year and holds its total of three
  // days; the sum starts again after it.
  const auto t = stamps(DATE_JOIN(2000, 10, 29, 0, 0), 6, 24.0);
  const std::vector<float> v(6, 1.0f);
  PeriodsOut out(6);
  ASSERT_EQ(run_resample(TSALGO_OP_SUM, 0, 0, t, v, 6, &out, t[0], 2, 1, false, 13), 6);
  const float expected[] = {0, 1, 2, 3, 1, 2};
  EXPECT_EQ(out.t[0], t[0] + kSumZeroAfterStart);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(out.v[i], expected[i]) << i;
  for (size_t i = 1; i < 6; ++i) EXPECT_EQ(out.t[i], t[i]) << i;

  // Daily rates 1 at noon, weighted by their seconds: the step from 31.10.
  // 12:00 to 01.11. 12:00 crosses the reset, and the new year's sum starts
  // with its 12 hours after 00:00: 43200, then 43200 + 86400.
  const auto noon = stamps(DATE_JOIN(2000, 10, 30, 12, 0), 4, 24.0);
  PeriodsOut across(4);
  ASSERT_EQ(run_resample(TSALGO_OP_SUM, 0, 0, noon, std::vector<float>(4, 1.0f), 4, &across, noon[0], 2, 1, true, 13),
            4);
  const float sums[] = {0, 86400, 43200, 129600};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(across.v[i], sums[i]) << i;
}

TEST(SeriesAggregate, IntegrationAndEmptyMean) {
  // INTERPOL 0, 2, 4 hourly: (0 + 2) / 2 x 3600 + (2 + 4) / 2 x 3600 = 14400.
  const auto t = stamps(DATE_JOIN(2000, 1, 1, 0, 0), 3, 1.0);
  PeriodsOut out(3);
  ASSERT_EQ(run_resample(TSALGO_OP_INTEGRATION, 0, 0, t, {0, 2, 4}, 3, &out, t[0], 1, 1, true), 1);
  EXPECT_EQ(out.t[0], t[2]);
  EXPECT_EQ(out.v[0], 14400.0f);
  // Repeated stamps only: a mean over no time is missing.
  bool rate = false;
  const std::vector<DATE_VALUE> same = {t[0], t[0]};
  ASSERT_EQ(TSALGO_AGGREGATE(TSALGO_OP_MEAN, 0, rate, 2, 1, 1, 2, true, 1.0, t[0], 0, 0, 2, same,
                             std::vector<float>{5, 5}, 3, out.t, out.v),
            1);
  EXPECT_EQ(out.v[0], M);
}

TEST(SeriesAggregate, IntegralOfWholeSeries) {
  const auto t = stamps(DATE_JOIN(2000, 1, 1, 0, 0), 3, 1.0);
  const std::vector<float> v = {3, 7, 12};
  struct Case { int16_t interp; float factor; float expected; };
  const Case cases[] = {
      {4, 2.0f, 9.0f},                       // cumulative: last minus first, no factor
      {5, 1.0f, 0.0f},                       // SUMDT
      {2, 1.0f, (3 + 7) * 3600.0f},          // blocks to the right
      {2, 2.0f, (3 + 7) * 7200.0f},
      {3, 1.0f, (7 + 12) * 3600.0f},         // blocks to the left
      {1, 1.0f, (5.0f + 9.5f) * 3600.0f},    // trapezoids
  };
  for (const Case& c : cases) EXPECT_EQ(TSALGO_INTEGRAL(c.interp, c.factor, 3, t, v), c.expected) << c.interp;
  EXPECT_EQ(TSALGO_INTEGRAL(4, 1.0f, 1, t, v), 0.0f);
}

TEST(SeriesAggregate, RunningSumPlain) {
  // Hourly values 1 from 00:00 to 03:00 (BLOCKR, weighted by seconds), in
  // periods of 2 hours from 00:00: the step that ends at 02:00 closes the
  // period, the next one adds its empty part there again.
  const DATE_VALUE t0 = DATE_JOIN(2000, 1, 1, 0, 0);
  const auto t = stamps(t0, 4, 1.0);
  const std::vector<float> v(4, 1.0f);
  auto run = [&](DATE_VALUE& reference, int32_t code, int32_t n_units, int32_t capacity, PeriodsOut& out) {
    return TSALGO_RUNNING_SUM(2, true, 1.0f, reference, code, n_units, M, 4, t, v, capacity, out.t, out.v);
  };
  PeriodsOut out(12);
  DATE_VALUE reference = DATE_JOIN(1990, 1, 1, 0, 0);
  EXPECT_EQ(run(reference, 5, 2, 0, out), 4 + 1 + 2 * 2);  // NINT(1.5) = 2
  ASSERT_EQ(run(reference, 5, 2, 12, out), 6);
  EXPECT_EQ(reference, t0);
  const std::pair<DATE_VALUE, float> expected[] = {{t0 + kSumZeroAfterStart, 0},    {t0 + 1, 3600}, {t0 + 2, 7200},
                                                   {t0 + 2, 7200},    {t0 + 2 + kSumZeroAfterStart, 0}, {t0 + 3, 3600}};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(out.t[i], expected[i].first) << i;
    EXPECT_EQ(out.v[i], expected[i].second) << i;
  }
  // A grid at half past: its start 00:30 lies after the first stamp, which
  // opens a first period of half an hour.
  reference = DATE_JOIN(1990, 1, 1, 0, 30);
  EXPECT_EQ(run(reference, 5, 2, 0, out), 4 + 1 + 2 * 2 + 2);
  ASSERT_EQ(run(reference, 5, 2, 12, out), 8);
  EXPECT_EQ(reference, t0 + 0.5);
  const std::pair<DATE_VALUE, float> half[] = {{t0 + kSumZeroAfterStart, 0},       {t0 + 0.5, 1800}, {t0 + 0.5 + kSumZeroAfterStart, 0},
                                               {t0 + 1, 1800},       {t0 + 2, 5400},   {t0 + 2.5, 7200},
                                               {t0 + 2.5 + kSumZeroAfterStart, 0}, {t0 + 3, 1800}};
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(out.t[i], half[i].first) << i;
    EXPECT_EQ(out.v[i], half[i].second) << i;
  }
  for (int32_t code : {0, 7}) EXPECT_EQ(run(reference, code, 1, 12, out), STAT_RC_BAD_ARGUMENT);
  EXPECT_EQ(run(reference, 5, 0, 12, out), STAT_RC_BAD_ARGUMENT);
}

// The aggregation rounds every minute count to 7 decimals; its short way
// must give the same bits as the text round trip for any magnitude: minute
// counts of long series, values a hair off a half (where only the round trip
// can decide), negative counts and the small counts of one step.
TEST(SeriesPeriods, MinuteRoundingMatchesTheTextRoundTrip) {
  std::mt19937_64 rng(20261219);
  std::vector<double> xs = {0.0, -0.0, 5.0, -5.0, 1e-9, -1e-9, 0.00000005, 0.00000015, 1440.0, 2.5e7, 4.0e8, 5.0e8};
  for (double k : {3.0, 1234567.0, 98765432.0, 2.5e13, 3.999e14})
    for (double hair : {0.0, 1e-3, -1e-3, 0.02, -0.02}) xs.push_back((k + 0.5 + hair) / 1.0e7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 200000; ++i) {
    const double magnitude = std::pow(10.0, -3.0 + 12.0 * unit(rng));  // 1e-3 .. 1e9 minutes
    xs.push_back((i % 2 == 0 ? 1.0 : -1.0) * magnitude * unit(rng));
  }
  int mismatches = 0;
  for (double x : xs) {
    const double a = series_periods_detail::round7(x), b = ROUND_DECIMALS(x, 7);
    // A count that rounds to zero may come back as -0 from the text; both
    // zeros act alike in the sums.
    const bool same = std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b) || (a == 0.0 && b == 0.0);
    if (!same && ++mismatches <= 5)
      ADD_FAILURE() << "x=" << x << " short " << a << " round trip " << b;
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace qx
