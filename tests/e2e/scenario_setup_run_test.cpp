// Whole jobs of a scenario system: the scenario file is read in the set-up,
// and its faults end the job with their messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/project_copy.h"
#include "support/message_numbers.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

// A scenario line: number, element key, state key, option, wave type,
// referenced object and input file in their columns.
std::string scenario_line(int number, const std::string& key, const std::string& state, int option, int ref,
                          const std::string& file) {
  std::string l(195, ' ');
  const auto put = [&l](size_t col, const std::string& v) { l.replace(col - 1, v.size(), v); };
  const std::string n = std::to_string(number);
  put(7 - n.size(), n);
  put(8, key);
  put(17, state);
  put(23, std::to_string(option));
  put(28, "1");  // wave type 1
  put(30, "1");
  const std::string r = std::to_string(ref);
  put(88 - r.size(), r);
  put(116, file);
  return l;
}

class ScenarioSetupRun : public ::testing::Test {
 protected:
  void SetUp() override {
    proj_ = qx::test::copy_minimal_project(dir_);
    qx::test::write_run_file(dir_, proj_, "en");
    fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir_.path() / "OrvelDomain.ini");
  }
  void scenario_file(const std::vector<std::string>& lines) {
    std::string t;
    for (const std::string& l : lines) t += l + "\r\n";
    qx::test::write_text_file(proj_ / "Demo.SCE", t);
  }
  std::string file(const std::string& name) const { return TempDir::read((proj_ / name).string()); }
  TempDir dir_;
  fs::path proj_;
};

TEST_F(ScenarioSetupRun, FaultsOfTheScenarioFileEndTheJobInItsStep) {
  const std::string volume = dir_.write("vol.txt", "*SCEVOL\r\n*A\r\n1 250.0\r\n");
  scenario_file({
      "SCESTART=1",
      "SCELAST=2",
      scenario_line(1, "P001", "1AB", 1, 1, ""),                                     // references itself
      scenario_line(2, "P002", "1AB", 3, 0, (dir_.path() / "missing.txt").string()),  // no such file
      scenario_line(3, "X999", "VOL", 3, 0, volume),                                 // no such element
  });
  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir_.path());
  EXPECT_EQ(job.exit_code, 1) << job.out;
  const std::vector<int> errors = qx::test::message_numbers((proj_ / "Demo.err").string());
  EXPECT_EQ(errors, (std::vector<int>{3109, 3101, 3104})) << file("Demo.err");
  EXPECT_NE(file("Demo.log").find("ERROR;Szenarien\n"), std::string::npos) << file("Demo.log");
  EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End with Error\n");
}

// A sound scenario file whose system has no element flagged for results or
// balances cannot start its result file: the set-up fails and says why.
TEST_F(ScenarioSetupRun, ASeriesWithoutResultElementsFailsAndSaysWhy) {
  const std::string wave = dir_.write("wave.txt", "*SCE1ZU\r\n       1 10 2 3 4 5 6\r\n       2 12 2 3 4 5 6\r\n");
  qx::test::write_text_file(proj_ / "Demo.SCO", "an old result\n");
  scenario_file({"SCELIST=", "2", "999999", scenario_line(1, "P001", "1AB", 3, 0, wave)});
  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir_.path());
  const std::string log = file("Demo.log");
  EXPECT_EQ(job.exit_code, 1) << job.out << log;
  EXPECT_FALSE(fs::exists(proj_ / "Demo.err")) << file("Demo.err");
  EXPECT_EQ(log.find("ERROR;Szenarien"), std::string::npos) << log;
  EXPECT_NE(log.find("Demo.SCO has no column: no element is flagged for results or balances\n"), std::string::npos)
      << log;
  EXPECT_EQ(file("Demo.SCO").find("an old result"), std::string::npos);
}

}  // namespace
