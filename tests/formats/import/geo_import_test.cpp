// GEO: monthly files found in a folder or named, the month after month
// search, the day status, missing values, short and long records, the size
// check, the block of a call and the file-name rules.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/log_file.h"
#include "driver_loop.h"
#include "formats/import/geo_import.h"
#include "import_support.h"

namespace qx {
namespace {

using test::at;
using test::import_records;

// A monthly file of `days` day records laid out as the reader expects; the
// value x of day n is n * 100 + x unless `value` says otherwise.
struct GeoMonth {
  int interval = 15;
  int days = 30;
  bool long_records = false;
  int zero_status_day = 0;  // this day and the ones after it hold no values
  std::vector<std::pair<int, int>> missing;  // (day, value index)
};

std::string geo_bytes(const GeoMonth& m) {
  GeoLayout layout;
  geo_layout(m.interval, m.long_records, layout);
  std::string bytes;
  for (int n = 1; n <= m.days; ++n) {
    std::string rec(static_cast<size_t>(layout.size), '\0');
    const int16_t status = (m.zero_status_day > 0 && n >= m.zero_status_day) ? 0 : 1;
    std::memcpy(rec.data(), &status, 2);
    for (int x = 0; x < layout.values; ++x) {
      float v = static_cast<float>(n * 100 + x);
      for (const auto& [d, i] : m.missing)
        if (d == n && i == x) v = -9999.999f;
      std::memcpy(rec.data() + layout.offset + 4 * x, &v, 4);
    }
    bytes += rec;
  }
  return bytes;
}

class GeoImportTest : public test::ImportTest {
 protected:
  std::string month(const std::string& name, int interval = 15, int days = 30, bool long_records = false,
                    int zero_status_day = 0, std::vector<std::pair<int, int>> missing = {}) {
    GeoMonth m;
    m.interval = interval;
    m.days = days;
    m.long_records = long_records;
    m.zero_status_day = zero_status_day;
    m.missing = std::move(missing);
    std::filesystem::create_directories(dir_.file("logger"));
    return dir_.write("logger/" + name, geo_bytes(m));
  }
  std::string folder() { return dir_.file("logger") + "/"; }
  test::DriverRun import(const std::string& path) { return test::run_driver(path, 11, out_); }
  std::string out_ = dir_.file("out.bin");
};

TEST_F(GeoImportTest, FolderImportsMonthAfterMonth) {
  month("J2004-11.M15");
  month("J2004-12.M15", 15, 31);
  const auto run = import(folder());
  // 30 and 31 days of 96 values, all read in one call (the block is
  // compared between files only).
  EXPECT_EQ(run.results, (std::vector<int32_t>{61 * 96}));
  const auto r = import_records(out_);
  ASSERT_EQ(r.size(), 61u * 96u);
  EXPECT_EQ(r[0].date, at(2004, 11, 1));
  EXPECT_EQ(r[0].value, 100.0f);
  EXPECT_EQ(r[1].date, at(2004, 11, 1, 0, 15));
  EXPECT_EQ(r[95].date, at(2004, 11, 1, 23, 45));
  EXPECT_EQ(r[30 * 96].date, at(2004, 12, 1));
  EXPECT_EQ(r.back().date, at(2004, 12, 31, 23, 45));
  EXPECT_EQ(r.back().value, 3195.0f);
  EXPECT_TRUE(logged("Read:" + folder() + "J2004-11.M15")) << log();
  EXPECT_TRUE(logged("Read:" + folder() + "J2004-12.M15")) << log();
  // The December file named alone imports December alone.
  EXPECT_EQ(import(folder() + "J2004-12.M15").results, (std::vector<int32_t>{31 * 96}));
}

TEST_F(GeoImportTest, NextFileTriesTheSameIntervalThenEachInTurn) {
  month("J2004-12.M15");
  Text512 next;
  EXPECT_FALSE(TIMPORT_GEO_NEXTFILE(120, folder(), "J2004-12.M15", next));
  EXPECT_EQ(next.view(), "J2005-01.M15");  // the last name tried
  month("J2005-01.M05", 5, 31);
  EXPECT_TRUE(TIMPORT_GEO_NEXTFILE(120, folder(), "J2004-12.M15", next));
  EXPECT_EQ(next.view(), "J2005-01.M05");
  EXPECT_FALSE(unit_is_connected(120));
}

TEST_F(GeoImportTest, StatusZeroEndsTheFileAndMissingValuesAreLeftOut) {
  month("J2004-11.M15", 15, 30, false, 3, {{1, 0}, {2, 5}});
  const auto run = import(folder() + "J2004-11.M15");
  EXPECT_EQ(run.results, (std::vector<int32_t>{2 * 96 - 2}));
  const auto r = import_records(out_);
  ASSERT_EQ(r.size(), 190u);
  EXPECT_EQ(r[0].date, at(2004, 11, 1, 0, 15));  // value 0 of day 1 was missing
  EXPECT_EQ(r[95 + 4].date, at(2004, 11, 2, 1, 0));  // day 2 starts at record 96; its value 5 (01:15) is left out
  EXPECT_EQ(r[95 + 5].date, at(2004, 11, 2, 1, 30));
}

TEST_F(GeoImportTest, RecordSizesDecideTheLayout) {
  // 30 days of 430 bytes are short records, of 438 long ones.
  const std::string short_file = month("J2004-11.M15");
  EXPECT_EQ(std::filesystem::file_size(short_file), 12900u);
  EXPECT_EQ(import(short_file).results, (std::vector<int32_t>{30 * 96}));
  std::filesystem::remove(short_file);
  const std::string long_file = month("J2004-11.M15", 15, 30, true);
  EXPECT_EQ(std::filesystem::file_size(long_file), 13140u);
  EXPECT_EQ(import(long_file).results, (std::vector<int32_t>{30 * 96}));
  EXPECT_EQ(import_records(out_)[97].value, 201.0f);
  // 13,000 bytes fit neither: the check fails before any day record.
  std::filesystem::resize_file(long_file, 13000);
  EXPECT_EQ(import(long_file).results, (std::vector<int32_t>{-122}));
  EXPECT_TRUE(logged("Header-Informationen falsch [ABBRUCH]! Record:    0")) << log();
}

TEST_F(GeoImportTest, FiveMinuteMonthsInOneCall) {
  // A 30-day month counts 30 * 289 = 8,670 lines, fewer than the block, so
  // the next month is read in the same call; the month after that starts the
  // second call.
  month("J2003-04.M05", 5, 30);
  month("J2003-05.M05", 5, 31);
  month("J2003-06.M05", 5, 30);
  const auto run = import(folder());
  const int32_t april = 30 * 288, may = 31 * 288, june = 30 * 288;
  EXPECT_EQ(run.results, (std::vector<int32_t>{april + may, april + may + june}));
  const auto r = import_records(out_);
  ASSERT_EQ(r.size(), static_cast<size_t>(april + may + june));
  EXPECT_EQ(r[april].date, at(2003, 5, 1));
  EXPECT_EQ(r[april + may].date, at(2003, 6, 1));
}

TEST_F(GeoImportTest, NamesAndFolders) {
  month("j2003-05.m01", 1, 31, false, 2);
  month("J2004-11.M15");
  dir_.write("logger/notes.txt", "x");
  dir_.write("logger/J2004-13.M15", "x");
  Text512 dir, file;
  EXPECT_TRUE(TIMPORT_GEO_FINDFILE(120, folder(), dir, file));
  EXPECT_EQ(file.view(), "j2003-05.m01");  // the first month in the search order
  EXPECT_EQ(dir.view(), folder());
  // A bare name without a folder is not found.
  EXPECT_FALSE(TIMPORT_GEO_FINDFILE(120, "J2004-11.M15", dir, file));
  EXPECT_EQ(import("J2004-11.M15").results, (std::vector<int32_t>{-122}));
  // The folder import starts at May 2003: one day of 1,440 values, then the
  // search for June 2003 ends it.
  EXPECT_EQ(import(folder()).results, (std::vector<int32_t>{1440}));
  GEOHEADER h;
  EXPECT_EQ(TIMPORT_GEO_HEADER(120, folder() + "J2004-11.M15", h), 1);
  EXPECT_EQ(h.interval, 15);
  EXPECT_EQ(h.description.view(), "Geotronic-Format");
  EXPECT_EQ(TIMPORT_GEO_HEADER(120, folder() + "J2004-13.M15", h), -107);  // 1 byte: no whole record
  EXPECT_EQ(TIMPORT_GEO_HEADER(120, folder() + "J2004-10.M15", h), -101);
  EXPECT_FALSE(unit_is_connected(120));
}

}  // namespace
}  // namespace qx
