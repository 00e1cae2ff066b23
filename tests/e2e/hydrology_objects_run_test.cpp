// Whole jobs whose system has catchments and hydrological objects.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/test_paths.h"
#include "support/network_lines.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

// Runs the program in `cwd`; its exit code.
int run_quelix(const fs::path& cwd) { return qx::test::run_quelix_process(cwd).exit_code; }

// One catchment whose .HYO holds one Blaney-Criddle record at latitude 95:
// the reader refuses the record and the set-up ends before any run.
TEST(QuelixHydrology, EvapotranspirationObjectOutsideTheLatitudesEndsTheJob) {
  TempDir dir;
  const fs::path proj = dir.path() / "proj";
  fs::create_directories(proj);
  fs::copy_file(fs::path(QX_TEST_DIR) / "minimal" / "Demo.ALL", proj / "Demo.ALL");
  std::string net;
  for (int i = 1; i <= 7; ++i) net += "* Flow network header line " + std::to_string(i) + "\r\n";
  net += qx::test::sys_line({.key = "A1", .out1 = "ZPG1", .name = "Catchment"}) + "\r\n";
  net += qx::test::sys_line({.key = "ZPG1", .name = "Outlet"}) + "\r\n";
  std::ofstream((proj / "Demo.SYS").string(), std::ios::binary) << net;
  std::ofstream((proj / "Demo.EZG").string(), std::ios::binary) << "\r\n";
  // Columns: number 4-6, mode 10-12, latitude 15-21, then three quantities.
  std::ofstream((proj / "Demo.HYO").string(), std::ios::binary)
      << "[SETTINGS]\r\nVERSION=1.0\r\n[ETP]\r\n"
         "     1     4    95.00     1   1.0   0   0   0     0     1   1.0   0   0   0     0     1   1.0   0   0"
         "   0     0  Station\r\n";
  dir.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj.string() + "\r\nSystem=Demo\r\n");

  EXPECT_EQ(run_quelix(dir.path()), 1) << TempDir::read((dir.path() / "console.out").string());
  const std::string err = TempDir::read((proj / "Demo.err").string());
  EXPECT_EQ(err.substr(0, 6), " 8101 ") << err;
  EXPECT_NE(err.find("Breitengrad"), std::string::npos) << err;
  EXPECT_NE(err.find("   1"), std::string::npos) << err;
  EXPECT_EQ(TempDir::read((proj / "Demo.SIMEND").string()), "Simulation-End with Error\n");
}

}  // namespace
