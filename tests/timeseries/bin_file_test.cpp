#include "timeseries/bin_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "bin_test_support.h"
#include "core/file_units.h"
#include "core/missing_values.h"
#include "core/result_codes.h"
#include "core/unit_table.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

using test::bin_bytes;
using test::bin_header;
using test::day0;
using test::hourly;
using test::TempDir;

class BinFileTest : public test::FreshJobTest {
 protected:
  TempDir dir;
  const int32_t unit = 70;
};

TEST_F(BinFileTest, WrittenSeriesHasExactBytes) {
  const std::string f = dir.file("q.bin");
  const double dates[] = {0.0, 1.0};
  const float values[] = {1.0f, MISSING_VALUE};
  EXPECT_EQ(BIN_WRITESERIES(unit, f, false, 2, dates, values), 2);
  EXPECT_FALSE(unit_is_connected(unit));
  const std::string expect = std::string("\xF7\x0C\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 12) +
                             std::string("\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x80\x3F", 12) +
                             std::string("\x00\x00\x00\x00\x00\x00\xF0\x3F\xFF\x3F\x1C\xC6", 12);
  EXPECT_EQ(TempDir::read(f), expect);
}

TEST_F(BinFileTest, CompactionKeepsRunEndsAndTheOuterPairs) {
  const std::string f = dir.file("c.bin");
  std::vector<double> d = {10, 11, 12, 13, 14, 15};
  std::vector<float> v = {1, 1, 1, 1, 1, 2};
  EXPECT_EQ(BIN_WRITESERIES(unit, f, true, 6, d, v), 4);
  auto recs = test::bin_records(TempDir::read(f));
  ASSERT_EQ(recs.size(), 4u);
  EXPECT_EQ(recs[0], (std::pair<double, float>{10, 1}));
  EXPECT_EQ(recs[1], (std::pair<double, float>{11, 1}));
  EXPECT_EQ(recs[2], (std::pair<double, float>{14, 1}));
  EXPECT_EQ(recs[3], (std::pair<double, float>{15, 2}));
  // Four values are always written whole.
  std::vector<float> same = {5, 5, 5, 5};
  EXPECT_EQ(BIN_WRITESERIES(unit, f, true, 4, d, same), 4);
  // No values: the header alone.
  EXPECT_EQ(BIN_WRITESERIES(unit, f, false, 0, d, v), 0);
  EXPECT_EQ(TempDir::read(f), bin_header());
}

TEST_F(BinFileTest, FailedWriteKeepsTheStoredSeries) {
  const std::string f = dir.write("s.bin", bin_bytes(hourly(day0(), {1, 2, 3})));
  const double d[] = {1.0};
  const float v[] = {9.0f};
  // The series file is in use on another unit: refused, file untouched.
  ASSERT_EQ(BIN_COUNT(71, f, false), 3);
  ASSERT_EQ(FILE_OPEN_CHECKED(71, f, 1), FILE_RC_OK);
  EXPECT_EQ(BIN_WRITESERIES(unit, f, false, 1, d, v), FILE_RC_ALREADY_OPEN);
  unit_disconnect(71);
  // The work file cannot be renamed onto a folder of that name: the
  // folder (standing for a series that must survive) is left alone.
  std::filesystem::create_directory(dir.file("dir.bin"));
  std::filesystem::create_directory(dir.file("dir.bin/keep"));
  EXPECT_EQ(BIN_WRITESERIES(unit, dir.file("dir.bin"), false, 1, d, v), FILE_RC_WRITE_FAILED);
  EXPECT_TRUE(std::filesystem::exists(dir.file("dir.bin/keep")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("dir.bin.new$")));
  EXPECT_EQ(test::bin_records(TempDir::read(f)).size(), 3u);
}

TEST_F(BinFileTest, CountingBySize) {
  struct Case {
    std::string bytes;
    int32_t count;
  } cases[] = {
      {"", FILE_RC_NO_DATA},
      {bin_header(), FILE_RC_NO_DATA},
      {bin_header() + std::string(11, 'x'), 0},
      {bin_bytes(hourly(day0(), {1, 2})) + "abc", 2},
  };
  for (const auto& c : cases) {
    const std::string f = dir.write("n.bin", c.bytes);
    EXPECT_EQ(BIN_COUNT(unit, f, false), c.bytes.empty() ? FILE_RC_CANNOT_OPEN : c.count);
    EXPECT_FALSE(unit_is_connected(unit));
  }
  const std::string f = dir.write("n.bin", bin_bytes(hourly(day0(), {1, 2, 3})));
  EXPECT_EQ(BIN_COUNT(unit, f, true), FILE_RC_CANNOT_OPEN);  // not open
  EXPECT_EQ(BIN_COUNT(unit, f, false, 24), 1);                // (48 - 24) / 24
  EXPECT_EQ(BIN_COUNT(unit, f, false, 0), FILE_RC_NO_DATA);
  // A text file under a series name cannot be opened by the readers.
  const std::string t = dir.write("t.bin", "just text\n");
  EXPECT_EQ(BIN_COUNT(unit, t, false), FILE_RC_CANNOT_OPEN);
}

TEST_F(BinFileTest, FindRecordAndFindDate) {
  // Dates 0, 1, 2, 2, 4 hours after day0.
  const double t = day0();
  const std::vector<double> d = {t, t + 1, t + 2, t + 2, t + 4};
  std::vector<std::pair<double, float>> recs;
  for (double x : d) recs.emplace_back(x, 1.0f);
  const std::string f = dir.write("f.bin", bin_bytes(recs));
  auto find = [&](double x, bool next) {
    DateParts p = date_parts(x);
    return BIN_FINDREC(unit, false, p.year, p.month, p.day, p.hour, p.minute, p.second, f, next);
  };
  struct Case {
    double at;
    int32_t floor, next;
  } cases[] = {
      {t, 1, 2},
      {t + 0.5, 1, 2},
      {t + 2, 4, 5},  // the last of equal dates
      {t + 3, 4, 5},
      {t + 4, 5, 5},
      {t - 1, FILE_RC_BEFORE_FIRST, FILE_RC_BEFORE_FIRST},
      {t + 5, FILE_RC_AFTER_LAST, FILE_RC_AFTER_LAST},
  };
  // The file's data records in memory give the file search's answers.
  const std::string bytes = bin_bytes(recs);
  const char* records = bytes.data() + BIN_RECL;
  for (const auto& c : cases) {
    EXPECT_EQ(find(c.at, false), c.floor) << c.at - t;
    EXPECT_EQ(find(c.at, true), c.next) << c.at - t;
    EXPECT_EQ(bin_find_in_records(records, 5, c.at), c.floor) << c.at - t;
    EXPECT_EQ(bin_find_in_records(records, 5, c.at, true), c.next) << c.at - t;
    EXPECT_EQ(TS_FINDDATE(c.at, 5, d, 0, false), c.floor) << c.at - t;
    // In memory a date on the first record gives 1 also with the next flag.
    EXPECT_EQ(TS_FINDDATE(c.at, 5, d, 0, true), c.at == t ? 1 : c.next) << c.at - t;
  }
  EXPECT_FALSE(unit_is_connected(unit));
  // One stored date: itself 1, anything else out.
  const std::vector<double> one = {t};
  EXPECT_EQ(TS_FINDDATE(t, 1, one), 1);
  EXPECT_EQ(TS_FINDDATE(t - 1e-9, 1, one), FILE_RC_BEFORE_FIRST);
  EXPECT_EQ(TS_FINDDATE(t + 1e-9, 1, one), FILE_RC_AFTER_LAST);
  EXPECT_EQ(TS_FINDDATE(t, 0, one), FILE_RC_BEFORE_FIRST);
  EXPECT_EQ(bin_find_in_records(records, 0, t), FILE_RC_NO_DATA);
  // Keep-open: the unit must be open and stays open.
  EXPECT_EQ(BIN_FINDREC(unit, true, 2020, 1, 1, 0, 0, 0, f), FILE_RC_CANNOT_OPEN);
  ASSERT_EQ(FILE_OPEN_CHECKED(unit, f, 1), FILE_RC_OK);
  EXPECT_EQ(BIN_FINDREC(unit, true, 2020, 1, 1, 1, 0, 0, f), 2);
  EXPECT_TRUE(unit_is_connected(unit));
}

TEST_F(BinFileTest, OpenLocatesThePeriod) {
  const double t = day0();
  const std::string f = dir.write("p.bin", bin_bytes(hourly(t, {1, 2, 3, 4, 5})));
  auto open = [&](DateParts a, DateParts b, int32_t& i0, int32_t& i1) {
    i0 = i1 = -7;
    return BIN_OPEN(unit, f, a, b, i0, i1);
  };
  const DateParts none;
  struct Case {
    DateParts a, b;
    int32_t rc, i0, i1;
  } cases[] = {
      {none, none, 5, 1, 5},
      {date_parts(t + 1.5), none, 4, 2, 5},
      {date_parts(t - 3), date_parts(t + 2.5), 4, 1, 4},
      {date_parts(t + 1), date_parts(t + 2), 3, 2, 4},  // end on record 3: up to 4
      {date_parts(t + 1), date_parts(t + 9), 4, 2, 5},
      {date_parts(t + 6), none, 0, -7, -7},
      {none, date_parts(t - 1), 0, -7, -7},
      {date_parts(t + 3), date_parts(t + 1), 0, 4, 3},
  };
  for (const auto& c : cases) {
    int32_t i0, i1;
    EXPECT_EQ(open(c.a, c.b, i0, i1), c.rc);
    EXPECT_EQ(i0, c.i0);
    EXPECT_EQ(i1, c.i1);
    EXPECT_FALSE(unit_is_connected(unit));
  }
  int32_t i0, i1;
  EXPECT_EQ(BIN_OPEN(unit, "\x01\x02", none, none, i0, i1), FILE_RC_BAD_ARGUMENT);
  EXPECT_EQ(BIN_OPEN(unit, dir.write("h.bin", bin_header()), none, none, i0, i1), FILE_RC_NO_DATA);
  EXPECT_EQ(BIN_OPEN(unit, dir.write("h.bin", bin_header() + "x"), none, none, i0, i1), 0);
  EXPECT_EQ(BIN_OPEN(unit, dir.file("missing.bin"), none, none, i0, i1), FILE_RC_CANNOT_OPEN);
}

TEST_F(BinFileTest, SpanRecordsAndNotANumber) {
  const double t = day0();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::string f = dir.write("s.bin", bin_bytes({{t, 2.0f}, {t + 1, nan}, {t + 5, 3.0f}}));
  int32_t n = 0;
  double a = 0, b = 0;
  EXPECT_EQ(BIN_SPAN(unit, f, n, a, b), FILE_RC_OK);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(a, t);
  EXPECT_EQ(b, t + 5);
  EXPECT_EQ(BIN_SPAN(unit, dir.write("h.bin", bin_header()), n, a, b), FILE_RC_LOOKUP_FAILED);
  EXPECT_EQ(BIN_SPAN(unit, "", n, a, b), FILE_RC_BAD_ARGUMENT);
  EXPECT_FALSE(unit_is_connected(unit));

  ASSERT_EQ(FILE_OPEN_CHECKED(unit, f, 1), FILE_RC_OK);
  int32_t err = 5;
  double d = 0;
  EXPECT_EQ(BIN_READREC(unit, 2, d, err), MISSING_VALUE);
  EXPECT_EQ(err, 0);
  BIN_READREC(unit, 4, d, err);
  EXPECT_EQ(err, -1);
  BIN_READREC(unit, 0, d, err);
  EXPECT_EQ(err, -1);
  EXPECT_EQ(BIN_RECNO(3), 4);
}

TEST_F(BinFileTest, RecordByRecordAndCopy) {
  const std::string f = dir.file("r.bin");
  ASSERT_EQ(FILE_OPEN_CHECKED(unit, f, 3), FILE_RC_OK);
  EXPECT_TRUE(BIN_WRITEREC(unit, 1, 5.0, 1.5f));
  EXPECT_TRUE(BIN_WRITEREC(unit, 2, 6.0, 2.5f));
  EXPECT_EQ(BIN_COUNT(unit, f, true), 2);  // pending writes count
  const std::string g = dir.file("g.bin");
  ASSERT_EQ(FILE_OPEN_CHECKED(71, g, 3), FILE_RC_OK);
  EXPECT_EQ(BIN_COPYREC(unit, 2, 71, 1), 0);
  EXPECT_EQ(BIN_COPYREC(unit, 3, 71, 2), -1);
  unit_table_reset();
  EXPECT_EQ(TempDir::read(g), bin_bytes({{6.0, 2.5f}}));
}

TEST_F(BinFileTest, OpenScanCountsChangingValues) {
  const double t = day0();
  const std::string f = dir.write("o.bin", bin_bytes(hourly(t, {1, 1, 1, 2, 2, 3})));
  int32_t i0 = 0, i1 = 0;
  EXPECT_EQ(BIN_OPEN_SCAN(unit, f, DateParts{}, DateParts{}, i0, i1), 5);  // 1 1 . 2 2 3
  EXPECT_EQ(i0, 1);
  EXPECT_EQ(i1, 6);
  EXPECT_EQ(BIN_OPEN_SCAN(unit, f, date_parts(t + 2.5), date_parts(t + 4), i0, i1), 3);
  EXPECT_EQ(i0, 3);
  EXPECT_EQ(i1, 5);
  EXPECT_FALSE(unit_is_connected(unit));
}

}  // namespace
}  // namespace qx
