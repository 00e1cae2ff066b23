/*
 * Pins the twelve-line page header down to its columns. One test sends it through a report unit
 * with SYS_OUTHEADER and reads the file back; two others take it as a string from
 * report_header_lines, which needs no unit. The shared sample texts let the expected positions be
 * worked out by hand. The last test covers report_open on a path that already holds a file.
 */
#include "app/report_header.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/unit_table.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

// std::getline yields no extra entry after a final newline, so an empty last entry, such as
// lines[11] below, stands for a real blank line in the text.
std::vector<std::string> split_lines(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

REPORT_PAGE_TEXTS sample_texts() {
  REPORT_PAGE_TEXTS t;
  t.TEXT1 = "Talsperrensystem Obere Aue";
  t.TEXT2 = "Variante 2";
  t.TEXT3 = "Bemessung";
  t.RUNSTAMP = "05.03.2024 07:04:09";
  t.SIMBEGINN = "19900101 00:00:00";
  t.SIMENDE = "19911231 23:00:00";
  return t;
}

TEST(ReportHeader, TwelveLinesOfThePageHeader) {
  test::TempDir dir;
  test::fresh_job();
  const std::string path = dir.file("Sys.ZFK");
  ASSERT_TRUE(report_open(13, path));
  SYS_OUTHEADER(sample_texts(), 13, "ZFK", "Ausgabe der Zielfunktion", 1, "1.0");
  // The unit is released before the file is read back, so the comparison sees the finished report.
  unit_disconnect(13);

  const std::vector<std::string> lines = split_lines(test::TempDir::read(path));
  ASSERT_EQ(lines.size(), 12u);
  // Each text fills a field of 40: 26 + 14, 10 + 30 and 9 + 31 characters. With the leading blank,
  // the page line is 1 + 40 + 51 + 8 = 100 wide.
  const std::string text1 = std::string("Talsperrensystem Obere Aue") + std::string(14, ' ');
  const std::string text2 = std::string("Variante 2") + std::string(30, ' ');
  const std::string text3 = std::string("Bemessung") + std::string(31, ' ');
  const std::string stars = std::string(21, ' ') + std::string(57, '*');
  EXPECT_EQ(lines[0], "*ZFK");
  EXPECT_EQ(lines[1], "Version=1.0");
  EXPECT_EQ(lines[2], " " + text1 + std::string(51, ' ') + "Page   1");
  // The run stamp is cut to 16 characters, which drops the seconds.
  EXPECT_EQ(lines[3], " " + text2 + std::string(30, ' ') + "created at:  05.03.2024 07:04");
  EXPECT_EQ(lines[4], " " + text3 + std::string(49, ' ') + "QUELIX 3.0");
  for (int i = 2; i <= 4; ++i) EXPECT_EQ(lines[i].size(), 100u) << i;
  EXPECT_EQ(lines[5], " " + std::string(100, '-'));
  EXPECT_EQ(lines[6], "");
  EXPECT_EQ(lines[7], stars);
  EXPECT_EQ(lines[8], std::string(38, ' ') + "Ausgabe der Zielfunktion");
  EXPECT_EQ(lines[9], stars);
  EXPECT_EQ(lines[10], std::string(21, ' ') + "Simulation-Period:    01.01.1990 00:00 - 31.12.1991 23:00");
  EXPECT_EQ(lines[11], "");
}

TEST(ReportHeader, PageNumberTitleAndCodeFields) {
  struct Case {
    int32_t page;
    std::string title;
    std::string page_field;
  };
  const std::string long_title(150, 'T');
  // The page field is two characters wide and starts at column 98. -5 just fits, while 100 and -10
  // need three characters and come out as asterisks.
  const Case cases[] = {{7, "Maxima  ", " 7"}, {42, long_title, "42"}, {100, "x", "**"}, {-5, "x", "-5"}, {-10, "x", "**"}};
  for (const Case& c : cases) {
    std::string out;
    report_header_lines(out, sample_texts(), "VOL", c.title, c.page, "1.2");
    const std::vector<std::string> lines = split_lines(out);
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], "*VOL");
    EXPECT_EQ(lines[1], "Version=1.2");
    EXPECT_EQ(lines[2].substr(98), c.page_field) << c.page;
    // The title stands whole behind 38 blanks, without trailing blanks.
    const std::string title(trim_right_blanks(c.title));
    EXPECT_EQ(lines[8], std::string(38, ' ') + title);
  }
}

TEST(ReportHeader, BlankTextsKeepTheColumns) {
  REPORT_PAGE_TEXTS t;  // all texts blank, the version "3.0"
  std::string out;
  report_header_lines(out, t, "PRB", "emp. Wahrscheinlichkeitsvertlg.", 1, "1.0");
  const std::vector<std::string> lines = split_lines(out);
  ASSERT_EQ(lines.size(), 12u);
  // Blank texts still take up their field: 1 + 40 + 51 = 92 blanks before the page, and 1 + 40 +
  // 30 = 71 before the creation stamp.
  EXPECT_EQ(lines[2], std::string(92, ' ') + "Page   1");
  EXPECT_EQ(lines[3], std::string(71, ' ') + "created at:  " + std::string(16, ' '));
  EXPECT_EQ(lines[4].substr(90), "QUELIX 3.0");
}

TEST(ReportHeader, AnExistingReportIsReplaced) {
  test::TempDir dir;
  test::fresh_job();
  // The old content is far longer than the new line, so any of it left behind would show up in the
  // comparison.
  const std::string path = dir.write("Sys.PRB", std::string(5000, 'x') + "\n");
  ASSERT_TRUE(report_open(12, path));
  report_line(12, "neu");
  unit_disconnect(12);
  EXPECT_EQ(test::TempDir::read(path), "neu\n");
}

}  // namespace
}  // namespace qx
