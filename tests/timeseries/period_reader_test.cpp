#include "timeseries/period_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "bin_test_support.h"
#include "core/missing_values.h"
#include "core/result_codes.h"
#include "core/step_values.h"
#include "core/unit_table.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"
#include "timeseries/bin_file.h"

namespace qx {
namespace {

using test::bin_bytes;
using test::bin_header;
using test::day0;
using test::hourly;
using test::TempDir;

constexpr float kGapMark = MISSING_VALUE;

class PeriodReaderTest : public test::FreshJobTest {
 protected:
  struct Read {
    int32_t rc = 0;
    int32_t gaps = 0;
    std::vector<double> d;
    std::vector<float> v;
  };
  Read range(const std::string& f, int32_t first, int32_t last, int16_t gap, int16_t interp = TS_INTERPOL,
             int32_t capacity = 100, std::optional<int32_t> month = std::nullopt) {
    Read r;
    r.d.assign(100, 0.0);
    r.v.assign(100, 0.0f);
    r.rc = BIN_READRANGE(unit, f, first, last, interp, gap, MISSING_VALUE_WIDE, 7.5f, r.gaps, capacity, r.d,
                         r.v, month);
    EXPECT_FALSE(unit_is_connected(unit));
    if (r.rc > 0) {
      r.d.resize(static_cast<size_t>(r.rc));
      r.v.resize(static_cast<size_t>(r.rc));
    }
    return r;
  }
  Read regular(const std::string& f, int32_t code, int32_t count, int16_t gap, int16_t interp, bool stamp,
               int32_t capacity = 100, std::optional<double> from = std::nullopt,
               std::optional<double> to = std::nullopt) {
    Read r;
    r.d.assign(200, 0.0);
    r.v.assign(200, 0.0f);
    r.rc = BIN_READREGULAR(unit, f, code, count, gap, interp, stamp, capacity, r.d, r.v, from, to);
    EXPECT_FALSE(unit_is_connected(unit));
    EXPECT_TRUE(bin_series_state().work.M_R8DATUMARR.empty());
    return r;
  }
  TempDir dir;
  const int32_t unit = 80;
};

TEST_F(PeriodReaderTest, RangeBoundsCapacityAndMonth) {
  const double t = day0();
  const std::string f = dir.write("a.bin", bin_bytes(hourly(t, {1, 2, 3, 4, 5})));
  EXPECT_EQ(range(f, 6, 9, GAP_MODE_ORIGINAL).rc, 0);
  EXPECT_EQ(range(f, 2, 4, GAP_MODE_ORIGINAL).v, (std::vector<float>{2, 3, 4}));
  EXPECT_EQ(range(f, 3, 1, GAP_MODE_ORIGINAL).v, (std::vector<float>{3}));
  EXPECT_EQ(range(f, 1, 99, GAP_MODE_ORIGINAL).v.size(), 5u);
  EXPECT_EQ(range(f, 1, 5, GAP_MODE_ORIGINAL, TS_INTERPOL, 2).rc, 2);
  EXPECT_EQ(range(dir.write("h.bin", bin_header()), 1, 1, GAP_MODE_ORIGINAL).rc, 0);
  EXPECT_EQ(range(dir.file("none.bin"), 1, 1, GAP_MODE_ORIGINAL).rc, FILE_RC_CANNOT_OPEN);
  EXPECT_EQ(range("", 1, 1, GAP_MODE_ORIGINAL).rc, FILE_RC_BAD_ARGUMENT);
  // Month 13 keeps December.
  const std::string y = dir.write(
      "y.bin", bin_bytes({{DATE_JOIN(2020, 11, 30, 0, 0), 1}, {DATE_JOIN(2020, 12, 1, 0, 0), 2},
                          {DATE_JOIN(2021, 1, 1, 0, 0), 3}}));
  EXPECT_EQ(range(y, 1, 3, GAP_MODE_ORIGINAL, TS_INTERPOL, 100, 13).v, (std::vector<float>{2}));
  EXPECT_EQ(range(y, 1, 3, GAP_MODE_ORIGINAL, TS_INTERPOL, 100, 0).v.size(), 3u);
}

TEST_F(PeriodReaderTest, GapModes) {
  const double t = day0();
  const std::string f = dir.write("g.bin", bin_bytes(hourly(t, {2, kGapMark, kGapMark, kGapMark, 6, kGapMark})));
  struct Case {
    int16_t gap, interp;
    int32_t rc;
    std::vector<float> values;
  } cases[] = {
      {GAP_MODE_ORIGINAL, TS_INTERPOL, 6, {2, kGapMark, kGapMark, kGapMark, 6, kGapMark}},
      {GAP_MODE_IGNORE, TS_INTERPOL, 2, {2, 6}},
      {GAP_MODE_IGNORE, TS_SUMME, 2, {2, 6}},
      {GAP_MODE_IGNORE, TS_SUMDT, 6, {2, 0, 0, 0, 6, 0}},
      {GAP_MODE_IGNORE, 9, 0, {}},
      {GAP_MODE_REPLACE, TS_INTERPOL, 6, {2, 7.5f, 7.5f, 7.5f, 6, 7.5f}},
      {GAP_MODE_INTERPOLATION, TS_BLOCKR, 6, {2, 3, 4, 5, 6, 6}},
      {GAP_MODE_CANCEL, TS_INTERPOL, GAP_RC_CANCEL, {}},
      {9, TS_INTERPOL, 0, {}},
  };
  for (const auto& c : cases) {
    Read r = range(f, 1, 6, c.gap, c.interp);
    EXPECT_EQ(r.rc, c.rc) << c.gap << "/" << c.interp;
    if (c.rc > 0) {
      EXPECT_EQ(r.v, c.values) << c.gap << "/" << c.interp;
    }
  }
  EXPECT_EQ(range(f, 1, 6, GAP_MODE_INTERPOLATION).gaps, 4);
}

TEST_F(PeriodReaderTest, InterpolationAtTheRangeStart) {
  const double t = day0();
  // Valid 1.0 before the range; the range 3..5 begins with missing values.
  const std::string f = dir.write("s.bin", bin_bytes(hourly(t, {1, kGapMark, kGapMark, kGapMark, 5})));
  Read r = range(f, 3, 5, GAP_MODE_INTERPOLATION);
  EXPECT_EQ(r.v, (std::vector<float>{3, 4, 5}));
  EXPECT_EQ(r.d.front(), t + 2);
  // No valid value before the gap at all: the leading missing records are
  // dropped and reading resumes with the first valid one.
  const std::string g = dir.write("n.bin", bin_bytes(hourly(t, {kGapMark, kGapMark, 3, kGapMark, 5})));
  r = range(g, 1, 5, GAP_MODE_INTERPOLATION);
  EXPECT_EQ(r.v, (std::vector<float>{3, 4, 5}));
  EXPECT_EQ(range(dir.write("m.bin", bin_bytes(hourly(t, {kGapMark, kGapMark}))), 1, 2, GAP_MODE_INTERPOLATION).rc, 0);
}

TEST_F(PeriodReaderTest, LongGapIsInterpolatedInOnePass) {
  const double t = day0();
  std::vector<float> v(20001, kGapMark);
  v.front() = 0.0f;
  v.back() = 20000.0f;
  const std::string f = dir.write("l.bin", bin_bytes(hourly(t, v)));
  std::vector<double> d(v.size());
  std::vector<float> w(v.size());
  int32_t gaps = 0;
  EXPECT_EQ(BIN_READRANGE(unit, f, 1, 20001, TS_INTERPOL, GAP_MODE_INTERPOLATION, MISSING_VALUE_WIDE, 0.0f, gaps,
                          20001, d, w),
            20001);
  EXPECT_EQ(gaps, 19999);
  EXPECT_FLOAT_EQ(w[12345], 12345.0f);
}

TEST_F(PeriodReaderTest, GapsAtTheEdgeOfALoadedBlock) {
  // Record i (1-based) holds the value i, one hour apart; records 65536 and
  // 65537 (the last of the first block the reader loads and the first of
  // the next) are missing, record 65540 is not finite. Interpolated in time
  // between the neighbours, each missing record gets its own number again.
  const double t = day0();
  const int32_t n = static_cast<int32_t>(BIN_BLOCK_RECORDS) + 8;
  std::vector<float> v(static_cast<size_t>(n));
  for (int32_t i = 1; i <= n; ++i) v[static_cast<size_t>(i - 1)] = static_cast<float>(i);
  const std::vector<int32_t> gap_records = {65536, 65537, 65540};
  for (int32_t k : gap_records) v[static_cast<size_t>(k - 1)] = kGapMark;
  v[65539] = std::numeric_limits<float>::quiet_NaN();
  const std::string f = dir.write("e.bin", bin_bytes(hourly(t, v)));
  struct Case {
    int16_t gap;
    int32_t capacity;
    int32_t rc;
    float at_gap;  // 0: the record's own number
  } cases[] = {
      {GAP_MODE_ORIGINAL, n, n, kGapMark},
      {GAP_MODE_REPLACE, n, n, 7.5f},
      {GAP_MODE_INTERPOLATION, n, n, 0.0f},
      {GAP_MODE_INTERPOLATION, 65536, 65536, 0.0f},
      {GAP_MODE_ORIGINAL, 65537, 65537, kGapMark},
  };
  for (const auto& c : cases) {
    std::vector<double> d(static_cast<size_t>(n));
    std::vector<float> w(static_cast<size_t>(n));
    int32_t gaps = 0;
    const int32_t rc = BIN_READRANGE(unit, f, 1, n, TS_INTERPOL, c.gap, MISSING_VALUE_WIDE, 7.5f, gaps, c.capacity,
                                     d, w);
    ASSERT_EQ(rc, c.rc) << c.gap << "/" << c.capacity;
    int32_t wrong = 0;
    for (int32_t i = 1; i <= rc; ++i) {
      const bool gap = std::find(gap_records.begin(), gap_records.end(), i) != gap_records.end();
      const float want = gap && c.at_gap != 0.0f ? c.at_gap : static_cast<float>(i);
      if (w[static_cast<size_t>(i - 1)] != want || d[static_cast<size_t>(i - 1)] != t + (i - 1)) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << c.gap << "/" << c.capacity;
    if (rc == n) {
      EXPECT_EQ(gaps, 3) << c.gap;
    }
  }
}

TEST_F(PeriodReaderTest, WorkArrays) {
  EXPECT_TRUE(BIN_WORKALLOC(-5, "M"));
  EXPECT_TRUE(bin_series_state().work.M_R8DATUMARR.empty());
  EXPECT_TRUE(BIN_WORKALLOC(3, std::nullopt, true));
  EXPECT_EQ(bin_series_state().work.ZRE_DBLE_ALLOC.size(), 3u);
  EXPECT_EQ(bin_series_state().work.ZRE_INT4_ALLOC.size(), 3u);
  EXPECT_TRUE(bin_series_state().work.ZRE_INT2_ALLOC.empty());
  EXPECT_TRUE(BIN_WORKALLOC(3, "Q"));
  BIN_WORKFREE();
  EXPECT_TRUE(bin_series_state().work.ZRE_DBLE_ALLOC.empty());
}

TEST_F(PeriodReaderTest, StepAlignment) {
  const double t = day0();
  struct Case {
    double from;
    int32_t code;
    double start;
  } cases[] = {
      {t + 10 + 7 / 60.0, 6, t + 10 + 5 / 60.0},
      {t + 10 + 58 / 60.0, 6, t + 11},
      {t + 10 + 7 / 60.0, 5, t + 10},
      {t + 10 + 7 / 60.0, 2, t},
      {t + 10 + 7 / 60.0, 3, t},
      {t + 10 + 7 / 60.0, 0, t + 10 + 6 / 60.0},
      {t + 10 + 7 / 60.0, 8, t + 10 + 6 / 60.0},
  };
  for (const auto& c : cases) EXPECT_NEAR(bin_step_align(c.from, c.code), c.start, 1e-9) << c.code;
}

// Two days of hourly values 0, 1, ..., 48 (day 2 00:00 the last).
std::vector<float> ramp() {
  std::vector<float> v;
  for (int i = 0; i <= 48; ++i) v.push_back(static_cast<float>(i));
  return v;
}

TEST_F(PeriodReaderTest, DailyStepsByInterpretation) {
  const double t = day0();
  const std::string rate = dir.write("r.bin", bin_bytes(hourly(t, ramp())));
  const std::string ones = dir.write("o.bin", bin_bytes(hourly(t, std::vector<float>(49, 1.0f))));
  struct Case {
    const std::string* file;
    int16_t interp;
    bool stamp;
    int32_t rc;
    std::vector<std::pair<double, float>> recs;  // including the closing record
  } cases[] = {
      {&rate, TS_INTERPOL, false, 3, {{t, 11.5f}, {t + 24, 35.5f}, {t + 48, 35.5f}}},
      {&rate, TS_BLOCKR, false, 3, {{t, 11.5f}, {t + 24, 35.5f}, {t + 48, 35.5f}}},
      {&rate, TS_BLOCKL, false, 3, {{t, 0}, {t + 24, 12.5f}, {t + 48, 36.5f}, {t + 48, 36.5f}}},
      {&rate, TS_SUMME, false, 3, {{t, 0}, {t + 24, 24}, {t + 48, 48}, {t + 48, 48}}},
      {&ones, TS_SUMDT, false, 3, {{t, 0}, {t + 24, 24}, {t + 48, 24}, {t + 48, 24}}},
      {&ones, TS_SUMDT, true, 3, {{t, 24}, {t + 24, 24}, {t + 48, 24}}},
      {&rate, 7, false, 0, {}},
  };
  for (const auto& c : cases) {
    Read r = regular(*c.file, 4, 1, GAP_MODE_ORIGINAL, c.interp, c.stamp);
    EXPECT_EQ(r.rc, c.rc) << c.interp;
    for (size_t i = 0; i < c.recs.size(); ++i) {
      EXPECT_DOUBLE_EQ(r.d[i], c.recs[i].first) << c.interp << " record " << i;
      EXPECT_FLOAT_EQ(r.v[i], c.recs[i].second) << c.interp << " record " << i;
    }
  }
  // Room: rules 1 and 2 need the counted places, 3 to 5 one more.
  EXPECT_EQ(regular(rate, 4, 1, GAP_MODE_ORIGINAL, TS_INTERPOL, false, 2).rc, BIN_RC_NO_ROOM);
  EXPECT_EQ(regular(rate, 4, 1, GAP_MODE_ORIGINAL, TS_INTERPOL, false, 3).rc, 3);
  EXPECT_EQ(regular(ones, 4, 1, GAP_MODE_ORIGINAL, TS_SUMDT, false, 3).rc, BIN_RC_NO_ROOM);
  EXPECT_EQ(regular(ones, 4, 1, GAP_MODE_ORIGINAL, TS_SUMDT, false, 4).rc, 3);
}

TEST_F(PeriodReaderTest, PeriodEdgesAndFailures) {
  const double t = day0();
  const std::string rate = dir.write("r.bin", bin_bytes(hourly(t, ramp())));
  // Steps before the first record take its value.
  Read r = regular(rate, 4, 1, GAP_MODE_ORIGINAL, TS_INTERPOL, false, 100, t - 48);
  ASSERT_EQ(r.rc, 5);
  EXPECT_EQ(r.v[0], 0.0f);
  EXPECT_EQ(r.v[1], 0.0f);
  EXPECT_FLOAT_EQ(r.v[2], 11.5f);
  // A step reaching beyond the last record aggregates up to that record.
  r = regular(rate, 5, 24, GAP_MODE_ORIGINAL, TS_INTERPOL, false, 100, t + 36);
  ASSERT_EQ(r.rc, 2);
  EXPECT_FLOAT_EQ(r.v[0], 41.5f);
  EXPECT_DOUBLE_EQ(r.d[1], t + 60);
  EXPECT_EQ(regular(rate, 4, 1, GAP_MODE_ORIGINAL, TS_INTERPOL, false, 100, std::nullopt, t + 49).rc,
            FILE_RC_END_AFTER_LAST);
  EXPECT_EQ(regular(rate, 4, 1, GAP_MODE_ORIGINAL, TS_INTERPOL, false, 100, t + 49).rc, 0);
  EXPECT_EQ(regular(rate, 4, 0, GAP_MODE_ORIGINAL, TS_INTERPOL, false).rc, FILE_RC_BAD_ARGUMENT);
  EXPECT_EQ(regular(rate, 2, -1, GAP_MODE_ORIGINAL, TS_INTERPOL, false).rc, FILE_RC_BAD_ARGUMENT);
  // Trailing values dropped by IGNORE: a from date after the last value kept.
  const std::string tail = dir.write("t.bin", bin_bytes(hourly(t, {1, 2, kGapMark, kGapMark})));
  EXPECT_EQ(regular(tail, 5, 1, GAP_MODE_IGNORE, TS_INTERPOL, false, 100, t + 1.5).rc, FILE_RC_AFTER_LAST);
  EXPECT_EQ(regular(tail, 5, 1, GAP_MODE_CANCEL, TS_INTERPOL, false).rc, GAP_RC_CANCEL);
  // A monthly step from the 31st has no end in February.
  const std::string jan = dir.write("j.bin", bin_bytes({{DATE_JOIN(2021, 1, 31, 0, 0), 1},
                                                        {DATE_JOIN(2021, 4, 30, 0, 0), 2}}));
  EXPECT_EQ(regular(jan, 2, 1, GAP_MODE_ORIGINAL, TS_INTERPOL, false).rc, FILE_RC_BAD_ARGUMENT);
  EXPECT_EQ(regular(dir.file("none.bin"), 4, 1, GAP_MODE_ORIGINAL, TS_INTERPOL, false).rc, FILE_RC_CANNOT_OPEN);
}

TEST_F(PeriodReaderTest, GapModesOnTheGrid) {
  const double t = day0();
  // Hourly 2, M, M, M, 6, 6: two-hour steps.
  const std::string f = dir.write("g.bin", bin_bytes(hourly(t, {2, kGapMark, kGapMark, kGapMark, 6, 6})));
  auto values = [&](int16_t gap, int16_t interp) {
    Read r = regular(f, 5, 2, gap, interp, false);
    std::vector<float> v(r.v.begin(), r.v.begin() + std::max(0, r.rc));
    return v;
  };
  EXPECT_EQ(values(GAP_MODE_INTERPOLATION, TS_INTERPOL), (std::vector<float>{2.5f, 4.5f, 6, 6}));
  EXPECT_EQ(values(GAP_MODE_IGNORE, TS_INTERPOL), (std::vector<float>{2, 4, 6, 6}));
  EXPECT_EQ(values(GAP_MODE_REPLACE, TS_INTERPOL), (std::vector<float>{1, 0, 6, 6}));  // 0.0 replaces
  EXPECT_EQ(values(GAP_MODE_ORIGINAL, TS_INTERPOL), (std::vector<float>{kGapMark, kGapMark, 6, 6}));
  // A cumulative line stays missing after a missing step.
  const std::string c = dir.write("c.bin", bin_bytes(hourly(t, {0, 1, kGapMark, 3, 4, 5, 6})));
  Read r = regular(c, 5, 2, GAP_MODE_ORIGINAL, TS_SUMME, false);
  ASSERT_EQ(r.rc, 4);
  EXPECT_EQ(r.v[0], 0.0f);
  EXPECT_EQ(r.v[1], kGapMark);
  EXPECT_EQ(r.v[2], kGapMark);
  EXPECT_EQ(r.v[3], kGapMark);
  r = regular(c, 5, 2, GAP_MODE_INTERPOLATION, TS_SUMME, false);
  EXPECT_EQ(std::vector<float>(r.v.begin(), r.v.begin() + 4), (std::vector<float>{0, 2, 4, 6}));
}

TEST_F(PeriodReaderTest, AStretchWithoutRecordsIsMissingData) {
  const double t = day0();
  // Hourly 2, -, -, -, 6, 6 (no records at 01:00 to 03:00) reads as the file
  // of GapModesOnTheGrid whose records there hold the missing value.
  const std::string hole = dir.write("h.bin", bin_bytes({{t, 2}, {t + 4, 6}, {t + 5, 6}, {t + 6, 6}, {t + 7, 6},
                                                         {t + 8, 6}}));
  const std::string marked = dir.write("m.bin", bin_bytes(hourly(t, {2, kGapMark, kGapMark, kGapMark, 6, 6, 6, 6, 6})));
  for (int16_t gap : {GAP_MODE_ORIGINAL, GAP_MODE_IGNORE, GAP_MODE_REPLACE, GAP_MODE_INTERPOLATION}) {
    for (int16_t interp : {TS_INTERPOL, TS_BLOCKR, TS_SUMDT}) {
      const Read a = regular(marked, 5, 2, gap, interp, false);
      const Read b = regular(hole, 5, 2, gap, interp, false);
      ASSERT_EQ(b.rc, a.rc) << gap << " " << interp;
      EXPECT_EQ(std::vector<float>(b.v.begin(), b.v.begin() + b.rc), std::vector<float>(a.v.begin(), a.v.begin() + a.rc))
          << gap << " " << interp;
    }
  }
  // Interpolated: 2 + 4 * (h / 4) at hour h; the two-hour means 2.5, 4.5.
  const Read i = regular(hole, 5, 2, GAP_MODE_INTERPOLATION, TS_INTERPOL, false);
  ASSERT_GE(i.rc, 2);
  EXPECT_EQ(i.v[0], 2.5f);
  EXPECT_EQ(i.v[1], 4.5f);
  EXPECT_EQ(regular(hole, 5, 2, GAP_MODE_CANCEL, TS_INTERPOL, false).rc, GAP_RC_CANCEL);
  // The regular step is the interval of more than half the intervals.
  const std::vector<double> d = {t, t + 1, t + 2, t + 5, t + 6};
  EXPECT_EQ(bin_regular_step(d), 1.0);
  const std::vector<BinDateGap> g = bin_date_gaps(d, 1.0);
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].after, 2u);
  EXPECT_EQ(g[0].first, t + 3);
  EXPECT_EQ(g[0].steps, 2);
  // Two intervals of 2 h and one of 5 h: no step, no stretch.
  EXPECT_EQ(bin_regular_step(std::vector<double>{t, t + 2, t + 4, t + 9}), 2.0);
  EXPECT_TRUE(bin_date_gaps(std::vector<double>{t, t + 2, t + 4, t + 9}, 2.0).empty());
  EXPECT_EQ(bin_regular_step(std::vector<double>{t, t + 2, t + 7}), 0.0);
  // The first missing date of a file from a date on.
  EXPECT_EQ(bin_first_missing(unit, hole, t), t + 1);
  EXPECT_EQ(bin_first_missing(unit, hole, t + 3.5), std::nullopt);
}

TEST(RegularStepTest, TheIntervalOfMoreThanHalfInWholeSeconds) {
  struct Case {
    std::vector<double> dates;
    double step;
  };
  const double t = 1.0e6;  // a date of the 20th century in hours, so that intervals carry rounding noise
  // 1/32 h is 112.5 s exactly, which rounds to 113 s (halves away from zero).
  const double eighth = 1.0 / 32.0;
  const std::vector<Case> cases = {
      {{0.0, eighth, 2 * eighth, 3 * eighth}, 113.0 / 3600.0},
      {{t, t + 3, t + 4, t + 5, t + 6}, 1.0},          // the first interval is not the step
      {{t + 5, t, t + 1, t + 2, t + 3}, 1.0},          // nor is a backward one
      {{t, t + 3, t + 4, t + 5, t + 8}, 0.0},          // 1 h for half of them only
      {{t, t + 1, t + 2, t + 4, t + 6}, 0.0},          // two lengths of half each
      {{t, t, t, t + 1}, 0.0},                         // the majority is no step
      {{t, t + 1}, 1.0},
      {{t}, 0.0},
  };
  for (const Case& c : cases) EXPECT_EQ(bin_regular_step(c.dates), c.step) << c.dates.size() << " " << c.dates[0];
  // Five-minute dates of a long series as t + i * 5/60: every interval rounds to 300 s.
  std::vector<double> five(20000);
  for (size_t i = 0; i < five.size(); ++i) five[i] = t + static_cast<double>(i) * (5.0 / 60.0);
  EXPECT_EQ(bin_regular_step(five), 300.0 / 3600.0);
  EXPECT_TRUE(bin_date_gaps(five, 300.0 / 3600.0).empty());
  // Records 100..102 and 5000 taken out: stretches of 3 and 1 steps.
  std::vector<double> holed;
  for (size_t i = 0; i < five.size(); ++i)
    if ((i < 100 || i > 102) && i != 5000) holed.push_back(five[i]);
  EXPECT_EQ(bin_regular_step(holed), 300.0 / 3600.0);
  const std::vector<BinDateGap> g = bin_date_gaps(holed, 300.0 / 3600.0);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].after, 99u);
  EXPECT_EQ(g[0].steps, 3);
  EXPECT_EQ(g[1].after, 4996u);  // 5000 - the 3 records before it
  EXPECT_EQ(g[1].steps, 1);
  // An interval of 1.5 steps is no stretch of whole steps.
  EXPECT_TRUE(bin_date_gaps(std::vector<double>{t, t + 1, t + 2.5, t + 3.5}, 1.0).empty());
}

}  // namespace
}  // namespace qx
