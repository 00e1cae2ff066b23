// The CALCULATE job through the dispatchers: its attributes and weights, its
// checks, and the series it makes.
#include <gtest/gtest.h>

#include "calc_fixture.h"
#include "core/cp1252.h"
#include "support/test_paths.h"

namespace qx::test {
namespace {

class CalculateJobTest : public CalcTest {
 protected:
  // One CALCULATE job of section C with the further lines (and any sections
  // after it) allocated.
  bool read(const std::vector<std::string>& keys) {
    std::vector<std::string> section = {"[C]", "Input=%1", "Output=%2"};
    section.insert(section.end(), keys.begin(), keys.end());
    return allocate({{"C", "CALCULATE"}}, section, 5);
  }
  // Read and run once on the series.
  bool run(const std::vector<std::string>& keys, const std::vector<double>& dates, const std::vector<float>& values) {
    in_ = write_series_at("in.bin", dates, values);
    if (!read(keys)) return false;
    entries();
    return process(1, in_, out());
  }
  static std::vector<double> days(int n, DATE_VALUE start = DATE_JOIN(2001, 1, 1, 0, 0)) {
    std::vector<double> d;
    for (int i = 0; i < n; ++i) d.push_back(start + 24.0 * i);
    return d;
  }
  // The job's own ERROR entry: the last before the server's entry on a
  // failed READ.
  std::string read_error() {
    const std::vector<std::string> e = errors();
    return e.size() >= 2 ? e[e.size() - 2] : std::string();
  }
  std::vector<std::string> warnings() {
    std::vector<std::string> w;
    for (const LogEntry& e : entries())
      if (e.kind == "WARNING") w.push_back(e.text);
    return w;
  }
  CalcJob& job() { return *TCALC_FIND(1); }
  std::string in_;
};

constexpr const char* kGiven[] = {"Unit=m3/s", "StartDate=", "EndDate=", "TimeStepDate=01.11.1990 00:00",
                                  "TimeStepCount=1", "TimeMode=HYO", "Interpretation=1",
                                  "InterpretationTarget=1"};
std::vector<std::string> given(std::vector<std::string> more) {
  std::vector<std::string> keys(std::begin(kGiven), std::end(kGiven));
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

TEST_F(CalculateJobTest, ThreeKeysReadWithNineWarnings) {
  ASSERT_TRUE(read({"CalcMode=Mean"}));
  const std::string a = "C:Attribut \"";
  EXPECT_EQ(warnings(),
            (std::vector<std::string>{
                a + "Unit\" ist nicht angegeben. Faktor-Einheit wird zu 1 gesetzt!",
                a + "StartDate\" ist nicht angegeben. Einlesen erfolgt ab Beginn der Zeitreihe",
                a + "EndDate\" ist nicht angegeben. Einlesen erfolgt bis Ende der Zeitreihe",
                a + "TimeStepDate\" ist nicht angegeben. Bezugsdatum wird gesetzt auf:01.11.1990 00:00",
                a + "TimeStep\" ist nicht gesetzt! Original Reihe wird eingelesen.",
                a + "TimeStepCount\" ist nicht angegeben. Wird auf 1 gesetzt!",
                a + "TimeMode\" ist nicht gesetzt! Wird gesetzt auf: \"HYO\"",
                a + "Interpretation\" ist nicht angegeben. Wird gesetzt zu \"Interpolieren\"",
                a + "InterpretationTarget\" ist nicht angegeben. Wird gesetzt zu \"Summe/dt\""}));
  EXPECT_EQ(job().Unit.view(), "");
  EXPECT_EQ(job().TimeStepDate.view(), "01.11.1990 00:00");
  EXPECT_EQ(job().TimeStep.view(), "");
  EXPECT_EQ(job().TimeStepCount, 1);
  EXPECT_EQ(job().TimeMode.view(), "HYO");
  EXPECT_EQ(job().Interpretation, 1);
  EXPECT_EQ(job().InterpretationTarget, 5);
  EXPECT_EQ(job().calc_code, 2);
  EXPECT_EQ(job().weight_count, 0);
  EXPECT_EQ(job().weight(1), 1.0f);
}

TEST_F(CalculateJobTest, CalcModeMustBeGivenAndIsCaseSensitive) {
  EXPECT_FALSE(read({"TimeStep=day"}));
  EXPECT_EQ(read_error(), "C:Attribut \"CalcMode\" ist nicht gesetzt!");

  fresh_job();
  SetUp();
  ASSERT_TRUE(run(given({"TimeStep=day", "CalcMode=mean"}), days(3), {1, 2, 3}) == false);
  EXPECT_EQ(job().TimeStep.view(), "d");
  EXPECT_EQ(errors(), std::vector<std::string>{utf8_to_cp1252("Input für \"CalcMode\" unbekannt! {TCALC_PROCESS}")});
  EXPECT_EQ(job().calc_code, -1);

  fresh_job();
  SetUp();
  EXPECT_FALSE(read({"CalcMode=Mean", "Interpretation=abc"}));
  EXPECT_EQ(read_error(), "Falsches Format bei \"Interpretation");
}

TEST_F(CalculateJobTest, WeightsOfAMovingAverage) {
  struct Case {
    std::vector<std::string> lines;
    std::vector<float> weights;  // empty: READ fails with the error
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"Weight=3", "StartWeight=", "1", "2", "1"}, {1, 2, 1}, ""},
      // Only the first value of a line is a weight.
      {{"Weight=3", "StartWeight=", "1 2 1", "5", "6"}, {1, 5, 6}, ""},
      {{"Weight=3", "WeightFactorAll=0.5", "StartWeight="}, {0.5f, 0.5f, 0.5f}, ""},
      {{"Weight={W3}", "", "[W3]", "Count=3", "# comment", "1", "2", "1"}, {1, 2, 1}, ""},
      {{"Weight=3"}, {}, "Fehler beim Lesen der Weight-Zeilen"},
      {{"Weight=1001", "StartWeight="}, {}, "C:Attribut \"Weight\" Anzahl zu hoch! Erlaubt sind maximal: 1000"},
      {{"Weight=%4"}, {}, "C:Attribut \"Weight\" darf nicht als Variable gesetzt sein!"},
      {{"Weight=3", "WeightFactorAll=%4"}, {}, "C:Attribut: WeightFactorAll darf nicht als Variable gesetzt sein!"},
  };
  for (const Case& c : cases) {
    fresh_job();
    SetUp();
    std::vector<std::string> keys = given({"CalcMode=MOVINGAVG"});
    keys.insert(keys.end(), c.lines.begin(), c.lines.end());
    const bool ok = read(keys);
    const std::vector<LogEntry> log = entries();
    if (c.weights.empty()) {
      EXPECT_FALSE(ok) << c.lines[0];
      ASSERT_GE(log.size(), 2u);
      EXPECT_EQ(log[log.size() - 2].text, c.error) << c.lines[0];
      continue;
    }
    ASSERT_TRUE(ok) << c.lines[0];
    EXPECT_EQ(job().R4WEIGHT, c.weights) << c.lines[0];
    int factor_warnings = 0;
    for (const LogEntry& e : log)
      factor_warnings += e.text == "C:Attribut; WeightFactorAll ist nicht angegeben. Gewichtungen werden eingelesen "
                                  "bei MOVINGAVG";
    EXPECT_EQ(factor_warnings, c.lines[1].rfind("WeightFactorAll", 0) == 0 ? 0 : 1) << c.lines[0];
  }
}

TEST_F(CalculateJobTest, ChecksBeforeAndAfterTheCalculation) {
  struct Case {
    std::vector<std::string> keys;
    int n_values;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"CalcMode=MOVINGAVG", "Weight=4", "WeightFactorAll=1", "StartWeight="}, 5,
       utf8_to_cp1252("Input für: Weight muss eine ungerade Zahl sein! {TCALC_PROCESS}")},
      {{"CalcMode=Mean", "TimeStep=d", "Unit=mm"}, 5, "Die Einheit \"mm\" kann nicht integriert werden!"},
      {{"CalcMode=Mean"}, 5, "Mean (Anzahl ermitteln) fehlgeschlagen. Errorcode:  -145\" {TCALC_PROCESS_CALC}!"},
      {{"CalcMode=DIFF", "TimeStep=d"}, 5, "DIFF (Berechnung) fehlgeschlagen. Errorcode:  -145\" {TCALC_PROCESS_CALC}!"},
      {{"CalcMode=MAX", "TimeStep=d"}, 1, "MAX (Anzahl ermitteln) fehlgeschlagen. Errorcode:     0\" {TCALC_PROCESS_CALC}!"},
      {{"CalcMode=MAX", "TimeStep=d", "TimeStepDate=01.11.1990"}, 5, "Attribut \"TimeStepDate\" ist unzulaessig!"},
      {{"CalcMode=MAX", "TimeStep=m", "TimeStepDate=31.01.2001 00:00"}, 60,
       "MAX (Anzahl ermitteln) fehlgeschlagen. Errorcode:  -145\" {TCALC_PROCESS_CALC}!"},
      {{"CalcMode=MAX", "TimeStep=w", "TimeStepDate=31.01.2001 00:00"}, 60,
       "MAX (Anzahl ermitteln) fehlgeschlagen. Errorcode:  -145\" {TCALC_PROCESS_CALC}!"},
      {{"CalcMode=MAX", "TimeStep=d", "TimeMode=hyo"}, 5, utf8_to_cp1252("Input für \"TimeMode\" unbekannt! {TCALC_PROCESS}")},
      {{"CalcMode=MAX", "TimeStep=d", "Interpretation=0"}, 5,
       utf8_to_cp1252("Input für \"Interpretation\" unzulässig! Muss zwischen 1 und 5 sein. {TCALC_PROCESS}")},
  };
  for (const Case& c : cases) {
    fresh_job();
    SetUp();
    std::vector<std::string> keys = given({});
    // A key given twice: the case's line stands first and wins.
    keys.insert(keys.begin(), c.keys.begin(), c.keys.end());
    std::vector<float> values(static_cast<size_t>(c.n_values), 1.0f);
    // From 1 February: a grid of day 31 cannot be formed in that month.
    EXPECT_FALSE(run(keys, days(c.n_values, DATE_JOIN(2001, 2, 1, 0, 0)), values)) << c.keys[0];
    EXPECT_EQ(errors(), std::vector<std::string>{c.error}) << c.keys[0] << " " << c.keys.back();
    EXPECT_TRUE(read_series(out()).values.empty());
  }
}

