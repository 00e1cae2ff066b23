#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "core/result_codes.h"
#include "stats/stat_month_table.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

constexpr int32_t kInUnit = 71;
constexpr int32_t kOutUnit = 72;

std::vector<std::string> report_lines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(test::TempDir::read(path));
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// A label field of 5 and value fields of a blank and 15 characters.
std::string report_row(std::string_view label, std::initializer_list<std::string_view> values) {
  std::string row = " " + std::string(5 - label.size(), ' ') + std::string(label);
  for (std::string_view v : values) row += std::string(16 - v.size(), ' ') + std::string(v);
  return row;
}

struct MonthTableRun {
  int32_t rc = 0;
  std::vector<std::string> lines;
};

MonthTableRun month_table(const test::TempDir& dir, const std::string& input, int32_t ncol, int32_t nmax = 100,
                          int32_t np = 11, bool labels = true) {
  const std::string in = dir.write("table.txt", input);
  const std::string out = dir.file("report.txt");
  MonthTableRun r;
  r.rc = STAT_MONTH_TABLE(kInUnit, in, kOutUnit, out, ncol, nmax, np, labels);
  if (r.rc == 1) r.lines = report_lines(out);
  return r;
}

// Ten rows 1..10 (column 1) and 10 x the row (column 2).
std::string ten_rows(std::string_view heading) {
  std::string t = "* generated series\n" + std::string(heading) + "\n";
  for (int i = 10; i >= 1; --i) {
    t += std::to_string(2000 + i) + " " + std::to_string(i) + ".0, " + std::to_string(10 * i) + "\n";
    if (i == 5) t += "# comment between rows\n\n";
  }
  return t;
}

TEST(StatMonthTable, ReportOfTenRows) {
  stat_month_table_reset();
  test::TempDir dir;
  const MonthTableRun r = month_table(dir, ten_rows("Startmonat 4"), 2);
  ASSERT_EQ(r.rc, 1);
  ASSERT_EQ(r.lines.size(), 2u + 1 + 11 + 1 + 1 + 1 + 3);
  EXPECT_EQ(r.lines[0], " #Auswertung Eintrittswahrscheinlichkeiten [ P = i/(n+1) ]");
  EXPECT_EQ(r.lines[1], " Startmonat:            4");
  EXPECT_EQ(r.lines[2], "     P" + std::string(13, ' ') + "Apr" + std::string(13, ' ') + "Mai");
  // P = i/11: 0.09, 0.18, ..., 0.91 and again 0.91 for the last level.
  const std::vector<std::string> p = {" 0.09", " 0.18", " 0.27", " 0.36", " 0.45", " 0.55",
                                      " 0.64", " 0.73", " 0.82", " 0.91", " 0.91"};
  for (size_t k = 0; k < 11; ++k) EXPECT_EQ(r.lines[3 + k].substr(0, 6), " " + p[k]) << k;
  EXPECT_EQ(r.lines[3], report_row("0.09", {"1.000", "10.000"}));
  EXPECT_EQ(r.lines[12], report_row("0.91", {"10.000", "100.000"}));
  EXPECT_EQ(r.lines[13], report_row("0.91", {"10.000", "100.000"}));
  EXPECT_EQ(r.lines[14], "");
  EXPECT_EQ(r.lines[15], " Momente:");
  EXPECT_EQ(r.lines[16], "     M" + std::string(13, ' ') + "Apr" + std::string(13, ' ') + "Mai");
  // 1..10: mean 5.5, SD sqrt(82.5/9) = 3.0277, skew 0.
  EXPECT_EQ(r.lines[17], report_row("1", {"5.500", "55.000"}));
  EXPECT_EQ(r.lines[18], report_row("2", {"3.028", "30.277"}));
  EXPECT_EQ(r.lines[19], report_row("3", {"0.000", "0.000"}));
}

