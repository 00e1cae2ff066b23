// The diversions file: the search of a diversion's line, the curve lines
// below it, every check with its numbered message in both languages, the
// completion of the values and the mended values of a share above 100 %
// and an accuracy factor above 5.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elements/diversion/diversion_fixture.h"

namespace {

using namespace qx;
using qx::test::DiversionTest;

class DiversionRead : public DiversionTest {};

TEST_F(DiversionRead, FirstLineOfAKeyLowerCaseAndCommentLines) {
  // "*" in column 1 marks a comment, which the search passes over; of two
  // lines with one key the first is taken; keys compare upper-cased.
  ver_file({"*  V001 1   9.0", test::ver_threshold("V001", "2.0"), test::ver_threshold("V001", "7.0"),
            test::ver_share("v002", "40"), "x" + test::ver_share("V003", "10").substr(1)},
           3);
  ASSERT_TRUE(read("V001"));
  EXPECT_EQ(VER_GETSCHW(last_)->QSCHW, 2.0f);
  EXPECT_EQ(VER_GET(last_)->KENSYS.view(), "V001");
  ASSERT_TRUE(read("V002"));
  EXPECT_FLOAT_EQ(VER_GETPROZ(last_)->PROZ, 0.4f);
  // Any other character in column 1 is ignored.
  ASSERT_TRUE(read("V003"));
  EXPECT_FLOAT_EQ(VER_GETPROZ(last_)->PROZ, 0.1f);
  EXPECT_TRUE(errors().empty());
  EXPECT_TRUE(VER_START(1));
}

// A key without a diversion line is message 150; a line whose active
// column is no digit is there but does not read: no message 150 (the log
// names the line and the column).
TEST_F(DiversionRead, MissingKeyGives150AndAnUnreadableActiveColumnDoesNot) {
  const struct {
    const char* active;
    const char* key;
    std::vector<int> messages;
  } cases[] = {{" ", "V009", {150}}, {"x", "V001", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.active);
    SetUp();
    ver_file({test::ver_head("V001", 2, c.active).num(32, 14, "50").l});
    EXPECT_FALSE(read(c.key));
    EXPECT_EQ(errors(), c.messages);
    EXPECT_EQ(VER_GET(1), nullptr);
    EXPECT_FALSE(VER_START(1));
    TearDown();
  }
}

TEST_F(DiversionRead, ActiveColumn) {
  const struct {
    const char* digit;
    bool active;
  } cases[] = {{" ", true}, {"0", false}, {"1", true}, {"7", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.digit);
    SetUp();
    ver_file({test::ver_head("V001", 2, c.digit).num(32, 14, "50").l});
    ASSERT_TRUE(read("V001"));
    EXPECT_EQ(VER_GET(last_)->LAKTIV, c.active);
    TearDown();
  }
}

TEST_F(DiversionRead, ThresholdCompletedAndChecked) {
  const struct {
    const char *q, *accuracy;
    bool ok;
    float QSCHW, TRENN;
    std::vector<int> errors, warnings;
  } cases[] = {
      {"2.0", "", true, 2.0f, 1.0f, {}, {}},
      // An empty threshold is the smallest one.
      {"", "3", true, 0.000101f, 3.0f, {}, {}},
      {"-1", "-2", true, 0.000101f, 1.0f, {}, {1700, 1701}},
      {"2.0", "0.5", false, 0, 0, {1701}, {}},
      {"2.0", "4", true, 2.0f, 4.0f, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.q) + "/" + c.accuracy);
    SetUp();
    ver_file({test::ver_threshold("V001", c.q, c.accuracy)});
    ASSERT_EQ(read("V001"), c.ok);
    EXPECT_EQ(errors(), c.errors);
    EXPECT_EQ(warnings(), c.warnings);
    EXPECT_EQ(warning_, !c.warnings.empty());
    if (c.ok) {
      EXPECT_EQ(VER_GETSCHW(last_)->QSCHW, c.QSCHW);
      EXPECT_EQ(VER_GETSCHW(last_)->TRENN, c.TRENN);
    }
    TearDown();
  }
}

