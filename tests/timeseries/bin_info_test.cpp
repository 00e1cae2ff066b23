#include "timeseries/bin_info.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bin_test_support.h"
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

class BinInfoTest : public test::FreshJobTest {
 protected:
  TempDir dir;
  const int32_t unit = 95;
};

TEST_F(BinInfoTest, WritesTheSeventeenLines) {
  BININFO info;
  BININFO_DEFAULTS(info);
  BININFO_SETINT(info, "TimeStepMin", 60);
  BININFO_SETTEXT(info, "Description", "inflow");
  BININFO_SETINT(info, "DataPoints", 8760);
  BININFO_SETREAL(info, "Min", 0.5f);
  BININFO_SETREAL(info, "Max", 12.25f);
  const std::string series = dir.file("Q1.bin");
  EXPECT_EQ(BININFO_WRITE(unit, series, info), FILE_RC_OK);
  EXPECT_FALSE(unit_is_connected(unit));
  EXPECT_EQ(TempDir::read(dir.file("Q1.BININFO")),
            "[ORVELHEADERINFO]\n"
            "ErrorValue=   -9999.999\n"
            "StartDate=01.01.1901 00:00:00\n"
            "EndDate=01.01.1901 01:00:00\n"
            "TimeStepMin=             60\n"
            "ExchangeId=\n"
            "Interpretation=INTERPOL\n"
            "Description=inflow\n"
            "Unit=?\n"
            "Key=\n"
            "Origin=?\n"
            "Station=\n"
            "TimeSeriesType=?\n"
            "Systemzustand=?\n"
            "DataPoints= 8760\n"
            "Min=          0.50000000\n"
            "Max=         12.25000000\n");
  // A count beyond five columns is written whole and reads back.
  BININFO_SETINT(info, "DataPoints", 1234567);
  EXPECT_EQ(BININFO_WRITE(unit, series, info), FILE_RC_OK);
  BININFO back;
  EXPECT_EQ(BININFO_READ(unit, series, back), FILE_RC_OK);
  EXPECT_EQ(back.DataPoints, 1234567);
  EXPECT_EQ(back.TimeStepMin, 60);
  EXPECT_EQ(back.Description.view(), "inflow");
  EXPECT_EQ(back.Min, 0.5f);
  EXPECT_EQ(back.Origin.view(), "SONST");  // "?" is no origin of the catalogue
  // Extremes beyond twenty columns (a summed volume in m3) are written whole
  // and read back instead of becoming asterisks.
  for (const float big : {-2.5e12f, 3.0e20f, 3.4e38f}) {
    info.Min = -big;
    info.Max = big;
    ASSERT_EQ(BININFO_WRITE(unit, series, info), FILE_RC_OK);
    ASSERT_EQ(BININFO_READ(unit, series, back), FILE_RC_OK);
    EXPECT_EQ(back.Min, -big) << big;
    EXPECT_EQ(back.Max, big) << big;
  }
}

TEST_F(BinInfoTest, SparseSidecarReadsTheDefaults) {
  const std::string side = dir.write("s.BININFO", "[ORVELHEADERINFO]\nMin=1.5\nMax=2.5\n");
  BININFO info;
  EXPECT_EQ(BININFO_READ(unit, side, info, true, true), FILE_RC_OK);
  EXPECT_EQ(info.ErrorValue, MISSING_VALUE);
  EXPECT_EQ(info.StartDate.view(), "01.01.1900 00:00:00");
  EXPECT_EQ(info.EndDate.view(), "31.12.9999 00:00:00");
  EXPECT_EQ(info.TimeStepMin, 0);
  EXPECT_EQ(info.ExchangeId.view(), "");
  EXPECT_EQ(info.Interpretation.view(), "INTERPOL");
  EXPECT_EQ(info.Unit.view(), "");
  EXPECT_EQ(info.Origin.view(), "MAN");
  EXPECT_EQ(info.TimeSeriesType.view(), "QQQ");
  EXPECT_EQ(info.Systemzustand.view(), "");
  EXPECT_EQ(info.DataPoints, 0);
  EXPECT_EQ(info.Min, 1.5f);
  EXPECT_EQ(info.Max, 2.5f);
  EXPECT_FALSE(unit_is_connected(unit));
  // A missing sidecar: the open's code, the record reset.
  EXPECT_EQ(BININFO_READ(unit, dir.file("none.bin"), info), FILE_RC_CANNOT_OPEN);
  EXPECT_EQ(info.Unit.view(), "?");
}

TEST_F(BinInfoTest, ValuesAsRead) {
  struct Case {
    std::string line;
    std::string key;
    std::string expect;
  } cases[] = {
      {"Interpretation=FOO", "Interpretation", "?"},
      {"Interpretation=SUMDT", "Interpretation", "SUMDT"},
      {"Origin=XYZ", "Origin", "SONST"},
      {"Unit=m3/s", "Unit", "m3/s"},  // as written, known to the catalogue or not
      {"TimeZone=1.0", "TimeZone", "1.0"},
      {"ErrorValue=1", "TimeZone", ""},
      {"Unit=", "Unit", ""},
      {"StartDate=24.12.2020 24:00", "StartDate", "25.12.2020 00:00:00"},
      {"StartDate=31.02.2020 00:00", "StartDate", "01.01.1900 00:00:00"},
      {"Description=a;b", "Description", "a"},
      {" Description=x", "Description", ""},
      {"description=x", "Description", ""},
  };
  for (const auto& c : cases) {
    const std::string side = dir.write("v.BININFO", "[ORVELHEADERINFO]\n" + c.line + "\n");
    BININFO info;
    ASSERT_EQ(BININFO_READ(unit, side, info, true, true), FILE_RC_OK);
    EXPECT_EQ(BININFO_GETTEXT(info, c.key).view(), c.expect) << c.line;
  }
  const std::string side = dir.write("n.BININFO", "[ORVELHEADERINFO]\nTimeStepMin=-5\nErrorValue=abc\n");
  BININFO info;
  ASSERT_EQ(BININFO_READ(unit, side, info, true, true), FILE_RC_OK);
  EXPECT_EQ(info.TimeStepMin, 0);
  EXPECT_EQ(info.ErrorValue, MISSING_VALUE);
}

