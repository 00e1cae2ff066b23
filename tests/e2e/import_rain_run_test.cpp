// A task file whose IMPORT jobs read a UVF file (two blocks of its series
// around one of another, across the turn of the century), an M_D file (a day
// without values, a missing day and a missing hour), a REG file (a missing
// hour), an IGQ file after two text lines and an IGN file with "=" lines,
// each into a binary series checked record by record.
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
using RainRecords = qx::test::BinRecords;

double rain_at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return qx::DATE_JOIN(y, mo, d, h, mi, s); }

// The twelve values of the hour that begins at y-mo-d h:00, each 5 minutes
// after the one before, the first at h:05.
void hour_of(RainRecords& r, int y, int mo, int d, int h, std::vector<float> v) {
  v.resize(12, v.empty() ? 0.0f : v.back());
  for (int k = 1; k <= 12; ++k) r.emplace_back(rain_at(y, mo, d, h) + 5 * k / 60.0, v[static_cast<size_t>(k - 1)]);
}

constexpr float kRainMissing = -9999.999f;

TEST(ImportRainRun, TheTaskServerImportsTheRainAndDatedFormats) {
  TempDir dir;
  const fs::path proj = qx::test::copy_minimal_project(dir);
  qx::test::copy_test_folder("imports_rain", proj);
  dir.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj.string() + "\r\nSystem=Demo\r\n");
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir.path() / "OrvelDomain.ini");

  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir.path());
  EXPECT_EQ(job.exit_code, 0) << job.out;
  const std::string log = TempDir::read(dir.file("tasksrv.Rain.tsk.log"));
  const auto out = [&](const std::string& name) { return qx::test::bin_file_records((proj / name).string()); };

  // UVF: the leading -777 is passed over; 1 January '00 follows 31 December
  // '99 in the 2000s; PEGEL B's block is passed over, the second block of
  // PEGEL A goes on; a later -777 is the missing value.
  EXPECT_EQ(out("uvf.bin"), (RainRecords{{rain_at(1999, 12, 31, 23), 2.5f},
                                     {rain_at(2000, 1, 1, 0), 3.5f},
                                     {rain_at(2000, 1, 1, 1), kRainMissing},
                                     {rain_at(2000, 1, 1, 2), 4.5f}}))
      << log;

  // M_D, tenths: the hour 2 May 23:00 (0.5), the day 3 May without values
  // (one zero at 00:05), then a day later the hour 4 May 00:00 (2.0), closed
  // by zeros at 3 May 00:10 and 4 May 00:00; hour 01:00 is missing, closed by
  // zeros at 01:05 and 02:00 before the hour 02:00 (1.5); the "E" line ends.
  RainRecords md;
  hour_of(md, 2001, 5, 2, 23, {0.5f});
  md.emplace_back(rain_at(2001, 5, 3, 0, 5), 0.0f);
  md.emplace_back(rain_at(2001, 5, 3, 0, 10), 0.0f);
  md.emplace_back(rain_at(2001, 5, 4, 0, 0), 0.0f);
  hour_of(md, 2001, 5, 4, 0, {2.0f});
  md.emplace_back(rain_at(2001, 5, 4, 1, 5), 0.0f);
  md.emplace_back(rain_at(2001, 5, 4, 2, 0), 0.0f);
  hour_of(md, 2001, 5, 4, 2, {1.5f});
  EXPECT_EQ(out("md.bin"), md) << log;

  // REG: 1000 thousandths at 10:05, zeros to 11:00; hour 11 is missing:
  // zeros at 11:05 and 12:00, then 0.25 from 12:05 to 13:00.
  RainRecords reg;
  hour_of(reg, 2000, 6, 1, 10, {1.0f, 0.0f});
  reg.emplace_back(rain_at(2000, 6, 1, 11, 5), 0.0f);
  reg.emplace_back(rain_at(2000, 6, 1, 12, 0), 0.0f);
  hour_of(reg, 2000, 6, 1, 12, {0.25f});
  EXPECT_EQ(out("reg.bin"), reg) << log;

  // IGQ after two text lines: '99 is 1999, '00 is 2000, with the seconds.
  EXPECT_EQ(out("igq.bin"), (RainRecords{{rain_at(1999, 12, 31, 23), 120.5f},
                                     {rain_at(2000, 1, 1, 0), kRainMissing},
                                     {rain_at(2000, 1, 1, 0, 30, 15), 118.0f}}))
      << log;

  // IGN: 1.5 at 07:05, zeros to 08:00; hour 08 is missing: zeros at 08:05
  // and 09:00, then 0.5 from 09:05 to 10:00.
  RainRecords ign;
  hour_of(ign, 2003, 2, 1, 7, {1.5f, 0.0f});
  ign.emplace_back(rain_at(2003, 2, 1, 8, 5), 0.0f);
  ign.emplace_back(rain_at(2003, 2, 1, 9, 0), 0.0f);
  hour_of(ign, 2003, 2, 1, 9, {0.5f});
  EXPECT_EQ(out("ign.bin"), ign) << log;
}

}  // namespace
