// The MOMENT job through the dispatchers: its attributes, the selection of the
// values, the nine moments and the result file.
#include <gtest/gtest.h>

#include <cmath>

#include "core/cp1252.h"
#include "core/missing_values.h"
#include "statistics_fixture.h"
#include "tasks/statistics/moment_job.h"

namespace qx::test {
namespace {

class MomentJobTest : public StatisticsTest {
 protected:
  // One MOMENT job of the section's further lines, run once on the values.
  bool run(const std::vector<float>& values, const std::vector<std::string>& keys, DATE_VALUE start = 0.0) {
    if (start == 0.0) start = DATE_JOIN(2001, 1, 1, 0, 0, 0);
    input_ = write_series("in.bin", values, start);
    std::vector<std::string> section = {"[M]", "Input=%1", "Output=%2", "Key=K"};
    section.insert(section.end(), keys.begin(), keys.end());
    if (!allocate({{"M", "MOMENT"}}, section)) return false;
    entries();
    return process(1, input_, out());
  }
  std::string out() const { return dir_.file("moment.txt"); }
  MomentJob& job() { return *TMOM_FIND(1); }
  // The value column of the result file's nine rows.
  std::vector<std::string> values_written() {
    std::vector<std::string> v;
    const std::vector<std::string> lines = lines_of(out());
    for (size_t i = 18; i < lines.size(); ++i) v.push_back(lines[i].substr(lines[i].rfind('\t') + 1));
    return v;
  }
  std::string input_;
};

std::string f25(const char* v) { return std::string(25 - std::string(v).size(), ' ') + v; }

TEST_F(MomentJobTest, FourValuesGiveTheFileOfNineRows) {
  ASSERT_TRUE(run({1, 2, 3, 4}, {"ValueMode=", "TimeMode=ALL", "Threshold1=0", "Threshold2=0", "Log=0"}));
  std::vector<std::string> expected = matrix_header("MOMENT", "K", 9, 2, "STRING", "STRING");
  // Mean 10/4; s = sqrt((30 - 100/4)/3) = 1.29099; s/mean = 0.51640; the
  // skewness of a symmetric sample is 0.
  expected.insert(expected.end(), {" Attribut\tID\tWert", "     Mittel\t    1\t" + f25("2.500"),
                                   "     StdAbw\t    2\t" + f25("1.291"), "      Summe\t    3\t" + f25("10.000"),
                                   "    Varianz\t    4\t" + f25("1.667"), "   VarKoeff\t    5\t" + f25("0.516"),
                                   "    Schiefe\t    6\t" + f25("0.000"), "        Min\t    7\t" + f25("1.000"),
                                   "        Max\t    8\t" + f25("4.000"), "     Anzahl\t    9\t" + f25("4.000")});
  EXPECT_EQ(lines_of(out()), expected);
  EXPECT_EQ(entries(), (std::vector<LogEntry>{{"PROGRESS", " - ---MOMENT;M"}}));
}

TEST_F(MomentJobTest, TheComparisonSelectsTheValues) {
  struct Case {
    std::string mode;
    std::string t1;
    std::string t2;
    std::vector<float> values;
    int32_t count;
  };
  const std::vector<Case> cases = {
      {"<>", "2.0", "4.0", {1.9999f, 2.0f, 3.0f, 4.0f, 4.0001f}, 3},
      {"<=", "5.0", "0", {4.0f, 5.0f, 6.0f}, 2},
      {"<", "5.0", "0", {4.0f, 5.0f, 6.0f}, 1},
      {">=", "5.0", "0", {4.0f, 5.0f, 6.0f}, 2},
      {">", "5.0", "0", {4.0f, 5.0f, 6.0f}, 1},
      {"==", "5.0", "0", {4.0f, 5.0f, 6.0f}, 3},
  };
  for (const Case& c : cases) {
    fresh_job();
    SetUp();
    ASSERT_TRUE(run(c.values, {"ValueMode=" + c.mode, "TimeMode=ALL", "Threshold1=" + c.t1,
                               "Threshold2=" + c.t2, "Log=0"}))
        << c.mode;
    EXPECT_EQ(job().count, c.count) << c.mode;
    EXPECT_TRUE(errors().empty()) << c.mode;
  }
}

TEST_F(MomentJobTest, TooFewValuesLeaveTheSpreadMissing) {
  const std::string m = "-9999.999";
  for (const std::vector<float>& values : {std::vector<float>{7.0f}, std::vector<float>{2.0f, 2.0f}}) {
    fresh_job();
    SetUp();
    ASSERT_TRUE(run(values, {"ValueMode=", "TimeMode=ALL", "Threshold1=0", "Threshold2=0", "Log=0"}));
    const std::vector<std::string> v = values_written();
    ASSERT_EQ(v.size(), 9u);
    EXPECT_NE(v[0].find(values[0] == 7.0f ? "7.000" : "2.000"), std::string::npos);
    for (size_t row : {1u, 3u, 4u, 5u}) EXPECT_EQ(v[row], f25(m.c_str())) << row;
  }
}

TEST_F(MomentJobTest, NoValuePassingWritesMissingMomentsAndCountZero) {
  ASSERT_TRUE(run({1, 2, 3}, {"ValueMode=>", "TimeMode=ALL", "Threshold1=10", "Threshold2=0", "Log=0"}));
  const std::vector<std::string> v = values_written();
  ASSERT_EQ(v.size(), 9u);
  for (size_t row = 0; row < 8; ++row) EXPECT_EQ(v[row], f25("-9999.999")) << row;
  EXPECT_EQ(v[8], f25("0.000"));
}

TEST_F(MomentJobTest, AllMissingFailsWithoutAFile) {
  EXPECT_FALSE(run({MISSING_VALUE, MISSING_VALUE}, {"TimeMode=ALL", "Threshold1=0", "Threshold2=0", "Log=0"}));
  EXPECT_EQ(errors(), std::vector<std::string>{"Fehler beim Berechnen der Momente! Fehlernr -304"});
  EXPECT_TRUE(TempDir::read(out()).empty());
}

TEST_F(MomentJobTest, AnUnknownTimeModeFailsAtProcess) {
  EXPECT_FALSE(run({1, 2}, {"ValueMode=", "TimeMode=XYZ", "Threshold1=0", "Threshold2=0", "Log=0"}));
  EXPECT_EQ(errors(), std::vector<std::string>{utf8_to_cp1252("Input für \"TimeMode\" unbekannt! {TMOM_PROCESS}")});
}

TEST_F(MomentJobTest, PeriodAndLogarithmsSelectAndTransform) {
  // One daily year from 1 January: May to October hold 184 days.
  std::vector<float> year(365);
  for (size_t i = 0; i < year.size(); ++i) year[i] = static_cast<float>(i % 7) - 1.0f;  // -1 .. 5
  ASSERT_TRUE(run(year, {"ValueMode=", "TimeMode=SOM", "Threshold1=0", "Threshold2=0", "Log=0"}));
  EXPECT_EQ(job().count, 184);
  // With Log the values -1 and 0 drop out: 5 of every 7 days stay, and the
  // largest is ln 5.
  fresh_job();
  SetUp();
  ASSERT_TRUE(run({-1, 0, 1, 2, 5}, {"ValueMode=", "TimeMode=ALL", "Threshold1=0", "Threshold2=0", "Log=1"}));
  EXPECT_EQ(job().count, 3);
  EXPECT_NEAR(job().maximum, std::log(5.0), 1e-6);
  EXPECT_NEAR(job().minimum, 0.0, 1e-12);
}

TEST_F(MomentJobTest, AFiftyValueSampleMatchesAnExactCalculation) {
  std::vector<float> x;
  for (int i = 1; i <= 50; ++i) x.push_back(static_cast<float>((i * 37) % 53) + static_cast<float>(i % 4) * 0.25f);
  ASSERT_TRUE(run(x, {"ValueMode=", "TimeMode=ALL", "Threshold1=0", "Threshold2=0", "Log=0"}));
  // Exact rational arithmetic on the 50 values (sum, mean, the sample
  // variance with k - 1, k·Σ(x − x̄)³ / ((k − 1)(k − 2) s³)).
  const MomentJob& j = job();
  EXPECT_EQ(j.count, 50);
  EXPECT_NEAR(j.sum, 1348.75, 1348.75 * 1e-9);
  EXPECT_NEAR(j.mean, 26.975, 26.975 * 1e-9);
  EXPECT_NEAR(j.std, 15.3432038069376, 15.3432038069376 * 1e-9);
  EXPECT_NEAR(j.variance, 235.4139030612245, 235.4139030612245 * 1e-9);
  EXPECT_NEAR(j.cv, 0.5687934682831363, 0.5687934682831363 * 1e-9);
  EXPECT_NEAR(j.skew, -0.008164828843030783, 0.008164828843030783 * 1e-6);
  EXPECT_EQ(j.minimum, 1.75);
  EXPECT_EQ(j.maximum, 52.5);
}

TEST_F(MomentJobTest, ReadWarnsForMissingAttributesAndFailsOnBadOnes) {
  const std::string tpl = open_template({"[M]", "Input=%1", "Output=%2", "[N]", "Input=in.bin", "Output=%2",
                                         "[T]", "Input=%1", "Output=%2", "Threshold1=abc", "[L]", "Input=%1",
                                         "Output=%2", "Log=ja"});
  ASSERT_TRUE(TMOM_INI(4));
  for (int i = 0; i < 4; ++i) TMOM_CREATE();
  entries();
  EXPECT_TRUE(TMOM_READ(1, "M", kTemplateUnit, tpl));
  EXPECT_EQ(entries(),
            (std::vector<LogEntry>{
                {"PROGRESS", " - ---{TMOM_READ}"},
                {"WARNING", "M:Attribut \"Key\" ist nicht angegeben."},
                {"WARNING", "M:Attribut \"ValueMode\" ist nicht angegeben. Wird auf (\" \"=alle Werte) gesetzt!"},
                {"WARNING", "M:Attribut \"TimeMode\" ist nicht gesetzt! Wird gesetzt auf: \"HYO\""},
                {"WARNING", "M:Attribut \"Threshold1\" ist nicht angegeben. Wert wird auf 0.0 gesetzt!"},
                {"WARNING", "M:Attribut \"Threshold2\" ist nicht angegeben. Wert wird auf 0.0 gesetzt!"},
                {"WARNING", "M:Attribut \"Log\" ist nicht angegeben. Wird auf 0=FALSE\" gesetzt!"},
            }));
  EXPECT_EQ(TMOM_FIND(1)->TimeMode.view(), "HYO");
  EXPECT_EQ(TMOM_FIND(1)->input_var, 1);
  EXPECT_FALSE(TMOM_READ(2, "N", kTemplateUnit, tpl));
  EXPECT_FALSE(TMOM_READ(3, "T", kTemplateUnit, tpl));
  EXPECT_FALSE(TMOM_READ(4, "L", kTemplateUnit, tpl));
  EXPECT_EQ(errors(), (std::vector<std::string>{"N:Attribut \"Input\" ist nicht als Variable gesetzt!",
                                                "Falsches Format bei \"Threshold1", "Falsches Format bei \"Log"}));
}

TEST_F(MomentJobTest, VariablesGiveTheirValuesAndABlankOutputATemporaryName) {
  input_ = write_series("in.bin", {1, 2, 3, 4, 5}, DATE_JOIN(2001, 1, 1, 0, 0, 0));
  ASSERT_TRUE(allocate({{"M", "MOMENT"}}, {"[M]", "Input=%1", "Output=%2", "Key=%3", "ValueMode=%4",
                                           "TimeMode=ALL", "Threshold1=3", "Threshold2=0", "Log=0"}));
  TVARIA_LET_STRING(3, "Pegel A");
  TVARIA_LET_STRING(4, ">=");
  ASSERT_TRUE(process(1, input_, ""));
  EXPECT_EQ(job().count, 3);
  EXPECT_EQ(TVARIA_GET_STRING(2).view(), "%2taskstatOut.tmp$");
  const std::vector<std::string> lines = lines_of("%2taskstatOut.tmp$");
  std::remove("%2taskstatOut.tmp$");
  ASSERT_GT(lines.size(), 5u);
  EXPECT_EQ(lines[4], "Key=Pegel A");
  // A blank input fails the element.
  EXPECT_FALSE(process(1, "", out()));
  EXPECT_EQ(errors(), std::vector<std::string>{utf8_to_cp1252("Input für Variable \"%1\" nicht gesetzt! {TMOM_PROCESS}")});
  terminate();
}

}  // namespace
}  // namespace qx::test
