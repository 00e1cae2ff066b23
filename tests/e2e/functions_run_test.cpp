// Whole jobs on a project with a function file and optimisation parameters.
#include <gtest/gtest.h>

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

// One fixed-column statement line of the function file.
std::string fkt_line(std::string_view kensys, std::string_view fktkng, std::string_view x, std::string_view y,
                     std::string_view date) {
  std::string l(85, ' ');
  l.replace(3, kensys.size(), kensys);
  l.replace(32, fktkng.size(), fktkng);
  if (!fktkng.empty()) l.replace(38, 1, "3");
  l.replace(59 - x.size(), x.size(), x);
  l.replace(68 - y.size(), y.size(), y);
  l.replace(74, date.size(), date);
  return l + "\r\n";
}

class FunctionsRun : public ::testing::Test {
 protected:
  void SetUp() override {
    proj_ = qx::test::copy_minimal_project(dir_);
    qx::test::write_run_file(dir_, proj_, "en");
  }
  void put(const std::string& name, const std::string& text) const {
    qx::test::write_text_file(proj_ / name, text);
  }
  std::string file(const std::string& name) const { return TempDir::read((proj_ / name).string()); }
  int run(std::string& out) const {
    const qx::test::QuelixJob job = qx::test::run_quelix_process(dir_.path());
    out = job.out;
    return job.exit_code;
  }

  TempDir dir_;
  fs::path proj_;
};

TEST_F(FunctionsRun, NonAscendingDateFailsTheSetUp) {
  put("Demo.FKT", fkt_line("T001", "Q01", "0", "0", " 1. 3 00:00") + fkt_line("", "", "10", "5", "") +
                      fkt_line("", "", "0", "1", " 1. 2 00:00"));
  std::string out;
  EXPECT_EQ(run(out), 1) << out;
  EXPECT_EQ(qx::test::message_numbers((proj_ / "Demo.err").string()), std::vector<int>({2306}));
  EXPECT_NE(file("Demo.err").find(" is the date not ascending!"), std::string::npos) << file("Demo.err");
  EXPECT_NE(file("Demo.log").find("ERROR;Functions\n"), std::string::npos) << file("Demo.log");
  EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End with Error\n");
}

TEST_F(FunctionsRun, ValidFunctionFileRunsRegularly) {
  put("Demo.FKT", fkt_line("T001", "Q01", "0", "0", " 1. 3 00:00") + fkt_line("", "", "10", "5", "") +
                      fkt_line("", "", "0", "1", " 1. 9 00:00"));
  std::string out;
  EXPECT_EQ(run(out), 0) << out;
  EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End\n");
}

TEST_F(FunctionsRun, OptimisationSettingsAloneRunRegularly) {
  put("Demo.opf", "[SETTINGS]\r\nNodes=20\r\n");
  std::string out;
  EXPECT_EQ(run(out), 0) << out;
  EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End\n");
}

TEST_F(FunctionsRun, OptimisationLineOfAMissingFunctionFailsTheSetUp) {
  put("Demo.opf", "[SETTINGS]\r\n[PARAMETER]\r\nStart=1\r\nx|T001|Q01|J|N|0|0|5|0|0|0|0|1|0|1|J|text\r\n");
  std::string out;
  EXPECT_EQ(run(out), 1) << out;
  EXPECT_EQ(qx::test::message_numbers((proj_ / "Demo.err").string()), std::vector<int>({9103, 9103, 9106}));
  EXPECT_NE(file("Demo.log").find("ERROR;Optimisation - Functions\n"), std::string::npos) << file("Demo.log");
}

}  // namespace
