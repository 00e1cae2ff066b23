// The monthly lag model, the statistics listing and the generation stages
// of modes 2 to 6.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "core/console.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "generator_fixture.h"
#include "stats/stat_random.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"
#include "timeseries/period_reader.h"

namespace qx::test {
namespace {

using namespace qx::generator;

// Box-Muller with r = sqrt(-2 ln(1 - u1)) and sin(6.28 u2): u1 = 0 gives the
// deviate 0 whatever u2 is.
const std::vector<float> kZeroDeviate{0.0f, 0.5f};

// Prepares a generator whose output can be predicted: twelve monthly parameter sets with mean
// 10·m, no deviation and no skew, so an unscripted run returns the means. Tests then change single
// parameters, and script the uniforms where a deviation has to give a known number. The discharge
// objects are made on demand by object(), which lets a test call a stage before one exists. Stages
// write into the temporary folder, and the tests read back the files, the log and the captured
// console text.
class GenStages : public GeneratorTest {
 protected:
  void SetUp() override {
    GeneratorTest::SetUp();
    // Captures the console in console_, where console_count looks for the progress lines.
    console_redirect(console_, false);
    one_generator();
    g_ = GEN_GET(1);
    ASSERT_EQ(PAR_INI(12), 1);
    for (int32_t m = 1; m <= 12; ++m) {
      // PAR_CREATE hands out numbers from 1 upwards; checking each one keeps par(m) the parameter
      // set of month m.
      ASSERT_EQ(PAR_CREATE(), m);
      ParRecord& p = par(m);
      p.Mittel = 10.0 * m;
      p.StdAbw = 0.0;
      p.Schiefe = 0.0;
    }
    // Room for two objects, but none is created yet: the failure test of mode 2 needs the list
    // empty.
    ASSERT_EQ(QMON_INI(2), 1);
  }
  void TearDown() override {
    // Hands over an empty script before the base class cleans up, so that uniforms set by one test
    // do not reach the next.
    stat_rand_script({});
    GeneratorTest::TearDown();
  }
  ParRecord& par(int32_t m) { return *PAR_GET(m); }
  // Discharge object n with its files in the test folder.
  QmonRecord& object(int32_t n = 1) {
    // Objects must be requested in ascending order, because QMON_CREATE gives the next free
    // number. The check is EXPECT, not ASSERT: ASSERT returns without a value, which a function
    // returning a reference cannot do.
    if (QMON_GET(n) == nullptr) {
      EXPECT_EQ(QMON_CREATE(), n);
    }
    QmonRecord& q = *QMON_GET(n);
    // Three units per object without overlap: 126, 127 and 128 for object 1, then 129, 130 and 131
    // for object 2.
    q.Unit = 125 + 3 * n - 2;
    q.UnitBin = 125 + 3 * n - 1;
    q.UnitStatFile = 125 + 3 * n;
    // These paths are set again on each call for the same n, so a test that wants its own
    // OutputFile assigns it after calling object().
    q.OutputFile = dir_.file("out" + std::to_string(n) + ".txt");
    q.OutputStatFile = dir_.file("stat" + std::to_string(n) + ".txt");
    // Both objects share one measured series, the file that measured() writes.
    q.InputBinFile = dir_.file("measured.bin");
    return q;
  }
  std::vector<std::string> file_lines(const std::string& path) { return lines_of(TempDir::read(path)); }
  // The records of a binary series.
  void read_series(const std::string& path, std::vector<double>& dates, std::vector<float>& values) {
    int32_t first = 0, last = 0, gaps = 0;
    const int32_t n = BIN_OPEN(900, path, DateParts{}, DateParts{}, first, last);
    // A failed ASSERT leaves only this helper, not the calling test. Callers therefore check the
    // vector's size before they index into it.
    ASSERT_GT(n, 0);
    dates.assign(static_cast<size_t>(n), 0.0);
    values.assign(static_cast<size_t>(n), 0.0f);
    // The count read must equal the count BIN_OPEN reported, so a series that is cut short on
    // reading fails here.
    ASSERT_EQ(BIN_READRANGE(900, path, first, last, 1, 0, GEN_MISSING, MISSING_VALUE, gaps, n, dates, values), n);
    FILE_CLOSE(900);
  }
  // A measured monthly series from `first` on.
  void measured(DATE_VALUE first, const std::vector<float>& values) {
    std::vector<double> dates;
    // Each date is counted from `first`, not from the date before, so a shortened month end could
    // not carry on into later months.
    for (size_t i = 0; i < values.size(); ++i) dates.push_back(gen_add_months(first, static_cast<int32_t>(i)));
    ASSERT_GT(BIN_WRITESERIES(901, dir_.file("measured.bin"), false, static_cast<int32_t>(values.size()), dates,
                              values),
              0);
  }
  // The console lines holding the text.
  size_t console_count(std::string_view text) {
    // Counts lines, not occurrences: a line holding the text twice counts once.
    size_t n = 0;
    for (const std::string& l : lines_of(console_.str()))
      if (l.find(text) != std::string::npos) ++n;
    return n;
  }
  // The number as the listings print it, eight wide with three decimals, for expected values that
  // are only known at run time.
  static std::string F83(double v) {
    std::string s;
    put_F(s, v, 8, 3);
    return s;
  }
  std::ostringstream console_;
  GenRecord* g_ = nullptr;
};

// --- The lag model -------------------------------------------------------------

TEST_F(GenStages, LagStepOrderOneWithoutCorrelationIsMeanPlusDeviate) {
  QmonRecord& q = object();
  par(3).StdAbw = 2.0;
  // u1 = 1 - e^-0.5 gives r = 1, and u2 = 0.25 the sine of 1.57.
  const float u1 = static_cast<float>(1.0 - std::exp(-0.5));
  const std::vector<float> u{u1, 0.25f};
  stat_rand_script(u);
  // The same single precision steps as the deviate described above; z comes out close to 1, so the
  // expected value is about 32.
  const float z = std::sqrt(-2.0f * std::log(1.0f - u1)) * std::sin(6.28f * 0.25f);
  EXPECT_NEAR(GEN_MONTH_STEP(q, 3, true), 30.0f + 2.0f * z, 1e-4);
  // Without logarithms Wert holds the same number that the step returns.
  EXPECT_NEAR(q.Wert, 30.0f + 2.0f * z, 1e-4);
}

TEST_F(GenStages, LagStepCorrelationAtTheMeanScalesTheRandomPart) {
  QmonRecord& q = object();
  par(2).StdAbw = 4.0;
  par(3).StdAbw = 4.0;
  par(3).R8AUTOKORREL[1] = 0.5;
  q.R4QLAST[1] = 20.0f;  // February's mean: D = 0
  const float u1 = static_cast<float>(1.0 - std::exp(-0.5));
  const std::vector<float> u{u1, 0.25f};
  stat_rand_script(u);
  const float z = std::sqrt(-2.0f * std::log(1.0f - u1)) * std::sin(6.28f * 0.25f);
  // The random part shrinks to StdAbw · sqrt(1 − r²) = 4 · sqrt(0.75) = 3.464, giving about
  // 33.464. With the lag at its mean the correlated part adds nothing, so only this factor is
  // tested.
  EXPECT_NEAR(GEN_MONTH_STEP(q, 3, true), 30.0f + z * 4.0f * std::sqrt(0.75f), 1e-4);
}

TEST_F(GenStages, LagMonthWithoutDeviationLosesTheRatio) {
  QmonRecord& q = object();
  par(3).StdAbw = 5.0;  // February's StdAbw stays 0
  par(3).R8AUTOKORREL[1] = 0.5;
  q.R4QLAST[1] = 26.0f;
  // The zero deviate removes the random part, which StdAbw 5 would otherwise add, and leaves the
  // mean and the correlated part alone.
  stat_rand_script(kZeroDeviate);
  // 30 + 0.5 · 1 · (26 − 20), without 5 / 0.
  EXPECT_FLOAT_EQ(GEN_MONTH_STEP(q, 3, true), 33.0f);
}

TEST_F(GenStages, JanuaryAtOrderThreeTakesDecemberNovemberAndOctober) {
  QmonRecord& q = object();
  ParRecord& jan = par(1);
  jan.NMarkov = 3;
  // Entry 0 is unused in these arrays; entry k belongs to the month k steps back. R8AUTOKORREL is
  // the correlation and R8ANTEIL the weight it is multiplied by.
  jan.R8AUTOKORREL = {0.0, 0.5, 0.4, 0.2};
  jan.R8ANTEIL = {0.0, 0.5, 0.25, 0.25};
  // Equal deviations in all four months keep the ratio at 1, so only the correlations and weights
  // shape the result.
  for (const int32_t m : {1, 10, 11, 12}) par(m).StdAbw = 2.0;
  // December, November and October, the latest first: 4 above, 4 above and 4 below their means of
  // 120, 110 and 100.
  q.R4QLAST = {0.0f, 124.0f, 114.0f, 96.0f};
  stat_rand_script(kZeroDeviate);
  // 10 + 0.5·0.5·(124 − 120) + 0.4·0.25·(114 − 110) + 0.2·0.25·(96 − 100)
  //    = 10 + 1 + 0.4 − 0.2 = 11.2; the ratios S/S(t) are 1.
  EXPECT_NEAR(GEN_MONTH_STEP(q, 1, true), 11.2f, 1e-5);
  const GenLagArrays& lag = generator_state().lag;
  // The means belonging to the lags, found by counting back across the turn of the year.
  EXPECT_EQ(lag.RQMLAST[1], 120.0f);
  EXPECT_EQ(lag.RQMLAST[2], 110.0f);
  EXPECT_EQ(lag.RQMLAST[3], 100.0f);
  // The memory moves on: 11.2, 124, 114.
  EXPECT_NEAR(q.R4QLAST[1], 11.2f, 1e-5);
  EXPECT_EQ(q.R4QLAST[2], 124.0f);
  EXPECT_EQ(q.R4QLAST[3], 114.0f);

  // A month of order 1 moves entry 1 only: 2 and 3 stay as they were.
  stat_rand_script(kZeroDeviate);
  // February has neither correlation nor deviation, so the step gives its mean of 20, which
  // becomes entry 1.
  GEN_MONTH_STEP(q, 2, true);
  EXPECT_EQ(q.R4QLAST[1], 20.0f);
  EXPECT_EQ(q.R4QLAST[2], 124.0f);
  EXPECT_EQ(q.R4QLAST[3], 114.0f);
  EXPECT_EQ(lag.RQMLAST[2], 110.0f);  // the lag arrays keep entries above 1 too
}

TEST_F(GenStages, LogObjectsDeliverTheExponentialAndMinimumHoldsOtherwise) {
  QmonRecord& q = object();
  par(4).Mittel = 1.5;
  q.IsLog = true;
  // A minimum of 100 would show at once, since neither the logarithm 1.5 nor the discharge e^1.5 =
  // 4.48 reaches it.
  q.QMin = 100.0f;  // not applied in logarithms
  stat_rand_script(kZeroDeviate);
  EXPECT_FLOAT_EQ(GEN_MONTH_STEP(q, 4, true), std::exp(1.5f));
  // Wert keeps the logarithm, while the returned value and the lag memory hold the discharge.
  EXPECT_FLOAT_EQ(q.Wert, 1.5f);
  EXPECT_FLOAT_EQ(q.R4QLAST[1], std::exp(1.5f));

  q.IsLog = false;
  stat_rand_script(kZeroDeviate);
  // The same mean of 1.5, now taken as a discharge, is raised to QMin, and Wert with it.
  EXPECT_EQ(GEN_MONTH_STEP(q, 4, true), 100.0f);
  EXPECT_EQ(q.Wert, 100.0f);
}

TEST_F(GenStages, OneNegativeSkewSelectsWilsonHilfertyForEveryMonth) {
  QmonRecord& q = object();
  EXPECT_TRUE(gen_skew_switch());
  // A missing skew turns the switch off just as a negative one does.
  par(5).Schiefe = GEN_MISSING;
  EXPECT_FALSE(gen_skew_switch());
  // This stays in May for the rest of the test: a negative skew there decides how March is
  // computed further down.
  par(5).Schiefe = -0.5;
  EXPECT_FALSE(gen_skew_switch());
  // March with skew 1.2 (previous month 0, r = 0): the plain Wilson-Hilferty
  // deviate of the same uniforms.
  par(3).Schiefe = 1.2;
  par(3).StdAbw = 1.0;
  const std::vector<float> u{0.7f, 0.1f};
  // The script is set again before every draw, so that each of the four calls starts from the same
  // two uniforms.
  stat_rand_script(u);
  const float wh = STAT_RAND_PEARSON3(STAT_RAND_BOXMULLER, 0.0f, 1.2f, 0.0f, 0.0f);
  stat_rand_script(u);
  EXPECT_FLOAT_EQ(GEN_MONTH_STEP(q, 3, gen_skew_switch()), 30.0f + wh);
  stat_rand_script(u);
  float bound = 0.0f;
  const float kirby = STAT_RAND_PEARSON3K(STAT_RAND_BOXMULLER, 0.0f, 1.2f, 0.0f, 0.0f, bound);
  // Makes sure the two transforms differ for these uniforms; otherwise the checks on the step
  // could not tell which one it used.
  EXPECT_NE(wh, kirby);
  stat_rand_script(u);
  // Passing true overrides what gen_skew_switch() would say with May's negative skew still in
  // place, and the step follows the argument.
  EXPECT_FLOAT_EQ(GEN_MONTH_STEP(q, 3, true), 30.0f + kirby);
}

// --- The statistics listing ---------------------------------------------------

TEST_F(GenStages, StatisticsListingHasItsThreeTablesAndSmallClasses) {
  GenStatTables t;
  t.daily = t.monthly = t.yearly = true;
  // An empty class: the smallest value starts very high and the largest very low, so the first
  // value added replaces both.
  for (auto& c : t.day) c = GenStatClass{0, 1.0e10f, -1.0e10f, 0.0, 0.0, 0.0};
  t.month = t.day;
  t.year = t.day[0];
  // GEN_STAT_ADD changes only the class it is given. Class 0 is filled by hand here, and so its
  // row shows other values than months 1 and 2 together.
  GEN_STAT_ADD(4.0f, t.day[1]);  // n = 1
  for (const float x : {1.0f, 3.0f}) GEN_STAT_ADD(x, t.day[2]);
  for (const float x : {1.0f, 2.0f, 6.0f}) GEN_STAT_ADD(x, t.day[0]);
  ASSERT_EQ(FILE_OPEN_TEXT(910, dir_.file("stats.txt"), 3), 1);
  EXPECT_EQ(GEN_PRINT_STATS(910, "", t), 1);
  // The listing went to a unit opened by the test, so the test closes it before reading the file.
  FILE_CLOSE(910);
  const std::vector<std::string> l = file_lines(dir_.file("stats.txt"));
  const std::string heading = "    Monat   Mittel   StdAbw  Schiefe  MinWert  MaxWert            Summe   Anzahl";
  // 2 + 13 + 1 rows daily, 3 + 13 + 1 monthly, 5 yearly.
  ASSERT_EQ(l.size(), 16u + 17u + 5u);
  EXPECT_EQ(l[0], "Tageswerte: ");
  EXPECT_EQ(l[1], heading);
  // 1, 2, 6: mean 3, s = sqrt((41 − 27)/2) = 2.6458, skew = (9·225 − 9·9·41 +
  // 2·729) / (3·2·1·7^1.5) = 162 / 111.122 = 1.458.
  EXPECT_EQ(l[2], "        0    3.000    2.646    1.458    1.000    6.000              9.0        3");
  // A line of two blanks separates the total row from the twelve months, which puts month m of the
  // daily table at index m + 3.
  EXPECT_EQ(l[3], "  ");
  // One value has a mean, but a deviation needs two values and a skew three; what cannot be
  // computed prints as asterisks.
  EXPECT_EQ(l[4], "        1    4.000 ******** ********    4.000    4.000              4.0        1");
  // 1, 3: mean 2, s = sqrt((10 − 8)/1), no skew.
  EXPECT_EQ(l[5], "        2    2.000    1.414 ********    1.000    3.000              4.0        2");
  // For an empty class the extremes are asterisks too, not the starting values of ±1e10; the sum
  // and the count still print as zero.
  EXPECT_EQ(l[6], "        3 ******** ******** ******** ******** ********              0.0        0");
  EXPECT_EQ(l[15], "       12 ******** ******** ******** ******** ********              0.0        0");
  // The monthly and yearly tables each open with an empty line, which the daily one does not have.
  // That is why their titles stand at 17 and 34.
  EXPECT_EQ(l[16], "");
  EXPECT_EQ(l[17], "Monatswerte: ");
  EXPECT_EQ(l[18], heading);
  EXPECT_EQ(l[33], "");
  EXPECT_EQ(l[34], "Jahreswerte: ");
  EXPECT_EQ(l[35], heading);
  EXPECT_EQ(l[36], "        0 ******** ******** ******** ******** ********              0.0        0");
  EXPECT_EQ(l[37], "");
}

// The squares and cubes are formed in single precision: values of 1e13 have
// cubes beyond its range (3.4e38), values of 1e20 squares too. A moment that
// is then no number is the missing value, never Infinity or NaN in the listing.
TEST_F(GenStages, StatisticsOfValuesBeyondSinglePrecisionKeepTheMissingValue) {
  GenStatClass cubes{0, 1.0e30f, -1.0e30f, 0.0, 0.0, 0.0};
  // The squares, 1e26 to 3.6e27, still fit, so mean and deviation survive; the smallest cube is
  // already 1e39.
  for (const float x : {1.0e13f, 2.0e13f, 6.0e13f}) GEN_STAT_ADD(x, cubes);
  double mean = 0.0, s = 0.0, skew = 0.0;
  gen_class_moments(cubes, mean, s, skew);
  // As 1, 2, 6 above, scaled by 1e13: mean 3e13, s = 2.6458e13.
  EXPECT_NEAR(mean, 3.0e13, 1.0e7);
  EXPECT_NEAR(s, 2.6458e13, 1.0e9);
  EXPECT_EQ(skew, GEN_MISSING);
  GenStatClass squares{0, 1.0e30f, -1.0e30f, 0.0, 0.0, 0.0};
  // The mixed signs matter: the cubes overflow to both infinities, whose sum is NaN, while the
  // squares only reach plus infinity. The mean is (1 + 2 − 6)/3 · 1e20 = −1e20.
  for (const float x : {1.0e20f, 2.0e20f, -6.0e20f}) GEN_STAT_ADD(x, squares);
  gen_class_moments(squares, mean, s, skew);
  EXPECT_NEAR(mean, -1.0e20, 1.0e14);
  EXPECT_EQ(s, GEN_MISSING);
  EXPECT_EQ(skew, GEN_MISSING);
  GenStatTables t;
  t.yearly = true;
  t.year = squares;
  ASSERT_EQ(FILE_OPEN_TEXT(912, dir_.file("big.txt"), 3), 1);
  EXPECT_EQ(GEN_PRINT_STATS(912, "", t), 1);
  FILE_CLOSE(912);
  const std::vector<std::string> l = file_lines(dir_.file("big.txt"));
  ASSERT_EQ(l.size(), 5u);
  // With the yearly table alone the file is an empty line, title, heading, row 0 and an empty
  // line, so the values are at index 3.
  EXPECT_EQ(l[3].find("Inf"), std::string::npos) << l[3];
  EXPECT_EQ(l[3].find("NaN"), std::string::npos) << l[3];
}

TEST_F(GenStages, StatisticsOfANamedFileNeedItToExist) {
  GenStatTables t;
  t.yearly = true;
  EXPECT_EQ(GEN_PRINT_STATS(911, dir_.file("none.txt"), t), GEN_RC_CANNOT_OPEN);
  // The refused call must not leave a new file behind. Mode 3 depends on this: without a file to
  // write to it goes on without statistics.
  EXPECT_FALSE(unit_file_exists(dir_.file("none.txt")));
  // Six lines, one more than the yearly table, so old content that was not cut off would show in
  // the line count.
  dir_.write("old.txt", "old content\nmore\nand more\nand more\nand more\nand more\n");
  EXPECT_EQ(GEN_PRINT_STATS(911, dir_.file("old.txt"), t), 1);
  // Given a file name, the function opens the unit itself and also closes it.
  EXPECT_FALSE(unit_is_connected(911));
  const std::vector<std::string> l = file_lines(dir_.file("old.txt"));
  ASSERT_EQ(l.size(), 5u);
  EXPECT_EQ(l[1], "Jahreswerte: ");
}

// --- Mode 2 ----------------------------------------------------------------------

TEST_F(GenStages, MonthlySeriesOfOneYear) {
  QmonRecord& q = object();
  g_->SimStart = "01.01.2000 00:00";
  // NCount is the number of steps after the start, so 11 gives twelve values.
  g_->NCount = 11;
  q.OutputFile = dir_.file("series.bin");
  EXPECT_EQ(GEN_MONTHLY_SERIES(*g_, true), 1);
  std::vector<double> dates;
  std::vector<float> values;
  read_series(dir_.file("series.bin"), dates, values);
  ASSERT_EQ(values.size(), 12u);
  for (int32_t m = 1; m <= 12; ++m) {
    EXPECT_EQ(dates[static_cast<size_t>(m - 1)], DATE_JOIN(2000, m, 1, 0, 0));
    EXPECT_EQ(values[static_cast<size_t>(m - 1)], 10.0f * m);  // StdAbw 0: the means
  }
  const std::vector<std::string> l = file_lines(dir_.file("stat1.txt"));
  // The heading and one row for each calendar month, so the row of month m is l[m].
  ASSERT_EQ(l.size(), 13u);
  EXPECT_EQ(l[0], "Monat QM QStd CS Korrel RegM RegB");
  // One value per month: no deviation, no skew, no pair of two.
  EXPECT_EQ(l[1], "    1   10.000 ******** ******** ******** ******** ********");
  EXPECT_EQ(l[12], "   12  120.000 ******** ******** ******** ******** ********");
  // Progress is asked for, but twelve values do not reach the first report at 20.
  EXPECT_EQ(console_count("Aktuelle Generierung"), 0u);
}

TEST_F(GenStages, MonthlySeriesStatisticsAndProgress) {
  QmonRecord& q = object();
  g_->SimStart = "01.01.2000 00:00";
  g_->NCount = 47;  // four years
  // The deviates are not scripted here, so the expected statistics are worked out below from the
  // values read back from the file.
  for (int32_t m = 1; m <= 12; ++m) par(m).StdAbw = 3.0;
  q.OutputFile = dir_.file("series.bin");
  EXPECT_EQ(GEN_MONTHLY_SERIES(*g_, true), 1);
  EXPECT_EQ(console_count("Aktuelle Generierung"), 2u);
  EXPECT_EQ(console_count("Aktuelle Generierung:     20 von      47"), 1u) << console_.str();
  EXPECT_EQ(console_count("Aktuelle Generierung:     40 von      47"), 1u);
  std::vector<double> dates;
  std::vector<float> v;
  read_series(dir_.file("series.bin"), dates, v);
  ASSERT_EQ(v.size(), 48u);
  // March: the mean of its four values, and the regression of April on March
  // by the sample moments of the four pairs.
  double sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
  for (size_t y = 0; y < 4; ++y) {
    // Index 0 is January, so offset 2 is March and offset 3 the April of the same year.
    const double x = v[y * 12 + 2], yy = v[y * 12 + 3];
    sx += x, sy += yy, sxx += x * x, sxy += x * yy, syy += yy * yy;
  }
  const double b = (sxy - sx * sy / 4) / (sxx - sx * sx / 4);
  const double a = sy / 4 - b * sx / 4;
  const double r = (sxy - sx * sy / 4) / std::sqrt((sxx - sx * sx / 4) * (syy - sy * sy / 4));
  const GeneratorState& s = generator_state();
  EXPECT_NEAR(s.series_QM[3], sx / 4, 1e-9);
  EXPECT_NEAR(s.series_REGB[3], b, 1e-6);
  // A wider tolerance than for the slope, because the intercept multiplies any error of the slope
  // by March's mean of about 30.
  EXPECT_NEAR(s.series_REGM[3], a, 1e-4);
  EXPECT_NEAR(s.series_KOR[3], r, 1e-6);
  const std::vector<std::string> l = file_lines(dir_.file("stat1.txt"));
  ASSERT_EQ(l.size(), 13u);
  // A row is the month in five characters and then columns of nine, so the mean ends at 14 and the
  // skew starts at 23.
  EXPECT_EQ(l[3].substr(0, 14), "    3 " + F83(sx / 4));
  EXPECT_NE(l[3].substr(23, 9), " ********");  // four values: a skew

  // Without the flag no progress line.
  console_.str("");
  EXPECT_EQ(GEN_MONTHLY_SERIES(*g_, false), 1);
  EXPECT_EQ(console_count("Aktuelle Generierung"), 0u);
}

TEST_F(GenStages, MonthlySeriesOfTwoMonthsHasNoSkewAndLogValues) {
  QmonRecord& q = object();
  g_->SimStart = "01.06.2000 00:00";
  g_->NCount = 1;
  par(6).Mittel = 1.0;
  par(7).Mittel = 2.0;
  q.IsLog = true;
  q.OutputFile = dir_.file("series.bin");
  EXPECT_EQ(GEN_MONTHLY_SERIES(*g_, true), 1);
  std::vector<double> dates;
  std::vector<float> v;
  read_series(dir_.file("series.bin"), dates, v);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_FLOAT_EQ(v[0], std::exp(1.0f));
  EXPECT_FLOAT_EQ(v[1], std::exp(2.0f));
  const std::vector<std::string> l = file_lines(dir_.file("stat1.txt"));
  // The statistics are taken over the discharges, e^1 = 2.718, not over their logarithms.
  EXPECT_EQ(l[6], "    6    2.718 ******** ******** ******** ******** ********");
  // A month without values.
  EXPECT_EQ(l[1], "    1 ******** ******** ******** ******** ******** ********");
}

TEST_F(GenStages, MonthlySeriesFromTheLastDayOfAMonthDoesNotDrift) {
  QmonRecord& q = object();
  g_->SimStart = "31.01.2000 00:00";
  g_->NCount = 2;
  q.OutputFile = dir_.file("series.bin");
  EXPECT_EQ(GEN_MONTHLY_SERIES(*g_, false), 1);
  std::vector<double> dates;
  std::vector<float> v;
  read_series(dir_.file("series.bin"), dates, v);
  ASSERT_EQ(dates.size(), 3u);
  EXPECT_EQ(dates[0], DATE_JOIN(2000, 1, 31, 0, 0));
  // Each date is counted from the start. Going on from 29 February instead would give 29 March and
  // not the 31st.
  EXPECT_EQ(dates[1], DATE_JOIN(2000, 2, 29, 0, 0));
  EXPECT_EQ(dates[2], DATE_JOIN(2000, 3, 31, 0, 0));
  // The shortened date still uses February's parameters.
  EXPECT_EQ(v[1], 20.0f);
}

TEST_F(GenStages, MonthlySeriesLongerThanTheOldBuffersIsReadBackWhole) {
  QmonRecord& q = object();
  g_->SimStart = "01.01.1900 00:00";
  g_->NCount = 12999;
  // Only January varies, so its mean depends on each of its values: statistics over only a part of
  // the series would give another number.
  par(1).StdAbw = 1.0;
  q.OutputFile = dir_.file("series.bin");
  EXPECT_EQ(GEN_MONTHLY_SERIES(*g_, false), 1);
  std::vector<double> dates;
  std::vector<float> v;
  read_series(dir_.file("series.bin"), dates, v);
  ASSERT_EQ(v.size(), 13000u);
  double sum = 0.0;
  int32_t n = 0;
  for (size_t i = 0; i < v.size(); i += 12) sum += v[i], ++n;
  // 13000 values are 1083 full years and four more months, hence one further January.
  EXPECT_EQ(n, 1084);  // Januaries 1900 .. 2983
  EXPECT_NEAR(generator_state().series_QM[1], sum / n, 1e-9);
}

TEST_F(GenStages, MonthlySeriesFailures) {
  // This has to run before object() creates the first object.
  EXPECT_EQ(GEN_MONTHLY_SERIES(*g_, false), GEN_RC_INVALID);  // no monthly object
  QmonRecord& q = object();
  g_->SimStart = "01.01.2000 00:00";
  q.OutputFile = dir_.file("missing/series.bin");
  EXPECT_EQ(GEN_MONTHLY_SERIES(*g_, false), GEN_RC_CANNOT_OPEN);
  const std::vector<std::string> l = log_lines();
  // back() on an empty vector is undefined, so the test stops here if nothing was logged.
  ASSERT_FALSE(l.empty());
  EXPECT_EQ(l.back(), dir_.file("missing/series.bin") + w(" kann nicht geöffnet werden!"));
}

// Logarithmic means 10 m with StdAbw 0 give e^(10 m): e^80 = 5.5e34 still
// fits single precision (3.4e38), e^90 = 1.2e39 of September does not. Modes
// 2 and 4 stop there with an ERROR naming the object, the date or the set and
// month, and the parameter file; mode 3 with the logarithmic mean 100
// (e^100 = 2.7e43) in its first year.
TEST_F(GenStages, AGeneratedValueBeyondSinglePrecisionStopsTheSeries) {
  QmonRecord& q = object();
  q.IsLog = true;
  // Only the name is needed, for the text of the message; the test does not write such a file.
  q.InputFile = "qmon.txt";
  g_->SimStart = "01.01.2000 00:00";
  g_->NCount = 11;
  q.OutputFile = dir_.file("series.bin");
  // Reads off the entries so far, so that the next new_texts holds only what the stage itself
  // logs.
  new_entries();
  EXPECT_EQ(GEN_MONTHLY_SERIES(*g_, false), GEN_RC_INVALID);
  EXPECT_EQ(new_texts("ERROR"), std::vector<std::string>{"QMONAT1: Der generierte Wert am 01.09.2000 00:00 liegt "
                                                         "ausserhalb des Zahlenbereichs (Parameter aus qmon.txt)!"});
  // The output unit is released on the failing path as well.
  EXPECT_FALSE(unit_is_connected(gen_channel_unit(q.Unit)));
  std::vector<double> dates;
  std::vector<float> values;
  read_series(dir_.file("series.bin"), dates, values);
  // January to August stay in the file as a readable series; the value of September is not
  // written.
  ASSERT_EQ(values.size(), 8u);
  EXPECT_FLOAT_EQ(values[7], std::exp(80.0f));

  // Mode 4: one set of twelve months from January, September again.
  g_->NCount = 1;
  g_->NCountProg = 12;
  int32_t first = 0, last = 0;
  bool first_call = true;
  EXPECT_EQ(GEN_MONTHLY_FORECAST(*g_, first, last, first_call, false, false), GEN_RC_INVALID);
  EXPECT_EQ(new_texts("ERROR"), std::vector<std::string>{"QMONAT1: Der generierte Wert in Satz 1, Monat 9 liegt "
                                                         "ausserhalb des Zahlenbereichs (Parameter aus qmon.txt)!"});
  EXPECT_FALSE(unit_is_connected(gen_channel_unit(q.Unit)));

  g_->NCount = 2;
  g_->NQJahr = 1;
  g_->OutputFile = dir_.file("table.txt");
  // Mode 3 takes parameter set n for object n, not for month n, so set 1 belongs to QJAHR1.
  par(1).Mittel = 100.0;
  EXPECT_EQ(GEN_YEARLY_SERIES(*g_, false), GEN_RC_INVALID);
  EXPECT_EQ(new_texts("ERROR"), std::vector<std::string>{"QJAHR1: Der generierte Wert am 01.01.2000 00:00 liegt "
                                                         "ausserhalb des Zahlenbereichs (Parameter aus qmon.txt)!"});
  for (const std::string& line : file_lines(dir_.file("table.txt")))
    EXPECT_EQ(line.find("Inf"), std::string::npos) << line;
}

// --- Mode 3 ----------------------------------------------------------------------

TEST_F(GenStages, YearlySeriesTableAndStatistics) {
  g_->SimStart = "01.01.2000 00:00";
  // Nine steps after the start give ten rows, 2000 to 2009, below three heading lines.
  g_->NCount = 9;
  g_->NQJahr = 2;
  g_->Titel = "Jahresreihe";
  g_->OutputFile = dir_.file("table.txt");
  object(1);
  object(2);
  // The statistics go into the objects' output files, and only if those exist already; empty ones
  // are enough.
  dir_.write("out1.txt", "");
  dir_.write("out2.txt", "");
  par(1).Mittel = 5.0;
  // 1000000.000 needs eleven characters, one more than the column has, so the second column shows
  // asterisks.
  par(2).Mittel = 1.0e6;
  EXPECT_EQ(GEN_YEARLY_SERIES(*g_, false), 1);
  EXPECT_FALSE(unit_is_connected(gen_channel_unit(generator_state().yearly_channel)));
  const std::vector<std::string> l = file_lines(dir_.file("table.txt"));
  ASSERT_EQ(l.size(), 13u);
  std::string title = "*Jahresreihe";
  // The title line has a fixed width: the asterisk and 512 characters filled with blanks.
  title.resize(513, ' ');
  EXPECT_EQ(l[0], title);
  EXPECT_EQ(l[1], "*Werte generiert:       9");
  EXPECT_EQ(l[2], "* Jahresreihen mit Abflusswerten");
  EXPECT_EQ(l[3], "01.01.2000 00:00     5.000**********");
  EXPECT_EQ(l[12], "01.01.2009 00:00     5.000**********");
  // Nine counted years of 5: S1 45, S2 225, s = 0, no skew.
  const std::vector<std::string> st = file_lines(dir_.file("out1.txt"));
  ASSERT_EQ(st.size(), 5u);
  EXPECT_EQ(st[1], "Jahreswerte: ");
  // The table has ten rows but only nine values are counted. A deviation of zero is a valid result
  // and is printed, while the skew, which would divide by it, is missing.
  EXPECT_EQ(st[3], "        0    5.000    0.000 ********    5.000    5.000             45.0        9");
}

TEST_F(GenStages, YearlySeriesFromTheTwentyNinthOfFebruary) {
  g_->SimStart = "29.02.2000 00:00";
  g_->NCount = 1;
  g_->NQJahr = 1;
  g_->OutputFile = dir_.file("table.txt");
  object(1);
  EXPECT_EQ(GEN_YEARLY_SERIES(*g_, false), 1);  // the statistics file is missing: no statistics
  const std::vector<std::string> l = file_lines(dir_.file("table.txt"));
  ASSERT_EQ(l.size(), 5u);
  EXPECT_EQ(l[3].substr(0, 16), "29.02.2000 00:00");
  // 2001 has no 29 February, so the date falls back to the 28th.
  EXPECT_EQ(l[4].substr(0, 16), "28.02.2001 00:00");
  g_->OutputFile = dir_.file("no/table.txt");
  EXPECT_EQ(GEN_YEARLY_SERIES(*g_, false), GEN_RC_CANNOT_OPEN);
}

// --- Mode 4 ----------------------------------------------------------------------

TEST_F(GenStages, ForecastSetsFromNovemberOverThreeMonths) {
  QmonRecord& q = object();
  g_->SimStart = "01.11.2000 00:00";
  g_->NCount = 2;
  g_->NCountProg = 3;
  // Zero for both bounds stands for the whole run; the call returns them as the sets it made, 1 to
  // NCount.
  int32_t first = 0, last = 0;
  bool first_call = true;
  EXPECT_EQ(GEN_MONTHLY_FORECAST(*g_, first, last, first_call, false, true), 1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 2);
  EXPECT_FALSE(first_call);
  const std::vector<std::string> l = file_lines(dir_.file("out1.txt"));
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0], "Startmonat:  11");
  // The columns follow the forecast, not the calendar: November, December and January come first,
  // and the nine columns that are not forecast are zero.
  std::string set1 = "     1  110.000  120.000   10.000";
  for (int i = 0; i < 9; ++i) set1 += "    0.000";
  EXPECT_EQ(l[1], set1);
  EXPECT_EQ(l[2].substr(0, 6), "     2");
  // The ensemble's statistics were written.
  EXPECT_GT(file_lines(dir_.file("stat1.txt")).size(), 1u);
  EXPECT_FALSE(unit_is_connected(gen_channel_unit(q.Unit)));
}

