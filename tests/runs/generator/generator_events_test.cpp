// The event-based daily and hourly series, the turning points and the
// recession search, with their files on units the test opens.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "core/console.h"
#include "core/file_units.h"
#include "generator_fixture.h"
#include "runs/generator/generator_events.h"
#include "timeseries/date_value.h"
#include "stats/stat_random.h"

namespace qx::test {
namespace {

using namespace qx::generator;

class GenEvents : public GeneratorTest {
 protected:
  void SetUp() override {
    GeneratorTest::SetUp();
    console_redirect(console_, false);
    gen_set_test_seed(std::pair<int64_t, int64_t>{5, 6});
    for (const auto& [unit, name] : kFiles) ASSERT_EQ(FILE_OPEN_TEXT(unit, dir_.file(name), 3), 1);
    a_.series_unit = 801;
    a_.listing_unit = 802;
    a_.monthly_unit = 803;
    a_.annual_unit = 804;
    a_.maximum_unit = 806;
    a_.CHQSTART = "01.11";
    a_.QREF = 20.0f;
    a_.NQMXI = 5;
    a_.QSTART = 5.0f;
    a_.FQQ = 0.1f;
    a_.EXTAU = 1.0f;
    a_.IMETH = 2;
    for (size_t m = 1; m <= 12; ++m) {
      a_.DQQM[m] = 10.0, a_.DQQS[m] = 2.0, a_.DQQCS[m] = 0.5, a_.DQQKOR[m] = 0.3;
      a_.DQTM[m] = 4.0, a_.DQTS[m] = 1.0, a_.DQTCS[m] = 0.5, a_.DQTKOR[m] = 0.3;
      a_.TQQM[m] = 2.0, a_.TQQS[m] = 1.0, a_.TQQCS[m] = 1.0;
      a_.TWM[m] = 5.0, a_.TWS[m] = 2.0, a_.TWCS[m] = 1.0;
      a_.A_FKT[m] = 0.5f, a_.B_FKT[m] = 0.0f;
      a_.QSTARTM[m] = 4.0f;
    }
  }
  void TearDown() override {
    stat_rand_script({});
    gen_set_test_seed(std::nullopt);
    GeneratorTest::TearDown();
  }
  std::vector<std::string> lines(int32_t unit) {
    for (const auto& [u, name] : kFiles)
      if (u == unit) {
        unit_flush(unit);
        return lines_of(TempDir::read(dir_.file(name)));
      }
    return {};
  }
  // The values of a file's lines (the F14.3 behind the date).
  std::vector<double> values(int32_t unit) {
    std::vector<double> v;
    for (const std::string& l : lines(unit)) v.push_back(std::stod(l.substr(15)));
    return v;
  }
  void period(const std::string& from, const std::string& to) {
    a_.SIMBEGINN = from;
    a_.SIMENDE = to;
  }
  static constexpr std::pair<int32_t, const char*> kFiles[5] = {
      {801, "series.txt"}, {802, "listing.txt"}, {803, "months.txt"}, {804, "years.txt"}, {806, "maxima.txt"}};
  GenEventArgs a_;
  std::ostringstream console_;
};

TEST_F(GenEvents, OneStepPeriod) {
  period("20000115 00:00", "20000115 00:00");
  EXPECT_TRUE(GEN_STEP_DAILY(a_));
  const std::vector<std::string> s = lines(801);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].substr(0, 15), "20000115 00:00 ");
  EXPECT_EQ(s[0].size(), 29u);
  EXPECT_NE(console_.str().find(std::string(17, ' ') + "Aktueller Zeitschritt: 15.01.2000 00:00"), std::string::npos)
      << console_.str();
  EXPECT_TRUE(lines(803).empty());
  EXPECT_TRUE(lines(804).empty());
  const std::vector<std::string> l = lines(802);
  ASSERT_GE(l.size(), 3u);
  EXPECT_EQ(l[0], "Tageswerte: ");
  EXPECT_EQ(l[2].substr(l[2].size() - 9), "        1");  // one step value
  EXPECT_EQ(l[3], "  ");
}

