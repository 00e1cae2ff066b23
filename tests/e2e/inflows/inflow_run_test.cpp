// Whole jobs of the example catchment A001 with two inflow elements beside
// it, all three draining into the translation reach S001 without delay
// (S001 -> P001 -> ZPG1): E001 takes half of the input series 50, E002
// gives 2 m3/s shaped by the monthly step cycle 9. The series are written
// with 6 decimals, hourly from 1 October to 1 January; a job started from
// the state of 1 December continues the first job's values exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/result_series.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/text_lines.h"
#include "timeseries/bin_test_support.h"

namespace {

namespace fs = std::filesystem;
using qx::test::lines_of;
using qx::test::replace_first;
using qx::test::TempDir;

// 1 October 2000 00:00 in hours since 1601-01-01: 146097 days per 400
// years bring 2001-01-01, 92 days (October to December) before it.
constexpr double kOct1 = (146097.0 - 92.0) * 24.0;

// The series value of hour h after 1 October 00:00 [m3/s]: constant over
// six hours, 1.0 to 2.75 in steps of 0.25 (exact in single precision).
double series_value(int h) { return 1.0 + 0.25 * static_cast<double>((h / 6) % 8); }

// Cycle 9: one factor per month from the 1st, a step function.
double cycle_factor(int month) { return 0.5 + 0.1 * static_cast<double>(month); }

using qx::test::series_of;

class InflowRun : public ::testing::Test {
 protected:
  void SetUp() override {
    proj_ = qx::test::copy_demo_project(dir_);
    for (const char* name : {"Demo.SYS", "Demo.TRS", "Demo.EIN"})
      fs::copy_file(fs::path(QX_TEST_DIR) / "inflows" / name, proj_ / name, fs::copy_options::overwrite_existing);
    // A001 hands its runoff components to the reach it drains into.
    std::string ezg = file("Demo.EZG");
    replace_first(ezg, "A003 A003 A003 A003 A003 A003", "S001 S001 S001 S001 S001 S001");
    write("Demo.EZG", ezg);
    // The step cycle 9 (kind 2), twelve monthly points.
    std::string jgg = file("Demo.JGG");
    for (int m = 1; m <= 12; ++m) {
      char l[32];
      std::snprintf(l, sizeof l, "%s 1 %2d %5.2f\r\n", m == 1 ? "  2  9   " : "         ", m, cycle_factor(m));
      jgg += l;
    }
    write("Demo.JGG", jgg);
    // Series 50: hourly values from 1 October to 2 January in m3/s.
    std::vector<std::pair<double, float>> flow;
    for (int h = 0; h <= 93 * 24; ++h) flow.emplace_back(kOct1 + h, static_cast<float>(series_value(h)));
    write("flow.bin", qx::test::bin_bytes(flow));
    write("Demo.EXT", file("Demo.EXT") + "1|50|2|m3/s|0|0.0|0|flow.bin|0|Inflow\r\n");
    qx::test::three_months_six_decimals(proj_);
  }
  void write(const std::string& name, const std::string& text) { qx::test::write_text_file(proj_ / name, text); }
  std::string file(const std::string& name) const { return TempDir::read((proj_ / name).string()); }
  qx::test::QuelixJob run(const std::string& abz) {
    write("Demo.abz", abz);
    return qx::test::run_quelix_process(proj_);
  }
  TempDir dir_;
  fs::path proj_;
};

TEST_F(InflowRun, DischargesOfBothSourcesReachTheReachAndAWarmStartContinues) {
  const qx::test::QuelixJob job = run(
      "[SETTINGS]\r\nName=Inflows\r\nOption=1\r\nFilenameWrite=States\\Base\r\n"
      "[WRITE]\r\nNDate=1\r\n01.12.2000 00:00\r\n");
  ASSERT_EQ(job.exit_code, 0) << job.out << file("Demo.err");
  const qx::test::Series s = series_of(file("Demo.WEL"));
  ASSERT_EQ(s.dates.size(), 92u * 24u + 1u);  // 1 October to 1 January 00:00, hourly
  for (const char* k : {"E001_1AB", "E002_1AB", "A001_1AB", "S001_1ZU"}) ASSERT_EQ(s[k].size(), s.dates.size()) << k;
  // Values of six decimals: a sum of three differs from its terms' sum by
  // at most 2e-6.
  const double tol = 2.5e-6;
  for (size_t i = 0; i < s.dates.size(); ++i) {
    SCOPED_TRACE(s.dates[i]);
    const int month = std::atoi(s.dates[i].substr(3, 2).c_str());
    // The row of the end date lies beyond the series' steps of the period,
    // where the input series holds its last value.
    if (i + 1 < s.dates.size()) {
      ASSERT_NEAR(s["E001_1AB"][i], 0.5 * series_value(static_cast<int>(i)), 1e-9);
    }
    ASSERT_NEAR(s["E002_1AB"][i], 2.0 * cycle_factor(month), 1e-6);
    ASSERT_NEAR(s["S001_1ZU"][i], s["E001_1AB"][i] + s["E002_1AB"][i] + s["A001_1AB"][i], tol);
  }

  // The state of 1 December: both values of the Qein line are the step's.
  const std::vector<std::string> state = lines_of(file("States/Base.20001201"));
  const auto at = std::find(state.begin(), state.end(), "[E002]");
  ASSERT_NE(at, state.end());
  ASSERT_NE(at + 1, state.end());
  // 2 x 1.7 (December) in single precision.
  EXPECT_EQ(*(at + 1), "Qein               3.4000000953674E+00  3.4000000953674E+00");

  // A job from the state of 1 December reads the inflows' blocks and gives
  // the first job's inflows at every date; the reach still takes the sum.
  std::string all = file("Demo.ALL");
  replace_first(all, "SimStart=01.10.2000 00:00", "SimStart=01.12.2000 00:00");
  write("Demo.ALL", all);
  const qx::test::QuelixJob warm = run("[SETTINGS]\r\nOption=2\r\nFilenameRead=States\\Base.20001201\r\n");
  ASSERT_EQ(warm.exit_code, 0) << warm.out << file("Demo.err");
  EXPECT_NE(file("Demo.log").find("Systemstate file: States\\Base.20001201"), std::string::npos);
  const qx::test::Series w = series_of(file("Demo.WEL"));
  const size_t first = static_cast<size_t>(std::find(s.dates.begin(), s.dates.end(), "01.12.2000 00:00") -
                                           s.dates.begin());
  ASSERT_EQ(w.dates.size(), s.dates.size() - first);
  for (size_t i = 0; i < w.dates.size(); ++i) {
    SCOPED_TRACE(w.dates[i]);
    ASSERT_EQ(w.dates[i], s.dates[first + i]);
    if (i + 1 < w.dates.size()) {
      ASSERT_EQ(w["E001_1AB"][i], s["E001_1AB"][first + i]);
    }
    ASSERT_EQ(w["E002_1AB"][i], s["E002_1AB"][first + i]);
    ASSERT_NEAR(w["S001_1ZU"][i], w["E001_1AB"][i] + w["E002_1AB"][i] + w["A001_1AB"][i], tol);
  }
}

}  // namespace