TEST_F(DiversionRead, ShareBelow0AndAbove100) {
  const struct {
    const char* percent;
    float PROZ;
    std::vector<int> warnings;
    int log;
  } cases[] = {{"25", 0.25f, {}, 0}, {"-5", 0.0f, {1702}, 0}, {"150", 1.0f, {}, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent);
    SetUp();
    ver_file({test::ver_share("V001", c.percent)});
    ASSERT_TRUE(read("V001"));
    EXPECT_FLOAT_EQ(VER_GETPROZ(last_)->PROZ, c.PROZ);
    EXPECT_EQ(warnings(), c.warnings);
    EXPECT_EQ(log_count("WARNING", "Sys.VER: diversion V001: share"), c.log);
    TearDown();
  }
}

TEST_F(DiversionRead, AccuracyAbove5IsLogged) {
  ver_file({test::ver_threshold("V001", "2", "7")});
  ASSERT_TRUE(read("V001"));
  EXPECT_EQ(log_count("WARNING", "Sys.VER: diversion V001: accuracy factor"), 1);
  EXPECT_TRUE(warnings().empty());
}

TEST_F(DiversionRead, CurvePoints) {
  // 30 curve lines: the point of the diversion line and 25 more are kept.
  std::vector<std::string> lines = {test::ver_curve("V001", "-1", "-2")};
  for (int i = 1; i <= 30; ++i) lines.push_back(test::ver_point(std::to_string(i), std::to_string(i)));
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  open(VER_FILE_UNIT, "Sys.VER", text + test::ver_share("V002", "50") + "\r\n");
  ASSERT_TRUE(VER_ALLOCATE(2));
  ASSERT_TRUE(read("V001"));
  const VKNL_RECORD* k = VER_GETKNL(last_);
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->NSTVE, 26);
  // The first point's negatives are raised to 0.
  EXPECT_EQ(k->QZSTVE[0], 0.0f);
  EXPECT_EQ(k->QASTVE[0], 0.0f);
  EXPECT_EQ(k->QZSTVE[25], 25.0f);
  EXPECT_EQ(k->QZSTVE[26], 0.0f);
  EXPECT_FALSE(k->LKNLExpol[0] || k->LKNLExpol[1]);
  ASSERT_TRUE(read("V002"));
  EXPECT_TRUE(errors().empty());
}

TEST_F(DiversionRead, CurveEndsAtAKeyAndPassesOverComments) {
  ver_file({test::ver_curve("V001", "0", "0"), test::ver_point("1", "0.5"), "* a comment",
            test::ver_point("2", "0.8"), test::ver_share("V002", "50"), test::ver_point("3", "1")},
           1);
  ASSERT_TRUE(read("V001"));
  EXPECT_EQ(VER_GETKNL(last_)->NSTVE, 3);
  EXPECT_EQ(VER_GETKNL(last_)->QASTVE[2], 0.8f);
}

TEST_F(DiversionRead, CurveFaults) {
  // A curve diversion followed directly by the next diversion line has one
  // point: 154. Inflows not ascending by 1e-6: 155 for every such pair.
  const struct {
    std::vector<std::string> lines;
    std::vector<int> errors;
  } cases[] = {
      {{test::ver_curve("V001", "0", "0"), test::ver_share("V002", "50")}, {154}},
      {{test::ver_curve("V001", "0", "0")}, {154}},
      {{test::ver_curve("V001", "1", "0"), test::ver_point("1", "1"), test::ver_point("3", "2"),
        test::ver_point("2", "2")},
       {155, 155}},
  };
  for (const auto& c : cases) {
    SetUp();
    std::string text;
    for (const std::string& l : c.lines) text += l + "\r\n";
    open(VER_FILE_UNIT, "Sys.VER", text);
    ASSERT_TRUE(VER_ALLOCATE(1));
    EXPECT_FALSE(read("V001"));
    EXPECT_EQ(errors(), c.errors);
    EXPECT_EQ(VER_GET(1), nullptr);
    TearDown();
  }
}

