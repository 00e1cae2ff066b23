#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "core/missing_values.h"
#include "core/result_codes.h"
#include "stats/stat_names.h"
#include "stats/stat_plotpos.h"

namespace qx {
namespace {

struct PlotposRun {
  std::vector<float> sorted, tnpp, result;
  int32_t rc = -1;
};

PlotposRun plotpos(int32_t id, std::vector<float> asked, int32_t Y, std::vector<float> sample) {
  PlotposRun r;
  r.sorted.assign(sample.size(), -1.0f);
  r.tnpp.assign(sample.size(), -1.0f);
  r.result.assign(asked.size(), -1.0f);
  r.rc = STAT_PLOTPOS(id, static_cast<int32_t>(asked.size()), asked, Y, static_cast<int32_t>(sample.size()), sample,
                      r.sorted, r.tnpp, r.result);
  return r;
}

TEST(StatPlotpos, WeibullOnNineAnnualValues) {
  // Formula 3, N = Y = 9: T(i) = 1/(1 - i/10) = 10/(10 - i); rank 8 (T = 5) is
  // the first above 4.5, no rank exceeds 12 (the largest T is 10).
  const std::vector<float> sample = {5, 9, 1, 7, 3, 8, 2, 6, 4};
  for (int32_t id : {STAT_PLOTPOS_WEIBULL, STAT_PLOTPOS_CALIFORNIA}) {
    const PlotposRun r = plotpos(id, {4.5f, 12.0f}, 9, sample);
    ASSERT_EQ(r.rc, 1);
    for (int i = 1; i <= 9; ++i) {
      EXPECT_EQ(r.sorted[static_cast<size_t>(i - 1)], static_cast<float>(i));
      EXPECT_NEAR(r.tnpp[static_cast<size_t>(i - 1)], 10.0 / (10 - i), 1e-5);
    }
    EXPECT_EQ(r.result[0], 8.0f);
    EXPECT_EQ(r.result[1], MISSING_VALUE);
  }
}

TEST(StatPlotpos, RefusalsAndTooShortSample) {
  // N = 1: nothing touched.
  PlotposRun r = plotpos(3, {2.0f}, 1, {4.0f});
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.result[0], -1.0f);
  // Bad identifier, Y = 0.
  EXPECT_EQ(plotpos(0, {2.0f}, 5, {1, 2}).rc, 0);
  EXPECT_EQ(plotpos(10, {2.0f}, 5, {1, 2}).rc, 0);
  EXPECT_EQ(plotpos(3, {2.0f}, 0, {1, 2}).rc, 0);
  // Y = 30, N = 14 < trunc(15): results missing, the copy unsorted.
  std::vector<float> fourteen;
  for (int i = 14; i >= 1; --i) fourteen.push_back(static_cast<float>(i));
  r = plotpos(3, {2.0f, 5.0f}, 30, fourteen);
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.result[0], MISSING_VALUE);
  EXPECT_EQ(r.result[1], MISSING_VALUE);
  EXPECT_EQ(r.sorted[0], 14.0f);
  fourteen.push_back(15.0f);
  EXPECT_EQ(plotpos(3, {2.0f}, 30, fourteen).rc, 1);
}

TEST(StatPlotpos, EventsScaledToYears) {
  // Hazen, N = 4 events in Y = 2 years: T(i) = (2/4)/(1 - (i - 0.5)/4).
  const PlotposRun r = plotpos(STAT_PLOTPOS_HAZEN, {1.0f}, 2, {4, 3, 2, 1});
  ASSERT_EQ(r.rc, 1);
  const std::array<double, 4> expected = {0.5 / (1 - 0.125), 0.5 / (1 - 0.375), 0.5 / (1 - 0.625), 0.5 / (1 - 0.875)};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(r.tnpp[i], expected[i], 1e-5);
  // First T above 1 is rank 3 (1.333).
  EXPECT_EQ(r.result[0], 3.0f);
}

TEST(StatPlotpos, AllNineFormulas) {
  std::vector<float> sample = {3, 1, 2};
  std::vector<float> sorted(3);
  std::vector<float> pp(27, -1.0f);
  EXPECT_EQ(STAT_PLOTPOS_ALL(0, 3, sample, sorted, 27, pp), 9);
  EXPECT_EQ(pp[0], -1.0f);
  // Nine blocks are always written, so a room below 9 N is refused for any k.
  std::vector<float> big(89);
  std::vector<float> ten(10, 1.0f), ten_sorted(10);
  EXPECT_EQ(STAT_PLOTPOS_ALL(9, 10, ten, ten_sorted, 89, big), STAT_RC_NO_ROOM);
  EXPECT_EQ(STAT_PLOTPOS_ALL(1, 10, ten, ten_sorted, 89, big), STAT_RC_NO_ROOM);
  ASSERT_EQ(STAT_PLOTPOS_ALL(9, 3, sample, sorted, 27, pp), 1);
  EXPECT_EQ(sorted, (std::vector<float>{1, 2, 3}));
  // Rank 2 of 3: i/(N+1) = 0.5, (i-0.5)/N = 0.5, (i-0.3)/3.4, (i-0.375)/3.25,
  // 5/10, 1.56/3.12, 1.00001/3, 1.00001/4.
  const std::array<double, 9> rank2 = {0.5, 0.5, 0.5, 1.7 / 3.4, 1.625 / 3.25, 0.5, 1.56 / 3.12, 1.00001 / 3, 1.00001 / 4};
  for (size_t b = 0; b < 9; ++b) EXPECT_NEAR(pp[b * 3 + 1], rank2[b], 1e-6) << "formula " << b + 1;
}

TEST(StatPlotpos, ReturnPeriodOfRank) {
  struct Case {
    int32_t i, N;
    float A, B;
    std::optional<int32_t> Y;
    double T;
  };
  // (1 + 0)/(1 + 1) = 0.5 gives 2; times Y/N = 10 gives 20; N = 0, N + B = 0
  // and P = 1 (i + A = N + B) give 0.
  const std::array<Case, 5> cases = {{{1, 1, 0, 1, std::nullopt, 2.0},
                                      {1, 1, 0, 1, 10, 20.0},
                                      {1, 0, 0, 1, std::nullopt, 0.0},
                                      {1, 1, 0, -1, std::nullopt, 0.0},
                                      {2, 1, 0, 1, std::nullopt, 0.0}}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(STAT_TN_FROM_RANK(c.i, c.N, c.A, c.B, c.Y), c.T);
}

TEST(StatPlotpos, SortKeepsTiesInSeriesOrderAndPutsNaNLast) {
  std::vector<float> v = {2.0f, std::nanf(""), -1.5f, 0.0f, 2.0f, -0.0f, -1e30f, 7.0f};
  std::vector<int32_t> idx(v.size());
  stat_sort_values(v, idx);
  EXPECT_EQ(idx, (std::vector<int32_t>{7, 3, 4, 6, 1, 5, 8, 2}));
  EXPECT_EQ(v[0], -1e30f);
  EXPECT_TRUE(std::isnan(v[7]));
}

}  // namespace
}  // namespace qx
