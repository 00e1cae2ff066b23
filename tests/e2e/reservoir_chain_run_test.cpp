// A whole job through a reservoir, tests/e2e/reservoir/: two catchments of
// the project generator (a month of hourly steps from 1 October 2000) with
// the reservoir between them, A001 -> T001 -> A003 -> P001 -> ZPG1.
//   T001: start 10,000, capacity 20,000 thousand m3, 50 ha of water surface
//         at every content above 2 m3 (the first point of a storage curve
//         has no area), layout 1.8;
//         EPQ 8.64 mm/d of evaporation: 8.64e-3 m * 1e4 m2/ha / 86400 s =
//             0.001 m3/s per ha, 0.05 m3/s on 50 ha;
//         QAA 2.0 m3/s (cycles, none given) and QAB the sequence 0.5, 0.4,
//             0.3, 0.6, 0.2, 0.1 of .QAB, its last value holding after its
//             end, both on the table (0, 0), (0.001, 1), (1, 1) of the
//             capacity, both to A003.
// The content stays far above 0.1 % of the capacity, so every release runs
// at its value: A003's inflow is 2.0 plus the sequence value, and the
// content follows V + 3600 (inflow - 2.0 - q - 0.05) from step to step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/quelix_process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/text_lines.h"

namespace {

namespace fs = std::filesystem;
using qx::test::lines_of;
using qx::test::TempDir;

constexpr double kSequence[] = {0.5, 0.4, 0.3, 0.6, 0.2, 0.1};

class ReservoirChainRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    proj_ = dir_->path() / "reservoir";
    fs::copy(fs::path(QX_TEST_DIR) / "reservoir", proj_, fs::copy_options::recursive);
    job_ = qx::test::run_quelix_process(proj_);
    const std::vector<std::string> wel = lines_of(file("Demo.WEL"));
    if (wel.size() < 4) return;
    std::vector<std::string> head;
    std::istringstream h(wel[1]);
    for (std::string w; h >> w;) head.push_back(w);
    for (size_t i = 3; i < wel.size(); ++i) {
      std::istringstream in(wel[i]);
      std::string date, time;
      in >> date >> time;
      dates_.push_back(date + " " + time);
      size_t c = 1;
      for (double v; in >> v; ++c)
        if (c < head.size()) series_[head[c]].push_back(v);
    }
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string file(const std::string& name) { return TempDir::read((proj_ / name).string()); }
  static const std::vector<double>& s(const std::string& column) { return series_[column]; }
  static double q(size_t step) { return kSequence[std::min<size_t>(step, 5)]; }

  static TempDir* dir_;
  static fs::path proj_;
  static qx::test::QuelixJob job_;
  static std::map<std::string, std::vector<double>> series_;
  static std::vector<std::string> dates_;
};

TempDir* ReservoirChainRun::dir_ = nullptr;
fs::path ReservoirChainRun::proj_;
qx::test::QuelixJob ReservoirChainRun::job_;
std::map<std::string, std::vector<double>> ReservoirChainRun::series_;
std::vector<std::string> ReservoirChainRun::dates_;

TEST_F(ReservoirChainRun, TheReleasesReachTheCatchmentBelowAtEveryStep) {
  ASSERT_EQ(job_.exit_code, 0) << job_.out << file("Demo.err");
  EXPECT_EQ(file("Demo.log").find("ERROR;"), std::string::npos);
  const std::vector<double>& zu = s("A003_1ZU");
  ASSERT_EQ(zu.size(), 721u);  // 1 October 00:00 to 31 October 00:00
  for (size_t k = 0; k < zu.size(); ++k) EXPECT_NEAR(zu[k], 2.0 + q(k), 1e-6) << dates_[k];
}

// The .MAX row of T001: its largest content with its date, the largest
// inflow (A001's outflow) and the largest outflow to A003.
TEST_F(ReservoirChainRun, TheMaximaRowHoldsTheContentComputedByHand) {
  ASSERT_EQ(job_.exit_code, 0) << job_.out;
  const std::vector<double>& in = s("A001_1AB");
  ASSERT_EQ(in.size(), 721u);
  double V = 1e7, vmax = -1.0, inmax = 0.0, qmax = 0.0;
  size_t at = 0;
  for (size_t k = 0; k < in.size(); ++k) {
    V += 3600.0 * (in[k] - 2.0 - q(k) - 0.05);
    if (V > vmax) vmax = V, at = k;
    inmax = std::max(inmax, in[k]);
    qmax = std::max(qmax, 2.0 + q(k));
  }
  std::string row;
  for (const std::string& l : lines_of(file("Demo.MAX")))
    if (l.find(";T001;") != std::string::npos) row = l;
  ASSERT_FALSE(row.empty()) << file("Demo.MAX");
  std::vector<std::string> f;
  std::istringstream r(row);
  for (std::string x; std::getline(r, x, ';');) f.push_back(x);
  ASSERT_GE(f.size(), 12u) << row;
  // Each step's inflow is rounded to 6 decimals in the series: 5e-7 m3/s
  // over the steps up to the maximum, and the row's 3 decimals.
  EXPECT_NEAR(std::atof(f[4].c_str()), vmax / 1000.0, 5e-4 + 5e-7 * 3.6 * static_cast<double>(at + 1)) << row;
  EXPECT_EQ(f[11], dates_[at]) << row;
  EXPECT_NEAR(std::atof(f[5].c_str()), inmax, 5e-4) << row;
  EXPECT_NEAR(std::atof(f[6].c_str()), qmax, 5e-4) << row;
}

}  // namespace
