#include "app/probability_report.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "report_fixture.h"
#include "timeseries/date_arithmetic.h"

namespace qx {
namespace {

// Twelve characters for the bound, then thirteen times a semicolon and eight characters: 12 + 13 *
// 9 = 129, the same grid that prb_row builds.
const std::string kPrbHeading =
    "      X-Wert;    Jahr;     Jan;     Feb;     Mar;     Apr;     Mai;     Jun;     Jul;     Aug;"
    "     Sep;     Okt;     Nov;     Dez";

// Daily dates from the given day on.
std::vector<DATE_VALUE> daily(int32_t year, int32_t month, int32_t day, size_t n) {
  // Dates count in hours, so a day is a step of 24.0.
  std::vector<DATE_VALUE> d;
  for (size_t i = 0; i < n; ++i) d.push_back(DATE_JOIN(year, month, day, 0, 0) + 24.0 * static_cast<double>(i));
  return d;
}

// A table row: "+ " and the bound, then the thirteen share fields.
std::string prb_row(const std::string& bound, const std::vector<std::string>& shares) {
  // The bound may have at most 10 characters and a share at most 8. A longer one would make the
  // unsigned subtraction wrap and the string constructor throw.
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
    // The unit has to be connected before the table is written and disconnected before the file is
    // read back.
    EXPECT_TRUE(report_open(12, path_ + "T.PRB"));
    SYS_OUTPRB_TABLE(12, dtsec, monthstep, months, elapsed, static_cast<int32_t>(values.size()), dates,
                     values, code);
    unit_disconnect(12);
    return file_lines("T.PRB");
  }
};

// With minimum equal to maximum the classes have no width and every bound is 2.500. No value lies
// strictly below a bound, so rows 0 to 25 stay at zero and the last row takes all 59 days.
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
  // Months with zero minutes in the month table print as asterisks, not as a share of 0.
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
  // January's minutes equal the elapsed minutes, so the period and January shares agree and
  // january_only can use one figure for both.
  months[0] = 6 * 1440;
  const std::vector<float> values = {1.0f, 2.5f, 7.0f, 26.0f, 13.5f, 4.0f};
  const std::vector<std::string> lines = table(86400, false, months, 6 * 1440, daily(1990, 1, 10, 6), values, "QAB");
  ASSERT_EQ(lines.size(), 29u);
  // Values below each upper bound: class 1 holds 1.0, 2 holds 2.5, 4 holds 4.0, ...
  const char* shares[27] = {"0.000", "0.167", "0.333", "0.333", "0.500", "0.500", "0.500", "0.667", "0.667",
                            "0.667", "0.667", "0.667", "0.667", "0.833", "0.833", "0.833", "0.833", "0.833",
                            "0.833", "0.833", "0.833", "0.833", "0.833", "0.833", "0.833", "0.833", "1.000"};
  for (int g = 0; g <= 26; ++g) {
    // The range 1 to 26 is split into 25 steps of 1, so row g has the bound g + 1, and rows 25 and
    // 26 share the bound 26. Row 25 counts what is strictly below 26, 5 of 6 values or 0.833; the
    // maximum itself joins only in row 26.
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
  // The step length is 0 here because the weights come from the month table: 31 * 1440 minutes for
  // the first value, 28 * 1440 for the second, and their sum in column 0.
  prb_table_compute(0, true, months, 59 * 1440, 2, dates, values, t);
  EXPECT_EQ(t.STAT_V[26][0], 59.0f * 1440.0f);
  EXPECT_EQ(t.STAT_V[26][1], 31.0f * 1440.0f);
  EXPECT_EQ(t.STAT_V[26][2], 28.0f * 1440.0f);
  EXPECT_EQ(t.share[25][0], 0.0f);
  EXPECT_EQ(t.share[26][0], 1.0f);

  // The code VOL gives bounds with one decimal, where QAB gives three.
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
  // The count of 1000 exceeds the two dates and values supplied. Each value weighs 3600 s, or 60
  // minutes, and STAT_V is kept per class, not cumulated: 1.0 lies in class 1 and 2.0 in class 26,
  // both in March, column 3.
  prb_table_compute(3600, false, months, 0, 1000, dates, values, t);
  EXPECT_EQ(t.STAT_V[26][0], 60.0f);  // only the two values that exist
  EXPECT_EQ(t.STAT_V[1][3], 60.0f);
  // With no elapsed time there is nothing to divide by, so each share holds the marker -9999.999.
  for (int g = 0; g < PRB_CLASSES; ++g)
    for (int c = 0; c < PRB_COLUMNS; ++c) EXPECT_EQ(t.share[g][c], -9999.999f);
  // A negative count is treated as no values. The same table is passed again, so the zero also
  // shows that the earlier sums are cleared.
  prb_table_compute(3600, false, months, 0, -4, dates, values, t);
  EXPECT_EQ(t.STAT_V[26][0], 0.0f);
}

}  // namespace
}  // namespace qx

