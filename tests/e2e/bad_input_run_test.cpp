// Whole jobs of the example on bad input: values that are not finite numbers
// in a series, series values that overflow the computation, an unreadable
// calibration value, a soil layer too thick to compute with, the results
// of an earlier job that must not outlive a failed rerun, and a disk too
// small for the results.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "support/message_numbers.h"
#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

class BadInputRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The example names its series relative to its folder: it runs there,
    // with its own run file.
    proj_ = qx::test::copy_demo_project(dir_);
    // 24 days from 1 October 2000: the first rain of precip01.bin falls on
    // 23 October from 18:00 (its records 547 on, record 1 being the head).
    std::string all = file("Demo.ALL");
    qx::test::replace_first(all, "SimEnd=01.10.2001 00:00", "SimEnd=25.10.2000 00:00");
    write("Demo.ALL", all);
  }
  std::string file(const std::string& name) const { return TempDir::read((proj_ / name).string()); }
  void write(const std::string& name, const std::string& text) { qx::test::write_text_file(proj_ / name, text); }
  int run() { return qx::test::run_quelix_process(proj_).exit_code; }
  // Sets the value of record k (12 bytes: date, single-precision value) of
  // the precipitation series of A001.
  void precipitation_record(int k, float v) {
    std::fstream f((proj_ / "precip01.bin").string(), std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(12 * static_cast<std::streamoff>(k - 1) + 8);
    char bytes[4];
    std::memcpy(bytes, &v, 4);
    f.write(bytes, 4);
  }
  // The main series without its first line (the time it was written).
  std::string results() const {
    const std::string wel = file("Demo.WEL");
    return wel.substr(wel.find('\n') + 1);
  }
  TempDir dir_;
  fs::path proj_;
};

TEST_F(BadInputRun, AnInfiniteSeriesValueIsAMissingValue) {
  // Record 549 is the hour from 23.10.2000 19:00 with 1.08 mm. The series
  // keeps missing values (item 7 = 0), so the catchment's step refuses it:
  // an infinite value ends the run as the missing value does.
  precipitation_record(549, -9999.999f);
  ASSERT_EQ(run(), 1) << file("Demo.log");
  const std::string missing = results();
  EXPECT_NE(file("Demo.err").find(" 2830 The time series no"), std::string::npos);
  for (float v : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(v);
    precipitation_record(549, v);
    ASSERT_EQ(run(), 1) << file("Demo.log");
    EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End with Error\n");
    EXPECT_NE(file("Demo.err").find(" 2830 The time series no"), std::string::npos);
    EXPECT_NE(file("Demo.log").find("first missing value at 23.10.2000 19:00"), std::string::npos)
        << file("Demo.log");
    EXPECT_EQ(results(), missing);
    EXPECT_EQ(results().find("NaN"), std::string::npos);
  }
}

TEST_F(BadInputRun, AFlowThatOverflowsFailsTheRunNamingTheElementTheValueAndTheDate) {
  // 3e38 mm in one hour is a finite number, but the runoff from it is not.
  precipitation_record(549, 3e38f);
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End with Error\n");
  const std::string log = file("Demo.log");
  EXPECT_NE(log.find("ERROR;Element A001: outflow 1 is infinite (+Inf) at 23.10.2000 19:00"), std::string::npos)
      << log;
  EXPECT_EQ(file("Demo.WEL").find("NaN"), std::string::npos);
  EXPECT_EQ(file("Demo.WEL").find("Inf"), std::string::npos);
}

TEST_F(BadInputRun, AnUnreadableCalibrationValueKeepsItsDefaultAndTheJobGoesOn) {
  std::string kal = file("Demo.KAL");
  qx::test::replace_first(kal, "NKasInt=3", "NKasInt=abc");
  write("Demo.KAL", kal);
  EXPECT_EQ(run(), 0) << file("Demo.log");
  EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End\n");
  const std::string log = file("Demo.log");
  EXPECT_NE(log.find("[EZGKALIB] NKasInt: the value cannot be read as a number; the default is kept"),
            std::string::npos)
      << log;
}

