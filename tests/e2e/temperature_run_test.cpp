// Whole jobs with water temperature, tests/e2e/temperature/: the inflows
// E001 (1 m3/s at a given 0.0 degC) and E002 (3 m3/s at 20.0 degC) into the
// routing reach S001, a linear storage (curve (A, Q) = (0, 0), (100, 100)
// over 3600 m: V = 3600 s * Q) started at 4 m3/s, which drains through
// P001 into ZPG1; hourly from 01.01.2001 00:00 (the first step), no result
// series. The system states hold the temperature block: at 03:00, after
// the fourth step.
//
// By hand, with rho(T) = 1000.6878 - 0.18272194 T: the reach's mixed inflow
// 60 rho(20) / (rho(0) + 3 rho(20)) = 14.98627 degC; its stored 14400 m3
// from 4.0 degC, T_t = (rho(T_t-1) V T_t-1 + dt Q rho(Tin) Tin) /
// (rho(T_t-1) V + dt Q rho(Tin)): 9.4876, 12.2356, 13.6106, 14.2983, then
// 14.6423.
//
// The result series run the network with the catchment A001 as a third
// feeder of S001 (tests/e2e/temperature/feeders/ over the same folder):
// hourly from 01.10.2000 00:00 to 12:00, soil results, result series.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/quelix_process.h"
#include "support/state_records.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/text_lines.h"

namespace {

namespace fs = std::filesystem;
using qx::test::lines_of;
using qx::test::TempDir;

class TemperatureRun : public ::testing::Test {
 protected:
  void SetUp() override {
    proj_ = dir_.path() / "proj";
    fs::copy(fs::path(QX_TEST_DIR) / "temperature", proj_, fs::copy_options::recursive);
    fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir_.path() / "OrvelDomain.ini");
    fs::create_directories(dir_.path() / "States");
  }
  qx::test::QuelixJob run(const std::string& abz, const std::string& variation = "") {
    std::ofstream((proj_ / "Demo.abz").string(), std::ios::binary) << abz;
    dir_.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj_.string() + "\r\nSystem=Demo\r\n" + variation);
    return qx::test::run_quelix_process(dir_.path());
  }
  static std::string write_at(const std::string& date) {
    return "[SETTINGS]\r\nOption=1\r\nFilenameWrite=States\\Base\r\n[WRITE]\r\nNDate=1\r\n" + date + "\r\n";
  }
  std::string file(const std::string& name) const { return TempDir::read((proj_ / name).string()); }
  std::vector<std::string> state_file() const {
    return lines_of(TempDir::read((dir_.path() / "States" / "Base.20010101").string()));
  }
  // The values of the records named `name` in the block [key] of the lines.
  static std::vector<std::vector<double>> records(const std::vector<std::string>& lines, const std::string& key,
                                                  const std::string& name) {
    return qx::test::state_records(lines, key, name);
  }
  TempDir dir_;
  fs::path proj_;
};