TEST_F(GenEvents, MonthlyMeansTheirLabelsAndTheAnnualMaximum) {
  period("19991201 00:00", "20000105 00:00");
  a_.CHQSTART = "01.01";
  EXPECT_TRUE(GEN_STEP_DAILY(a_));
  const std::vector<std::string> s = lines(801);
  ASSERT_EQ(s.size(), 36u);  // 31 days of December, 5 of January
  const std::vector<double> v = values(801);
  double december = 0.0, top = 0.0;
  for (size_t i = 0; i < 31; ++i) december += v[i];
  for (size_t i = 0; i < 32; ++i) top = std::max(top, v[i]);
  // No month closed on the first step; December's mean on 1 January with
  // December's year; January closed on the last step.
  const std::vector<std::string> m = lines(803);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].substr(0, 15), "19991201 00:00 ");
  EXPECT_NEAR(std::stod(m[0].substr(15)), december / 31.0, 1e-3);
  EXPECT_EQ(m[1].substr(0, 15), "20000101 00:00 ");
  // The year end 1 January 2000: the maximum of the steps up to it.
  const std::vector<std::string> x = lines(806);
  ASSERT_EQ(x.size(), 1u);
  EXPECT_EQ(x[0].substr(0, 15), "20000101 00:00 ");
  EXPECT_NEAR(std::stod(x[0].substr(15)), top, 1e-3);
  // The start month closes the year: the mean of December 1999 … labelled
  // with the year's last month, November, when the year begins in December.
  EXPECT_TRUE(lines(804).empty());
}

TEST_F(GenEvents, HourlyMonthsCloseOnceAndASecondCallRepeats) {
  period("20000130 00:00", "20000202 00:00");
  EXPECT_TRUE(GEN_STEP_HOURLY(a_));
  const std::vector<std::string> s = lines(801);
  ASSERT_EQ(s.size(), 3u * 24u + 1u);
  EXPECT_EQ(s[1].substr(0, 14), "20000130 01:00");
  const std::vector<std::string> m = lines(803);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].substr(0, 15), "20000101 00:00 ");
  EXPECT_EQ(m[1].substr(0, 15), "20000201 00:00 ");
  const std::vector<std::string> first_listing = lines(802);

  // The same inputs with the test seed: the same series, statistics from empty.
  for (const auto& [unit, name] : kFiles) {
    FILE_CLOSE(unit);
    ASSERT_EQ(FILE_OPEN_TEXT(unit, dir_.file(name), 3), 1);
  }
  EXPECT_TRUE(GEN_STEP_HOURLY(a_));
  EXPECT_EQ(lines(801), s);
  EXPECT_EQ(lines(802), first_listing);
}

TEST_F(GenEvents, RecessionClosedForms) {
  // With e = 2 / ln y, y = 2·QREF/L − 1, and τ0 = 1/(e − c):
  // τ0 / (c τ0 + 1) = 1/e = ½ ln y, and tanh(½ ln y) = (y − 1)/(y + 1), so
  // Q(τ0) = QREF (1 − (y − 1)/(y + 1)) = 2 QREF/(y + 1) = L.
  const GenRecessionStart r = GEN_RECESSION_TAU0(20.0f, 3.0f, 12.0f, 0.5f, 0.0f);
  EXPECT_EQ(r.c, 0.5f);
  EXPECT_NEAR(GEN_RECESSION_VALUE(20.0f, r.tau0, r.c), 12.0f, 12.0f * 1e-5f);
  // L = QREF moves by 0.001; c never below 1e-5.
  EXPECT_EQ(GEN_RECESSION_TAU0(20.0f, 3.0f, 20.0f, 0.5f, 0.0f).tau0,
            GEN_RECESSION_TAU0(20.0f, 3.0f, 20.001f, 0.5f, 0.0f).tau0);
  EXPECT_EQ(GEN_RECESSION_TAU0(20.0f, 3.0f, 12.0f, -5.0f, 0.0f).c, 1e-5f);
  // A level of 3·QREF has no abscissa: e = c + 0.001, a finite τ0 = 1000.
  EXPECT_NEAR(GEN_RECESSION_TAU0(20.0f, 3.0f, 60.0f, 0.5f, 0.0f).tau0, 1000.0f, 1.0f);
}

