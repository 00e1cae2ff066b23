// Optimisation functions generated from an .opf file.
#include "model/optimisation_functions.h"
#include "core/unit_table.h"
#include "functions_fixture.h"
#include "support/message_numbers.h"

namespace qx::test {
namespace {

constexpr int32_t kOpfUnit = 58;

// A complete parameter line: 17 items.
std::string opf_line(std::string_view key, std::string_view fkey, std::string_view periodic, std::string_view a,
                     std::string_view b, std::string_view amp, std::string_view xmin, std::string_view xmax,
                     std::string_view ymin, std::string_view ymax, std::string_view normalise = "J") {
  return "x|" + std::string(key) + "|" + std::string(fkey) + "|J|" + std::string(periodic) + "|0|" + std::string(a) +
         "|" + std::string(b) + "|0|" + std::string(amp) + "|0|" + std::string(xmin) + "|" + std::string(xmax) + "|" +
         std::string(ymin) + "|" + std::string(ymax) + "|" + std::string(normalise) + "|Release T001\n";
}

class OptimisationTest : public FunctionsTest {
 protected:
  void SetUp() override {
    FunctionsTest::SetUp();
    make({{.kensys = "T001", .fktkng = "Q01", .variants = {{1, 1, {0, 1}, {0, 5}}}}});
    name_ = dir_.path().string() + "/Sys";
  }
  bool run(const std::string& settings, const std::string& lines, int32_t dtsec = 86400) {
    dir_.write("Sys.opf", "[SETTINGS]\n" + settings + (lines.empty() ? "" : "[PARAMETER]\nStart=1\n" + lines));
    EXPECT_TRUE(TOPF_READOPF(kOpfUnit, name_));
    return TOPF_READFKT(kOpfUnit, name_, dtsec);
  }
  std::vector<int> messages() {
    unit_flush(7);
    return message_numbers(err_);
  }
  std::string name_;
};

TEST_F(OptimisationTest, NonPeriodicLineGivesOneVariant) {
  ASSERT_TRUE(run("Nodes=20\n", "# comment\n" + opf_line("t001", "q01", "N", "0", "5", "0", "5", "2", "0", "10")));
  EXPECT_EQ(messages(), std::vector<int>{});
  const FKTRecord& f = rec(1);
  ASSERT_EQ(f.NVAR, 1);
  EXPECT_EQ(f.MMTT[0], day1990(1, 1));
  ASSERT_EQ(f.NSTZ[0], 20);
  EXPECT_EQ(f.VAR[0].X[0], 0.0);
  EXPECT_EQ(f.VAR[0].X[1], static_cast<double>(2.0f / 20.0f));  // 0.100000001490116
  EXPECT_EQ(f.VAR[0].X[19], 1.0);
  // Normalised: the last point (t = 1) is the upper end of the curve, YMax.
  EXPECT_NEAR(f.VAR[0].Y[19], 10.0, 1e-5);
  const std::string listing = TempDir::read(name_ + ".T001.Q01.fkt");
  EXPECT_EQ(listing.substr(0, 9), " | T001 |");
}

TEST_F(OptimisationTest, SettingsAndLines) {
  EXPECT_TRUE(run("VERSION=1.0\n", ""));
  EXPECT_EQ(topf_state().R, 0.001);
  EXPECT_EQ(topf_state().P, 20);
  EXPECT_EQ(topf_state().N, 365);
  EXPECT_EQ(rec(1).NVAR, 1);  // untouched
  EXPECT_TRUE(run("MinChange%=5\n", ""));
  EXPECT_DOUBLE_EQ(topf_state().R, 0.05);
  // 16 items: dropped; with the separator after item 16: kept.
  const std::string full = opf_line("T001", "Q01", "N", "0", "5", "0", "0", "1", "0", "1");
  const std::string sixteen = full.substr(0, full.rfind('|'));
  EXPECT_TRUE(run("", sixteen + "\n"));
  EXPECT_EQ(TOPF_GET(1), nullptr);
  EXPECT_TRUE(run("", sixteen + "|\n"));
  ASSERT_NE(TOPF_GET(1), nullptr);
  EXPECT_EQ(TOPF_GET(1)->description, "");
}

TEST_F(OptimisationTest, ChecksOfTheLines) {
  struct Case {
    const char* name;
    std::string lines;
    std::vector<int> messages;
  };
  const std::vector<Case> cases = {
      // The X axis of a T object becomes 0..1 before the test.
      {"T with XMin above XMax", opf_line("T001", "Q01", "N", "0", "5", "0", "5", "2", "0", "1"), {}},
      {"Z with XMin above XMax", opf_line("KGRP", "Q01", "N", "0", "5", "0", "5", "2", "0", "1"), {9103, 9104, 9103, 9106}},
      {"Z with YMin above YMax, then a sound line",
       opf_line("Z001", "Q01", "N", "0", "5", "0", "0", "1", "3", "1") +
           opf_line("T001", "Q01", "N", "0", "5", "0", "0", "1", "0", "1"),
       {9103, 9105, 9103, 9101, 9106}},
      {"missing function", opf_line("T009", "Q01", "N", "0", "5", "0", "0", "1", "0", "1"), {9103, 9103, 9106}},
      {"V line", opf_line("V001", "Q01", "N", "0", "5", "0", "0", "1", "0", "1"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    std::remove(err_.c_str());
    topf_reset();
    EXPECT_EQ(run("", c.lines), c.messages.empty());
    EXPECT_EQ(messages(), c.messages);
  }
}

TEST_F(OptimisationTest, LimitsOfTheTables) {
  const std::string line = opf_line("T001", "Q01", "J", "0", "1", "50", "0", "1", "0", "1");
  struct Case {
    const char* name;
    std::string settings;
    std::vector<int> messages;
    int32_t nvar;
  };
  const std::vector<Case> cases = {
      // the module's error is set before the lines: each is refused
      {"too many nodes", "Nodes=201\n", {9101}, 1},
      {"one node", "Nodes=1\n", {9101}, 1},
      {"no period", "CountStepsOperationPeriod=0\n", {}, 1},
      // the steepness swings far: a variant nearly every step, the 367th refused
      {"367th variant", "CountStepsOperationPeriod=2000\nNodes=3\n", {9106}, 366},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    std::remove(err_.c_str());
    topf_reset();
    functions_reset();
    make({{.kensys = "T001", .fktkng = "Q01", .variants = {{1, 1, {0, 1}, {0, 5}}}}});
    EXPECT_FALSE(run(c.settings, line, 3600));
    EXPECT_EQ(messages(), c.messages);
    EXPECT_EQ(rec(1).NVAR, c.nvar);
  }
}

// The reading's single steps on their own: a parsed line becomes an object
// through create, set and check; the object is found by its exact keys.
TEST_F(OptimisationTest, ObjectsStepByStep) {
  CDATASET d;
  EXPECT_FALSE(TOPF_PARSELINE("x|t001|q01|J|J|0|0|1|0|0.5|0|0|1|0|1|J", d));  // 16 items
  ASSERT_TRUE(TOPF_PARSELINE("x|t001|q01|J|J|7|0|1|0|0.5|0|0|1|0|1|J|Release", d));
  EXPECT_EQ(d.key.view(), "t001");
  EXPECT_TRUE(d.active && d.periodic && d.normalise);
  EXPECT_EQ(d.int_value, 7);
  EXPECT_EQ(d.amplitude, 0.5);
  EXPECT_EQ(d.description, "Release");

  topf_state().messages = true;
  ASSERT_TRUE(TOPF_ALLOCATE(1));
  const int32_t i = TOPF_CREATE();
  ASSERT_EQ(i, 1);
  EXPECT_EQ(TOPF_GET(1)->spare2, 20.0);
  EXPECT_EQ(TOPF_GET(1)->kind, 1);
  EXPECT_EQ(TOPF_CREATE(), 0);  // full: message 50
  TOPF_SET(i, d);
  EXPECT_EQ(TOPF_FIND("t001", "q01"), 1);
  TOPF_CHECK(i);  // upper-cases the keys and finds the function
  EXPECT_EQ(TOPF_FIND("t001", "q01"), 0);
  EXPECT_EQ(TOPF_FIND("T001", "Q01"), 1);
  EXPECT_EQ(TOPF_GET(1)->target, 1);
  EXPECT_EQ(TOPF_GET(1)->XMax, 1.0);
  EXPECT_EQ(messages(), std::vector<int>{50});

  // Steepness 1 + 0.5 sin(2 pi c / 4): 1, 1.5, 1, 0.5 (each more than 0.1 %
  // from the one before), so four steps give four variants a day apart.
  topf_state().N = 4;
  topf_state().P = 5;
  topf_state().R = 0.001;
  ASSERT_TRUE(TOPF_GENVARIANTS(i, 86400));
  ASSERT_EQ(rec(1).NVAR, 4);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(rec(1).MMTT[static_cast<size_t>(k)], day1990(1, 1 + k)) << k;
  // An amplitude of 0.0005 never moves the steepness by 0.1 %: one variant.
  topf_state().TOPFCONT.GET(1)->amplitude = 0.0005;
  ASSERT_TRUE(TOPF_GENVARIANTS(i, 86400));
  EXPECT_EQ(rec(1).NVAR, 1);
  // One variant added by date; step 0 is always written.
  ASSERT_TRUE(TOPF_GENVARIANT(i, 0, day1990(3, 1)));
  ASSERT_EQ(rec(1).NVAR, 2);
  EXPECT_EQ(rec(1).MMTT[1], day1990(3, 1));
  EXPECT_FALSE(TOPF_GENVARIANT(2, 0, day1990(3, 1)));
}

TEST_F(OptimisationTest, SettingsAndCountOnTheirOwn) {
  dir_.write("Sys.opf", "[SETTINGS]\nNodes=30\nMinChange%=2\n[PARAMETER]\nStart=1\n* note\n\nx|a\nx|b\n[END]\nx|c\n");
  ASSERT_EQ(unit_connect_keywords(kOpfUnit, name_ + ".opf", "OLD", "READ", "", "", ""), UnitError::None);
  EXPECT_TRUE(TOPF_READSETTINGS(kOpfUnit));
  EXPECT_EQ(topf_state().version, "1.0");
  EXPECT_EQ(topf_state().N, 365);
  EXPECT_EQ(topf_state().P, 30);
  EXPECT_DOUBLE_EQ(topf_state().R, 0.02);
  // The incomplete lines count; the comment, the blank line and the lines
  // after the next section do not.
  EXPECT_EQ(TOPF_COUNTRECORDS(kOpfUnit), 2);
  unit_disconnect(kOpfUnit);
  // A unit that cannot be read ends the settings at once: all stay 0.
  EXPECT_FALSE(TOPF_READSETTINGS(kOpfUnit));
  EXPECT_EQ(topf_state().N, 0);
  EXPECT_EQ(topf_state().P, 0);
  EXPECT_EQ(topf_state().R, 0.0);
  EXPECT_EQ(TOPF_COUNTRECORDS(kOpfUnit), 0);
}

}  // namespace
}  // namespace qx::test
