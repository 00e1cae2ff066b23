// A whole job of the example with the precipitation distribution
// tests/e2e/spatial/Demo.rfd (the example of its page in docs/input-files/):
// A001 weights the stations 1 and 2 at 1000 and 3000 by the inverse square
// of the distance, A003 takes station 1 alone (distance 0), A002 has no row
// and keeps its own series 2.
#include <gtest/gtest.h>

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

TEST(SpatialDistributionRun, CatchmentsTakeTheirStationsByInverseDistance) {
  TempDir dir;
  const fs::path proj = qx::test::copy_demo_project(dir);
  fs::copy_file(fs::path(QX_TEST_DIR) / "spatial" / "Demo.rfd", proj / "Demo.rfd");
  qx::test::three_months_six_decimals(proj);
  const qx::test::QuelixJob job = qx::test::run_quelix_process(proj);
  ASSERT_EQ(job.exit_code, 0) << job.out << TempDir::read((proj / "Demo.err").string());
  EXPECT_NE(TempDir::read((proj / "Demo.log").string()).find("element A002 has no row; its own series is used"),
            std::string::npos);

  // The precipitation of one step is the same depth for every catchment of
  // one series (the series is an intensity): A003 shows series 1 and A002
  // series 2, and A001 their mean with the weights 1/1000^2 and 1/3000^2,
  // 9/10 and 1/10.
  const qx::test::Series s = qx::test::series_of(TempDir::read((proj / "Demo.WEL").string()));
  const std::vector<double>& a1 = s["A001_NIE"];
  const std::vector<double>& a2 = s["A002_NIE"];
  const std::vector<double>& a3 = s["A003_NIE"];
  ASSERT_EQ(a1.size(), a3.size());
  ASSERT_GT(a1.size(), 2000u);
  double wet = 0.0;
  for (size_t i = 0; i < a1.size(); ++i) {
    EXPECT_NEAR(a1[i], 0.9 * a3[i] + 0.1 * a2[i], 2e-6) << s.dates[i];
    wet += a3[i];
  }
  EXPECT_GT(wet, 10.0);  // the quarter has rain to weigh
}

}  // namespace