TEST_F(GenStages, ForecastLagsOfOrderThreeAndOneSet) {
  QmonRecord& q = object();
  g_->SimStart = "15.05.2000 00:00";
  g_->NCount = 1;
  g_->NCountProg = 4;
  for (int32_t m = 1; m <= 12; ++m) {
    par(m).Mittel = 0.0;
    par(m).NMarkov = 3;
    // Correlation times weight gives the factors 0.25, 0.125 and 0.125. All deviations are 0, so
    // the ratio between months counts as 1.
    par(m).R8AUTOKORREL = {0.0, 0.5, 0.5, 0.5};
    par(m).R8ANTEIL = {0.0, 0.5, 0.25, 0.25};
  }
  // The discharges before the start, the latest first: the lag memory of the set begins with them.
  q.R4QT = {0.0f, 8.0f, 4.0f, 2.0f};
  int32_t first = 0, last = 0;
  bool first_call = true;
  EXPECT_EQ(GEN_MONTHLY_FORECAST(*g_, first, last, first_call, false, false), 1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 1);
  const std::vector<std::string> l = file_lines(dir_.file("out1.txt"));
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0], "Startmonat:   5");
  // 0.25·8 + 0.125·4 + 0.125·2 = 2.75; then (2.75, 8, 4): 2.1875; then
  // (2.1875, 2.75, 8): 1.890625; then (1.890625, 2.1875, 2.75): 1.08984375.
  EXPECT_EQ(l[1].substr(0, 42), "     1    2.750    2.188    1.891    1.090");
}

