// A whole job whose post-processing runs, for each of two input elements, a
// PREPARE job (daily steps, Factor 2, a linked series added, blank Output)
// whose work file a SAVE job then copies into a binary series.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/file_units.h"
#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/bin_records.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/text_lines.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;
using Records = qx::test::BinRecords;

double day(int d) { return qx::DATE_JOIN(2000, 1, d, 0, 0, 0); }

// A daily series of `n` equal values from 1 January 2000.
void write_daily(const fs::path& path, int n, float value) {
  std::vector<double> dates;
  std::vector<float> values;
  for (int d = 1; d <= n; ++d) {
    dates.push_back(day(d));
    values.push_back(value);
  }
  ASSERT_EQ(qx::BIN_WRITESERIES(77, path.string(), false, n, dates, values), n);
  qx::FILE_CLOSE(77);
}

TEST(PrepareRun, PreparedSeriesFeedTheSaveJobOfEachInput) {
  TempDir dir;
  const fs::path proj = qx::test::copy_minimal_project(dir);
  qx::test::copy_test_folder("prepare", proj);
  // Constant series, so that every daily step holds the stored value
  // whatever the interpretation.
  write_daily(proj / "Main1.bin", 4, 3.0f);
  write_daily(proj / "Linked1.bin", 4, 1.0f);
  write_daily(proj / "Main2.bin", 4, 5.0f);
  write_daily(proj / "Linked2.bin", 4, 0.5f);
  dir.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj.string() + "\r\nSystem=Demo\r\n");
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir.path() / "OrvelDomain.ini");

  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir.path());
  EXPECT_EQ(job.exit_code, 0) << job.out;
  const std::string log = TempDir::read(dir.file("tasksrv.Prepare.tsk.log"));
  std::vector<std::string> inputs;
  for (const std::string& l : qx::test::lines_of(log)) {
    const std::string e = l.size() > 26 ? l.substr(26) : l;
    if (e.starts_with("INPUT;")) inputs.push_back(e);
  }
  EXPECT_EQ(inputs, (std::vector<std::string>{"INPUT; - Input 1;SUCCESS", "INPUT; - Input 2;SUCCESS"})) << log;
  // Input 1: 2 * 3 + 1 = 7; input 2: 2 * 5 + 0.5 = 10.5, on the four days.
  EXPECT_EQ(qx::test::bin_file_records((proj / "saved1.bin").string()),
            (Records{{day(1), 7.0f}, {day(2), 7.0f}, {day(3), 7.0f}, {day(4), 7.0f}}))
      << log;
  EXPECT_EQ(qx::test::bin_file_records((proj / "saved2.bin").string()),
            (Records{{day(1), 10.5f}, {day(2), 10.5f}, {day(3), 10.5f}, {day(4), 10.5f}}))
      << log;
}

}  // namespace
