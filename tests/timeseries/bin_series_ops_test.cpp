#include "timeseries/bin_series_ops.h"

#include <gtest/gtest.h>

#include <numeric>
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

class BinSeriesOpsTest : public test::FreshJobTest {
 protected:
  TempDir dir;
  const double t = day0();
  const int32_t unit = 97;
  MonthInts anz{}, maxw{};
  MonthDoubles mittel{}, stdabw{}, schiefe{};
};

TEST_F(BinSeriesOpsTest, FallingAndRisingRuns) {
  const std::vector<double> d = {t, t + 1, t + 2, t + 3, t + 4, t + 5};
  const std::vector<float> w = {5, 4, 3, 3.5f, 2, 1};
  BIN_RUNSTATS_FALL(6, d, w, 0.1f, anz, mittel, stdabw, schiefe, maxw);
  EXPECT_EQ(anz[0], 1);
  EXPECT_EQ(maxw[0], 2);
  EXPECT_EQ(mittel[0], 2.0);
  EXPECT_EQ(stdabw[0], 0.0);
  // Across the change of month: counted in January and February.
  const std::vector<double> jf = {DATE_JOIN(2020, 1, 30, 0, 0), DATE_JOIN(2020, 1, 31, 0, 0),
                                  DATE_JOIN(2020, 2, 1, 0, 0), DATE_JOIN(2020, 2, 2, 0, 0)};
  BIN_RUNSTATS_FALL(4, jf, std::vector<float>{5, 4, 3, 4}, 0.0f, anz, mittel, stdabw, schiefe, maxw);
  EXPECT_EQ(anz[0], 1);
  EXPECT_EQ(anz[1], 1);
  EXPECT_EQ(maxw[1], 2);
  // Ending at the step of the month change: January only.
  BIN_RUNSTATS_FALL(4, jf, std::vector<float>{5, 4, 6, 7}, 0.0f, anz, mittel, stdabw, schiefe, maxw);
  EXPECT_EQ(anz[0], 1);
  EXPECT_EQ(anz[1], 0);
  // Equal values continue a run only with a tolerance.
  const std::vector<float> flat = {1, 1, 1, 0};
  BIN_RUNSTATS_RISE(4, d, flat, 0.5f, anz, mittel, stdabw, schiefe, maxw);
  EXPECT_EQ(anz[0], 1);
  BIN_RUNSTATS_RISE(4, d, flat, 0.0f, anz, mittel, stdabw, schiefe, maxw);
  EXPECT_EQ(anz[0], 0);
  BIN_RUNSTATS_RISE(1, d, flat, 0.0f, anz, mittel, stdabw, schiefe, maxw);
  EXPECT_EQ(anz[0], 0);
  // Two runs: a defined spread, no skewness.
  MonthInts n{};
  MonthDoubles s1{}, s2{}, s3{};
  n[3] = 2;
  s1[3] = 4;
  s2[3] = 10;
  s3[3] = 28;
  BIN_RUNMOMENTS(n, s1, s2, s3, mittel, stdabw, schiefe);
  EXPECT_DOUBLE_EQ(mittel[3], 2.0);
  EXPECT_DOUBLE_EQ(stdabw[3], std::sqrt(2.0));
  EXPECT_EQ(schiefe[3], 0.0);
}

TEST_F(BinSeriesOpsTest, TurningPoints) {
  const std::vector<double> d = {1, 2, 3, 4};
  const std::vector<float> w = {1, 3, 2, 4};
  std::vector<double> od(4);
  std::vector<float> ow(4);
  EXPECT_EQ(BIN_TURNPOINTS(4, d, w, 0.5f, od, ow), 3);
  EXPECT_EQ(ow, (std::vector<float>{1, 3, 2, 0}));
  EXPECT_EQ(od[1], 2.0);
  EXPECT_EQ(BIN_TURNPOINTS(4, d, w, 1.5f, od, ow), 1);
  EXPECT_EQ(BIN_TURNPOINTS(1, d, w, 0.5f, od, ow), 1);
  EXPECT_EQ(BIN_TURNPOINTS(0, d, w, 0.5f, od, ow), 0);
}