TEST_F(CalculateJobTest, CalcModeFromAVariablePerInputElement) {
  // One hydrological year from the default reference date: the extreme of
  // the ten days and its own date (the earliest of equal minima).
  in_ = write_series_at("in.bin", days(10), {3, 1, 4, 1, 5, 9, 2, 6, 5, 3});
  ASSERT_TRUE(read(given({"CalcMode=%5", "TimeStep=y"})));
  TVARIA_LET_STRING(5, "MAX");
  ASSERT_TRUE(process(1, in_, out()));
  CalcSeries s = read_series(out());
  EXPECT_EQ(s.values, std::vector<float>{9});
  EXPECT_EQ(s.dates, std::vector<double>{DATE_JOIN(2001, 1, 6, 0, 0)});
  TVARIA_LET_STRING(5, "MIN");
  ASSERT_TRUE(process(1, in_, out()));
  s = read_series(out());
  EXPECT_EQ(s.values, std::vector<float>{1});
  EXPECT_EQ(s.dates, std::vector<double>{DATE_JOIN(2001, 1, 2, 0, 0)});
}

TEST_F(CalculateJobTest, MeanAndIntegralOfOneDay) {
  const DATE_VALUE d0 = DATE_JOIN(2001, 3, 5, 0, 0);
  const std::vector<double> hours = {d0 + 1, d0 + 2, d0 + 3, d0 + 4};
  // Interpretation 2: each value holds until the next stamp, so the step from
  // 01:00 to 24:00 holds 1, 2 and 3 for an hour each: mean 2.0, dated at the
  // middle of 01:00 and 24:00 (12:30).
  ASSERT_TRUE(run({"CalcMode=Mean", "TimeStep=d", "Interpretation=2", "InterpretationTarget=1", "Unit=m3/s"}, hours,
                  {1, 2, 3, 4}));
  CalcSeries s = read_series(out());
  EXPECT_EQ(s.values, std::vector<float>{2.0f});
  EXPECT_EQ(s.dates, std::vector<double>{d0 + 12.5});

  fresh_job();
  SetUp();
  // 1·3600 + 2·3600 + 3·3600 = 21600, dated at the step end.
  ASSERT_TRUE(run({"CalcMode=INTEGRATION", "TimeStep=d", "Interpretation=2", "InterpretationTarget=1", "Unit=m3/s"},
                  hours, {1, 2, 3, 4}));
  s = read_series(out());
  EXPECT_EQ(s.values, std::vector<float>{21600.0f});
  EXPECT_EQ(s.dates, std::vector<double>{d0 + 24});
}

