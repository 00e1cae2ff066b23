// The smoothing of u(D) and w(D) over the duration ranges, the range limits,
// the final formulas and the depth tables, on arrays of u and w.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "statistics_fixture.h"
#include "tasks/statistics/nmatrix_idf.h"
#include "tasks/statistics/nmatrix_regression.h"

namespace qx::test {
namespace {

constexpr int32_t kReport = 91;
constexpr int32_t kMatrix = 92;

class NmatrixRegressionTest : public StatisticsTest {
 protected:
  void SetUp() override {
    StatisticsTest::SetUp();
    ASSERT_EQ(FILE_OPEN_TEXT(kReport, path(), 3), 1);
  }
  std::string path() const { return dir_.file("report.txt"); }
  std::vector<std::string> report() {
    FILE_CLOSE(kReport);
    return lines_of(path());
  }
  // Durations 1..21 from the functions, every one computed.
  void fill(float (*u)(float), float (*w)(float), int first = 1) {
    for (int i = first; i <= 21; ++i) {
      const float D = static_cast<float>(IDAUER[i - 1]);
      d_.R4UP[i - 1] = u(D);
      d_.R4WP[i - 1] = w(D);
      d_.computed[i - 1] = true;
    }
  }
  int32_t regress(int lower, int upper, const char* type = "KOSTRA") {
    int32_t status = 99;
    TNSTAT_NMATRIX_REGRESSION(kReport, d_, status, lower, upper, fits_, type);
    return status;
  }
  static int find(const std::vector<std::string>& lines, const std::string& text) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == text) return static_cast<int>(i);
    return -1;
  }
  NmatrixDurations d_;
  NmatrixFits fits_;
};

float lin_u(float D) { return 2.0f + 3.0f * std::log(D); }
float exp_w(float D) { return std::exp(0.5f + 0.2f * std::log(D)); }
float range2_u(float D) { return 12.5f + 3.25f * std::log(D); }
float hyper_u(float D) { return 30.0f * D / (10.0f + D); }
float wavy_u(float D) { return 10.0f + 4.0f * std::log(D) + 0.3f * std::sin(D); }
float wavy_w(float D) { return 2.0f + 0.5f * std::log(D) + 0.1f * std::cos(D); }

TEST_F(NmatrixRegressionTest, ExactFormsGiveTheirCoefficientsAndZeroVariation) {
  fill(lin_u, exp_w);
  EXPECT_EQ(regress(5, 180, "LS"), 0);
  const std::vector<std::string> r = report();
  ASSERT_EQ(r.size(), 16u);
  EXPECT_EQ(r[2], " BEREICH 1    Variationskoeffizienten fuer");
  // u is exactly single-logarithmic, w exactly double-logarithmic.
  EXPECT_EQ(r[3].substr(0, 38), "  einfachlog. Ansatz  :  Su =    0.000");
  EXPECT_EQ(r[4].substr(38), "  Sw =    0.000");
  EXPECT_EQ(r[7], " BEREICH  1 - einfachlogarithmischer Ansatz :   ");
  EXPECT_EQ(r[8], "              u(D) =     2.000 +     3.000 * ln(D)");
  EXPECT_EQ(r[10], "            - doppeltlogarithmischer Ansatz :   ");
  EXPECT_EQ(r[12], "              w(D) = exp[    0.500 +     0.200 * ln(D)]");
  EXPECT_EQ(r[13], "            - hyperbolischer Ansatz :           ");
  EXPECT_EQ(fits_.ITYP_RSU[0], 1);
  EXPECT_EQ(fits_.ITYP_RSW[0], 2);
  ASSERT_EQ(FILE_OPEN_TEXT(kReport, path(), 3), 1);
  int32_t status = -1;
  TNSTAT_NMATRIX_LIMITS(kReport, d_, status, fits_);
  EXPECT_EQ(report()[8], "BEREICH 1    [ 5 min  <  D  <   3 h ]  - ed");
  // "KOSTRA" takes the double-logarithmic forms all the same.
  ASSERT_EQ(FILE_OPEN_TEXT(kReport, path(), 3), 1);
  EXPECT_EQ(regress(5, 180), 0);
  EXPECT_EQ(fits_.ITYP_RSU[0], 2);
  EXPECT_EQ(fits_.ITYP_RSW[0], 2);
  // Its case counts: "kostra" follows the coefficients.
  EXPECT_EQ(regress(5, 180, "kostra"), 0);
  EXPECT_EQ(fits_.ITYP_RSU[0], 1);
  // u = w = 1: both forms fit exactly, and the tie takes form 2.
  for (int i = 0; i < 21; ++i) d_.R4UP[i] = d_.R4WP[i] = 1.0f;
  EXPECT_EQ(regress(5, 180, "LS"), 0);
  EXPECT_EQ(fits_.ITYP_RSU[0], 2);
  EXPECT_EQ(fits_.ITYP_RSW[0], 2);
}

