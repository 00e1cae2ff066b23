// Whole jobs with a control file beside the minimal project.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/test_paths.h"
#include "support/message_numbers.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

const char* kFields =
    "KEY|AKTIV|ID|FKTSTZ|FKTZEIT|FKTART|TYP|SYSZUST|WEL|STOFFKEY|SOLL|SOLLJGG|ISTCALCMODE|ISTNZSCHR|"
    "ISTFIXSTART|ISTFIXEND|ISTZSCHR|KOORDX|KOORDY|BEZXACHSE|BEZYACHSE|CALCINTMODE|CALCINTTYP|CALCINTFAKTOR|"
    "CALCINTDATUM|CALCINTJGG|CALCINTWGG|CALCINTTGG|BESCHREIBUNG";

// A type-A control on the inflow of `key`, evaluated every step.
std::string control(const std::string& key, int id) {
  return key + "|J|" + std::to_string(id) +
         "|J| |1|A|1ZU|J| |0|0|1|1|01.01|31.12|1|0|0| |m3/s|0|4|1|01.01.2001 00:00|0|0|0|inflow";
}

class ControlRun : public ::testing::Test {
 protected:
  void SetUp() override {
    proj_ = dir_.path() / "proj";
    fs::create_directories(proj_);
    for (const auto& f : fs::directory_iterator(fs::path(QX_TEST_DIR) / "minimal"))
      fs::copy_file(f.path(), proj_ / f.path().filename());
    dir_.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj_.string() + "\r\nSystem=Demo\r\n");
    fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir_.path() / "OrvelDomain.ini");
  }
  void write_ktr(const std::vector<std::string>& lines) {
    std::string t = "[SETTINGS]\r\nVERSION=1.3\r\n[KTR]\r\nFields=" + std::string(kFields) + "\r\nStart=\r\n";
    for (const std::string& l : lines) t += l + "\r\n";
    std::ofstream((proj_ / "Demo.KTR").string(), std::ios::binary) << t;
  }
  std::string file(const std::string& name) const { return TempDir::read((proj_ / name).string()); }
  TempDir dir_;
  fs::path proj_;
};

// The network's elements P001..P003 are gauges: a control keyed P001 names
// no kind that controls observe.
TEST_F(ControlRun, ControlOnAGaugeKeyFailsTheSetUp) {
  write_ktr({control("P001", 1)});
  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir_.path());
  EXPECT_EQ(job.exit_code, 1) << job.out;
  EXPECT_EQ(qx::test::message_numbers((proj_ / "Demo.err").string()), std::vector<int>({2102}));
  EXPECT_NE(file("Demo.log").find("Control clusters,Balance,Objectives"), std::string::npos);
  const std::string log = file("Demo.log");
  const size_t p = log.rfind("Control clusters,Balance,Objectives");
  ASSERT_NE(p, std::string::npos);
  const size_t line_start = log.rfind('\n', p);
  EXPECT_NE(log.substr(line_start, p - line_start).find("ERROR"), std::string::npos) << log;
  EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End with Error\n");
}

// A control of an element that the network does not have is counted but
// never created: the start of the run fails with 2127.
TEST_F(ControlRun, CountedControlWithoutElementFailsTheStart) {
  write_ktr({control("A001", 1)});
  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir_.path());
  EXPECT_EQ(job.exit_code, 1) << job.out;
  EXPECT_EQ(qx::test::message_numbers((proj_ / "Demo.err").string()), std::vector<int>({2127}));
}

// A control file without controls switches the controls off: the run ends.
TEST_F(ControlRun, EmptyControlFileRuns) {
  write_ktr({});
  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir_.path());
  EXPECT_EQ(job.exit_code, 0) << job.out;
  EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End\n");
}

// A control file of a layout the reader does not know stops the set-up of
// the pipe project's inflow E001 (tests/e2e/pipe), and the log names the
// file and the version it found.
TEST_F(ControlRun, AnUnknownVersionIsNamedInTheLog) {
  for (const char* name : {"Demo.SYS", "Demo.EIN", "Demo.TRS"})
    fs::copy_file(fs::path(QX_TEST_DIR) / "pipe" / name, proj_ / name, fs::copy_options::overwrite_existing);
  // A line in fixed columns with the key E001 in columns 4-7, its other
  // fields blank.
  std::ofstream((proj_ / "Demo.KTR").string(), std::ios::binary) << "[SETTINGS]\r\nVERSION=2.0\r\n   E001\r\n";
  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir_.path());
  EXPECT_EQ(job.exit_code, 1) << job.out;
  const std::string log = file("Demo.log");
  EXPECT_NE(log.find("ERROR;Controls file "), std::string::npos) << log;
  EXPECT_NE(log.find("Demo.KTR: the version \"2.0\" is not read (versions 1.2, 1.3 and 1.4)"), std::string::npos)
      << log;
  EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End with Error\n");
}

// A control of the inflow E001 (the pipe project of tests/e2e/pipe) that
// is evaluated every step (CALCINTMODE 0, 2 or 3) needs no interval: unit 0,
// count 0 and a blank reference date are not checked, and the run ends;
// evaluated at intervals (mode 1) the same line fails with 2122, 2123 and
// 2124.
TEST_F(ControlRun, TheIntervalIsCheckedOnlyWhereItIsUsed) {
  for (const char* name : {"Demo.SYS", "Demo.EIN", "Demo.TRS"})
    fs::copy_file(fs::path(QX_TEST_DIR) / "pipe" / name, proj_ / name, fs::copy_options::overwrite_existing);
  const struct {
    const char* mode;
    int exit_code;
    std::vector<int> errors;
  } cases[] = {{"0", 0, {}}, {"2", 0, {}}, {"3", 0, {}}, {"1", 1, {2122, 2123, 2124}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    fs::remove(proj_ / "Demo.err");
    write_ktr({std::string("E001|J|1|J| |1|A|1ZU|J| |0|0|1|1|01.01|31.12|1|0|0| |m3/s|") + c.mode +
               "|0|0| |0|0|0|inflow"});
    const qx::test::QuelixJob job = qx::test::run_quelix_process(dir_.path());
    EXPECT_EQ(job.exit_code, c.exit_code) << job.out << file("Demo.err");
    EXPECT_EQ(qx::test::message_numbers((proj_ / "Demo.err").string()), c.errors);
  }
}

// A reference date that is no date (31 February) of a control evaluated at
// intervals: message 2124, and the log names the file, the line (6: after
// the settings, the section line, Fields and Start) and the field.
TEST_F(ControlRun, AReferenceDateThatIsNoDateIsNamedWithItsLine) {
  for (const char* name : {"Demo.SYS", "Demo.EIN", "Demo.TRS"})
    fs::copy_file(fs::path(QX_TEST_DIR) / "pipe" / name, proj_ / name, fs::copy_options::overwrite_existing);
  write_ktr({"E001|J|1|J| |1|A|1ZU|J| |0|0|1|1|01.01|31.12|1|0|0| |m3/s|1|4|1|31.02.2001 00:00|0|0|0|inflow"});
  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir_.path());
  EXPECT_EQ(job.exit_code, 1) << job.out;
  EXPECT_EQ(qx::test::message_numbers((proj_ / "Demo.err").string()), std::vector<int>{2124});
  const std::string log = file("Demo.log");
  EXPECT_NE(log.find("Demo.KTR: line 6: control E001: the date CALCINTDATUM \"31.02.2001 00:00\" cannot be read"),
            std::string::npos)
      << log;
}

}  // namespace
