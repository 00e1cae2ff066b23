// A whole job of the example whose catchment A001 takes its potential
// evaporation from the evapotranspiration object 1 of
// tests/e2e/hydrology_objects/Demo.HYO (the example of its page in
// docs/input-files/): the Haude formula with a constant relative humidity
// of 75 %.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>

#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/result_series.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

TEST(HaudeObjectRun, CatchmentTakesTheObjectsEvaporation) {
  TempDir dir;
  const fs::path proj = qx::test::copy_demo_project(dir);
  fs::copy_file(fs::path(QX_TEST_DIR) / "hydrology_objects" / "Demo.HYO", proj / "Demo.HYO");
  // A001: evaporation option 3 (column 57) with object 1 (columns 75-77).
  std::string ezg = TempDir::read((proj / "Demo.EZG").string());
  const size_t a = ezg.find("   A001 ");
  ASSERT_NE(a, std::string::npos);
  ezg[a + 56] = '3';
  ezg.replace(a + 74, 3, "  1");
  qx::test::write_text_file(proj / "Demo.EZG", ezg);
  qx::test::three_months_six_decimals(proj);
  const qx::test::QuelixJob job = qx::test::run_quelix_process(proj);
  ASSERT_EQ(job.exit_code, 0) << job.out << TempDir::read((proj / "Demo.err").string());

  // Haude: e = f(month) * (es(T) - 0.75 es(T)) mm/d, f = 0.22 in October,
  // es(T) = 6.11 exp(17.62 T / (243.12 + T)) hPa, spread over the day by
  // the hourly factors (which sum to 24). T is the catchment's temperature.
  constexpr std::array<double, 24> hourly = {0.25, 0.25, 0.25, 0.25, 0.30, 0.40, 0.55, 0.65, 0.75, 1.00, 1.50, 1.80,
                                             1.95, 2.00, 2.00, 1.95, 1.80, 1.60, 1.30, 1.05, 0.85, 0.70, 0.50, 0.35};
  const qx::test::Series s = qx::test::series_of(TempDir::read((proj / "Demo.WEL").string()));
  const std::vector<double>& e = s["A001_ETP"];
  const std::vector<double>& t = s["A001_TEM"];
  int checked = 0;
  for (size_t i = 1; i < s.dates.size(); ++i) {
    if (s.dates[i].substr(3, 2) != "10") continue;  // October
    const int hour = std::stoi(s.dates[i].substr(11, 2));
    const double es = 6.11 * std::exp(17.62 * t[i] / (243.12 + t[i]));
    const double expected = 0.22 * 0.25 * es / 24.0 * hourly[static_cast<size_t>(hour)];
    EXPECT_NEAR(e[i], expected, 1e-4 + 1e-3 * expected) << s.dates[i];
    ++checked;
  }
  EXPECT_GT(checked, 700);
}

}  // namespace
