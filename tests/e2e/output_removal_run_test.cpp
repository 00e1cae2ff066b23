// A task whose MOMENT output names, element by element, another job's input
// in another letter case (the job then fails), a FIFO, the task file, the
// domain catalogue, the run-control file and the system's post-processing
// file: none of them is removed or replaced, each refusal is an ERROR naming
// the attribute and the file, and the output of the last element, a plain
// file of an earlier run, is written anew.
#include <gtest/gtest.h>
#include <sys/stat.h>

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

void write_series(const fs::path& file, const std::vector<double>& dates, const std::vector<float>& values) {
  ASSERT_EQ(qx::BIN_WRITESERIES(77, file.string(), false, static_cast<int32_t>(values.size()), dates, values),
            static_cast<int32_t>(values.size()));
  qx::FILE_CLOSE(77);
}

// The task log's entries of the refusals, the failed jobs and the elements.
std::vector<std::string> outcomes(const TempDir& dir) {
  std::vector<std::string> out;
  for (const std::string& l : qx::test::lines_of(TempDir::read(dir.file("tasksrv.Removal.tsk.log")))) {
    const std::string entry = l.size() > 26 ? l.substr(26) : l;
    if (entry.starts_with("INPUT;") || entry.find("Fehler beim Ausfuehren") != std::string::npos ||
        entry.find("Attribute Output") != std::string::npos)
      out.push_back(entry);
  }
  return out;
}

TEST(OutputRemovalRun, NoOutputRemovesOrReplacesAFileTheRunReads) {
  TempDir dir;
  const fs::path proj = qx::test::copy_minimal_project(dir);
  qx::test::copy_test_folder("output_removal", proj);
  dir.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj.string() + "\r\nSystem=Demo\r\n");
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir.path() / "OrvelDomain.ini");
  const double t0 = qx::DATE_JOIN(2001, 1, 1, 0, 0);
  write_series(proj / "Gauge.bin", {t0, t0 + 1.0, t0 + 2.0}, {1.0f, 2.0f, 3.0f});
  write_series(proj / "Series.bin", {t0, t0 + 24.0, t0 + 48.0}, {1.0f, 2.0f, 3.0f});
  ASSERT_EQ(::mkfifo((proj / "pipe").c_str(), 0600), 0);
  std::ofstream((proj / "Series.mom").string(), std::ios::binary) << "earlier run";

  const std::vector<fs::path> read = {proj / "Gauge.bin",          proj / "Removal.tsk", dir.path() / "OrvelDomain.ini",
                                      dir.path() / "QUELIX.RUN", proj / "Demo.pop"};
  std::vector<std::string> before;
  for (const fs::path& f : read) before.push_back(TempDir::read(f.string()));

  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir.path());
  const std::string p = proj.string();
  const std::string run = "a file the run reads as its input: the job does not write it!";
  const auto refused = [&](const std::string& file, const std::string& why) {
    return "ERROR;Attribute Output names \"" + file + "\", " + why;
  };
  const std::string failed = "ERROR;Fehler beim Ausfuehren des Jobs     1";
  EXPECT_EQ(outcomes(dir),
            (std::vector<std::string>{
                failed, "INPUT; - Input 1;ERROR",
                refused(p + "/pipe", "a special file (pipe, device): the job does not write it!"), failed,
                "INPUT; - Input 2;ERROR",
                refused(p + "/removal.TSK", run), failed, "INPUT; - Input 3;ERROR",
                refused("orveldomain.INI", run), failed, "INPUT; - Input 4;ERROR",
                refused("quelix.run", run), failed, "INPUT; - Input 5;ERROR",
                refused(p + "/demo.POP", run), failed, "INPUT; - Input 6;ERROR",
                "INPUT; - Input 7;SUCCESS"}))
      << job.out;

  for (size_t i = 0; i < read.size(); ++i) EXPECT_EQ(TempDir::read(read[i].string()), before[i]) << read[i];
  for (const char* f : {"GAUGE.BIN", "removal.TSK", "demo.POP"}) EXPECT_FALSE(fs::exists(proj / f)) << f;
  for (const char* f : {"orveldomain.INI", "quelix.run"}) EXPECT_FALSE(fs::exists(dir.path() / f)) << f;
  EXPECT_TRUE(fs::is_fifo(proj / "pipe"));
  // EXPORT ran after MOMENT in the last element only: the gauge's three
  // values once, a line of 14 + 1 + 14 characters and LF each.
  EXPECT_EQ(TempDir::read((proj / "all.zre").string()).size(), 3u * 30u);
  const std::string moments = TempDir::read((proj / "Series.mom").string());
  EXPECT_FALSE(moments.empty());
  EXPECT_NE(moments, "earlier run");
}

}  // namespace
