// A whole job whose post-processing runs a task file over three input
// elements with the four mesh jobs: per element SMS_MAX on a velocity dataset
// and SMS_IMPULS on a depth and a velocity dataset (four nodes, three steps
// each), then SMS_ZRE merging the elements' hourly series into one dataset,
// and per element SMS_ZREREAD reading node 2 of it back into a series.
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

void write_series(const fs::path& path, const std::vector<float>& values) {
  std::vector<double> dates;
  for (size_t i = 0; i < values.size(); ++i) dates.push_back(qx::DATE_JOIN(2000, 1, 1, 0, 0, 0) + 1.0 * i);
  ASSERT_EQ(qx::BIN_WRITESERIES(70, path.string(), false, static_cast<int32_t>(values.size()), dates, values),
            static_cast<int32_t>(values.size()));
  qx::FILE_CLOSE(70);
}

TEST(MeshDatasetsRun, MaximaForcesMergedSeriesAndANodeReadBack) {
  TempDir dir;
  const fs::path proj = qx::test::copy_minimal_project(dir);
  qx::test::copy_test_folder("mesh", proj);
  // The third series is one record short.
  write_series(proj / "s1.bin", {1.5f, 2.5f, 3.5f});
  write_series(proj / "s2.bin", {10.0f, 20.0f, 30.0f});
  write_series(proj / "s3.bin", {7.25f, -1.0f});
  dir.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj.string() + "\r\nSystem=Demo\r\nPostProcessing=1\r\n");
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir.path() / "OrvelDomain.ini");

  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir.path());
  EXPECT_EQ(job.exit_code, 0) << job.out;
  const std::string log = TempDir::read(dir.file("tasksrv.Mesh.tsk.log"));
  EXPECT_EQ(log.find(";ERROR;"), std::string::npos) << log;
  const auto lines = [&](const char* name) { return qx::test::lines_of(TempDir::read((proj / name).string())); };

  // Velocity magnitudes |(x, y)| at 0 s: 5, 1, 1, 0; at 1800 s: 1, 2, 2, 5;
  // the step at 3600 s lies beyond EndTS 2000. An equal later maximum would
  // take the later time.
  EXPECT_EQ(lines("max.dat"), (std::vector<std::string>{" SCALAR", "ND      4", " ST  0", "TS         0.00",
                                                         "    5.0000", "    2.0000", "    2.0000", "    5.0000"}));
  EXPECT_EQ(lines("max_ts.dat"),
            (std::vector<std::string>{" SCALAR", "ND      4", " ST  0", "TS         0.00", "         0.00",
                                      "      1800.00", "      1800.00", "      1800.00"}));

  // 1000 h v^2 from StartTS 1800 on: at 1800 s h = 2, 1, 1.5, 0.2 and
  // v = 1, 2, 2, 5 give 2000, 4000, 6000, 5000; at 3600 s h = 0.5, 3, 1, 0.1
  // and v = 1, 3, 5, 1 give 500, 27000, 25000, 100.
  EXPECT_EQ(lines("force.dat"),
            (std::vector<std::string>{"SCALAR", "ND      4", "ST  0", "TS      1800.00", " 2000.0000", " 4000.0000",
                                      " 6000.0000", " 5000.0000", "SCALAR", "ND      4", "ST  0", "TS      3600.00",
                                      "  500.0000", "27000.0000", "25000.0000", "  100.0000"}));

  // The three series as nodes 1 to 3, one step per hourly record; the short
  // series has the missing value at its third step.
  const std::vector<std::string> zre = lines("zre.dat");
  ASSERT_EQ(zre.size(), 3u * 7u);
  const std::vector<std::vector<float>> values = {{1.5f, 10.0f, 7.25f}, {2.5f, 20.0f, -1.0f}, {3.5f, 30.0f, -9999.999f}};
  const char* times[] = {"TS         0.00", "TS         1.00", "TS         2.00"};
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(zre[7 * k], " SCALAR");
    EXPECT_EQ(zre[7 * k + 1], "ND      3");
    EXPECT_EQ(zre[7 * k + 2], " ST  0");
    EXPECT_EQ(zre[7 * k + 3], times[k]);
    for (size_t i = 0; i < 3; ++i) {
      const std::string& line = zre[7 * k + 4 + i];
      EXPECT_EQ(line[0], ' ') << line;
      EXPECT_EQ(std::stof(line), values[k][i]) << line;
    }
  }

  // Node 2 read back: each step's time added to the previous record's date,
  // 0, 1 and 2 hours: 00:00, 01:00 and 03:00.
  const std::string node2 = (proj / "node2.bin").string();
  ASSERT_EQ(qx::BIN_COUNT(71, node2, false), 3);
  ASSERT_EQ(qx::FILE_OPEN_BINARY(71, node2, 1), 1);
  const double t0 = qx::DATE_JOIN(2000, 1, 1, 0, 0, 0);
  const double dates[] = {t0, t0 + 1.0, t0 + 3.0};
  const float expected[] = {10.0f, 20.0f, 30.0f};
  for (int32_t i = 1; i <= 3; ++i) {
    qx::DATE_VALUE d = 0.0;
    int32_t err = 0;
    EXPECT_EQ(qx::BIN_READREC(71, i, d, err), expected[i - 1]);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(d, dates[i - 1], 1e-6);
  }
  qx::FILE_CLOSE(71);
}

}  // namespace
