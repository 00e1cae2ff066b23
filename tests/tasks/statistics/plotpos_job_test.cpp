// The PLOTPOS job: return periods from row sections or StartTn lines, the
// nine formulas' rows, the formula texts and the function block.
#include <gtest/gtest.h>

#include "core/missing_values.h"
#include "statistics_fixture.h"
#include "tasks/statistics/plotpos_job.h"

namespace qx::test {
namespace {

class PlotposJobTest : public StatisticsTest {
 protected:
  bool run(const std::vector<float>& values, const std::vector<std::string>& section) {
    const std::string input = write_series("in.bin", values, DATE_JOIN(2001, 1, 1, 0, 0, 0));
    if (!allocate({{"P", "PLOTPOS"}}, section)) return false;
    entries();
    return process(1, input, out());
  }
  std::string out() const { return dir_.file("plotpos.txt"); }
  PlotposJob& job() { return *TPLOTPOS_FIND(1); }
};

std::vector<float> one_to_nine() { return {9, 1, 8, 2, 7, 3, 6, 4, 5}; }

TEST_F(PlotposJobTest, NineValuesNineYears) {
  ASSERT_TRUE(run(one_to_nine(), {"[P]", "Input=%1", "Output=%2", "Key=K", "CountYears=9", "WriteFunctions=0",
                                  "Tn=2", "StartTn=", "4.5", "12"}));
  // Weibull: T(i) = (9/9) / (1 - i/10) = 10 / (10 - i); T(7) = 3.33,
  // T(8) = 5 > 4.5, so 4.5 years give the value 8; no T exceeds 12 (T(9) = 10).
  const std::vector<std::string> lines = lines_of(out());
  ASSERT_EQ(lines.size(), 38u);
  std::vector<std::string> head = matrix_header("PLOTPOS", "K", 9, 2, "STRING", "SNGL");
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 17), head);
  EXPECT_EQ(lines[17], "              Tn\t     4.500\t    12.000");
  EXPECT_EQ(lines[18], "      California\t     8.000\t -9999.999");
  EXPECT_EQ(lines[20], "         Weibull\t     8.000\t -9999.999");
  EXPECT_EQ(lines[26], "           Beard\t     9.000\t -9999.999");
  EXPECT_EQ(lines[27], "");
  EXPECT_EQ(lines[28], "#Formel:");
  const std::vector<std::string> formulas = {"# i/(N+1)",          "# (i-0.5)/N",        "# i/(N+1)",
                                             "# (i-0.3)/(N+0.4)",  "# (i-0.375)/(N+0.25)", "# (3*i-1)/(3*N+1)",
                                             "# (i-0.44)/(N+0.12)", "# (i-0.999)/N",      "# (i-0.999)/(N+1)"};
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 29, lines.end()), formulas);
  EXPECT_TRUE(errors().empty());
}

