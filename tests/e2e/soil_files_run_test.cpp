// Whole jobs whose system has soil types, soil profiles and land uses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/project_copy.h"
#include "support/test_paths.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

// Runs the program in `cwd`; its exit code.
int run_soil_job(const fs::path& cwd) { return qx::test::run_quelix_process(cwd).exit_code; }

class SoilFilesRun : public ::testing::Test {
 protected:
  void SetUp() override {
    proj_ = qx::test::copy_minimal_project(dir_);
    qx::test::write_run_file(dir_, proj_, "en");
    // Soil types of layout 2.0 (columns: ID 4-7, texture 10-13, BD 15, kind
    // 18, WP FK GPV KF MAXINF MAXKAP from 20 in steps of 7).
    write("Demo.BOA",
          "[SETTINGS]\r\nVERSION=2.0\r\n"
          "*  ID  Tex  BD Bo     WP     FK    GPV     KF MAXINF MAXKAP\r\n"
          "      1  Ss   3  1   40.0  110.0  420.0   12.0   60.0    0.0\r\n"
          "      2  Sl2  1  2   56.4  172.8  459.2   12.8   64.0    0.0\r\n");
    // Land uses of version 2.2, the identifier ending in column 8.
    write("Demo.LNZ",
          "[SETTINGS]\r\nVERSION=2.2\r\n"
          "*  ID|WE|WEJGG|BG|BGJGG|LAI|LAIJGG|F1|F2|VERS|KST|BD|PTAW|W14|W15|Name\r\n"
          "|      1|0.8|0|90|0|3.5|0|0|0|10|25|0|0.5|0|0|Meadow|\r\n");
    write("Demo.KAL", "[BFKALIB]\r\nMaxInf=1.0\r\n");
  }
  void write(const std::string& name, const std::string& text) {
    qx::test::write_text_file(proj_ / name, text);
  }
  // A soil profile of three layers of the given thicknesses (columns: ID
  // 4-7, count 11-13, thickness and soil type at 16/21, 26/31, 36/41).
  void profile(const char* d1, const char* d2, const char* d3) {
    write("Demo.BOD", std::string("*  ID   N\r\n      1     3  ") + d1 + "    1 " + d2 + "    2 " + d3 + "    1\r\n");
  }
  std::string file(const std::string& name) const { return TempDir::read((proj_ / name).string()); }
  TempDir dir_;
  fs::path proj_;
};

TEST_F(SoilFilesRun, SoilFilesAreReadAndTheCalibrationLogged) {
  profile("0.10", "0.10", "0.11");
  EXPECT_EQ(run_soil_job(dir_.path()), 0) << file("Demo.log") << file("Demo.err");
  EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End\n");
  const std::string log = file("Demo.log");
  EXPECT_NE(log.find(";PROGRESS; - --- Calibration - Version (BF):  2000\n"), std::string::npos) << log;
  EXPECT_NE(log.find(";PROGRESS; - --- Calibration - Factor Maximum Infiltration:    1.000\n"), std::string::npos)
      << log;
  EXPECT_EQ(log.find("ERROR;"), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(proj_ / "Demo.err"));
}

TEST_F(SoilFilesRun, TooThinProfileFailsTheHydrologyObjects) {
  profile("0.10", "0.10", "0.10");
  EXPECT_EQ(run_soil_job(dir_.path()), 1);
  EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End with Error\n");
  const std::string err = file("Demo.err");
  EXPECT_EQ(err.substr(0, 6), " 3314 ") << err;
  EXPECT_NE(err.find("Total depth of soil is too small!"), std::string::npos) << err;
  EXPECT_NE(err.find("Must be > 0.3 m."), std::string::npos) << err;
  EXPECT_NE(file("Demo.log").find("ERROR;Hydrology objects\n"), std::string::npos) << file("Demo.log");
}

}  // namespace
