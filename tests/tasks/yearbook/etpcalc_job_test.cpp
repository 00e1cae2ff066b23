// The HYO_ETPCALC job through the dispatchers: its attributes, the checks of
// a run, the climate series it reads and the result series. The climate is
// the worked step (T 15 degC, U 70 %, S 6 h, v 3 m/s at 3 m, latitude 53)
// around 21 June 2001, whose daily depths were worked out by hand in single
// precision: Penman 3.183729, Haude 1.428937 (June), Turc without sunshine
// 0.00341 * (0.19 * 4160.095 + 209) * 0.5 = 1.704008.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/missing_values.h"
#include "tasks/yearbook/etpcalc_job.h"
#include "tasks/yearbook/yearbook_fixture.h"
#include "timeseries/date_value.h"

namespace qx::test {
namespace {

// Runs evapotranspiration jobs from template lines to result file. A test allocates a section with
// its attributes, points the numbered variables at series files, runs the job and then compares
// the log or the series it wrote. Attribute errors show up when the section is read, while errors
// in the variables' contents show up only in the run. The log is emptied by reading it, so a bare
// entries() call marks the point from which entries count. terminate() separates several set-ups
// within one test.
const DATE_VALUE kJune21 = DATE_JOIN(2001, 6, 21, 0, 0, 0);

// Variables: 1 temperature, 2 output, 3 humidity, 4 sunshine, 5 wind.
class EtpcalcTest : public YearbookTest {
 protected:
  // Places the given keys behind the fixed attributes of the same section and returns the result
  // of the allocation, so a badly formed attribute makes it false. StartDate and EndDate are not
  // among the fixed lines, so a run warns about both unless a test adds them.
  bool read(const std::vector<std::string>& keys) {
    std::vector<std::string> lines = {"[E]", "TemperaturZre=%1", "FeuchteZre=%3", "SonnenscheinZre=%4", "WindZre=%5",
                                      "Output=%2", "Key=Station"};
    lines.insert(lines.end(), keys.begin(), keys.end());
    return allocate({{"E", "HYO_ETPCALC"}}, lines, 7);
  }
  // Constant climate series of n steps of `hours` from the start.
  void climate(int32_t n, DATE_VALUE start = kJune21, double hours = 24.0) {
    // Writes one file of n equal values and returns its path for the variable. The tests call
    // climate() after allocating the job and then replace single variables to spoil one series.
    const auto constant = [&](const std::string& name, float v) {
      return write_series(name, std::vector<float>(static_cast<size_t>(n), v), start, hours);
    };
    TVARIA_LET_STRING(1, constant("t.bin", 15.0f));
    TVARIA_LET_STRING(3, constant("u.bin", 70.0f));
    TVARIA_LET_STRING(4, constant("s.bin", 6.0f));
    TVARIA_LET_STRING(5, constant("v.bin", 3.0f));
    TVARIA_LET_STRING(2, out());
  }
  // The second argument is the number of the job in the allocated list; the last test runs its
  // second job with 2.
  bool run() { return TASK_JOB_PROCESS(0, 1, 1); }
  std::string out() const { return dir_.file("etp.bin"); }
};

TEST_F(EtpcalcTest, ReadingTheAttributes) {
  struct Case {
    std::string line;
    bool ok;
    std::string error;
  };
  // The formula is chosen by number, so the name HAUDE is refused while 2 is accepted. 99999999
  // minutes would be 5,999,999,940 seconds, more than a signed 32-bit integer holds, and gets the
  // same format error as a word.
  const std::vector<Case> cases = {
      {"CalcMode=HAUDE", false, "Falsches Format bei \"CalcMode"},
      {"CalcMode=2", true, ""},
      {"Breitengrad=Nord", false, "Falsches Format bei \"Breitengrad"},
      {"Zschr_min=viertel", false, "Falsches Format bei \"Zschr_min"},
      {"Zschr_min=99999999", false, "Falsches Format bei \"Zschr_min"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read({c.line}), c.ok) << c.line;
    const std::vector<std::string> e = errors();
    // Only the first error is compared, and the empty check keeps e[0] from being read when a good
    // line logs nothing.
    EXPECT_EQ(e.empty() ? "" : e[0], c.error) << c.line;
    // Ends the case's job, so that the next read() starts afresh and the job looked up below has
    // id 1.
    terminate();
  }
  ASSERT_TRUE(read({"CalcMode=2"}));
  const TETPCALC& job = *TETPCALC_FIND(1);
  EXPECT_EQ(job.CalcMode, 2);
  EXPECT_EQ(job.latitude, 53.0f);
  EXPECT_EQ(job.wind_height, 3.0f);
  // No Zschr_min is given, so the step is one day: 24 * 3600 = 86400 seconds.
  EXPECT_EQ(job.step_seconds, 86400);
  terminate();

  // A file name written straight into the template is refused; the series has to come through a
  // variable. An absent Output below gets the same kind of text.
  EXPECT_FALSE(allocate({{"E", "HYO_ETPCALC"}}, {"[E]", "TemperaturZre=t.bin", "Output=%2"}, 7));
  EXPECT_EQ(errors().at(0), "E:Attribut \"TemperaturZre\" nicht als Variable gesetzt!");
  terminate();
  EXPECT_FALSE(allocate({{"E", "HYO_ETPCALC"}}, {"[E]", "TemperaturZre=%1"}, 7));
  EXPECT_EQ(errors().at(0), "E:Attribut \"Output\" nicht als Variable gesetzt!");
  terminate();

  // Absent: the warnings, and the defaults.
  ASSERT_TRUE(allocate({{"E", "HYO_ETPCALC"}}, {"[E]", "TemperaturZre=%1", "Output=%2", "CalcMode=4"}, 7));
  // Apart from the temperature series, the output and CalcMode, an attribute may be absent at the
  // cost of a warning. The texts are compared byte for byte and in order; \xB0 is the degree sign
  // as a single Latin-1 byte.
  EXPECT_EQ(of_kind(entries(), "WARNING"),
            (std::vector<std::string>{"E:Attribut \"FeuchteZre\" ist nicht gesetzt!",
                                      "E:Attribut \"SonnenscheinZre\" ist nicht gesetzt!",
                                      "E:Attribut \"WindZre\" ist nicht gesetzt!",
                                      "E:Attribut \"Key\" ist nicht angegeben.",
                                      "E:Attribut \"StartDate\" ist nicht angegeben. Einlesen erfolgt ab Beginn der Zeitreihe",
                                      "E:Attribut \"EndDate\" ist nicht angegeben. Einlesen erfolgt bis Ende der Zeitreihe",
                                      "E:AttributBreitengrad\" ist nicht angegeben. Wird auf 53\xB0 gesetzt (~Deutschland)!",
                                      "E:AttributWindMessHoehe\" ist nicht angegeben. Wird auf 3m gesetzt!",
                                      "E:Attribut \"Zschr_min\" ist nicht angegeben. Wird auf 1 Tag gesetzt!"}));
}

TEST_F(EtpcalcTest, ChecksOfARun) {
  // A blank CalcMode passes the reading and is refused only by the run.
  ASSERT_TRUE(read({"CalcMode="}));
  climate(3);
  EXPECT_FALSE(run());
  EXPECT_EQ(errors(), std::vector<std::string>{"Unbekannter Berechnungsansatz bei <CalcMode> angegeben!"});
  terminate();

  ASSERT_TRUE(read({"CalcMode=2"}));
  climate(3);
  // Blanks the temperature after climate() has set it. The attribute still names a variable, so
  // only the run can notice that HAUDE has no input.
  TVARIA_LET_STRING(1, "");
  EXPECT_FALSE(run());
  EXPECT_EQ(errors(), std::vector<std::string>{"Fuer eine Berechnung nach HAUDE mussTemperaturZre,FeuchteZre gegeben sein!"});
  terminate();

  // 90 itself is allowed, half a degree beyond either pole is not. read() accepts all three
  // latitudes; the range is checked in the run.
  for (const auto& [latitude, ok] : std::vector<std::pair<std::string, bool>>{{"90", true}, {"90.5", false},
                                                                              {"-90.5", false}}) {
    ASSERT_TRUE(read({"CalcMode=4", "Breitengrad=" + latitude}));
    climate(3);
    EXPECT_EQ(run(), ok) << latitude;
    EXPECT_EQ(errors(), ok ? std::vector<std::string>{}
                           : std::vector<std::string>{"E:AttributBreitengrad ist nicht korrekt angegeben."});
    terminate();
  }
}

TEST_F(EtpcalcTest, WindHeightNotAboveZeroIsThreeMetres) {
  // Start and end on the same day select exactly one step.
  ASSERT_TRUE(read({"CalcMode=1", "StartDate=21.06.2001 00:00", "EndDate=21.06.2001 00:00"}));
  climate(1);
  ASSERT_TRUE(run());
  // Entry 0 is the opening zero, so the depth of the first step is at index 1.
  const float at3 = read_series(out()).values.at(1);
  EXPECT_NEAR(at3, 3.183729f, 1e-5f);
  terminate();
  for (const std::string h : {"0", "-2"}) {
    ASSERT_TRUE(read({"CalcMode=1", "WindMessHoehe=" + h}));
    climate(1);
    entries();
    ASSERT_TRUE(run()) << h;
    // The run first warns about the blank start and end dates, which puts the height warning at
    // index 2. The warnings from reading were taken out by entries() above.
    EXPECT_EQ(of_kind(entries(), "WARNING").at(2), "E:AttributWindMessHoehe muss > 0 sein. Wird auf 3m gesetzt!");
    // Exact equality is right here: with the height replaced by 3 m, the same inputs go through
    // the same operations.
    EXPECT_EQ(read_series(out()).values.at(1), at3) << h;
    terminate();
  }
}

TEST_F(EtpcalcTest, DailySeriesGiveOneEntryMore) {
  ASSERT_TRUE(read({"CalcMode=2"}));
  const DATE_VALUE start = DATE_JOIN(2001, 1, 1, 0, 0, 0);
  climate(365, start);
  ASSERT_TRUE(run());
  const Series s = read_series(out());
  // 365 steps give 366 entries: a zero at the start date, then each step's depth at the end of its
  // step.
  ASSERT_EQ(s.values.size(), 366u);
  EXPECT_EQ(s.values[0], 0.0f);
  EXPECT_EQ(s.dates[0], start);
  EXPECT_EQ(s.dates[365], DATE_JOIN(2002, 1, 1, 0, 0, 0));
  // 21 June is step 172: its depth stands one entry later, at 22 June.
  EXPECT_EQ(s.dates[172], DATE_JOIN(2001, 6, 22, 0, 0, 0));
  EXPECT_NEAR(s.values[172], 1.428937f, 1e-5f);
  // January has the factor 0.22, June 0.28; 5.103347 is the saturation deficit at 15 degC and 70
  // %. The first depth is thus about 1.1227.
  EXPECT_NEAR(s.values[1], 0.22f * 5.103347f, 1e-5f);
}

TEST_F(EtpcalcTest, HourlyStepsScaleTheDailyDepth) {
  // The job's step has to fit the series: 60 minutes here, and a spacing of 1.0 hour in the
  // climate files below.
  ASSERT_TRUE(read({"CalcMode=1", "Zschr_min=60"}));
  climate(24, kJune21, 1.0);
  ASSERT_TRUE(run());
  const Series s = read_series(out());
  ASSERT_EQ(s.values.size(), 25u);
  // (3600 / 86400) * 3.183729 in single precision.
  for (size_t i = 1; i < s.values.size(); ++i) EXPECT_NEAR(s.values[i], 0.1326554f, 1e-6f) << i;
  // The closing entry one step after the last step.
  EXPECT_EQ(s.dates[24], kJune21 + 24.0);
}

TEST_F(EtpcalcTest, TurcWithoutSunshineTakesNone) {
  // The section has no SonnenscheinZre, so the sunshine file that climate() puts into variable 4
  // is not used.
  ASSERT_TRUE(allocate({{"E", "HYO_ETPCALC"}},
                       {"[E]", "TemperaturZre=%1", "FeuchteZre=%3", "Output=%2", "CalcMode=3"}, 7));
  climate(1);
  entries();
  ASSERT_TRUE(run());
  const std::vector<std::string> w = of_kind(entries(), "WARNING");
  EXPECT_EQ(w.back(), "E:Attribut \"SonnenscheinZre\" ist nicht gesetzt! Sonnenscheindauer wird zu 0 gesetzt (TURC)!");
  // The factor 0.5 is T / (T + 15) = 15 / 30. At 70 % the humidity term is 1 and changes nothing.
  EXPECT_NEAR(read_series(out()).values.at(1), 1.704008f, 1e-5f);
}

TEST_F(EtpcalcTest, SeriesThatDoNotMatch) {
  const std::string mismatch = "Zeitreihen zur Verdunstungsberechnung besitzen keine gleichen Zeitschrittweiten!";
  ASSERT_TRUE(read({"CalcMode=2"}));
  climate(5);
  // Six humidity values against five temperatures: the run stops before an output file exists.
  TVARIA_LET_STRING(3, write_series("u6.bin", std::vector<float>(6, 70.0f), kJune21));
  EXPECT_FALSE(run());
  EXPECT_EQ(errors(), std::vector<std::string>{mismatch});
  EXPECT_FALSE(std::filesystem::exists(out()));
  // As many values, one day later.
  TVARIA_LET_STRING(3, write_series("u5.bin", std::vector<float>(5, 70.0f), kJune21 + 24.0));
  EXPECT_FALSE(run());
  EXPECT_EQ(errors(), std::vector<std::string>{mismatch});
  // The same job is run a third time with another variable, so a failed run does not use it up. An
  // unreadable file logs two errors, the reader's and then the job's.
  TVARIA_LET_STRING(3, dir_.file("none.bin"));
  EXPECT_FALSE(run());
  EXPECT_EQ(errors(), (std::vector<std::string>{
                          "Fehler beim Lesen der Werte aus Binaerdatei \"" + dir_.file("none.bin") +
                              "\" {TETP_PROCESS_READBIN}!",
                          "Fehler beim Lesen der Werte aus Datei <" + dir_.file("none.bin") + "!"}));
}

TEST_F(EtpcalcTest, AMissingClimateValueGivesAMissingStep) {
  ASSERT_TRUE(read({"CalcMode=2"}));
  climate(4);
  // MISSING_VALUE and NaN are both counted as gaps, which makes the 2 steps of the warning. The
  // run still succeeds.
  TVARIA_LET_STRING(1, write_series("t.bin", {15.0f, MISSING_VALUE, std::nanf(""), 15.0f}, kJune21));
  entries();
  ASSERT_TRUE(run());
  EXPECT_EQ(of_kind(entries(), "WARNING").back(),
            "E: Fehlende Klimawerte in 2 Zeitschritten: Verdunstung als Fehlwert gesetzt!");
  const Series s = read_series(out());
  ASSERT_EQ(s.values.size(), 5u);
  EXPECT_NEAR(s.values[1], 1.428937f, 1e-5f);
  // Inputs 1 and 2 are the gaps and appear at entries 2 and 3, because of the opening zero. The
  // step after them is calculated as usual.
  EXPECT_EQ(s.values[2], MISSING_VALUE);
  EXPECT_EQ(s.values[3], MISSING_VALUE);
  EXPECT_NEAR(s.values[4], 1.428937f, 1e-5f);
}

TEST_F(EtpcalcTest, AClimateValueThatCannotBeGivesAMissingStepWithAWarning) {
  // Penman on five days from 21 June: the first is the worked step (3.183729
  // mm); a sunshine above 24 hours a day (3.4e38, 1e30, 24.5 h) or a
  // negative humidity is no climate, and its step is missing, not +Infinity
  // or 2.3e29 mm. Temperature, humidity and sunshine lie within their range
  // on the first day.
  ASSERT_TRUE(read({"CalcMode=1"}));
  climate(5);
  // Sunshine is impossible on days 2 to 4 and humidity on day 5, so no step is spoilt by both and
  // each warning has its own count and first date.
  const std::string s_file = write_series("s5.bin", {6.0f, 3.4e38f, 1e30f, 24.5f, 6.0f}, kJune21);
  const std::string u_file = write_series("u5.bin", {70.0f, 70.0f, 70.0f, 70.0f, -5.0f}, kJune21);
  TVARIA_LET_STRING(3, u_file);
  TVARIA_LET_STRING(4, s_file);
  entries();
  ASSERT_TRUE(run());
  // After the two warnings of the blank dates.
  std::vector<std::string> w = of_kind(entries(), "WARNING");
  ASSERT_GE(w.size(), 2u);
  // Keeps the last two warnings. The assertion above is needed because w.end() - 2 would be
  // invalid on a shorter vector.
  w.erase(w.begin(), w.end() - 2);
  // The order follows the series, not the dates: humidity (from 25 June) is reported before
  // sunshine (from 22 June).
  EXPECT_EQ(w, (std::vector<std::string>{
                "E: Werte ausserhalb des moeglichen Bereichs in Zeitreihe \"" + u_file +
                    "\" in 1 Zeitschritten ab 25.06.2001 00:00: Verdunstung als Fehlwert gesetzt!",
                "E: Werte ausserhalb des moeglichen Bereichs in Zeitreihe \"" + s_file +
                    "\" in 3 Zeitschritten ab 22.06.2001 00:00: Verdunstung als Fehlwert gesetzt!"}));
  const Series s = read_series(out());
  ASSERT_EQ(s.values.size(), 6u);
  EXPECT_NEAR(s.values[1], 3.183729f, 1e-5f);
  for (size_t i = 2; i <= 5; ++i) EXPECT_EQ(s.values[i], MISSING_VALUE) << i;
}

TEST_F(EtpcalcTest, BlankOutputAndAJobAfterAYearbookJob) {
  // Both jobs read variable 1. CalcMode 4 is content with the temperature alone, so the second
  // section names no other climate series.
  ASSERT_TRUE(allocate({{"Y", "HYOJAHRBUCH"}, {"E", "HYO_ETPCALC"}},
                       {"[Y]", "Input=%1", "Output=%6", "", "[E]", "TemperaturZre=%1", "Output=%7", "CalcMode=4"}, 7));
  std::vector<float> days;
  // 1095 days from 1 November 2000 end on 31 October 2003: three complete hydrological years,
  // which the yearbook job needs, as it fails without one.
  for (int i = 0; i < 1095; ++i) days.push_back(static_cast<float>(i % 30));
  TVARIA_LET_STRING(1, write_series("t.bin", days, DATE_JOIN(2000, 11, 1, 0, 0, 0)));
  TVARIA_LET_STRING(6, dir_.file("yb.txt"));
  // A question mark counts as a blank output. The job then forms a name from the variable's number
  // and stores it in the variable.
  TVARIA_LET_STRING(7, "?");
  // The default name has no folder, so the jobs run inside the work folder, where the file is
  // looked for below. The second job starts only if the first succeeds.
  ASSERT_TRUE(in_work_folder([] { return TASK_JOB_PROCESS(0, 1, 1) && TASK_JOB_PROCESS(0, 2, 1); }));
  EXPECT_EQ(TVARIA_GET_STRING(7).view(), "%7taskhyoOut.tmp$");
  EXPECT_EQ(read_series(dir_.file("%7taskhyoOut.tmp$")).values.size(), 1096u);
}

}  // namespace
}  // namespace qx::test
