#include "formats/export/export_binary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "core/result_codes.h"
#include "core/unit_table.h"
#include "formats/export/export_dispatch.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"
#include "timeseries/bin_test_support.h"
#include "timeseries/ts_constants.h"

namespace qx {
namespace {

using test::bin_records;
using test::TempDir;

constexpr int32_t kBinUnit = 72;
using BinRecs = std::vector<std::pair<double, float>>;

class ExportBinaryTest : public test::FreshJobTest {
 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    // Values whose bits a text form would not keep.
    for (int i = 0; i < 6; ++i) {
      d.push_back(test::day0() + i / 3.0);
      v.push_back(0.1f * static_cast<float>(i) + 1e-7f);
    }
    opts.file_name = path;
  }
  int32_t bin(bool append, int32_t first, int32_t last) {
    return ZRE_EXPORT_WRITE(opts, append, first, last, kBinUnit, TS_FORMAT_BIN, 6, d, v);
  }
  BinRecs expect(int from, int to) {
    BinRecs r;
    for (int i = from; i <= to; ++i) r.emplace_back(d[i - 1], v[i - 1]);
    return r;
  }
  static bool same_bits(const BinRecs& a, const BinRecs& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (std::memcmp(&a[i].first, &b[i].first, 8) != 0 || std::memcmp(&a[i].second, &b[i].second, 4) != 0)
        return false;
    }
    return true;
  }

  TempDir dir;
  std::string path = dir.file("out.bin");
  ZRE_EXPORT_OPTS opts;
  std::vector<double> d;
  std::vector<float> v;
};

TEST_F(ExportBinaryTest, NewFileReadsBackBitForBit) {
  EXPECT_EQ(bin(false, 1, 6), 6);
  EXPECT_TRUE(same_bits(bin_records(TempDir::read(path)), expect(1, 6)));
  EXPECT_EQ(export_state().ZRE_DBLE_ALLOC.size(), 6u);
}

TEST_F(ExportBinaryTest, SecondHalfMergedIntoTheFirst) {
  EXPECT_EQ(bin(false, 1, 3), 3);
  EXPECT_TRUE(same_bits(bin_records(TempDir::read(path)), expect(1, 3)));
  EXPECT_EQ(bin(true, 4, 6), 6);
  EXPECT_TRUE(same_bits(bin_records(TempDir::read(path)), expect(1, 6)));
}

