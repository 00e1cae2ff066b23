// Whole jobs on a project with cycle files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/project_copy.h"
#include "support/test_paths.h"
#include "support/message_numbers.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

// Runs the program in `cwd`; the exit code and stdout and stderr together.
int run_quelix(const fs::path& cwd, std::string& out) {
  const qx::test::QuelixJob job = qx::test::run_quelix_process(cwd);
  out = job.out;
  return job.exit_code;
}

class CyclesRun : public ::testing::Test {
 protected:
  void SetUp() override {
    proj_ = qx::test::copy_minimal_project(dir_);
    qx::test::write_run_file(dir_, proj_, "en");
  }
  void put(const std::string& name, const std::string& text) const {
    qx::test::write_text_file(proj_ / name, text);
  }
  std::string file(const std::string& name) const { return TempDir::read((proj_ / name).string()); }

  TempDir dir_;
  fs::path proj_;
};

// Annual cycles whose dates do not ascend stop the set-up at the cycles.
TEST_F(CyclesRun, NonAscendingAnnualCycleFailsTheSetUp) {
  // Number 1, step cycle: 1 January, 1 July, then 15 June.
  put("Demo.JGG", std::string("     1    1  1   1.0\r\n") + "          1  7   2.0\r\n" + "         15  6   1.5\r\n");
  std::string out;
  EXPECT_EQ(run_quelix(dir_.path(), out), 1) << out;
  EXPECT_EQ(qx::test::message_numbers((proj_ / "Demo.err").string()), std::vector<int>({2603}));
  EXPECT_NE(file("Demo.err").find("does not have ascending dates!"), std::string::npos) << file("Demo.err");
  EXPECT_NE(file("Demo.log").find("ERROR;Monthly-,Weekly-,Daily- Patterns\n"), std::string::npos) << file("Demo.log");
  EXPECT_NE(out.find("!!!!! Error in monthly patterns  !!!!!"), std::string::npos) << out;
  EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End with Error\n");
}

// Valid daily, weekly and annual cycles are read and the job completes; a
// weekly cycle of 1.1 is reported as a warning.
TEST_F(CyclesRun, ValidCycleFilesAreReadAndTheJobCompletes) {
  // Four lines of six groups " hh mm ffff" from column 8.
  std::string tgg;
  for (int line = 0; line < 4; ++line) {
    tgg += line == 0 ? "    1  " : "       ";
    for (int g = 0; g < 6; ++g) {
      const int hour = 6 * line + g;
      tgg += std::string(" ") + (hour < 10 ? "0" : "") + std::to_string(hour) + " 00  1.0";
    }
    tgg += "\r\n";
  }
  put("Demo.TGG", tgg);
  put("Demo.ALL", file("Demo.ALL") + "[CALC]\r\nObjectiveFunction=0\r\n");  // no warning for a missing .ZIE
  put("Demo.WGG", "  2  1     1.1  1.1  1.1  1.1  1.1  1.1  1.1\r\n");
  // A step cycle and an interpolated one.
  put("Demo.JGG", std::string("     1    1  1   1.0\r\n") + "          1  7   2.0\r\n" + "  1  2    1  2   1.0\r\n" +
                      "          1 11   2.0\r\n");
  std::string out;
  EXPECT_EQ(run_quelix(dir_.path(), out), 0) << out;
  EXPECT_FALSE(fs::exists(proj_ / "Demo.err")) << file("Demo.err");
  EXPECT_EQ(qx::test::message_numbers((proj_ / "Demo.wrn").string()), std::vector<int>({2600}));
  EXPECT_NE(file("Demo.wrn").find("differs more than 1 % from the mean !"), std::string::npos) << file("Demo.wrn");
  EXPECT_NE(out.find("Reading patterns (JGG/WGG/TGG)"), std::string::npos) << out;
  EXPECT_EQ(file("Demo.log").find("ERROR;"), std::string::npos) << file("Demo.log");
  EXPECT_NE(file("Demo.log").find("Starting patterns (daily, weekly, monthly) ..."), std::string::npos);
  EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End\n");
}

}  // namespace