TEST_F(GenStages, ASecondForecastShowsZerosAboveItsMonths) {
  QmonRecord& q = object();
  g_->SimStart = "01.01.2000 00:00";
  g_->NCount = 1;
  g_->NCountProg = 12;
  int32_t first = 0, last = 0;
  bool first_call = true;
  EXPECT_EQ(GEN_MONTHLY_FORECAST(*g_, first, last, first_call, false, false), 1);
  // The file left open with old content is replaced all the same.
  ASSERT_EQ(FILE_OPEN_TEXT(gen_channel_unit(q.Unit), dir_.file("out1.txt"), 2), 1);
  g_->NCountProg = 2;
  // All three are changed by the call, so a new forecast has to set them back.
  first = last = 0;
  first_call = true;
  EXPECT_EQ(GEN_MONTHLY_FORECAST(*g_, first, last, first_call, false, false), 1);
  const std::vector<std::string> l = file_lines(dir_.file("out1.txt"));
  ASSERT_EQ(l.size(), 2u);
  std::string set = "     1   10.000   20.000";
  for (int i = 0; i < 10; ++i) set += "    0.000";
  // Values left from the twelve-month run, such as March's 30, must not appear from the third
  // column on.
  EXPECT_EQ(l[1], set);
}

TEST_F(GenStages, ForecastInSeveralCalls) {
  object();
  g_->SimStart = "01.01.2000 00:00";
  g_->NCount = 3;
  g_->NCountProg = 1;
  int32_t first = 1, last = 2;
  bool first_call = true;
  // Sets 1 and 2 of 3 are made, and 0 says that the forecast is not finished. first_call is now
  // false, so the next call adds to the file instead of beginning it again.
  EXPECT_EQ(GEN_MONTHLY_FORECAST(*g_, first, last, first_call, false, false), 0);
  first = 3, last = 3;
  EXPECT_EQ(GEN_MONTHLY_FORECAST(*g_, first, last, first_call, false, false), 1);
  const std::vector<std::string> l = file_lines(dir_.file("out1.txt"));
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[3].substr(0, 6), "     3");
}