TEST_F(TemperatureRun, StateHoldsTheMixedInflowAndTheStoredWater) {
  const auto job = run(write_at("01.01.2001 03:00"));
  ASSERT_EQ(job.exit_code, 0) << job.out << file("Demo.err");
  const std::vector<std::string> lines = state_file();
  const auto tzu = records(lines, "TEMPS001", "TZU");
  ASSERT_EQ(tzu.size(), 1u);
  ASSERT_EQ(tzu[0].size(), 2u);
  EXPECT_NEAR(tzu[0][0], 14.98627, 1e-4);
  EXPECT_NEAR(tzu[0][1], 14.98627, 1e-4);
  const auto vol = records(lines, "TEMPS001", "VOL");
  ASSERT_EQ(vol.size(), 1u);
  EXPECT_NEAR(vol[0][0], 14400.0, 1e-2);
  const auto t = records(lines, "TEMPS001", "T");
  ASSERT_EQ(t.size(), 12u);
  EXPECT_NEAR(t[0][0], 14.2983, 1e-4);
  EXPECT_NEAR(t[0][1], 14.2983, 1e-4);
  // The inflows hand on their given temperatures.
  EXPECT_NEAR(records(lines, "TEMPE001", "TAB")[0][0], 0.0, 1e-6);
  EXPECT_NEAR(records(lines, "TEMPE002", "TAB")[0][0], 20.0, 1e-6);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "[TEMP]"), lines.end());

  // A warm start from that state, its state after its first step (the
  // first of the two steps of 00:00 and 01:00).
  fs::rename(dir_.path() / "States" / "Base.20010101", dir_.path() / "States" / "Start");
  std::string all = file("Demo.ALL");
  all.replace(all.find("SimEnd=01.01.2001 06:00"), 23, "SimEnd=01.01.2001 01:00");
  std::ofstream((proj_ / "Demo.ALL").string(), std::ios::binary) << all;
  const auto warm = run("[SETTINGS]\r\nOption=3\r\nFilenameRead=States\\Start\r\nFilenameWrite=States\\Warm\r\n"
                        "[READWRITE]\r\nSimEndOffset=1\r\n");
  ASSERT_EQ(warm.exit_code, 0) << warm.out << file("Demo.err");
  const auto t2 = records(lines_of(TempDir::read((dir_.path() / "States" / "Warm").string())), "TEMPS001", "T");
  ASSERT_EQ(t2.size(), 12u);
  EXPECT_NEAR(t2[0][0], 14.6423, 1e-4);
}

TEST_F(TemperatureRun, UpdateBeforeTheStartSwitchesTheComputationOff) {
  fs::create_directories(proj_ / "upd");
  dir_.write("proj/Demo.upd",
             "[SETTINGS]\r\nVERSION=1.2\r\nIsActive=1\r\n[ATTRIBUTES]\r\nCountAttributes=1\r\n"
             "1;1;Temp;TEM;;0;0;TEMPERATURE;;INT;upd\\in.txt;PRES;0;off\r\n");
  dir_.write("proj/upd/in.txt", "<section name=\"Temp\">\r\nValues=1\r\n2 0\r\n</section>\r\n");
  const auto job = run(write_at("01.01.2001 03:00"), "VariationId=2\r\n");
  ASSERT_EQ(job.exit_code, 0) << job.out << file("Demo.err");
  const std::vector<std::string> lines = state_file();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "[TEMP]"), lines.end());
  EXPECT_NE(file("Demo.log").find("Update - SYS - Temperaturberechnung: aktualisiert zu > false [-]"),
            std::string::npos);
}

TEST_F(TemperatureRun, LayeredModelOfAnInflowFailsTheSetUp) {
  std::string tem = file("Demo.TEM");
  const size_t p = tem.find("   E002     1       1");
  ASSERT_NE(p, std::string::npos);
  tem[p + 20] = '3';
  std::ofstream((proj_ / "Demo.TEM").string(), std::ios::binary) << tem;
  const auto job = run(write_at("01.01.2001 03:00"));
  EXPECT_EQ(job.exit_code, 1) << job.out;
  EXPECT_NE(file("Demo.log").find("element E002 is no reservoir and cannot have a layered temperature model"),
            std::string::npos)
      << file("Demo.log");
}

// The series of a description and its binary series: the column heads of
// the [Elemente] lines (without their leading blanks) and every record's
// values.
std::map<std::string, std::vector<double>> binary_series(const std::string& info, const std::string& wbl) {
  std::vector<std::string> heads;
  bool in_columns = false;
  for (const std::string& l : lines_of(info)) {
    if (l == "[Elemente]") {
      in_columns = true;
      continue;
    }
    if (!in_columns || l.empty()) continue;
    std::string head = l.substr(0, l.find(';'));
    heads.push_back(head.substr(head.find_first_not_of(' ')));
  }
  std::map<std::string, std::vector<double>> out;
  const size_t record = 8 + 4 * heads.size();
  for (size_t at = record; at + record <= wbl.size(); at += record) {
    for (size_t c = 0; c < heads.size(); ++c) {
      float v = 0.0f;
      std::memcpy(&v, wbl.data() + at + 8 + 4 * c, 4);
      out[heads[c]].push_back(v);
    }
  }
  return out;
}

double rho(double t) { return 1000.6878 - 0.18272194 * t; }

