// The run-control key Language chooses the wording of the numbered messages
// that a whole job writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

// Runs the program without arguments in `cwd`; returns its exit code.
int run_quelix_in(const fs::path& cwd) {
  const std::string out_file = (cwd / "console.out").string();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(127);
    const int fd = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) _exit(127);
    dup2(fd, 1);
    dup2(fd, 2);
    std::string bin = QX_QUELIX_BIN;
    std::vector<char*> argv{bin.data(), nullptr};
    execv(bin.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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