TEST_F(BinInfoTest, SettersAndGetters) {
  BININFO info;
  BININFO_SETINT(info, "DataPoints", 7);
  BININFO_SETINT(info, "DataPoints", -1);
  EXPECT_EQ(BININFO_GETINT(info, "DataPoints"), 7);
  BININFO_SETREAL(info, "Minimum", 3.0f);
  EXPECT_EQ(BININFO_GETREAL(info, "Min"), 0.0f);
  EXPECT_EQ(BININFO_GETREAL(info, "Other"), 0.0f);
  BININFO_SETTEXT(info, "ExchangeId", "X1");
  EXPECT_EQ(info.ExchangeIdSet, 1);
  BININFO_DEFAULTS(info);
  EXPECT_EQ(info.ExchangeIdSet, 1);
  EXPECT_EQ(info.ExchangeId.view(), "");
  BININFO_SETTEXT(info, "Systemzustand", "QAB");
  EXPECT_EQ(info.Systemzustand.full(), "?    ");
  EXPECT_EQ(MISSING_VALUE_DBLE(), -9999.9990234375);
  EXPECT_EQ(bininfo_sidecar_name("C:\\data\\Q1.bin"), "C:\\data\\Q1.BININFO");
}

TEST_F(BinInfoTest, CreateFromTheSeries) {
  const double t = day0();
  dir.write("h.bin", bin_bytes(hourly(t, {3, 1, -9999.999f, 4})));
  BININFO info;
  BININFO_SETTEXT(info, "Station", "Bridge");
  BININFO_SETINT(info, "TimeStepMin", 15);
  EXPECT_TRUE(BININFO_CREATE(unit, info, dir.path().string(), "h.bin"));
  EXPECT_EQ(info.DataPoints, 0);  // the caller's record is not changed
  BININFO back;
  ASSERT_EQ(BININFO_READ(unit, dir.file("h.bin"), back), FILE_RC_OK);
  EXPECT_EQ(back.DataPoints, 4);
  EXPECT_EQ(back.Min, MISSING_VALUE);
  EXPECT_EQ(back.Max, 4.0f);
  EXPECT_EQ(back.StartDate.view(), "01.01.2020 00:00:00");
  EXPECT_EQ(back.EndDate.view(), "01.01.2020 03:00:00");
  EXPECT_EQ(back.TimeStepMin, 15);
  EXPECT_EQ(back.Station.view(), "Bridge");

  dir.write("e.bin", bin_header());
  EXPECT_FALSE(BININFO_CREATE(unit, info, dir.path().string() + "/", "e.bin"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("e.BININFO")));
  EXPECT_FALSE(BININFO_CREATE(unit, info, dir.path().string(), "none.bin"));
  EXPECT_FALSE(unit_is_connected(unit));
}

TEST_F(BinInfoTest, Scan) {
  const double t = day0();
  BIN_SCANINFO s;
  EXPECT_EQ(BIN_SCAN(dir.write("a.bin", bin_bytes(hourly(t, {1, 2, 3}))), unit, s), 0);
  EXPECT_EQ(s.time_step, 60.0);
  EXPECT_EQ(s.count, 3);
  EXPECT_EQ(s.first_text.view(), "20200101 00:00:");  // the first 15 characters of the internal text
  EXPECT_EQ(BIN_SCAN(dir.write("b.bin", bin_bytes({{t, 1}, {t + 1, 2}, {t + 3, 3}})), unit, s), 0);
  EXPECT_EQ(s.time_step, 0.0);
  EXPECT_EQ(BIN_SCAN(dir.write("c.bin", bin_bytes({{t, 5}})), unit, s), 0);
  EXPECT_EQ(s.min, 5.0f);
  EXPECT_EQ(s.max, 5.0f);
  EXPECT_EQ(s.first_date, s.last_date);
  EXPECT_EQ(s.time_step, 0.0);
  // A missing first value is passed over: the step is taken from the next two.
  EXPECT_EQ(BIN_SCAN(dir.write("d.bin", bin_bytes({{t, -9999.999f}, {t + 1, 2}, {t + 3, 3}, {t + 5, 4}})), unit, s),
            0);
  EXPECT_EQ(s.time_step, 120.0);
  EXPECT_EQ(s.first_date, t + 1);
  EXPECT_EQ(s.count, 4);
  EXPECT_EQ(BIN_SCAN(dir.write("e.bin", bin_header()), unit, s), FILE_RC_ACCESS_MISMATCH);
  EXPECT_FALSE(unit_is_connected(unit));
}

}  // namespace
}  // namespace qx
