// The maxima file of a whole run holds one row per hydrological year of the
// run: no block of the steps before the start, and the block in progress at
// the end of the run closed like any other. The example over two months
// (1 October to 2 December 2000, hourly) has two blocks: October, closed on
// 1 November 2000, and November with the first day of December, closed at
// the end of the run and dated 1 November 2001. Each row's value of a
// column is the largest value of that column in the .WEL over its steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/result_series.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

namespace {

namespace fs = std::filesystem;
using qx::test::lines_of;
using qx::test::TempDir;

// "DD.MM.YYYY HH:MM" as "YYYYMMDDHHMM", which sorts as the dates.
std::string sortable(const std::string& g) {
  return g.substr(6, 4) + g.substr(3, 2) + g.substr(0, 2) + g.substr(11, 2) + g.substr(14, 2);
}

TEST(MaximaBlocksRun, OneRowPerHydrologicalYearOfTheRun) {
  TempDir dir;
  const fs::path proj = qx::test::copy_demo_project(dir);
  std::string all = TempDir::read((proj / "Demo.ALL").string());
  qx::test::replace_first(all, "SimEnd=01.10.2001 00:00", "SimEnd=02.12.2000 00:00");
  qx::test::write_text_file(proj / "Demo.ALL", all);
  const qx::test::QuelixJob job = qx::test::run_quelix_process(proj);
  ASSERT_EQ(job.exit_code, 0) << job.out;

  const qx::test::Series wel = qx::test::series_of(TempDir::read((proj / "Demo.WEL").string()));
  const std::vector<std::string> wmx = lines_of(TempDir::read((proj / "Demo.WMX").string()));
  ASSERT_EQ(wmx.size(), 7u);  // marker, two ids, heading, units, two blocks
  std::vector<std::string> heads;
  std::istringstream heading(wmx[3]);
  for (std::string h; heading >> h;) heads.push_back(h);
  const std::vector<std::pair<std::string, std::string>> blocks = {{"01.11.2000 00:00", "200011010000"},
                                                                   {"01.11.2001 00:00", "999999999999"}};
  std::string from = "000000000000";
  size_t compared = 0;
  for (size_t b = 0; b < blocks.size(); ++b) {
    const std::string& row = wmx[5 + b];
    SCOPED_TRACE(row);
    EXPECT_EQ(row.substr(1, 16), blocks[b].first);
    std::istringstream cells(row.substr(17));
    for (size_t c = 1; c < heads.size(); ++c) {
      double cell = 0.0;
      ASSERT_TRUE(static_cast<bool>(cells >> cell));
      const auto it = wel.values.find(heads[c]);
      if (it == wel.values.end()) continue;  // a value the .WEL does not hold
      double largest = 0.0;
      for (size_t i = 0; i < wel.dates.size(); ++i) {
        const std::string d = sortable(wel.dates[i]);
        if (d >= from && d < blocks[b].second) largest = std::max(largest, it->second[i]);
      }
      EXPECT_NEAR(cell, largest, 0.0005 + 1e-6 * largest) << heads[c];
      ++compared;
    }
    from = blocks[b].second;
  }
  EXPECT_GT(compared, 4u);
}

}  // namespace
