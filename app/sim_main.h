// The program's entry: the command line, the run-control file, the run and
// the stop code.
#pragma once
#include <cstdint>
#include <functional>

namespace qx {

// The whole job; returns the stop code (0 success, 1 error or cancel). The
// command line must have been stored (command_line_set) before.
int32_t SIM_MAIN();

// Runs `job` (the program runs SIM_MAIN) and returns its stop code. An
// exception that escapes it ends the job as failed instead of aborting the
// process: the console line of a failed job, the end marker "Simulation-End
// with Error" (when this job may write one) and stop code 1.
int32_t sim_main_guarded(const std::function<int32_t()>& job);

}  // namespace qx
