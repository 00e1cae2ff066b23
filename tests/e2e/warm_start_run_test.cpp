// Whole jobs that save the system's states at two dates and start later jobs
// from a saved state.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_paths.h"
#include "support/message_numbers.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

using qx::test::lines_of;

class WarmStart : public ::testing::Test {
 protected:
  void SetUp() override {
    proj_ = dir_.path() / "proj";
    fs::create_directories(proj_);
    for (const auto& f : fs::directory_iterator(fs::path(QX_TEST_DIR) / "minimal"))
      fs::copy_file(f.path(), proj_ / f.path().filename());
    dir_.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj_.string() + "\r\nSystem=Demo\r\n");
    fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir_.path() / "OrvelDomain.ini");
    // Daily steps from 30.09.2001 to 02.10.2002.
    std::string all = file("Demo.ALL");
    replace(all, "SimStart=01.01.2001 00:00", "SimStart=30.09.2001 00:00");
    replace(all, "SimEnd=02.01.2001 00:00", "SimEnd=02.10.2002 00:00");
    replace(all, "TimeStep_min=60", "TimeStep_min=1440");
    std::ofstream((proj_ / "Demo.ALL").string(), std::ios::binary) << all;
    // The state files are named relative to the job's working folder.
    fs::create_directories(dir_.path() / "States");
  }
  static void replace(std::string& text, const std::string& what, const std::string& by) {
    const size_t p = text.find(what);
    ASSERT_NE(p, std::string::npos) << what;
    text.replace(p, what.size(), by);
  }
  std::string file(const std::string& name) const { return TempDir::read((proj_ / name).string()); }
  qx::test::QuelixJob run(const std::string& abz) {
    std::ofstream((proj_ / "Demo.abz").string(), std::ios::binary) << abz;
    fs::remove(proj_ / "Demo.err");
    return qx::test::run_quelix_process(dir_.path());
  }
  TempDir dir_;
  fs::path proj_;
};

TEST_F(WarmStart, SavesAtTheStateDatesAndStartsFromASavedState) {
  const qx::test::QuelixJob job = run(
      "[SETTINGS]\r\nName=Warm start autumn\r\nOption=1\r\nFilenameWrite=States\\Base\r\n"
      "[WRITE]\r\nNDate=2\r\n01.10.2001 00:00\r\n01.10.2002 00:00\r\n");
  ASSERT_EQ(job.exit_code, 0) << job.out << file("Demo.err");
  for (const char* date : {"01.10.2001", "01.10.2002"}) {
    const std::string name = std::string("Base.") + std::string(date).substr(6, 4) +
                             std::string(date).substr(3, 2) + std::string(date).substr(0, 2);
    const std::vector<std::string> lines = lines_of(TempDir::read((dir_.path() / "States" / name).string()));
    ASSERT_GE(lines.size(), 16u) << name;
    EXPECT_EQ(lines[0].substr(0, 5), "*ABZ ");
    EXPECT_EQ(lines[0].size(), 21u) << lines[0];
    const std::vector<std::string> header = {"*States\\Base", "[SETTINGS]", "Version=1.2",
                                             std::string("DATE=") + date + " 00:00", "[MODULES]",
                                             "Count=         7", "BEK=1.0", "EIN=1.1", "EZG=1.7", "TAL=1.6",
                                             "TRS=2.0", "URB=2.1", "VER=1.0", "[SYSTEM]", "Start=         1"};
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 16), header) << name;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path() / "States"), fs::directory_iterator()), 2);

  const std::string read = "[SETTINGS]\r\nOption=2\r\nFilenameRead=States\\Base.20011001\r\n";
  const qx::test::QuelixJob warm = run(read);
  EXPECT_EQ(warm.exit_code, 0) << warm.out << file("Demo.err");
  const std::string log = file("Demo.log");
  EXPECT_NE(log.find("Reading Systemstate:"), std::string::npos) << log;
  EXPECT_NE(log.find("Systemstate file: States\\Base.20011001"), std::string::npos) << log;

  // A file of another version, and no file at all.
  const fs::path saved = dir_.path() / "States" / "Base.20011001";
  std::string text = TempDir::read(saved.string());
  replace(text, "Version=1.2", "Version=1.3");
  std::ofstream(saved.string(), std::ios::binary) << text;
  const qx::test::QuelixJob other = run(read);
  EXPECT_EQ(other.exit_code, 1) << other.out;
  EXPECT_EQ(qx::test::message_numbers((proj_ / "Demo.err").string()), std::vector<int>{9006});
  fs::remove(saved);
  const qx::test::QuelixJob missing = run(read);
  EXPECT_EQ(missing.exit_code, 1) << missing.out;
  EXPECT_EQ(qx::test::message_numbers((proj_ / "Demo.err").string()), std::vector<int>{57});
  EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End with Error\n");
}

// A state date that is no date (31 September) is refused with message 55,
// and the log names the definition file, the line and the text.
TEST_F(WarmStart, AStateDateThatIsNoDateIsNamedWithItsLine) {
  const qx::test::QuelixJob job =
      run("[SETTINGS]\r\nOption=1\r\nFilenameWrite=States\\Base\r\n[WRITE]\r\nNDate=2\r\n01.10.2001 00:00\r\n"
          "31.09.2001 00:00\r\n");
  EXPECT_EQ(job.exit_code, 1) << job.out;
  EXPECT_EQ(qx::test::message_numbers((proj_ / "Demo.err").string()), std::vector<int>{55});
  const std::string log = file("Demo.log");
  EXPECT_NE(log.find("Demo.abz: line 7: the state date \"31.09.2001 00:00\" (NDate date 2) cannot be read"),
            std::string::npos)
      << log;
}

// A state that cannot be saved fails the job instead of being lost.
TEST_F(WarmStart, StateThatCannotBeSavedFailsTheJob) {
  const qx::test::QuelixJob job =
      run("[SETTINGS]\r\nOption=1\r\nFilenameWrite=NoFolder\\Base\r\n[WRITE]\r\nNDate=1\r\n01.10.2001 00:00\r\n");
  EXPECT_EQ(job.exit_code, 1) << job.out;
  EXPECT_EQ(qx::test::message_numbers((proj_ / "Demo.err").string()), std::vector<int>{9000});
  EXPECT_NE(file("Demo.log").find("Writing Systemstate: NoFolder\\Base.20011001"), std::string::npos);
  EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End with Error\n");
}

}  // namespace
