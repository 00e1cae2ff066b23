// Whole jobs with balance flags and objectives on the minimal network
// (P001 and P002 drain into P003, P003 into the outlet ZPG1).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_paths.h"
#include "support/message_numbers.h"
#include "support/network_lines.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

class BalancesRun : public ::testing::Test {
 protected:
  void SetUp() override {
    proj_ = dir_.path() / "proj";
    fs::create_directories(proj_);
    std::string all = TempDir::read((fs::path(QX_TEST_DIR) / "minimal" / "Demo.ALL").string());
    all.replace(all.find("Blz=0"), 5, "Blz=1");
    std::ofstream((proj_ / "Demo.ALL").string(), std::ios::binary) << all;
    std::string net;
    for (int i = 1; i <= 7; ++i) net += "* Flow network header line " + std::to_string(i) + "\r\n";
    net += qx::test::sys_line({.key = "P001", .out1 = "P003", .name = "Spring", .bil = 'J'}) + "\r\n";
    net += qx::test::sys_line({.key = "P002", .out1 = "P003", .name = "Brook"}) + "\r\n";
    net += qx::test::sys_line({.key = "P003", .out1 = "ZPG1", .name = "Junction", .bil = 'J'}) + "\r\n";
    net += qx::test::sys_line({.key = "ZPG1", .name = "Outlet"}) + "\r\n";
    std::ofstream((proj_ / "Demo.SYS").string(), std::ios::binary) << net;
    dir_.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj_.string() + "\r\nSystem=Demo\r\n");
  }
  std::string file(const std::string& name) const { return TempDir::read((proj_ / name).string()); }
  std::vector<std::string> lines(const std::string& name) const {
    std::vector<std::string> out;
    std::istringstream in(file(name));
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  TempDir dir_;
  fs::path proj_;
};

// The balanced elements P001 and P003 get their inflow row and the row of
// their connected outlet 1; nothing flows in this network, so every sum and
// mean is 0; without objectives there are no target rows.
TEST_F(BalancesRun, FlaggedElementsGetTheirBalanceRows) {
  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir_.path());
  ASSERT_EQ(job.exit_code, 0) << job.out;
  EXPECT_NE(job.out.find("Balances .........: Demo.BLZ"), std::string::npos) << job.out;
  std::vector<std::string> flows, targets;
  for (const std::string& l : lines("Demo.BLZ")) {
    const bool inflow_row = l.rfind("+| P00", 0) == 0 && l.find(" 1ZU     |") != std::string::npos;
    if ((inflow_row || l.rfind("+|      1QAB", 0) == 0) && l.size() >= 42) flows.push_back(l.substr(0, 42));
    if (l.find("UNTER") != std::string::npos || l.find("UEBER") != std::string::npos) targets.push_back(l);
  }
  const std::vector<std::string> want = {
      "+| P001 1ZU     |            0.0|   0.000|", "+|      1QAB    |            0.0|   0.000|",
      "+| P003 1ZU     |            0.0|   0.000|", "+|      1QAB    |            0.0|   0.000|"};
  EXPECT_EQ(flows, want);
  EXPECT_TRUE(targets.empty());
}

// An objective on an element whose key letter names no objective kind is
// refused (error 2102) and the job ends with an error before any run.
TEST_F(BalancesRun, ObjectiveOnAnElementWithoutKindLetterEndsTheJob) {
  std::string rec(116, ' ');
  rec.replace(3, 4, "P003");
  rec[8] = 'J';
  rec.replace(12, 3, "1ZU");
  rec.replace(17, 4, "   1");
  rec.replace(22, 8, "    10.0");
  rec.replace(60, 4, "   2");
  rec.replace(65, 8, "   100.0");
  for (size_t col : {43, 47, 51, 86, 90, 94}) rec.replace(col, 3, "  1");
  rec.replace(51, 8, "       1");
  rec.replace(94, 8, "       1");
  std::ofstream((proj_ / "Demo.ZIE").string(), std::ios::binary) << "[SETTINGS]\r\nVERSION=1.1\r\n"
                                                                 << rec << "\r\n";
  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir_.path());
  EXPECT_EQ(job.exit_code, 1) << job.out;
  const std::vector<int> errors = qx::test::message_numbers((proj_ / "Demo.err").string());
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.front(), 2102);
  EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End with Error\n");
  EXPECT_FALSE(fs::exists(proj_ / "Demo.ZFK"));
}

}  // namespace