namespace qx {
namespace {

// The main result series of a half-year run as the reader would deliver it.
struct FakeSeries {
  std::vector<DATE_VALUE> dates;
  std::vector<std::vector<float>> columns;  // by key, in the order asked for
  int calls = 0;
  std::vector<std::string> keys_asked;
  int32_t start_year = 0, end_month = 0;
};
FakeSeries g_series;

class ProbabilityReport : public test::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    g_series = FakeSeries{};
    SYSCONT& s = sys();
    s.SIMBEGINN = "19900101 00:00:00";
    s.SIMENDE = "19900630 00:00:00";
    s.OUT_PRB = s.IsBIL = s.IsWEL = true;
    s.DTSEC = 86400;
    const int days[6] = {31, 28, 31, 30, 31, 30};
    // Minutes simulated per month. They add up to the 181 * 1440 elapsed minutes, which lets both
    // the monthly and the period shares reach 1.000.
    for (int m = 0; m < 6; ++m) s.MONTHTAB[m] = days[m] * 1440;
    s.ELAPSEDMIN = 181 * 1440;
    // Of the three elements only T001 has both flags set, and only its two series are expected in
    // the report, though the result file also lists series of S002 and B003.
    network({{"T001", true, true}, {"S002", false, true}, {"B003", true, false}});
    g_series.dates = daily(1990, 1, 1, 181);
    std::vector<float> constant(181, 2.5f), volume;
    for (int d = 0; d < 181; ++d) {
      // A storage that fills in spring and is drawn down in early summer.
      const float v = d < 100 ? 4000.0f + 55.5f * static_cast<float>(d) : 9500.0f - 90.25f * static_cast<float>(d - 100);
      volume.push_back(v);
    }
    // Matched to the requested keys by position, not by name, so the order must follow the keys:
    // outflow first, then volume.
    g_series.columns = {constant, volume, std::vector<float>(181, 1.0f)};

    PRB_SOURCES src;
    src.CWEL_ALLOC = [] {
      return std::vector<FixedText<15>>{"Talsp. T001_QAB", "Talsp. T001_VOL", "Strng. S002_QAB", "Becken B003_VOL"};
    };
    src.WEL_READSERIES_RANGE = [](int32_t, std::string_view name, int32_t y1, int32_t, int32_t, int32_t, int32_t,
                                  int32_t, int32_t, int32_t m2, int32_t, int32_t, int32_t, int32_t, int32_t& first,
                                  int32_t& last) {
      EXPECT_NE(name.find("Sys.WEL"), std::string_view::npos);
      g_series.start_year = y1;
      g_series.end_month = m2;
      first = 1;
      last = 181;
      return 181;
    };
    src.read_columns = [](int32_t unit, std::string_view, std::span<const std::string> keys, int32_t, int32_t,
                          int32_t n, std::span<DATE_VALUE> dates, std::span<float> values) {
      EXPECT_EQ(unit, PRB_WEL_UNIT);
      ++g_series.calls;
      g_series.keys_asked.assign(keys.begin(), keys.end());
      for (int32_t i = 0; i < n; ++i) dates[static_cast<size_t>(i)] = g_series.dates[static_cast<size_t>(i)];
      // Values are laid out key by key: all n values of the first key, then all n of the next.
      for (size_t k = 0; k < keys.size(); ++k)
        for (int32_t i = 0; i < n; ++i)
          values[k * static_cast<size_t>(n) + static_cast<size_t>(i)] = g_series.columns[k][static_cast<size_t>(i)];
      return n;
    };
    probability_report_register(src);
  }
};

std::vector<std::string> half_year(const std::string& share) {
  std::vector<std::string> s(7, share);
  for (int m = 7; m <= 12; ++m) s.push_back("********");
  return s;
}