TEST_F(DiversionRead, RuleChecksAllRun) {
  // Every check of the rule runs, so one line reports all its faults.
  ver_file({test::ver_rule("V001", "-1", 3, 4, 1, 2, 3), test::ver_rule("V002", "1", 1, -1)}, 2);
  EXPECT_FALSE(read("V001"));
  EXPECT_EQ(errors(), (std::vector<int>{2243, 1704, 1705, 157, 157, 157}));
  const std::string text = error_text();
  for (const char* t : {"Rule controlled diversion", "JGG", "WGG", "TGG", "can have only a successor 1 or 2!"})
    EXPECT_NE(text.find(t), std::string::npos) << t;
  clear_messages();
  EXPECT_FALSE(read("V002"));
  EXPECT_EQ(errors(), std::vector<int>{1703});
}

TEST_F(DiversionRead, RuleWithTheSystemsCyclesAndControls) {
  RunContext& c = run_context_fill();
  c.do_control = c.has_jgg = c.has_wgg = c.has_tgg = true;
  ver_file({test::ver_rule("V001", "1.5", 2, 4, 1, 2, 3)});
  ASSERT_TRUE(read("V001"));
  const VRGL_RECORD* r = VER_GETRGL(last_);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->QRGL, 1.5f);
  EXPECT_EQ(r->IABRGL, 2);
  EXPECT_EQ(r->KTRID, 4);
  EXPECT_EQ(r->JGGID, 1);
  EXPECT_EQ(r->WGGID, 2);
  EXPECT_EQ(r->TGGID, 3);
}

TEST_F(DiversionRead, MethodOutside1To4) {
  ver_file({test::ver_head("V001", 5).l});
  EXPECT_FALSE(read("V001"));
  EXPECT_EQ(errors(), std::vector<int>{156});
}

TEST_F(DiversionRead, MessageLinesInEnglishAndGerman) {
  const struct {
    bool english;
    const char* text;
  } cases[] = {{true, " In diversion ...........................  V001"}, {false, " Bei der Verzweigung ....................  V001"}};
  for (const auto& c : cases) {
    SetUp();
    MSG_SET_LANGUAGE(c.english);
    ver_file({test::ver_threshold("V001", "2", "0.5")});
    EXPECT_FALSE(read("V001"));
    const std::string text = error_text();
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
    EXPECT_NE(text.find(c.english ? "must the accuracy factor be >= 1.0!" : ">= 1.0 sein!"), std::string::npos)
        << text;
    TearDown();
  }
}

}  // namespace

namespace {

using namespace qx;

class DiversionSlots : public qx::test::DiversionTest {};

TEST_F(DiversionSlots, NoFreeSlotGives50AndFreeEmptiesTheModule) {
  ver_file({test::ver_share("V001", "50")});
  ASSERT_TRUE(read("V001"));
  EXPECT_TRUE(VER_ISUSED(1));
  EXPECT_EQ(VER_NEWID(), 0);
  EXPECT_EQ(errors(), std::vector<int>{50});
  EXPECT_NE(error_text().find("VER"), std::string::npos);
  VER_FREE();
  EXPECT_EQ(VER_GET(1), nullptr);
  EXPECT_FALSE(VER_ISUSED(1));
  EXPECT_EQ(diversion_state().NVER, 0);
  EXPECT_EQ(diversion_state().NVERREC, 0);
  // No diversions: empty containers.
  EXPECT_TRUE(VER_ALLOCATE(0));
  EXPECT_EQ(VER_NEWID(), 0);
}

}  // namespace
