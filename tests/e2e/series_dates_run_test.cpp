// A whole job whose post-processing reads a binary series with dates that
// cannot be computed with in SERIE, EXTREMSTAT, DURATION, CHK_GRADIENT and
// FLT_THRESHOLD: each job refuses the series with an ERROR naming the file and
// the record, writes no result and the run ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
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

TEST(SeriesDatesRun, EveryJobRefusesASeriesWithDatesItCannotComputeWith) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double date;         // the date of record 40 of 60 daily records from 1 January 2001
    std::string reason;  // the end of the message
  };
  const double day40 = qx::DATE_JOIN(2001, 1, 1, 0, 0) + 24.0 * 39.0;
  const std::vector<Case> cases = {
      {inf, "Datensatz 40: nicht endlich!"},
      {1e300, "Datensatz 40: ausserhalb der Jahre 1 bis 9999!"},
      {1e15, "Datensatz 40: ausserhalb der Jahre 1 bis 9999!"},
      {-1e15, "Datensatz 40: ausserhalb der Jahre 1 bis 9999!"},
      {day40 - 48.0, "Datensatz 40: nicht aufsteigend!"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const fs::path proj = qx::test::copy_minimal_project(dir);
    qx::test::copy_test_folder("series_dates", proj);
    std::vector<double> dates;
    std::vector<float> values;
    for (int i = 0; i < 60; ++i) {
      dates.push_back(qx::DATE_JOIN(2001, 1, 1, 0, 0) + 24.0 * i);
      values.push_back(static_cast<float>(i % 7));
    }
    dates[39] = c.date;
    const std::string series = (proj / "series.bin").string();
    ASSERT_EQ(qx::BIN_WRITESERIES(77, series, false, 60, dates, values), 60);
    qx::FILE_CLOSE(77);
    dir.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj.string() + "\r\nSystem=Demo\r\n");
    fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir.path() / "OrvelDomain.ini");

    const qx::test::QuelixJob job = qx::test::run_quelix_process(dir.path());
    EXPECT_EQ(job.exit_code, 0) << c.reason << job.out;
    const std::string message = "ERROR;Ungueltiges Datum in Binaerdatei \"" + series + "\", " + c.reason;
    // Each job type in a task file of its own: the first ERROR of each log.
    for (const char* type : {"SERIE", "EXTREMSTAT", "DURATION", "CHK_GRADIENT", "FLT_THRESHOLD"}) {
      std::string first;
      for (const std::string& l : qx::test::lines_of(TempDir::read(dir.file(std::string("tasksrv.") + type + ".tsk.log"))))
        if (first.empty() && l.size() > 26 && l.substr(26).rfind("ERROR;", 0) == 0) first = l.substr(26);
      EXPECT_EQ(first, message) << type << ": " << c.reason;
    }
    EXPECT_FALSE(fs::exists(proj / "series.out")) << c.reason;
  }
}

}  // namespace