TEST_F(GenStages, ForecastFileThatCannotBeOpened) {
  QmonRecord& q = object();
  q.OutputFile = dir_.file("no/out.txt");
  g_->SimStart = "01.01.2000 00:00";
  g_->NCount = 1;
  int32_t first = 0, last = 0;
  bool first_call = true;
  EXPECT_EQ(GEN_MONTHLY_FORECAST(*g_, first, last, first_call, false, false), GEN_RC_CANNOT_OPEN);
  // The message names both files, although only the first one cannot be opened here.
  EXPECT_EQ(log_lines().back(), dir_.file("no/out.txt") + " oder " + dir_.file("stat1.txt") +
                                    w(" kann nicht geöffnet werden!"));
}

// --- Mode 5 ----------------------------------------------------------------------

TEST_F(GenStages, HindcastOverTenYears) {
  object();
  // With no deviation each set forecasts 1, so the rows depend only on the measured values.
  for (int32_t m = 1; m <= 12; ++m) par(m).Mittel = 1.0;
  std::vector<float> months(12 * 12, 3.0f);
  // Index 19 counted from January 1990: 4 leads to May, 3 more to August, and 12 to the next year.
  months[4 + 3 + 12] = MISSING_VALUE;  // August 1991
  measured(DATE_JOIN(1990, 1, 1, 0, 0), months);
  g_->SimStart = "01.05.1990 00:00";
  g_->SimEnd = "01.05.2000 00:00";
  g_->NCount = 3;
  g_->NCountProg = 6;
  // The asterisks of the missing month are no number for the statistics.
  EXPECT_EQ(GEN_FORECAST_HINDCAST(*g_, false), -107);
  EXPECT_EQ(log_lines().back(), " Fehler beim Lesen der Werte aus der Datei " + dir_.file("out1.txt"));
  const std::vector<std::string> l = file_lines(dir_.file("out1.txt"));
  ASSERT_EQ(l.size(), 11u);
  EXPECT_EQ(l[0], "Startmonat:   5");
  // Observed 3 against forecasts of 1 for six months, against zeros after.
  std::string year = "     1";
  for (int i = 0; i < 6; ++i) year += "    2.000";
  for (int i = 0; i < 6; ++i) year += "    3.000";
  EXPECT_EQ(l[1], year);
  EXPECT_EQ(l[2].substr(0, 33), "     2    2.000    2.000    2.000");
  // The rows begin in May, so August is the fourth column, at 6 + 3 · 9 = 33.
  EXPECT_EQ(l[2].substr(33, 9), " ********");  // August 1991 missing
  EXPECT_EQ(l[10].substr(0, 6), "    10");
}

