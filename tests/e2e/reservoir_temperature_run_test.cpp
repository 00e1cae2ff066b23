// Whole jobs with a layered reservoir, tests/e2e/reservoir_temperature/:
// the inflow E001 (2 m3/s at a given 20.0 degC) into the reservoir T001
// (prismatic, 10 ha from 100 to 110 mNN, 10^6 m3, started full), which
// releases 2.0 m3/s to ZPG1 from 108.75 mNN, the mid level of the top
// layer. Its layered model: 4 layers, no circulation (type 4), start
// 12 degC at the top and 4 degC at the bottom (layers 5, 7, 9, 11 degC),
// no exchange coefficients, inflow into the top layer. Hourly from
// 01.01.2001 00:00 to 06:00.
//
// By hand, with rho(T) = 1000.6878 - 0.18272194 T: the top layer of
// V4 = 2.5 * 10^5 m3 takes the inflow and gives the release, T_t =
// (rho(T_t-1) V4 T_t-1 + dt Q rho(20) 20) / (rho(T_t-1) V4 + dt Q rho(20))
// from 11.0: the outlet's temperature; the stored water (5 + 7 + 9 + T_t)/4.
// The profile crosses 10 degC between 9 degC at 106.25 mNN and (9 + T_t)/2
// at 107.5 mNN: z = 106.25 + 1.25 / ((9 + T_t)/2 - 9), the volume below it
// 100 (z - 100) thousand m3.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/quelix_process.h"
#include "support/result_series.h"
#include "support/state_records.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/text_lines.h"

namespace {

namespace fs = std::filesystem;
using qx::test::lines_of;
using qx::test::TempDir;

double rho_rt(double t) { return static_cast<double>(1000.6878f) - static_cast<double>(0.18272194f) * t; }

// The top layer's temperature after each of n steps.
std::vector<double> top_layer(int n) {
  std::vector<double> out;
  double t = 11.0;
  const double v = 2.5e5, in = 3600.0 * 2.0 * rho_rt(20.0);
  for (int k = 0; k < n; ++k) {
    t = (rho_rt(t) * v * t + in * 20.0) / (rho_rt(t) * v + in);
    out.push_back(t);
  }
  return out;
}

class ReservoirTemperatureRun : public ::testing::Test {
 protected:
  void SetUp() override {
    proj_ = dir_.path() / "proj";
    fs::copy(fs::path(QX_TEST_DIR) / "reservoir_temperature", proj_, fs::copy_options::recursive);
    fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir_.path() / "OrvelDomain.ini");
    fs::create_directories(dir_.path() / "States");
  }
  qx::test::QuelixJob run(const std::string& abz = "") {
    if (!abz.empty()) std::ofstream((proj_ / "Demo.abz").string(), std::ios::binary) << abz;
    dir_.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj_.string() + "\r\nSystem=Demo\r\n");
    return qx::test::run_quelix_process(dir_.path());
  }
  std::string file(const std::string& name) const { return TempDir::read((proj_ / name).string()); }
  void edit(const std::string& name, const std::string& from, const std::string& to) {
    std::string text = file(name);
    const size_t p = text.find(from);
    ASSERT_NE(p, std::string::npos) << from;
    text.replace(p, from.size(), to);
    std::ofstream((proj_ / name).string(), std::ios::binary) << text;
  }
  // The values of the records named `name` in the block [key] of the state file.
  std::vector<std::vector<double>> records(const std::string& key, const std::string& name) const {
    return qx::test::state_records(lines_of(TempDir::read((dir_.path() / "States" / "Base.20010101").string())),
                                   key, name);
  }
  TempDir dir_;
  fs::path proj_;
};

// The state of 03:00, after the fourth step: the top layer has carried
// the inflow's heat less the release's, and the volume is the reservoir's.
TEST_F(ReservoirTemperatureRun, ReleaseLeavesAtTheTopLayersTemperature) {
  const auto job = run("[SETTINGS]\r\nOption=1\r\nFilenameWrite=States\\Base\r\n[WRITE]\r\nNDate=1\r\n"
                       "01.01.2001 03:00\r\n");
  ASSERT_EQ(job.exit_code, 0) << job.out << file("Demo.log");
  const double t = top_layer(4).back();
  const auto tab = records("TEMPT001", "TAB");
  ASSERT_EQ(tab.size(), 3u);
  EXPECT_NEAR(tab[0][0], t, 1e-5);
  EXPECT_NEAR(tab[1][0], 4.0, 1e-9);  // no release: the start temperature
  EXPECT_NEAR(records("TEMPT001", "TVOL")[0][0], (5.0 + 7.0 + 9.0 + t) / 4.0, 1e-5);
  EXPECT_NEAR(records("TEMPT001", "VOL")[0][0], 1e6, 1e-3);
  EXPECT_NEAR(records("T001", "VolTal")[0][0], 1e6, 1e-3);
  EXPECT_NEAR(records("TEMPT001", "QAB")[0][0], 2.0, 1e-9);
  EXPECT_EQ(file("Demo.HYPO.RPT"), "Hypolimnion-Report\nNeues Hypolimnion-Objekt: T001\n");
}

// With the circulation on, the first step initialises the year and mixes
// layer 1, the second (a new day, counted from the cleared day) layer 2.
TEST_F(ReservoirTemperatureRun, CirculationIsReported) {
  edit("Demo.TEM", "   T001     1       4", "   T001     1       3");
  const auto job = run();
  ASSERT_EQ(job.exit_code, 0) << job.out << file("Demo.log");
  EXPECT_EQ(file("Demo.HYPO.RPT"),
            "Hypolimnion-Report\nNeues Hypolimnion-Objekt: T001\n"
            "Hypolimnion-Objekt; T001; Init; 20010101 00:00:00\n"
            "Hypolimnion-Objekt; T001; 20010101 00:00:00; Durchmischung fuer Lamelle   1\n"
            "Hypolimnion-Objekt; T001; 20010101 01:00:00; Durchmischung fuer Lamelle   2\n");
}

// The hypolimnion series: the volume below 10 degC after every step, in
// thousand m3 with 2 decimals. It needs the temperature series beside it.
TEST_F(ReservoirTemperatureRun, HypolimnionSeriesHoldsTheVolumeBelowTenDegrees) {
  edit("Demo.ALL", "Wel=0", "Wel=1");
  const auto job = run();
  if (file("Demo.log").find("Result output not available: TEMP_OUTPUT") != std::string::npos)
    GTEST_SKIP() << "the temperature result series is not built";
  ASSERT_EQ(job.exit_code, 0) << job.out << file("Demo.log");
  const std::vector<std::string> info = lines_of(file("Demo.HYPO.WELINFO"));
  EXPECT_NE(std::find(info.begin(), info.end(), "Kennung=HYPO"), info.end());
  EXPECT_NE(std::find(info.begin(), info.end(), "Beschreibung=Hypolimnion"), info.end());
  EXPECT_NE(std::find(info.begin(), info.end(), "       T001_VHY;Volume below 10 degC;Lake;         Tsd.m3;     0"),
            info.end());
  const qx::test::Series s = qx::test::series_of(file("Demo.HYPO.WEL"));
  const std::vector<double>& v = s["T001_VHY"];
  const std::vector<double> t = top_layer(7);
  ASSERT_EQ(v.size(), 7u);
  for (size_t k = 0; k < 7; ++k) {
    const double z = 106.25 + 1.25 / ((9.0 + t[k]) / 2.0 - 9.0);
    EXPECT_NEAR(v[k], 100.0 * (z - 100.0), 0.006) << s.dates[k];
  }
}

}  // namespace