TEST_F(ExportBinaryTest, EmptyStretchAndBlankName) {
  // first beyond last: a file of no record.
  EXPECT_EQ(bin(false, 4, 3), 3);
  EXPECT_EQ(TempDir::read(path), test::bin_header());
  EXPECT_TRUE(export_state().ZRE_SNGL_ALLOC.empty());
  // The conversion's empty options record: no name, no file.
  std::filesystem::remove(path);
  EXPECT_EQ(ZRE_WRITE_BIN(kBinUnit, "   ", false, 1, 6, 6, d, v), FILE_RC_CANNOT_OPEN);
  EXPECT_EQ(ZRE_WRITE_BIN(kBinUnit, "", true, 1, 6, 6, d, v), FILE_RC_CANNOT_OPEN);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

class ExportDirectTest : public ExportBinaryTest {
 protected:
  // Rows of two columns: row i holds 10 i and 10 i + 1.
  void SetUp() override {
    ExportBinaryTest::SetUp();
    for (int i = 1; i <= 6; ++i) {
      table.push_back(10.0f * i);
      table.push_back(10.0f * i + 1);
    }
    rows = {table.data(), 6, 2};
    // The caller holds the file open on the unit.
    BinDirect pre;
    pre.columns = 2;
    ASSERT_EQ(BIN_OPENDIRECT(kBinUnit, false, true, pre, d[0], d[5], path), 1);
  }
  // The data records of the file: date and two values each, after the header.
  std::vector<std::vector<float>> records() {
    const std::string b = TempDir::read(path);
    std::vector<std::vector<float>> r;
    for (size_t off = 16; off + 16 <= b.size(); off += 16) {
      double date;
      float x[2];
      std::memcpy(&date, b.data() + off, 8);
      std::memcpy(x, b.data() + off + 8, 8);
      r.push_back({static_cast<float>(date - d[0]), x[0], x[1]});
    }
    return r;
  }
  std::vector<float> table;
  SeriesRows rows;
};

TEST_F(ExportDirectTest, StretchBeyondTheEndDateWritesTheEarlierRecords) {
  // End date at row 3's date: rows 4 to 6 are not written, last is returned.
  EXPECT_EQ(ZRE_WRITE_DIRECT(kBinUnit, path, TS_FORMAT_WEB, d[0], d[2], true, false, 1, 6, 0, 6, d, rows), 6);
  EXPECT_FALSE(unit_is_connected(kBinUnit));
  const auto r = records();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_FLOAT_EQ(r[2][0], static_cast<float>(d[2] - d[0]));
  EXPECT_EQ(r[2][1], 30.0f);
  EXPECT_EQ(r[2][2], 31.0f);
}

TEST_F(ExportDirectTest, PiecesFollowEachOther) {
  EXPECT_EQ(ZRE_WRITE_DIRECT(kBinUnit, path, TS_FORMAT_WEB, d[0], d[5], true, false, 1, 2, 0, 6, d, rows), 2);
  EXPECT_TRUE(unit_is_connected(kBinUnit));
  EXPECT_EQ(ZRE_WRITE_DIRECT(kBinUnit, path, TS_FORMAT_WEB, d[0], d[5], true, false, 3, 4, 0, 6, d, rows), 4);
  // Another code on a later call.
  EXPECT_EQ(ZRE_WRITE_DIRECT(kBinUnit, path, TS_FORMAT_BIN, d[0], d[5], true, false, 5, 5, 0, 6, d, rows),
            EXPORT_RC_RECORD_FAILED);
  EXPECT_EQ(ZRE_WRITE_DIRECT(kBinUnit, path, TS_FORMAT_WEB, d[0], d[5], true, false, 5, 6, 0, 6, d, rows), 6);
  EXPECT_FALSE(unit_is_connected(kBinUnit));
  auto r = records();
  ASSERT_EQ(r.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(r[i][1], 10.0f * (i + 1));
  // The unit is closed now: the first call of a new file finds it so.
  EXPECT_EQ(ZRE_WRITE_DIRECT(kBinUnit, path, TS_FORMAT_WEB, d[0], d[5], true, false, 1, 6, 0, 6, d, rows),
            EXPORT_RC_RECORD_FAILED);
}

TEST_F(ExportDirectTest, RecordLoopOnItsOwn) {
  // A file holding two records: rows 1 and 2 go to data records 3 and 4.
  BinDirect rec;
  rec.columns = 2;
  rec.count = 2;
  rec.last_date = d[5];
  EXPECT_EQ(ZRE_WRITE_DIRECTRECS(kBinUnit, rec, 1, 2, 6, d, rows), 3);
  FILE_CLOSE(kBinUnit);
  auto r = records();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[3][2], 21.0f);
  // Rows of three columns for a file of two: refused before any read.
  ASSERT_EQ(BIN_OPENDIRECT(kBinUnit, false, false, rec, d[0], d[5], path), 1);
  const SeriesRows wide{table.data(), 4, 3};
  EXPECT_EQ(ZRE_WRITE_DIRECTRECS(kBinUnit, rec, 1, 4, 6, d, wide), EXPORT_RC_RECORD_FAILED);
  // The end date stops the loop at the first row after it.
  rec.last_date = d[1];
  EXPECT_EQ(ZRE_WRITE_DIRECTRECS(kBinUnit, rec, 1, 6, 6, d, rows), 3);
}

}  // namespace
}  // namespace qx
