#include "timeseries/bin_copy_range.h"

#include <gtest/gtest.h>

#include <vector>

#include "bin_test_support.h"
#include "core/file_units.h"
#include "core/missing_values.h"
#include "core/result_codes.h"
#include "core/step_values.h"
#include "core/unit_table.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"
#include "timeseries/period_reader.h"

namespace qx {
namespace {

using test::bin_bytes;
using test::bin_records;
using test::day0;
using test::hourly;
using test::TempDir;
using Recs = std::vector<std::pair<double, float>>;
constexpr float M = MISSING_VALUE;

class BinCopyRangeTest : public test::FreshJobTest {
 protected:
  int32_t copy(const std::string& src, DateParts a, DateParts z, int32_t code, int32_t count, int16_t interp,
               int16_t gap = GAP_MODE_ORIGINAL, bool stamp = false) {
    int32_t gaps = 0;
    int32_t rc = BIN_COPYRANGE(60, 61, src, target, a, z, code, count, interp, gap, MISSING_VALUE_WIDE, 0.0f, gaps,
                               stamp);
    EXPECT_FALSE(unit_is_connected(60));
    EXPECT_FALSE(unit_is_connected(61));
    EXPECT_TRUE(bin_series_state().work.ZRE_DBLE_ALLOC.empty());
    return rc;
  }
  Recs out() const { return bin_records(TempDir::read(target)); }
  TempDir dir;
  const double t = day0();
  const std::string target = dir.file("out.bin");
};

TEST_F(BinCopyRangeTest, DailyGridSkipsTheDayBeforeTheFirstRecord) {
  std::vector<float> v;
  for (int i = 0; i <= 48; ++i) v.push_back(static_cast<float>(i));
  const std::string src = dir.write("h.bin", bin_bytes(hourly(t + 6, v)));
  EXPECT_EQ(copy(src, {}, {}, 4, 1, TS_INTERPOL), 2);
  EXPECT_EQ(out(), (Recs{{t + 24, 30.0f}, {t + 48, 45.0f}}));
  // SUMDT: the leading record at the start of the first written step.
  EXPECT_EQ(copy(src, {}, {}, 4, 1, TS_SUMDT), 3);
  Recs r = out();
  EXPECT_EQ(r[0], (std::pair<double, float>{t + 24, 0.0f}));
  EXPECT_EQ(r[1].first, t + 48);
  EXPECT_EQ(r[2].first, t + 72);
}

TEST_F(BinCopyRangeTest, InterpolOverAPartIsItsMean) {
  const std::string src = dir.write("i.bin", bin_bytes({{t, 0.0f}, {t + 2, 2.0f}}));
  EXPECT_EQ(copy(src, {}, {}, 5, 2, TS_INTERPOL), 1);
  EXPECT_EQ(out(), (Recs{{t, 1.0f}}));
  const std::string one = dir.write("o.bin", bin_bytes({{t + 0.25, M}}));
  EXPECT_EQ(copy(one, {}, {}, 5, 2, TS_INTERPOL), 1);
  EXPECT_EQ(out(), (Recs{{t + 0.25, M}}));
}

TEST_F(BinCopyRangeTest, MonthlySteps) {
  Recs daily;
  for (double d = DATE_JOIN(2021, 1, 15, 0, 0); d <= DATE_JOIN(2021, 12, 31, 0, 0); d += 24) daily.emplace_back(d, 1.0f);
  const std::string src = dir.write("d.bin", bin_bytes(daily));
  // From the last day of January to the last of December: month ends.
  EXPECT_EQ(copy(src, {2021, 1, 31}, {2021, 12, 31}, 2, 5, TS_BLOCKR), 11);
  Recs r = out();
  ASSERT_EQ(r.size(), 11u);
  EXPECT_EQ(r[0].first, DATE_JOIN(2021, 1, 31, 0, 0));
  EXPECT_EQ(r[1].first, DATE_JOIN(2021, 2, 28, 0, 0));
  EXPECT_EQ(r[2].first, DATE_JOIN(2021, 3, 31, 0, 0));
  EXPECT_EQ(r[10].first, DATE_JOIN(2021, 11, 30, 0, 0));
  // From the 15th: the 15th of every month.
  EXPECT_GT(copy(src, {2021, 1, 15}, {2021, 12, 15}, 2, 1, TS_BLOCKR), 0);
  EXPECT_EQ(out()[1].first, DATE_JOIN(2021, 2, 15, 0, 0));
  // From the 31st to a day that is not a month's end: February 31 does
  // not exist.
  EXPECT_EQ(copy(src, {2021, 1, 31}, {2021, 12, 15}, 2, 1, TS_BLOCKR), FILE_RC_BAD_ARGUMENT);
}

TEST_F(BinCopyRangeTest, MissingValuesMarkTheStep) {
  // BLOCKL, two-hour steps: the record at 03:00 is missing. The interval
  // that holds a step's end takes part with no length, so the step before
  // the missing record is missing as well.
  const std::string src = dir.write("m.bin", bin_bytes(hourly(t, {1, 2, 3, M, 5, 6, 7})));
  EXPECT_EQ(copy(src, {}, {}, 5, 2, TS_BLOCKL), 4);
  EXPECT_EQ(out(), (Recs{{t, 0}, {t + 2, M}, {t + 4, M}, {t + 6, 6.5f}}));
  // The cumulative line stays missing after a missing step.
  EXPECT_EQ(copy(src, {}, {}, 5, 2, TS_SUMME), 4);
  EXPECT_EQ(out(), (Recs{{t, 0}, {t + 2, M}, {t + 4, M}, {t + 6, M}}));
  // The first step's leading record is missing too when the step is marked.
  const std::string lead = dir.write("l.bin", bin_bytes(hourly(t, {1, M, 3, 4, 5})));
  EXPECT_EQ(copy(lead, {}, {}, 5, 2, TS_SUMDT), 3);
  EXPECT_EQ(out(), (Recs{{t, M}, {t + 2, M}, {t + 4, 9}}));
  EXPECT_EQ(copy(lead, {}, {}, 5, 2, TS_SUMDT, GAP_MODE_CANCEL), FILE_RC_NO_MEMORY);
}

TEST_F(BinCopyRangeTest, AStretchWithoutRecordsIsMissingData) {
  // The hourly file without its record of 03:00 copies as the file whose
  // 03:00 is the missing value, under every gap mode. With 0 in its place
  // (REPLACE) the BLOCKL steps [0, 2] and [2, 4] take (2 + 3) / 2 and
  // (0 + 5) / 2.
  const std::string hole = dir.write("h.bin", bin_bytes({{t, 1}, {t + 1, 2}, {t + 2, 3}, {t + 4, 5}, {t + 5, 6}, {t + 6, 7}}));
  const std::string marked = dir.write("m.bin", bin_bytes(hourly(t, {1, 2, 3, M, 5, 6, 7})));
  for (int16_t gap : {GAP_MODE_ORIGINAL, GAP_MODE_IGNORE, GAP_MODE_REPLACE, GAP_MODE_INTERPOLATION}) {
    const int32_t n = copy(marked, {}, {}, 5, 2, TS_BLOCKL, gap);
    const Recs expect = out();
    EXPECT_EQ(copy(hole, {}, {}, 5, 2, TS_BLOCKL, gap), n) << gap;
    EXPECT_EQ(out(), expect) << gap;
  }
  EXPECT_EQ(copy(hole, {}, {}, 5, 2, TS_BLOCKL, GAP_MODE_REPLACE), 4);
  EXPECT_EQ(out(), (Recs{{t, 0}, {t + 2, 2.5f}, {t + 4, 2.5f}, {t + 6, 6.5f}}));
  EXPECT_EQ(copy(hole, {}, {}, 5, 2, TS_BLOCKL, GAP_MODE_CANCEL), FILE_RC_NO_MEMORY);
  // Irregular stamps have no stretch to fill: two-hour and five-hour
  // intervals copy as they stand.
  const std::string irregular = dir.write("i.bin", bin_bytes({{t, 1}, {t + 2, 3}, {t + 7, 5}}));
  EXPECT_EQ(copy(irregular, {}, {}, 5, 1, TS_BLOCKR, GAP_MODE_CANCEL), 7);
}

TEST_F(BinCopyRangeTest, Refusals) {
  const std::string src = dir.write("s.bin", bin_bytes(hourly(t, {1, 2, 3})));
  const std::string before = TempDir::read(src);
  ASSERT_EQ(FILE_OPEN_CHECKED(62, target, 2), FILE_RC_OK);
  int32_t gaps = 0;
  EXPECT_EQ(BIN_COPYRANGE(60, 61, src, target, {}, {}, 5, 1, 1, 0, MISSING_VALUE_WIDE, 0.0f, gaps, false),
            FILE_RC_ALREADY_OPEN);
  unit_table_reset();
  ASSERT_EQ(FILE_OPEN_CHECKED(61, dir.file("other.bin"), 2), FILE_RC_OK);
  EXPECT_EQ(BIN_COPYRANGE(60, 61, src, target, {}, {}, 5, 1, 1, 0, MISSING_VALUE_WIDE, 0.0f, gaps, false),
            FILE_RC_ALREADY_OPEN);
  unit_table_reset();
  EXPECT_EQ(copy(src, {}, {}, 5, 0, TS_INTERPOL), FILE_RC_BAD_ARGUMENT);
  EXPECT_EQ(copy("", {}, {}, 5, 1, TS_INTERPOL), FILE_RC_BAD_ARGUMENT);
  EXPECT_EQ(copy(dir.file("none.bin"), {}, {}, 5, 1, TS_INTERPOL), FILE_RC_CANNOT_OPEN);
  EXPECT_EQ(TempDir::read(target), test::bin_header());  // created, empty
  EXPECT_EQ(TempDir::read(src), before);
  // Copied onto itself, the source is read whole before it is replaced.
  EXPECT_EQ(copy(src, {}, {}, 5, 1, TS_INTERPOL), 2);
  int32_t g = 0;
  EXPECT_EQ(BIN_COPYRANGE(60, 61, src, src, {}, {}, 5, 1, TS_INTERPOL, 0, MISSING_VALUE_WIDE, 0.0f, g, false), 2);
  EXPECT_EQ(bin_records(TempDir::read(src)), (Recs{{t, 1.5f}, {t + 1, 2.5f}}));
}

TEST_F(BinCopyRangeTest, GridBeyondWhatAFileHoldsIsRefused) {
  // A record dated far beyond the calendar: the hourly grid up to it would
  // never end. Refused at once, the target left with its header.
  const std::string bad = dir.write("b.bin", bin_bytes({{t, 1}, {t + 1, 2}, {1e12, 3}}));
  struct Case {
    int32_t code, count;
  } cases[] = {{5, 1}, {6, 15}, {7, 1}, {3, 1}, {2, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(copy(bad, {}, {}, c.code, c.count, TS_INTERPOL), BIN_RC_NO_ROOM) << c.code;
    EXPECT_EQ(TempDir::read(target), test::bin_header()) << c.code;
  }
  // A to date within the calendar bounds the grid again.
  EXPECT_EQ(copy(bad, {}, date_parts(t + 3), 5, 1, TS_INTERPOL), 3);
}

}  // namespace
}  // namespace qx