TEST_F(GenEvents, LagOneStep) {
  // u1 = 0: the deviate 0 for any u2; skews 0 keep it.
  const std::vector<float> zero{0.0f, 0.5f};
  stat_rand_script(zero);
  // SPREV 0: the ratio is 1: 10 + 0.5 · (14 − 10).
  GenAr1 r = GEN_AR1_NEXT(2, 10.0, 2.0, 0.0, 0.0, 0.0, 0.5, 0.5, 14.0);
  EXPECT_DOUBLE_EQ(r.value, 12.0);
  EXPECT_FALSE(r.bound);
  // A deviate far below: Kirby's form stops at the bound (skew 2: −1).
  const std::vector<float> low{0.999999f, 0.75f};
  stat_rand_script(low);
  r = GEN_AR1_NEXT(2, 10.0, 2.0, 2.0, 2.0, 2.0, 0.0, 0.0, 10.0);
  EXPECT_TRUE(r.bound);
}

TEST_F(GenEvents, StatisticsRecordsStart) {
  GenStatClass c{4, 1.0f, 2.0f, 1.0, 2.0, 3.0};
  GEN_STAT_RESET_WIDE(c);
  EXPECT_EQ(c.n, 0);
  EXPECT_EQ(c.minimum, 1.0e15f);
  EXPECT_EQ(c.maximum, -1.0e15f);
  EXPECT_EQ(c.S1 + c.S2 + c.S3, 0.0);
  GEN_STAT_RESET(c);
  EXPECT_EQ(c.minimum, 1.0e10f);
  EXPECT_EQ(c.maximum, -1.0e10f);
}

TEST_F(GenEvents, InputsThatCannotMakeASeries) {
  period("20000101 00:00", "2000130 00:00");
  EXPECT_FALSE(GEN_STEP_DAILY(a_));
  EXPECT_EQ(a_.IERR, -1);
  a_.IERR = 0;
  period("20000101 00:00", "20000110 00:00");
  a_.NQMXI = 0;
  EXPECT_FALSE(GEN_STEP_HOURLY(a_));
  EXPECT_EQ(a_.IERR, -1);
  a_.NQMXI = 5;
  a_.CHQSTART = "xx.11";
  EXPECT_FALSE(GEN_STEP_DAILY(a_));
  // A fall duration without deviation cannot be fitted.
  a_.CHQSTART = "01.11";
  a_.IERR = 0;
  a_.TWS[3] = 0.0;
  EXPECT_FALSE(GEN_STEP_DAILY(a_));
  EXPECT_EQ(a_.IERR, -1);
  EXPECT_TRUE(lines(801).empty());
  EXPECT_TRUE(lines(802).empty());
  EXPECT_TRUE(console_.str().empty());
}

TEST_F(GenEvents, LongEventsSteepRisesAndHighPeaksStayFinite) {
  // Falls of about 420 days in hours: events far beyond 8784 steps.
  for (size_t m = 1; m <= 12; ++m) a_.TWM[m] = 420.0, a_.TWS[m] = 1.0;
  period("20000101 00:00", "20000101 09:00");
  EXPECT_TRUE(GEN_STEP_HOURLY(a_));
  EXPECT_GT(generator_state().events.QTAL.size(), 10000u);
  EXPECT_EQ(lines(801).size(), 10u);

  // Rises of days in hours: j^k far above 88.7; peaks of 3·QREF.
  for (size_t m = 1; m <= 12; ++m) {
    a_.TWM[m] = 1.0, a_.TWS[m] = 0.5;
    a_.TQQM[m] = 5.0, a_.TQQS[m] = 1.0;
    a_.DQQM[m] = 60.0;
  }
  a_.maximum_unit = 0;
  period("20000101 00:00", "20000301 00:00");
  EXPECT_TRUE(GEN_STEP_HOURLY(a_));
  const std::vector<double> v = values(801);
  ASSERT_FALSE(v.empty());
  for (const double x : v) ASSERT_TRUE(std::isfinite(x));
  EXPECT_TRUE(lines(806).empty());
  const std::vector<std::string> s = lines(801);
  for (const std::string& l : s) ASSERT_EQ(l.find("N"), std::string::npos) << l;  // no NaN, no Infinity
  // A maximum unit that is not open: no line either.
  a_.maximum_unit = 807;
  period("19991201 00:00", "20000105 00:00");
  a_.CHQSTART = "01.01";
  EXPECT_TRUE(GEN_STEP_DAILY(a_));
}