TEST_F(BinSeriesOpsTest, ReadingPeriods) {
  const std::string f = dir.write("p.bin", bin_bytes(hourly(t, std::vector<float>(49, 1.0f))));
  std::vector<double> d;
  std::vector<float> v;
  EXPECT_EQ(BIN_READPERIODALLOC(unit, f, 2020, 1, 1, 1, 0, 2020, 1, 1, 3, 0, d, v), 4);  // 01:00 .. 04:00
  EXPECT_EQ(d[0], t + 1);
  EXPECT_EQ(BIN_READPERIODALLOC(unit, f, 2021, 1, 1, 0, 0, 0, 0, 0, 0, 0, d, v), -100);
  EXPECT_EQ(BIN_READPERIODALLOC(unit, dir.file("none.bin"), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, d, v), -100);
  // The whole file onto days; SUMDT needs its leading record too.
  EXPECT_EQ(BIN_READPERIODSTEP(unit, f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 1, GAP_MODE_ORIGINAL, TS_INTERPOL, false, d,
                               v),
            3);
  EXPECT_EQ(BIN_READPERIODSTEP(unit, f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 1, GAP_MODE_ORIGINAL, TS_SUMDT, false, d, v),
            3);
  EXPECT_EQ(v[1], 24.0f);
  EXPECT_EQ(BIN_READPERIODSTEP(unit, dir.file("none.bin"), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 1, 0, 1, false, d, v),
            FILE_RC_CANNOT_OPEN);
  // A last record dated far beyond the calendar: a billion hourly places
  // are refused instead of allocated.
  const std::string far = dir.write("far.bin", bin_bytes({{t, 1}, {t + 1e9, 2}}));
  EXPECT_EQ(BIN_READPERIODSTEP(unit, far, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 1, 0, 1, false, d, v), FILE_RC_NO_MEMORY);
  EXPECT_FALSE(unit_is_connected(unit));
}

TEST_F(BinSeriesOpsTest, GeneratedCycle) {
  std::array<float, 12> jgg{};
  std::iota(jgg.begin(), jgg.end(), 1.0f);  // January 1 ... December 12
  std::vector<int32_t> ih(24);
  std::iota(ih.begin(), ih.end(), 0);
  const std::vector<float> fac(24, 2.0f);
  const std::string f = dir.file("g.bin");
  EXPECT_EQ(BIN_GENERATE_CYCLE("15.03.2020 00:00", "16.03.2020 00:00", unit, f, 24, ih, fac, jgg), 24);
  auto r = bin_records(TempDir::read(f));
  ASSERT_EQ(r.size(), 24u);
  EXPECT_EQ(r[0].first, DATE_JOIN(2020, 3, 15, 0, 0));
  EXPECT_EQ(r[23].first, DATE_JOIN(2020, 3, 15, 23, 0));
  EXPECT_EQ(r[5].second, 6.0f);  // March's value on the 15th, times 2
  // The end not after the start: nothing written, the file as it was.
  EXPECT_EQ(BIN_GENERATE_CYCLE("16.03.2020 00:00", "16.03.2020 00:00", unit, f, 24, ih, fac, jgg), 0);
  EXPECT_EQ(bin_records(TempDir::read(f)).size(), 24u);
  ASSERT_EQ(FILE_OPEN_CHECKED(unit, dir.file("x.bin"), 1 + 1), FILE_RC_OK);
  EXPECT_EQ(BIN_GENERATE_CYCLE("15.03.2020 00:00", "16.03.2020 00:00", unit, f, 24, ih, fac, jgg),
            FILE_RC_ALREADY_OPEN);
}

TEST_F(BinSeriesOpsTest, AppendBlankLines) {
  const std::string f = dir.write("t.txt", "one\ntwo\n");
  ASSERT_EQ(FILE_OPEN_TEXT(unit, f, 2), FILE_RC_OK);
  EXPECT_TRUE(FILE_APPEND_LINES(unit, 3));
  unit_table_reset();
  EXPECT_EQ(TempDir::read(f), "one\ntwo\n \n \n \n");
  EXPECT_FALSE(FILE_APPEND_LINES(unit, 1));
}

}  // namespace
}  // namespace qx
