// A whole job whose post-processing runs IMPORT jobs of the station formats
// through the task server: a descending HMZ table, MR minute records with a
// run over the end of an hour, DVW groups, NIE precipitation, a KLI column
// chosen by Exchange and the SET records of one exchange number, each into
// a binary series checked record by record.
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
using StationRecords = qx::test::BinRecords;

double station_at(int y, int mo, int d, int h = 0, int mi = 0) { return qx::DATE_JOIN(y, mo, d, h, mi, 0); }

void expect_near_records(const StationRecords& got, const StationRecords& want, const std::string& log) {
  ASSERT_EQ(got.size(), want.size()) << log;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].first, want[i].first) << i;
    EXPECT_NEAR(got[i].second, want[i].second, 1e-5) << i;
  }
}

TEST(StationImportsRun, TheTaskServerImportsTheStationFormats) {
  TempDir dir;
  const fs::path proj = qx::test::copy_minimal_project(dir);
  qx::test::copy_test_folder("station_imports", proj);
  dir.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj.string() + "\r\nSystem=Demo\r\n");
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir.path() / "OrvelDomain.ini");

  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir.path());
  EXPECT_EQ(job.exit_code, 0) << job.out;
  const std::string log = TempDir::read(dir.file("tasksrv.Stations.tsk.log"));
  const auto out = [&](const std::string& name) { return qx::test::bin_file_records((proj / name).string()); };
  constexpr float kMissing = -9999.999f;

  // HMZ: written descending, reversed at the end; -777 is missing.
  EXPECT_EQ(out("hmz.bin"), (StationRecords{{station_at(2001, 1, 1, 12), 1.5f},
                                            {station_at(2001, 1, 2, 12), kMissing},
                                            {station_at(2001, 1, 3, 12), 3.5f}}))
      << log;
  // MR: 0.2 a minute from 10:55 to 11:04 is 2.0 at 11:05; 0.0 at the start
  // of the file, at the start of the run and at the end.
  expect_near_records(out("mr.bin"),
                      {{station_at(2001, 1, 1, 10), 0.0f},
                       {station_at(2001, 1, 1, 10, 55), 0.0f},
                       {station_at(2001, 1, 1, 11, 5), 2.0f},
                       {station_at(2001, 1, 1, 12), 0.0f}},
                      log);
  // DVW: 25 tenths at 07:30; the group of two lines in hundredths, 23:60
  // an outage start (0) at midnight.
  expect_near_records(out("dvw.bin"),
                      {{station_at(2001, 3, 15, 7, 30), 2.5f},
                       {station_at(2001, 3, 16, 6, 15), 1.2f},
                       {station_at(2001, 3, 17), 0.0f}},
                      log);
  // NIE: the leading -777 skipped, the later one repeats 2.5.
  EXPECT_EQ(out("nie.bin"), (StationRecords{{station_at(2001, 1, 2), 2.5f},
                                            {station_at(2001, 1, 3), 2.5f},
                                            {station_at(2001, 1, 4), 4.0f}}))
      << log;
  // KLI column 2 (Exchange 2): 80 and its repeat for -777.
  EXPECT_EQ(out("kli.bin"), (StationRecords{{station_at(2001, 1, 1), 80.0f}, {station_at(2001, 1, 2), 80.0f}})) << log;
  // SET, exchange number 1234 567890: 1000 + h thousandths on 15 March,
  // 2000.5 and blanks (0) on 16 March; the other station's 9.0 never.
  StationRecords set;
  for (int h = 0; h < 24; ++h) set.emplace_back(station_at(2001, 3, 15, h), (1000.0f + static_cast<float>(h)) / 1000.0f);
  set.emplace_back(station_at(2001, 3, 16, 0), 2000.5f);
  for (int h = 1; h < 24; ++h) set.emplace_back(station_at(2001, 3, 16, h), 0.0f);
  expect_near_records(out("set.bin"), set, log);
}

}  // namespace
