// A binary series as import source: blocks of 9,999 records, the period
// with both ends, the abort on a date that does not ascend, an unreadable
// header check and a stored not-a-number.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/file_units.h"
#include "core/missing_values.h"
#include "formats/import/bin_import.h"
#include "formats/import/import_driver.h"
#include "import_support.h"
#include "timeseries/bin_file.h"

namespace qx {
namespace {

using test::at;
using test::import_records;

class BinImportTest : public test::ImportTest {
 protected:
  // Writes to the same src.bin on each call, so a second series in one test replaces the first.
  // The writer has to report as many values as it was given, 0 for an empty series.
  std::string series(const std::vector<double>& d, const std::vector<float>& v) {
    const std::string p = dir_.file("src.bin");
    EXPECT_EQ(BIN_WRITESERIES(120, p, false, static_cast<int32_t>(d.size()), d, v), static_cast<int32_t>(d.size()));
    return p;
  }
  std::vector<int32_t> import(const std::string& src) {
    BINHEADER h;
    // A negative result is handed on to the driver as it is, which is how a header failure becomes
    // the import's result.
    int32_t header = TIMPORT_BIN_HEADER(111, 0, 0, h, true, src);
    bool first = true;
    std::array<int32_t, 6> parts{};
    std::vector<int32_t> counts;
    do {
      // state_ is kept from call to call and carries the period a test has set. The limit of 10
      // calls stops the loop should the driver never report an end.
      counts.push_back(TIMPORT_DRIVER(first, header, 10000, parts, 111, src, 99, 112, out_, false, state_));
    } while (state_.finished == 0 && counts.size() < 10);
    // Both units are closed before a test reads the records back from out_.
    FILE_CLOSE(111);
    FILE_CLOSE(112);
    return counts;
  }
  std::string out_ = dir_.file("out.bin");
  TIMPORT_STATE state_;
};

std::vector<double> hourly(int n) {
  std::vector<double> d(static_cast<size_t>(n));
  // Steps of 1 from 1 January 2000, so the dates strictly ascend unless a test changes one.
  for (int i = 0; i < n; ++i) d[static_cast<size_t>(i)] = at(2000, 1, 1) + i;
  return d;
}

TEST_F(BinImportTest, TwentyFiveThousandValuesInThreeCalls) {
  const std::vector<double> d = hourly(25000);
  std::vector<float> v(d.size());
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(i);
  // Not-a-number never compares equal, even to itself, so the test can only look for the missing
  // value that replaces it.
  v[3] = std::nanf("");
  // Running totals again: 9,999 + 9,999 + 5,002 = 25,000.
  EXPECT_EQ(import(series(d, v)), (std::vector<int32_t>{9999, 19998, 25000}));
  const auto r = import_records(out_);
  ASSERT_EQ(r.size(), 25000u);
  EXPECT_EQ(r[3].value, MISSING_VALUE);  // a stored not-a-number
  EXPECT_EQ(r[24999].date, d[24999]);
}

TEST_F(BinImportTest, PeriodIncludesBothEnds) {
  const std::vector<double> d = hourly(10);
  const std::string src = series(d, std::vector<float>(10, 1.0f));
  // The limits must be in state_ before the import starts. Indexes 2 to 5 with both ends make 4 of
  // the 10 records.
  state_.range_start = d[2];
  state_.range_end = d[5];
  EXPECT_EQ(import(src), (std::vector<int32_t>{4}));
  const auto r = import_records(out_);
  EXPECT_EQ(r.front().date, d[2]);
  EXPECT_EQ(r.back().date, d[5]);
}

TEST_F(BinImportTest, FifthDateEqualToTheFourthAborts) {
  std::vector<double> d = hourly(6);
  d[4] = d[3];
  EXPECT_EQ(import(series(d, std::vector<float>(6, 2.0f))), (std::vector<int32_t>{-120}));
  // The abort does not undo earlier work: the four records before the repeated date stay in the
  // target.
  EXPECT_EQ(import_records(out_).size(), 4u);
  // The message from column 1, the record number 5 in columns 45-54.
  EXPECT_TRUE(logged(";ERROR;Datum nicht aufsteigend [ABBRUCH]! Zeile:            5\n")) << log();
}

TEST_F(BinImportTest, HeaderOnlyOrMissingFile) {
  BINHEADER h;
  const std::string src = series({}, {});
  // Replaces the series by 12 bytes. The length is given because the text contains zero bytes, at
  // which a plain C string would end.
  dir_.write("src.bin", std::string("\xF7\x0C\0\0\0\0\0\0\0\0\0\0", 12));
  EXPECT_EQ(TIMPORT_BIN_HEADER(111, 0, 0, h, true, src), -125);
  EXPECT_EQ(import(src), (std::vector<int32_t>{-125}));
  // Any negative result will do for a file that does not exist. The check after it shows that this
  // failed call leaves the unit closed, since import() had closed it before.
  EXPECT_LT(TIMPORT_BIN_HEADER(111, 0, 0, h, true, dir_.file("none.bin")), 0);
  EXPECT_FALSE(unit_is_connected(111));
}

}  // namespace
}  // namespace qx
