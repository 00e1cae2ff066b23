// The FLT_THRESHOLD job through the dispatchers: filters, crossings,
// durations and the dates of the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "series_fixture.h"
#include "tasks/series/series_module.h"
#include "tasks/series/threshold_job.h"

namespace qx::test {
namespace {

class ThresholdJobTest : public SeriesTasksTest {
 protected:
  const DATE_VALUE t0_ = DATE_JOIN(2000, 1, 1, 0, 0, 0);

  bool run(const std::vector<float>& values, const std::vector<std::string>& further) {
    std::vector<std::string> section = {"[T1]", "Input=%1", "Output=%2", "Key=K"};
    section.insert(section.end(), further.begin(), further.end());
    if (!allocate({{"T1", "FLT_THRESHOLD"}}, section, 4)) return false;
    return process(1, write_series("q.bin", values, t0_, 1.0), out());
  }
  std::string out() { return dir_.file("out.bin"); }
};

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
  const std::vector<std::vector<std::string>> cases = {
      {"ValueMode=>", "ThresholdLow=10", "Interpretation=2", "ReturnMode=INTERSECT"},
      {"ValueMode=>", "ThresholdLow=10", "Interpretation=4", "ReturnMode=MEAN"}};
  for (const std::vector<std::string>& c : cases) {
    EXPECT_FALSE(run({5, 15, 5}, c));
    const std::vector<std::string> w = of_kind(lines(), "WARNING");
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
  ASSERT_TRUE(allocate({{"T1", "FLT_THRESHOLD"}},
                       {"[T1]", "Input=%1", "Output=%2", "Key=", "ThresholdHigh=", "KeepOriginalValues=-1",
                        "ShowDirection=-1", "KeepValidOnly=-1", "DateIncreasing=-1"}));
  const std::vector<std::string> w = of_kind(lines(), "WARNING");
  EXPECT_NE(std::find(w.begin(), w.end(), "T1:Attribut \"Key\" ist nicht angegeben."), w.end());
  EXPECT_NE(std::find(w.begin(), w.end(), "T1:Attribut \"ThresholdHigh\" ist nicht angegeben. Wird auf unendlich gesetzt!"),
            w.end());
  const ThresholdJob& j = *TFLTTHD_FIND(1);
  EXPECT_EQ(j.ThresholdHigh, 1.0E15f);
  EXPECT_FALSE(j.KeepOriginalValues);
  EXPECT_FALSE(j.ShowDirection);
  EXPECT_FALSE(j.KeepValidOnly);
  EXPECT_TRUE(j.DateIncreasing);
  EXPECT_EQ(j.ReturnMode.view(), "MEAN");
  terminate();
  ASSERT_TRUE(run({5, 15, 5}, {"ValueMode=>", "KeepOriginalValues=1", "ShowDirection=1"}));
  const std::vector<std::string> w2 = of_kind(lines(), "WARNING");
  EXPECT_NE(std::find(w2.begin(), w2.end(),
                      "T1:Attribut {KeepOriginalValues} und {ShowDirection} sind gesetzt! Es wird "
                      "{KeepOriginalValues} verwendet."),
            w2.end());
}

}  // namespace
}  // namespace qx::test
