// The run-control key Language chooses the wording of the numbered messages
// that a whole job writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/project_copy.h"
#include "support/test_paths.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

// Runs the program without arguments in `cwd`; returns its exit code.
int run_quelix_in(const fs::path& cwd) { return qx::test::run_quelix_process(cwd).exit_code; }

TEST(MessageLanguage, MissingFlowNetworkIsReportedInTheChosenLanguage) {
  struct Case {
    const char* language;
    const char* expected;
  };
  const Case cases[] = {
      {"de", "   11 Die Datei (*..SYS) fehlt!\n"},
      {"en", "   11 File (*..SYS) is missing!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    TempDir dir;
    const fs::path proj = dir.path() / "proj";
    fs::create_directories(proj);
    for (const auto& f : fs::directory_iterator(fs::path(QX_TEST_DIR) / "minimal"))
      if (f.path().filename() != "Demo.SYS") fs::copy_file(f.path(), proj / f.path().filename());
    dir.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj.string() + "\r\nSystem=Demo\r\nLanguage=" +
                                c.language + "\r\n");
    EXPECT_EQ(run_quelix_in(dir.path()), 1);
    EXPECT_EQ(TempDir::read((proj / "Demo.err").string()), c.expected);
  }
}

// The warnings of the simulation environment (Expo below 0: 9; ErrGauge
// outside 0 to 1000 %: 8) and of a reservoir's storage curve whose first
// content and area are not 0 (2228 and 2221, each set to 0) reach the
// warning file in either language.
TEST(MessageLanguage, EnvironmentAndStorageCurveWarningsReachTheWarningFile) {
  struct Case {
    const char* language;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"en",
       {"    8 In the simulation properties ...........  ALL\n"
        "      is the value of the keyword ............  ErrGauge\n"
        "      outside 0 to 1000 %! A negative value was set to 0.\n",
        "    9 In the simulation properties ...........  ALL\n"
        "      is the value of the keyword ............  Expo\n"
        "      negative!\n",
        " 2228 At element .............................  T001\n"
        "      with the values in function ............  Volume \n"
        "      is the first entry not zero! Must be 0!\n",
        " 2221 At element .............................  T001\n"
        "      with the values in function ............  Surface\n"
        "      is the first entry not zero! Must be 0!\n"}},
      {"de",
       {"    9 In der Datei zu den allg. Angaben .....*  ALL\n",
        "      negativ!\n",
        " 2228 Beim Element ...........................  T001\n"
        "      ist bei den Werten der Funktion ........  Volume \n"
        "      der erste Eintrag nicht Null! Er muss 0 sein!\n",
        " 2221 Beim Element ...........................  T001\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    TempDir dir;
    const fs::path proj = qx::test::copy_demo_project(dir);
    std::string all = TempDir::read((proj / "Demo.ALL").string());
    qx::test::replace_first(all, "SimEnd=01.10.2001 00:00", "SimEnd=02.10.2000 00:00");
    qx::test::replace_first(all, "[CALC]\r\n", "[CALC]\r\nExpo=-1\r\nErrGauge=-5\r\n");
    qx::test::write_text_file(proj / "Demo.ALL", all);
    std::string tal = TempDir::read((proj / "Demo.TAL").string());
    qx::test::replace_first(tal, "300.0       0.00      0.0", "300.0       0.01      1.0");
    qx::test::write_text_file(proj / "Demo.TAL", tal);
    qx::test::write_text_file(proj / "QUELIX.RUN",
                              std::string("[QUELIX]\r\nPath=.\\\r\nSystem=Demo\r\nLanguage=") + c.language + "\r\n");
    const qx::test::QuelixJob job = qx::test::run_quelix_process(proj);
    EXPECT_EQ(job.exit_code, 0) << job.out;
    const std::string wrn = TempDir::read((proj / "Demo.wrn").string());
    for (const std::string& e : c.expected) EXPECT_NE(wrn.find(e), std::string::npos) << e << "in\n" << wrn;
  }
}

}  // namespace
