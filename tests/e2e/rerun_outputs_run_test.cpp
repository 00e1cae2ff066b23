// A task run twice in the same project folder: the second run's series makes
// a job fail. The file that job wrote in the good run is gone afterwards, so
// that nothing of the good run passes for a result of the failed one, and
// the file of a job that appends to it is kept and written on after.
#include <gtest/gtest.h>

#include <filesystem>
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

void write_series(const fs::path& file, const std::vector<double>& dates, const std::vector<float>& values) {
  ASSERT_EQ(qx::BIN_WRITESERIES(77, file.string(), false, static_cast<int32_t>(values.size()), dates, values),
            static_cast<int32_t>(values.size()));
  qx::FILE_CLOSE(77);
}

// The entries of the task server's log that say how an input element or a
// job ended.
std::vector<std::string> outcomes(const TempDir& dir) {
  std::vector<std::string> out;
  for (const std::string& l : qx::test::lines_of(TempDir::read(dir.file("tasksrv.Rerun.tsk.log")))) {
    const std::string entry = l.size() > 26 ? l.substr(26) : l;
    if (entry.starts_with("INPUT;") || entry.find("Fehler beim Ausfuehren") != std::string::npos)
      out.push_back(entry);
  }
  return out;
}

TEST(RerunOutputsRun, AFailedJobLeavesNoOutputOfTheGoodRunAndAnAppendingJobKeepsItsFile) {
  TempDir dir;
  const fs::path proj = qx::test::copy_minimal_project(dir);
  qx::test::copy_test_folder("rerun_outputs", proj);
  dir.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj.string() + "\r\nSystem=Demo\r\n");
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir.path() / "OrvelDomain.ini");
  // The gauge that EXPORT appends: three hourly values. The series of
  // MOMENT: ten daily values in order.
  const double t0 = qx::DATE_JOIN(2001, 1, 1, 0, 0);
  write_series(proj / "Gauge.bin", {t0, t0 + 1.0, t0 + 2.0}, {1.0f, 2.0f, 3.0f});
  std::vector<double> days;
  std::vector<float> values;
  for (int i = 0; i < 10; ++i) {
    days.push_back(t0 + 24.0 * i);
    values.push_back(static_cast<float>(i + 1));
  }
  write_series(proj / "Series.bin", days, values);

  const qx::test::QuelixJob good = qx::test::run_quelix_process(dir.path());
  EXPECT_EQ(good.exit_code, 0) << good.out;
  EXPECT_EQ(outcomes(dir), std::vector<std::string>{"INPUT; - Input 1;SUCCESS"});
  ASSERT_TRUE(fs::exists(proj / "Series.mom"));
  const std::string first_export = TempDir::read((proj / "all.zre").string());
  ASSERT_FALSE(first_export.empty());

  // The rerun's series has a date that goes back: MOMENT refuses it.
  std::swap(days[4], days[5]);
  write_series(proj / "Series.bin", days, values);
  const qx::test::QuelixJob failed = qx::test::run_quelix_process(dir.path());
  EXPECT_EQ(outcomes(dir),
            (std::vector<std::string>{"ERROR;Fehler beim Ausfuehren des Jobs     2", "INPUT; - Input 1;ERROR"}))
      << failed.out;
  EXPECT_FALSE(fs::exists(proj / "Series.mom"));
  // EXPORT appended the gauge once more to the file of the good run.
  EXPECT_EQ(TempDir::read((proj / "all.zre").string()), first_export + first_export);
}

}  // namespace
