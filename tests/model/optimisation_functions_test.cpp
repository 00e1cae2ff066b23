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

}  // namespace
}  // namespace qx::test
