// The report-input file: its settings, the log of the reading, the header
// and footer rows, and the limits of the counts read.
#include <gtest/gtest.h>

#include "report_fixture.h"

namespace qx::test {
namespace {

using ReportInput = ReportTest;

TEST_F(ReportInput, AFileWithoutSettingsKeepsEveryFieldAndLogsItsSteps) {
  ASSERT_EQ(read_input({"[OTHER]", "PageRows=5"}), 1);
  const RPT_REPORT* r = RPT_GET(1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->PageRows, 72);
  EXPECT_EQ(r->ReportSeperator.full(), "|");
  EXPECT_EQ(r->CountItems, 0);
  EXPECT_FALSE(r->IsHeader || r->IsFooter || r->CreateHtml || r->CreatePdf);
  EXPECT_TRUE(r->OutputFile.empty() && r->ReportFile.empty());
  EXPECT_EQ(entries(), (std::vector<std::string>{
                           "PROGRESS; -Datei \"" + input_ + "\"" + cp(" öffnen  ..."),
                           "PROGRESS; -Datei \"" + input_ + "\"" + cp(" geöffnet  ..."),
                           "PROGRESS; -Settings lesen ...",
                           "PROGRESS; -Sub-Objekte allokieren ...",
                           "PROGRESS; -Main-Objekt allokieren ...",
                       }));
  EXPECT_FALSE(unit_is_connected(RPT_UNIT_INPUT));
}

TEST_F(ReportInput, AMissingFileIsAnError) {
  const std::string missing = dir_.file("none.ini");
  EXPECT_EQ(RPT_READ(RPT_UNIT_INPUT, missing), 0);
  const std::vector<std::string> e = entries();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[1], "ERROR;\"" + missing + "\"" + cp(" kann nicht geöffnet werden!"));
  EXPECT_FALSE(unit_is_connected(RPT_UNIT_INPUT));
}

TEST_F(ReportInput, SettingsKeysAndTheirValues) {
  struct Case {
    std::string line;
    int32_t page_rows;
    char sep;
    bool header;
  };
  const Case cases[] = {
      {"PageRows=", 72, '|', false},       {"PageRows=x", 72, '|', false},
      {"PageRows=0", 0, '|', false},       {"PageRows= 12", 12, '|', false},
      {"ReportSeperator=\";\"", 72, ';', false}, {"ReportSeperator=;", 72, '|', false},
      {"ReportSeperator=ab", 72, 'a', false},    {"IsHeader=WAHR", 72, '|', true},
      {"IsHeader=ja", 72, '|', false},     {"IsHeader=J", 72, '|', true},
      {"pagerows=5", 72, '|', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    fresh_job();
    console_redirect(console_, false);
    ASSERT_TRUE(LOG_OPEN(log_unit_, dir_.file("log.txt"), "test"));
    ASSERT_EQ(read_input({"[SETTINGS]", c.line, "[HEADER]", "CountRows=1", "Start=", "Head"}), 1);
    const RPT_REPORT* r = RPT_GET(1);
    EXPECT_EQ(r->PageRows, c.page_rows);
    EXPECT_EQ(r->ReportSeperator[0], c.sep);
    EXPECT_EQ(r->IsHeader, c.header);
    EXPECT_EQ(r->Header.CountRows, c.header ? 1 : 0);
    EXPECT_TRUE(entries("WARNING").empty());
  }
}

TEST_F(ReportInput, PdfKeysAreReadOnlyForAPdfReportAndKeysCountInTheirCase) {
  const std::vector<std::string> keys = {"OutputPdf=r.pdf", "PdfOptions=--webpage", "PdfSrvPath=/opt/",
                                         "outputfile=lower.txt", "ReportFile=r.res"};
  std::vector<std::string> lines = {"[SETTINGS]", "CreatePdf=FALSCH"};
  lines.insert(lines.end(), keys.begin(), keys.end());
  ASSERT_EQ(read_input(lines), 1);
  const RPT_REPORT* r = RPT_GET(1);
  EXPECT_TRUE(r->OutputPdf.empty() && r->PdfOptions.empty() && r->PdfSrvPath.empty());
  EXPECT_TRUE(r->OutputFile.empty());
  EXPECT_EQ(r->ReportFile.view(), "r.res");

  lines[1] = "CreatePdf=TRUE";
  ASSERT_EQ(read_input(lines), 1);
  r = RPT_GET(1);
  EXPECT_TRUE(r->CreatePdf);
  EXPECT_EQ(r->OutputPdf.view(), "r.pdf");
  EXPECT_EQ(r->PdfOptions.view(), "--webpage");
  EXPECT_EQ(r->PdfSrvPath.view(), "/opt/");
}

TEST_F(ReportInput, CountsAreLimitedWithAWarning) {
  ASSERT_EQ(read_input({"[SETTINGS]", "PageRows=20000", "StartCol=-4"}), 1);
  const RPT_REPORT* r = RPT_GET(1);
  EXPECT_EQ(r->PageRows, 10000);
  EXPECT_EQ(r->StartCol, 0);
  EXPECT_EQ(entries("WARNING"),
            (std::vector<std::string>{
                "Datei \"" + input_ + "\", Section SETTINGS, Key-Word StartCol: Wert -4 wird auf 0 begrenzt!",
                "Datei \"" + input_ + "\", Section SETTINGS, Key-Word PageRows: Wert 20000 wird auf 10000 begrenzt!",
            }));
}

// The rows of a block of `n` rows asked for, header or footer.
std::vector<std::string> rows_of(const RPT_ROWS& b) {
  std::vector<std::string> out;
  for (int32_t k = 0; k < b.CountRows; ++k) out.push_back(b.CROW[static_cast<size_t>(k)].str());
  return out;
}

TEST_F(ReportInput, HeaderRowsAreTheLinesAfterTheStartLineUpToTheLimit) {
  ASSERT_EQ(read_input({"[SETTINGS]", "IsHeader=1", "IsFooter=0", "[HEADER]", "CountRows=5", "Start=", "h1",
                        "", "#h3", "h4", "[FOOTER]", "CountRows=1", "Start=", "f1"}),
            1);
  EXPECT_EQ(rows_of(RPT_GET(1)->Header), (std::vector<std::string>{"h1", "", "#h3"}));
  EXPECT_EQ(RPT_GET(1)->Footer.CountRows, 0);

  // An HTML report reads its own sections, up to 100 rows.
  std::vector<std::string> lines = {"[SETTINGS]", "IsHeader=1", "IsFooter=1", "CreateHtml=1", "[HEADER]",
                                    "CountRows=1", "Start=", "text head", "[HTMLHEADER]", "CountRows=150",
                                    "Start="};
  for (int i = 1; i <= 120; ++i) lines.push_back("<p>" + std::to_string(i) + "</p>");
  lines.insert(lines.end(), {"[HTMLFOOTER]", "Start=", "f1", "f2", "CountRows=2"});
  ASSERT_EQ(read_input(lines), 1);
  const RPT_REPORT* r = RPT_GET(1);
  ASSERT_EQ(r->Header.CountRows, 100);
  EXPECT_EQ(r->Header.CROW[0].view(), "<p>1</p>");
  EXPECT_EQ(r->Header.CROW[99].view(), "<p>100</p>");
  // The CountRows line after the Start line is found, and is a row itself.
  EXPECT_EQ(rows_of(r->Footer), (std::vector<std::string>{"f1", "f2"}));
}

TEST_F(ReportInput, ABlockWithoutStartLineHasNoRowsAndOneThatEndsEarlyTheRowsRead) {
  ASSERT_EQ(read_input({"[SETTINGS]", "IsHeader=1", "IsFooter=1", "[HEADER]", "CountRows=3", "Start ",
                        "h1", "[FOOTER]", "CountRows=3", "Start=", "f1"}),
            1);
  EXPECT_EQ(RPT_GET(1)->Header.CountRows, 0);
  EXPECT_EQ(rows_of(RPT_GET(1)->Footer), (std::vector<std::string>{"f1"}));
  // A Start line in another section is not the block's.
  ASSERT_EQ(read_input({"[SETTINGS]", "IsHeader=1", "[HEADER]", "CountRows=2", "[OTHER]", "Start=", "x"}), 1);
  EXPECT_EQ(RPT_GET(1)->Header.CountRows, 0);
  ASSERT_EQ(read_input({"[SETTINGS]", "IsHeader=1", "Start=", "x"}), 1);
  EXPECT_EQ(RPT_GET(1)->Header.CountRows, 0);
}

TEST_F(ReportInput, LongLinesAreCutAt512) {
  const std::string long_row(700, 'r');
  ASSERT_EQ(read_input({"[SETTINGS]", "IsHeader=1", "OutputFile=" + std::string(600, 'o'), "[HEADER]",
                        "CountRows=1", "Start=", long_row}),
            1);
  const RPT_REPORT* r = RPT_GET(1);
  EXPECT_EQ(r->Header.CROW[0].view(), long_row.substr(0, 512));
  EXPECT_EQ(r->OutputFile.view(), std::string(512 - 11, 'o'));
}

}  // namespace
}  // namespace qx::test
