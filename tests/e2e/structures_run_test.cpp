// Whole jobs with a structures file <System>.HYA beside the minimal
// project: a valid file passes the set-up, faulty ones end the job with
// stop code 1 and their messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/cp1252.h"
#include "support/message_numbers.h"
#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

class StructuresRun : public ::testing::Test {
 protected:
  void SetUp() override {
    proj_ = qx::test::copy_minimal_project(dir_);
    run_file("");
    fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir_.path() / "OrvelDomain.ini");
  }
  void run_file(const std::string& language) {
    qx::test::write_run_file(dir_, proj_, language);
  }
  void hya_fixture(const std::string& name) {
    fs::copy_file(fs::path(QX_TEST_DIR) / "structures" / name, proj_ / "Demo.HYA");
  }
  void hya_lines(const std::vector<std::string>& lines) {
    std::string t;
    for (const std::string& l : lines) t += l + "\r\n";
    std::ofstream((proj_ / "Demo.HYA").string(), std::ios::binary) << t;
  }
  std::string file(const std::string& name) const { return TempDir::read((proj_ / name).string()); }
  std::vector<int> errors() const { return qx::test::message_numbers((proj_ / "Demo.err").string()); }
  // The log entry of the set-up step that failed ends the log's ERROR lines.
  bool log_has_error(const std::string& text) const {
    const std::string log = file("Demo.log");
    const size_t p = log.rfind(text);
    if (p == std::string::npos) return false;
    const size_t start = log.rfind('\n', p);
    return log.substr(start, p - start).find("ERROR") != std::string::npos;
  }
  TempDir dir_;
  fs::path proj_;
};

// A weir, a pipe outlet of two sections and a power plant of two curve
// points, none with a downstream control: three warnings, and the run ends.
TEST_F(StructuresRun, ValidFilePassesTheSetUp) {
  hya_fixture("valid.HYA");
  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir_.path());
  EXPECT_EQ(job.exit_code, 0) << job.out;
  EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End\n");
  const std::vector<int> w = qx::test::message_numbers((proj_ / "Demo.wrn").string());
  EXPECT_EQ(std::count(w.begin(), w.end(), 3200), 3);
  EXPECT_FALSE(fs::exists(proj_ / "Demo.err"));
  EXPECT_EQ(job.out.find("Hydraulic structures (.HYA) is not available"), std::string::npos);
}

// The second weir's coefficient 1.01: message 3207 with its id, in the
// run's language (German unless English is asked for).
TEST_F(StructuresRun, FaultyWeirEndsTheJobWithItsMessage) {
  const struct {
    const char* language;
    std::string first, second;
  } cases[] = {
      {"", " 3207 Beim Hydraulik-Element ..................        7",
       qx::utf8_to_cp1252("      ist der Überfallbeiwert falsch!")},
      {"en", " 3207 The hydraulic-element ...................        7",
       "      contains an invalid weir/crest coefficient!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    fs::remove(proj_ / "Demo.HYA");
    fs::remove(proj_ / "Demo.err");
    run_file(c.language);
    hya_fixture("faulty_weir.HYA");
    const qx::test::QuelixJob job = qx::test::run_quelix_process(dir_.path());
    EXPECT_EQ(job.exit_code, 1) << job.out;
    EXPECT_EQ(file("Demo.err"), c.first + "\n" + c.second + "\n");
    EXPECT_TRUE(log_has_error("Hydraulic objects"));
    EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End with Error\n");
  }
}

// A structure of kind 4: error 3200 with its id.
TEST_F(StructuresRun, UnknownKindIsReportedWithItsId) {
  run_file("en");
  hya_lines({"     1      0     1     1   100.0  10.0  0.6", "     9      0     4"});
  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir_.path());
  EXPECT_EQ(job.exit_code, 1) << job.out;
  EXPECT_EQ(file("Demo.err"),
            " 3200 The hydraulic-element ...................        9\n"
            "      is missing the option parameter (1 to 3)!\n");
}

// A structure line that cannot be read, and a downstream control that the
// system does not have, end the set-up with a log error.
TEST_F(StructuresRun, UnreadableLineAndMissingControlEndTheSetUp) {
  hya_lines({"* weirs", "     1      0     1     1   100.0  1x.0  0.6"});
  qx::test::QuelixJob job = qx::test::run_quelix_process(dir_.path());
  EXPECT_EQ(job.exit_code, 1) << job.out;
  EXPECT_TRUE(log_has_error("Demo.HYA: line 2 cannot be read as a hydraulic structure"));
  EXPECT_TRUE(log_has_error("Hydraulic objects"));

  hya_lines({"     1      5     1     1   100.0  10.0  0.6"});
  job = qx::test::run_quelix_process(dir_.path());
  EXPECT_EQ(job.exit_code, 1) << job.out;
  EXPECT_TRUE(log_has_error("Demo.HYA: the downstream control 5 of hydraulic structure 1 is no control of the system"));
  EXPECT_TRUE(log_has_error("Control clusters,Balance,Objectives"));
}

}  // namespace
