/*
 * Spawns a child straight from an argument vector, blocks until it ends and sorts its wait status
 * into an outcome. The early returns leave kind at its default NotStarted and fill in only the
 * reason.
 */
#include "core/platform/process.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace qx {

ProcessOutcome process_run(std::string_view program, const std::vector<std::string>& args) {
  ProcessOutcome out;
  if (program.empty()) {
    out.reason = "no program";
    return out;
  }
  std::vector<std::string> owned;
  owned.reserve(args.size() + 1);
  owned.emplace_back(program);
  owned.insert(owned.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(owned.size() + 1);
  // These pointers lead into the strings of owned, so owned must not change before the spawn.
  for (std::string& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);

  const bool search = program.find('/') == std::string_view::npos;
  pid_t pid = 0;
  const int rc = search ? posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ)
                        : posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    // The spawn functions return the error number itself, so errno is not consulted here.
    out.reason = std::strerror(rc);
    return out;
  }
  int status = 0;
  pid_t w = 0;
  // A handled signal can interrupt the wait; retrying keeps the child from being left unreaped.
  do {
    w = waitpid(pid, &status, 0);
  } while (w < 0 && errno == EINTR);
  if (w < 0) {
    out.reason = std::strerror(errno);
    return out;
  }
  if (WIFEXITED(status)) {
    out.kind = ProcessOutcome::Kind::Exited;
    out.code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    out.kind = ProcessOutcome::Kind::Signalled;
    out.code = WTERMSIG(status);
  } else {
    out.reason = "unknown end";
  }
  return out;
}

}  // namespace qx
