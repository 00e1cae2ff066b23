#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/result_codes.h"
#include "stats/series_events.h"
#include "stats/series_test_support.h"
#include "timeseries/date_value.h"

namespace qx {
namespace {

using series_test::M;
using series_test::stamps;

constexpr float kNoWindowMax = -1e15f;

struct EventsOut {
  std::vector<DATE_VALUE> t;
  std::vector<float> v;
  DATE_VALUE extreme_date = -1.0;
  float extreme_value = -1.0f;
  explicit EventsOut(size_t n) : t(n, -1.0), v(n, -1.0f) {}
};

int32_t run_annual(const std::vector<DATE_VALUE>& t, const std::vector<float>& v, int32_t mode,
               int32_t code, int32_t X, int32_t capacity, EventsOut& out) {
  return TSALGO_ANNUAL_SERIES(static_cast<int32_t>(t.size()), t, v, mode, code, X, capacity, out.t,
                              out.v, out.extreme_date, out.extreme_value);
}

// Dates of a daily series by index.
size_t day_index(DATE_VALUE t0, int y, int m, int d, int h) {
  return static_cast<size_t>((DATE_JOIN(y, m, d, h, 0) - t0) / 24.0);
}

TEST(SeriesAnnual, HydrologicalYearsBeginWithTheFirstOfNovemberAtTheSeriesTime) {
  // Daily values at 07:00 from 01.01.2000 to 31.12.2002 (1096 days).
  const DATE_VALUE t0 = DATE_JOIN(2000, 1, 1, 7, 0);
  const auto t = stamps(t0, 1096, 24.0);
  std::vector<float> v(t.size(), 1.0f);
  v[day_index(t0, 2000, 10, 10, 7)] = 3.0f;
  v[day_index(t0, 2000, 10, 20, 7)] = 3.0f;  // equal: the earlier window keeps the entry
  v[day_index(t0, 2000, 11, 1, 7)] = 5.0f;   // the first window of the second year
  v[day_index(t0, 2002, 3, 15, 7)] = 9.0f;
  EventsOut out(4);
  ASSERT_EQ(run_annual(t, v, 2, 13, 1, 4, out), 4);
  const std::pair<DATE_VALUE, float> expected[] = {{DATE_JOIN(2000, 10, 10, 7, 0), 3.0f},
                                                   {DATE_JOIN(2000, 11, 1, 7, 0), 5.0f},
                                                   {DATE_JOIN(2002, 3, 15, 7, 0), 9.0f},
                                                   {DATE_JOIN(2002, 11, 1, 7, 0), 1.0f}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(out.t[i], expected[i].first) << i;
    EXPECT_EQ(out.v[i], expected[i].second) << i;
  }
  EXPECT_EQ(out.extreme_date, DATE_JOIN(2002, 3, 15, 7, 0));
  EXPECT_EQ(out.extreme_value, 9.0f);
  EventsOut small(3);
  EXPECT_EQ(run_annual(t, v, 2, 13, 1, 3, small), STAT_RC_NO_ROOM);

  // Hourly from 05:00: the value of 01.11. 02:00 still belongs to the first year.
  const DATE_VALUE h0 = DATE_JOIN(2000, 10, 25, 5, 0);
  const auto th = stamps(h0, 265, 1.0);
  std::vector<float> vh(th.size(), 1.0f);
  vh[static_cast<size_t>(DATE_JOIN(2000, 11, 1, 2, 0) - h0)] = 8.0f;
  EventsOut hourly(3);
  ASSERT_EQ(run_annual(th, vh, 2, 13, 1, 3, hourly), 2);
  EXPECT_EQ(hourly.t[0], DATE_JOIN(2000, 11, 1, 2, 0));
  EXPECT_EQ(hourly.v[0], 8.0f);
  EXPECT_EQ(hourly.t[1], DATE_JOIN(2000, 11, 1, 5, 0));
  EXPECT_EQ(hourly.v[1], 1.0f);
}

TEST(SeriesAnnual, SeasonsAndDegenerateCalls) {
  // Monthly values 1..24 on the first of each month, January 2000 to December 2001.
  std::vector<DATE_VALUE> t;
  std::vector<float> v;
  for (int i = 0; i < 24; ++i) {
    t.push_back(DATE_JOIN(2000 + i / 12, i % 12 + 1, 1, 0, 0));
    v.push_back(static_cast<float>(i + 1));
  }
  EventsOut out(3);
  // Summer half-years: May-October 2000 and 2001, and a third season begun
  // by November 2001 that gets no window.
  ASSERT_EQ(run_annual(t, v, 2, 15, 1, 3, out), 3);
  EXPECT_EQ(out.t[0], DATE_JOIN(2000, 10, 1, 0, 0));
  EXPECT_EQ(out.v[0], 10.0f);
  EXPECT_EQ(out.t[1], DATE_JOIN(2001, 10, 1, 0, 0));
  EXPECT_EQ(out.v[1], 22.0f);
  EXPECT_EQ(out.v[2], kNoWindowMax);
  EXPECT_EQ(out.t[2], -1.0);
  EventsOut mins(3);
  ASSERT_EQ(run_annual(t, v, 1, 15, 1, 3, mins), 3);
  EXPECT_EQ(mins.v[0], 5.0f);
  EXPECT_EQ(mins.v[1], 17.0f);
  EXPECT_EQ(mins.v[2], 1e15f);
  EventsOut two(2);
  EXPECT_EQ(run_annual(t, v, 2, 15, 1, 2, two), STAT_RC_NO_ROOM);

  EventsOut all(2);
  EXPECT_EQ(run_annual(t, v, 2, 0, 1, 2, all), 1);  // "ALL" takes no window
  EXPECT_EQ(all.v[0], kNoWindowMax);
  EXPECT_EQ(all.extreme_value, -1.0f);  // no window compared: not written
  EXPECT_EQ(run_annual(t, v, 2, 14, 24, 2, all), 0);
  EXPECT_EQ(run_annual(t, v, 2, 14, 0, 2, all), 0);
  EXPECT_EQ(run_annual(t, v, 3, 14, 1, 2, all), 0);
}

TEST(SeriesAnnual, MissingValuesCountAsNothing) {
  const auto t = stamps(DATE_JOIN(2000, 1, 1, 0, 0), 5, 24.0);
  const std::vector<float> v = {4, M, 6, 1, 2};
  // Windows of 2: 4 + 0 = 4, (gap first: not compared), 6 + 1 = 7, 1 + 2 = 3.
  struct Case { int32_t mode, X; DATE_VALUE date; float value; };
  const Case cases[] = {{2, 2, t[2], 7.0f}, {1, 2, t[3], 3.0f}, {1, 1, t[3], 1.0f}};
  for (const Case& c : cases) {
    EventsOut out(2);
    ASSERT_EQ(run_annual(t, v, c.mode, 14, c.X, 2, out), 1);
    EXPECT_EQ(out.t[0], c.date) << c.mode << " " << c.X;
    EXPECT_EQ(out.v[0], c.value) << c.mode << " " << c.X;
  }
}

TEST(SeriesAnnual, MeansOfValidValuesPerCalendarSeason) {
  const std::vector<DATE_VALUE> t = {DATE_JOIN(2000, 3, 1, 0, 0), DATE_JOIN(2000, 4, 1, 0, 0),
                                     DATE_JOIN(2000, 5, 1, 0, 0), DATE_JOIN(2001, 2, 1, 0, 0),
                                     DATE_JOIN(2001, 3, 1, 0, 0), DATE_JOIN(2001, 4, 1, 0, 0),
                                     DATE_JOIN(2002, 6, 1, 0, 0)};
  const std::vector<float> v = {2, 6, 4, 1, M, 3, 9};
  auto run = [&](int16_t mode, int16_t code, int32_t R, int32_t& capacity, EventsOut& out) {
    return TSALGO_ANNUAL_SERIES_MEAN(mode, code, R, 7, t, v, capacity, out.t, out.v, out.extreme_date,
                                     out.extreme_value);
  };
  // Calendar years, windows of 2 valid values: 2000 (2+6, 6+4) -> 10 / 2;
  // 2001 (1+3, the gap skipped) -> 4 / 2; 2002 has one value only: 0 at 0.
  EventsOut out(5);
  int32_t capacity = 5;
  ASSERT_EQ(run(2, 14, 2, capacity, out), 3);
  EXPECT_EQ(capacity, 3);
  const std::pair<DATE_VALUE, float> expected[] = {{t[1], 5.0f}, {t[3], 2.0f}, {0.0, 0.0f}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(out.t[i], expected[i].first) << i;
    EXPECT_EQ(out.v[i], expected[i].second) << i;
  }
  EXPECT_EQ(out.extreme_date, t[1]);
  EXPECT_EQ(out.extreme_value, 5.0f);
  // The whole series as one season: windows 8, 10, 5, 4, 12 -> 12 / 2 from 01.04.2001.
  capacity = 5;
  ASSERT_EQ(run(2, 0, 2, capacity, out), 1);
  EXPECT_EQ(out.t[0], t[5]);
  EXPECT_EQ(out.v[0], 6.0f);

  struct Bad { int16_t mode, code; int32_t R, capacity, expected; };
  const Bad bad[] = {{2, 14, 7, 5, STAT_RC_BAD_ARGUMENT}, {2, 14, 0, 5, STAT_RC_BAD_ARGUMENT},
                     {2, 14, 2, 0, STAT_RC_NO_ROOM},      {0, 14, 2, 5, STAT_RC_BAD_ARGUMENT},
                     {2, 17, 2, 5, STAT_RC_BAD_ARGUMENT}, {2, 14, 2, 2, STAT_RC_NO_ROOM}};
  for (const Bad& b : bad) {
    int32_t cap = b.capacity;
    EXPECT_EQ(run(b.mode, b.code, b.R, cap, out), b.expected) << b.mode << " " << b.code << " " << b.R;
  }
}

int32_t partial_steps(const std::vector<float>& v, int32_t mode, int32_t code, int32_t Y,
                      int16_t flag, float threshold, int32_t N, EventsOut& out, int32_t X = 1) {
  const auto t = stamps(DATE_JOIN(2000, 1, 1, 0, 0), static_cast<int32_t>(v.size()), 1.0);
  return TSALGO_PARTIAL_SERIES(static_cast<int32_t>(v.size()), t, v, mode, code, X, Y, flag,
                               threshold, N, out.t, out.v);
}

int32_t partial_hours(const std::vector<float>& v, int32_t mode, int32_t code, int32_t H, float f,
                      int16_t flag, float threshold, int32_t N, EventsOut& out) {
  const auto t = stamps(DATE_JOIN(2000, 1, 1, 0, 0), static_cast<int32_t>(v.size()), 1.0);
  return TSALGO_PARTIAL_SERIES_H(static_cast<int32_t>(v.size()), t, v, mode, code, 1, H, f, flag,
                                 threshold, N, out.t, out.v);
}

// Events as (hours after the first stamp, value), in the order written.
std::vector<std::pair<double, float>> written_events(const EventsOut& out, int32_t n) {
  std::vector<std::pair<double, float>> r;
  for (int32_t i = 0; i < n; ++i) r.emplace_back(out.t[i] - DATE_JOIN(2000, 1, 1, 0, 0), out.v[i]);
  return r;
}

TEST(SeriesPartial, IndependentEventsBySteps) {
  using Events = std::vector<std::pair<double, float>>;
  struct Case { std::vector<float> v; int32_t mode; int16_t flag; float threshold; int32_t N; Events expected; };
  const std::vector<float> peaks = {1, 5, 3, 10, 8, 2, 1};
  const std::vector<float> lows = {9, 5, 7, 0, 2, 8, 9};
  const Case cases[] = {
      // Window 1 is taken as window 4 (10) lies above the two between; window
      // 4 comes three windows later.
      {peaks, 2, 0, 0.0f, 7, {{3, 10.0f}, {0, 1.0f}}},
      {peaks, 2, 1, 5.0f, 7, {{3, 10.0f}}},
      {peaks, 2, 0, 0.0f, 1, {{3, 10.0f}}},
      // A minimum series: descending, and a count takes the smallest.
      {lows, 1, 0, 0.0f, 7, {{0, 9.0f}, {3, 0.0f}}},
      {lows, 1, 0, 0.0f, 1, {{3, 0.0f}}},
      {lows, 1, 1, 5.0f, 7, {{3, 0.0f}}},
      // A candidate two windows after the last event replaces it when larger.
      {{1, 2, 0, 3, 4, 0, 0, 0}, 2, 0, 0.0f, 8, {{4, 4.0f}, {1, 2.0f}}},
      // An equal one does not: the earlier 9 stays.
      {{1, 2, 3, 9, 9, 0, 0, 0}, 2, 0, 0.0f, 8, {{3, 9.0f}, {0, 1.0f}}},
      // Threshold mode with every event at or below the threshold.
      {peaks, 2, 1, 10.0f, 7, {}},
  };
  for (const Case& c : cases) {
    EventsOut out(c.v.size());
    const int32_t n = partial_steps(c.v, c.mode, 13, 2, c.flag, c.threshold, c.N, out);
    EXPECT_EQ(written_events(out, std::max(n, 0)), c.expected) << c.mode << " " << c.flag << " " << c.N;
  }
  EventsOut out(7);
  for (int32_t code : {0, 5, 12}) EXPECT_EQ(partial_steps(peaks, 2, code, 2, 0, 0.0f, 7, out), 0) << code;
  EXPECT_EQ(partial_steps({1, 5, 3}, 2, 13, 2, 0, 0.0f, 3, out), 0);  // no candidate
  EXPECT_EQ(partial_steps(peaks, 2, 13, 2, 0, 0.0f, 7, out, 7), STAT_RC_NO_ROOM);
  EXPECT_EQ(partial_steps(peaks, 2, 13, 2, 0, 0.0f, 8, out), STAT_RC_NO_ROOM);
  EXPECT_EQ(partial_steps(peaks, 2, 13, 7, 0, 0.0f, 7, out), STAT_RC_BAD_ARGUMENT);
  EXPECT_EQ(partial_steps(peaks, 2, 13, -1, 0, 0.0f, 7, out), STAT_RC_BAD_ARGUMENT);
  EXPECT_EQ(partial_steps(peaks, 2, 13, 2, 0, 0.0f, 7, out, 0), STAT_RC_BAD_ARGUMENT);

  // An independence distance of more windows than lie before the first
  // candidate: the first accepted window opens the list.
  std::vector<float> long_series(10003, 0.0f);
  long_series[10001] = 5.0f;
  EventsOut one(10003);
  EXPECT_EQ(partial_steps(long_series, 2, 13, 10000, 0, 0.0f, 5, one), 1);
  EXPECT_EQ(one.v[0], 0.0f);
}

TEST(SeriesPartial, IndependentEventsByHours) {
  using Events = std::vector<std::pair<double, float>>;
  struct Case { std::vector<float> v; int16_t flag; float threshold; int32_t N; Events expected; };
  const Case cases[] = {
      // 3 hours after the event of 10 (more than H/2 = 2, at most H = 4) the
      // series fell to 5, exactly 0.5 x 10: a new event.
      {{1, 1, 1, 10, 5, 6, 8, 1, 1, 1, 1, 1}, 0, 0.0f, 12, {{3, 10.0f}, {6, 8.0f}}},
      // Falling to 5.5 only: dependent, and smaller, so dropped.
      {{1, 1, 1, 10, 5.5f, 6, 8, 1, 1, 1, 1, 1}, 0, 0.0f, 12, {{3, 10.0f}}},
      // Dependent and larger: it replaces the event.
      {{1, 1, 1, 8, 6, 7, 10, 1, 1, 1, 1, 1}, 0, 0.0f, 12, {{6, 10.0f}}},
      // Less than H/2 after the first stamp: never a peak.
      {{1, 9, 1, 1, 1, 1, 1}, 0, 0.0f, 7, {}},
      // Equal sums in one neighbourhood: only the earliest.
      {{1, 1, 1, 5, 5, 1, 1, 1, 1}, 0, 0.0f, 9, {{3, 5.0f}}},
      {{1, 1, 1, 10, 5, 6, 8, 1, 1, 1, 1, 1}, 1, 8.0f, 12, {{3, 10.0f}}},
      {{1, 1, 1, 10, 5, 6, 8, 1, 1, 1, 1, 1}, 1, 10.0f, 12, {}},
  };
  for (const Case& c : cases) {
    EventsOut out(c.v.size());
    const int32_t n = partial_hours(c.v, 2, 13, 4, 0.5f, c.flag, c.threshold, c.N, out);
    EXPECT_EQ(written_events(out, std::max(n, 0)), c.expected) << c.v[4] << " " << c.flag;
  }
  EventsOut out(12);
  const std::vector<float> v = {1, 1, 1, 10, 5, 6, 8, 1, 1, 1, 1, 1};
  EXPECT_EQ(partial_hours(v, 2, 12, 4, 0.5f, 0, 0.0f, 12, out), 0);  // "DEZ" selects no event
  EXPECT_EQ(partial_hours(v, 2, 13, 4, 0.5f, 0, 0.0f, 13, out), STAT_RC_NO_ROOM);
  // A minimum series.
  EXPECT_EQ(partial_hours({5, 5, 5, 1, 4, 5, 5, 5, 5}, 1, 16, 4, 0.5f, 0, 0.0f, 9, out), 1);
  EXPECT_EQ(out.v[0], 1.0f);
}

}  // namespace
}  // namespace qx