TEST_F(GenStages, HindcastTakesTheSixthOfTenSets) {
  object();
  par(5).StdAbw = 1.0;
  par(5).Mittel = 10.0;
  // Twenty months from February 1990, starting three months ahead of the first forecast.
  measured(DATE_JOIN(1990, 2, 1, 0, 0), std::vector<float>(20, 20.0f));
  g_->SimStart = "01.05.1990 00:00";
  g_->SimEnd = "01.05.1991 00:00";
  g_->NCount = 10;
  g_->NCountProg = 1;
  // Set i draws u1 = i/20, u2 = 0.25: the deviates ascend with i, scripted
  // in reverse so that sorting matters.
  std::vector<float> u;
  for (int i = 10; i >= 1; --i) u.insert(u.end(), {static_cast<float>(i) / 20.0f, 0.25f});
  stat_rand_script(u);
  EXPECT_EQ(GEN_FORECAST_HINDCAST(*g_, false), 1);
  // The sixth value in ascending order has u1 = 0.3 and z = 0.845, so the row shows 20 − 10.845 =
  // 9.155. The sixth one drawn has u1 = 0.25 and would give about 9.24, so unsorted sets fail the
  // check.
  const float z6 = std::sqrt(-2.0f * std::log(1.0f - 6.0f / 20.0f)) * std::sin(6.28f * 0.25f);
  const std::vector<std::string> l = file_lines(dir_.file("out1.txt"));
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[1].substr(6, 9), " " + F83(20.0f - (10.0f + z6)));
}

