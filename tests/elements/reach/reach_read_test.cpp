// The reach file: layouts, the search of records in any order, the tables
// of channels and curves with their ends, every check with its message,
// the unit conversions, the groundwater link and the created records.
#include <gtest/gtest.h>

#include <string>

#include "elements/reach/reach_fixture.h"

namespace {

using namespace qx;
using qx::test::ReachTest;
using qx::test::TrsChannelRow;
using qx::test::TrsLineText;

class ReachRead : public ReachTest {};

TEST_F(ReachRead, RecordsInAnyOrderAndKeysUpperCased) {
  allocate(3);
  trs_file("2.0", {test::trs_tfik("s003", "100", "0"), test::trs_tfik("S002", "200", "0"),
                   test::trs_tfik("S001", "300", "0")});
  for (const char* key : {"S001", "S002", "S003"}) ASSERT_TRUE(read(key)) << key;
  EXPECT_EQ(TRS_GET(1)->LENGTH, 300.0f);
  EXPECT_EQ(TRS_GET(2)->LENGTH, 200.0f);
  EXPECT_EQ(TRS_GET(3)->LENGTH, 100.0f);
  EXPECT_EQ(TRS_GET(3)->KENSYS.view(), "S003");
  EXPECT_EQ(TRS_GET(2)->ELEMIDX, 12);
  EXPECT_EQ(reach_state().NTRSREC, 3);
  EXPECT_TRUE(errors().empty());
}

TEST_F(ReachRead, MissingRecordGives150) {
  allocate(1);
  trs_file("2.0", {test::trs_tfik("S001", "300", "0")});
  EXPECT_FALSE(read("S009"));
  EXPECT_EQ(errors(), std::vector<int>{150});
  EXPECT_NE(error_text().find("S009"), std::string::npos);
}

TEST_F(ReachRead, OldLayoutsReadTheirColumnsAndHaveNoLossFractions) {
  // Layout 1.0 columns: D 31-35, A 36-40, Js 41-45, kB 46-50, MQ 115-120;
  // a loss fraction in the 2.0 columns 56-60 must not be read.
  const std::string old_pipe = TrsLineText{}.chr(4, "S001").num(11, 3, "2").num(16, 6, "1000").num(31, 5, "1").num(36, 5, "0").num(41, 5, "1").num(46, 5, "1").num(56, 5, "0.5").num(115, 6, "2.5").num(124, 6, "7").num(133, 6, "9").l;
  const struct {
    const char* version;
    float zbase, floodq;
  } cases[] = {{"1.4", 0.0f, 0.0f}, {"1.0", 0.0f, 0.0f}, {"1.1", 7.0f, 0.0f}, {"1.2", 7.0f, 9.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    SetUp();
    allocate(1);
    trs_file(c.version, {old_pipe});
    ASSERT_TRUE(read("S001"));
    EXPECT_EQ(reach()->QREF, 2.5f);
    EXPECT_EQ(reach()->ZBASE, c.zbase);
    EXPECT_EQ(reach()->FloodQBase, c.floodq);
    EXPECT_EQ(tror()->SHARE2AB, 0.0f);
    EXPECT_EQ(tror()->NSECT, 3);
    TearDown();
  }
}

TEST_F(ReachRead, Layout13ReadsThe20Columns) {
  allocate(1);
  trs_file("1.3", {test::trs_tror("S001", "1000", "1", "0", "1", "1", "2", "0.25")});
  ASSERT_TRUE(read("S001"));
  EXPECT_EQ(tror()->SHARE2AB, 0.25f);
  EXPECT_EQ(reach()->QREF, 2.0f);
}

TEST_F(ReachRead, TranslationStepsOfTheTravelTime) {
  const struct {
    int32_t dtsec;
    const char* t;
    int32_t steps;
  } cases[] = {{3600, "60", 0}, {3600, "150", 2}, {3600, "0", 0}, {900, "60", 4}, {0, "150", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    SetUp();
    run_context_fill().dtsec = c.dtsec;
    allocate(1);
    trs_file("2.0", {test::trs_tfik("S001", "0", c.t, "0.3")});
    ASSERT_TRUE(read("S001"));
    EXPECT_EQ(tfik()->NTRANS, c.steps);
    EXPECT_EQ(tfik()->PTRTRANS.size(), static_cast<size_t>(c.steps) + 1);
    EXPECT_EQ(tfik()->TRANSTIME, std::stoi(c.t));
    EXPECT_EQ(tfik()->SHARE2AB, 0.3f);
    EXPECT_EQ(reach()->QCAP, 0.0f);
    EXPECT_EQ(reach()->KIND, 1);
    TearDown();
  }
}

TEST_F(ReachRead, PipeInFileUnitsGetsItsFullFlowDischargeAsCapacity) {
  allocate(1);
  // D 1 m, A 0, Js 1 per mille, kB 1 mm, L 1000 m: see the pipe record test.
  trs_file("2.0", {test::trs_tror("S001", "1000", "1", "0", "1", "1")});
  ASSERT_TRUE(read("S001"));
  EXPECT_NEAR(tror()->AREA, 0.785398f, 1e-6f);
  EXPECT_EQ(tror()->NSECT, 3);
  EXPECT_NEAR(tror()->DX, 333.333f, 1e-3f);
  EXPECT_NEAR(reach()->QCAP, 0.77723f, 2e-5f);
  EXPECT_EQ(reach()->QCAP, tror()->QFULL);
  EXPECT_NEAR(tror()->KSTOR, 4.5747f, 2e-4f);
}

TEST_F(ReachRead, NegativeMeanDischargeIsSetToZeroWithWarning1302) {
  allocate(1);
  trs_file("2.0", {test::trs_tror("S001", "1000", "1", "0", "1", "1", "-1")});
  ASSERT_TRUE(read("S001"));
  EXPECT_EQ(warnings(), std::vector<int>{1302});
  EXPECT_TRUE(warning_);
  unit_flush_file(wrn_);
  EXPECT_NE(test::TempDir::read(wrn_).find("Was set to Null."), std::string::npos);
  EXPECT_EQ(reach()->QREF, 0.0f);
  EXPECT_TRUE(errors().empty());
}

TEST_F(ReachRead, ChannelTableEndsAtTheNextRecordWhichIsStillFound) {
  allocate(2);
  trs_file("2.0", {test::trs_tger("S001", "5000", "1", "100", {"100", "5", "30", "5", "30", "0.1"}),
                   test::trs_channel_row({"102", "5", "30", "5", "30", "0.2"}),
                   test::trs_tfik("S002", "300", "0")});
  ASSERT_TRUE(read("S001"));
  ASSERT_NE(tger(), nullptr);
  EXPECT_EQ(tger()->NROWS, 4);
  EXPECT_EQ(tger()->NSECT, 3);
  EXPECT_NEAR(reach()->QCAP, 43.28f, 0.01f);
  EXPECT_EQ(tger()->SLOPE, 0.001f);  // per mille to m/m
  EXPECT_NEAR(tger()->QSAM(4, 2), 0.2 * tger()->QSAM(4, 1), 1e-6 * tger()->QSAM(4, 1));
  ASSERT_TRUE(read("S002"));
  EXPECT_EQ(reach()->KIND, 1);
}

TEST_F(ReachRead, TableEndsAtAnUnreadableOrEmptyRow) {
  allocate(2);
  trs_file("2.0", {test::trs_tger("S001", "5000", "1", "100", {"100", "5", "30", "5", "30"}),
                   test::trs_channel_row({"102", "5", "30", "5", "30"}), "   garbage line x.y.z",
                   test::trs_channel_row({"104", "5", "30", "5", "30"}),
                   test::trs_tger("S002", "5000", "1", "100", {"100", "5", "30", "5", "30"}),
                   test::trs_channel_row({"102", "5", "30", "5", "30"}),
                   test::trs_channel_row({"100", "0", "0", "0", "0"}),  // height, widths, values sum to 0
                   test::trs_channel_row({"104", "5", "30", "5", "30"})});
  ASSERT_TRUE(read("S001"));
  EXPECT_EQ(tger()->NROWS, 4);
  ASSERT_TRUE(read("S002"));
  EXPECT_EQ(tger()->NROWS, 4);
}

TEST_F(ReachRead, ChannelOfOneRowGives154) {
  allocate(1);
  trs_file("2.0", {test::trs_tger("S001", "5000", "1", "100", {"100", "5", "30", "5", "30"})});
  EXPECT_FALSE(read("S001"));
  EXPECT_EQ(errors(), std::vector<int>{154});
  EXPECT_EQ(reach(), nullptr);
}

TEST_F(ReachRead, ChannelOfMoreThan26RowsIsRefusedWithALogError) {
  for (const auto& [n, ok] : {std::pair{26, true}, std::pair{27, false}}) {
    SCOPED_TRACE(n);
    SetUp();
    allocate(1);
    std::string text = "[SETTINGS]\r\nVERSION=2.0\r\n" +
                       test::trs_tger("S001", "5000", "1", "100", {"100", "5", "30", "5", "30"}) + "\r\n";
    for (int i = 1; i < n; ++i)
      text += test::trs_channel_row({std::to_string(100 + i), "5", "30", "5", "30"}) + "\r\n";
    open(TRS_FILE_UNIT, "Sys.TRS", text);
    EXPECT_EQ(read("S001"), ok);
    EXPECT_TRUE(errors().empty());
    if (ok) {
      EXPECT_EQ(tger()->NROWS, 28);
    } else {
      EXPECT_EQ(reach(), nullptr);
      EXPECT_EQ(log_count("ERROR", "Sys.TRS: reach S001: the channel has 27 surveyed rows"), 1);
    }
    TearDown();
  }
}

TEST_F(ReachRead, ChannelChecksReportEveryFaultWithItsRow) {
  allocate(1);
  trs_file("2.0", {test::trs_tger("S001", "0", "0", "100", {"100", "-5", "0.5", "5", "30", "1.5"}),
                   test::trs_channel_row({"102", "5", "30", "-1", "101"}),
                   test::trs_channel_row({"101", "5", "30", "5", "30"})});
  EXPECT_FALSE(read("S001"));
  // Length, slope; row 1: left width, left Strickler, loss; row 2: right
  // width, right Strickler; row 3: height falling.
  EXPECT_EQ(errors(), (std::vector<int>{1301, 1304, 1307, 1310, 1316, 1307, 1310, 1308}));
  EXPECT_EQ(reach(), nullptr);
}

TEST_F(ReachRead, FloodplainNarrowerThanItsRowOrRowsOfEqualAreaGive1307) {
  const struct {
    const char* name;
    TrsChannelRow row1, row2, row3;
  } cases[] = {
      // Marked row 2 at 5 + 5 m; row 3 narrows to 4 m on the left.
      {"narrow floodplain", {"100", "5", "30", "5", "30"}, {"102", "5", "30", "5", "30", "0", "x"}, {"103", "4", "30", "8", "30"}},
      // Rows 1 and 2 without width: no area between them.
      {"equal areas", {"100", "0", "30", "0", "30"}, {"101", "0", "30", "0", "30"}, {"102", "5", "30", "5", "30"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    allocate(1);
    trs_file("2.0", {test::trs_tger("S001", "5000", "1", "100", c.row1), test::trs_channel_row(c.row2),
                     test::trs_channel_row(c.row3)});
    EXPECT_FALSE(read("S001"));
    EXPECT_EQ(errors(), std::vector<int>{1307});
    EXPECT_EQ(reach(), nullptr);
    TearDown();
  }
}

TEST_F(ReachRead, CurveReadFromItsPoints) {
  allocate(1);
  // Base level 10 m: the points lie 0, 1 and 2 m above it.
  trs_file("2.0", {test::trs_tknl("S001", "800", "10", "0", "0", "0.1"), test::trs_curve_row("11", "10", "5", "0.1"),
                   test::trs_curve_row("12", "30", "20", "0.2")});
  ASSERT_TRUE(read("S001"));
  ASSERT_NE(tknl(), nullptr);
  EXPECT_EQ(tknl()->NROWS, 4);
  EXPECT_DOUBLE_EQ(tknl()->QSAM(4, 1), 2247.5);
  EXPECT_NEAR(tknl()->QSAM(4, 2), 449.5, 1e-4);
  EXPECT_EQ(tknl()->WSP[2], 2.0f);
  EXPECT_EQ(reach()->QCAP, 20.0f);
  EXPECT_EQ(reach()->KIND, 4);
}

TEST_F(ReachRead, CurveChecks) {
  const struct {
    const char* name;
    std::string first;
    std::vector<std::string> rows;
    std::vector<int> errors;
    const char* text;  // in the error file, or nullptr
  } cases[] = {
      {"area 0.5 first", test::trs_tknl("S001", "800", "10", "0.5", "0"), {test::trs_curve_row("11", "10", "5")}, {1312}, " A  "},
      {"negative discharge first", test::trs_tknl("S001", "800", "10", "0", "-1"), {test::trs_curve_row("11", "10", "5")}, {1312}, "QAB "},
      {"area falling, discharge falling", test::trs_tknl("S001", "800", "10", "0", "0"), {test::trs_curve_row("11", "10", "5"), test::trs_curve_row("12", "9", "4")}, {1311, 1315}, nullptr},
      {"level not rising", test::trs_tknl("S001", "800", "10", "0", "0"), {test::trs_curve_row("11", "10", "5"), test::trs_curve_row("11", "20", "6")}, {1308}, nullptr},
      {"one point", test::trs_tknl("S001", "800", "10", "0", "0"), {}, {154}, nullptr},
      {"loss fraction", test::trs_tknl("S001", "800", "10", "0", "0", "-0.1"), {test::trs_curve_row("11", "10", "5")}, {1316}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    allocate(1);
    std::string text = "[SETTINGS]\r\nVERSION=2.0\r\n" + c.first + "\r\n";
    for (const std::string& r : c.rows) text += r + "\r\n";
    open(TRS_FILE_UNIT, "Sys.TRS", text);
    EXPECT_FALSE(read("S001"));
    EXPECT_EQ(errors(), c.errors);
    if (c.text) {
      EXPECT_NE(error_text().find(c.text), std::string::npos);
    }
    EXPECT_EQ(reach(), nullptr);
    TearDown();
  }
}

TEST_F(ReachRead, CurveOf27PointsFits) {
  allocate(1);
  std::string text = "[SETTINGS]\r\nVERSION=2.0\r\n" + test::trs_tknl("S001", "800", "0", "0", "0") + "\r\n";
  for (int i = 1; i < 30; ++i)  // the table stops after 27 points
    text += test::trs_curve_row(std::to_string(i), std::to_string(2 * i), std::to_string(i)) + "\r\n";
  open(TRS_FILE_UNIT, "Sys.TRS", text);
  ASSERT_TRUE(read("S001"));
  EXPECT_EQ(tknl()->NROWS, 28);
  EXPECT_EQ(tknl()->R4A[26], 52.0f);
}

TEST_F(ReachRead, PipeChecksAllRun) {
  allocate(1);
  trs_file("2.0", {test::trs_tror("S001", "-1", "0", "2", "0", "0", "1", "2")});
  EXPECT_FALSE(read("S001"));
  EXPECT_EQ(errors(), (std::vector<int>{1301, 1302, 1304, 1305, 1316}));
  EXPECT_EQ(reach(), nullptr);
}

TEST_F(ReachRead, KindAndTravelTimeChecks) {
  allocate(2);
  trs_file("2.0", {TrsLineText{}.chr(4, "S001").num(11, 3, "5").num(16, 6, "10").l,
                   test::trs_tfik("S002", "0", "-5")});
  EXPECT_FALSE(read("S001"));
  EXPECT_FALSE(read("S002"));
  EXPECT_EQ(errors(), (std::vector<int>{1300, 1313}));
}

TEST_F(ReachRead, PipeWithTooLargeRoughnessIsNotCreated) {
  allocate(1);
  trs_file("2.0", {test::trs_tror("S001", "1000", "1", "0", "1", "4000")});  // kB 4 m
  EXPECT_FALSE(read("S001"));
  EXPECT_EQ(log_count("ERROR", "S001"), 1);
  EXPECT_EQ(reach()->KINDIDX, 0);
}

TEST_F(ReachRead, NonFiniteFieldMakesTheLineUnreadable) {
  allocate(1);
  trs_file("2.0", {test::trs_tror("S001", "NaN", "1", "0", "1", "1")});
  EXPECT_FALSE(read("S001"));
  // The record is there but does not read: not message 150 (the log names
  // the line and the columns).
  EXPECT_TRUE(errors().empty());
}

TEST_F(ReachRead, GroundwaterOfOutlet2AndNoneWhenUnconnected) {
  element_kind_table().grw.FIND = [](std::string_view key) { return key == "G001" ? 7 : 0; };
  allocate(3);
  trs_file("2.0", {test::trs_tfik("S001", "0", "0"), test::trs_tfik("S002", "0", "0"),
                   test::trs_tfik("S003", "0", "0")});
  ASSERT_TRUE(read("S001", "G001"));
  EXPECT_EQ(reach()->GRWID, 7);
  ASSERT_TRUE(read("S002", ""));
  EXPECT_EQ(reach()->GRWID, 0);
  ASSERT_TRUE(read("S003", "A001"));
  EXPECT_EQ(reach()->GRWID, 0);
}

}  // namespace
