// The CLASSMATRIX job's events, its classification of periods, the class
// statistics and the result files.
#include <gtest/gtest.h>

#include <filesystem>

#include "class_matrix_fixture.h"
#include "tasks/class_matrix/class_matrix_evaluate.h"
#include "tasks/class_matrix/class_matrix_input.h"
#include "timeseries/period_reader.h"

namespace qx::test {
namespace {

using ClassMatrixEvaluateTest = ClassMatrixTest;

// The events read from a binary event file of the values, one per hour from t0().
std::vector<double> read_events(const std::string& path, int32_t independent) {
  ClassMatrixJob& j = *TCLSMATRIX_GET(1);
  j.InputFileEvents = Text512(path);
  j.IndependentTime_min = independent;
  class_matrix_state().IUNIT_IN = 2211;
  class_matrix_state().IUNIT_OUT = 2212;
  EXPECT_TRUE(TCLSMATRIX_PROCESS_READEVENTS(j));
  const ClassMatrixWork& w = class_matrix_state().work;
  std::vector<double> hours;
  for (int32_t i = 0; i < w.NEVENTVAL; ++i) hours.push_back(w.M_R8EVENT[static_cast<size_t>(i)] - DATE_JOIN(2000, 1, 1, 0, 0, 0));
  return hours;
}

TEST_F(ClassMatrixEvaluateTest, BinaryEventsPairAndMerge) {
  ASSERT_TRUE(allocate_job({}));
  // 5, -1, 3, 7, -2: records 1-2 and 4-5 (record 3 is not followed by an end).
  const std::string ev = write_series("ev.bin", {5, -1, 3, 7, -2}, t0(), 1.0);
  EXPECT_EQ(read_events(ev, -2), (std::vector<double>{0, 1, 3, 4}));
  EXPECT_EQ(job().NEVENT, 2);
  // The gap from 01:00 to 03:00 is 120 minutes: merged at 120, not at 119.
  EXPECT_EQ(read_events(ev, 120), (std::vector<double>{0, 4}));
  EXPECT_EQ(job().NEVENT, 1);
  EXPECT_EQ(read_events(ev, 119), (std::vector<double>{0, 1, 3, 4}));
}

TEST_F(ClassMatrixEvaluateTest, LowPeriodListingClassesAndResults) {
  // "LOW", bound 5, hourly 0, 10, 10, 0: up at 00:30, down at 02:30, one
  // period of 120 minutes with 2 crossings, in duration class 2 (<= 360).
  // N = 1, rank 1, A 0, B 1, 10 years: Tn = (10 / 1) / (1 - 1/2) = 20 > 5, so
  // return-period class 1 of duration class 2 takes the bound 5.
  ASSERT_TRUE(run({0, 10, 10, 0}, {"QualTarget=LOW", "CountYears=10"}));
  const std::vector<std::string> l = listing();
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[0], " Element: E QualKey: Q");
  EXPECT_EQ(l[1], "    Ereignis              von              bis          Dauer [min]   Klasse Schnittpunkte");
  EXPECT_EQ(l[2], "E          1 01.01.2000 00:00     01.01.2000 03:00          180");
  EXPECT_EQ(l[3], "           1 01.01.2000 00:30 01.01.2000 02:30          120                5.000    2");
  const std::vector<std::string> r = result();
  std::vector<std::string> head = matrix_header("CLASSMATRIX", "K", 5, 2, "STRING", "STRING");
  head[11] = "Delimiter=|";
  ASSERT_GT(r.size(), head.size());
  EXPECT_EQ(std::vector<std::string>(r.begin(), r.begin() + head.size()), head);
  const std::vector<std::string> body(r.begin() + head.size(), r.end());
  const std::vector<std::string> expected = {
      "       N [-]|1h                  |6h                  ",
      "Number      |                   0|                   1",
      "Min         |           -9999.999|               5.000",
      "Max         |           -9999.999|               5.000",
      "5a          |           -9999.999|               5.000",
      "10a         |           -9999.999|           -9999.999",
      "",
      "[KLASSEN]",
      " Klasse       Wert",
      "      1                5.000",
      "",
      "[Input]",
      "Anzahl der Jahre fuer emp. Vertlg.:    10",
      "",
      "Key=1h, Werte:          0",
      "  Tn [a]                  Cls D [min] Datum",
      "",
      "Key=6h, Werte:          1",
      "  Tn [a]                  Cls D [min] Datum",
      "  20.000                5.000    120 01.01.2000 00:30",
  };
  EXPECT_EQ(body, expected);
  // One series file, for class 2 only, dated 2 January 1990.
  EXPECT_FALSE(std::filesystem::exists(dir_.file("res.result1.bin")));
  int32_t first = 0;
  int32_t last = 0;
  const std::string series = dir_.file("res.result2.bin");
  ASSERT_EQ(BIN_OPEN(kBinUnit, series, DateParts{}, DateParts{}, first, last), 1);
  std::vector<double> dates(1);
  std::vector<float> values(1);
  int32_t gaps = 0;
  ASSERT_EQ(BIN_READRANGE(kBinUnit, series, first, last, 1, 0, -9999.999, -9999.999f, gaps, 1, dates, values), 1);
  EXPECT_FLOAT_EQ(values[0], 5.0f);
  EXPECT_DOUBLE_EQ(dates[0], DATE_JOIN(1990, 1, 2, 0, 0, 0));
  FILE_CLOSE(kBinUnit);
}

TEST_F(ClassMatrixEvaluateTest, NoteLinesAndTheResultWithoutPeriodList) {
  // "HIGH", bound 7.5 reached (by 10) but never crossed in 10, 10: no values.
  ClassDefs c;
  c.values = {"7.5"};
  ASSERT_TRUE(run({10, 10}, {"CountYears=1", "OutputWithClsZre=0"}, c));
  const std::vector<std::string> l = listing();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[2], "E          1 01.01.2000 00:00     01.01.2000 01:00           60");
  terminate();
  ASSERT_TRUE(run({10, 7.5f}, {"CountYears=1", "OutputWithClsZre=0"}, c));
  EXPECT_EQ(listing().back(), "            Klasse <=    7.50: keine Werte!");
  EXPECT_EQ(result().back(), "      1                7.500");
}