TEST_F(GenStages, HindcastYearWithAGapEndsTheStage) {
  object();
  std::vector<double> dates;
  std::vector<float> values;
  for (int32_t i = 0; i < 30; ++i) {
    // August to October 1991 are left out of the file altogether. A record holding the missing
    // value only puts asterisks in one column, as in the ten-year test, but absent records end the
    // stage.
    if (i >= 18 && i <= 20) continue;  // three months missing in the second year's range
    dates.push_back(gen_add_months(DATE_JOIN(1990, 2, 1, 0, 0), i));
    values.push_back(1.0f);
  }
  ASSERT_GT(BIN_WRITESERIES(901, dir_.file("measured.bin"), false, static_cast<int32_t>(dates.size()), dates, values), 0);
  g_->SimStart = "01.05.1990 00:00";
  g_->SimEnd = "01.05.1993 00:00";
  g_->NCount = 2;
  g_->NCountProg = 1;
  EXPECT_EQ(GEN_FORECAST_HINDCAST(*g_, false), GEN_RC_END_OF_FILE);
  EXPECT_EQ(log_lines().back(), w(" Fehler beim Lesen der Werte aus Binär-Datei Fehlernummer: -106"));
  EXPECT_EQ(file_lines(dir_.file("out1.txt")).size(), 2u);  // the first year stays
}

