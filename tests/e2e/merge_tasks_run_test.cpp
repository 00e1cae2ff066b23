// A whole job whose post-processing runs a task file of two tasks: MOMENT for
// two gauges and a MERGE of their mean rows into one table, then a MERGE of
// the two gauges' series side by side.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/text_lines.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

void write_series(const std::string& path, const std::vector<float>& values) {
  std::vector<double> dates;
  for (size_t i = 0; i < values.size(); ++i) dates.push_back(qx::DATE_JOIN(2001, 1, 1, 0, 0, 0) + 24.0 * i);
  ASSERT_EQ(qx::BIN_WRITESERIES(70, path, false, static_cast<int32_t>(values.size()), dates, values),
            static_cast<int32_t>(values.size()));
  qx::FILE_CLOSE(70);
}

TEST(MergeTasksRun, MomentsOfTwoGaugesMergedAndTheirSeriesSideBySide) {
  TempDir dir;
  const fs::path proj = qx::test::copy_minimal_project(dir);
  qx::test::copy_test_folder("merge_tasks", proj);
  fs::rename(proj / "Merge.pop", proj / "Demo.pop");
  // Means 2.5 and 25.0.
  write_series((proj / "g1.bin").string(), {1, 2, 3, 4});
  write_series((proj / "g2.bin").string(), {10, 20, 30, 40});
  dir.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj.string() + "\r\nSystem=Demo\r\nPostProcessing=1\r\n");
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir.path() / "OrvelDomain.ini");

  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir.path());
  EXPECT_EQ(job.exit_code, 0) << job.out;
  const std::string log = TempDir::read(dir.file("tasksrv.Merge.tsk.log"));
  EXPECT_EQ(log.find(";ERROR;"), std::string::npos) << log;

  const std::vector<std::string> m = qx::test::lines_of(TempDir::read((proj / "moments.txt").string()));
  ASSERT_EQ(m.size(), 20u) << TempDir::read((proj / "moments.txt").string());
  EXPECT_EQ(m[3], "Job=MERGE");
  EXPECT_EQ(m[4], "Key=Moments");
  EXPECT_EQ(m[7], "CountRow=         2");
  EXPECT_EQ(m[8], "CountCol=         2");
  EXPECT_EQ(m[16], "Start=  5");
  // The heading and each gauge's mean row: ID 1 and the mean.
  EXPECT_EQ(m[17], "    0, Key,Row-Result,Col-Result,,ID,Wert");
  EXPECT_EQ(m[18], "    1, " + (proj / "g1.bin").string() + ",Mittel,       0,,    1.00,    2.50");
  EXPECT_EQ(m[19], "    2, " + (proj / "g2.bin").string() + ",Mittel,       0,,    1.00,   25.00");

  const std::vector<std::string> s = qx::test::lines_of(TempDir::read((proj / "series.txt").string()));
  ASSERT_EQ(s.size(), 22u) << TempDir::read((proj / "series.txt").string());
  EXPECT_EQ(s[7], "CountRow=         4");
  EXPECT_EQ(s[8], "CountCol=         2");
  EXPECT_EQ(s[16], "Start=  3");
  // The keys are the inputs' names, cut to 25 characters.
  EXPECT_EQ(s[17], "Date," + (proj / "g1.bin").string().substr(0, 25) + "," + (proj / "g2.bin").string().substr(0, 25));
  EXPECT_EQ(s[18], "01.01.2001 00:00:00,     1.0,    10.0");
  EXPECT_EQ(s[21], "04.01.2001 00:00:00,     4.0,    40.0");
}

// One missing value in gauge 1 (3 January): MOMENT leaves it out, mean
// (1 + 2 + 4) / 3 = 2.33; MERGE copies it into the table as it stands, the
// missing value -9999.999 in F8.1.
TEST(MergeTasksRun, AMissingValueIsLeftOutOfTheMomentsAndCopiedByTheMerge) {
  TempDir dir;
  const fs::path proj = qx::test::copy_minimal_project(dir);
  qx::test::copy_test_folder("merge_tasks", proj);
  fs::rename(proj / "Merge.pop", proj / "Demo.pop");
  write_series((proj / "g1.bin").string(), {1, 2, -9999.999f, 4});
  write_series((proj / "g2.bin").string(), {10, 20, 30, 40});
  dir.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj.string() + "\r\nSystem=Demo\r\nPostProcessing=1\r\n");
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir.path() / "OrvelDomain.ini");

  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir.path());
  EXPECT_EQ(job.exit_code, 0) << job.out;
  const std::vector<std::string> m = qx::test::lines_of(TempDir::read((proj / "moments.txt").string()));
  ASSERT_GE(m.size(), 20u) << TempDir::read((proj / "moments.txt").string());
  EXPECT_EQ(m[18], "    1, " + (proj / "g1.bin").string() + ",Mittel,       0,,    1.00,    2.33");
  EXPECT_EQ(m[19], "    2, " + (proj / "g2.bin").string() + ",Mittel,       0,,    1.00,   25.00");
  const std::vector<std::string> s = qx::test::lines_of(TempDir::read((proj / "series.txt").string()));
  ASSERT_EQ(s.size(), 22u) << TempDir::read((proj / "series.txt").string());
  EXPECT_EQ(s[20], "03.01.2001 00:00:00,-10000.0,    30.0");
}

}  // namespace
