// The period of a run as the README's recipe changes it: `SimStart` and
// `SimEnd` of the example's Demo.ALL. A period inside the input series needs
// nothing else and computes the same rows as a longer one; an end past the
// series stops the set-up with error 2811 for every series that ends too
// early.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

namespace {

namespace fs = std::filesystem;
using qx::test::lines_of;
using qx::test::TempDir;

void set_end(const fs::path& proj, const std::string& end) {
  std::string all = TempDir::read((proj / "Demo.ALL").string());
  qx::test::replace_first(all, "SimEnd=01.10.2001 00:00", "SimEnd=" + end);
  qx::test::write_text_file(proj / "Demo.ALL", all);
}

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

TEST(RunPeriod, AShorterPeriodComputesTheRowsOfTheLongerOne) {
  TempDir dir;
  const fs::path month = qx::test::copy_demo_project(dir);
  set_end(month, "01.11.2000 00:00");
  const qx::test::QuelixJob a = qx::test::run_quelix_process(month);
  ASSERT_EQ(a.exit_code, 0) << a.out;

  TempDir dir2;
  const fs::path two = qx::test::copy_demo_project(dir2);
  set_end(two, "01.12.2000 00:00");
  const qx::test::QuelixJob b = qx::test::run_quelix_process(two);
  ASSERT_EQ(b.exit_code, 0) << b.out;

  const std::vector<std::string> rows_a = lines_of(TempDir::read((month / "Demo.WEL").string()));
  const std::vector<std::string> rows_b = lines_of(TempDir::read((two / "Demo.WEL").string()));
  // Three head lines, then 01.10.2000 00:00 to the end hourly, both ends
  // included: 31 days of 24 steps + 1, and 61 days of 24 steps + 1.
  ASSERT_EQ(rows_a.size(), 3u + 31u * 24u + 1u);
  ASSERT_EQ(rows_b.size(), 3u + 61u * 24u + 1u);
  EXPECT_EQ(rows_a[1], rows_b[1]);
  for (size_t i = 3; i < rows_a.size(); ++i) ASSERT_EQ(rows_a[i], rows_b[i]) << "row " << i;
}

TEST(RunPeriod, AnEndPastTheInputSeriesStopsTheSetUp) {
  TempDir dir;
  const fs::path proj = qx::test::copy_demo_project(dir);
  set_end(proj, "01.10.2001 01:00");
  const qx::test::QuelixJob job = qx::test::run_quelix_process(proj);
  EXPECT_EQ(job.exit_code, 1);
  EXPECT_EQ(TempDir::read((proj / "Demo.SIMEND").string()).rfind("Simulation-End with Error", 0), 0u);
  const std::string err = TempDir::read((proj / "Demo.err").string());
  // The example's .EXT holds three precipitation series and the air
  // temperature, all of them ending on 01.10.2001 00:00.
  EXPECT_EQ(count_of(err, " 2811 At time series"), 4u) << err;
  EXPECT_EQ(count_of(err, "simulation end date is outside the time series! (*.EXT)"), 4u) << err;
  EXPECT_FALSE(fs::exists(proj / "Demo.WEL"));
}

}  // namespace
