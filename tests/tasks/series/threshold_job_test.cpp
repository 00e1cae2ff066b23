// The FLT_THRESHOLD job through the dispatchers: filters, crossings,
// durations and the dates of the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "series_fixture.h"
#include "tasks/series/series_module.h"
#include "tasks/series/series_jobs.h"
#include "tasks/series/binheader_job.h"
#include "tasks/series/prepare_job.h"
#include "tasks/series/search_job.h"
#include "tasks/series/peaklow_job.h"
#include "tasks/series/threshold_job.h"

namespace qx::test {
namespace {

// Runs one FLT_THRESHOLD job over a short hourly series and compares the points of the result by
// date and value. run() builds the section, allocates the job, writes the input and processes it;
// the result is then read back from out(). It can hold more points than the input, because
// threshold crossings are inserted between the hourly values. Loops call terminate() before the
// next run() allocates the job again.
class ThresholdJobTest : public SeriesTasksTest {
 protected:
  const DATE_VALUE t0_ = DATE_JOIN(2000, 1, 1, 0, 0, 0);

  // false means that either the allocation or the processing failed; in the first case no input
  // file is written.
  bool run(const std::vector<float>& values, const std::vector<std::string>& further) {
    std::vector<std::string> section = {"[T1]", "Input=%1", "Output=%2", "Key=K"};
    section.insert(section.end(), further.begin(), further.end());
    if (!allocate({{"T1", "FLT_THRESHOLD"}}, section, 4)) return false;
    return process(1, write_series("q.bin", values, t0_, 1.0), out());
  }
  std::string out() { return dir_.file("out.bin"); }
};

// hours and result run in parallel, one entry per expected point. Their length is that of the
// output, not of values: three inputs with two crossings give five points.
struct FilterCase {
  std::vector<float> values;  // at hours 0, 1, 2, ...
  std::vector<std::string> further;
  std::vector<double> hours;
  std::vector<float> result;
};

TEST_F(ThresholdJobTest, FiltersAndReturnModes) {
  const std::vector<std::string> gt = {"ValueMode=>", "ThresholdLow=10", "Interpretation=1"};
  auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // With ">" and MEAN a value above the threshold gives its excess and the rest 0, so 5, 15, 5
  // over 10 gives 0, 0, 5, 0, 0 with both crossings. DURATION puts the time since the upward
  // crossing on the downward one: 1.5 - 0.5 = 1 hour, or 1/24 with the part "d". The empty part
  // between two bars changes nothing. "gt", a blank before ">" and no ValueMode at all count as no
  // comparison.
  const FilterCase cases[] = {
      // Crossings at 0.5 (up) and 1.5 (down): one hour above 10.
      {{5, 15, 5}, with(gt, {"ReturnMode=INTERSECT|DURATION"}), {0, 0.5, 1.5}, {0, 0, 1}},
      {{5, 15, 5}, with(gt, {"ReturnMode=INTERSECT||DURATION|d"}), {0, 0.5, 1.5}, {0, 0, 1.0f / 24}},
      {{5, 15, 5}, with(gt, {"ReturnMode=MEAN"}), {0, 0.5, 1, 1.5, 2}, {0, 0, 5, 0, 0}},
      // No comparison: every value unchanged.
      {{5, 15, 5}, {"ValueMode=gt", "ReturnMode=MEAN"}, {0, 1, 2}, {5, 15, 5}},
      {{5, 15, 5}, {"ReturnMode=MEAN"}, {0, 1, 2}, {5, 15, 5}},
      {{5, 15, 5}, {"ValueMode= >", "ReturnMode=MEAN"}, {0, 1, 2}, {5, 15, 5}},
      // "<>" 0..10 jumping across both thresholds at every value: below
      // gives 0, crossings at f = 5/20 and 15/20 of each step, above TH - TL.
      {{-5, 15, -5},
       {"ValueMode=<>", "ThresholdLow=0", "ThresholdHigh=10", "Interpretation=1", "ReturnMode=MEAN"},
       {0, 0.25, 0.75, 1, 1.25, 1.75, 2},
       {0, 0, 10, 10, 10, 0, 0}},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.further.back() + " " + c.further.front());
    const bool ok = run(c.values, c.further);
    // Log errors are reported before the fatal check below, which would otherwise leave the test
    // without showing the cause.
    for (const std::string& e : of_kind(lines(), "ERROR")) ADD_FAILURE() << e;
    ASSERT_TRUE(ok);
    const Series r = read_series(out());
    ASSERT_EQ(r.values.size(), c.hours.size());
    for (size_t i = 0; i < c.hours.size(); ++i) {
      EXPECT_NEAR(r.dates[i], t0_ + c.hours[i], 1e-6);
      EXPECT_NEAR(r.values[i], c.result[i], 1e-5);
    }
    terminate();
  }
}

TEST_F(ThresholdJobTest, NoPointGivesTheWarningAndFalse) {
  // Interpretation=2 inserts no crossings, which leaves INTERSECT without a point;
  // Interpretation=4 gives none even with MEAN.
  const std::vector<std::vector<std::string>> cases = {
      {"ValueMode=>", "ThresholdLow=10", "Interpretation=2", "ReturnMode=INTERSECT"},
      {"ValueMode=>", "ThresholdLow=10", "Interpretation=4", "ReturnMode=MEAN"}};
  for (const std::vector<std::string>& c : cases) {
    EXPECT_FALSE(run({5, 15, 5}, c));
    const std::vector<std::string> w = of_kind(lines(), "WARNING");
    // A search rather than a comparison of the list, since the attributes left out log warnings of
    // their own.
    EXPECT_NE(std::find(w.begin(), w.end(),
                        "Keine Werte in Zeitreihe " + dir_.file("q.bin") +
                            " fuer die Filter-Eigenschaften gefunden! {TFLTTHD_PROCESS_CALC}"),
              w.end());
    terminate();
  }
}

TEST_F(ThresholdJobTest, EqualDatesAreOneSecondApartWithDateIncreasing) {
  // "<" 10 on 10, 5: the first value lies on the upper side (10), the
  // crossing falls on hour 0 again, then 5 at hour 1.
  for (const bool increasing : {true, false}) {
    // The crossing lies at (10 - 10) / (5 - 10) = 0 of the step, the date of the first value. With
    // DateIncreasing on, the second point moves on by one second, 1/3600 because dates count in
    // hours; with it off, both keep the same date.
    ASSERT_TRUE(run({10, 5}, {"ValueMode=<", "ThresholdLow=10", "Interpretation=1", "ReturnMode=MEAN",
                              std::string("DateIncreasing=") + (increasing ? "-1" : "0")}));
    const Series r = read_series(out());
    ASSERT_EQ(r.values.size(), 3u);
    EXPECT_EQ(r.values, (std::vector<float>{10, 10, 5}));
    EXPECT_NEAR(r.dates[1] - r.dates[0], increasing ? 1.0 / 3600 : 0.0, 1e-7);
    terminate();
  }
}

TEST_F(ThresholdJobTest, AttributeDefaultsAndFlags) {
  // An empty value counts as not given and logs the same warning. -1 switches DateIncreasing on
  // but leaves the other three flags off; the run further down sets two of them with 1.
  ASSERT_TRUE(allocate({{"T1", "FLT_THRESHOLD"}},
                       {"[T1]", "Input=%1", "Output=%2", "Key=", "ThresholdHigh=", "KeepOriginalValues=-1",
                        "ShowDirection=-1", "KeepValidOnly=-1", "DateIncreasing=-1"}));
  const std::vector<std::string> w = of_kind(lines(), "WARNING");
  EXPECT_NE(std::find(w.begin(), w.end(), "T1:Attribut \"Key\" ist nicht angegeben."), w.end());
  EXPECT_NE(std::find(w.begin(), w.end(), "T1:Attribut \"ThresholdHigh\" ist nicht angegeben. Wird auf unendlich gesetzt!"),
            w.end());
  const ThresholdJob& j = *TFLTTHD_FIND(1);
  // The "unendlich" of the warning is a large finite number.
  EXPECT_EQ(j.ThresholdHigh, 1.0E15f);
  EXPECT_FALSE(j.KeepOriginalValues);
  EXPECT_FALSE(j.ShowDirection);
  EXPECT_FALSE(j.KeepValidOnly);
  EXPECT_TRUE(j.DateIncreasing);
  EXPECT_EQ(j.ReturnMode.view(), "MEAN");
  terminate();
  // The two flags ask for different output values, so only one can apply: KeepOriginalValues wins
  // with a warning, and the run still succeeds.
  ASSERT_TRUE(run({5, 15, 5}, {"ValueMode=>", "KeepOriginalValues=1", "ShowDirection=1"}));
  const std::vector<std::string> w2 = of_kind(lines(), "WARNING");
  EXPECT_NE(std::find(w2.begin(), w2.end(),
                      "T1:Attribut {KeepOriginalValues} und {ShowDirection} sind gesetzt! Es wird "
                      "{KeepOriginalValues} verwendet."),
            w2.end());
}

// One row of the comparison tables: the values at hours 0 (and 1), the
// attributes beyond ValueMode and ReturnMode=MEAN, and every point emitted.
struct TableRow {
  std::string row;
  std::string mode;
  std::vector<float> values;
  std::vector<std::string> further;
  std::vector<double> hours;
  std::vector<float> result;
};

TEST_F(ThresholdJobTest, EveryRowOfTheComparisonTables) {
  // TL 10 for the one-sided comparisons; TL 2, TH 10 for "<>". A crossing
  // of T between y0 and y1 lies at (T - y0) / (y1 - y0) of the step.
  const std::vector<std::string> i1 = {"Interpretation=1"};
  // The rows use 2 where no crossings are to be inserted. It also matters for KeepOriginalValues:
  // 5 under ">" 10 gives 0 here, while with 1 the value 5 is kept.
  const std::vector<std::string> i2 = {"Interpretation=2"};
  auto with = [](std::vector<std::string> a, std::initializer_list<std::string> b) {
    a.insert(a.end(), b);
    return a;
  };
  // With MEAN, "<" cuts values at TL (15 gives 10, 5 stays), ">" gives the excess over TL (15
  // gives 5), and "<>" the height above TL, limited to TH - TL (5 gives 3, 14 gives 8).
  // ShowDirection writes 1 or -1 instead: for the first value the side it lies on, for a crossing
  // its direction, and 0 for a value after a crossing. From 0 to 14 the crossings lie at 2/14 and
  // 10/14 of the step, which gives -1, 1, 1, 0.
  const TableRow rows[] = {
      // "<" and "<=": valid is the lower side.
      {"< valid, no interpolation", "<", {5}, i2, {0}, {5}},
      {"< valid, interpolation, SD", "<", {5}, with(i1, {"ShowDirection=1"}), {0}, {-1}},
      {"< valid after y >= TL, SD", "<", {15, 5}, with(i1, {"ShowDirection=1"}), {0, 0.5, 1}, {1, -1, 0}},
      {"< valid after y >= TL", "<", {15, 5}, i1, {0, 0.5, 1}, {10, 10, 5}},
      {"< not valid, KVO", "<", {15}, with(i1, {"KeepValidOnly=1"}), {0}, {0}},
      {"< not valid, no interpolation", "<", {15}, i2, {0}, {10}},
      {"< not valid, interpolation, KOV", "<", {15}, with(i1, {"KeepOriginalValues=1"}), {0}, {15}},
      {"< not valid after y < TL", "<", {5, 15}, i1, {0, 0.5, 1}, {5, 10, 10}},
      // At TL: outside "<", so falling from it crosses at its own date;
      // inside "<=", so nothing is crossed.
      {"< from TL", "<", {10, 5}, i1, {0, 0, 1}, {10, 10, 5}},
      {"<= from TL", "<=", {10, 5}, i1, {0, 1}, {10, 5}},
      // ">" and ">=": valid is the upper side.
      {"> valid, SD", ">", {15}, with(i1, {"ShowDirection=1"}), {0}, {1}},
      {"> valid after y < TL, KOV", ">", {5, 15}, with(i1, {"KeepOriginalValues=1"}), {0, 0.5, 1}, {5, 10, 15}},
      // KVO zeroes the value outside; the rise to 15 still crosses.
      {"> not valid, KVO", ">", {5, 15}, with(i1, {"KeepValidOnly=1"}), {0, 0.5, 1}, {0, 0, 5}},
      {"> not valid, no interpolation, KOV", ">", {5}, with(i2, {"KeepOriginalValues=1"}), {0}, {0}},
      {"> not valid, interpolation, SD", ">", {5}, with(i1, {"ShowDirection=1"}), {0}, {-1}},
      {"> not valid after y > TL, SD", ">", {15, 5}, with(i1, {"ShowDirection=1"}), {0, 0.5, 1}, {1, -1, 0}},
      {">= at TL, KOV", ">=", {10}, with(i2, {"KeepOriginalValues=1"}), {0}, {10}},
      {"> at TL, KOV", ">", {10}, with(i2, {"KeepOriginalValues=1"}), {0}, {0}},
      // "<>" between 2 and 10.
      {"<> valid", "<>", {5}, i1, {0}, {3}},
      {"<> valid after y < TL, SD", "<>", {0, 5}, with(i1, {"ShowDirection=1"}), {0, 0.4, 1}, {-1, 1, 0}},
      {"<> valid after y > TH, KOV", "<>", {14, 6}, with(i1, {"KeepOriginalValues=1"}), {0, 0.5, 1}, {10, 10, 6}},
      {"<> on the edge", "<>", {2}, i1, {0}, {0}},
      {"<> not valid, KVO", "<>", {20}, with(i1, {"KeepValidOnly=1"}), {0}, {0}},
      {"<> above, no interpolation", "<>", {14}, i2, {0}, {8}},
      {"<> above after y < TL, SD", "<>", {0, 14}, with(i1, {"ShowDirection=1"}), {0, 1.0 / 7, 5.0 / 7, 1},
       {-1, 1, 1, 0}},
      {"<> below, no interpolation, KOV", "<>", {0}, with(i2, {"KeepOriginalValues=1"}), {0}, {0}},
      {"<> below, interpolation, KOV", "<>", {-3}, with(i1, {"KeepOriginalValues=1"}), {0}, {-3}},
      {"<> below after y > TH, KOV", "<>", {14, -2}, with(i1, {"KeepOriginalValues=1"}), {0, 0.25, 0.75, 1},
       {10, 10, 2, 0}},
  };
  for (const TableRow& r : rows) {
    SCOPED_TRACE(r.row);
    // DateIncreasing=0 leaves equal dates as they are. The row "< from TL" expects two points at
    // hour 0; a shift of one second, about 0.00028 hours, would exceed the tolerance of 1e-6.
    std::vector<std::string> keys = {"ValueMode=" + r.mode, "ReturnMode=MEAN", "DateIncreasing=0"};
    keys.push_back(r.mode == "<>" ? "ThresholdLow=2" : "ThresholdLow=10");
    keys.push_back("ThresholdHigh=10");
    keys.insert(keys.end(), r.further.begin(), r.further.end());
    ASSERT_TRUE(run(r.values, keys));
    const Series out_series = read_series(out());
    ASSERT_EQ(out_series.values.size(), r.hours.size());
    for (size_t i = 0; i < r.hours.size(); ++i) {
      EXPECT_NEAR(out_series.dates[i], t0_ + r.hours[i], 1e-6) << i;
      EXPECT_NEAR(out_series.values[i], r.result[i], 1e-5) << i;
    }
    terminate();
  }
}

TEST_F(ThresholdJobTest, ABlankOutputWritesTheWorkFile) {
  ASSERT_TRUE(allocate({{"T1", "FLT_THRESHOLD"}}, {"[T1]", "Input=%1", "Output=%5", "Key=K"}, 5));
  const std::string in = write_series("q.bin", {5, 15}, t0_, 1.0);
  TVARIA_LET_STRING(1, in);
  TVARIA_LET_STRING(5, "");
  const std::string cwd = std::filesystem::current_path().string();
  // The work file's name is relative, so the job runs inside the test's own directory and the file
  // is read there too. The old directory is restored before the checks.
  std::filesystem::current_path(dir_.file(""));
  const bool ok = TASK_JOB_PROCESS(0, 1, 1);
  const Series r = read_series("%5taskzreOut.tmp$");
  std::filesystem::current_path(cwd);
  EXPECT_TRUE(ok);
  // Without ValueMode the values pass unchanged.
  EXPECT_EQ(r.values, (std::vector<float>{5, 15}));
  EXPECT_EQ(TVARIA_GET_STRING(5).view(), "%5taskzreOut.tmp$");
}

}  // namespace
}  // namespace qx::test
