// The substances file <System>.QUA: its settings, the table and where it
// ends, the columns, the substance container and its look-ups, and the bad
// input that stops the set-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings_file.h"
#include "quality_fixture.h"

namespace qx {
namespace {

using test::QualityTest;

class QualityFile : public QualityTest {};

const std::string kFields = "KENNUNG|AKTIV";

TEST_F(QualityFile, SettingsDecideWhetherTheFileIsUsed) {
  const struct {
    const char* settings;
    int32_t count;
  } cases[] = {
      {"VERSION=1.0\r\nAKTIV=1\r\n", 2},
      {"VERSION=1.0\r\nAKTIV=0\r\n", 0},
      {"VERSION=1.0\r\n", 0},  // AKTIV defaults to 0
      {"AKTIV=1\r\n", 2},      // VERSION defaults to 1.0
      {"VERSION=2.0\r\nAKTIV=1\r\n", 0},
      {"VERSION=1.05\r\nAKTIV=1\r\n", 2},  // only the first three characters count
      {"VERSION=1.1b\r\nAKTIV=1\r\n", 2},
      {"VERSION=1.2\r\nAKTIV=1\r\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    test::fresh_job();
    qua(qua_text(kFields, {"NO3|1", "PO4|1"}, c.settings));
    EXPECT_EQ(QUAL_COUNTSUBST(QUAL_FILE_UNIT), c.count);
    // The set-up switches the quality off when there is no substance.
    bool on = true;
    EXPECT_TRUE(QUAL_SETUP(QUAL_FILE_UNIT, "Sys.QUA", on));
    EXPECT_EQ(on, c.count > 0);
    EXPECT_EQ(QUAL_COUNT(), c.count);
  }
}

TEST_F(QualityFile, TheTableEndsAtTheFirstLineThatIsNoRecord) {
  const struct {
    std::vector<std::string> rows;
    int32_t count;
  } cases[] = {
      {{"NO3|1", "PO4|1", "SO4|1"}, 3},
      {{"NO3|1", "# a comment", "PO4|1"}, 1},
      {{"NO3|1", "", "PO4|1"}, 1},
      {{"NO3|1", "    ", "PO4|1"}, 1},
      {{"NO3|1", "PO4|x", "SO4|1"}, 1},  // an unreadable integer ends it quietly
      {{"#", "NO3|1"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows.size());
    test::fresh_job();
    qua(qua_text(kFields, c.rows));
    EXPECT_EQ(QUAL_COUNTSUBST(QUAL_FILE_UNIT), c.count);
    bool on = false;
    EXPECT_TRUE(QUAL_SETUP(QUAL_FILE_UNIT, "Sys.QUA", on));
    EXPECT_EQ(QUAL_COUNT(), c.count);
  }
  // A negative Start announces no substance.
  test::fresh_job();
  qua("[SETTINGS]\r\nAKTIV=1\r\n[STOFF]\r\nFields=KENNUNG|AKTIV\r\nStart=-1\r\nNO3|1\r\n");
  EXPECT_EQ(QUAL_COUNTSUBST(QUAL_FILE_UNIT), 0);
}

TEST_F(QualityFile, ColumnsAreTakenByTheirNamesAndTheSubstancesFound) {
  // Lower-case column names; a seventh column is never read; a column the
  // list does not know is ignored.
  qua(qua_text("id|Kennung|AKTIV|calcmode|MixedReactor|BESCHREIBUNG|AKTIV",
               {"1|NO3|1|2|T|Nitrate|0", "2|PO4|0|3|  .f|Phosphate|1", "3|Cl|7|1|.TRUE.|Chloride",
                "4|SO4|1|1|F|" + std::string(600, 'x')}));
  ASSERT_EQ(QUAL_COUNTSUBST(QUAL_FILE_UNIT), 4);
  bool on = false;
  ASSERT_TRUE(QUAL_SETUP(QUAL_FILE_UNIT, "Sys.QUA", on));
  EXPECT_TRUE(on);
  ASSERT_EQ(QUAL_COUNT(), 4);
  // A line counts up to its 512th character: 12 before the description.
  EXPECT_EQ(quality_state().QUALPARCONT[3].BESCHREIBUNG.view(), std::string(500, 'x'));
  int32_t mode = 0;
  bool active = false;
  std::string id(2, ' '), code(6, ' ');
  QUALPAR_GET(1, mode, active, id, code);
  EXPECT_EQ(mode, 2);
  EXPECT_TRUE(active);
  EXPECT_EQ(id, "1 ");       // blank-padded to the caller's length
  EXPECT_EQ(code, "NO3   ");
  QUALPAR_GET(2, mode, active, id, code);
  EXPECT_EQ(mode, 3);
  EXPECT_FALSE(active);
  EXPECT_EQ(quality_state().QUALPARCONT[2].BESCHREIBUNG.view(), "Chloride");
  EXPECT_TRUE(quality_state().QUALPARCONT[2].AKTIV);

  // Codes: trailing blanks ignored, letter case counts.
  EXPECT_EQ(QUALPAR_FIND_KNG("NO3 "), 1);
  EXPECT_EQ(QUALPAR_FIND_KNG("PO4"), 2);
  EXPECT_EQ(QUALPAR_FIND_KNG("no3"), 0);
  EXPECT_EQ(QUALPAR_FIND_KNG("Cl  "), 3);
  EXPECT_EQ(QUALPAR_FIND_KNG("SO4"), 4);
  EXPECT_EQ(QUALPAR_FIND_KNG("NO2"), 0);
  EXPECT_EQ(QUALPAR_FIND("PO4"), &quality_state().QUALPARCONT[1]);
  EXPECT_EQ(QUALPAR_FIND("XX"), nullptr);
  EXPECT_EQ(QUALPAR_GETKNG(2).full(), "PO4 ");
  EXPECT_EQ(QUALPAR_GETKNG(0).full(), "    ");
  EXPECT_EQ(QUALPAR_GETKNG(5).full(), "    ");
  EXPECT_FLOAT_EQ(QUAL_VERSION(), 1.0f);

  // The inactive substance has its entry and its table of records, but no
  // records; the release forgets everything.
  EXPECT_EQ(quality_state().QUALPARCONT[1].NSYS, 0);  // no element in this job
  EXPECT_EQ(QUAL_GETREC(2, 1), nullptr);
  QUAL_FREE();
  EXPECT_EQ(QUAL_COUNT(), 0);
  EXPECT_EQ(quality_state().n, 0);
  EXPECT_EQ(QUALPAR_FIND_KNG("NO3"), 0);
}

TEST_F(QualityFile, AnEmptyItemShiftsTheItemsAfterIt) {
  // The empty description: its AKTIV value moves into the description, the
  // blank AKTIV reads as 0 and the substance is inactive.
  qua(qua_text("KENNUNG|BESCHREIBUNG|AKTIV", {"NO3||1", "PO4|Phosphate|1"}));
  bool on = false;
  ASSERT_TRUE(QUAL_SETUP(QUAL_FILE_UNIT, "Sys.QUA", on));
  ASSERT_EQ(QUAL_COUNT(), 2);
  EXPECT_EQ(quality_state().QUALPARCONT[0].BESCHREIBUNG.view(), "1");
  EXPECT_FALSE(quality_state().QUALPARCONT[0].AKTIV);
  EXPECT_TRUE(quality_state().QUALPARCONT[1].AKTIV);
  // Without an AKTIV column every substance is inactive.
  test::fresh_job();
  qua(qua_text("KENNUNG", {"NO3", "PO4"}));
  ASSERT_TRUE(QUAL_SETUP(QUAL_FILE_UNIT, "Sys.QUA", on));
  ASSERT_EQ(QUAL_COUNT(), 2);
  EXPECT_FALSE(quality_state().QUALPARCONT[0].AKTIV);
  EXPECT_FALSE(quality_state().QUALPARCONT[1].AKTIV);
}

TEST_F(QualityFile, ARecordIsFoundByItsCode) {
  qua(qua_text(kFields, {"NO3|1", "PO4|0", "SO4|1"}));
  ASSERT_EQ(QUAL_COUNTSUBST(QUAL_FILE_UNIT), 3);
  int32_t status = 0;
  INI_GET_INT(QUAL_FILE_UNIT, "", "STOFF", "Start", 0, status);
  QUAL_RECORD r;
  ASSERT_TRUE(QUAL_READRECORD_KEY(QUAL_FILE_UNIT, "PO4 ", 0, r));
  EXPECT_EQ(r.KENNUNG.view(), "PO4");
  EXPECT_EQ(r.AKTIV, 0);
  EXPECT_FALSE(QUAL_READRECORD(QUAL_FILE_UNIT, "XX", 0, r));
}

TEST_F(QualityFile, BadInputStopsTheSetUpWithALogError) {
  // Sys.QUA lines: 1 [SETTINGS], 2 VERSION, 3 AKTIV, 4 [STOFF], 5 Fields,
  // 6 Start, 7 and on the records.
  const struct {
    std::vector<std::string> rows;
    std::string text;
  } cases[] = {
      {{"NO3|1", "|1"}, "Sys.QUA: line 8: substance without a code"},
      {{"NO3|1", "PO4|1", "NO3|0"}, "Sys.QUA: line 9: substance code \"NO3\" given twice"},
      {{"N O3|1"}, "Sys.QUA: line 7: substance code \"N O3\" with characters"},
      {{"NO/3|1"}, "Sys.QUA: line 7: substance code \"NO/3\""},
      {{"NO.3|1"}, "Sys.QUA: line 7: substance code \"NO.3\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    test::fresh_job();
    SetUp();
    qua(qua_text(kFields, c.rows));
    bool on = false;
    EXPECT_FALSE(QUAL_SETUP(QUAL_FILE_UNIT, "Sys.QUA", on));
    EXPECT_EQ(log_count("ERROR", c.text), 1);
  }
  // Codes of letters, digits, "_", "-" and "+" are good.
  test::fresh_job();
  SetUp();
  qua(qua_text(kFields, {"a_1|1", "B-2|1", "C+|1"}));
  bool on = false;
  EXPECT_TRUE(QUAL_SETUP(QUAL_FILE_UNIT, "Sys.QUA", on));
  EXPECT_EQ(QUAL_COUNT(), 3);
}

TEST_F(QualityFile, MoreThanFiftySubstancesStopTheSetUpBeforeAnythingIsSized) {
  std::vector<std::string> rows;
  for (int i = 1; i <= 51; ++i) rows.push_back("S" + std::to_string(i) + "|1");
  qua(qua_text(kFields, rows));
  bool on = false;
  EXPECT_FALSE(QUAL_SETUP(QUAL_FILE_UNIT, "Sys.QUA", on));
  EXPECT_EQ(log_count("ERROR", "Sys.QUA: 51 substances, at most 50"), 1);
  EXPECT_EQ(quality_state().n, 0);
  EXPECT_TRUE(quality_state().QUALPARCONT.empty());
  // Fifty are read.
  test::fresh_job();
  SetUp();
  rows.pop_back();
  qua(qua_text(kFields, rows));
  EXPECT_TRUE(QUAL_SETUP(QUAL_FILE_UNIT, "Sys.QUA", on));
  EXPECT_EQ(QUAL_COUNT(), 50);
}

}  // namespace
}  // namespace qx
