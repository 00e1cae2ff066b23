#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/result_codes.h"
#include "stats/series_test_support.h"
#include "stats/series_thresholds.h"
#include "timeseries/date_value.h"

namespace qx {
namespace {

using series_test::M;
using series_test::stamps;
using FilterPoints = std::vector<std::pair<double, float>>;  // (hours after the first stamp, value)

const DATE_VALUE kThrStart = DATE_JOIN(2000, 1, 1, 0, 0);

struct FilterCase {
  const char* what;
  int16_t code;
  int16_t interp;
  bool keep, show, valid_only;
  float low, high;
  std::string mode;
  std::vector<float> v;
  double step;  // [h]
  FilterPoints expected;
};

// The filter with outputs of twice the series length.
int32_t run_filter(const FilterCase& c, FilterPoints& got) {
  const auto t = stamps(kThrStart, static_cast<int32_t>(c.v.size()), c.step);
  std::vector<DATE_VALUE> tout(2 * c.v.size(), -1.0);
  std::vector<float> vout(2 * c.v.size(), -1.0f);
  const int32_t n = TSALGO_THRESHOLD(c.code, c.interp, c.keep, c.show, c.valid_only, c.low, c.high, c.mode,
                                     "h", static_cast<int32_t>(c.v.size()), t, c.v, tout, vout);
  got.clear();
  for (int32_t i = 0; i < n; ++i) got.emplace_back(tout[i] - kThrStart, vout[i]);
  return n;
}

TEST(SeriesThreshold, PointsOfTheFilter) {
  const FilterCase cases[] = {
      // A fall from above th to below tl in one step: crossings of th (at
      // (4-5)/(1-5) = 0.25) and of tl (at 0.75), then the sample.
      {"range fall", 5, 1, false, false, false, 2, 4, "", {5, 1}, 1, {{0, 2}, {0.25, 2}, {0.75, 0}, {1, 0}}},
      {"range rise", 5, 1, false, false, false, 2, 4, "", {1, 5}, 1, {{0, 0}, {0.25, 0}, {0.75, 2}, {1, 2}}},
      {"range fall, directions", 5, 1, false, true, false, 2, 4, "", {5, 1}, 1,
       {{0, 1}, {0.25, -1}, {0.75, -1}, {1, 0}}},
      // Kept values: the limits passed; a sample above keeps th, below after a
      // crossing it is 0.
      {"range kept values", 5, 1, true, false, false, 2, 4, "", {5, 1}, 1, {{0, 4}, {0.25, 4}, {0.75, 2}, {1, 0}}},
      // A sample at tl is neutral (0); the next one below it crosses nothing.
      {"range neutral", 5, 1, false, false, false, 2, 4, "", {3, 2, 1}, 1, {{0, 1}, {1, 0}, {2, 0}}},
      {"range neutral crossings", 5, 1, false, false, false, 2, 4, "INTERSECT", {3, 2, 1}, 1, {{0, 1}}},
      // ">" 5 on days: up at 12 h, down at 60 h; durations in days.
      {"days", 4, 1, false, false, false, 5, 0, "INTERSECT|DURATION|d", {1, 9, 9, 1}, 24, {{0, 0}, {12, 0}, {60, 2}}},
      {"unknown unit", 4, 1, false, false, false, 5, 0, "INTERSECT|DURATION|x", {1, 9, 9, 1}, 24,
       {{0, 0}, {12, 0}, {60, 48}}},
      {"default unit", 4, 1, false, false, false, 5, 0, "INTERSECT|DURATION", {1, 9, 9, 1}, 24,
       {{0, 0}, {12, 0}, {60, 48}}},
      {"count", 4, 1, false, false, false, 5, 0, "INTERSECT|COUNT", {1, 9, 9, 1}, 24, {{0, 1}, {12, 1}, {60, 1}}},
      {"time between rises", 4, 1, false, false, false, 5, 0, "INTERSECT_UP|DURATION", {1, 9, 1, 9}, 24,
       {{12, 0}, {60, 48}}},
      {"falls", 4, 1, false, false, false, 5, 0, "INTERSECT_DOWN|DURATION", {1, 9, 1, 9}, 24, {{0, 0}, {36, 36}}},
      {"inside or not", 4, 1, false, false, false, 5, 0, "COUNT", {1, 9}, 1, {{0, 0}, {0.5, 1}, {1, 1}}},
      {"durations", 4, 1, false, false, false, 5, 0, "DURATION", {1, 9}, 1, {{0, 0}, {0.5, 0.5}, {1, 0.5}}},
      // Ten items are read, the eleventh ("d") is ignored: "x" after the
      // first DURATION is no unit, so 24 hours stay 24 in hours.
      {"many items", 4, 2, false, false, false, 0, 0, "DURATION|x|x|x|x|x|x|x|x|DURATION|d", {1, 1}, 24,
       {{0, 0}, {24, 24}}},
      {"constant inside", 1, 1, false, false, false, 5, 0, "", {1, 1, 1}, 1, {{0, 1}, {1, 1}, {2, 1}}},
      {"constant inside crossings", 1, 1, false, false, false, 5, 0, "INTERSECT", {1, 1, 1}, 1, {{0, 1}}},
      {"blocks", 3, 2, false, false, false, 5, 0, "", {1, 9}, 1, {{0, 0}, {1, 4}}},
      {"blocks have no crossings", 3, 2, false, false, false, 5, 0, "INTERSECT", {1, 9}, 1, {}},
      // "<": a value at t is outside; falling from it crosses at its own date.
      {"less at t", 1, 1, false, false, false, 5, 0, "", {5, 4}, 1, {{0, 5}, {0, 5}, {1, 4}}},
      {"at most at t", 2, 1, false, false, false, 5, 0, "", {5, 4}, 1, {{0, 5}, {1, 4}}},
      // ">" with valid values only: leaving the inside gives the sample 0 alone.
      {"valid only", 4, 1, false, false, true, 5, 0, "", {1, 9, 1}, 1, {{0, 0}, {0.5, 0}, {1, 4}, {2, 0}}},
      // No operator: every value passes unchanged.
      {"no operator", 0, 1, false, false, false, 5, 0, "", {1, 9}, 1, {{0, 1}, {1, 9}}},
      {"cumulative", 4, 4, false, false, false, 5, 0, "", {1, 9}, 1, {}},
      {"empty", 4, 1, false, false, false, 5, 0, "", {}, 1, {}},
  };
  for (const FilterCase& c : cases) {
    FilterPoints got;
    run_filter(c, got);
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

TEST(SeriesThreshold, ToleranceBandAndGaps) {
  FilterPoints got;
  // "<=" 1: the previous value lies above 1 but within the tolerance, so the
  // fall to 0.5 gives a crossing point although both samples are inside.
  const float above = 1.0000005f;
  EXPECT_EQ(run_filter({"band", 2, 1, false, false, false, 1, 0, "", {above, 0.5f}, 1, {}}, got), 3);
  // Two equal values inside the band: no crossing can be placed between them.
  ASSERT_EQ(run_filter({"flat band", 2, 1, false, false, false, 1, 0, "", {0.5f, above, above}, 1, {}}, got), 3);
  EXPECT_EQ(got[2].first, 2.0);
  EXPECT_EQ(got[2].second, above);
  // A gap is a very low value: with ">" 0 the series falls just after the
  // last value before it, 5 / (5 + 9999.999) of the step, and rises just
  // before the next one.
  ASSERT_EQ(run_filter({"gap", 4, 1, false, true, false, 0, 0, "INTERSECT", {5, M, 5}, 1, {}}, got), 3);
  EXPECT_EQ(got[0], std::make_pair(0.0, 1.0f));
  EXPECT_NEAR(got[1].first, 5.0 / 10004.999, 1e-6);
  EXPECT_EQ(got[1].second, -1.0f);
  EXPECT_NEAR(got[2].first, 2.0 - 5.0 / 10004.999, 1e-6);
  EXPECT_EQ(got[2].second, 1.0f);
  // Jumps across both limits twice: 1 + 3 + 3 points for room 6.
  EXPECT_EQ(run_filter({"room", 5, 1, false, false, false, 2, 4, "", {5, 1, 5}, 1, {}}, got), STAT_RC_NO_ROOM);
}

TEST(SeriesThreshold, CrossingModesFindEveryCrossingAndNoOther) {
  // Only the points with a direction are passed on; COUNT makes every value
  // 1, so the dates alone show which samples gave crossings. A crossing lies
  // at f = (t - yp) / (y - yp) of the step after the sample yp.
  const float nan = std::nanf("");
  const float band_above = 5.0000005f;  // within the tolerance above 5
  const float band_below = 4.9999995f;  // within the tolerance below 5
  const float th_band = 4.0000005f;     // within the tolerance above 4
  struct Case {
    const char* what;
    int16_t code;
    bool valid_only;
    float low, high;
    std::vector<float> v;
    std::vector<double> hours;  // the dates of the points, the first sample's 0 included
  };
  const double fb1 = (5.0 - 6.0) / (static_cast<double>(band_above) - 6.0);
  const double fb2 = (5.0 - static_cast<double>(band_above)) / (4.0 - static_cast<double>(band_above));
  const double fg1 = (5.0 - 4.0) / (static_cast<double>(band_below) - 4.0);
  const double fg2 = (5.0 - static_cast<double>(band_below)) / (6.0 - static_cast<double>(band_below));
  const Case cases[] = {
      // "<=" 5: falling into the band above 5 counts as a crossing down, and
      // so does leaving the band downwards (both samples inside).
      {"at most, band", 2, false, 5, 0, {6, band_above, 4}, {0, fb1, 1 + fb2}},
      {"at least, band", 3, false, 5, 0, {4, band_below, 6}, {0, fg1, 1 + fg2}},
      // "<" 5: a step from or to a value that is not a number crosses nothing;
      // 4 to 6 crosses at 0.5.
      {"less, not a number", 1, false, 5, 0, {6, nan, 4, 6}, {0, 2.5}},
      // ">" 5, valid values only: a sample outside gives no point, neither
      // the first nor a fall to the outside.
      {"greater, valid only", 4, true, 5, 0, {1, 9, 1, 9}, {0.5, 2.5}},
      {"greater, all", 4, false, 5, 0, {1, 9, 1, 9}, {0, 0.5, 1.5, 2.5}},
      // Equal neighbours at the threshold, then a rise from it: none.
      {"greater, flat at t", 4, false, 5, 0, {5, 5, 6}, {0}},
      // "<>" 2..4: neutral at 2 and 4 (and within the band above 4), below,
      // above, inside; a fall from above into the range crosses 4 at 0.5, from
      // inside to below 2 at 0.5, from below to above 2 at 0.25 and 4 at 0.75.
      {"range", 5, false, 2, 4, {3, 2, 1, 4, th_band, 5, 3, 1, 5}, {0, 5.5, 6.5, 7.25, 7.75}},
      {"range, valid only", 5, true, 2, 4, {3, 2, 1, 4, th_band, 5, 3, 1, 5}, {0, 5.5}},
  };
  for (const Case& c : cases) {
    FilterPoints got;
    run_filter({c.what, c.code, 1, false, false, c.valid_only, c.low, c.high, "INTERSECT|COUNT", c.v, 1, {}}, got);
    ASSERT_EQ(got.size(), c.hours.size()) << c.what;
    for (size_t k = 0; k < got.size(); ++k) {
      EXPECT_NEAR(got[k].first, c.hours[k], 1e-6) << c.what << " point " << k;
      EXPECT_EQ(got[k].second, 1.0f) << c.what;
    }
  }
  // A long series with crossings far apart, up and down: rises at i + 0.5
  // for i = 99, 299, ... and falls at i + 0.5 for i = 199, 399, ...
  std::vector<float> wave(1000);
  for (size_t i = 0; i < wave.size(); ++i) wave[i] = (i / 100) % 2 == 0 ? 1.0f : 9.0f;
  FilterPoints got;
  run_filter({"wave", 4, 1, false, false, false, 5, 0, "INTERSECT_UP|COUNT", wave, 1, {}}, got);
  const FilterPoints rises = {{99.5, 1}, {299.5, 1}, {499.5, 1}, {699.5, 1}, {899.5, 1}};
  EXPECT_EQ(got, rises);
}

TEST(SeriesCrossings, DatesAndDirections) {
  using Crossings = std::vector<std::pair<double, float>>;
  struct Case { float t; std::vector<float> v; Crossings expected; };
  const Case cases[] = {
      {1, {0, 4}, {{0.25, 1}}},                 // (1 - 0) / (4 - 0)
      {1, {2, 1, 2}, {{1, 1}}},                 // down to t and up again: one rise at the touch
      {1, {0, 1, 0}, {{1, -1}}},                // up to t and down again: one fall at the touch
      {1, {1, 1, 1}, {}},
      {1, {0, M, 4}, {}},                       // across a gap
      {1, {0, 4, M, 0}, {{0.25, 1}}},
      {2, {0, 4, 0, 4}, {{0.5, 1}, {1.5, -1}, {2.5, 1}}},
  };
  for (const Case& c : cases) {
    const auto t = stamps(kThrStart, static_cast<int32_t>(c.v.size()), 1.0);
    std::vector<DATE_VALUE> at(c.v.size() + 1, -1.0);
    std::vector<float> dir(c.v.size() + 1, -2.0f);
    const int32_t n = TSALGO_CROSSINGS(c.t, static_cast<int32_t>(c.v.size()), t, c.v, at, dir);
    Crossings got;
    for (int32_t i = 0; i < n; ++i) got.emplace_back(at[i] - kThrStart, dir[i]);
    EXPECT_EQ(got, c.expected) << c.v.size();
    for (size_t i = static_cast<size_t>(n); i < c.v.size(); ++i) {
      EXPECT_EQ(at[i], 0.0);  // cleared over N entries
      EXPECT_EQ(dir[i], 0.0f);
    }
    EXPECT_EQ(at[c.v.size()], -1.0);  // and no further
  }
  std::vector<DATE_VALUE> at(2, -1.0);
  std::vector<float> dir(2, -2.0f);
  EXPECT_EQ(TSALGO_CROSSINGS(1, 1, std::vector<DATE_VALUE>{kThrStart}, std::vector<float>{3}, at, dir), 0);
  EXPECT_EQ(at[0], 0.0);
  EXPECT_EQ(at[1], -1.0);
}

}  // namespace
}  // namespace qx