TEST(StatMonthTable, LabelsStartMonthAndFewRows) {
  stat_month_table_reset();
  test::TempDir dir;
  // Twelve columns from April; two rows: the SD is formed, the skew missing;
  // fewer rows than levels: the unfilled levels take the largest value.
  std::string t = "Startmonat 4\n";
  for (int row = 1; row <= 2; ++row) {
    t += std::to_string(row);
    for (int c = 1; c <= 12; ++c) t += " " + std::to_string(row * c);
    t += "\n";
  }
  MonthTableRun r = month_table(dir, t, 12, 100, 5);
  ASSERT_EQ(r.rc, 1);
  ASSERT_EQ(r.lines.size(), 14u);
  std::string labels = "     P";
  for (const char* m : {"Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez", "Jan", "Feb", "Mrz"})
    labels += std::string(13, ' ') + m;
  EXPECT_EQ(r.lines[2], labels);
  // Probabilities 1/3, 2/3 onto 5 levels (targets 0.25, 0.5, 0.75): level 2
  // takes 1/3, level 3 2/3, level 4 finds none: levels 3..5 hold the last point.
  EXPECT_EQ(r.lines[3].substr(0, 22), report_row("0.33", {"1.000"}));
  EXPECT_EQ(r.lines[4].substr(0, 22), report_row("0.33", {"1.000"}));
  for (size_t k = 5; k < 8; ++k) EXPECT_EQ(r.lines[k].substr(0, 22), report_row("0.67", {"2.000"})) << k;
  // Column 1: 1, 2: mean 1.5, SD sqrt(0.5) = 0.707, skew missing.
  EXPECT_EQ(r.lines[11].substr(0, 22), report_row("1", {"1.500"}));
  EXPECT_EQ(r.lines[12].substr(0, 22), report_row("2", {"0.707"}));
  EXPECT_EQ(r.lines[13].substr(0, 22), report_row("3", {"-9999.999"}));
  // Another heading keeps the start month; without labels no P and M rows.
  r = month_table(dir, ten_rows("Jahr Wert"), 2, 100, 11, false);
  ASSERT_EQ(r.rc, 1);
  EXPECT_EQ(r.lines[1], " Startmonat:            4");
  EXPECT_EQ(r.lines[2].substr(0, 6), "  0.09");
  EXPECT_EQ(r.lines.size(), 2u + 11 + 1 + 1 + 3);
  // A start month outside 1..12 labels from January.
  r = month_table(dir, ten_rows("Startmonat 13"), 1);
  ASSERT_EQ(r.rc, 1);
  EXPECT_EQ(r.lines[2], "     P" + std::string(13, ' ') + "Jan");
}

TEST(StatMonthTable, Failures) {
  stat_month_table_reset();
  test::TempDir dir;
  EXPECT_EQ(month_table(dir, ten_rows("Startmonat 1"), 2, 9).rc, STAT_RC_NO_ROOM);
  EXPECT_EQ(month_table(dir, "Startmonat 1\n1 2.0 x\n", 2).rc, -107);
  // A row short of a value.
  EXPECT_EQ(month_table(dir, "Startmonat 1\n1 2.0 3.0\n2 4.0\n", 2).rc, -107);
  EXPECT_EQ(month_table(dir, "Startmonat 1\n* only comments\n", 2).rc, STAT_RC_NO_VALID_VALUE);
  EXPECT_EQ(month_table(dir, ten_rows("x"), 13).rc, STAT_RC_BAD_ARGUMENT);
  EXPECT_EQ(month_table(dir, ten_rows("x"), 0).rc, STAT_RC_BAD_ARGUMENT);
  EXPECT_EQ(month_table(dir, ten_rows("x"), 2, 100, 0).rc, STAT_RC_BAD_ARGUMENT);
  EXPECT_EQ(STAT_MONTH_TABLE(kInUnit, dir.file("absent.txt"), kOutUnit, dir.file("r.txt"), 2, 10, 11, true),
            FILE_RC_CANNOT_OPEN);
  // The units are closed again: a second run on the same units succeeds.
  EXPECT_EQ(month_table(dir, ten_rows("x"), 2).rc, 1);
  // A first data row taken as the heading is lost: nine rows fit NMAX 9.
  std::string no_heading;
  for (int i = 1; i <= 10; ++i) no_heading += std::to_string(i) + " " + std::to_string(i) + "\n";
  EXPECT_EQ(month_table(dir, no_heading, 1, 9).rc, 1);
}

}  // namespace
}  // namespace qx
