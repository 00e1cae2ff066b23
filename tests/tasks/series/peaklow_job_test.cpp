// The FLT_PEAKLOW job through the dispatchers: events of hourly series, the
// peak-trough series, the report and the further series.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "series_fixture.h"
#include "tasks/series/peaklow_job.h"
#include "tasks/series/series_module.h"
#include "tasks/series/series_jobs.h"
#include "tasks/series/binheader_job.h"
#include "tasks/series/prepare_job.h"
#include "tasks/series/search_job.h"
#include "tasks/series/threshold_job.h"

namespace qx::test {
namespace {

class PeakLowJobTest : public SeriesTasksTest {
 protected:
  // Hour 1 of the series.
  const DATE_VALUE t1_ = DATE_JOIN(2000, 1, 1, 1, 0, 0);

  bool run(const std::vector<float>& values, const std::vector<std::string>& further) {
    std::vector<std::string> section = {"[F1]", "Input=%1", "Output=%2", "Key=K"};
    section.insert(section.end(), further.begin(), further.end());
    if (!allocate({{"F1", "FLT_PEAKLOW"}}, section, 4)) return false;
    return process(1, write_series("q.bin", values, t1_, 1.0), out());
  }
  std::string out() { return dir_.file("out.bin"); }
  std::string report() { return dir_.file("out_Report.txt"); }
  // Hours (from hour 1 = 1) of a series.
  std::vector<double> hours_of(const Series& s) {
    std::vector<double> h;
    for (double d : s.dates) h.push_back(d - t1_ + 1.0);
    return h;
  }
};

TEST_F(PeakLowJobTest, EventsAsPeakTroughSeries) {
  const float M = -9999.999f;
  struct Case {
    std::vector<float> values;
    std::vector<std::string> further;
    std::vector<double> hours;  // the peak-trough series
    size_t overlaps;
  };
  const Case cases[] = {
      {{1, 2, 5, 3, 1, 1, 2, 6, 4, 2, 1}, {}, {1, 3, 5, 6, 8, 10}, 0},
      {{1, 2, 5, 3, 1, 1, 2, 6, 4, 2, 1}, {"Threshold=5.5"}, {6, 8, 10}, 0},
      {{1, 2, 5, 2.8f, 6, 5, 1, 1}, {}, {4, 5, 7}, 0},
      {{1, 2, 5, 2.8f, 6, 5, 1, 1}, {"FactorPeakPeak=2"}, {1, 5, 7}, 0},
      {{1, 5, 5, 1, 1}, {}, {1, 2, 4}, 0},
      // A missing value is left out: hour 3's 5 rises on to hour 5's 6, one
      // event from hour 1 to hour 7.
      {{1, 2, 5, M, 6, 2, 1, 1}, {}, {1, 5, 7}, 0},
      // Overlapping events: the left trough of the next serves as the point
      // between two peaks, so the dates keep their order.
      {{1, 3, 1, 3, 1, 3, 1, 3, 1}, {}, {1, 2, 3, 4, 5, 6, 9}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.values.size()) + " " + (c.further.empty() ? "" : c.further[0]));
    ASSERT_TRUE(run(c.values, c.further));
    size_t overlaps = 0;
    for (const std::string& w : of_kind(lines(), "WARNING"))
      if (w.find("\xFC" "berschneiden sich! {TFLTEXT_PROCESS_CALC}") != std::string::npos) ++overlaps;
    EXPECT_EQ(overlaps, c.overlaps);
    const Series r = read_series(out());
    EXPECT_EQ(hours_of(r), c.hours);
    terminate();
  }
}

TEST_F(PeakLowJobTest, TheReportAndTheFurtherSeries) {
  ASSERT_TRUE(run({1, 2, 5, 3, 1, 1, 2, 6, 4, 2, 1},
                  {"OutputPeak=" + dir_.file("p.bin"), "OutputdtAn=" + dir_.file("an.bin"),
                   "OutputdtAb=" + dir_.file("ab.bin")}));
  const std::vector<std::string> expected = {
      "[TASK-SERVER]",
      "Version=2.1.0  ",
      "REPORT= Zeitreihen-Scheitel-Tal-Auswertung",
      "",
      "",
      "             Scheitel [m\xB3/s]              Anlaufzeit [h]              Ablaufzeit [h]",
      " --------------------------- --------------------------- ---------------------------",
      " 01.01.2000 03:00       5.00 01.01.2000 01:00       2.00 01.01.2000 05:00       2.00",
      " 01.01.2000 08:00       6.00 01.01.2000 06:00       2.00 01.01.2000 10:00       2.00",
  };
  EXPECT_EQ(lines_of(report()), expected);
  const Series r = read_series(out());
  EXPECT_EQ(r.values, (std::vector<float>{1, 5, 1, 1, 6, 2}));
  const Series p = read_series(dir_.file("p.bin"));
  EXPECT_EQ(hours_of(p), (std::vector<double>{3, 8}));
  EXPECT_EQ(p.values, (std::vector<float>{5, 6}));
  const Series an = read_series(dir_.file("an.bin"));
  EXPECT_EQ(hours_of(an), (std::vector<double>{1, 6}));
  EXPECT_EQ(an.values, (std::vector<float>{2, 2}));
  const Series ab = read_series(dir_.file("ab.bin"));
  EXPECT_EQ(hours_of(ab), (std::vector<double>{3, 8}));
  EXPECT_EQ(ab.values, (std::vector<float>{2, 2}));
}

// The output of an earlier run is removed before the job runs, so a failed
// job leaves none that would look like this run's.
TEST_F(PeakLowJobTest, SeriesWithoutEventsFailAndLeaveNoOutput) {
  const std::vector<std::vector<float>> cases = {{1, 2, 3, 4}, {4, 3, 2, 1}, {2, 2, 2, 2}, {1, 5}};
  for (const std::vector<float>& v : cases) {
    dir_.write("out.bin", "old");
    EXPECT_FALSE(run(v, {}));
    const std::vector<std::string> e = of_kind(lines(), "ERROR");
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0], "Fehler beim ersten Aufruf {TFLTEXT_PROCESS_CALC}");
    EXPECT_FALSE(std::filesystem::exists(out()));
    terminate();
  }
}

TEST_F(PeakLowJobTest, ANegativeFactorWarnsAndIsUsed) {
  ASSERT_TRUE(run({1, 2, 5, 3, 1, 1, 2, 6, 4, 2, 1}, {"FactorPeakLower=-1"}));
  const std::vector<std::string> w = of_kind(lines(), "WARNING");
  EXPECT_NE(std::find(w.begin(), w.end(), "F1:Attribut \"FactorPeakLower\" ist < 0!Der Wert muss > 0 sein!"), w.end());
  EXPECT_FLOAT_EQ(TFLTEXT_FIND(1)->FactorPeakLower, -1.0f);
}

}  // namespace
}  // namespace qx::test
