// Runs a user's command line through /bin/sh -c and waits for it. The one
// place of the system that starts a shell: only callers whose job is to run
// a user's command line use it.
#pragma once
#include <string_view>

namespace qx {

// True when the command (without trailing blanks) ended with exit code 0;
// false for any other exit, a signal, or a shell that did not start. The
// command's output goes to the program's own console.
bool SHELL_RUN(std::string_view command);

}  // namespace qx
