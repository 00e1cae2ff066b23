// Whole jobs whose system has an irrigation file.
#include <gtest/gtest.h>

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

// Each test gets a fresh minimal project, writes Demo.IRR into it with one capacity value, runs
// quelix as a separate process from the temporary folder and then judges the exit code and the
// files left in the project. The irrigation file has to be written before the run, since the
// fixture's set-up does not create it.
int run_irrigation_job(const fs::path& cwd) { return qx::test::run_quelix_process(cwd).exit_code; }

// One irrigation object in the file's columns (ID 3-8, flag 10-15, type
// 17-22, efficiency 24-29, area 31-36, hours 38-43, capacity 45-50, start
// criterion 53, start fraction 59-64, stop criterion 67, stop fraction
// 73-78, name from 80), with the given capacity field.
std::string record(const std::string& capacity) {
  // The capacity must be exactly six characters, as " 2.000" and "-1.000" are; any other width
  // shifts the start criterion and all later fields out of their columns.
  return "       1      1      2   0.80   0.50  24.00 " + capacity + "  RAW    0.500  FC     1.000 Pump station";
}

class IrrigationRun : public ::testing::Test {
 protected:
  void SetUp() override {
    proj_ = qx::test::copy_minimal_project(dir_);
    qx::test::write_run_file(dir_, proj_, "en");
  }
  void irrigation(const std::string& capacity) {
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // job starts; binary mode keeps the CR LF ends as written.
    std::ofstream((proj_ / "Demo.IRR").string(), std::ios::binary)
        << "[SETTINGS]\r\nVERSION=1.0\r\n*  ID   FLAG   TYPE   EFF  AREA  HOURS   CAP\r\n"
        << record(capacity) << "\r\n";
  }
  std::string file(const std::string& name) const { return TempDir::read((proj_ / name).string()); }
  TempDir dir_;
  fs::path proj_;
};

TEST_F(IrrigationRun, ValidIrrigationFileRunsToTheEnd) {
  irrigation(" 2.000");
  EXPECT_EQ(run_irrigation_job(dir_.path()), 0) << file("Demo.log") << file("Demo.err");
  EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End\n");
  EXPECT_EQ(file("Demo.log").find("ERROR;"), std::string::npos) << file("Demo.log");
}

TEST_F(IrrigationRun, NegativeCapacityFailsTheHydrologyObjects) {
  irrigation("-1.000");
  EXPECT_EQ(run_irrigation_job(dir_.path()), 1);
  EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End with Error\n");
  const std::string err = file("Demo.err");
  // The first message must open the file, while the leading newline in the next check ties 255 to
  // a line start.
  EXPECT_EQ(err.substr(0, 6), "  250 ") << err;
  EXPECT_NE(err.find("\n  255 "), std::string::npos) << err;
  EXPECT_NE(err.find("Max. Capacity in 10^3 m3/day"), std::string::npos) << err;
  EXPECT_NE(file("Demo.log").find("ERROR;Hydrology objects\n"), std::string::npos) << file("Demo.log");
}

}  // namespace
