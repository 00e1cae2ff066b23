// Series written by the export as UVF, REG and M_D (head and value lines)
// come back through the import with their values to the written decimals.
// UVF keeps the dates across the turn of a century and drops leading missing
// values. REG and M_D file a value by the five minutes it ends (07:05 to
// 08:00 make the line of hour 7), as their readers date value k of an hour at
// the hour plus 5k minutes: every date comes back as it was written.
#include <gtest/gtest.h>

#include <vector>

#include "core/file_units.h"
#include "core/missing_values.h"
#include "core/unit_table.h"
#include "formats/export/export_dispatch.h"
#include "formats/export/export_heads.h"
#include "formats/export/export_module.h"
#include "formats/import/md_import.h"
#include "formats/import/reg_import.h"
#include "formats/import/uvf_import.h"
#include "reader_support.h"
#include "timeseries/bin_info.h"
#include "timeseries/ts_constants.h"

namespace qx {
namespace {

using test::at;

constexpr int32_t kUnit = 71;

class SlotRoundTripTest : public test::ReaderTest {
 protected:
  // The value lines of the series after the head the caller wrote.
  void write_values(const std::string& path, int32_t code, const std::vector<double>& d, const std::vector<float>& v) {
    if (!unit_is_connected(kUnit)) {
      ASSERT_EQ(FILE_OPEN_TEXT(kUnit, path, 2), 1);
    }
    ZRE_EXPORT_OPTS opts;
    opts.station = "ST001";
    int32_t last = static_cast<int32_t>(d.size());
    ASSERT_EQ(ZRE_EXPORT_WRITE(opts, false, 1, last, kUnit, code, last, d, v), static_cast<int32_t>(d.size()));
    FILE_CLOSE(kUnit);
  }
  // Twelve five-minute values of each hour from `from`, dated at the end of
  // their five minutes: hh:05 to hh+1:00.
  static void hours(double from, int count, std::vector<double>& d, std::vector<float>& v) {
    for (int i = 0; i < 12 * count; ++i) {
      d.push_back(at_minutes(from, 5 * i + 5));
      v.push_back(0.1f * static_cast<float>(i % 7 + 1));
    }
  }
};

TEST_F(SlotRoundTripTest, UvfAcrossTheTurnOfTheCentury) {
  const std::vector<double> d = {at(1999, 12, 31, 21), at(1999, 12, 31, 22), at(1999, 12, 31, 23), at(2000, 1, 1, 0),
                                 at(2000, 1, 1, 1),    at(2000, 1, 1, 2)};
  const std::vector<float> v = {MISSING_VALUE, 1.23456f, -0.5f, MISSING_VALUE, 12345.67891f, 7.0f};
  const std::string path = dir_.file("export.uvf");
  BININFO info;
  info.ExchangeId = "        PEGEL A";
  ASSERT_EQ(ZRE_WRITE_UVFHEAD(kUnit, false, true, info, d.front(), d.back(), path), 1);
  write_values(path, TS_FORMAT_UVF, d, v);
  UVFHEADER h;
  const int32_t header = TIMPORT_UVF_HEADER(111, 0, 0, h, true, path);
  ASSERT_EQ(header, 4) << test::TempDir::read(path);
  EXPECT_EQ(h.start_century, 1900);
  EXPECT_EQ(drive(path, TS_FORMAT_UVF, header), (std::vector<int32_t>{5}));
  const auto r = records();
  ASSERT_EQ(r.size(), 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(r[i].date, d[i + 1]) << i;
  // Two decimals written (the decimals setting).
  EXPECT_NEAR(r[0].value, 1.23, 1e-6);
  EXPECT_EQ(r[1].value, -0.5f);
  EXPECT_EQ(r[2].value, MISSING_VALUE);
  EXPECT_NEAR(r[3].value, 12345.68, 1e-3);
  EXPECT_EQ(r[4].value, 7.0f);
}

TEST_F(SlotRoundTripTest, RegHoursComeBackWithTheirDates) {
  std::vector<double> d;
  std::vector<float> v;
  hours(at(2001, 5, 3, 7), 2, d, v);
  const std::string path = dir_.file("export.reg");
  DepthHeadRecord head;
  head.depth = 800.0f;
  head.title = "Regenschreiber Musterstadt";
  ASSERT_EQ(ZRE_WRITE_HNHEAD(kUnit, false, true, head, path), 1);
  write_values(path, TS_FORMAT_REG, d, v);
  REGHEADER h;
  const int32_t header = TIMPORT_REG_HEADER(111, h, path);
  ASSERT_EQ(header, 3) << test::TempDir::read(path);
  EXPECT_EQ(drive(path, TS_FORMAT_REG, header), (std::vector<int32_t>{24}));
  const auto r = records();
  ASSERT_EQ(r.size(), 24u);
  for (size_t i = 0; i < 24; ++i) {
    EXPECT_EQ(r[i].date, d[i]) << i;
    EXPECT_NEAR(r[i].value, v[i], 0.5e-3) << i;  // thousandths written
  }
}

TEST_F(SlotRoundTripTest, MdHoursComeBackWithTheirDates) {
  std::vector<double> d;
  std::vector<float> v;
  hours(at(2001, 5, 3, 7), 2, d, v);
  const std::string path = dir_.file("export.md");
  MdHeadRecord head;
  head.count = 5;      // the time step
  head.exponent = -2;  // hundredths
  head.marker = "N";
  head.t5 = "ST001";
  head.t7 = "Musterstadt";
  ASSERT_EQ(ZRE_WRITE_MDHEAD(kUnit, false, true, head, d.front(), d.back(), path), 1);
  write_values(path, TS_FORMAT_M_D, d, v);
  MDHEADER h;
  const int32_t header = TIMPORT_MD_HEADER(111, h, path);
  ASSERT_EQ(header, 2) << test::TempDir::read(path);
  EXPECT_EQ(h.exponent, -2);
  // The end line ("E") after the last hour is passed over.
  EXPECT_EQ(drive(path, TS_FORMAT_M_D, header), (std::vector<int32_t>{24}));
  const auto r = records();
  ASSERT_EQ(r.size(), 24u);
  for (size_t i = 0; i < 24; ++i) {
    EXPECT_EQ(r[i].date, d[i]) << i;
    EXPECT_NEAR(r[i].value, v[i], 0.5e-2) << i;  // hundredths written
  }
}

}  // namespace
}  // namespace qx
