// The run driver: takes one job from the initialisation through every run
// (pre-run, time loop, post-run) to the reports, the release of the system
// and post-processing.
#pragma once
#include <cstdint>
#include <string_view>

namespace qx {

// 1 when the job ended without failure or cancel, 0 otherwise.
int32_t SIM_RUN(std::string_view path, std::string_view system, int32_t variation);

// The phases of SIM_RUN as operations of their own, on the job's system.
// One simulation: the time loop from the run's start date, once. 1 when it
// ran (the run state is 1 once the run finished), 0 when a step failed.
int32_t SIM_SIMULATE(int32_t& run_state, int32_t& error_code);
// The post-run: chooses the next run (next-run code 50 while scenarios
// remain); the negative result of the scenario results, or 1.
int32_t SIM_POSTRUN(int32_t& run_state, int32_t& next_run);
// The reports of the job and the console end block; 1.
int32_t SIM_TERMINATE();
// End of the job: the finished flag, reset and release of the system.
void SIM_CLEANUP();
// Post-processing of <path><system>.pop: with a negative step counter every
// step until one fails, the run state becomes 1 or -2 or a call leaves no
// elements to convert; otherwise the one step after `step`. The result of the last call (0 when post-processing is
// not available).
int32_t SIM_POSTPROCESS(int32_t unit, std::string_view path, std::string_view system, int32_t step,
                        int32_t& run_state);

}  // namespace qx