TEST_F(ClassMatrixEvaluateTest, EventBeforeTheSeriesFails) {
  const std::string ev = write_series("ev.bin", {1, -1}, t0() - 1.0, 1.0);
  EXPECT_FALSE(run({0, 10, 10, 0}, {"InputFileEvents=" + ev, "CountYears=1"}));
  EXPECT_EQ(errors(), std::vector<std::string>{utf8_to_cp1252(
                          "Fehler beim Schreiben von Event     1! Ereignisanfang liegt außerhalb der Zeitreihe.")});
}

TEST_F(ClassMatrixEvaluateTest, EventBoundsSnapOntoTheSeries) {
  // Event 00:30-02:30 over 00:00..03:00: the dates of 01:00 and 03:00 move to
  // 00:30 and 02:30; the event line shows 120 minutes.
  const std::string ev = write_series_at("ev.bin", {t0() + 0.5, t0() + 2.5}, {1, -1});
  ASSERT_TRUE(run({0, 1, 2, 3}, {"InputFileEvents=" + ev, "CountYears=1"}));
  EXPECT_EQ(listing()[2], "E          1 01.01.2000 00:30     01.01.2000 02:30          120");
}

TEST_F(ClassMatrixEvaluateTest, JoinedPeriodsAndTheirDurations) {
  // "LOW", bound 5, 30-minute steps. Exceedances 01:00-02:00 and 07:00-08:00
  // (gap 300 < 360) join; at the end of the scan the span counts: 420.
  // A third exceedance 20:00-21:00 (gap 720) closes the joined one inside the
  // scan with its summed 120 minutes, and itself closes with 60.
  std::vector<float> v(46, 0.0f);
  // Half-hour samples: 10 at samples 2..3 crosses up at 00:45 and down at 01:45 (60 min).
  v[2] = v[3] = 10;     // 00:45-01:45
  v[14] = v[15] = 10;   // 06:45-07:45, gap 300
  const std::string zre = write_series("zre.bin", v, t0(), 0.5);
  ASSERT_TRUE(allocate_job({"InputFileZre=" + zre, "QualTarget=LOW", "CountYears=1", "UseAllEvents=1"}));
  ASSERT_TRUE(TASK_JOB_PROCESS(0, 1, 1));
  EXPECT_EQ(listing().back().substr(46, 13), "          420");
  terminate();
  v[40] = v[41] = 10;  // 19:45-20:45, gap 720 after 07:45
  write_series("zre.bin", v, t0(), 0.5);
  ASSERT_TRUE(allocate_job({"InputFileZre=" + zre, "QualTarget=LOW", "CountYears=1", "UseAllEvents=1"}));
  ASSERT_TRUE(TASK_JOB_PROCESS(0, 1, 1));
  const std::vector<std::string> l = listing();
  ASSERT_EQ(l.size(), 5u);
  EXPECT_EQ(l[3].substr(46, 13), "          120");
  EXPECT_EQ(l[4].substr(46, 13), "           60");
}