TEST_F(CalculateJobTest, IntegralsOfTheShippedUnits) {
  // One day of hourly values v (interpretation 2, so each holds for its
  // hour), integrated to one daily value with the shipped unit table. A rate
  // (ISTIME TRUE) gives the sum of v x 3600 s / TIMEFACTOR_N over the 24
  // hours; any other unit the plain sum of the 24 shares, each multiplied by
  // its TIMEFACTOR_N.
  struct Case {
    const char* unit;
    float v;
    float integral;
  };
  const Case cases[] = {
      {"mm/h", 1.0f, 24.0f},          // 24 x 1 x 3600 / 3600 = 24 mm
      {"mm/d", 12.0f, 12.0f},         // 24 x 12 x 3600 / 86400 = 12 mm
      {"mm/min", 0.5f, 720.0f},       // 24 x 0.5 x 3600 / 60 = 720 mm
      {"m3/s", 2.0f, 48.0f},          // ISTIME FALSE: 24 x 2 x 1
      {"l/s", 2.0f, 48.0f},           // 24 x 2 x 1
      {"m3/h", 2.0f, 172800.0f},      // 24 x 2 x 3600
      {"m3/d", 2.0f, 4147200.0f},     // 24 x 2 x 86400
  };
  const DATE_VALUE d0 = DATE_JOIN(2001, 3, 5, 0, 0);
  std::vector<double> hours;
  for (int h = 0; h <= 24; ++h) hours.push_back(d0 + h);
  for (const Case& c : cases) {
    fresh_job();
    SetUp();
    ASSERT_TRUE(DOMAIN_READ(std::string(QX_SOURCE_DIR) + "/data/OrvelDomain.ini"));
    ASSERT_TRUE(run({"CalcMode=INTEGRATION", "TimeStep=d", "Interpretation=2", "InterpretationTarget=1",
                     std::string("Unit=") + c.unit},
                    hours, std::vector<float>(hours.size(), c.v)))
        << c.unit;
    const CalcSeries s = read_series(out());
    ASSERT_EQ(s.values.size(), 1u) << c.unit;
    EXPECT_NEAR(s.values[0], c.integral, 1e-6 * c.integral) << c.unit;
    EXPECT_EQ(s.dates[0], d0 + 24) << c.unit;
  }
  // The running sum of a rate is its integral so far: 1 mm/h reaches 24 mm
  // at 24:00.
  fresh_job();
  SetUp();
  ASSERT_TRUE(DOMAIN_READ(std::string(QX_SOURCE_DIR) + "/data/OrvelDomain.ini"));
  ASSERT_TRUE(run({"CalcMode=SUM", "TimeStep=d", "Interpretation=2", "InterpretationTarget=1", "Unit=mm/h"}, hours,
                  std::vector<float>(hours.size(), 1.0f)));
  const CalcSeries s = read_series(out());
  ASSERT_FALSE(s.values.empty());
  EXPECT_EQ(s.dates.back(), d0 + 24);
  EXPECT_NEAR(s.values.back(), 24.0f, 24e-6);
}

