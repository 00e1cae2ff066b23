/*
 * Checks the report that SYS_OUTZFK writes to Sys.ZFK, line by line, and the two console lines
 * that go with it. A test sets DO_OBJECTIVE, puts an old file in place or registers its rows, and
 * then calls the report. Rows reach the report through two registered callbacks, count and row,
 * which both read one vector at namespace scope. The expected text is built from kRule and
 * sum_lines, so the fixed column widths are stated once.
 */
#include "app/objective_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report_fixture.h"

namespace qx {
namespace {

// Closes the headings and the table; a data row must have the same length, which
// RowsKeysDatesAndSums checks.
const std::string kRule =
    " |----------|---------------|---------|---------------|---------|-------------------|----------------|";

std::vector<std::string> sum_lines(const std::string& vol, const std::string& wsp, const std::string& rel,
                                   const std::string& total) {
  // Right-aligns the value in 33 columns. A longer value would make the unsigned difference wrap
  // round, so it must not exceed 33 characters.
  auto pad = [](const std::string& v) { return std::string(33 - v.size(), ' ') + v; };
  return {
      "  Summe der Strafpunkte - Abweichungen der Speicherinhalte .......: " + pad(vol),
      "  Summe der Strafpunkte - Abweichungen der Wasserspiegel .........: " + pad(wsp),
      "  Summe der Strafpunkte - Abweichungen der Abgaben ...............: " + pad(rel),
      " " + std::string(100, '-'),
      "  Gesamtsumme der Strafpunkte ....................................: " + pad(total),
  };
}

class ObjectiveReport : public test::ReportTest {
 protected:
};

TEST_F(ObjectiveReport, SystemWithoutObjectivesHasHeadingsRuleAndZeroSums) {
  sys().DO_OBJECTIVE = true;
  dir_.write("Sys.ZFK", "an old report\nwith two lines\n");
  SYS_OUTZFK(1, 13);
  EXPECT_FALSE(unit_is_connected(13));

  const std::vector<std::string> lines = file_lines("Sys.ZFK");
  // 12 lines of file head, 5 of headings, the closing rule with an empty line, and 5 of sums.
  ASSERT_EQ(lines.size(), 12u + 5u + 2u + 5u);
  EXPECT_EQ(lines[0], "*ZFK");
  EXPECT_EQ(lines[1], "Version=1.0");
  EXPECT_EQ(lines[8], std::string(38, ' ') + "Ausgabe der Zielfunktion");
  EXPECT_EQ(lines[10], std::string(21, ' ') + "Simulation-Period:    01.01.1990 00:00 - 31.12.1990 23:00");
  // The literal with \xDC is split because a hex escape takes in all hex digits that follow, and
  // the "be" of the next word would count as such.
  const std::vector<std::string> headings = {
      " |----------|---------------------------------------------------|------------------------------------|",
      " |          |  Ziel-Unterschreitung   |  Ziel-\xDC"
      "berschreitung    |       MAXIMALE ABWEICHUNGEN        |",
      " | Kng  Fkt |  Strafpunkte  | Gewicht |  Strafpunkte  | Gewicht |       delta       |   Zeitpunkt    |",
      " |          |      [-]      |   [-]   |      [-]      |   [-]   |                   |                |",
      kRule,
  };
  for (size_t i = 0; i < headings.size(); ++i) EXPECT_EQ(lines[12 + i], headings[i]) << i;
  EXPECT_EQ(lines[17], kRule);
  EXPECT_EQ(lines[18], "");
  const std::vector<std::string> sums = sum_lines("0.000", "0.000", "0.000", "0.000");
  for (size_t i = 0; i < sums.size(); ++i) EXPECT_EQ(lines[19 + i], sums[i]) << i;

  // Records of 15 blanks and the text; the console shows them without column 1.
  EXPECT_EQ(console_lines(), (std::vector<std::string>{std::string(14, ' ') + "      Auswertung-Zielfunktion",
                                                       std::string(14, ' ') + "   -------------------------------"}));
}

TEST_F(ObjectiveReport, SwitchOffTouchesNoFileButWritesTheConsoleLines) {
  sys().DO_OBJECTIVE = false;
  dir_.write("Sys.ZFK", "kept\n");
  SYS_OUTZFK(1, 13);
  EXPECT_EQ(file_lines("Sys.ZFK"), std::vector<std::string>{"kept"});
  EXPECT_EQ(console_lines().size(), 2u);
  // With the old file gone, the second call shows that the report does not create one either.
  std::remove((path_ + "Sys.ZFK").c_str());
  SYS_OUTZFK(1, 13);
  EXPECT_FALSE(exists("Sys.ZFK"));
}

TEST_F(ObjectiveReport, AFileThatDoesNotOpenIsSkippedSilently) {
  sys().DO_OBJECTIVE = true;
  // The folder does not exist, so the open fails; the unit must stay free and the console lines
  // still appear.
  system_state().settings.path = path_ + "no-such-folder/";
  SYS_OUTZFK(1, 13);
  EXPECT_FALSE(unit_is_connected(13));
  EXPECT_EQ(console_lines().size(), 2u);
}

// Objectives as the objectives' subsystem would hand them over.
std::vector<ZIEL_PENALTY_ROW> g_rows;
// The callbacks below capture nothing, so they need rows that can be reached without a capture.
std::vector<ZIEL_PENALTY_ROW>& sample_rows() { return g_rows; }
ZIEL_PENALTY_ROW row(const char* key, const char* code, float pb, float wb, float pa, float wa, float dev,
                     const char* date, bool active) {
  ZIEL_PENALTY_ROW r;
  r.KENSYS = key;
  r.FKTKNG = code;
  r.penalty_below = pb;
  r.weight_below = wb;
  r.penalty_above = pa;
  r.weight_above = wa;
  r.max_deviation = dev;
  r.max_date = date;
  r.active = active;
  return r;
}

TEST_F(ObjectiveReport, RowsKeysDatesAndSums) {
  sample_rows() = {
      row("T001", "VOL", 12.5f, 2.0f, 0.0f, 1.0f, 3.25f, "19900105 06:00", true),
      row("T001", "WSP", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "19900101 00:00", true),
      row("T001", "QAB", 4.0f, 0.5f, 2.0f, 1.5f, -1.5f, "19900203 12:00", false),
      row("S002", "QAB", 1.0f, 1.0f, 0.0f, 1.0f, 123456789.0f, "19901130 23:00", true),
  };
  OBJECTIVE_REPORT_OPS ops;
  ops.count = [] { return static_cast<int32_t>(sample_rows().size()); };
  // The report counts rows from 1, the vector from 0.
  ops.row = [](int32_t k, ZIEL_PENALTY_ROW& out) {
    out = sample_rows()[static_cast<size_t>(k - 1)];
    return true;
  };
  objective_report_register(ops);
  sys().DO_OBJECTIVE = true;
  SYS_OUTZFK(1, 13);

  const std::vector<std::string> lines = file_lines("Sys.ZFK");
  ASSERT_EQ(lines.size(), 12u + 5u + 4u + 2u + 5u);
  // The key is printed where the element changes. A zero deviation gives "kein Fehler", and an
  // inactive objective gives "nicht aktiv" although it has a date. The last deviation is 123456789
  // rounded to the nearest float, 123456792.
  const std::vector<std::string> rows = {
      "+| T001 VOL |           12.5|     2.0 |            0.0|     1.0 |              3.250|05.01.1990 06:00|",
      "+|      WSP |            0.0|     1.0 |            0.0|     1.0 |              0.000|  kein Fehler   |",
      "+|      QAB |            4.0|     0.5 |            2.0|     1.5 |             -1.500|  nicht aktiv   |",
      "+| S002 QAB |            1.0|     1.0 |            0.0|     1.0 |      123456792.000|30.11.1990 23:00|",
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(lines[17 + i], rows[i]) << i;
    EXPECT_EQ(lines[17 + i].size(), kRule.size()) << i;
  }
  EXPECT_EQ(lines[21], kRule);
  // The inactive objective's weighted points still count: 0.5*4 + 1.5*2 + 1*1.
  const std::vector<std::string> sums = sum_lines("25.000", "0.000", "6.000", "31.000");
  for (size_t i = 0; i < sums.size(); ++i) EXPECT_EQ(lines[23 + i], sums[i]) << i;
  // The vector outlives the test, so its rows are removed here.
  sample_rows().clear();
}

}  // namespace
}  // namespace qx
