// The program's entry: the command line, the run-control file, the run and
// the stop code.
#pragma once
#include <cstdint>

namespace qx {

// The whole job; returns the stop code (0 success, 1 error or cancel). The
// command line must have been stored (command_line_set) before.
int32_t SIM_MAIN();

}  // namespace qx
