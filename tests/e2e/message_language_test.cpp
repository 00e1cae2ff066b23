// The run-control key Language chooses the wording of the numbered messages
// that a whole job writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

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

}  // namespace