TEST_F(GenStages, HindcastProgressAndAllocation) {
  object();
  measured(DATE_JOIN(1990, 2, 1, 0, 0), std::vector<float>(20, 1.0f));
  g_->SimStart = "01.05.1990 00:00";
  g_->SimEnd = "01.05.1991 00:00";
  g_->NCount = 25;
  g_->NCountProg = 1;
  EXPECT_EQ(GEN_FORECAST_HINDCAST(*g_, true), 1);
  // Sets 1, 11 and 21.
  EXPECT_EQ(console_count("Start: 01.05.1990 00:00 Aktuelle Generierung: "), 3u) << console_.str();
  EXPECT_EQ(console_count("Aktuelle Generierung:      11 von      25"), 1u);
  // Makes the stage's allocation fail; −1 below switches this off again, so that it does not
  // affect later calls.
  gen_fail_allocations(0);
  EXPECT_EQ(GEN_FORECAST_HINDCAST(*g_, false), GEN_RC_ALLOC);
  gen_fail_allocations(-1);
  EXPECT_EQ(log_lines().back(),
            w(" Die Werte aus der Binärdatei ") + dir_.file("measured.bin") + w(" können nicht allokiert werden!"));
}

// --- Mode 6 ----------------------------------------------------------------------

TEST_F(GenStages, ResidualListing) {
  QmonRecord& q = object();
  ParRecord& jan = par(1);
  jan.Mittel = 10.0;
  jan.StdAbw = 2.0;
  jan.NMarkov = 2;
  // Order 2 uses entries 1 and 2, so entry 3 stays zero.
  jan.R8AUTOKORREL = {0.0, 0.5, 0.25, 0.0};
  jan.R8ANTEIL = {0.0, 0.5, 0.5, 0.0};
  par(12).StdAbw = 4.0;  // November's StdAbw stays 0
  ParRecord& feb = par(2);
  feb.Mittel = 20.0;
  feb.StdAbw = 2.0;
  feb.R8AUTOKORREL = {0.0, 0.5, 0.0, 0.0};
  // October 1999 .. February 2000.
  measured(DATE_JOIN(1999, 10, 1, 0, 0), {1.0f, 114.0f, 128.0f, 13.0f, 25.0f});
  GenRecord& g = *g_;
  EXPECT_EQ(GEN_MONTH_RESIDUALS(g, false), 1);
  const std::vector<std::string> l = file_lines(dir_.file("out1.txt"));
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0], "  Datum Qorg QM Qauto Qzufall ");
  // January: 2/4 · 0.5 · (128 − 120) · 0.5 + 1 · 0.25 · (114 − 110) · 0.5 = 1 + 0.5.
  EXPECT_EQ(l[1], " 01.01.2000 00:00   13.000   10.000    1.500    1.500");
  // February, S = StdAbw of January: 0.5 · (13 − 10) = 1.5, half the deviation.
  EXPECT_EQ(l[2], " 01.02.2000 00:00   25.000   20.000    1.500    3.500");
  // The memory still holds the lag used for the last row, January's 13, and not February's own 25.
  EXPECT_EQ(q.R4QLAST[1], 13.0f);
}