TEST_F(NmatrixRegressionTest, RangeTwoHyperbolaAndTwoDurations) {
  fill(range2_u, exp_w);
  EXPECT_EQ(regress(180, 2880), 0);
  std::vector<std::string> r = report();
  EXPECT_EQ(r[7], " BEREICH  2 - einfachlogarithmischer Ansatz :   ");
  EXPECT_EQ(r[7].size(), 48u);
  EXPECT_EQ(r[8], "              u(D) =    12.500 +     3.250 * ln(D)");
  ASSERT_EQ(FILE_OPEN_TEXT(kReport, path(), 3), 1);
  // u = 30 D / (10 + D): the hyperbola through 15 and 60 minutes.
  fill(hyper_u, exp_w);
  EXPECT_EQ(regress(5, 180), 0);
  EXPECT_NEAR(fits_.R4AU[0][2], 30.0f, 1e-3f);
  EXPECT_NEAR(fits_.R4BU[0][2], 10.0f, 1e-3f);
  r = report();
  EXPECT_EQ(r[14], "              u(D) =    30.000 * D / (   10.000 + D)");
  // Skip5min: range 1 is 120 and 180 minutes; both fits pass through both
  // points, and form 3 is form 2 (15 and 60 minutes were not evaluated).
  ASSERT_EQ(FILE_OPEN_TEXT(kReport, path(), 3), 1);
  d_ = NmatrixDurations{};
  fill(wavy_u, wavy_w, 9);
  EXPECT_EQ(regress(120, 180), 0);
  r = report();
  EXPECT_EQ(r[3], "  einfachlog. Ansatz  :  Su =    0.000  Sw =    0.000");
  EXPECT_EQ(r[4], "  doppeltlog. Ansatz  :  Su =    0.000  Sw =    0.000");
  EXPECT_EQ(fits_.R4AU[0][2], fits_.R4AU[0][1]);
}

TEST_F(NmatrixRegressionTest, AMeanOfZeroAndADegenerateHyperbolaHaveNoValues) {
  fill(lin_u, exp_w);
  // w = 0 at every duration: its coefficient of variation divides by a
  // mean of 0; u(60) = 4 u(15) puts 0 under the hyperbola's fraction.
  for (int i = 0; i < 21; ++i) d_.R4WP[i] = 0.0f;
  d_.R4UP[6] = 4.0f * d_.R4UP[2];
  EXPECT_EQ(regress(5, 180), 0);
  const std::vector<std::string> r = report();
  EXPECT_EQ(r[3].substr(38), "  Sw = ********");  // -9999.999 is too wide for F8.3
  EXPECT_EQ(r[4].substr(38), "  Sw = ********");
  // Without a hyperbola form 3 is form 2.
  EXPECT_EQ(fits_.R4AU[0][2], fits_.R4AU[0][1]);
  EXPECT_EQ(fits_.R4BU[0][2], fits_.R4BU[0][1]);
}

