// A whole job on a project with a reservoir: its file of every record
// kind, release sequences and function tables. Its dependent release is not
// settled by this program, so the set-up stops at the reservoir naming the
// capability, and the job ends with an error and no message of a faulty
// input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "elements/reservoir/reservoir_fixture.h"
#include "support/message_numbers.h"
#include "support/network_lines.h"
#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

// One fixed-column statement line of the function file.
std::string reservoir_fkt_line(std::string_view kensys, std::string_view fktkng, std::string_view x,
                               std::string_view y) {
  std::string l(85, ' ');
  l.replace(3, kensys.size(), kensys);
  l.replace(32, fktkng.size(), fktkng);
  if (!fktkng.empty()) {
    l.replace(38, 1, "3");
    l.replace(74, 11, " 1. 1 00:00");
  }
  l.replace(59 - x.size(), x.size(), x);
  l.replace(68 - y.size(), y.size(), y);
  return l + "\r\n";
}

class ReservoirRun : public ::testing::Test {
 protected:
  void SetUp() override {
    proj_ = qx::test::copy_minimal_project(dir_);
    qx::test::write_run_file(dir_, proj_, "en");
    put("Demo.SYS", qx::test::sys_file({{.key = "P001", .out1 = "P003", .name = "Spring"},
                                        {.key = "P002", .out1 = "P003", .name = "Brook"},
                                        {.key = "P003", .out1 = "T001", .name = "Junction"},
                                        {.key = "T001", .out1 = "ZPG1", .name = "Lake"},
                                        {.key = "ZPG1", .name = "Outlet"}}));
  }
  void put(const std::string& name, const std::string& text) const {
    qx::test::write_text_file(proj_ / name, text);
  }
  std::string file(const std::string& name) const { return TempDir::read((proj_ / name).string()); }

  TempDir dir_;
  fs::path proj_;
};

// The reservoir with a dependent release is read and set up: no capability
// is refused for it.
TEST_F(ReservoirRun, ProjectWithADependentReleaseIsNotRefused) {
  using namespace qx::test;
  put("Demo.TAL", tal_every_record_file());
  put("Demo.QAB", qab_every_record_file());
  put("Demo.FKT", reservoir_fkt_line("T001", "GAA", "0", "0") + reservoir_fkt_line("", "", "1", "2") +
                      reservoir_fkt_line("T001", "QAA", "0", "0") + reservoir_fkt_line("", "", "1", "1") +
                      reservoir_fkt_line("T001", "QAB", "0", "0") + reservoir_fkt_line("", "", "1", "1"));
  const QuelixJob job = run_quelix_process(dir_.path());
  EXPECT_EQ(file("Demo.log").find("is not available"), std::string::npos) << job.out << file("Demo.log");
}

}  // namespace