TEST_F(ClassMatrixEvaluateTest, AutomaticClassesAndTheQualTargetWarning) {
  // rmin 0, rmax 10, delta 2: 6 classes; HIGH 8..-2, LOW 0..10.
  ASSERT_TRUE(run({0, 10}, {"CountYears=1", "AutoClassDelta=2"}));
  EXPECT_EQ(job().NCLSUSED, 6);
  EXPECT_EQ(std::vector<float>(job().R4CLS.begin(), job().R4CLS.begin() + 6),
            (std::vector<float>{8, 6, 4, 2, 0, -2}));
  terminate();
  ASSERT_TRUE(run({0, 10}, {"CountYears=1", "AutoClassDelta=2", "QualTarget=high"}));
  EXPECT_EQ(job().QualTarget.view(), "LOW");
  EXPECT_EQ(std::vector<float>(job().R4CLS.begin(), job().R4CLS.begin() + 6),
            (std::vector<float>{0, 2, 4, 6, 8, 10}));
  terminate();
  // A gap does not pull the range down to the missing value.
  ASSERT_TRUE(run({0, -9999.999f, 10}, {"CountYears=1", "AutoClassDelta=2", "QualTarget=LOW"}));
  EXPECT_FLOAT_EQ(job().R4ZREMIN, 0.0f);
  EXPECT_EQ(job().NCLSUSED, 6);
  terminate();
  // Fixed classes: no more classes than bounds given, with a warning.
  ClassDefs c;
  c.values = {"1", "2"};
  ASSERT_TRUE(run({0, 10}, {"CountYears=1", "AutoClassDelta=2", "FixClassDef=1"}, c));
  EXPECT_EQ(job().NCLSUSED, 2);
}

