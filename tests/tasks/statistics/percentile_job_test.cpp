// The PERCENTILE job: levels from a row section or a plain count, month
// columns, the result file, and READ's refusals.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/missing_values.h"
#include "statistics_fixture.h"
#include "tasks/statistics/percentile_job.h"

namespace qx::test {
namespace {

class PercentileJobTest : public StatisticsTest {
 protected:
  bool run(const std::vector<float>& values, const std::vector<std::string>& section, DATE_VALUE start = 0.0) {
    if (start == 0.0) start = DATE_JOIN(2001, 1, 1, 0, 0, 0);
    const std::string input = write_series("in.bin", values, start);
    if (!allocate({{"P", "PERCENTILE"}}, section)) return false;
    entries();
    return process(1, input, out());
  }
  std::string out() const { return dir_.file("perc.txt"); }
  PercentileJob& job() { return *TPERC_FIND(1); }
};

std::vector<float> one_to_ten() { return {3, 1, 2, 10, 9, 4, 5, 8, 6, 7}; }

TEST_F(PercentileJobTest, LevelsOverTheWholeSeries) {
  ASSERT_TRUE(run(one_to_ten(), {"[P]", "Input=%1", "Output=%2", "Key=Pegel", "Percentiles={L}", "Month=0", "[L]",
                                 "Count=4", "* levels", "0.5", "", "# the upper decile", "0.9", "0", "1.0"}));
  // h = 9p: 0.5 -> x5 + 0.5 (x6 - x5) = 5.5; 0.9 -> x9 + 0.1 (x10 - x9) = 9.1.
  std::vector<std::string> expected = matrix_header("PERCENTILE", "Pegel", 4, 2, "STRING", "STRING");
  expected.insert(expected.end(), {"             Key\t Perc\t\t         0", " Pegel          \t 0.50\t\t     5.500",
                                   " Pegel          \t 0.90\t\t     9.100", " Pegel          \t 0.00\t\t -9999.000",
                                   " Pegel          \t 1.00\t\t -9999.000"});
  EXPECT_EQ(lines_of(out()), expected);
  EXPECT_EQ(entries(), (std::vector<LogEntry>{{"PROGRESS", " - ---PERCENTILE;P"}}));
  EXPECT_EQ(job().month_count, 1);
}

TEST_F(PercentileJobTest, APlainCountGivesLevelsOfZero) {
  ASSERT_TRUE(run(one_to_ten(), {"[P]", "Input=%1", "Output=%2", "Key=K", "Percentiles=3", "Month=0"}));
  const std::vector<std::string> lines = lines_of(out());
  ASSERT_EQ(lines.size(), 21u);
  for (size_t i = 18; i < 21; ++i) EXPECT_EQ(lines[i], " K              \t 0.00\t\t -9999.000");
}

TEST_F(PercentileJobTest, MonthColumnsAndAMonthWithoutValues) {
  // Daily values from 1 January to 28 February: January 1..31, February 101..128.
  std::vector<float> v;
  for (int d = 1; d <= 31; ++d) v.push_back(static_cast<float>(d));
  for (int d = 1; d <= 28; ++d) v.push_back(static_cast<float>(100 + d));
  ASSERT_TRUE(run(v, {"[P]", "Input=%1", "Output=%2", "Key=K", "Percentiles={L}", "Month={M}", "[L]", "Count=2",
                      "0.5", "2", "[M]", "Count=3", "1", "2", "7"}));
  // January: h = 30 * 0.5 = 15 -> x16 = 16; February: h = 13.5 -> 114.5;
  // July has no value: missing (the level 2 lies outside and stays -9999.0).
  const std::vector<std::string> lines = lines_of(out());
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[8], "CountCol=         4");
  EXPECT_EQ(lines[17], "             Key\t Perc\t\t         1\t         2\t         7");
  EXPECT_EQ(lines[18], " K              \t 0.50\t\t    16.000\t   114.500\t -9999.999");
  EXPECT_EQ(lines[19], " K              \t 2.00\t\t -9999.000\t -9999.000\t -9999.000");
  EXPECT_TRUE(errors().empty());
}

TEST_F(PercentileJobTest, AllMissingGivesMissingLevels) {
  ASSERT_TRUE(run({MISSING_VALUE, MISSING_VALUE}, {"[P]", "Input=%1", "Output=%2", "Key=K", "Percentiles={L}",
                                                   "Month=-2", "[L]", "Count=1", "0.5"}));
  const std::vector<std::string> lines = lines_of(out());
  ASSERT_EQ(lines.size(), 19u);
  EXPECT_EQ(lines[17], "             Key\t Perc\t\t         0");
  EXPECT_EQ(lines[18], " K              \t 0.50\t\t -9999.999");
}

TEST_F(PercentileJobTest, PercentilesBeyondSinglePrecisionRefuseTheSeries) {
  // h = 0.5: x1 + 0.5 (x2 - x1), where x2 - x1 = 6e38 has no single value.
  EXPECT_FALSE(run({3e38f, -3e38f}, {"[P]", "Input=%1", "Output=%2", "Key=K", "Percentiles={L}", "Month=0", "[L]",
                                     "Count=1", "0.5"}));
  EXPECT_EQ(errors(), std::vector<std::string>{"The percentiles of the values of \"" + dir_.file("in.bin") +
                                               "\" exceed the range of single-precision numbers: its values are too "
                                               "large {TPERC_PROCESS}!"});
  EXPECT_FALSE(std::filesystem::exists(out()));
}

TEST_F(PercentileJobTest, ReadRefusals) {
  struct Case {
    std::vector<std::string> keys;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"Input=in.bin", "Output=%2"}, "S:Attribute {Input} is not set as variable!"},
      {{"Input=%1", "Output="}, "S:Attribute {Output} not set as variable!"},
      {{"Input=%1", "Output=%2", "Percentiles={L}", "Month=0"}, "S:\"Percentiles\" is too large! Maximum possible:   50"},
      {{"Input=%1", "Output=%2", "Percentiles=51"}, "S:\"Percentiles\" is too large! Maximum possible:   50"},
      {{"Input=%1", "Output=%2", "Percentiles=drei"}, "Wrong format at \"Percentiles"},
      {{"Input=%1", "Output=%2"}, "S:Attribute \"Percentiles\" not set!"},
      {{"Input=%1", "Output=%2", "Percentiles=%3"}, "S:Attribute \"Percentiles\" not possible as variable!"},
      {{"Input=%1", "Output=%2", "Percentiles=1", "Month=13"}, "S:\"Month\" is too large! Maximum possible:   12"},
      {{"Input=%1", "Output=%2", "Percentiles=1", "Month={B}"}, "B: Error while reading Percentiles!"},
      {{"Input=%1", "Output=%2", "Percentiles={C}"}, "C: Error while reading Percentiles!"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = {"[S]"};
    lines.insert(lines.end(), c.keys.begin(), c.keys.end());
    std::vector<std::string> rows = {"[L]", "Count=51", "[B]", "Count=2", "1", "13", "[C]", "Count=2", "0.5"};
    lines.insert(lines.end(), rows.begin(), rows.end());
    const std::string tpl = open_template(lines);
    ASSERT_TRUE(TPERC_INI(1));
    ASSERT_EQ(TPERC_CREATE(), 1);
    entries();
    EXPECT_FALSE(TPERC_READ(1, "S", kTemplateUnit, tpl)) << c.error;
    const std::vector<std::string> e = errors();
    ASSERT_FALSE(e.empty()) << c.error;
    EXPECT_EQ(e.back(), c.error);
  }
}

}  // namespace
}  // namespace qx::test