TEST_F(CalculateJobTest, TheRunningSumOfTheLastDayOfAYearHoldsItsTotal) {
  // Three days of 1 mm/h (interpretation 2) summed per day: every day's end,
  // also the end of 31 December (KAL) or of 31 October (HYO), holds the
  // day's 24 x 1 mm/h x 3600 s / 3600 = 24 mm.
  struct Case {
    const char* mode;
    DATE_VALUE start;  // the day before the last day of the year
  };
  for (const Case& c : {Case{"KAL", DATE_JOIN(2000, 12, 30, 0, 0)}, Case{"HYO", DATE_JOIN(2000, 10, 30, 0, 0)}}) {
    fresh_job();
    SetUp();
    ASSERT_TRUE(DOMAIN_READ(std::string(QX_SOURCE_DIR) + "/data/OrvelDomain.ini"));
    std::vector<double> hours;
    for (int h = 0; h <= 72; ++h) hours.push_back(c.start + h);
    ASSERT_TRUE(run({"CalcMode=SUM", "TimeStep=d", std::string("TimeMode=") + c.mode, "Interpretation=2",
                     "InterpretationTarget=1", "Unit=mm/h"},
                    hours, std::vector<float>(hours.size(), 1.0f)))
        << c.mode;
    const CalcSeries s = read_series(out());
    for (int day = 1; day <= 3; ++day) {
      const auto at = std::find(s.dates.begin(), s.dates.end(), c.start + 24.0 * day);
      ASSERT_NE(at, s.dates.end()) << c.mode << " " << day;
      EXPECT_NEAR(s.values[static_cast<size_t>(at - s.dates.begin())], 24.0f, 24e-6) << c.mode << " " << day;
    }
  }
}

