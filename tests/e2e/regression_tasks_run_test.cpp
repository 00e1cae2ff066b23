// A whole job whose post-processing runs a task file with a REGRESSION job
// over two input elements, each an X and a Y series.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

constexpr int32_t kUnit = 41;

// Daily from 2001-01-01 00:00.
void write_daily(const std::string& path, const std::vector<float>& v) {
  std::vector<double> d;
  const double t0 = qx::DATE_JOIN(2001, 1, 1, 0, 0);
  for (size_t i = 0; i < v.size(); ++i) d.push_back(t0 + 24.0 * static_cast<double>(i));
  ASSERT_EQ(qx::BIN_WRITESERIES(kUnit, path, false, static_cast<int32_t>(v.size()), d, v),
            static_cast<int32_t>(v.size()));
  qx::FILE_CLOSE(kUnit);
}

std::vector<std::string> regression_file_lines(const std::string& path) {
  std::vector<std::string> r;
  std::ifstream in(path, std::ios::binary);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    r.push_back(l);
  }
  return r;
}

TEST(RegressionTasksRun, TwoElementsGiveTheirLines) {
  TempDir dir;
  const fs::path proj = qx::test::copy_minimal_project(dir);
  for (const auto& f : fs::directory_iterator(fs::path(QX_TEST_DIR) / "regression_tasks")) {
    std::string t = TempDir::read(f.path().string());
    for (size_t p = t.find("@DIR@"); p != std::string::npos; p = t.find("@DIR@", p)) t.replace(p, 5, proj.string());
    std::ofstream((proj / f.path().filename()).string(), std::ios::binary) << t;
  }
  // Element 1 on y = 2x + 1, element 2 on y = 3x - 2.
  write_daily((proj / "x1.bin").string(), {1, 2, 3, 4});
  write_daily((proj / "y1.bin").string(), {3, 5, 7, 9});
  write_daily((proj / "x2.bin").string(), {1, 2, 3});
  write_daily((proj / "y2.bin").string(), {1, 4, 7});
  dir.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj.string() + "\r\nSystem=Demo\r\nPostProcessing=1\r\n");
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir.path() / "OrvelDomain.ini");

  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir.path());
  EXPECT_EQ(job.exit_code, 0) << job.out;
  EXPECT_EQ(job.out.find("<ERROR>"), std::string::npos) << job.out;

  auto f15 = [](const std::string& v) { return std::string(15 - v.size(), ' ') + v; };
  struct Element {
    std::string file, intercept, slope;
    std::vector<std::string> pairs;
  };
  const Element elements[] = {
      {"r1.txt", "1.000", "2.000",
       {" 01.01.2001 00:00        1.000        3.000", " 02.01.2001 00:00        2.000        5.000",
        " 03.01.2001 00:00        3.000        7.000", " 04.01.2001 00:00        4.000        9.000"}},
      {"r2.txt", "-2.000", "3.000",
       {" 01.01.2001 00:00        1.000        1.000", " 02.01.2001 00:00        2.000        4.000",
        " 03.01.2001 00:00        3.000        7.000"}},
  };
  for (const Element& e : elements) {
    const std::vector<std::string> r = regression_file_lines((proj / e.file).string());
    auto start = std::find_if(r.begin(), r.end(), [](const std::string& l) { return l.rfind("Start=", 0) == 0; });
    ASSERT_NE(start, r.end()) << e.file << "\n" << TempDir::read(dir.file("tasksrv.Reg.tsk.log"));
    EXPECT_NE(std::find(r.begin(), r.end(), "Job=REGRESSION"), r.end());
    std::vector<std::string> body(start + 1, r.end());
    std::vector<std::string> expected = {
        " Funktion\tX-von\tX-bis\tAchsenAb\tSteigung\tKorrelation\t",
        " " + f15("Linear") + "\t" + f15("-100.000") + "\t" + f15("100.000") + "\t" + f15(e.intercept) + "\t" +
            f15(e.slope) + "\t" + f15("1.000"),
        "", "[Input]"};
    expected.insert(expected.end(), e.pairs.begin(), e.pairs.end());
    EXPECT_EQ(body, expected) << e.file;
  }
}

}  // namespace
