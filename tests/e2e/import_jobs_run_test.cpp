// A whole job whose post-processing runs IMPORT jobs through the task server:
// ZRE read straight and scaled within a period, a malformed ZRE, a literal
// Input, TXT columns with generated dates, two series of one ZRX file by their
// exchange keys, a ZRXP series by its station name and a binary series within
// a period, each into a binary series checked record by record.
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

double date_at(int y, int mo, int d, int h = 0, int mi = 0) { return qx::DATE_JOIN(y, mo, d, h, mi, 0); }

constexpr float kImportMissing = -9999.999f;

TEST(ImportJobsRun, TheTaskServerImportsEveryFormat) {
  TempDir dir;
  const fs::path proj = qx::test::copy_minimal_project(dir);
  qx::test::copy_test_folder("imports", proj);
  // The BIN source: 5 March 2001, 07:00 to 11:00 hourly, the value the hour.
  std::vector<double> dates;
  std::vector<float> values;
  for (int h = 7; h <= 11; ++h) {
    dates.push_back(date_at(2001, 3, 5, h));
    values.push_back(static_cast<float>(h));
  }
  const std::string src = (proj / "Src.bin").string();
  ASSERT_EQ(qx::BIN_WRITESERIES(77, src, false, 5, dates, values), 5);
  qx::FILE_CLOSE(77);
  dir.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj.string() + "\r\nSystem=Demo\r\n");
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir.path() / "OrvelDomain.ini");

  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir.path());
  EXPECT_EQ(job.exit_code, 0) << job.out;
  const std::string log = TempDir::read(dir.file("tasksrv.Imports.tsk.log"));
  std::vector<std::string> entries;
  for (const std::string& l : qx::test::lines_of(log)) entries.push_back(l.size() > 26 ? l.substr(26) : l);
  const auto logged = [&](const std::string& e) {
    for (const std::string& l : entries)
      if (l.find(e) != std::string::npos) return true;
    return false;
  };
  const auto out = [&](const std::string& name) { return qx::test::bin_file_records((proj / name).string()); };

  // ZRE straight: the four values as they stand, the missing one kept.
  EXPECT_EQ(out("zre_direct.bin"), (Records{{date_at(2000, 1, 1, 0), 1.0f},
                                            {date_at(2000, 1, 1, 1), 3.0f},
                                            {date_at(2000, 1, 1, 2), kImportMissing},
                                            {date_at(2000, 1, 1, 3), -2.0f}}))
      << log;
  // Factor 2 from 01:00 on: 2 * 3 = 6, missing stays, 2 * -2 = -4.
  EXPECT_EQ(out("zre_calc.bin"), (Records{{date_at(2000, 1, 1, 1), 6.0f},
                                          {date_at(2000, 1, 1, 2), kImportMissing},
                                          {date_at(2000, 1, 1, 3), -4.0f}}))
      << log;
  // Input 1 gives the last job a malformed ZRE (its period line): the import
  // ends with -107, its target is gone, input 1 fails; input 2 gives it A.zre
  // and runs every job again.
  EXPECT_TRUE(logged("mit Fehlernummer:       -107")) << log;
  EXPECT_TRUE(logged("ERROR;Fehler beim Lesen der Werte aus Datei \"" + (proj / "Bad.zre").string() +
                     "\" {TIMPORT_PROCESS_IMPORT}!    8"))
      << log;
  EXPECT_TRUE(logged("ERROR;Fehler beim Ausfuehren des Jobs     8")) << log;
  EXPECT_FALSE(fs::exists(proj / "bad.bin"));
  EXPECT_EQ(out("good.bin"), out("zre_direct.bin"));
  std::vector<std::string> inputs;
  for (const std::string& e : entries)
    if (e.starts_with("INPUT;")) inputs.push_back(e);
  // Input 2's TXT import writes its unreadable value as missing: the element
  // ends with a WARNING, not as a success.
  EXPECT_EQ(inputs, (std::vector<std::string>{"INPUT; - Input 1;ERROR", "INPUT; - Input 2;WARNING"}));
  // The second task's job has a literal Input: refused when the task starts.
  EXPECT_TRUE(logged("ERROR;LITERAL: Attribut {Input} ist nicht als Variable gesetzt!")) << log;
  EXPECT_FALSE(fs::exists(proj / "literal.bin"));
  // TXT from row 2, dated daily from 1 January 2000: "x.x" is the missing
  // value of 2 January, and 3.5 is dated 3 January.
  EXPECT_TRUE(logged("Invalid value in row: ")) << log;
  EXPECT_TRUE(logged("WARNING;1 value fields empty or unreadable: written as the missing value -9999.999")) << log;
  EXPECT_EQ(out("txt.bin"),
            (Records{{date_at(2000, 1, 1), 1.0f}, {date_at(2000, 1, 2), -9999.999f}, {date_at(2000, 1, 3), 3.5f}}))
      << log;
  // ZRX: series ABC (key given in lower case) ends at the second series' "#"
  // line; series XYZ has -777 after a value, so it is missing.
  EXPECT_EQ(out("zrx_abc.bin"), (Records{{date_at(2001, 1, 1, 0), 1.0f}, {date_at(2001, 1, 1, 1), 2.0f}})) << log;
  EXPECT_EQ(out("zrx_xyz.bin"),
            (Records{{date_at(2002, 1, 1, 0), 10.0f}, {date_at(2002, 1, 1, 1), 20.0f}, {date_at(2002, 1, 1, 2), kImportMissing}}))
      << log;
  // ZRXP by station name "Pegel B": 24:00 of 2 February is 00:00 of 3 February.
  EXPECT_EQ(out("zrxp.bin"), (Records{{date_at(2003, 2, 3, 0), 7.5f}, {date_at(2003, 2, 3, 1), 8.25f}})) << log;
  // BIN from 08:00 to 10:00, both ends included.
  EXPECT_EQ(out("bin.bin"), (Records{{date_at(2001, 3, 5, 8), 8.0f}, {date_at(2001, 3, 5, 9), 9.0f}, {date_at(2001, 3, 5, 10), 10.0f}}))
      << log;
}

}  // namespace