TEST_F(NmatrixRegressionTest, NonPositiveValuesTakeTheSingleLogarithmicForm) {
  fill(wavy_u, wavy_w);
  d_.R4WP[16] = -0.5f;  // 2880 minutes, ranges 2 and 3
  EXPECT_EQ(regress(2880, 8640), 0);
  EXPECT_EQ(fits_.ITYP_RSU[2], 2);
  EXPECT_EQ(fits_.ITYP_RSW[2], 1);
  EXPECT_EQ(entries(), (std::vector<LogEntry>{
                           {"WARNING", "Range 3: u(D) or w(D) <= 0, single-logarithmic form used! "
                                       "{TNSTAT_NMATRIX_REGRESSION}"}}));
  const std::vector<std::string> r = report();
  EXPECT_EQ(r[4].substr(38), "  Sw = ********");  // -9999.999 is too wide for F8.3
  EXPECT_EQ(r[12], "              w(D) = exp[-9999.999 + -9999.999 * ln(D)]");
  // Limits that name no range.
  int32_t status = 0;
  TNSTAT_NMATRIX_REGRESSION(kReport, d_, status, 5, 200, fits_, "KOSTRA");
  EXPECT_LT(status, 0);
}

TEST_F(NmatrixRegressionTest, RangesJoinContinuouslyAtTheLimits) {
  fill(wavy_u, wavy_w);
  for (const char* type : {"KOSTRA", "LS"}) {
    fits_ = NmatrixFits{};
    ASSERT_EQ(FILE_OPEN_TEXT(kReport, path(), 3), 1);
    ASSERT_EQ(regress(5, 180, type), 0);
    ASSERT_EQ(regress(180, 2880, type), 0);
    ASSERT_EQ(regress(2880, 8640, type), 0);
    int32_t status = -5;
    TNSTAT_NMATRIX_LIMITS(kReport, d_, status, fits_);
    EXPECT_EQ(status, 0);
    auto final_value = [&](bool of_u, int r, float D) {
      const int form = of_u ? fits_.ITYP_RSU[r - 1] : fits_.ITYP_RSW[r - 1];
      const float a = of_u ? fits_.R4AU_END[r - 1] : fits_.R4AW_END[r - 1];
      const float b = of_u ? fits_.R4BU_END[r - 1] : fits_.R4BW_END[r - 1];
      const float y = a + b * std::log(D);
      return form == 2 ? std::exp(y) : y;
    };
    for (bool of_u : {true, false}) {
      const float v3 = of_u ? fits_.u3h : fits_.w3h;
      const float v48 = of_u ? fits_.u48h : fits_.w48h;
      EXPECT_NEAR(final_value(of_u, 1, 180.0f), v3, 1e-5f * std::fabs(v3)) << type;
      EXPECT_NEAR(final_value(of_u, 2, 180.0f), v3, 1e-5f * std::fabs(v3)) << type;
      EXPECT_NEAR(final_value(of_u, 2, 2880.0f), v48, 1e-5f * std::fabs(v48)) << type;
      EXPECT_NEAR(final_value(of_u, 3, 2880.0f), v48, 1e-5f * std::fabs(v48)) << type;
    }
    const std::vector<std::string> r = report();
    const int at = find(r, " Parameter u und w an den Bereichsgrenzen ");
    ASSERT_GE(at, 0);
    EXPECT_NEAR(std::atof(r[at + 1].substr(19, 9).c_str()), fits_.u3h, 1e-3);
    EXPECT_NEAR(std::atof(r[at + 2].substr(37, 9).c_str()), fits_.w48h, 1e-3);
    const std::string mark = std::string(type) == "KOSTRA" ? " - dd" : "";
    if (!mark.empty()) {
      EXPECT_EQ(r[at + 6], "BEREICH 1    [ 5 min  <  D  <   3 h ]  - dd");
      EXPECT_EQ(r[at + 12], "BEREICH 3    [ 48 h   <  D  <   6 d ]  - dd");
      std::string formula = " N(Tn,D) = exp[";
      char buf[128];
      std::snprintf(buf, sizeof buf, "%9.3f + %9.3f * ln D] + exp[%9.3f + %9.3f * ln D] * ln Tn",
                    fits_.R4AU_END[2], fits_.R4BU_END[2], fits_.R4AW_END[2], fits_.R4BW_END[2]);
      EXPECT_EQ(r[at + 11], "");
      EXPECT_EQ(r[at + 13], formula + buf);
    }
  }
}