TEST_F(BadInputRun, ASoilLayerTooThickToComputeWithIsNamedWithItsFileAndProfile) {
  std::string bod = file("Demo.BOD");
  qx::test::replace_first(bod, "      1     3  0.30", "      1     3  1e14");
  write("Demo.BOD", bod);
  EXPECT_EQ(run(), 1);
  const std::string log = file("Demo.log");
  EXPECT_NE(log.find("ERROR;Soil profile 1 of Demo.BOD: its layers (the thickest 1e+14 m)"), std::string::npos)
      << log;
}

TEST_F(BadInputRun, AFailedRerunLeavesNoResultsOfTheRunBefore) {
  std::set<std::string> project;
  for (const auto& f : fs::directory_iterator(proj_)) project.insert(f.path().filename().string());
  ASSERT_EQ(run(), 0) << file("Demo.log");
  for (const char* f : {"Demo.WEL", "Demo.STR.WEL", "Demo.STR.WELINFO", "Demo.ZPG1.sys", "Demo.HYPO.RPT"})
    ASSERT_TRUE(fs::exists(proj_ / f)) << f;
  // Every file the run wrote besides the log, the message files, the end
  // marker and the console output, which the failed run writes itself.
  const std::set<std::string> own = {"Demo.log", "Demo.err", "Demo.wrn", "Demo.SIMEND", "console.out"};
  std::vector<std::string> results;
  for (const auto& f : fs::directory_iterator(proj_)) {
    const std::string name = f.path().filename().string();
    if (project.count(name) == 0 && own.count(name) == 0) results.push_back(name);
  }
  // A catchment file without the record of A001: the set-up fails.
  std::string ezg = file("Demo.EZG");
  qx::test::replace_first(ezg, "   A001", "   X001");
  write("Demo.EZG", ezg);
  EXPECT_EQ(run(), 1);
  for (const std::string& f : results) EXPECT_FALSE(fs::exists(proj_ / f)) << f;
}

TEST_F(BadInputRun, AFailedRerunLeavesNoneOfTheFilesThePostProcessingStepsName) {
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "examples" / "demo" / "Demo.pop", proj_ / "Demo.pop");
  // What the steps of Demo.pop name: the statistics' two files, the two
  // conversions, the two reports with their logs and the PDF that
  // YearHtml.ini asks for, the task server's log and status file, and the
  // HTML log that Demo.tsk asks for. As left by an earlier run.
  const std::vector<std::string> named = {
      "Demo.EXTREM.txt", "Demo.EXTREM.csv", "S001_1AB.zre",         "T001_VOL.zre",       "Year.log",
      "Demo.Year.txt",   "YearHtml.log",    "Demo.Year.html",       "Demo.Year.pdf",      "tasksrv.Demo.tsk.log",
      "tasksrv.status.log", "Demo.html"};
  for (const std::string& f : named) write(f, "earlier run\n");
  // What the jobs of Demo.tsk name as their outputs at their inputs (the
  // task variables' values): the task server does not run after a failed
  // set-up, so they go as the jobs remove them before they run. Rain.bin
  // and S001.bin stay, as they do before the jobs run: another job of their
  // task reads them.
  const std::vector<std::string> job_outputs = {"S001.mom", "S001.extrem", "S001.dur", "S001.plotpos", "S001.xml"};
  for (const std::string& f : job_outputs) write(f, "earlier run\n");
  std::string ezg = file("Demo.EZG");
  qx::test::replace_first(ezg, "   A001", "   X001");
  write("Demo.EZG", ezg);
  EXPECT_EQ(run(), 1);
  for (const std::string& f : named) EXPECT_FALSE(fs::exists(proj_ / f)) << f;
  for (const std::string& f : job_outputs) EXPECT_FALSE(fs::exists(proj_ / f)) << f;
  // The pass that removed them wrote no log of its own.
  EXPECT_FALSE(fs::exists(proj_ / "tasksrv.Demo.tsk.log"));
  // The inputs the steps read stay.
  for (const char* f : {"Demo.pop", "Year.ini", "YearHtml.ini", "Demo.tsk", "Rain.csv", "S001_PI.BININFO"})
    EXPECT_TRUE(fs::exists(proj_ / f)) << f;
}

