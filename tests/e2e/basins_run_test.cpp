// Whole jobs of the rainfall-runoff example with the storage basin B001
// between A001 and A003 (A001 -> B001 -> A003 -> P001 -> ZPG1): a linear
// release table of its own (Q = k V, k = 0.1 m3/s / 20000 m3) and a weir
// spillway of 5 m at the crest 100.6 mNN, both to A003. The series are
// written with 6 decimals, hourly from 1 October to 1 January.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/result_series.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/text_lines.h"

namespace {

namespace fs = std::filesystem;
using qx::test::lines_of;
using qx::test::replace_first;
using qx::test::TempDir;

constexpr double kDt = 3600.0;             // [s]
constexpr double kLinear = 0.1 / 20000.0;  // [1/s] the own table's slope
constexpr double kCrest = 100.6;           // [mNN]
constexpr double kStart = 2.0;             // [1000 m3] start content

using qx::test::Series;
using qx::test::series_of;

// The cells between '|' of a report row.
std::vector<std::string> cells_of(const std::string& row) {
  std::vector<std::string> out;
  for (size_t at = row.find('|'); at != std::string::npos;) {
    const size_t next = row.find('|', at + 1);
    if (next == std::string::npos) break;
    out.push_back(row.substr(at + 1, next - at - 1));
    at = next;
  }
  return out;
}

class BasinsRun : public ::testing::Test {
 protected:
  void SetUp() override {
    proj_ = qx::test::copy_demo_project(dir_);
    for (const auto& f : fs::directory_iterator(fs::path(QX_TEST_DIR) / "basins"))
      fs::copy_file(f.path(), proj_ / f.path().filename(), fs::copy_options::overwrite_existing);
    // A001 drains into the basin.
    std::string ezg = file("Demo.EZG");
    const size_t a = ezg.find("   A001 ");
    ASSERT_NE(a, std::string::npos);
    const size_t keys = ezg.find("A003 A003 A003 A003 A003 A003", a);
    ASSERT_NE(keys, std::string::npos);
    ezg.replace(keys, 29, "B001 B001 B001 B001 B001 B001");
    write("Demo.EZG", ezg);
    qx::test::three_months_six_decimals(proj_);
  }
  void write(const std::string& name, const std::string& text) {
    qx::test::write_text_file(proj_ / name, text);
  }
  std::string file(const std::string& name) const { return TempDir::read((proj_ / name).string()); }
  qx::test::QuelixJob run() {
    fs::remove(proj_ / "Demo.err");
    return qx::test::run_quelix_process(proj_);
  }
  std::string row_starting(const std::string& name, const std::string& start) const {
    for (const std::string& l : lines_of(file(name)))
      if (l.rfind(start, 0) == 0) return l;
    return {};
  }
  TempDir dir_;
  fs::path proj_;
};

// The content changes by the inflow less the two releases at every step;
// below the crest the linear table meets the closed form of the linear
// storage and the spillway gives nothing; A003 receives both releases; the
// maxima and the water balance report what the series show.
TEST_F(BasinsRun, TheBasinsBalanceClosesAndItsReleasesReachA003) {
  const qx::test::QuelixJob job = run();
  ASSERT_EQ(job.exit_code, 0) << job.out << file("Demo.err");
  EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End\n");
  const Series s = series_of(file("Demo.WEL"));
  ASSERT_GT(s.dates.size(), 2000u);
  const auto& vol = s["B001_VOL"];
  const auto& wsp = s["B001_WSP"];
  const auto& qin = s["B001_1ZU"];
  const auto& q1 = s["B001_Q01"];
  const auto& q2 = s["B001_Q02"];
  const auto& a003 = s["A003_1ZU"];
  const auto& a001 = s["A001_1AB"];
  // Rounding of the written values (6 decimals): two contents, three flows.
  const double balance_tol = 2 * 0.5e-6 + kDt / 1000.0 * 3 * 0.5e-6 + 1e-7;
  int below = 0, spilling = 0;
  double in_sum = 0.0, out_sum = 0.0;
  for (size_t i = 0; i < vol.size(); ++i) {
    const double v0 = i == 0 ? kStart : vol[i - 1];
    ASSERT_NEAR(vol[i] - v0, kDt * (qin[i] - q1[i] - q2[i]) / 1000.0, balance_tol) << s.dates[i];
    EXPECT_NEAR(qin[i], a001[i], 1e-6) << s.dates[i];
    EXPECT_NEAR(a003[i], q1[i] + q2[i], 1.5e-6) << s.dates[i];
    in_sum += kDt * qin[i] / 1000.0;
    out_sum += kDt * (q1[i] + q2[i]) / 1000.0;
    if (q2[i] > 0.0) ++spilling;
    if (i == 0 || wsp[i - 1] >= kCrest - 1e-3 || wsp[i] >= kCrest - 1e-3) continue;
    ++below;
    EXPECT_EQ(q2[i], 0.0) << s.dates[i];
    // V1 = V0 e^(-k dt) + (I / k)(1 - e^(-k dt)), in m3; the mean release
    // is I - (V1 - V0) / dt.
    const double e = std::exp(-kLinear * kDt);
    const double V0 = 1000.0 * v0, I = qin[i];
    const double V1 = V0 * e + I / kLinear * (1.0 - e);
    const double volume_tol = 2 * 0.5e-3 + kDt * 0.5e-6 + 1e-4;  // [m3]
    EXPECT_NEAR(1000.0 * vol[i], V1, volume_tol) << s.dates[i];
    EXPECT_NEAR(q1[i], I - (V1 - V0) / kDt, 0.5e-6 + volume_tol / kDt) << s.dates[i];
  }
  EXPECT_GT(below, 1000);
  EXPECT_GT(spilling, 50);

  // Maxima: "No; Key; Area; Area(total); Vol.; Qin; Qab_1; ...; DateTime; Name".
  const std::string max_row = row_starting("Demo.MAX", "    2;B001;");
  ASSERT_FALSE(max_row.empty()) << file("Demo.MAX");
  std::vector<std::string> m;
  std::istringstream mr(max_row);
  for (std::string f; std::getline(mr, f, ';');) m.push_back(f);
  ASSERT_GE(m.size(), 12u);
  const size_t top = static_cast<size_t>(std::max_element(vol.begin(), vol.end()) - vol.begin());
  std::vector<double> released(vol.size());
  for (size_t i = 0; i < vol.size(); ++i) released[i] = q1[i] + q2[i];
  EXPECT_NEAR(std::atof(m[4].c_str()), vol[top], 0.5e-3 + 1e-6);
  EXPECT_NEAR(std::atof(m[5].c_str()), *std::max_element(qin.begin(), qin.end()), 0.5e-3 + 1e-6);
  EXPECT_NEAR(std::atof(m[6].c_str()), *std::max_element(released.begin(), released.end()), 0.5e-3 + 2e-6);
  EXPECT_EQ(m[11], s.dates[top]);

  // The water balance: contents (start, end, min, max) and sums of the run.
  const std::string blz = file("Demo.BLZ");
  std::vector<std::string> rows;
  for (const std::string& l : lines_of(blz))
    if (l.rfind("+| B001 |", 0) == 0) rows.push_back(l);
  ASSERT_EQ(rows.size(), 2u) << blz;
  const std::vector<std::string> page1 = cells_of(rows[0]);
  const std::vector<std::string> page2 = cells_of(rows[1]);
  ASSERT_GE(page1.size(), 7u);
  ASSERT_GE(page2.size(), 7u);
  const size_t low = static_cast<size_t>(std::min_element(vol.begin(), vol.end()) - vol.begin());
  EXPECT_NEAR(std::atof(page1[1].c_str()), kStart, 0.05);
  EXPECT_NEAR(std::atof(page1[2].c_str()), vol.back(), 0.05);
  EXPECT_NEAR(std::atof(page1[3].c_str()), vol[low], 0.05);
  // The report takes the date of the smallest content it computed; the
  // series rounds the contents, so an equal value an hour earlier or later
  // may stand first in it.
  const auto at_low = std::find(s.dates.begin(), s.dates.end(), page1[4]);
  ASSERT_NE(at_low, s.dates.end()) << page1[4];
  EXPECT_NEAR(vol[static_cast<size_t>(at_low - s.dates.begin())], vol[low], 1e-6);
  EXPECT_NEAR(std::atof(page1[5].c_str()), vol[top], 0.05);
  EXPECT_EQ(page1[6], s.dates[top]);
  EXPECT_NEAR(std::atof(page2[1].c_str()), vol.back() - kStart, 0.05 + 1e-3);
  EXPECT_NEAR(std::atof(page2[2].c_str()), 0.0, 1e-9);
  EXPECT_NEAR(std::atof(page2[3].c_str()), in_sum, 0.05 + 1e-3);
  // Withdrawals count negative, and the error column closes.
  EXPECT_NEAR(std::atof(page2[4].c_str()), -out_sum, 0.05 + 1e-3);
  EXPECT_NEAR(std::atof(page2[5].c_str()), 0.0, 0.05);
}

// A state saved on 1 December holds the basin's content of that date, and
// a job started from it continues that content.
TEST_F(BasinsRun, AWarmStartContinuesTheContent) {
  write("Demo.abz",
        "[SETTINGS]\r\nName=Basin\r\nOption=1\r\nFilenameWrite=States\\Base\r\n[WRITE]\r\nNDate=1\r\n"
        "01.12.2000 00:00\r\n");
  const qx::test::QuelixJob cold = run();
  ASSERT_EQ(cold.exit_code, 0) << cold.out << file("Demo.err");
  const Series first = series_of(file("Demo.WEL"));
  const size_t at = static_cast<size_t>(std::find(first.dates.begin(), first.dates.end(), "01.12.2000 00:00") -
                                        first.dates.begin());
  ASSERT_LT(at + 1, first.dates.size());
  const std::string state = file("States/Base.20001201");
  const size_t block = state.find("[B001]\nVolBek ");
  ASSERT_NE(block, std::string::npos) << state;
  std::istringstream in(state.substr(block + 14));
  double v1 = 0.0, v2 = 0.0;
  in >> v1 >> v2;
  EXPECT_NEAR(v1 / 1000.0, first["B001_VOL"][at], 0.5e-6 + 1e-9);
  EXPECT_DOUBLE_EQ(v1, v2);

  std::string all = file("Demo.ALL");
  replace_first(all, "SimStart=01.10.2000 00:00", "SimStart=01.12.2000 00:00");
  write("Demo.ALL", all);
  write("Demo.abz", "[SETTINGS]\r\nOption=2\r\nFilenameRead=States\\Base.20001201\r\n");
  const qx::test::QuelixJob warm = run();
  ASSERT_EQ(warm.exit_code, 0) << warm.out << file("Demo.err");
  const Series second = series_of(file("Demo.WEL"));
  ASSERT_FALSE(second.dates.empty());
  // The first step of the warm job starts from the saved content.
  const double v0 = v1 / 1000.0;
  EXPECT_NEAR(second["B001_VOL"][0] - v0,
              kDt * (second["B001_1ZU"][0] - second["B001_Q01"][0] - second["B001_Q02"][0]) / 1000.0,
              2 * 0.5e-6 + kDt / 1000.0 * 3 * 0.5e-6);
  EXPECT_NEAR(second["B001_VOL"][0], first["B001_VOL"][at + 1], 1e-6);
}

}  // namespace
