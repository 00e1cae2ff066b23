#include "formats/export/export_dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_units.h"
#include "core/missing_values.h"
#include "core/result_codes.h"
#include "core/unit_table.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"
#include "timeseries/date_value.h"
#include "timeseries/ts_constants.h"

namespace qx {
namespace {

using test::lines_of;
using test::TempDir;

constexpr int32_t kDispatchUnit = 71;
constexpr float kDispatchMiss = MISSING_VALUE;

class ExportDispatchTest : public test::FreshJobTest {
 protected:
  // Opens the output on the unit as the callers do, then writes the whole
  // series with one call.
  int32_t write(int32_t code, const std::vector<double>& d, const std::vector<float>& v) {
    EXPECT_EQ(FILE_OPEN_TEXT(kDispatchUnit, path, 3), 1);
    int32_t last = static_cast<int32_t>(d.size());
    return ZRE_EXPORT_WRITE(opts, false, 1, last, kDispatchUnit, code, last, d, v);
  }
  std::vector<std::string> lines() { return lines_of(TempDir::read(path)); }

  TempDir dir;
  std::string path = dir.file("out.txt");
  ZRE_EXPORT_OPTS opts;
  const double t0715 = DATE_JOIN(2001, 5, 3, 7, 15);
};

TEST_F(ExportDispatchTest, ZreLinesAndTheMissingValueAsANumber) {
  EXPECT_EQ(write(TS_FORMAT_ZRE, {t0715, t0715 + 1}, {12.5f, kDispatchMiss}), 2);
  EXPECT_FALSE(unit_is_connected(kDispatchUnit));
  // F14.5 of -9999.999 in single precision (-9999.9990234375).
  EXPECT_EQ(lines(), (std::vector<std::string>{"20010503 07:15       12.50000", "20010503 08:15    -9999.99902"}));
}

TEST_F(ExportDispatchTest, UvfAndAqzRoundTheFloatsOwnValue) {
  // 12.345f is 12.3450002670288..., 2.675f is 2.6749999523162...,
  // 0.125 is an exact tie that goes to the even digit.
  const std::vector<double> d = {t0715, t0715, t0715};
  const std::vector<float> v = {12.345f, 2.675f, 0.125f};
  EXPECT_EQ(write(TS_FORMAT_UVF, d, v), 3);
  EXPECT_EQ(lines(), (std::vector<std::string>{"0105030715     12.35", "0105030715      2.67", "0105030715      0.12"}));
  EXPECT_EQ(write(TS_FORMAT_AQZ, d, v), 3);
  EXPECT_EQ(lines(), (std::vector<std::string>{"03.05.2001 07:15:00 12.35", "03.05.2001 07:15:00 2.67",
                                               "03.05.2001 07:15:00 0.12"}));
}

TEST_F(ExportDispatchTest, GapMarkersInUvfAqzAndUrbs) {
  const std::vector<double> d = {t0715, t0715};
  const std::vector<float> v = {kDispatchMiss, -777.0f};
  // UVF: the reader's missing code, never -10000.00.
  write(TS_FORMAT_UVF, d, v);
  EXPECT_EQ(lines(), (std::vector<std::string>{"0105030715   -777.00", "0105030715   -777.00"}));
  write(TS_FORMAT_AQZ, d, v);
  EXPECT_EQ(lines(), (std::vector<std::string>{"03.05.2001 07:15:00 RWLuecke", "03.05.2001 07:15:00 RWLuecke"}));
  write(TS_FORMAT_URBS, d, v);
  const std::vector<std::string> l = lines();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[1], "-99.00" + std::string(44, ' '));
  EXPECT_EQ(l[2], l[1]);
}

TEST_F(ExportDispatchTest, DecimalsSettingAndItsLimits) {
  const std::vector<double> d = {t0715};
  const std::vector<float> v = {12.345f};
  TS_SET_DECIMALS(0);
  write(TS_FORMAT_UVF, d, v);
  EXPECT_EQ(lines()[0], "0105030715       12.");
  // AQZ holds one digit of decimals: 12 gives 9, 12.3450002670288 -> 12.345000267.
  TS_SET_DECIMALS(12);
  write(TS_FORMAT_AQZ, d, v);
  EXPECT_EQ(lines()[0], "03.05.2001 07:15:00 12.345000267");
}

TEST_F(ExportDispatchTest, MerLineOf43Characters) {
  EXPECT_EQ(write(TS_FORMAT_MER, {DATE_JOIN(2001, 5, 3, 7, 0)}, {12.5f}), 1);
  const std::string expect = "   0   0   0       12.500    0 2001 5 3 7 0";
  EXPECT_EQ(expect.size(), 43u);
  EXPECT_EQ(lines(), std::vector<std::string>{expect});
}

TEST_F(ExportDispatchTest, UrbsHeadAndValues) {
  // 24 hourly values from 1970-01-01 08:00: 3600 s after 07:00, a step of
  // 3600 s, 24 values.
  std::vector<double> d;
  std::vector<float> v;
  for (int h = 0; h < 24; ++h) {
    d.push_back(DATE_JOIN(1970, 1, 1, 8, 0) + h);
    v.push_back(1.5f);
  }
  EXPECT_EQ(write(TS_FORMAT_URBS, d, v), 24);
  const std::vector<std::string> l = lines();
  ASSERT_EQ(l.size(), 25u);
  EXPECT_EQ(l[0], " 3600 3600 24");
  EXPECT_EQ(l[1], "1.50" + std::string(46, ' '));
  // One value: no second date, step 0; no value: 0, 0, 0.
  write(TS_FORMAT_URBS, {DATE_JOIN(1970, 1, 1, 8, 0)}, {2.0f});
  EXPECT_EQ(lines()[0], " 3600 0 1");
  EXPECT_EQ(write(TS_FORMAT_URBS, {}, {}), 0);
  EXPECT_EQ(lines(), std::vector<std::string>{" 0 0 0"});
}

TEST_F(ExportDispatchTest, CodesWithoutWriterWriteNothing) {
  for (int32_t code : {TS_FORMAT_ZRX, TS_FORMAT_WEL, 0, 100}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(write(code, {t0715}, {1.0f}), EXPORT_RC_NO_WRITER);
    EXPECT_FALSE(unit_is_connected(kDispatchUnit));
    EXPECT_EQ(TempDir::read(path), "");
  }
}

TEST_F(ExportDispatchTest, StretchesOpenCheckAndClose) {
  const std::vector<double> d = {t0715, t0715 + 1, t0715 + 2, t0715 + 3};
  const std::vector<float> v = {1, 2, 3, 4};
  // Closed unit on the call with first 1.
  int32_t last = 4;
  EXPECT_EQ(ZRE_EXPORT_WRITE(opts, false, 1, last, kDispatchUnit, TS_FORMAT_ZRE, 4, d, v), EXPORT_RC_NOT_OPEN);
  // Two adjacent stretches: the first leaves the unit open, the second closes it.
  ASSERT_EQ(FILE_OPEN_TEXT(kDispatchUnit, path, 3), 1);
  last = 2;
  EXPECT_EQ(ZRE_EXPORT_WRITE(opts, false, 1, last, kDispatchUnit, TS_FORMAT_ZRE, 4, d, v), 2);
  EXPECT_TRUE(unit_is_connected(kDispatchUnit));
  // first beyond last: no line, last returned.
  last = 2;
  EXPECT_EQ(ZRE_EXPORT_WRITE(opts, false, 3, last, kDispatchUnit, TS_FORMAT_ZRE, 4, d, v), 2);
  last = 4;
  EXPECT_EQ(ZRE_EXPORT_WRITE(opts, false, 3, last, kDispatchUnit, TS_FORMAT_ZRE, 4, d, v), 4);
  EXPECT_FALSE(unit_is_connected(kDispatchUnit));
  EXPECT_EQ(lines().size(), 4u);
  EXPECT_EQ(lines()[3], "20010503 10:15        4.00000");
}

TEST_F(ExportDispatchTest, IndicesOutsideTheArraysAreCut) {
  const std::vector<double> d = {t0715, t0715 + 1};
  const std::vector<float> v = {1, 2};
  ASSERT_EQ(FILE_OPEN_TEXT(kDispatchUnit, path, 3), 1);
  int32_t last = 9;
  // first 0 and last 9 (n 9 for arrays of two): the two values only.
  EXPECT_EQ(ZRE_WRITE_MER(kDispatchUnit, 0, last, 9, d, v), 9);
  FILE_CLOSE(kDispatchUnit);
  EXPECT_EQ(lines().size(), 2u);
}

TEST_F(ExportDispatchTest, BinaryCodeClosesTheUnitInAnyCase) {
  ASSERT_EQ(FILE_OPEN_TEXT(kDispatchUnit, path, 3), 1);
  int32_t last = 1;
  // The conversion's empty record: no name, the binary writer's code.
  EXPECT_EQ(ZRE_EXPORT_WRITE(opts, false, 1, last, kDispatchUnit, TS_FORMAT_BIN, 5, std::vector<double>{t0715},
                             std::vector<float>{1.0f}),
            FILE_RC_CANNOT_OPEN);
  EXPECT_FALSE(unit_is_connected(kDispatchUnit));
}

}  // namespace
}  // namespace qx
