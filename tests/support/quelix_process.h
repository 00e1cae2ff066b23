// Runs the real program in a fresh process in a given folder, with its
// console output (stdout and stderr together) in console.out there.
#pragma once
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_paths.h"
#include "support/temp_dir.h"

namespace qx::test {

struct QuelixJob {
  int exit_code = -1;
  std::string out;  // the console output
};

// With `file_size_limit` (bytes, 0 for none) no file the program writes
// grows beyond that size: a write past it fails or is cut short, as on a
// disk that is full. The program starts with SIGXFSZ at its default
// disposition, as from a shell: that a write past the limit does not kill
// it is the program's own doing. `program` names another copy of quelix (an installed
// one); empty: the build's.
inline QuelixJob run_quelix_process(const std::filesystem::path& cwd, const std::vector<std::string>& args = {},
                                    rlim_t file_size_limit = 0, const std::string& program = {}) {
  const std::string out_file = (cwd / "console.out").string();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(127);
    std::signal(SIGXFSZ, SIG_DFL);
    if (file_size_limit > 0) {
      const rlimit limit{file_size_limit, file_size_limit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    }
    const int fd = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) _exit(127);
    dup2(fd, 1);
    dup2(fd, 2);
    std::vector<char*> argv;
    std::string bin = program.empty() ? std::string(QX_QUELIX_BIN) : program;
    argv.push_back(bin.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(bin.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  QuelixJob job;
  job.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  job.out = TempDir::read(out_file);
  return job;
}

}  // namespace qx::test
