#include "core/calibration_file.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/settings_file.h"
#include "core/unit_table.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

class CalibrationFile : public test::FreshJobTest {
 protected:
  std::string write(std::string_view text) { return dir_.write("Sys.KAL", text); }
  test::TempDir dir_;
};

TEST_F(CalibrationFile, MissingFileLeavesUnitFreeAndLooksUpNothing) {
  EXPECT_FALSE(calibration_open(dir_.file("Sys.KAL")));
  EXPECT_FALSE(unit_is_connected(CALIBRATION_UNIT));
  EXPECT_FALSE(calibration_find("CALC", "NLESolverMaxLoops"));
  EXPECT_EQ(calibration_version(), 2000);
  int32_t v = 7;
  EXPECT_FALSE(calibration_get("CALC", "NLESolverMaxLoops", v));
  EXPECT_EQ(v, 7);
  calibration_close();  // harmless
}

TEST_F(CalibrationFile, KeysAreFoundByExactCaseAndBlankValuesCountAsAbsent) {
  ASSERT_TRUE(calibration_open(write("[SETTINGS]\r\nVERSION=3234\r\n[CALC]\r\nNLESolverMaxLoops=5 ; five\r\n"
                                     "Blank=   \r\nReal=2.5\r\nDbl=1.25D2\r\n")));
  EXPECT_TRUE(unit_is_connected(CALIBRATION_UNIT));
  EXPECT_EQ(calibration_version(), 3234);
  EXPECT_EQ(calibration_find("CALC", "NLESolverMaxLoops").value_or("?"), "5");
  EXPECT_FALSE(calibration_find("CALC", "nlesolvermaxloops"));
  EXPECT_FALSE(calibration_find("calc", "NLESolverMaxLoops"));
  EXPECT_FALSE(calibration_find("CALC", "Blank"));
  EXPECT_FALSE(calibration_find("CALC", "Missing"));
  int32_t i = 0;
  float f = 0;
  double d = 0;
  EXPECT_TRUE(calibration_get("CALC", "NLESolverMaxLoops", i));
  EXPECT_EQ(i, 5);
  EXPECT_TRUE(calibration_get("CALC", "Real", f));
  EXPECT_EQ(f, 2.5f);
  EXPECT_TRUE(calibration_get("CALC", "Dbl", d));
  EXPECT_EQ(d, 125.0);
  // A real is not a whole number: the integer stays.
  EXPECT_FALSE(calibration_get("CALC", "Real", i));
  EXPECT_EQ(i, 5);
  calibration_close();
  EXPECT_FALSE(unit_is_connected(CALIBRATION_UNIT));
}

TEST_F(CalibrationFile, VersionThatIsNoWholeNumberGivesTheDefault) {
  ASSERT_TRUE(calibration_open(write("[SETTINGS]\nVERSION=abc\n")));
  EXPECT_EQ(calibration_version(), 2000);
  calibration_close();
  ASSERT_TRUE(calibration_open(write("[OTHER]\nX=1\n")));
  EXPECT_EQ(calibration_version(), 2000);
  calibration_close();
}

TEST_F(CalibrationFile, ValuesAfterAKeyLineRunOverLinesAndContinue) {
  // A count key followed by twelve monthly values over three lines, then
  // three reads of six values as one key's following lines.
  ASSERT_TRUE(calibration_open(write("[EZG]\nCNJGG=1\n1 2 3 4\n5,6,7,8\n9 10 11 12\n[BF_FKT]\nBF_FKT_STARTX=\n"
                                     "1 2 3 4 5 6\n7 8 9 10 11 12\n13 14 15 16 17 18\n")));
  int32_t count = 0;
  ASSERT_TRUE(calibration_get("EZG", "CNJGG", count));
  EXPECT_EQ(count, 1);
  std::array<double, 12> months{};
  ASSERT_TRUE(calibration_read_values(months));
  for (int m = 0; m < 12; ++m) EXPECT_EQ(months[static_cast<size_t>(m)], m + 1.0);

  // A blank value counts as absent but the file is positioned after the line.
  EXPECT_FALSE(calibration_find("BF_FKT", "BF_FKT_STARTX"));
  std::array<float, 6> a{}, b{}, c{};
  ASSERT_TRUE(calibration_read_values(a));
  ASSERT_TRUE(calibration_read_values(b));
  ASSERT_TRUE(calibration_read_values(c));
  EXPECT_EQ(a[0], 1.0f);
  EXPECT_EQ(b[0], 7.0f);
  EXPECT_EQ(c[5], 18.0f);
  // Past the end: the read fails and the rest stays.
  std::array<int32_t, 2> more{-1, -1};
  EXPECT_FALSE(calibration_read_values(more));
  EXPECT_EQ(more[0], -1);
  calibration_close();
}

TEST_F(CalibrationFile, LogTextIsSeparatorLabelBlankAndFixedWidthValue) {
  EXPECT_EQ(calibration_log_text("Calibration - Storage Baseflow:", 4), " ---Calibration - Storage Baseflow:     4");
  EXPECT_EQ(calibration_log_text("X:", 123456), " ---X: *****");
  EXPECT_EQ(calibration_log_text("Calibration - Factor Recession Interflow:", 1.0),
            " ---Calibration - Factor Recession Interflow:    1.000");
  EXPECT_EQ(calibration_log_text("Y:", 123456.0), " ---Y: ********");
}

}  // namespace
}  // namespace qx
