// The inflow file: the table form 1.2 with its items by column name, the
// fixed columns of 1.3 and 1.1, the substance lines, every check with its
// message, the normalisation, and the mended faults of the reader (an
// element missing from a table-form file, the end of the lines met by an
// earlier element, the series test of layout 1.1, a slot after a failed
// allocation).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elements/inflow/inflow_fixture.h"

namespace {

using namespace qx;
using qx::test::EinFixed;
using qx::test::ein_table;
using qx::test::InflowTest;

class InflowRead : public InflowTest {};

TEST_F(InflowRead, KeyLineOfTheTableFormAndItsSubstanceLines) {
  run_context_fill().has_jgg = true;
  ein_file(ein_table("1.2", {"E001|1|2.5|3|0|0|0|100| |C| |1",
                             " |1|0.5|0|0|0|0|100|NO3 |C|A001|3",
                             " |2|0|0|0|0|7|50|PO4 |F| |2"}));
  series({{7, 1.0f}});
  ASSERT_TRUE(read("E001"));
  EXPECT_TRUE(errors().empty());
  const EIN_RECORD& r = rec();
  EXPECT_EQ(r.KENSYS.view(), "E001");
  EXPECT_EQ(r.IELEM, 11);
  EXPECT_EQ(r.QM, 2.5f);
  EXPECT_EQ(r.JGG, 3);
  EXPECT_EQ(r.DATEIID, 0);
  EXPECT_EQ(r.FAKTOR, 1.0f);
  EXPECT_FALSE(r.IsPROG);
  EXPECT_FALSE(r.IsSCE);
  // The continuation lines in file order; the reference outlet is always 1.
  ASSERT_EQ(r.NSTOFF, 2);
  ASSERT_EQ(r.PTRSTOFF.size(), 2u);
  EXPECT_EQ(r.PTRSTOFF[0].QM, 0.5f);
  EXPECT_EQ(r.PTRSTOFF[0].STOFFTYP.view(), "C");
  EXPECT_EQ(r.PTRSTOFF[0].STOFFSYSVERWEIS.view(), "A001");
  EXPECT_EQ(r.PTRSTOFF[0].IREFQAB, 1);
  EXPECT_EQ(r.PTRSTOFF[0].IREFELEM, 0);
  EXPECT_EQ(r.PTRSTOFF[1].DATEIID, 7);
  EXPECT_EQ(r.PTRSTOFF[1].FAKTOR, 0.5f);
  EXPECT_EQ(r.PTRSTOFF[1].STOFFTYP.view(), "F");
  EXPECT_EQ(r.PTRSTOFF[1].IREFQAB, 1);
  // Quality off: no substance number.
  EXPECT_EQ(r.PTRSTOFF[0].IQUALPAR, 0);
  EXPECT_TRUE(EIN_START(last_));
}

TEST_F(InflowRead, BlankOrCommentLineEndsTheSubstancesAndEmptyItemsShift) {
  const struct {
    const char* name;
    std::string text;
    int32_t nstoff;
  } cases[] = {
      {"blank", ein_table("1.2", {"E001|1|2|0|0|0|0|100| | | |1", "", " |1|0.5|0|0|0|0|100|NO3 |C| |1"}), 0},
      {"comment", ein_table("1.2", {"E001|1|2|0|0|0|0|100| | | |1", "# none", " |1|0.5|0|0|0|0|100|NO3 |C| |1"}), 0},
      {"next element", ein_table("1.2", {"E001|1|2|0|0|0|0|100| | | |1", " |1|0.5|0|0|0|0|100|NO3 |C| |1",
                                         "E002|1|2|0|0|0|0|100| | | |1", " |1|0.5|0|0|0|0|100|NO3 |C| |1"}),
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ein_file(c.text);
    ASSERT_TRUE(read("E001"));
    EXPECT_EQ(rec().NSTOFF, c.nstoff);
    EXPECT_EQ(rec().PTRSTOFF.size(), static_cast<size_t>(c.nstoff));
    TearDown();
  }
  // "||" is one separator: the items after it move one column to the left,
  // and a thirteenth item fills the last column.
  SetUp();
  ein_file(ein_table("1.2", {"E001|1|2|0|0|0|0|100| | | |1", " |1|0.5|0|0|0|0|100||C| |1|9"}));
  ASSERT_TRUE(read("E001"));
  ASSERT_EQ(rec().NSTOFF, 1);
  EXPECT_EQ(rec().PTRSTOFF[0].STOFFTYP.view(), "");
  EXPECT_EQ(rec().PTRSTOFF[0].STOFFSYSVERWEIS.view(), "1");
  // A line of fewer than twelve items ends the element's records there.
  SetUp();
  ein_file(ein_table("1.2", {"E001|1|2|0|0|0|0|100| | | |1", " |1|0.5|0|0|0|0|100||C| |1"}));
  ASSERT_TRUE(read("E001"));
  EXPECT_EQ(rec().NSTOFF, 0);
}

TEST_F(InflowRead, ChecksAndNormalisation) {
  const struct {
    const char* line;
    bool forecast, ok;
    std::vector<int> errors, warnings;
    float QM, FAKTOR;
    int32_t DATEIID;
  } cases[] = {
      {"E001|2|0|0|0|0|7|80| | | |1", false, true, {}, {}, 0.0f, 0.8f, 7},
      {"E001|1|2|0|0|0|7|100| | | |1", false, true, {}, {}, 2.0f, 1.0f, 0},
      {"E001|1|-3|0|0|0|0|100| | | |1", false, true, {}, {1600}, 3.0f, 1.0f, 0},
      // In a forecast run neither the sign nor the series is tested.
      {"E001|1|-3|0|0|0|0|100| | | |1", true, true, {}, {}, 3.0f, 1.0f, 0},
      {"E001|2|0|0|0|0|0|100| | | |1", true, true, {}, {}, 0.0f, 1.0f, 0},
      {"E001|3|0|0|0|0|0|100| | | |1", false, false, {1600}, {}, 0, 0, 0},
      {"E001|2|0|0|0|0|0|100| | | |1", false, false, {1601, 1602}, {}, 0, 0, 0},
      {"E001|2|0|0|0|0|8|100| | | |1", false, false, {1602}, {}, 0, 0, 0},
      {"E001|2|0|0|0|0|7|-5| | | |1", false, false, {1603}, {}, 0, 0, 0},
      // The system has no cycle files: every cycle is an error, in this order.
      {"E001|1|1|1|2|3|0|100| | | |1", false, false, {157, 157, 157}, {}, 0, 0, 0},
      {"E001|1|1|1|2|3|0|100| | | |1", true, true, {}, {}, 1.0f, 1.0f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    SetUp();
    run_context_fill().forecast_mode = c.forecast;
    series({{7, 1.0f}});
    ein_file(ein_table("1.2", {c.line}));
    EXPECT_EQ(read("E001"), c.ok);
    EXPECT_EQ(errors(), c.errors);
    EXPECT_EQ(warnings(), c.warnings);
    if (c.ok) {
      EXPECT_EQ(rec().QM, c.QM);
      EXPECT_FLOAT_EQ(rec().FAKTOR, c.FAKTOR);
      EXPECT_EQ(rec().DATEIID, c.DATEIID);
    }
    TearDown();
  }
  // The cycle errors name the cycle kind after the key.
  SetUp();
  run_context_fill().has_jgg = true;
  ein_file(ein_table("1.2", {"E001|1|1|0|4|0|0|100| | | |1"}));
  EXPECT_FALSE(read("E001"));
  EXPECT_NE(error_text().find("WGG"), std::string::npos);
}

TEST_F(InflowRead, UnknownSubstanceWithAReferenceWhileQualityIsOn) {
  run_context_fill().quality_on = true;
  quality_slots();
  ein_file(ein_table("1.2", {"E001|1|2|0|0|0|0|100| | | |1", " |1|0.5|0|0|0|0|100|NO3 |C|A001|2",
                             " |1|0.5|0|0|0|0|100|XX |C|A002|2", " |1|0.5|0|0|0|0|100|XX |F| |2"}));
  ASSERT_TRUE(read("E001"));
  EXPECT_TRUE(warning_);
  EXPECT_EQ(warnings(), std::vector<int>{8001});
  const EIN_RECORD& r = rec();
  ASSERT_EQ(r.NSTOFF, 3);
  EXPECT_EQ(r.PTRSTOFF[0].IQUALPAR, 1);
  EXPECT_EQ(r.PTRSTOFF[0].STOFFSYSVERWEIS.view(), "A001");
  EXPECT_EQ(r.PTRSTOFF[1].IQUALPAR, 0);
  EXPECT_EQ(r.PTRSTOFF[1].STOFFSYSVERWEIS.view(), "");
  EXPECT_EQ(r.PTRSTOFF[1].IREFQAB, 1);
  EXPECT_EQ(r.PTRSTOFF[2].IQUALPAR, 0);

  // Quality on without the quality module: the reading fails and says so.
  SetUp();
  run_context_fill().quality_on = true;
  ein_file(ein_table("1.2", {"E001|1|2|0|0|0|0|100| | | |1"}));
  EXPECT_FALSE(read("E001"));
  EXPECT_EQ(log_count("ERROR", "is not available"), 1);
}

TEST_F(InflowRead, FixedColumnsOfLayouts13And11) {
  EinFixed key{"E001", "1", "2.5", "0", "0", "0", "0", "80"};
  key.marker = "|";
  EinFixed sub{"", "1", "0.7"};
  sub.stofftyp = "F";
  sub.refqab = "3";
  sub.marker = "|";
  ein_file(ein_table("1.3", {key.line(), sub.line(), ""}, "ignored"));
  ASSERT_TRUE(read("E001"));
  EXPECT_EQ(rec().QM, 2.5f);
  EXPECT_FLOAT_EQ(rec().FAKTOR, 0.8f);
  ASSERT_EQ(rec().NSTOFF, 1);
  EXPECT_EQ(rec().PTRSTOFF[0].QM, 0.7f);
  EXPECT_EQ(rec().PTRSTOFF[0].STOFFTYP.view(), "F");
  EXPECT_EQ(rec().PTRSTOFF[0].IREFQAB, 1);

  // Layout 1.1: one line per element after the VERSION line, "*" a
  // comment, keys compared upper-cased, no substances.
  SetUp();
  EinFixed c{"E002", "1", "9"};
  c.marker = "*";
  EinFixed e2{"e002", "1", "4"};
  EinFixed e1{"E001", "2", "0", "0", "0", "0", "7", "50"};
  series({{7, 1.0f}});
  ein_file("[SETTINGS]\r\nVERSION=1.1\r\n" + c.line() + "\r\n" + e2.line() + "\r\n" + e1.line() + "\r\n", 2);
  ASSERT_TRUE(read("E002"));
  EXPECT_EQ(rec().QM, 4.0f);
  EXPECT_EQ(rec().NSTOFF, 0);
  ASSERT_TRUE(read("E001"));
  EXPECT_FLOAT_EQ(rec().FAKTOR, 0.5f);
  EXPECT_EQ(rec().DATEIID, 7);
  EXPECT_TRUE(EIN_START(1));
  // Missing element: 150.
  SetUp();
  ein_file("[SETTINGS]\r\nVERSION=1.1\r\n" + e1.line() + "\r\n");
  EXPECT_FALSE(read("E003"));
  EXPECT_EQ(errors(), std::vector<int>{150});
}

TEST_F(InflowRead, LayoutVersionAndMissingLines) {
  // Another version: false without a message; also without a VERSION key.
  for (const std::string& text : {ein_table("1.4", {"E001|1|2|0|0|0|0|100| | | |1"}),
                                 std::string("[SYSTEMELEMENT]\r\nStart=1\r\nE001|1|2|0|0|0|0|100| | | |1\r\n")}) {
    SetUp();
    ein_file(text);
    EXPECT_FALSE(read("E001"));
    EXPECT_TRUE(errors().empty());
    TearDown();
  }
  // An empty file: no element has a record.
  SetUp();
  ein_file("");
  EXPECT_FALSE(read("E001"));
  EXPECT_EQ(errors(), std::vector<int>{150});
  // No [SYSTEMELEMENT]: 150.
  SetUp();
  ein_file("[SETTINGS]\r\nVERSION=1.2\r\nE001|1|2|0|0|0|0|100| | | |1\r\n");
  EXPECT_FALSE(read("E001"));
  EXPECT_EQ(errors(), std::vector<int>{150});
}

// Mended: an element missing from a table-form file was left without a
// record while the reading succeeded, and the start failed without a word.
TEST_F(InflowRead, ElementMissingFromTheTableFormGives150) {
  ein_file(ein_table("1.2", {"E001|1|2|0|0|0|0|100| | | |1"}), 2);
  ASSERT_TRUE(read("E001"));
  EXPECT_FALSE(read("E002"));
  EXPECT_EQ(errors(), std::vector<int>{150});
  EXPECT_NE(error_text().find("E002"), std::string::npos);
  EXPECT_FALSE(EIN_START(1));
}

// Mended: the mark of the end of the lines, set by the element whose lines
// end the file, stopped the counting of every later element after its key
// line.
TEST_F(InflowRead, EndOfTheLinesMetByAnEarlierElement) {
  ein_file(ein_table("1.2", {"E002|1|2|0|0|0|0|100| | | |1", " |1|0.5|0|0|0|0|100|NO3 |C| |1",
                             " |1|0.6|0|0|0|0|100|NO3 |C| |1", "", "E001|1|2|0|0|0|0|100| | | |1",
                             " |1|0.5|0|0|0|0|100|NO3 |C| |1"}),
           2);
  ASSERT_TRUE(read("E001"));
  EXPECT_EQ(rec().NSTOFF, 1);
  ASSERT_TRUE(read("E002"));
  EXPECT_EQ(rec().NSTOFF, 2);
  EXPECT_EQ(rec().PTRSTOFF[1].QM, 0.6f);
}

// Mended: layout 1.1 took a series number without its series and the
// element silently used its mean value.
TEST_F(InflowRead, Layout11TestsTheSeries) {
  EinFixed e{"E001", "2", "3", "0", "0", "0", "9", "100"};
  series({{7, 1.0f}});
  ein_file("[SETTINGS]\r\nVERSION=1.1\r\n" + e.line() + "\r\n");
  EXPECT_FALSE(read("E001"));
  EXPECT_EQ(errors(), std::vector<int>{1602});
}

// Mended: a slot was handed out although its container could not be made.
TEST_F(InflowRead, NoSlotWithoutRoom) {
  EXPECT_FALSE(EIN_ALLOCATE(OBJECT_CONTAINER_MAX + 1));
  EXPECT_EQ(errors(), std::vector<int>{50});
  EXPECT_EQ(EIN_CREATE(), 0);
  EXPECT_EQ(errors(), (std::vector<int>{50, 50}));
  // Every slot taken.
  SetUp();
  ASSERT_TRUE(EIN_ALLOCATE(1));
  EXPECT_EQ(EIN_CREATE(), 1);
  EXPECT_EQ(EIN_CREATE(), 0);
  EXPECT_EQ(errors(), std::vector<int>{50});
  EXPECT_TRUE(EIN_IDEXISTS(1));
  EXPECT_FALSE(EIN_IDEXISTS(2));
}

}  // namespace
