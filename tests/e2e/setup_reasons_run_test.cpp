// Whole jobs of the example with one mistake each in its input files: the
// console shows under the error box, in the frame of the failed step, the
// reason the log gives (file, line, field), a unit a series step cannot take names the unit, the step and the
// units it can, and a key that the run-control file does not know is a
// warning naming the key, the file and the key it most likely means, and so
// is a key of the calibration file that no part of the run reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

class SetupReasonRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!proj_.empty()) fs::remove_all(proj_);
    proj_ = qx::test::copy_demo_project(dir_);
    edit("Demo.ALL", "SimEnd=01.10.2001 00:00", "SimEnd=03.10.2000 00:00");
  }
  std::string file(const std::string& name) const { return TempDir::read((proj_ / name).string()); }
  void edit(const std::string& name, const std::string& from, const std::string& to) {
    std::string t = file(name);
    ASSERT_NE(t.find(from), std::string::npos) << name << ": " << from;
    qx::test::replace_first(t, from, to);
    qx::test::write_text_file(proj_ / name, t);
  }
  // The console lines after the box's last line of "!".
  static std::string under_box(const std::string& out) {
    const size_t p = out.rfind("!!!!!!!!!!");
    return p == std::string::npos ? std::string() : out.substr(out.find('\n', p) + 1);
  }
  // The frame of the failed step: its name, then the reason.
  static std::string frame(std::string_view step, std::string_view reason) {
    return "   " + std::string(step) + "\n" + std::string(15, ' ') + "   " + std::string(reason);
  }
  TempDir dir_;
  fs::path proj_;
};

TEST_F(SetupReasonRun, TheConsoleShowsTheReasonOfAFailedSetUpUnderItsBox) {
  struct Case {
    const char* file;
    const char* from;
    const char* to;
    const char* box;
    const char* step;
    const char* reason;
  };
  const Case cases[] = {
      {"Demo.EZG", "   A001     30  187.0", "   A001     30  1x7.0", "Error in Object-Specs File",
       "Surface flow network", "Demo.EZG: element A001: line 4: the value in columns 16 to 21 cannot be read: \"1x7.0\""},
      {"Demo.EZG", "   A001     30", "   X001     30", "Error in Object-Specs File",
       "Surface flow network", "Demo.EZG: element A001: the file holds no record of the element"},
      // "l/x" is no unit of the catalogue; the hourly step takes l/s, mm
      // and mm/h, among others.
      {"Demo.EXT", "1|1|2|l/s|", "1|1|2|l/x|", "Input - file  (*.EXT)", "Timeseries",
       "Time series 1 (Precipitation 1): the unit \"l/x\" is not in the unit table of the domain catalogue; "
       "the units a series may have for a step of 3600 s: m3/s, l/s, "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    SetUp();
    edit(c.file, c.from, c.to);
    const qx::test::QuelixJob job = qx::test::run_quelix_process(proj_);
    EXPECT_EQ(job.exit_code, 1);
    EXPECT_NE(job.out.find(c.box), std::string::npos) << job.out;
    const std::string under = under_box(job.out);
    EXPECT_NE(under.find(frame(c.step, c.reason)), std::string::npos) << job.out;
    EXPECT_NE(file("Demo.log").find(std::string(";ERROR;") + (c.file[6] == 'Z' ? " --- " : "") + c.reason),
              std::string::npos)
        << file("Demo.log");
  }
  EXPECT_NE(file("Demo.err").find(" 2808 The time series ......................... Precipitation 1"),
            std::string::npos);
}

TEST_F(SetupReasonRun, AKeyTheRunControlFileDoesNotKnowIsAWarningNamingItTheFileAndTheNearestKey) {
  edit("Demo.ALL", "CntrlFunction=0", "Cntrlfunction=0");
  edit("Demo.ALL", "[FILES]", "[FILE]");
  edit("Demo.ALL", "[CALC]", "TimeStep=60\nRegion=Alps\n[CALC]");
  ASSERT_EQ(qx::test::run_quelix_process(proj_).exit_code, 0) << file("Demo.log");
  const std::string log = file("Demo.log");
  for (const char* w :
       {";WARNING;SYS_ALL - .\\Demo.ALL, line 12: [SIMULATION] key \"TimeStep\" is not a key of this section and "
        "is ignored\n",
        ";WARNING;SYS_ALL - .\\Demo.ALL, line 13: [SIMULATION] key \"Region\" is not a key of this section and "
        "is ignored\n",
        ";WARNING;SYS_ALL - .\\Demo.ALL, line 16: [CALC] key \"Cntrlfunction\" is not a key of this section and is "
        "ignored (did you mean \"CntrlFunction\"?)",
        ";WARNING;SYS_ALL - .\\Demo.ALL, line 17: section [FILE] is not read by this program; its keys are ignored "
        "(did you mean \"FILES\"?)"})
    EXPECT_NE(log.find(w), std::string::npos) << w << "\n" << log;

  // A key that fails the read is named too, with the key it means.
  SetUp();
  edit("Demo.ALL", "SimStart=", "Simstart=");
  EXPECT_EQ(qx::test::run_quelix_process(proj_).exit_code, 1);
  EXPECT_NE(file("Demo.log").find("[SIMULATION] key \"Simstart\" is not a key of this section and is ignored "
                                  "(did you mean \"SimStart\"?)"),
            std::string::npos)
      << file("Demo.log");
}

// Every module has read its keys of the calibration file when the set-up
// ends: a key that none asked for is named with the key it most likely
// means, a section none read as a whole, and the run goes on with the
// defaults. The example's own file gives no warning.
TEST_F(SetupReasonRun, AKeyOfTheCalibrationFileThatNoPartOfTheRunReadsIsAWarning) {
  ASSERT_EQ(qx::test::run_quelix_process(proj_).exit_code, 0) << file("Demo.log");
  EXPECT_EQ(file("Demo.log").find("Demo.KAL, line"), std::string::npos) << file("Demo.log");

  SetUp();
  edit("Demo.KAL", "NKasInt=3", "NKasInnt=3");
  qx::test::write_text_file(proj_ / "Demo.KAL", file("Demo.KAL") + "[SNOWW]\nTGrenz=0.5\n");
  ASSERT_EQ(qx::test::run_quelix_process(proj_).exit_code, 0) << file("Demo.log");
  const std::string log = file("Demo.log");
  for (const char* w : {";WARNING;.\\Demo.KAL, line 4: [EZGKALIB] key \"NKasInnt\" is read by no part of this run "
                        "and is ignored (did you mean \"NKasInt\"?)\n",
                        ";WARNING;.\\Demo.KAL, line 7: section [SNOWW] is read by no part of this run; its keys are "
                        "ignored\n"})
    EXPECT_NE(log.find(w), std::string::npos) << w << "\n" << log;
}

}  // namespace