TEST_F(GenStages, ResidualListingOfThreeValuesAndFailures) {
  object();
  measured(DATE_JOIN(1999, 10, 1, 0, 0), {1.0f, 2.0f, 3.0f});
  EXPECT_EQ(GEN_MONTH_RESIDUALS(*g_, false), 1);
  // Three values leave no month to list; that is a success with the heading alone.
  EXPECT_EQ(file_lines(dir_.file("out1.txt")), (std::vector<std::string>{"  Datum Qorg QM Qauto Qzufall "}));
  gen_fail_allocations(0);
  EXPECT_EQ(GEN_MONTH_RESIDUALS(*g_, false), GEN_RC_ALLOC);
  gen_fail_allocations(-1);
  QMON_GET(1)->InputBinFile = dir_.file("none.bin");
  const int32_t rc = GEN_MONTH_RESIDUALS(*g_, false);
  EXPECT_LT(rc, 0);
  std::string line = w(" Fehler beim Lesen der Werte aus Binär-Datei Fehlernummer: ");
  // The number in the message must be the returned code itself, written four wide, whatever code
  // the failed reading gives.
  put_I(line, rc, 4);
  EXPECT_EQ(log_lines().back(), line);
  // Comes last, because without objects both stages refuse to run and the earlier checks need
  // object 1.
  QMON_RELEASE();
  EXPECT_EQ(GEN_MONTH_RESIDUALS(*g_, false), GEN_RC_INVALID);
  EXPECT_EQ(GEN_FORECAST_HINDCAST(*g_, false), GEN_RC_INVALID);
}

}  // namespace
}  // namespace qx::test
