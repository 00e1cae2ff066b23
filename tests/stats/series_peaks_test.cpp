#include <gtest/gtest.h>

#include <vector>

#include "core/result_codes.h"
#include "stats/series_peaks.h"
#include "stats/series_test_support.h"
#include "timeseries/date_value.h"

namespace qx {
namespace {

using series_test::M;
using series_test::stamps;

const DATE_VALUE kPeakStart = DATE_JOIN(2000, 1, 1, 0, 0);

// One wave by the 1-based positions of its peak, right and left limits
// (hourly stamps from kPeakStart) and their values.
struct Wave {
  int32_t peak;
  float peak_value;
  int32_t right;
  float right_value;
  int32_t left;
  float left_value;
  bool operator==(const Wave&) const = default;
};

struct WaveOut {
  std::vector<DATE_VALUE> pd, rd, ld;
  std::vector<float> pv, rv, lv;
  explicit WaveOut(size_t n) : pd(n, -1.0), rd(n, -1.0), ld(n, -1.0), pv(n, -1.0f), rv(n, -1.0f), lv(n, -1.0f) {}
};

// Threshold 5; a right (left) low below half the peak (dominant peak); a
// side ends at a value 1.5 times its low; a higher value becomes dominant
// when it rises more above the trough than the dominant peak did.
int32_t run_waves(const std::vector<float>& v, int32_t capacity, WaveOut& out) {
  const auto t = stamps(kPeakStart, static_cast<int32_t>(v.size()), 1.0);
  return TSALGO_EXTREMES(5.0f, static_cast<int32_t>(v.size()), t, v, 0.5f, 0.5f, 1.5f, 1.0f, capacity,
                         out.pd, out.pv, out.rd, out.rv, out.ld, out.lv);
}

int32_t wave_position(DATE_VALUE d) { return static_cast<int32_t>(d - kPeakStart) + 1; }

TEST(SeriesWaves, PeaksAndLimits) {
  struct Case { const char* what; std::vector<float> v; std::vector<Wave> expected; };
  const Case cases[] = {
      // The recession ends at 4: 4 / 1.5 > 2 and 10 x 0.5 > 2.
      {"one wave", {1, 2, 10, 6, 3, 2, 4, 1, 1}, {{3, 10, 6, 2, 1, 1}}},
      // 12 rises 6 above the trough 6, more than the 2 of the peak 8: it is
      // the dominant peak; the recession behind it never ends by the shape
      // test and stops at the last-but-one value.
      {"higher peak takes over", {1, 8, 6, 12, 5, 2, 3, 1}, {{4, 12, 6, 2, 1, 1}}},
      // A gap inside the recession is the right limit, and the low left of
      // the next wave.
      {"gap in the recession", {1, 10, 6, M, 8, 1, 1}, {{2, 10, 4, M, 1, 1}, {5, 8, 6, 1, 4, M}}},
      // An earlier equal value moves the peak back to the first value, which
      // is then its own left limit.
      {"peak back to the first value", {10, 2, 10, 4, 1, 1}, {{1, 10, 5, 1, 1, 10}}},
      {"flat top", {1, 7, 7, 7, 1, 1}, {{2, 7, 5, 1, 1, 1}}},
      {"peak at the threshold", {1, 5, 1, 1}, {}},
      {"constant", {3, 3, 3, 3}, {}},
      {"two values", {1, 9}, {}},
  };
  for (const Case& c : cases) {
    WaveOut out(c.v.size());
    const int32_t n = run_waves(c.v, static_cast<int32_t>(c.v.size()), out);
    std::vector<Wave> got;
    for (int32_t i = 0; i < n; ++i)
      got.push_back({wave_position(out.pd[i]), out.pv[i], wave_position(out.rd[i]), out.rv[i], wave_position(out.ld[i]), out.lv[i]});
    EXPECT_EQ(got, c.expected) << c.what;
    WaveOut counted(1);
    EXPECT_EQ(run_waves(c.v, 0, counted), n) << c.what;
    EXPECT_EQ(counted.pd[0], -1.0) << c.what;  // a counting call writes nothing
  }
  WaveOut one(1);
  EXPECT_EQ(run_waves({1, 10, 6, M, 8, 1, 1}, 1, one), STAT_RC_NO_ROOM);
}

TEST(SeriesWaves, MaximaOfASecondSeriesWithinShiftedLimits) {
  // A reference wave from 10:00 to 20:00 (peak 50 at 15:00), shifted by 2
  // hours: 12:00 to 22:00, both ends included; a second wave after the
  // series finds nothing.
  const auto day = [](int h) { return DATE_JOIN(2000, 5, 1, h, 0); };
  const std::vector<DATE_VALUE> peak = {day(15), day(15) + 24}, left = {day(10), day(10) + 24},
                                right = {day(20), day(20) + 24};
  const std::vector<float> peak_value = {50, 60};
  const auto t = stamps(day(8), 16, 1.0);  // 08:00 to 23:00
  struct Case { int hour_high_first; int hour_high_second; DATE_VALUE expected; };
  // Equal maxima 9 at the two ends: the earlier; then 9 at the right end only.
  for (const Case c : {Case{12, 22, day(12)}, Case{-1, 22, day(22)}}) {
    std::vector<float> v(16, 1.0f);
    v[3] = 99;   // 11:00, before the window
    v[15] = 100; // 23:00, after it
    if (c.hour_high_first >= 0) v[static_cast<size_t>(c.hour_high_first - 8)] = 9;
    v[static_cast<size_t>(c.hour_high_second - 8)] = 9;
    std::vector<DATE_VALUE> dma(2, -1.0), dsl(2, -1.0);
    std::vector<float> vma(2, -1.0f), vsl(2, -1.0f);
    EXPECT_EQ(TSALGO_PEAK_MATCH(2, peak, peak_value, left, right, 16, t, v, 5, 2, 0, dma, vma, dsl, vsl), 1);
    EXPECT_EQ(dma[0], -1.0);
    ASSERT_EQ(TSALGO_PEAK_MATCH(2, peak, peak_value, left, right, 16, t, v, 5, 2, 2, dma, vma, dsl, vsl), 1);
    EXPECT_EQ(dma[0], day(15));
    EXPECT_EQ(vma[0], 50.0f);
    EXPECT_EQ(dsl[0], c.expected);
    EXPECT_EQ(vsl[0], 9.0f);
  }
  // Two waves that both find values, room for one.
  const std::vector<DATE_VALUE> left2 = {day(6), day(10)}, right2 = {day(7), day(20)};
  std::vector<DATE_VALUE> d1(1), d2(1);
  std::vector<float> v1(1), v2(1);
  const std::vector<float> flat(16, 1.0f);
  EXPECT_EQ(TSALGO_PEAK_MATCH(2, peak, peak_value, left2, right2, 16, t, flat, 5, 2, 0, d1, v1, d2, v2), 2);
  EXPECT_EQ(TSALGO_PEAK_MATCH(2, peak, peak_value, left2, right2, 16, t, flat, 5, 2, 1, d1, v1, d2, v2),
            STAT_RC_NO_ROOM);
  EXPECT_EQ(TSALGO_PEAK_MATCH(0, peak, peak_value, left2, right2, 16, t, flat, 5, 2, 1, d1, v1, d2, v2), 0);
}

}  // namespace
}  // namespace qx
