// The job-wide values that the main program, the run driver, the
// initialisation, the pre-run and the time loop share: the run state, the
// job's file names and run marker, and the run globals of the time loop.
#pragma once
#include <cstdint>

#include "core/fixed_text.h"
#include "core/platform/file_lock.h"
#include "model/run_error.h"
#include "timeseries/date_value.h"

namespace qx {

// SIM_RUNSTATE values.
inline constexpr int32_t RUNSTATE_INIT_FAILED = -1;
inline constexpr int32_t RUNSTATE_RUNNING = 0;
inline constexpr int32_t RUNSTATE_FINISHED = 1;
inline constexpr int32_t RUNSTATE_CANCELLED = -2;
// SIM_NEXTRUN values.
inline constexpr int32_t NEXTRUN_NONE = 0;
inline constexpr int32_t NEXTRUN_MONTECARLO = 30;
inline constexpr int32_t NEXTRUN_SCENARIO = 50;

inline constexpr std::string_view QUELIX_VERSION = "3.2.34";
// The version padded to 12 characters, as the title box and the log header show it.
inline constexpr std::string_view QUELIX_VERSION12 = "3.2.34      ";

struct SimJobState {
  // Main program.
  int32_t SCE_CMDLINE = 0;   // scenario number after "-sce="
  bool zre_path_on = false;  // run-control key ZrePath given
  Text512 zre_path;          // folder of the system's series files when on

  // Run driver.
  int32_t SIM_RUNSTATE = RUNSTATE_RUNNING;
  int32_t SIM_NEXTRUN = NEXTRUN_NONE;
  int32_t system_index = 0;
  int32_t scenario_last = 0;  // SCENR_LAST: last scenario number of the series
  bool write_fault_reported = false;  // the failed write of a file was reported

  // File names of the job (<Path><System> plus an ending).
  Text512 Path, System;  // the project folder (ending with "\") and system name
  // The message and calibration files are the system module's names
  // (SystemState::err_file, wrn_file, kal_file).
  Text512 base_name, end_marker, run_marker, log_file;
  Text512 scenario_file, scenario_result_file;
  FileLock run_marker_lock;
  bool run_marker_held = false;
  bool log_opened = false;

  // Pre-run.
  int32_t SIM_RUNCOUNT = 0;
  // The step length the first run of the job started with: monthly steps
  // change the system's step length step by step, and every further run
  // starts from this one again.
  int32_t run_start_dtsec = 0;  // [s]
  int32_t run_start_dtmin = 0;  // [min]
  DateText17 STARTDATUM;  // simulation start of the run, handed to the time loop
  DateText17 end_date;    // simulation end of the run

  // Run globals of the time loop, the element pass and the step results.
  int32_t SIM_FINISHED = 0;
  int64_t SIM_STEPCOUNT = 0;
  int32_t SIM_STEPNO = 0;
  int32_t STEP_PASS = 0;
  DateText17 ZRE_DATE;
  int32_t SCE_READYCOUNT = 0;
  // Processor time (seconds) of the last progress line of the time loop; it
  // carries over from run to run.
  double progress_cpu = 0.0;
};

SimJobState& sim_job_state();
// Back to the start values (the run's error code, SIM_ERRCODE(), too); a
// held run marker is released (the file stays).
void sim_job_reset();

}  // namespace qx
