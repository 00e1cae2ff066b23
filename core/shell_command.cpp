#include "core/shell_command.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>

#include "core/cp1252.h"
#include "core/fixed_text.h"

extern char** environ;

namespace qx {

bool SHELL_RUN(std::string_view command, ShellStatus* status) {
  ShellStatus unused;
  ShellStatus& st = status != nullptr ? *status : unused;
  st = ShellStatus{};
  const std::string cmd = cp1252_to_utf8(trim_right_blanks(command));
  std::string arg0 = "sh";
  std::string arg1 = "-c";
  std::string arg2 = cmd;
  char* argv[] = {arg0.data(), arg1.data(), arg2.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ) != 0) return false;
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0) {
    if (errno != EINTR) return false;
  }
  if (WIFEXITED(wstatus)) {
    st.kind = ShellStatus::Kind::exited;
    st.code = WEXITSTATUS(wstatus);
    return st.code == 0;
  }
  if (WIFSIGNALED(wstatus)) {
    st.kind = ShellStatus::Kind::signalled;
    st.code = WTERMSIG(wstatus);
  }
  return false;
}

}  // namespace qx
