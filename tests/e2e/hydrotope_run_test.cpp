// Whole jobs whose system has a hydrotope file but no catchment: the
// hydrotope container is made for the lines counted and the hydrotope
// calibration is read and logged; a file of comments only is as no file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/project_copy.h"
#include "support/test_paths.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

// Each test starts from SetUp's project and calibration file, adds its own Demo.EFL, then calls
// run() and reads the results through file().
class HydrotopeRun : public ::testing::Test {
 protected:
  void SetUp() override {
    proj_ = qx::test::copy_minimal_project(dir_);
    qx::test::write_run_file(dir_, proj_, "en");
    // Every hydrotope key of the calibration file, in a shuffled order.
    write("Demo.KAL",
          "[BFKALIB]\r\nSoilDensityShift=-9\r\nLK=1.3\r\nSoilTypeShift=7\r\nNFK=1.2\r\nWP=1.1\r\nBF0=0\r\n"
          "[EZG]\r\nEFL_FactorETP=0.9\r\nEFL_MinSlope=0.00002\r\nEFL_FactorChannelMaxWidth=0.8\r\n"
          "EFL_FactorChannelWidth=0.2\r\nEFL_AeMinProz=2.5\r\nKF_Toleranz_mmh=1.5\r\nEZG_LnzDeltaProz=5\r\n"
          "EFL_AggregationAll=1\r\n");
  }
  void write(const std::string& name, const std::string& text) {
    qx::test::write_text_file(proj_ / name, text);
  }
  std::string file(const std::string& name) const { return TempDir::read((proj_ / name).string()); }
  // Starts in dir_, the folder given to write_run_file, not in proj_, where the job's output is
  // read.
  int run() { return qx::test::run_quelix_process(dir_.path()).exit_code; }

  TempDir dir_;
  fs::path proj_;
};

// The order is the one expected in the log, not that of Demo.KAL. Some values differ from the
// file's: SoilDensityShift -9 is logged as -5, SoilTypeShift 7 as 2, BF0 0 as 1.000,
// EFL_AggregationAll 1 as -1, and EFL_MinSlope 0.00002 shows as 0.000 with three decimals.
const std::vector<std::string> ENTRIES = {
    "HRU aggregate all:    -1",
    "Deviation land use [%]:    5.000",
    "kf Tolerance [%]:    1.500",
    "HRU min. Ae for aggregation [%]:    2.500",
    "Factor Channel Bottom Width [-]:    0.200",
    "Factor Channel Max Width [-]:    0.800",
    "Minimum slope for surface flow [-]:    0.000",
    "Factor Evaporation [-]:    0.900",
    "Factor Initial Soil Moisture:    1.000",
    "Factor Wilting Point:    1.100",
    "Factor Available Water Content:    1.200",
    "Factor Drainable Water Capacity:    1.300",
    "Soil Type Change:  2",
    "Soil Density Change: -5",
};

TEST_F(HydrotopeRun, TheHydrotopeCalibrationIsLoggedInKeyOrder) {
  write("Demo.EFL",
        "[SETTINGS]\r\nVERSION=1.3\r\n[CALCOPTION]\r\nStart=1\r\n   A001     0     1     0     1     0     0     0"
        "   0.5\r\n[HRU]\r\nStart=1\r\n"
        "   A001    1.0  100.0    1    1    0  0.0    1    0     10.0     1     0     0     1\r\n");
  ASSERT_EQ(run(), 0) << file("Demo.log") << file("Demo.err");
  const std::string log = file("Demo.log");
  // Each search begins at the previous match, so an entry logged too early is not found.
  size_t at = 0;
  for (const std::string& e : ENTRIES) {
    // The closing newline ties the match to the whole value: 1.500 would not match 1.5004.
    const size_t p = log.find(";PROGRESS; - ---Calibration - " + e + "\n", at);
    ASSERT_NE(p, std::string::npos) << e << "\n"
                                    << log;
    at = p;
  }
  // The entries could all be there beside a logged error, so this is checked separately.
  EXPECT_EQ(log.find("ERROR;"), std::string::npos) << log;
}

TEST_F(HydrotopeRun, AFileOfCommentsOnlyRunsAsWithoutOne) {
  write("Demo.EFL", "* hydrotopes\r\n* none yet\r\n");
  ASSERT_EQ(run(), 0) << file("Demo.log") << file("Demo.err");
  const std::string log = file("Demo.log");
  // SetUp's Demo.KAL is still in place, so only the comment-only Demo.EFL keeps the calibration
  // out of the log. The first entry's label stands for the whole block.
  EXPECT_EQ(log.find("HRU aggregate all"), std::string::npos) << log;
  EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End\n");
}

}  // namespace
