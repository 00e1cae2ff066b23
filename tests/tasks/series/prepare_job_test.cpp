// The PREPARE job through the dispatchers: its attributes, the series input
// (window, steps, season), the value pass and the written result.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "series_fixture.h"
#include "postproc/task_server/task_info.h"
#include "tasks/series/prepare_job.h"
#include "tasks/series/series_module.h"
#include "tasks/series/series_jobs.h"
#include "tasks/series/binheader_job.h"
#include "tasks/series/search_job.h"
#include "tasks/series/peaklow_job.h"
#include "tasks/series/threshold_job.h"

namespace qx::test {
namespace {

class PrepareJobTest : public SeriesTasksTest {
 protected:
  const DATE_VALUE t0_ = DATE_JOIN(2000, 1, 1, 0, 0, 0);

  bool allocate_prep(const std::vector<std::string>& further, int32_t vars = 4) {
    std::vector<std::string> section = {"[P1]", "Input=%1", "Output=%2"};
    section.insert(section.end(), further.begin(), further.end());
    return allocate({{"P1", "PREPARE"}}, section, vars);
  }
  PrepareJob& job() { return *TZPREP_FIND(1); }
  std::string out() { return dir_.file("out.bin"); }
};

TEST_F(PrepareJobTest, ABareSectionTakesTheDefaultsWithAWarningEach) {
  ASSERT_TRUE(allocate_prep({}));
  const std::vector<std::string> w = of_kind(lines(), "WARNING");
  // Key .. MathZre, 17 rows; the three of the linked series are not read.
  EXPECT_EQ(w.size(), 17u);
  EXPECT_EQ(w[1], "In section P1:Attribute <StartDate> could not be found. Reading starts at the beginning of the time series!");
  EXPECT_EQ(w[4], "In section P1:Attribute <TimeStepDate> could not be found. Is set to : 01.11.1990 00:00");
  const PrepareJob& j = job();
  EXPECT_EQ(j.TimeMode.view(), "HYO");
  EXPECT_EQ(j.TimeStepDate.view(), "01.11.1990 00:00");
  EXPECT_EQ(j.TimeStepCount, 1);
  EXPECT_EQ(j.MoveStepCount, 0);
  EXPECT_EQ(j.Interpretation, 1);
  EXPECT_EQ(j.Factor, 1.0f);
  EXPECT_EQ(j.AddValue, 0.0f);
  EXPECT_EQ(j.Expo, 1.0f);
  EXPECT_EQ(j.ErrorMode.view(), "ORIGINAL");
  EXPECT_EQ(j.ErrorSubstitute, 0.0f);
  EXPECT_EQ(j.StartDate.len(), 0u);
  EXPECT_EQ(j.TimeStep.len(), 0u);
}

TEST_F(PrepareJobTest, ALiteralInputFailsWithoutTheNotFoundWarning) {
  EXPECT_FALSE(allocate({{"P1", "PREPARE"}}, {"[P1]", "Input=q.bin", "Output=%2"}));
  const std::vector<std::string> all = lines();
  EXPECT_TRUE(of_kind(all, "WARNING").empty());
  const std::vector<std::string> e = of_kind(all, "ERROR");
  ASSERT_FALSE(e.empty());
  EXPECT_EQ(e.front(), "P1:Attribute {Input} must be a variable!");
}

TEST_F(PrepareJobTest, TheAttributeCasesOfASection) {
  struct Case {
    std::vector<std::string> lines;
    bool ok;
    std::string entry;  // an entry expected ("KIND;text"), or empty
    std::string absent; // an entry that must not be there
  };
  const std::vector<Case> cases = {
      {{"Factor=0"}, true, "WARNING;P1:Attribute {Factor} sets all values to 0!", ""},
      {{"Factor=x"}, true, "ERROR;Falsches Format bei \"Factor", ""},
      {{"Factor=%3"}, true, "", "WARNING;P1:Attribute {Factor} sets all values to 0!"},
      {{"Expo=0"}, false, "ERROR;P1:Attribute {Expo} = 0 is invalid!", ""},
      {{"Expo=-1"}, true, "", "ERROR;P1:Attribute {Expo} = 0 is invalid!"},
      {{"MathZre=?", "MathMode=+"}, true, "", "WARNING;P1:Attribut \"MathZreLag\" ist nicht angegeben. Wird auf 0 gesetzt!"},
      {{"MathZre=m.bin"}, true, "WARNING;P1:Attribut \"MathInterpretation\" ist nicht angegeben. Wird gesetzt zu: 2=BLOCK_RECHTS", ""},
      {{"MathZre=m.bin", "MathMode=+"}, true, "WARNING;P1:Attribut \"MathZreLag\" ist nicht angegeben. Wird auf 0 gesetzt!", ""},
      {{"MathZre=m.bin", "MathZreLag=1.5"}, false, "ERROR;Falsches Format bei \"MathZreLag", ""},
      // "?" is no linked series: its three attributes are not read.
      {{"MathZre=?", "MathZreLag=1.5"}, true, "", "ERROR;Falsches Format bei \"MathZreLag"},
      // A value of control characters only is one the template readers cannot
      // read: a text fails READ, a real takes its default and READ goes on.
      {{"TimeMode=\t"}, false, "ERROR;P1:Attribute {TimeMode} could not be read {TZPREP_READ}!", ""},
      {{"Factor=\t"}, true, "ERROR;In section P1: Attribute <Factor> could not be read! Is set to 1.0!", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.front());
    series_reset();
    EXPECT_EQ(allocate_prep(c.lines), c.ok);
    const std::vector<std::string> all = lines();
    auto has = [&](const std::string& e) { return std::find(all.begin(), all.end(), e) != all.end(); };
    if (!c.entry.empty()) {
      EXPECT_TRUE(has(c.entry)) << testing::PrintToString(all);
    }
    if (!c.absent.empty()) {
      EXPECT_FALSE(has(c.absent));
    }
    terminate();
  }
}

TEST_F(PrepareJobTest, ValuesAreCutToTheirFieldsAndTheLinkedDefaultsSet) {
  ASSERT_TRUE(allocate_prep({"TimeStep=day", "StartDate=15.03.2000 10:00:30", "Factor=x", "MathZre=m.bin"}));
  EXPECT_EQ(job().TimeStep.view(), "d");
  EXPECT_EQ(job().StartDate.view(), "15.03.2000 10:00");
  EXPECT_EQ(job().Factor, 1.0f);
  EXPECT_EQ(job().MathInterpretation, 2);
  EXPECT_EQ(job().MathZreLag, 0);
}

TEST_F(PrepareJobTest, TheTransformation) {
  // 2 * 3^2 + 1 = 19; (-4)^0.5 is not a number; a missing value stays.
  const std::string in = write_series("q.bin", {3.0f, -4.0f, MISSING_VALUE}, t0_, 1.0);
  ASSERT_TRUE(allocate_prep({"Factor=2", "Expo=2", "AddValue=1"}));
  ASSERT_TRUE(process(1, in, out()));
  Series s = read_series(out());
  ASSERT_EQ(s.values.size(), 3u);
  EXPECT_FLOAT_EQ(s.values[0], 19.0f);
  EXPECT_FLOAT_EQ(s.values[1], 33.0f);  // (-4)^2 = 16
  EXPECT_FLOAT_EQ(s.values[2], MISSING_VALUE);
  terminate();
  series_reset();
  ASSERT_TRUE(allocate_prep({"Expo=0.5"}));
  ASSERT_TRUE(process(1, in, out()));
  // The result arrays stay after the call: the second value is not a number.
  const PrepareWork& w = series_state().prepare;
  ASSERT_EQ(w.counts[1], 3);
  EXPECT_FLOAT_EQ(w.values[1][0], std::sqrt(3.0f));
  EXPECT_TRUE(std::isnan(w.values[1][1]));
}

TEST_F(PrepareJobTest, TheOperatorsWithTheLinkedSeries) {
  struct Case {
    std::string mode;
    std::string lag;
    std::vector<float> main, linked, expected;
  };
  const std::vector<Case> cases = {
      {"/", "", {4, 6}, {2, 0}, {2, MISSING_VALUE}},
      {"<", "", {5, 3}, {3, 5}, {5, 0}},
      // Constant series, so that the hourly steps hold the stored values;
      // the last value meets no linked value and is combined with 0.
      {"+", "1", {1, 1, 1}, {10, 10, 10}, {11, 11, 1}},
      {"ERRORVALUE", "", {1, MISSING_VALUE}, {7, 8}, {MISSING_VALUE, MISSING_VALUE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    series_reset();
    const std::string in = write_series("q.bin", c.main, t0_, 1.0);
    const std::string m = write_series("m.bin", c.linked, t0_, 1.0);
    std::vector<std::string> attrs = {"MathZre=" + m, "MathMode=" + c.mode};
    if (!c.lag.empty()) {
      attrs.push_back("MathZreLag=" + c.lag);
      attrs.push_back("TimeStep=h");
    }
    ASSERT_TRUE(allocate_prep(attrs));
    ASSERT_TRUE(process(1, in, out()));
    EXPECT_EQ(read_series(out()).values, c.expected);
    terminate();
  }
}

TEST_F(PrepareJobTest, ADateSourceMarksThePeriodsOfTheMainSeries) {
  // Date source 0, 1, 2, 0 at hours 0, 2, 4, 9; main 1..8 at hours 0..7,
  // linked 100.. : before hour 2 linked, hours 2..4 main, hour 5 linked (the
  // first after the end), then main (periods exhausted).
  const std::string in = write_series("q.bin", {1, 2, 3, 4, 5, 6, 7, 8}, t0_, 1.0);
  const std::string m = write_series("m.bin", {100, 101, 102, 103, 104, 105, 106, 107}, t0_, 1.0);
  const std::string ds = write_series_at("d.bin", {t0_, t0_ + 2, t0_ + 4, t0_ + 9}, {0, 1, 2, 0});
  ASSERT_TRUE(allocate_prep({"MathZre=" + m, "MathMode=REPLACE", "DateSource=" + ds}));
  ASSERT_TRUE(process(1, in, out()));
  EXPECT_EQ(read_series(out()).values, (std::vector<float>{100, 101, 3, 4, 5, 105, 7, 8}));
}

TEST_F(PrepareJobTest, TheDateSourceFailures) {
  struct Case {
    std::vector<double> hours;
    std::vector<float> values;
    std::string tail;
  };
  const std::vector<Case> cases = {
      {{0, 2, 4, 6}, {1, 1, 2, 0}, "First entry requires value=0! {TZPREP_PROCESS_READ}!"},
      {{0, 2, 4}, {0, 1, 2}, "Even number of entries expected!} {TZPREP_PROCESS_READ}!"},
      {{0, 2}, {0, 1}, "At least one pair of start- and end dates expected! {TZPREP_PROCESS_READ}!"},
  };
  const std::string in = write_series("q.bin", {1, 2, 3, 4, 5, 6, 7}, t0_, 1.0);
  const std::string m = write_series("m.bin", {1, 2, 3, 4, 5, 6, 7}, t0_, 1.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    series_reset();
    std::vector<double> d;
    for (double h : c.hours) d.push_back(t0_ + h);
    const std::string ds = write_series_at("d.bin", d, c.values);
    ASSERT_TRUE(allocate_prep({"MathZre=" + m, "MathMode=REPLACE", "DateSource=" + ds}));
    lines();
    EXPECT_FALSE(process(1, in, out()));
    const std::vector<std::string> e = of_kind(lines(), "ERROR");
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(e.back(), "DateSource from file {" + ds +
                            "} with attribute {DateSource} does not conform with value-pairs of start- and end dates. " +
                            c.tail);
    terminate();
  }
  // A date source without a linked series.
  series_reset();
  const std::string ds = write_series_at("d.bin", {t0_, t0_ + 1, t0_ + 2, t0_ + 3}, {0, 1, 2, 0});
  ASSERT_TRUE(allocate_prep({"DateSource=" + ds}));
  lines();
  EXPECT_FALSE(process(1, in, out()));
  EXPECT_EQ(of_kind(lines(), "ERROR").back(),
            "If DateSource attribute {DateSource} is set, then attribute {MathZre must be set as well!} "
            "{TZPREP_PROCESS_READ}!");
}

TEST_F(PrepareJobTest, APairOfOnesGivesTheValueMessage) {
  // Date source 0, 1, 1, 0 at hours 0, 2, 4, 9: hour 2 of the main series
  // lies in the period, whose end carries 1 instead of 2.
  const std::string in = write_series("q.bin", {1, 2, 3, 4, 5, 6, 7, 8}, t0_, 1.0);
  const std::string m = write_series("m.bin", {100, 101, 102, 103, 104, 105, 106, 107}, t0_, 1.0);
  const std::string ds = write_series_at("d.bin", {t0_, t0_ + 2, t0_ + 4, t0_ + 9}, {0, 1, 1, 0});
  ASSERT_TRUE(allocate_prep({"MathZre=" + m, "MathMode=REPLACE", "DateSource=" + ds}));
  lines();
  EXPECT_FALSE(process(1, in, out()));
  EXPECT_EQ(of_kind(lines(), "ERROR").back(),
            "DateSource from file {" + ds +
                "} with attribute {DateSource} does not conform with value-pairs of start- and end dates. "
                "startdate requires value=1, enddate requires value=2, {TZPREP_PROCESS_READ}!");
}

TEST_F(PrepareJobTest, AReversedPairIsNeverEntered) {
  // Date source 0, 1, 2, 0 with the start at hour 4 and the end at hour 2:
  // no main date is both at or after the start and at or before the end, so
  // hours 0..3 take the linked value (100..103); hour 3 is the first after
  // the end, the periods are used up and hours 4..7 keep the main values.
  const std::string in = write_series("q.bin", {1, 2, 3, 4, 5, 6, 7, 8}, t0_, 1.0);
  const std::string m = write_series("m.bin", {100, 101, 102, 103, 104, 105, 106, 107}, t0_, 1.0);
  const std::string ds = write_series_at("d.bin", {t0_, t0_ + 4, t0_ + 2, t0_ + 9}, {0, 1, 2, 0});
  ASSERT_TRUE(allocate_prep({"MathZre=" + m, "MathMode=REPLACE", "DateSource=" + ds}));
  ASSERT_TRUE(process(1, in, out()));
  EXPECT_EQ(read_series(out()).values, (std::vector<float>{100, 101, 102, 103, 5, 6, 7, 8}));
}

TEST_F(PrepareJobTest, AReadErrorLeavesNoOutputOfAnEarlierRun) {
  // A main series of a header record only, then a linked series that does
  // not exist: each read fails, and the output of an earlier run is gone
  // (the task server removes the file the Output names before the job runs).
  const std::string old = write_series("out.bin", {9}, t0_, 1.0);
  const std::string bare = dir_.file("bare.bin");
  {
    const std::string bytes = TempDir::read(write_series("one.bin", {1}, t0_, 1.0));
    std::ofstream(bare, std::ios::binary) << bytes.substr(0, 12);
  }
  ASSERT_TRUE(allocate_prep({}));
  lines();
  EXPECT_FALSE(process(1, bare, out()));
  EXPECT_EQ(of_kind(lines(), "ERROR").front(), "Fehler beim Lesen des ersten Wertes aus Datei \"" + bare);
  EXPECT_FALSE(std::filesystem::exists(old));
  write_series("out.bin", {9}, t0_, 1.0);
  terminate();
  series_reset();
  const std::string in = write_series("q.bin", {1, 2}, t0_, 1.0);
  ASSERT_TRUE(allocate_prep({"MathZre=" + dir_.file("none.bin"), "MathMode=+"}));
  lines();
  EXPECT_FALSE(process(1, in, out()));
  EXPECT_EQ(of_kind(lines(), "ERROR").front(),
            "Datei \"" + dir_.file("none.bin") + "\" kann nicht ge\xF6" "ffnet werden!");
  EXPECT_FALSE(std::filesystem::exists(old));
}

TEST_F(PrepareJobTest, TheWorkFileOfABlankOutput) {
  const std::string in = write_series("q.bin", {1, 2}, t0_, 1.0);
  ASSERT_TRUE(allocate_prep({}));
  // The work file lands in the working folder, which the tests after this
  // one must find as it was.
  struct WorkingFolder {
    std::filesystem::path before = std::filesystem::current_path();
    ~WorkingFolder() { std::filesystem::current_path(before); }
  } restore;
  std::filesystem::current_path(dir_.file(""));
  ASSERT_TRUE(process(1, in, "", 3));
  EXPECT_EQ(TVARIA_GET_STRING(2).view(), "%2taskzreOut3.tmp$");
  EXPECT_EQ(read_series(dir_.file("%2taskzreOut3.tmp$")).values, (std::vector<float>{1, 2}));
}

TEST_F(PrepareJobTest, AnUnknownErrorModeFailsBeforeAnyFileIsOpened) {
  ASSERT_TRUE(allocate_prep({"ErrorMode=SKIP"}));
  lines();
  EXPECT_FALSE(process(1, dir_.file("none.bin"), out()));
  EXPECT_EQ(of_kind(lines(), "ERROR"), (std::vector<std::string>{"Input f\xFCr \"ErrorMode\" unbekannt! {TZPREP_PROCESS}"}));
}

TEST_F(PrepareJobTest, TheGapModesOfTheStoredValues) {
  const std::string in = write_series("q.bin", {1, MISSING_VALUE, 3}, t0_, 1.0);
  ASSERT_TRUE(allocate_prep({"ErrorMode=IGNORE"}));
  ASSERT_TRUE(process(1, in, out()));
  EXPECT_EQ(read_series(out()).values, (std::vector<float>{1, 3}));
  terminate();
  series_reset();
  ASSERT_TRUE(allocate_prep({"ErrorMode=REPLACE", "ErrorSubstitute=7"}));
  ASSERT_TRUE(process(1, in, out()));
  EXPECT_EQ(read_series(out()).values, (std::vector<float>{1, 7, 3}));
}

TEST_F(PrepareJobTest, TheGapModesOfTheSteps) {
  // Hourly steps (BLOCKR: a step takes the value at its start) of 2 at 00:00
  // and 4 from 05:00 to 08:00, the four hours between missing, or without a
  // record at all: both are one gap, and the job's gap rule treats it as it
  // treats stored values. Steps 00:00 to 07:00 and the closing record at
  // 08:00 with the last step's value. ORIGINAL keeps the gap (the step of
  // 00:00 ends on a missing value too); REPLACE puts the substitute in; IGNORE
  // leaves the gap out, so 2 holds until the next record; INTERPOLATION gives
  // 2 + 2 x h / 5 at hour h.
  const float M = MISSING_VALUE;
  const std::string missing = write_series("m.bin", {2, M, M, M, M, 4, 4, 4, 4}, t0_, 1.0);
  const std::string absent = write_series_at("a.bin", {t0_, t0_ + 5, t0_ + 6, t0_ + 7, t0_ + 8}, {2, 4, 4, 4, 4});
  struct Case {
    std::vector<std::string> keys;
    std::vector<float> steps;
  };
  const Case cases[] = {
      {{"ErrorMode=ORIGINAL"}, {M, M, M, M, M, 4, 4, 4, 4}},
      {{"ErrorMode=REPLACE", "ErrorSubstitute=0"}, {2, 0, 0, 0, 0, 4, 4, 4, 4}},
      {{"ErrorMode=REPLACE", "ErrorSubstitute=-1.5"}, {2, -1.5f, -1.5f, -1.5f, -1.5f, 4, 4, 4, 4}},
      {{"ErrorMode=IGNORE"}, {2, 2, 2, 2, 2, 4, 4, 4, 4}},
      {{"ErrorMode=INTERPOLATION"}, {2, 2.4f, 2.8f, 3.2f, 3.6f, 4, 4, 4, 4}},
  };
  for (const std::string& in : {missing, absent}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(in + " " + c.keys.back());
      series_reset();
      std::vector<std::string> keys = {"TimeStep=h", "Interpretation=2"};
      keys.insert(keys.end(), c.keys.begin(), c.keys.end());
      ASSERT_TRUE(allocate_prep(keys));
      ASSERT_TRUE(process(1, in, out()));
      const Series s = read_series(out());
      ASSERT_EQ(s.values.size(), c.steps.size());
      for (size_t h = 0; h < c.steps.size(); ++h) {
        EXPECT_NEAR(s.dates[h], t0_ + static_cast<double>(h), 1e-9) << h;
        EXPECT_NEAR(s.values[h], c.steps[h], 1e-5f) << h;
      }
      terminate();
    }
  }
}

TEST_F(PrepareJobTest, TheWindowAndTheSteps) {
  // Daily values over 2000 and 2001. The window starts at StartDate cut to
  // the step unit with the lower parts of the grid reference 01.11.1990
  // 00:00: a day from 00:00, a month from the 1st, a year from 1 November
  // (after StartDate here).
  const std::string in = write_series("q.bin", std::vector<float>(731, 1.0f), DATE_JOIN(2000, 1, 1, 0, 0, 0), 24.0);
  struct Case {
    std::string step;
    DATE_VALUE first;
  };
  for (const Case& c : {Case{"d", DATE_JOIN(2000, 3, 15, 0, 0, 0)}, Case{"m", DATE_JOIN(2000, 3, 1, 0, 0, 0)},
                        Case{"y", DATE_JOIN(2000, 11, 1, 0, 0, 0)}}) {
    SCOPED_TRACE(c.step);
    series_reset();
    ASSERT_TRUE(allocate_prep({"TimeStep=" + c.step, "StartDate=15.03.2000 10:00"}));
    ASSERT_TRUE(process(1, in, out()));
    const Series s = read_series(out());
    ASSERT_FALSE(s.dates.empty());
    EXPECT_DOUBLE_EQ(s.dates.front(), c.first);
    terminate();
  }
  series_reset();
  ASSERT_TRUE(allocate_prep({"StartDate=01.01.1999 00:00"}));
  lines();
  EXPECT_FALSE(process(1, in, out()));
  EXPECT_EQ(of_kind(lines(), "ERROR").back(),
            "Startdatum \"01.01.1999 00:00\" nicht in der Datei \"" + in + "\" enthalten!");
}

TEST_F(PrepareJobTest, DatesOutsideTheCalendarAreRefusedBeforeTheStepsAreCounted) {
  // A first date of 1e15 hours (about 1.1e11 years) and a last one of 1e300:
  // refused at the first record, naming the file, before any array is sized.
  for (const double first : {1e15, -1e15}) {
    SCOPED_TRACE(first);
    series_reset();
    const std::string in = write_series_at("far.bin", {first, t0_, t0_ + 24.0, 1e300}, {1.0f, 2.0f, 3.0f, 4.0f});
    ASSERT_TRUE(allocate_prep({"TimeStep=h"}));
    lines();
    EXPECT_FALSE(process(1, in, out()));
    EXPECT_EQ(of_kind(lines(), "ERROR").front(),
              "Ungueltiges Datum in Binaerdatei \"" + in + "\", Datensatz 1: ausserhalb der Jahre 1 bis 9999!");
    EXPECT_FALSE(std::filesystem::exists(out()));
    terminate();
  }
  // A window from 9000 back to 2000 in seconds: about -2.2e11 steps, no
  // room and no integer; the job fails and writes nothing.
  series_reset();
  const std::string in =
      write_series_at("wide.bin", {DATE_JOIN(2000, 1, 1, 0, 0, 0), DATE_JOIN(9000, 1, 1, 0, 0, 0)}, {1.0f, 2.0f});
  ASSERT_TRUE(allocate_prep({"TimeStep=s", "StartDate=01.01.9000 00:00", "EndDate=01.01.2000 00:00"}));
  lines();
  EXPECT_FALSE(process(1, in, out()));
  EXPECT_FALSE(of_kind(lines(), "ERROR").empty());
  EXPECT_FALSE(std::filesystem::exists(out()));
}

TEST_F(PrepareJobTest, TheSeasonsOfADailyYear) {
  // 2001: May to October hold 31+30+31+31+30+31 = 184 days, March 31.
  const std::string in = write_series("q.bin", std::vector<float>(365, 1.0f), DATE_JOIN(2001, 1, 1, 0, 0, 0), 24.0);
  for (auto [mode, n] : {std::pair<std::string, size_t>{"SOM", 184}, {"WIN", 181}, {"MRZ", 31}, {"HYO", 365},
                         {"KAL", 365}}) {
    SCOPED_TRACE(mode);
    series_reset();
    ASSERT_TRUE(allocate_prep({"TimeMode=" + mode}));
    ASSERT_TRUE(process(1, in, out()));
    EXPECT_EQ(read_series(out()).values.size(), n);
    terminate();
  }
}

TEST_F(PrepareJobTest, TheDateShift) {
  const std::string in = write_series("q.bin", {1, 2}, DATE_JOIN(2000, 1, 31, 0, 0, 0), 1.0);
  ASSERT_TRUE(allocate_prep({"MoveStep=h", "MoveStepCount=-1"}));
  ASSERT_TRUE(process(1, in, out()));
  EXPECT_DOUBLE_EQ(read_series(out()).dates.front(), DATE_JOIN(2000, 1, 30, 23, 0, 0));
  terminate();
  series_reset();
  // 31 January moved by one month has no date: the element fails and leaves
  // no output of an earlier run.
  const std::string old = write_series("out.bin", {9}, t0_, 1.0);
  ASSERT_TRUE(allocate_prep({"MoveStep=m", "MoveStepCount=1"}));
  lines();
  EXPECT_FALSE(process(1, in, out()));
  EXPECT_EQ(of_kind(lines(), "ERROR").back(), "Datum \"31.01.2000 00:00\" kann nicht um 1 m verschoben werden! {TZPREP_PROCESS}");
  EXPECT_FALSE(std::filesystem::exists(old));
}

TEST_F(PrepareJobTest, TheJobTypeDescribesItself) {
  const std::string path = dir_.file("info.txt");
  ASSERT_EQ(FILE_OPEN_TEXT(TASK_INFO_UNIT, path, 3), 1);
  TZPREP_INFO(TASK_INFO_UNIT);
  FILE_CLOSE(TASK_INFO_UNIT);
  const std::vector<std::string> l = lines_of(path);
  ASSERT_GE(l.size(), 26u);
  EXPECT_EQ(l[0], "JOBSTART");
  EXPECT_EQ(l[1], "JOBNAME=PREPARE");
  EXPECT_EQ(l[2].substr(0, 12), "Description=");
  // The 22 attributes, Input and Output marked "%", the others "N".
  EXPECT_EQ(l[3].substr(0, 8), "Input|%|");
  EXPECT_EQ(l[4].substr(0, 9), "Output|%|");
  for (size_t i = 5; i < 25; ++i) EXPECT_NE(l[i].find("|N|"), std::string::npos) << l[i];
  EXPECT_EQ(l[24].substr(0, 21), "MathInterpretation|N|");
  EXPECT_EQ(l[25], "STOP");
  std::vector<std::string> lists;
  for (const std::string& x : l)
    if (!x.empty() && x.front() == '{') lists.push_back(x);
  EXPECT_EQ(lists, (std::vector<std::string>{"{PREPARE+Interpretation}", "{PREPARE+TimeStep}", "{PREPARE+TimeMode}",
                                             "{PREPARE+ErrorMode}", "{PREPARE+MathMode}",
                                             "{PREPARE+MathInterpretation}"}));
  EXPECT_EQ(l[l.size() - 2], "JOBEND");
}

}  // namespace
}  // namespace qx::test