// A scenario series that fails before its result file is started leaves
// no .SCO of an earlier run.
TEST_F(BadInputRun, AFailedScenarioRerunLeavesNoScenarioResultsOfTheRunBefore) {
  const fs::path scenarios = fs::path(QX_SOURCE_DIR) / "examples" / "scenarios";
  for (const auto& f : fs::directory_iterator(scenarios))
    fs::copy_file(f.path(), proj_ / f.path().filename(), fs::copy_options::overwrite_existing);
  write("Demo.SCO", "earlier run\n");
  // A storage curve that does not rise: the reservoir's set-up fails.
  std::string tal = file("Demo.TAL");
  qx::test::replace_first(tal, "306.0       0.35", "302.0       0.35");
  write("Demo.TAL", tal);
  EXPECT_EQ(run(), 1);
  EXPECT_FALSE(fs::exists(proj_ / "Demo.SCO"));
}

// Deliberate mistakes in the example's files: each error names the element
// it concerns, and a value that does not read is reported as unreadable in
// the log (file, line, columns and element), not as a missing record
// (message 150, only where the record is missing) or a negative value.
TEST_F(BadInputRun, ErrorsNameTheElementAndTheUnreadableValue) {
  const struct {
    const char* file;
    const char* what;
    const char* by;
    int message;      // 0: no numbered message
    const char* err;  // the message's line naming the element, "" for none
    const char* log;  // the log's ERROR entry, "" for none
  } cases[] = {
      // A004 in the flow network has no record in Demo.EZG.
      {"Demo.SYS", "  Catchment 3               A003                    T001             J   J     10.0    20.0 1",
       "  Catchment 3               A003                    T001             J   J     10.0    20.0 1\r\n"
       "  Catchment 4               A004                    T001             J   J     10.0    20.0 1",
       150, "  150 Element ................................. A004", ""},
      {"Demo.EZG", "   A002     30  224.0", "   A002     30  2x4.0", 0, "",
       "Demo.EZG: element A002: line 5: the value in columns 16 to 21 cannot be read: \"2x4.0\""},
      {"Demo.TAL", "   T001          250  ", "   T001          2S0  ", 0, "",
       "Demo.TAL: reservoir T001: line 4: the value in columns 11 to 20 cannot be read: \"2S0\""},
      {"Demo.TRS", "   S001     3    2159", "   S001     3    21s9", 0, "",
       "Demo.TRS: reach S001: line 4: the value in columns 16 to 21 cannot be read: \"21s9\""},
      {"Demo.EFL", "   A002    8.0   75.0", "   A002    8.0   7g.0", 259,
       "  259 At sub-basin ...........................  A002",
       "Hydrotope file Demo.EFL, sub-basin A002, line 13: the hydrotope line cannot be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string original = file(c.file);
    std::string edited = original;
    qx::test::replace_first(edited, c.what, c.by);
    write(c.file, edited);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(qx::test::message_numbers((proj_ / "Demo.err").string()),
              c.message == 0 ? std::vector<int>{} : std::vector<int>{c.message});
    if (*c.err != '\0') {
      EXPECT_NE(file("Demo.err").find(c.err), std::string::npos) << file("Demo.err");
    }
    if (*c.log != '\0') {
      EXPECT_NE(file("Demo.log").find(c.log), std::string::npos) << file("Demo.log");
    }
    write(c.file, original);
  }
}

// The job on a disk that holds no file above 300,000 bytes: the main series
// of the 24 days (about 880,000 bytes) is cut short. The job does not end
// as a success: it names the file in the log and on the console, stops
// with code 1 and writes "Simulation-End with Error". Every other file of
// the job stays below the limit.
TEST_F(BadInputRun, AResultFileCutShortByAFullDiskFailsTheJob) {
  const qx::test::QuelixJob job = qx::test::run_quelix_process(proj_, {}, 300000);
  EXPECT_EQ(job.exit_code, 1) << job.out;
  EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End with Error\n");
  const std::string entry = "Demo.WEL failed: the file is incomplete";
  EXPECT_NE(file("Demo.log").find("ERROR;Writing the file "), std::string::npos) << file("Demo.log");
  EXPECT_NE(file("Demo.log").find(entry), std::string::npos) << file("Demo.log");
  EXPECT_NE(job.out.find(entry), std::string::npos) << job.out;
  EXPECT_LE(fs::file_size(proj_ / "Demo.WEL"), 300000u);
}

}  // namespace
