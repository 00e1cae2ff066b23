/*
 * Checks how a calibration file of sections and keys is read through one fixed unit, by direct
 * look-ups and through a CalibrationReader that reports faults. Each test that needs a file writes
 * a small one, opens it, asks for keys and closes it again. Looking up a key also places the file
 * behind that key's line, and the reads of following values start from there, so the order of
 * calls matters. The reader tests collect its reports in one shared list, which is emptied before
 * each test.
 */
#include "core/calibration_file.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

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
  // Without a file the version is still answered, with the default 2000, and a failed get leaves
  // the caller's variable alone, so a caller can preset its default.
  EXPECT_EQ(calibration_version(), 2000);
  int32_t v = 7;
  EXPECT_FALSE(calibration_get("CALC", "NLESolverMaxLoops", v));
  EXPECT_EQ(v, 7);
  calibration_close();  // harmless
}

TEST_F(CalibrationFile, KeysAreFoundByExactCaseAndBlankValuesCountAsAbsent) {
  // The text after the semicolon is not part of the value, and 1.25D2 is a real with a Fortran D
  // exponent, 1.25 * 100 = 125.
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
  // A file without the section gives the same default as a version that is a word.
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
  // This get does two things: it yields the count and leaves the file behind the line CNJGG=1,
  // where the monthly values begin. Another look-up in between would move that place.
  ASSERT_TRUE(calibration_get("EZG", "CNJGG", count));
  EXPECT_EQ(count, 1);
  std::array<double, 12> months{};
  // One read fills the whole array, however many lines that takes; blanks and commas both separate
  // values.
  ASSERT_TRUE(calibration_read_values(months));
  for (int m = 0; m < 12; ++m) EXPECT_EQ(months[static_cast<size_t>(m)], m + 1.0);

  // A blank value counts as absent but the file is positioned after the line.
  EXPECT_FALSE(calibration_find("BF_FKT", "BF_FKT_STARTX"));
  std::array<float, 6> a{}, b{}, c{};
  // Each read goes on at the line after the last one used, so a, b and c start at 1, 7 and 13.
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
  // An integer stands right-aligned in five characters after one blank. 123456 needs six, so
  // asterisks fill the field, as in Fortran output. A real has eight characters with three
  // decimals; 123456.000 would need ten.
  EXPECT_EQ(calibration_log_text("Calibration - Storage Baseflow:", 4), " ---Calibration - Storage Baseflow:     4");
  EXPECT_EQ(calibration_log_text("X:", 123456), " ---X: *****");
  EXPECT_EQ(calibration_log_text("Calibration - Factor Recession Interflow:", 1.0),
            " ---Calibration - Factor Recession Interflow:    1.000");
  EXPECT_EQ(calibration_log_text("Y:", 123456.0), " ---Y: ********");
}

TEST_F(CalibrationFile, LogTextTakesAnotherIntegerWidth) {
  // The third argument is the field width. The sign counts, so -2 just fills two characters and
  // 123 overflows them.
  EXPECT_EQ(calibration_log_text("Calibration - Soil Type Change:", -2, 2), " ---Calibration - Soil Type Change: -2");
  EXPECT_EQ(calibration_log_text("Z:", 123, 2), " ---Z: **");
}

// What a reader's report was told, one entry per call.
struct Reported {
  // The texts are held as strings because the report receives only views, which need not outlive
  // the call.
  std::string file, section, key;
  CalibrationFault fault;
  std::string reason;
};
// The report is a plain function without an object of its own, so its list has to be reachable
// from everywhere; that makes it common to all tests of the process.
std::vector<Reported>& reported() {
  static std::vector<Reported> r;
  return r;
}
void record_report(std::string_view file, std::string_view section, std::string_view key, CalibrationFault fault,
                   std::string_view reason) {
  reported().push_back({std::string(file), std::string(section), std::string(key), fault, std::string(reason)});
}

class CalibrationReading : public CalibrationFile {
 protected:
  void SetUp() override {
    CalibrationFile::SetUp();
    // Reports left by an earlier test would otherwise add to the sizes and shift the indices
    // checked below.
    reported().clear();
  }
};