TEST_F(PlotposJobTest, TooFewValuesForTheYearsGiveMissingResults) {
  ASSERT_TRUE(run({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {"[P]", "Input=%1", "Output=%2", "Key=K", "CountYears=30",
                                                     "WriteFunctions=1", "Tn={T}", "[T]", "Count=2", "2", "5"}));
  const std::vector<std::string> lines = lines_of(out());
  for (size_t i = 18; i < 27; ++i) EXPECT_EQ(lines[i].substr(16), "\t -9999.999\t -9999.999") << i;
  // The function block lists the values unsorted with return periods of 0.
  ASSERT_GT(lines.size(), 51u);
  EXPECT_EQ(lines[38], "");
  EXPECT_EQ(lines[39], " [Input]");
  EXPECT_EQ(lines[40], "InputData=California i/(N+1)");
  EXPECT_EQ(lines[41], "# lfdNr\tTn\tWert");
  EXPECT_EQ(lines[42], "          1\t   0.00000\t          1.000");
}

TEST_F(PlotposJobTest, TheFunctionBlockAndMissingValuesLeftOut) {
  // Missing values take no rank: N = 4 and, without CountYears, Y = 4.
  ASSERT_TRUE(run({4, MISSING_VALUE, 2, 1, 3}, {"[P]", "Input=%1", "Output=%2", "Key=K", "CountYears=",
                                                  "WriteFunctions=1", "Tn=1", "StartTn=x", "", "1.5"}));
  const std::vector<std::string> lines = lines_of(out());
  // Weibull: T(i) = 1 / (1 - i/5): 1.25, 1.667, 2.5, 5; the first above 1.5 is rank 2.
  EXPECT_EQ(lines[20], "         Weibull\t     2.000");
  // Block 3 (Weibull) starts after two blocks of 2 + 4 lines.
  const size_t b = 40 + 2 * 6;
  EXPECT_EQ(lines[b], "InputData=Weibull i/(N+1)");
  EXPECT_EQ(lines[b + 1], "# lfdNr\tTn\tWert");
  EXPECT_EQ(lines[b + 2], "          1\t   1.25000\t          1.000");
  EXPECT_EQ(lines[b + 5], "          4\t   5.00000\t          4.000");
  EXPECT_EQ(lines.size(), 40u + 9 * 6);
}

TEST_F(PlotposJobTest, WithoutReturnPeriodsTheFileHoldsNamesOnly) {
  ASSERT_TRUE(run(one_to_nine(), {"[P]", "Input=%1", "Output=%2", "Key=K", "CountYears=9", "WriteFunctions=0",
                                  "Tn=0"}));
  const std::vector<std::string> lines = lines_of(out());
  EXPECT_EQ(lines[17], "              Tn");
  EXPECT_EQ(lines[18], "      California");
}

TEST_F(PlotposJobTest, EveryRunStartsFromMissingResults) {
  const std::string big = write_series("big.bin", one_to_nine(), DATE_JOIN(2001, 1, 1, 0, 0, 0));
  const std::string single = write_series("one.bin", {5}, DATE_JOIN(2001, 1, 1, 0, 0, 0));
  ASSERT_TRUE(allocate({{"P", "PLOTPOS"}}, {"[P]", "Input=%1", "Output=%2", "Key=K", "CountYears=9",
                                            "WriteFunctions=0", "Tn=1", "StartTn=", "4.5"}));
  ASSERT_TRUE(process(1, big, out()));
  EXPECT_EQ(lines_of(out())[20], "         Weibull\t     8.000");
  ASSERT_TRUE(process(1, single, out(), 2));
  EXPECT_EQ(lines_of(out())[20], "         Weibull\t -9999.999");
}

TEST_F(PlotposJobTest, ReadRefusals) {
  struct Case {
    std::vector<std::string> keys;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"Input=%1", "Output=%2", "WriteFunctions=TRUE"}, "Falsches Format bei \"WriteFunctions"},
      {{"Input=%1", "Output=%2", "CountYears=viele"}, "Falsches Format bei \"CountYears"},
      {{"Input=%1", "Output=%2", "Tn={L}"}, "S:Attribut \"Tn\" Anzahl zu hoch! Erlaubt sind maximal:   50"},
      {{"Input=%1", "Output=%2", "Tn=51"}, "S:Attribut \"Tn\" Anzahl zu hoch! Erlaubt sind maximal:   50"},
      {{"Input=%1", "Output=%2", "Tn=2"}, "Fehler beim Lesen der Tn-Zeilen"},
      {{"Input=%1", "Output=%2", "Tn=2", "StartTn=", "5", "# Kommentar", "10"}, "Fehler beim Lesen der Tn-Zeilen"},
      {{"Input=%1", "Output=%2", "Tn=%3"}, "S:Attribut \"Tn\" darf nicht als Variable gesetzt sein!"},
      {{"Input=%1", "Output=%2"}, "S:Attribut \"Tn\" ist nicht gesetzt!"},
      {{"Input=%1", "Output=%2", "Tn={B}"}, "B: Fehler beim Lesen der Tn-Zeilen!"},
      {{"Input=%1", "Output=in.txt"}, "S:Attribut \"Output\" ist nicht als Variable gesetzt!"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = {"[S]"};
    lines.insert(lines.end(), c.keys.begin(), c.keys.end());
    const std::vector<std::string> rows = {"[L]", "Count=51", "[B]", "Count=2", "2", "zehn"};
    lines.insert(lines.end(), rows.begin(), rows.end());
    const std::string tpl = open_template(lines);
    ASSERT_TRUE(TPLOTPOS_INI(1));
    ASSERT_EQ(TPLOTPOS_CREATE(), 1);
    entries();
    EXPECT_FALSE(TPLOTPOS_READ(1, "S", kTemplateUnit, tpl)) << c.error;
    const std::vector<std::string> e = errors();
    ASSERT_FALSE(e.empty()) << c.error;
    EXPECT_EQ(e.back(), c.error);
  }
}

TEST_F(PlotposJobTest, TwoJobsReadTheirOwnRows) {
  const std::string tpl = open_template({"[A]", "Input=%1", "Output=%2", "Key=K", "CountYears=1", "WriteFunctions=0",
                                         "Tn={R}", "[B]", "Input=%1", "Output=%2", "Key=K", "CountYears=1",
                                         "WriteFunctions=0", "Tn=3", "StartTn=", "20", "", "50", "100", "[R]",
                                         "Count=3", "*", "2", "#", "10", "100"});
  ASSERT_TRUE(TPLOTPOS_INI(2));
  TPLOTPOS_CREATE();
  TPLOTPOS_CREATE();
  ASSERT_TRUE(TPLOTPOS_READ(1, "A", kTemplateUnit, tpl));
  ASSERT_TRUE(TPLOTPOS_READ(2, "B", kTemplateUnit, tpl));
  const PlotposJob& a = *TPLOTPOS_FIND(1);
  const PlotposJob& b = *TPLOTPOS_FIND(2);
  EXPECT_EQ(a.tn_count, 3);
  EXPECT_EQ(std::vector<float>(a.R4TN, a.R4TN + 3), (std::vector<float>{2, 10, 100}));
  EXPECT_EQ(b.tn_count, 3);
  EXPECT_EQ(std::vector<float>(b.R4TN, b.R4TN + 3), (std::vector<float>{20, 50, 100}));
  EXPECT_TRUE(errors().empty());
}

}  // namespace
}  // namespace qx::test
