// Runs a user's command line through /bin/sh -c and waits for it. The one
// place of the system that starts a shell: only callers whose job is to run
// a user's command line use it.
#pragma once
#include <cstdint>
#include <string_view>

namespace qx {

// How a command line ended.
struct ShellStatus {
  enum class Kind : uint8_t { exited, signalled, not_started };
  Kind kind = Kind::not_started;
  int32_t code = 0;  // the exit code, or the number of the signal
};

// True when the command (without trailing blanks) ended with exit code 0;
// false for any other exit, a signal, or a shell that did not start. The
// command's output goes to the program's own console. `status`, when given,
// tells the three endings apart.
bool SHELL_RUN(std::string_view command, ShellStatus* status = nullptr);

}  // namespace qx
