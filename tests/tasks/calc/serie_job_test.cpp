// The SERIE job through the dispatchers: its attributes, its checks and the
// annual and partial-duration series it writes.
#include <gtest/gtest.h>

#include <cmath>

#include "calc_fixture.h"
#include "core/cp1252.h"

namespace qx::test {
namespace {

// Drives a SERIE job from the text of its section to the series file it writes, and checks log
// texts, job fields and output values. read() turns key lines into job 1; run() writes an input
// series first, reads, then processes. The tests share the log, the job and the output path of the
// fixture. A test that goes through several cases calls fresh_job() and then SetUp() before it
// reads the next section, so that no case builds on the job before it.
class SerieJobTest : public CalcTest {
 protected:
  // The given keys follow Input and Output in the section. vars must reach the highest variable
  // number the section names, as the test with "%7" shows by passing 7.
  bool read(const std::vector<std::string>& keys, const std::string& output = "%2", int32_t vars = 4) {
    std::vector<std::string> section = {"[S]", "Input=%1", "Output=" + output};
    section.insert(section.end(), keys.begin(), keys.end());
    return allocate({{"S", "SERIE"}}, section, vars);
  }
  // False can come from the reading or from the processing. After a failed read the log is left as
  // it is, so the caller still finds the read errors in it.
  bool run(const std::vector<std::string>& keys, const std::vector<float>& values,
           DATE_VALUE start = DATE_JOIN(1990, 1, 1, 0, 0)) {
    in_ = write_series("in.bin", values, start);
    if (!read(keys)) return false;
    // Takes the messages of the reading out of the log, so that a later kinds() sees those of the
    // processing alone.
    entries();
    return process(1, in_, out());
  }
  // Texts of one kind in log order. entries() hands out what was logged since its last call, so
  // one call of kinds() also uses up the messages of the other kinds.
  std::vector<std::string> kinds(const std::string& kind) {
    std::vector<std::string> w;
    for (const LogEntry& e : entries())
      if (e.kind == kind) w.push_back(e.text);
    return w;
  }
  // Dereferences without a check, so a read must have made job 1 before.
  SerieJob& job() { return *TSERIE_FIND(1); }
  std::string in_;
};

// Day index of each day from 1990-01-01 to 1999-12-31 as its value.
std::vector<float> rising_decade() {
  // DATE_VALUE counts hours, hence the division by 24. With the leap days of 1992 and 1996 the
  // decade has 3652 days, so the values run from 0 to 3651, all exact as float.
  const int n = static_cast<int>((DATE_JOIN(2000, 1, 1, 0, 0) - DATE_JOIN(1990, 1, 1, 0, 0)) / 24.0);
  std::vector<float> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<float>(i);
  return v;
}
// Gives the value rising_decade() holds on that date, for example 303 for 31 October 1990, the
// 304th day of the year.
float day_index(int y, int m, int d) {
  return static_cast<float>((DATE_JOIN(y, m, d, 0, 0) - DATE_JOIN(1990, 1, 1, 0, 0)) / 24.0);
}

TEST_F(SerieJobTest, InputAndOutputAloneReadWithTwelveWarnings) {
  ASSERT_TRUE(read({}));
  const std::string a = "S:Attribut \"";
  // The whole list is compared, so a message more or less or a changed order fails the test.
  EXPECT_EQ(kinds("WARNING"),
            (std::vector<std::string>{
                a + "StartDate\" ist nicht angegeben. Einlesen erfolgt ab Beginn der Zeitreihe",
                a + "EndDate\" ist nicht angegeben. Einlesen erfolgt bis Ende der Zeitreihe",
                a + utf8_to_cp1252("Values\" ist nicht angegeben. Wird auf \"Anzahl Jahre (jährliche Serie)\" gesetzt!"),
                a + "PartielleSerie\" ist nicht angegeben. Wird auf 0=FALSE\" gesetzt!",
                a + "Threshold\" ist nicht angegeben. Es wird das Attribut \"Values\" verwendet.",
                a + "ReturnMean\" ist nicht angegeben. Wird zu 0=FALSE gesetzt!",
                a + "TimeStepCount\" ist nicht angegeben. Wird auf 1 gesetzt!",
                a + "IndependentCount\" ist nicht angegeben. Statt dessen wird IndependentHour benutzt.",
                a + "IndependentHour\" ist nicht angegeben. Statt dessen wird IndependentCount benutzt.",
                a + "SerieMode\" ist nicht angegeben. Wird auf \"MAX\" gesetzt!",
                a + "TimeMode\" ist nicht gesetzt! Wird gesetzt auf: \"HYO\"",
                a + "IndependentDeltaQProz\" kann nicht gelesen werden! Wert wird auf 50% gesetzt."}));
  EXPECT_EQ(job().Values, 0);
  EXPECT_FALSE(job().PartielleSerie);
  EXPECT_FLOAT_EQ(job().Threshold, -9999.999f);
  EXPECT_EQ(job().TimeStepCount, 1);
  EXPECT_EQ(job().SerieMode.view(), "MAX");
  EXPECT_EQ(job().TimeMode.view(), "HYO");
  EXPECT_FLOAT_EQ(job().IndependentDeltaQProz, 50.0f);

  // Numbers are accepted but 1 alone of these gives true; -1 reads without error as false. The
  // word TRUE, tried below, makes the reading fail.
  for (const auto& [text, value] : std::vector<std::pair<std::string, bool>>{{"1", true}, {"0", false}, {"-1", false}}) {
    fresh_job();
    SetUp();
    ASSERT_TRUE(read({"PartielleSerie=" + text}));
    EXPECT_EQ(job().PartielleSerie, value) << text;
  }
  fresh_job();
  SetUp();
  EXPECT_FALSE(read({"PartielleSerie=TRUE"}));
  const std::vector<std::string> e = errors();
  ASSERT_GE(e.size(), 2u);
  // The format error is followed by one more error, so it stands second to last.
  EXPECT_EQ(e[e.size() - 2], "Falsches Format bei \"PartielleSerie");
}

TEST_F(SerieJobTest, AnnualMaximaOfHydrologicalYears) {
  const std::vector<float> v = rising_decade();
  // IndependentCount has to be given, since a job with neither it nor IndependentHour is refused.
  // As the values rise daily, the maximum of each hydrological year is its last day, 31 October.
  // One partial year, nine full ones and the two last months make 11 values.
  ASSERT_TRUE(run({"TimeMode=HYO", "SerieMode=MAX", "IndependentCount=1"}, v));
  const CalcSeries s = read_series(out());
  // 1990 (January to October) .. 1998/99, and November and December 1999.
  ASSERT_EQ(s.values.size(), 11u);
  EXPECT_EQ(s.dates.front(), DATE_JOIN(1990, 10, 31, 0, 0));
  EXPECT_EQ(s.values.front(), day_index(1990, 10, 31));
  EXPECT_EQ(s.dates[1], DATE_JOIN(1991, 10, 31, 0, 0));
  EXPECT_EQ(s.dates.back(), DATE_JOIN(1999, 12, 31, 0, 0));
  EXPECT_EQ(s.values.back(), day_index(1999, 12, 31));

  // Three-day windows: the highest of 1990 is dated 31 October (31.10, 1.11
  // and 2.11: the indices i, i+1, i+2), its sum 3i+3, its mean i+1.
  const float i = day_index(1990, 10, 31);
  // SerieMode and TimeMode are left out and take their defaults MAX and HYO. With i = 303 the
  // window is 303 + 304 + 305, so the mean is 304 and the sum 912; the window may reach past the
  // year's end.
  for (const auto& [mean, expected] : std::vector<std::pair<int, float>>{{1, i + 1}, {0, 3 * i + 3}}) {
    fresh_job();
    SetUp();
    ASSERT_TRUE(run({"TimeStepCount=3", "IndependentCount=1", "ReturnMean=" + std::to_string(mean)}, v));
    const CalcSeries t = read_series(out());
    ASSERT_FALSE(t.values.empty());
    EXPECT_EQ(t.dates.front(), DATE_JOIN(1990, 10, 31, 0, 0));
    EXPECT_NEAR(t.values.front(), expected, 1e-3) << mean;
  }
}

TEST_F(SerieJobTest, PartialSeriesAboveAThreshold) {
  std::vector<float> v(60, 10.0f);
  v[10] = 150.0f;
  v[30] = 120.0f;
  v[40] = 90.0f;
  v[50] = 200.0f;
  // Threshold takes precedence over Values: three peaks come out although five are asked for. The
  // 90 on day 40 stays below 100 and is dropped.
  ASSERT_TRUE(run({"PartielleSerie=1", "IndependentCount=5", "Threshold=100.0", "Values=5"}, v));
  EXPECT_EQ(kinds("WARNING").front(),
            "S:Attribut \"Threshold\" ist gesetzt! Das Attribut \"Values\" wird nicht verwendet.");
  const CalcSeries s = read_series(out());
  const DATE_VALUE d0 = DATE_JOIN(1990, 1, 1, 0, 0);
  // Days 10, 30 and 50 in hours. The peaks stay in order of time, not of size.
  EXPECT_EQ(s.dates, (std::vector<double>{d0 + 240, d0 + 720, d0 + 1200}));
  EXPECT_EQ(s.values, (std::vector<float>{150, 120, 200}));
}

TEST_F(SerieJobTest, FailuresOfTheSeries) {
  struct Case {
    std::vector<std::string> keys;
    std::string error;
  };
  // The input is 60 days long, so Values=100 asks for more than it holds. SerieMode is
  // case-sensitive, and 0.5 and 99.5 lie just outside the allowed percentages.
  const std::vector<Case> cases = {
      {{"PartielleSerie=1", "IndependentCount=5", "Values=0"},
       "Fehler beim Erstellen der partiellen Serie: Weder Attribut <Values> noch Attribut <Threshold> angegeben "
       "{TSERIE_PROCESS_CALC}!"},
      {{"PartielleSerie=1", "IndependentCount=5", "Values=100"},
       "Fehler beim Erstellen der partiellen Serie! Fehlernummer: -301 {TSERIE_PROCESS_CALC}"},
      {{"IndependentCount=1", "SerieMode=max"}, "S:Attribut \"SerieMode\" ist unzulaessig/nicht gesetzt!"},
      {{"IndependentCount=1", "IndependentDeltaQProz=0.5"},
       utf8_to_cp1252("S:Attribut \"IndependentDeltaQProz\" ist unzulässig gesetzt! Der Wert muss zwischen 1% und "
                      "99% liegen.")},
      {{"IndependentCount=1", "IndependentDeltaQProz=99.5"},
       utf8_to_cp1252("S:Attribut \"IndependentDeltaQProz\" ist unzulässig gesetzt! Der Wert muss zwischen 1% und "
                      "99% liegen.")},
      {{}, "S:Attribut <IndependentCount> und Attribut <IndependentHour> sind nicht gesetzt!"},
  };
  for (const Case& c : cases) {
    fresh_job();
    SetUp();
    EXPECT_FALSE(run(c.keys, std::vector<float>(60, 1.0f))) << c.error;
    // Each failure has to log exactly one error.
    EXPECT_EQ(kinds("ERROR"), std::vector<std::string>{c.error});
  }
  // Both limits of the percentage belong to the allowed range.
  for (const std::string pct : {"1", "99"}) {
    fresh_job();
    SetUp();
    EXPECT_TRUE(run({"IndependentCount=1", "IndependentDeltaQProz=" + pct}, std::vector<float>(60, 1.0f))) << pct;
  }
  fresh_job();
  SetUp();
  ASSERT_TRUE(run({"IndependentCount=3", "IndependentHour=48"}, std::vector<float>(60, 1.0f)));
  // When both are given, IndependentHour wins and the count is set to 0.
  EXPECT_EQ(job().IndependentCount, 0);
}

TEST_F(SerieJobTest, ABlankOutputBecomesTheWorkFile) {
  ASSERT_TRUE(read({"IndependentCount=1"}, "%7", 7));
  entries();
  // The job's output is variable 7, so this is the one to blank; the output argument of process()
  // does not stand for it.
  TVARIA_LET_STRING(7, "");
  // The input is blank too: its ERROR, the name still made, nothing read.
  EXPECT_FALSE(process(1, "", ""));
  // The name is the variable's own reference followed by the fixed ending, and it is stored back
  // into variable 7 even though the job fails.
  EXPECT_EQ(TVARIA_GET_STRING(7).view(), "%7taskcalcOut.tmp$");
  EXPECT_EQ(kinds("ERROR"), std::vector<std::string>{utf8_to_cp1252("Input für Variable \"%1\" nicht gesetzt! {TSERIE_PROCESS}")});
}

}  // namespace
}  // namespace qx::test

namespace qx::test {
namespace {

TEST_F(SerieJobTest, AnInputOfMissingValuesOnlyWritesNothing) {
  // Processing gets as far as writing and fails there, because no value is left to write.
  EXPECT_FALSE(run({"IndependentCount=1"}, std::vector<float>(5, TCALC_MISSING)));
  EXPECT_EQ(kinds("ERROR"), std::vector<std::string>{"Keine Werte geschrieben in Datei \"" + out() +
                                                     "{TCALC_PROCESS_WRITEBIN}!"});
}

}  // namespace
}  // namespace qx::test