class TemperatureResultsRun : public TemperatureRun {
 protected:
  void SetUp() override {
    TemperatureRun::SetUp();
    for (const auto& f : fs::directory_iterator(proj_ / "feeders"))
      fs::copy_file(f.path(), proj_ / f.path().filename(), fs::copy_options::overwrite_existing);
  }
  qx::test::QuelixJob run_results() {
    dir_.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj_.string() + "\r\nSystem=Demo\r\nZrePath=" + proj_.string() +
                                 "/\r\n");
    return qx::test::run_quelix_process(dir_.path());
  }
};

// The mixed inflow of S001 is the mass-weighted mean of its feeders'
// outflow temperatures, and its stored water gains exactly the heat brought
// in less that of an equal mass leaving at the new temperature.
TEST_F(TemperatureResultsRun, SeriesHoldTheMixingOfEveryStep) {
  const auto job = run_results();
  ASSERT_EQ(job.exit_code, 0) << job.out << file("Demo.err");
  // The soil series on its units, the temperature series on its own.
  EXPECT_TRUE(fs::exists(proj_ / "Demo.BOF.WBL"));
  EXPECT_TRUE(fs::exists(proj_ / "Demo.BOF.WELINFO"));
  EXPECT_FALSE(fs::exists(proj_ / "Demo.TEMP.WEL"));
  auto t = binary_series(file("Demo.TEMP.WELINFO"), file("Demo.TEMP.WBL"));
  auto q = binary_series(file("Demo.WELINFO"), file("Demo.WBL"));
  const std::vector<std::string> heads = {"E001_T1A", "E002_T1A", "A001_T1A", "A001_T2A",
                                          "A001_T3A", "S001_T1Z", "S001_T1A"};
  for (const std::string& h : heads) ASSERT_EQ(t[h].size(), 13u) << h;
  ASSERT_EQ(q["S001_VOL"].size(), 13u);
  EXPECT_GT(q["A001_1AB"][0], 0.0);
  double t_before = 4.0;  // STARTTEMP of Demo.TEM
  for (size_t i = 0; i < 13; ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    EXPECT_NEAR(t["A001_T1A"][i], 4.0, 1e-6);
    double mass = 0.0, heat = 0.0;
    for (const char* k : {"E001", "E002", "A001"}) {
      const double tk = t[std::string(k) + "_T1A"][i], qk = q[std::string(k) + "_1AB"][i];
      mass += rho(tk) * qk;
      heat += rho(tk) * qk * tk;
    }
    const double tz = t["S001_T1Z"][i];
    EXPECT_NEAR(tz, heat / mass, 1e-5);
    const double v = 1000.0 * q["S001_VOL"][i], qz = q["S001_1ZU"][i], dt = 3600.0;
    const double expected = (rho(t_before) * v * t_before + dt * qz * rho(tz) * tz) / (rho(t_before) * v + dt * qz * rho(tz));
    EXPECT_NEAR(t["S001_T1A"][i], expected, 1e-4);
    t_before = t["S001_T1A"][i];
  }

  // The same run with text results: two decimals of the same values.
  std::string all = file("Demo.ALL");
  all.replace(all.find("Bin=1"), 5, "Bin=0");
  std::ofstream((proj_ / "Demo.ALL").string(), std::ios::binary) << all;
  const auto text_job = run_results();
  ASSERT_EQ(text_job.exit_code, 0) << text_job.out << file("Demo.err");
  const std::vector<std::string> rows = lines_of(file("Demo.TEMP.WEL"));
  ASSERT_EQ(rows.size(), 16u);
  for (size_t i = 3; i < rows.size(); ++i) {
    std::istringstream in(rows[i]);
    std::string day, time, cell;
    in >> day >> time;
    for (const std::string& h : heads) {
      ASSERT_TRUE(in >> cell) << rows[i];
      ASSERT_GE(cell.size(), 4u);
      EXPECT_EQ(cell[cell.size() - 3], '.') << cell;
      EXPECT_NEAR(std::atof(cell.c_str()), t[h][i - 3], 0.005 + 1e-6) << h;
    }
  }
}
}  // namespace