TEST_F(GenEvents, TurningPoints) {
  period("20000125 00:00", "20000125 01:00");
  EXPECT_TRUE(GEN_TURNING_POINTS(a_));
  // The end lies before the first peak: trough, peak, trough.
  ASSERT_EQ(lines(801).size(), 3u);
  EXPECT_EQ(lines(801)[0].substr(0, 14), "20000125 00:00");

  // Rises of one day in January, of thirty in February: the second rise
  // starts in February and follows February's distribution.
  for (const auto& [unit, name] : kFiles) {
    FILE_CLOSE(unit);
    ASSERT_EQ(FILE_OPEN_TEXT(unit, dir_.file(name), 3), 1);
  }
  for (size_t m = 1; m <= 12; ++m) a_.TQQM[m] = 30.0, a_.TQQS[m] = 1.0;
  a_.TQQM[1] = 1.0, a_.TQQS[1] = 0.1;
  a_.TWM[1] = 10.0, a_.TWS[1] = 0.5;
  period("20000125 00:00", "20000225 00:00");
  EXPECT_TRUE(GEN_TURNING_POINTS(a_));
  const std::vector<std::string> l = lines(801);
  ASSERT_GE(l.size(), 4u);
  const auto when = [](const std::string& s) {
    return DATE_JOIN(std::stoi(s.substr(0, 4)), std::stoi(s.substr(4, 2)), std::stoi(s.substr(6, 2)),
                     std::stoi(s.substr(9, 2)), 0, 0);
  };
  EXPECT_LT(when(l[1]) - when(l[0]), 3 * 24.0);   // January's rise
  EXPECT_GT(when(l[3]) - when(l[2]), 20 * 24.0);  // February's rise
}

TEST_F(GenEvents, RecessionSearch) {
  float level = 10.0f, L = 8.0f;
  // X1·X3/X2 ≥ 1: RMAX 1; a target reached at once gives the grid start.
  // Forty single-precision subtractions of 0.025 from 1 leave a rounding
  // rest of 3.91155e-7 (worked out in single precision with Python's
  // struct); taken as zero, the start is 0.025 + 3.9e-7, not 3.9e-7.
  GenRecessionSearch r = GEN_RECESSION_SEARCH(2.0f, 1.0f, 1.0f, level, -1.0f, 3, 20.0f, L, 0.5f, 0.0f, 1.0f);
  EXPECT_NEAR(r.r, 0.0250004f, 1e-6f);
  EXPECT_NEAR(level, 10.0f * (1.0f - r.r), 1e-5f);
  EXPECT_EQ(generator_state().events.search_r, r.r);
  // A target never reached: at most 40 passes, r ≤ 1.
  level = 10.0f;
  r = GEN_RECESSION_SEARCH(2.0f, 1.0f, 1.0f, level, 1e9f, 3, 20.0f, L, 0.5f, 0.0f, 1.0f);
  EXPECT_LE(r.r, 1.0f);
  EXPECT_GT(r.r, 0.95f);  // the last of the forty grid values, r0 + 39·0.025
  // RMAX 0.06: grid 0.01, 0.035, 0.06; a target never reached ends on 0.06
  // with the level reduced three times: 10·0.99·0.965·0.94.
  level = 10.0f;
  r = GEN_RECESSION_SEARCH(0.06f, 1.0f, 1.0f, level, 1e9f, 3, 20.0f, L, 0.5f, 0.0f, 1.0f);
  EXPECT_NEAR(r.r, 0.06f, 1e-5f);
  EXPECT_NEAR(level, 10.0f * 0.99f * 0.965f * 0.94f, 1e-4f);
  // X2 = 0: nothing happens.
  level = 10.0f;
  r = GEN_RECESSION_SEARCH(2.0f, 0.0f, 1.0f, level, 1.0f, 3, 20.0f, L, 0.5f, 0.0f, 1.0f);
  EXPECT_EQ(level, 10.0f);
  EXPECT_EQ(r.r, 0.0f);
  // L = QREF is raised by 0.001 for the caller.
  L = 20.0f;
  level = 10.0f;
  GEN_RECESSION_SEARCH(2.0f, 1.0f, 1.0f, level, -1.0f, 3, 20.0f, L, 0.5f, 0.0f, 1.0f);
  EXPECT_EQ(L, 20.001f);
}

}  // namespace
}  // namespace qx::test