TEST_F(ProbabilityReport, ConstantAndStorageSeriesOfABalanceElement) {
  // The old report must be replaced, not appended to; the exact line count below would reveal a
  // leftover line.
  dir_.write("Sys.PRB", "old report\n");
  SYS_OUTPRB(1, PRB_UNIT);
  EXPECT_FALSE(unit_is_connected(PRB_UNIT));
  EXPECT_EQ(g_series.calls, 1);  // one pass for all columns
  EXPECT_EQ(g_series.keys_asked, (std::vector<std::string>{"T001_QAB", "T001_VOL"}));
  EXPECT_EQ(g_series.start_year, 1990);
  EXPECT_EQ(g_series.end_month, 6);

  const std::vector<std::string> lines = file_lines("Sys.PRB");
  ASSERT_EQ(lines.size(), 12u + 2u * 30u);
  EXPECT_EQ(lines[0], "*PRB");
  EXPECT_EQ(lines[8], std::string(38, ' ') + "emp. Wahrscheinlichkeitsvertlg.");
  EXPECT_EQ(lines[10], std::string(21, ' ') + "Simulation-Period:    01.01.1990 00:00 - 30.06.1990 00:00");

  // The constant series: everything in the last class.
  EXPECT_EQ(lines[12], "+ Wahrscheinlichkeitskeitsverteilung: T001_QAB");
  EXPECT_EQ(lines[13], kPrbHeading);
  for (int g = 0; g <= 25; ++g) EXPECT_EQ(lines[14 + g], prb_row("2.500", half_year("0.000"))) << g;
  EXPECT_EQ(lines[40], prb_row("2.500", half_year("1.000")));
  EXPECT_EQ(lines[41], "");

  // The storage: bounds with one decimal from 2280.0 to 9500.0 (classes 288.8 wide), shares rising to 1.
  EXPECT_EQ(lines[42], "+ Wahrscheinlichkeitskeitsverteilung: T001_VOL");
  // The peak is 9500 on day index 100 and the low 9500 - 90.25 * 80 = 2280 on the last day, so a
  // class is 7220 / 25 = 288.8 wide.
  EXPECT_EQ(lines[44].substr(0, 12), "+     2280.0");
  EXPECT_EQ(lines[44].substr(12, 18), ";   0.000;   0.000");
  EXPECT_EQ(lines[70], prb_row("9500.0", half_year("1.000")));
  // Class 1 (2280 <= v < 2568.8) holds the last four days of June: 4 of 181 days, none in January.
  EXPECT_EQ(lines[45].substr(0, 30), "+     2568.8;   0.022;   0.000");
  // June is the seventh field, at 12 + 6 * 9 = 66. Its share is measured against June alone: 4 of
  // 30 days, or 0.133.
  EXPECT_EQ(lines[45].substr(66, 9), ";   0.133");
  double previous = 0.0;
  for (int g = 0; g <= 26; ++g) {
    // Position 13 skips the semicolon, leaving the eight characters of the period share. Shares
    // are cumulative, so they may never fall from one row to the next.
    const double share = std::stod(lines[44 + g].substr(13, 8));
    EXPECT_GE(share, previous) << g;
    previous = share;
  }
  EXPECT_EQ(lines[71], "");
}

TEST_F(ProbabilityReport, SwitchesUnreadableSeriesAndMissingSources) {
  // Switched off, the report leaves neither a file nor a console message.
  sys().OUT_PRB = false;
  SYS_OUTPRB(1, PRB_UNIT);
  EXPECT_FALSE(exists("Sys.PRB"));
  EXPECT_TRUE(console_lines().empty());

  // A result file without steps in the period: the page with its header only.
  sys().OUT_PRB = true;
  // Copies the registered sources and swaps only the range reader, so the column reader is still
  // in place and its call count of 0 shows that it was not reached.
  PRB_SOURCES src = probability_report_state().sources;
  src.WEL_READSERIES_RANGE = [](int32_t, std::string_view, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t&, int32_t&) {
    return -110;
  };
  probability_report_register(src);
  SYS_OUTPRB(1, PRB_UNIT);
  EXPECT_EQ(file_lines("Sys.PRB").size(), 12u);
  EXPECT_EQ(g_series.calls, 0);
  EXPECT_EQ(console_lines().size(), 2u);

  // With the sources removed the report still writes its header page and releases the unit.
  probability_report_reset();
  SYS_OUTPRB(1, PRB_UNIT);
  EXPECT_EQ(file_lines("Sys.PRB").size(), 12u);
  EXPECT_FALSE(unit_is_connected(PRB_UNIT));
}

}  // namespace
}  // namespace qx