TEST_F(NmatrixRegressionTest, MixedFormsAtTheThreeHourLimit) {
  fits_.ITYP_RSU[0] = 1;
  fits_.ITYP_RSU[1] = 2;
  fits_.R4AU[0][0] = 1.0f;
  fits_.R4BU[0][0] = 2.0f;
  fits_.R4AU[1][1] = 1.5f;
  fits_.R4BU[1][1] = 0.25f;
  fits_.ITYP_RSU[2] = 2;
  fits_.R4AU[2][1] = 1.0f;
  fits_.R4BU[2][1] = 0.3f;
  fill(wavy_u, wavy_w);
  int32_t status = 0;
  TNSTAT_NMATRIX_LIMITS(kReport, d_, status, fits_);
  const float l180 = std::log(180.0f);
  EXPECT_FLOAT_EQ(fits_.u3h, 0.5f * (1.0f + 2.0f * l180 + std::exp(1.5f + 0.25f * l180)));
  // Form 2 of range 2 runs through both limit values.
  EXPECT_NEAR(std::exp(fits_.R4AU_END[1] + fits_.R4BU_END[1] * std::log(2880.0f)), fits_.u48h,
              1e-5f * fits_.u48h);
  // No form of w anywhere: its limit values stay unset and no formula is
  // written.
  EXPECT_FLOAT_EQ(fits_.w3h, -9999.999f);
  const std::vector<std::string> r = report();
  EXPECT_EQ(r.size(), 7u);
}

TEST_F(NmatrixRegressionTest, FailedWritesEndWithNegativeStatus) {
  fill(wavy_u, wavy_w);
  FILE_CLOSE(kReport);
  entries();
  EXPECT_LT(regress(5, 180), 0);
  EXPECT_EQ(errors(), std::vector<std::string>{"Fehler beim Schreiben des Variationskoeffizienten!"});
  EXPECT_EQ(fits_.ITYP_RSU[0], 0);
  int32_t status = 0;
  TNSTAT_NMATRIX_LIMITS(kReport, d_, status, fits_);
  EXPECT_LT(status, 0);
  EXPECT_EQ(errors().back(), "Fehler beim Schreiben der Bereichsgrenzen!");
  fits_.ITYP_RSU[1] = fits_.ITYP_RSW[1] = 1;
  EXPECT_LT(TNSTAT_NMATRIX_RESULTS(kReport, fits_), 0);
  EXPECT_EQ(errors().back(), "Fehler beim Schreiben der Ergebnisse, Zeile: \"BEREICH 2    [ 3 h    <  D  <  48 h ]");
  ASSERT_EQ(FILE_OPEN_TEXT(kMatrix, dir_.file("m.txt"), 3), 1);
  EXPECT_FALSE(TNSTAT_NMATRIX_IDF(false, false, kMatrix, kReport, fits_));
  EXPECT_EQ(errors().back(), "Error writing the IDF report!");
  FILE_CLOSE(kMatrix);
  EXPECT_FALSE(TNSTAT_NMATRIX_IDF(false, false, kMatrix, kReport, fits_));
  EXPECT_EQ(errors().back(), "Error while writing duration [min]!");
}

class NmatrixIdfTest : public NmatrixRegressionTest {
 protected:
  // Range r in the form (1, 1) with u = a and w = c.
  void flat(int r, float a, float c) {
    fits_.ITYP_RSU[r - 1] = fits_.ITYP_RSW[r - 1] = 1;
    fits_.R4AU_END[r - 1] = a;
    fits_.R4AW_END[r - 1] = c;
  }
  std::vector<std::string> tables(bool skip5, bool skipday, std::vector<std::string>& matrix) {
    const std::string m = dir_.file("m.txt");
    EXPECT_EQ(FILE_OPEN_TEXT(kMatrix, m, 3), 1);
    EXPECT_TRUE(TNSTAT_NMATRIX_IDF(skip5, skipday, kMatrix, kReport, fits_));
    FILE_CLOSE(kMatrix);
    matrix = lines_of(m);
    return report();
  }
};