TEST_F(CalibrationReading, ValuesAbsentAreSilentAndUnreadableOnesAreReported) {
  ASSERT_TRUE(calibration_open(write("[EZG]\nN=3\nX=2.5\nBad=abc\nBlank=  \n")));
  // The name given here is what the reports carry as their file; the values come from the unit
  // opened just before.
  CalibrationReader kal("Sys.KAL", record_report);
  EXPECT_EQ(kal.value<int32_t>("EZG", "N"), 3);
  EXPECT_EQ(kal.value<float>("EZG", "X"), 2.5f);
  EXPECT_EQ(kal.value<double>("EZG", "X"), 2.5);
  // A missing key, a blank value and an unknown section all give an empty result and leave ok()
  // true, so a caller can simply keep its default.
  EXPECT_FALSE(kal.value<int32_t>("EZG", "Missing"));
  EXPECT_FALSE(kal.value<int32_t>("EZG", "Blank"));
  EXPECT_FALSE(kal.value<int32_t>("OTHER", "N"));
  EXPECT_TRUE(kal.ok());
  EXPECT_TRUE(reported().empty());
  // A real is no whole number; a word is no number.
  EXPECT_FALSE(kal.value<int32_t>("EZG", "X"));
  EXPECT_FALSE(kal.value<double>("EZG", "Bad"));
  EXPECT_FALSE(kal.ok());
  ASSERT_EQ(reported().size(), 2u);
  EXPECT_EQ(reported()[0].file, "Sys.KAL");
  EXPECT_EQ(reported()[0].section, "EZG");
  EXPECT_EQ(reported()[0].key, "X");
  EXPECT_EQ(reported()[0].fault, CalibrationFault::unreadable);
  EXPECT_EQ(reported()[1].key, "Bad");
  // N was read without trouble as 3. With refuse the caller itself reports a value that breaks a
  // rule of its own, and its reason is passed on unchanged.
  kal.refuse("EZG", "N", "must be even");
  ASSERT_EQ(reported().size(), 3u);
  EXPECT_EQ(reported()[2].fault, CalibrationFault::refused);
  EXPECT_EQ(reported()[2].reason, "must be even");
  calibration_close();
}

TEST_F(CalibrationReading, RowsFollowACountKeyEachAReadOfItsOwn) {
  // Each row is one READ that may run over lines; the rest of the line that
  // ends a row is skipped, so 4 and 8 are never read.
  ASSERT_TRUE(calibration_open(write("[BF_FKT]\nT=1\n1 2 3 4\n5 6\n7 8\n9 10 11\nOff=0\nNone=\n")));
  CalibrationReader kal("Sys.KAL", record_report);
  std::array<std::array<double, 3>, 3> rows{};
  // The count only switches the rows on: T is 1, yet three rows are read, as many as the array
  // has. The second row takes 5 and 6 from one line and 7 from the next; the third starts at 9.
  ASSERT_TRUE(kal.rows("BF_FKT", "T", rows));
  EXPECT_EQ(rows[0], (std::array<double, 3>{1, 2, 3}));
  EXPECT_EQ(rows[1], (std::array<double, 3>{5, 6, 7}));
  EXPECT_EQ(rows[2], (std::array<double, 3>{9, 10, 11}));
  // A count of 0 or no count: nothing read, nothing reported.
  std::array<std::array<float, 2>, 1> kept = {{{7.0f, 8.0f}}};
  EXPECT_FALSE(kal.rows("BF_FKT", "Off", kept));
  EXPECT_FALSE(kal.rows("BF_FKT", "None", kept));
  EXPECT_FALSE(kal.rows("BF_FKT", "Missing", kept));
  EXPECT_EQ(kept[0], (std::array<float, 2>{7.0f, 8.0f}));
  EXPECT_TRUE(kal.ok());
  calibration_close();
}

TEST_F(CalibrationReading, RowsThatRunOutOrDoNotReadAreReported) {
  ASSERT_TRUE(calibration_open(write("[EZG]\nShort=1\n1 2 3\n[X]\nWord=2\n1 x 3\nBadCount=a\n")));
  CalibrationReader kal("Sys.KAL", record_report);
  std::array<std::array<int32_t, 12>, 1> months{};
  // Twelve values are wanted but only three stand before the next section's header, so the row
  // cannot be filled.
  EXPECT_FALSE(kal.rows("EZG", "Short", months));
  std::array<std::array<int32_t, 3>, 1> three{};
  EXPECT_FALSE(kal.rows("X", "Word", three));
  // Here the count itself cannot be read, so the fault is unreadable and not lines_unreadable. The
  // failed row reads before it do not hinder this look-up.
  EXPECT_FALSE(kal.rows("X", "BadCount", three));
  EXPECT_FALSE(kal.ok());
  ASSERT_EQ(reported().size(), 3u);
  EXPECT_EQ(reported()[0].key, "Short");
  EXPECT_EQ(reported()[0].fault, CalibrationFault::lines_unreadable);
  EXPECT_EQ(reported()[1].key, "Word");
  EXPECT_EQ(reported()[1].fault, CalibrationFault::lines_unreadable);
  EXPECT_EQ(reported()[2].key, "BadCount");
  EXPECT_EQ(reported()[2].fault, CalibrationFault::unreadable);
  calibration_close();
}

}  // namespace
}  // namespace qx