TEST_F(CalculateJobTest, TheMeanExtremesAndShiftOfARateStayInItsUnit) {
  // One day of hourly rates 1, 2, 3, 1, 2, 3, ... (interpretation 2: each
  // holds for its hour) in the rates of the shipped unit table. The daily
  // mean is (8 x (1 + 2 + 3)) / 24 = 2, the smallest value 1, the largest 3,
  // and a value shifted by an hour keeps its number: all in the unit of the
  // input, whatever seconds the unit's time stands for.
  const DATE_VALUE d0 = DATE_JOIN(2001, 3, 5, 0, 0);
  std::vector<double> hours;
  std::vector<float> rates;
  for (int h = 0; h <= 24; ++h) {
    hours.push_back(d0 + h);
    rates.push_back(static_cast<float>(1 + h % 3));
  }
  struct Case {
    const char* mode;
    std::vector<float> values;
  };
  const std::vector<Case> cases = {{"Mean", {2.0f}}, {"MIN", {1.0f}}, {"MAX", {3.0f}}, {"LAG", rates}};
  for (const char* unit : {"mm/h", "mm/d", "mm/min"}) {
    for (const Case& c : cases) {
      fresh_job();
      SetUp();
      ASSERT_TRUE(DOMAIN_READ(std::string(QX_SOURCE_DIR) + "/data/OrvelDomain.ini"));
      const std::string step = std::string(c.mode) == "LAG" ? "TimeStep=h" : "TimeStep=d";
      ASSERT_TRUE(run({std::string("CalcMode=") + c.mode, step, "Interpretation=2", "InterpretationTarget=1",
                       std::string("Unit=") + unit},
                      hours, rates))
          << unit << " " << c.mode;
      EXPECT_EQ(read_series(out()).values, c.values) << unit << " " << c.mode;
    }
  }
}

TEST_F(CalculateJobTest, MovingAverageAndShift) {
  ASSERT_TRUE(run(given({"CalcMode=MOVINGAVG", "Weight=3", "StartWeight=", "1", "2", "1"}), days(5), {1, 2, 3, 4, 5}));
  CalcSeries s = read_series(out());
  // (1·1 + 2·2 + 1·3) / 4 = 2, and so on.
  EXPECT_EQ(s.values, (std::vector<float>{2, 3, 4}));
  const std::vector<double> d = days(5);
  EXPECT_EQ(s.dates, (std::vector<double>{d[1], d[2], d[3]}));

  // Uneven spacing: the third date 6 hours late; and the fourth and fifth
  // date 6 hours late, so that only the spacing from the third to the fourth
  // date differs from the first.
  for (const size_t late : {size_t{2}, size_t{3}}) {
    fresh_job();
    SetUp();
    std::vector<double> uneven = days(5);
    for (size_t i = late; i < (late == 2 ? 3 : 5); ++i) uneven[i] += 6.0;
    EXPECT_FALSE(run(given({"CalcMode=MOVINGAVG", "Weight=3", "StartWeight=", "1", "2", "1"}), uneven, {1, 2, 3, 4, 5}));
    EXPECT_EQ(errors(), std::vector<std::string>{
                            "MOVINGAVG (Berechnung) fehlgeschlagen. Errorcode:  -303\" {TCALC_PROCESS_CALC}!"})
        << late;
  }

  fresh_job();
  SetUp();
  ASSERT_TRUE(run(given({"CalcMode=LAG", "TimeStep=y"}), days(2, DATE_JOIN(2003, 3, 1, 0, 0)), {5, 6}));
  s = read_series(out());
  EXPECT_EQ(s.values, (std::vector<float>{5, 6}));
  EXPECT_EQ(s.dates, (std::vector<double>{DATE_JOIN(2004, 3, 1, 0, 0), DATE_JOIN(2004, 3, 2, 0, 0)}));
}

}  // namespace
}  // namespace qx::test

