#include "app/probability_report.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "report_fixture.h"
#include "timeseries/date_arithmetic.h"

namespace qx {
namespace {

const std::string kPrbHeading =
    "      X-Wert;    Jahr;     Jan;     Feb;     Mar;     Apr;     Mai;     Jun;     Jul;     Aug;"
    "     Sep;     Okt;     Nov;     Dez";

// Daily dates from the given day on.
std::vector<DATE_VALUE> daily(int32_t year, int32_t month, int32_t day, size_t n) {
  std::vector<DATE_VALUE> d;
  for (size_t i = 0; i < n; ++i) d.push_back(DATE_JOIN(year, month, day, 0, 0) + 24.0 * static_cast<double>(i));
  return d;
}

// A table row: "+ " and the bound, then the thirteen share fields.
std::string prb_row(const std::string& bound, const std::vector<std::string>& shares) {
  std::string r = "+ " + std::string(10 - bound.size(), ' ') + bound;
  for (const std::string& s : shares) r += ";" + std::string(8 - s.size(), ' ') + s;
  return r;
}

// The thirteen fields: the period and January as given, the other months not simulated.
std::vector<std::string> january_only(const std::string& share) {
  std::vector<std::string> s = {share, share};
  for (int m = 2; m <= 12; ++m) s.push_back("********");
  return s;
}

class PrbTableTest : public test::ReportTest {
 protected:
  // Writes one table into a fresh file and returns its lines.
  std::vector<std::string> table(int32_t dtsec, bool monthstep, const std::array<int32_t, 12>& months,
                                 int64_t elapsed, const std::vector<DATE_VALUE>& dates,
                                 const std::vector<float>& values, std::string_view code) {
    EXPECT_TRUE(report_open(12, path_ + "T.PRB"));
    SYS_OUTPRB_TABLE(12, dtsec, monthstep, months, elapsed, static_cast<int32_t>(values.size()), dates,
                     values, code);
    unit_disconnect(12);
    return file_lines("T.PRB");
  }
};

TEST_F(PrbTableTest, ConstantSeriesFallsIntoTheLastClass) {
  std::array<int32_t, 12> months{};
  months[0] = 31 * 1440;
  months[1] = 28 * 1440;
  const std::vector<DATE_VALUE> dates = daily(1990, 1, 1, 59);
  const std::vector<float> values(59, 2.5f);
  const std::vector<std::string> lines = table(86400, false, months, 59 * 1440, dates, values, "QAB");
  ASSERT_EQ(lines.size(), 29u);
  EXPECT_EQ(lines[0], kPrbHeading);
  EXPECT_EQ(lines[0].size(), 129u);
  std::vector<std::string> zero = {"0.000", "0.000", "0.000"}, one = {"1.000", "1.000", "1.000"};
  for (int m = 3; m <= 12; ++m) {
    zero.push_back("********");
    one.push_back("********");
  }
  for (int g = 0; g <= 25; ++g) EXPECT_EQ(lines[1 + g], prb_row("2.500", zero)) << g;
  EXPECT_EQ(lines[27], prb_row("2.500", one));
  EXPECT_EQ(lines[28], "");
}

TEST_F(PrbTableTest, ShortSeriesCumulatesItsClasses) {
  // Minimum 1 and maximum 26: classes one unit wide.
  std::array<int32_t, 12> months{};
  months[0] = 6 * 1440;
  const std::vector<float> values = {1.0f, 2.5f, 7.0f, 26.0f, 13.5f, 4.0f};
  const std::vector<std::string> lines = table(86400, false, months, 6 * 1440, daily(1990, 1, 10, 6), values, "QAB");
  ASSERT_EQ(lines.size(), 29u);
  // Values below each upper bound: class 1 holds 1.0, 2 holds 2.5, 4 holds 4.0, ...
  const char* shares[27] = {"0.000", "0.167", "0.333", "0.333", "0.500", "0.500", "0.500", "0.667", "0.667",
                            "0.667", "0.667", "0.667", "0.667", "0.833", "0.833", "0.833", "0.833", "0.833",
                            "0.833", "0.833", "0.833", "0.833", "0.833", "0.833", "0.833", "0.833", "1.000"};
  for (int g = 0; g <= 26; ++g) {
    const std::string bound = std::to_string(g == 26 ? 26 : g + 1) + ".000";
    EXPECT_EQ(lines[1 + g], prb_row(bound, january_only(shares[g]))) << g;
  }
}

TEST_F(PrbTableTest, NegativeValuesMonthlyStepsAndVolumeBounds) {
  // Monthly steps: each value stands for its calendar month.
  std::array<int32_t, 12> months{};
  months[0] = 31 * 1440;
  months[1] = 28 * 1440;
  const std::vector<DATE_VALUE> dates = {DATE_JOIN(1990, 1, 1, 0, 0), DATE_JOIN(1990, 2, 1, 0, 0)};
  const std::vector<float> values = {-5.0f, -3.0f};
  PrbTable t;
  prb_table_compute(0, true, months, 59 * 1440, 2, dates, values, t);
  EXPECT_EQ(t.STAT_V[26][0], 59.0f * 1440.0f);
  EXPECT_EQ(t.STAT_V[26][1], 31.0f * 1440.0f);
  EXPECT_EQ(t.STAT_V[26][2], 28.0f * 1440.0f);
  EXPECT_EQ(t.share[25][0], 0.0f);
  EXPECT_EQ(t.share[26][0], 1.0f);

  const std::vector<std::string> lines = table(0, true, months, 59 * 1440, dates, values, "VOL");
  ASSERT_EQ(lines.size(), 29u);
  EXPECT_EQ(lines[1].substr(0, 12), "+       -5.0");
  EXPECT_EQ(lines[27].substr(0, 12), "+       -3.0");
  EXPECT_EQ(lines[27].substr(12, 27), ";   1.000;   1.000;   1.000");
}

TEST_F(PrbTableTest, CountsBeyondTheArraysAndARunWithoutTime) {
  std::array<int32_t, 12> months{};
  const std::vector<DATE_VALUE> dates = daily(1990, 3, 1, 2);
  const std::vector<float> values = {1.0f, 2.0f};
  PrbTable t;
  prb_table_compute(3600, false, months, 0, 1000, dates, values, t);
  EXPECT_EQ(t.STAT_V[26][0], 60.0f);  // only the two values that exist
  EXPECT_EQ(t.STAT_V[1][3], 60.0f);
  for (int g = 0; g < PRB_CLASSES; ++g)
    for (int c = 0; c < PRB_COLUMNS; ++c) EXPECT_EQ(t.share[g][c], -9999.999f);
  prb_table_compute(3600, false, months, 0, -4, dates, values, t);
  EXPECT_EQ(t.STAT_V[26][0], 0.0f);
}

}  // namespace
}  // namespace qx