TEST_F(NmatrixIdfTest, RowsAndIntensities) {
  flat(1, 10.0f, 0.0f);
  flat(2, 20.0f, 0.0f);
  flat(3, 1.0f, 2.0f);
  std::vector<std::string> m;
  const std::vector<std::string> r = tables(false, false, m);
  ASSERT_EQ(m.size(), 23u);
  EXPECT_EQ(m[0], "# Duration_min    0.5    1.0    2.0    5.0   10.0   20.0   50.0  100.0");
  EXPECT_EQ(m[1], "     0    0.5    1.0    2.0    5.0   10.0   20.0   50.0  100.0");
  EXPECT_EQ(m[2], "     5   10.0   10.0   10.0   10.0   10.0   10.0   10.0   10.0");
  // 1 + 2 ln T: below 0 at T = 0.5.
  EXPECT_EQ(m[22], "  8640    0.0    1.0    2.4    4.2    5.6    7.0    8.8   10.2");
  ASSERT_EQ(r.size(), 28u);
  for (const std::string& line : r) EXPECT_EQ(line.size(), 118u) << line;
  EXPECT_EQ(r[4], " I    Durat     I     N    R      N    R      N    R      N    R      N    R      N    R      N    R      N    R     I");
  EXPECT_EQ(r[2].substr(0, 27), " I   intervall          0.5");
  // 10 mm in 5 minutes: 333.334 l/(s ha).
  EXPECT_EQ(r[6].substr(0, 30), " I     5 min    I   10.0 333.3");
  // 240 minutes at 20.0: 4 h and 13.889.
  EXPECT_EQ(r[16].substr(0, 30), " I     4   h    I   20.0  13.9");
  EXPECT_EQ(r[20].substr(0, 17), " I    18   h    I");
  EXPECT_EQ(r[21].substr(0, 30), " I     1   d    I   20.0   2.3");
  EXPECT_EQ(r[15].substr(0, 17), " I   180 min    I");
}

TEST_F(NmatrixIdfTest, SkipFlagsChooseTheRanges) {
  flat(1, 10.0f, 0.0f);
  flat(2, 20.0f, 0.0f);
  flat(3, 7.0f, 0.0f);
  std::vector<std::string> m;
  // Skip<DAY: only the durations from a day on, 1440 and 2880 minutes from
  // range 2, the longer ones from range 3; the same rows in the report.
  const std::vector<std::string> r = tables(false, true, m);
  ASSERT_EQ(m.size(), 8u);
  const char* kept[] = {"  1440", "  2880", "  4320", "  5760", "  7200", "  8640"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(m[2 + i].substr(0, 6), kept[i]);
    EXPECT_EQ(m[2 + i].substr(6, 7), i < 2 ? "   20.0" : "    7.0") << m[2 + i];
  }
  ASSERT_EQ(r.size(), 13u);
  EXPECT_EQ(r[6].substr(0, 24), " I     1   d    I   20.0");
  EXPECT_EQ(r[11].substr(0, 24), " I     6   d    I    7.0");
  ASSERT_EQ(FILE_OPEN_TEXT(kReport, path(), 3), 1);
  tables(true, false, m);
  for (int i = 2; i < 23; ++i) EXPECT_EQ(m[i].substr(6, 7), i < 19 ? "   20.0" : "    7.0") << m[i];
  // The hyperbola of range 1 for 5 and 10 minutes in the form (2, 2).
  ASSERT_EQ(FILE_OPEN_TEXT(kReport, path(), 3), 1);
  fits_.ITYP_RSU[0] = fits_.ITYP_RSW[0] = 2;
  fits_.R4AU[0][2] = 30.0f;
  fits_.R4BU[0][2] = 10.0f;
  fits_.R4AW[0][2] = -100.0f;  // w about 0
  fits_.R4AU_END[0] = 0.0f;
  fits_.R4AW_END[0] = -100.0f;
  tables(false, false, m);
  EXPECT_EQ(m[2].substr(6, 7), "   10.0");  // 30 * 5 / 15
  EXPECT_EQ(m[3].substr(6, 7), "   15.0");  // 30 * 10 / 20
  EXPECT_EQ(m[4].substr(6, 7), "    1.0");  // exp(0): the final formula from 15 minutes on
}

}  // namespace
}  // namespace qx::test
