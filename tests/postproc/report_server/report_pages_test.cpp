// The pages of a text report: header rows, items, filler rows up to the page
// length, footer rows, form feeds between pages, the placeholders of the
// header and footer rows, and the failures of the report file.
#include <gtest/gtest.h>

#include "report_fixture.h"

namespace qx::test {
namespace {

using ReportPages = ReportTest;

// A text report on out.txt with page length `rows`, the header and footer
// rows given, and items that each write their label ("A" gives the line "A"
// followed by the one blank between label and value and the one after it).
std::vector<std::string> report(const ReportTest& t, int rows, const std::vector<std::string>& header,
                                const std::vector<std::string>& footer, const std::vector<std::string>& items) {
  std::vector<std::string> l = {"[SETTINGS]", t.key("OutputFile", "out.txt"), t.key("ReportFile", "out.res"),
                                "PageRows=" + std::to_string(rows), "IsHeader=1", "IsFooter=1", "[HEADER]",
                                "CountRows=" + std::to_string(header.size()), "Start="};
  l.insert(l.end(), header.begin(), header.end());
  l.insert(l.end(), {"", "[FOOTER]", "CountRows=" + std::to_string(footer.size()), "Start="});
  l.insert(l.end(), footer.begin(), footer.end());
  l.insert(l.end(), {"", "[ITEMLIST]", "Start="});
  l.insert(l.end(), items.begin(), items.end());
  l.push_back("");
  for (const std::string& i : items) l.insert(l.end(), {"[" + i + "]", "Label=" + i, ""});
  return l;
}

std::vector<std::string> blanks(size_t n) { return std::vector<std::string>(n, ""); }

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(ReportPages, OnePageIsFilledToItsLength) {
  ASSERT_EQ(generate(report(*this, 72, {"H1", "H2"}, {"F1"}, {"A", "B", "C"})), 1);
  // 2 header rows and an empty line (rows 1-3), 3 item rows (4-6), empty
  // lines for rows 6 to 72 (72 - 6 + 1 = 67), the footer and an empty line.
  EXPECT_EQ(lines_in("out.txt"), std::vector<std::string>({"H1", "H2", "", "A  ", "B  ", "C  "}) + blanks(67) +
                                     std::vector<std::string>({"F1", ""}));
  EXPECT_TRUE(lines_in("out.res").empty());
  EXPECT_TRUE(std::filesystem::exists(dir_.file("out.res")));
}

TEST_F(ReportPages, NewPageBreaksAfterTheItemBeforeIt) {
  ASSERT_EQ(generate(report(*this, 72, {"%PageNo"}, {"F"}, {"A", "%NewPage", "B"})), 1);
  // Page 2: header row and empty line (rows 1-2), B (row 3), empty lines for
  // rows 3 to 72 (70).
  EXPECT_EQ(lines_in("out.txt"),
            std::vector<std::string>({"  1", "", "A  ", "F", "", "\f", "  2", "", "B  "}) + blanks(70) +
                std::vector<std::string>({"F", ""}));
}

TEST_F(ReportPages, ControlItemsAtTheEndOrUnknownWriteNothing) {
  ASSERT_EQ(generate(report(*this, 72, {"%PageNo"}, {"F"}, {"A", "%Comment", "%NewPage"})), 1);
  EXPECT_EQ(lines_in("out.txt"), (std::vector<std::string>{"  1", "", "A  ", "F", ""}));
}

TEST_F(ReportPages, PageRowsZeroBreaksAfterEveryItemButTheLast) {
  ASSERT_EQ(generate(report(*this, 0, {}, {}, {"A", "B", "C"})), 1);
  EXPECT_EQ(lines_in("out.txt"),
            (std::vector<std::string>{"", "A  ", "", "\f", "", "B  ", "", "\f", "", "C  ", ""}));
}

TEST_F(ReportPages, OnlyWholeRowsArePlaceholders) {
  report_state().ReportStamp = "18.12.2026 07:05:09";
  ASSERT_EQ(generate(report(*this, 3, {"Page %PageNo", "%DateTime  ", " %PageNo"}, {}, {"A"})), 1);
  EXPECT_EQ(lines_in("out.txt"),
            (std::vector<std::string>{"Page %PageNo", "18.12.2026 07:05:09", " %PageNo", "", "A  ", ""}));
}

TEST_F(ReportPages, AReportFileThatCannotBeOpenedFailsTheReport) {
  std::vector<std::string> l = report(*this, 72, {}, {}, {"A"});
  l[1] = key("OutputFile", "none/out.txt");
  EXPECT_EQ(generate(l), 0);
  EXPECT_EQ(entries("ERROR"),
            (std::vector<std::string>{"Datei " + dir_.file("none/out.txt") + " fuer Bericht" +
                                      cp(" kann nicht geöffnet werden!")}));
  l[1] = key("OutputFile", "out.txt");
  l[2] = key("ReportFile", "none/out.res");
  EXPECT_EQ(generate(l), 0);
  EXPECT_EQ(entries("ERROR").back(), "Datei " + dir_.file("none/out.res") + " fuer Jasper-Reporting" +
                                         cp(" kann nicht geöffnet werden!"));
  EXPECT_FALSE(unit_is_connected(RPT_UNIT_REPORT));
}

TEST_F(ReportPages, WithoutResultFileTheEntriesAreDroppedWithOneWarning) {
  ASSERT_EQ(unit_connect(RPT_UNIT_RESULT, dir_.file("other.txt"), unit_request_write()), UnitError::None);
  std::vector<std::string> l = report(*this, 5, {}, {}, {"A", "B"});
  l.erase(l.begin() + 2);
  l.insert(l.end(), {"[A]", "IsRptResult=1", "", "[B]", "IsRptResult=1"});
  ASSERT_EQ(generate(l), 1);
  EXPECT_EQ(entries("WARNING"),
            (std::vector<std::string>{"Keine Ergebnisdatei (ReportFile): die Ergebnis-Eintraege der Items entfallen!"}));
  EXPECT_EQ(lines_in("out.txt")[1], "A  ");
  // A unit connected to another file is left alone.
  EXPECT_TRUE(unit_is_connected(RPT_UNIT_RESULT));
  unit_flush(RPT_UNIT_RESULT);
  EXPECT_TRUE(TempDir::read(dir_.file("other.txt")).empty());
}

}  // namespace
}  // namespace qx::test
