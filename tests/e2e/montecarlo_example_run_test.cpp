// The shipped Monte-Carlo job examples/montecarlo/: the example's network
// over eleven runs of twelve monthly steps from October 2000. The loop's
// input element gives the reservoir's supply cycle (cycle 5 of Demo.JGG) in
// run r the example's monthly shares times 0.5 + 0.1 r; its output elements
// record the supply (T001's second outflow, to P001) and T001's content.
// The supply is 0.02 m3/s times the cycle's share while the reservoir holds
// more than 0.1 % of its capacity (its release table gives the full value
// above that), so run r's supply in month m is 0.02 s(m) (0.5 + 0.1 r).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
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

constexpr int kMcxRuns = 11;
// The supply cycle's shares from October to September.
constexpr double kMcxShare[12] = {0.5, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.5, 1.0, 1.0, 1.0, 1.5};
constexpr double kMcxSupply = 0.02;  // [m3/s]

double mcx_supply(int run, int month) { return kMcxSupply * kMcxShare[month] * (0.5 + 0.1 * run); }

std::string mcx_fixed(double v, int w, int d) {
  char b[64];
  std::snprintf(b, sizeof b, "%*.*f", w, d, v);
  return b;
}

// The numbers of the lines of a text after the first `skip` lines, per line.
std::vector<std::vector<double>> mcx_rows(const std::vector<std::string>& lines, size_t skip) {
  std::vector<std::vector<double>> out;
  for (size_t i = skip; i < lines.size(); ++i) {
    std::istringstream in(lines[i]);
    std::vector<double> v;
    for (double x; in >> x;) v.push_back(x);
    out.push_back(v);
  }
  return out;
}

class ShippedMonteCarlo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    proj_ = dir_->path() / "montecarlo";
    fs::copy(fs::path(QX_SOURCE_DIR) / "examples" / "montecarlo", proj_, fs::copy_options::recursive);
    job_ = qx::test::run_quelix_process(proj_);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::vector<std::string> file(const std::string& name) {
    return lines_of(TempDir::read((proj_ / name).string()));
  }
  static TempDir* dir_;
  static fs::path proj_;
  static qx::test::QuelixJob job_;
};
TempDir* ShippedMonteCarlo::dir_ = nullptr;
fs::path ShippedMonteCarlo::proj_;
qx::test::QuelixJob ShippedMonteCarlo::job_;

// A line per run of the supply, as the hand calculation above gives it, in
// every month: the reservoir never falls to 0.1 % of its 400 thousand m3.
TEST_F(ShippedMonteCarlo, EveryRunSuppliesItsShareOfTheDemand) {
  ASSERT_EQ(job_.exit_code, 0) << job_.out;
  const std::vector<std::string> supply = file("T001_2AB.txt");
  ASSERT_EQ(supply.size(), 2u + kMcxRuns);
  EXPECT_EQ(supply[0].substr(0, 10), "*T001_2AB ");
  EXPECT_EQ(supply[1], "Startmonat:    10");
  const std::vector<std::vector<double>> content = mcx_rows(file("T001_VOL.txt"), 2);
  ASSERT_EQ(content.size(), static_cast<size_t>(kMcxRuns));
  for (int r = 1; r <= kMcxRuns; ++r) {
    std::string want = " " + mcx_fixed(r, 5, 0);
    for (int m = 0; m < 12; ++m) want += " " + mcx_fixed(mcx_supply(r, m), 15, 5);
    EXPECT_EQ(supply[static_cast<size_t>(r + 1)], want) << r;
    const std::vector<double>& c = content[static_cast<size_t>(r - 1)];
    ASSERT_EQ(c.size(), 13u);
    for (int m = 0; m < 12; ++m) EXPECT_GT(c[static_cast<size_t>(m + 1)], 0.4) << r << " " << m;
  }
}

// Every run takes the same inflow, so in October, before any spill, run r + 1
// ends with 0.02 * 0.5 * 0.1 m3/s more supplied over 31 days:
// 0.001 * 31 * 86400 / 1000 = 2.6784 thousand m3 less. The evaporation from
// the smaller surface may differ by at most 62 mm on 0.084 ha (the curve's
// 5 ha per 160 thousand m3 over 2.68), 0.052 thousand m3.
TEST_F(ShippedMonteCarlo, MoreSupplyLeavesLessInTheReservoir) {
  ASSERT_EQ(job_.exit_code, 0);
  const std::vector<std::vector<double>> content = mcx_rows(file("T001_VOL.txt"), 2);
  ASSERT_EQ(content.size(), static_cast<size_t>(kMcxRuns));
  for (size_t r = 1; r < content.size(); ++r) {
    ASSERT_EQ(content[r].size(), 13u);
    EXPECT_NEAR(content[r - 1][1] - content[r][1], 2.6784, 0.055) << r;
  }
}

// The statistics of the supply after the last run: the eleven levels i/12
// hold run i's values (they ascend with the run), and the moments of month m
// are 0.02 s(m) times the mean 1.1 and the standard deviation
// 0.1 sqrt(11) of 0.6, 0.7, ..., 1.6 (sum of (i - 6)^2 over 1..11 is 110,
// over 10).
TEST_F(ShippedMonteCarlo, TheStatisticsFollowTheDemand) {
  ASSERT_EQ(job_.exit_code, 0);
  const std::vector<std::string> sta = file("T001_2AB.sta");
  for (int i = 1; i <= kMcxRuns; ++i) {
    std::string l = " " + mcx_fixed(i / 12.0, 5, 2);
    for (int m = 0; m < 12; ++m) l += " " + mcx_fixed(mcx_supply(i, m), 15, 3);
    EXPECT_NE(std::find(sta.begin(), sta.end(), l), sta.end()) << l;
  }
  const auto at = std::find(sta.begin(), sta.end(), " Momente:");
  ASSERT_NE(at, sta.end());
  const std::vector<std::vector<double>> moments = mcx_rows({at + 2, sta.end()}, 0);
  ASSERT_GE(moments.size(), 2u);
  for (size_t m = 0; m < 12; ++m) {
    ASSERT_EQ(moments[0].size(), 13u);
    ASSERT_EQ(moments[1].size(), 13u);
    EXPECT_NEAR(moments[0][m + 1], kMcxSupply * kMcxShare[m] * 1.1, 0.0005) << m;
    EXPECT_NEAR(moments[1][m + 1], kMcxSupply * kMcxShare[m] * 0.1 * std::sqrt(11.0), 0.0005) << m;
  }
  const std::vector<std::string> log = file("loop.log");
  ASSERT_EQ(log.size(), 3u + kMcxRuns);
  for (int r = 1; r <= kMcxRuns; ++r) EXPECT_EQ(log[static_cast<size_t>(r + 2)], mcx_fixed(r, 10, 0));
}

}  // namespace
