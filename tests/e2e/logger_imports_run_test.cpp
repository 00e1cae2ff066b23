// A whole job whose post-processing imports station and logger files through
// the task server: MER lines with a status 65, AQZ files in the German and
// the compact layout, a TSP file whole and within a period, and a folder of
// two monthly 15-minute logger files, each into a binary series checked
// record by record.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/bin_records.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "timeseries/date_value.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;
using LoggerRecords = qx::test::BinRecords;

double logger_at(int y, int mo, int d, int h = 0, int mi = 0) { return qx::DATE_JOIN(y, mo, d, h, mi, 0); }

// A monthly 15-minute logger file of 430-byte day records: the status word
// first, the 96 values from byte 36; value x of day n is n + x / 100. Days
// from `last_day` + 1 on have status 0.
std::string logger_month(int days, int last_day) {
  std::string bytes;
  for (int n = 1; n <= days; ++n) {
    std::string rec(430, '\0');
    const int16_t status = n <= last_day ? 1 : 0;
    std::memcpy(rec.data(), &status, 2);
    for (int x = 0; x < 96; ++x) {
      const float v = static_cast<float>(n) + static_cast<float>(x) / 100.0f;
      std::memcpy(rec.data() + 36 + 4 * x, &v, 4);
    }
    bytes += rec;
  }
  return bytes;
}

TEST(LoggerImportsRun, StationAndLoggerFilesBecomeBinarySeries) {
  TempDir dir;
  const fs::path proj = qx::test::copy_minimal_project(dir);
  qx::test::copy_test_folder("logger_imports", proj);
  fs::create_directories(proj / "geo");
  // November: two days with values, then status 0; December: 31 days.
  std::ofstream((proj / "geo" / "J2004-11.M15").string(), std::ios::binary) << logger_month(30, 2);
  std::ofstream((proj / "geo" / "J2004-12.M15").string(), std::ios::binary) << logger_month(31, 31);
  qx::test::write_run_file(dir, proj, "");
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir.path() / "OrvelDomain.ini");

  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir.path());
  EXPECT_EQ(job.exit_code, 0) << job.out;
  const std::string log = TempDir::read(dir.file("tasksrv.Logger.tsk.log"));
  const auto out = [&](const std::string& name) { return qx::test::bin_file_records((proj / name).string()); };
  constexpr float kMissing = -9999.999f;

  // MER: the leading -777 dropped, the status-65 zero kept with its warning,
  // a later -777 missing.
  EXPECT_EQ(out("mer.bin"), (LoggerRecords{{logger_at(2003, 5, 1, 0, 10), 1.5f},
                                           {logger_at(2003, 5, 1, 0, 15), 0.0f},
                                           {logger_at(2003, 5, 1, 0, 20), kMissing},
                                           {logger_at(2003, 5, 1, 0, 25), 2.25f}}))
      << log;
  EXPECT_NE(log.find("WARNING;Fehlwert als Null interpretiert! Zeile:    0   0   0        0.000   65 2003 5 1 015"),
            std::string::npos)
      << log;
  // AQZ, German lines: the leading -777 dropped, the comment passed over,
  // the gap word missing.
  EXPECT_EQ(out("aqz_de.bin"), (LoggerRecords{{logger_at(2004, 2, 1, 1), 4.5f},
                                              {logger_at(2004, 2, 1, 2), kMissing},
                                              {logger_at(2004, 2, 1, 3), 5.25f}}))
      << log;
  EXPECT_EQ(out("aqz_fast.bin"),
            (LoggerRecords{{logger_at(2004, 2, 1, 12), 1.5f}, {logger_at(2004, 2, 1, 12, 15), -0.75f}}))
      << log;
  // TSP: -777 repeats 5.0; within the period from 01:00 the first value goes.
  EXPECT_EQ(out("tsp.bin"), (LoggerRecords{{logger_at(2001, 3, 5, 0), 5.0f},
                                           {logger_at(2001, 3, 5, 1), 5.0f},
                                           {logger_at(2001, 3, 5, 2), 7.0f}}))
      << log;
  EXPECT_EQ(out("tsp_clip.bin"), (LoggerRecords{{logger_at(2001, 3, 5, 1), 5.0f}, {logger_at(2001, 3, 5, 2), 7.0f}}))
      << log;
  // GEO: 1 and 2 November, then all of December, every 15 minutes.
  LoggerRecords geo;
  for (const auto& [month, days] : {std::pair{11, 2}, std::pair{12, 31}})
    for (int n = 1; n <= days; ++n)
      for (int x = 0; x < 96; ++x)
        geo.emplace_back(logger_at(2004, month, n, x / 4, (x % 4) * 15),
                         static_cast<float>(n) + static_cast<float>(x) / 100.0f);
  EXPECT_EQ(out("geo.bin"), geo) << log;
  EXPECT_NE(log.find("Read:" + (proj / "geo").string() + "/J2004-12.M15"), std::string::npos) << log;
}

}  // namespace