// The statistics on hand-filled lists: N = 3, A 0, B 1, 10 years, Tn classes
// 5 and 10. Tn(r) = (10/3) / (1 - r/4): r 3 -> 13.33, 2 -> 6.67, 1 -> 4.44.
class ClassStatisticsTest : public ClassMatrixTest {
 protected:
  void fill(const char* target, float prob_b, int32_t n) {
    ASSERT_TRUE(allocate_job({"QualTarget=" + std::string(target)}));
    ClassMatrixJob& j = job();
    j.NYEARS = 10;
    j.NEVENT = 1;
    j.PROB_B = prob_b;
    j.NCLSTIME_H = 2;
    j.R4CLSTIME[0] = 60;
    j.R4CLSTIME[1] = 360;
    ASSERT_TRUE(TCLSMATRIX_ALLOCATE(j, 10));
    class_matrix_state().work.NZRE = 10;
    for (int32_t k = 1; k <= n; ++k) TCLSMATRIX_STORE_PERIOD(j, t0() + k, 30.0f, static_cast<float>(k));
    TCLSMATRIX_STORE_PERIOD(j, t0(), 360.0f, 1.0f);
    TCLSMATRIX_STORE_PERIOD(j, t0(), 360.0f, 2.0f);
    TCLSMATRIX_STORE_PERIOD(j, t0(), 1441.0f, 9.0f);  // no class
    TCLSMATRIX_STATISTICS(j);
  }
  float picked(int32_t tn_class, int32_t m) {
    return class_matrix_state().work.M_R4ARR2D2[static_cast<size_t>(tn_class - 1 + 2 * (m - 1))];
  }
};

TEST_F(ClassStatisticsTest, ReturnPeriodClassesOfBothTargets) {
  fill("LOW", 1.0f, 3);
  EXPECT_EQ(job().NCOUNTTIME[0], 3);
  EXPECT_EQ(job().NCOUNTTIME[1], 2);  // 360 minutes in class 2, 1441 not stored
  EXPECT_NEAR(STAT_TN_FROM_RANK(3, 3, 0, 1, 10), 13.33, 0.005);
  EXPECT_FLOAT_EQ(picked(1, 1), 2.0f);
  EXPECT_FLOAT_EQ(picked(2, 1), 3.0f);
  terminate();
  fill("HIGH", 1.0f, 3);
  EXPECT_FLOAT_EQ(picked(2, 1), 2.0f);
  EXPECT_FLOAT_EQ(picked(1, 1), 3.0f);
}

TEST_F(ClassStatisticsTest, ASubstitutePlottingConstantHoldsForItsClassOnly) {
  // B 2 and class 2 with 2 periods: that class is ranked with B = 1 (LOW,
  // ranks 1, 2: Tn 10/2 / (1 - 1/3) = 7.5 > 5 takes class 1 with the bound 1,
  // rank 2: 5/(1/3) = 15 > 10 takes class 2 with 2). Class 1 with 3 periods
  // keeps B = 2 (Tn 10/3 / (1 - r/5) for ranks 1, 2, 3: 4.17, 5.56, 8.33, so
  // only rank 2 is taken, by class 1).
  fill("LOW", 2.0f, 3);
  EXPECT_FLOAT_EQ(job().PROB_B, 2.0f);
  EXPECT_FLOAT_EQ(picked(1, 2), 1.0f);
  EXPECT_FLOAT_EQ(picked(2, 2), 2.0f);
  EXPECT_FLOAT_EQ(picked(1, 1), 2.0f);
  EXPECT_FLOAT_EQ(picked(2, 1), -9999.999f);
}

TEST_F(ClassStatisticsTest, AZeroDivisorTakesNoClass) {
  // A = B = 1 with N = 3: rank 3 gives (3 + 1)/(3 + 1) = 1, no return period.
  ASSERT_TRUE(allocate_job({"QualTarget=LOW"}));
  ClassMatrixJob& j = job();
  j.NYEARS = 10;
  j.NEVENT = 1;
  j.PROB_A = 1.0f;
  j.NCLSTIME_H = 1;
  j.R4CLSTIME[0] = 60;
  j.NCLSTN = 1;
  j.R4CLSTN[0] = 1000;
  ASSERT_TRUE(TCLSMATRIX_ALLOCATE(j, 4));
  for (int32_t k = 1; k <= 3; ++k) TCLSMATRIX_STORE_PERIOD(j, t0(), 30.0f, static_cast<float>(k));
  TCLSMATRIX_STATISTICS(j);
  EXPECT_FLOAT_EQ(class_matrix_state().work.M_R4ARR2D2[0], -9999.999f);
}

}  // namespace
}  // namespace qx::test