namespace qx::test {
namespace {

// The case's keys before the others (the first of a key given twice wins).
std::vector<std::string> given_first(std::vector<std::string> keys) {
  const std::vector<std::string> rest = given({});
  keys.insert(keys.end(), rest.begin(), rest.end());
  return keys;
}

// The cases the job leaves to the series operations, pinned.
TEST_F(CalculateJobTest, RunningSumsIntegralsAndShiftsWithoutAPlainGrid) {
  // SUM restarted at 1 January inside a hydrological year: daily ones from 30
  // December; the record of 1 January 00:00 ends the year with its two days
  // (2 x 86400 s of 1 m3/s), and the sum starts again after it.
  const std::vector<double> d = days(5, DATE_JOIN(2000, 12, 30, 0, 0));
  ASSERT_TRUE(run(given_first({"CalcMode=SUM", "TimeStep=y", "TimeMode=KAL", "Interpretation=2"}), d, {1, 1, 1, 1, 1}));
  CalcSeries s = read_series(out());
  ASSERT_FALSE(s.values.empty());
  int at_new_year = 0;
  for (size_t i = 0; i < s.values.size(); ++i)
    if (s.dates[i] == DATE_JOIN(2001, 1, 1, 0, 0)) {
      ++at_new_year;
      EXPECT_EQ(s.values[i], 2.0f * 86400.0f);
    }
  EXPECT_EQ(at_new_year, 1);
  EXPECT_EQ(s.dates.back(), d.back());
  // 1 January to 3 January: two days of 1 per day.
  EXPECT_EQ(s.values.back(), 2.0f * 86400.0f);

  // A negative step count with a grid: no grid the sum can run on.
  fresh_job();
  SetUp();
  EXPECT_FALSE(run(given_first({"CalcMode=SUM", "TimeStep=d", "TimeStepCount=-1"}), days(5), {1, 1, 1, 1, 1}));
  EXPECT_EQ(errors(), std::vector<std::string>{"SUM (Anzahl ermitteln) fehlgeschlagen. Errorcode:  -145\" "
                                               "{TCALC_PROCESS_CALC}!"});

  // INTEGRATION without a grid: the whole span is one step, 4 days of 1 per
  // second, dated at its end.
  fresh_job();
  SetUp();
  ASSERT_TRUE(run(given_first({"CalcMode=INTEGRATION", "Interpretation=2"}), days(5), {1, 1, 1, 1, 1}));
  s = read_series(out());
  ASSERT_FALSE(s.values.empty());
  EXPECT_EQ(s.values.back(), 4.0f * 86400.0f);
  EXPECT_EQ(s.dates.back(), days(5).back());

  // LAG by seconds: 3600 seconds are one hour.
  fresh_job();
  SetUp();
  ASSERT_TRUE(run(given_first({"CalcMode=LAG", "TimeStep=s", "TimeStepCount=3600"}), days(2), {5, 6}));
  s = read_series(out());
  EXPECT_EQ(s.dates, (std::vector<double>{days(2)[0] + 1.0, days(2)[1] + 1.0}));

  // LAG without a time step keeps the dates.
  fresh_job();
  SetUp();
  ASSERT_TRUE(run(given_first({"CalcMode=LAG"}), days(2), {5, 6}));
  EXPECT_EQ(read_series(out()).dates, days(2));
}

}  // namespace
}  // namespace qx::test
