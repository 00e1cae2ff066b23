#include "app/sim_main.h"

#include <exception>
#include <iostream>
#include <string>

#include "app/end_marker.h"
#include "app/registry.h"
#include "app/run_control_file.h"
#include "app/run_driver.h"
#include "app/run_state.h"
#include "core/command_line.h"
#include "core/console.h"
#include "core/file_units.h"
#include "core/output_files.h"
#include "core/platform/clock.h"

namespace qx {

namespace {

void console_line(std::string_view text) { console_write_record(" " + std::string(text)); }

// The end of a job that an exception left: nothing more may escape here.
int32_t failed_job(const char* what) noexcept {
  try {
    std::cerr << "quelix: " << what << std::endl;
    console_line(" Simulation ended with error!");
    SIM_ENDMARKER(0, sim_job_state().SIM_RUNSTATE);
  } catch (...) {
  }
  return 1;
}

}  // namespace

int32_t SIM_MAIN() {
  // Every job starts from the state of a fresh process. What its caller set
  // before it stays: the command line, where the console writes, a fixed clock.
  const CommandLineState command_line = command_line_state();
  const ConsoleState console = console_state();
  const ClockState clock = clock_state();
  reset_all_modules();
  command_line_state() = command_line;
  console_state().out = console.out;
  console_state().terminal = console.terminal;
  clock_state() = clock;

  SimJobState& job = sim_job_state();
  int32_t run_result = 1;
  int32_t variation = 0;
  job.SCE_CMDLINE = 0;
  CONSOLE_TITLE("QUELIX", QUELIX_VERSION);

  Text512 cmdline;
  CMDLINE_JOIN(cmdline);
  std::string file_name;
  const std::string_view cmd = cmdline.view();
  if (cmd.empty()) {
    file_name = "QUELIX.RUN";
  } else if (cmd.size() > 5 && cmd.substr(0, 5) == "-sce=") {
    CMDLINE_SCE(cmd);
    file_name = "QUELIX.RUN";
  } else {
    file_name = std::string(cmd);
  }

  Text512 path, system, why;
  int32_t postprocessing = 0;
  int32_t status = 0;
  const bool read = RUNFILE_READ(UNIT_RUN_CONTROL, file_name, path, system, variation,
                                 postprocessing, status, &why);
  if (read && status >= 0) {
    run_input_add(file_name);
    run_result = SIM_RUN(path.view(), system.view(), variation);
    if (run_result < 1) console_line(" Simulation ended with error!");
  } else {
    // Without a readable run-control file there is no run, and the job has
    // failed: the caller must not read the end marker as a success.
    console_line(" Run-control file \"" + file_name + "\" " + std::string(why.view()) + ".");
    console_line(" Simulation ended with error!");
    run_result = 0;
  }
  const int32_t end_result = SIM_ENDMARKER(run_result, job.SIM_RUNSTATE);
  FILE_CLOSE(UNIT_RUN_CONTROL);
  return end_result > 0 ? 1 : 0;
}

int32_t sim_main_guarded(const std::function<int32_t()>& job) {
  try {
    return job();
  } catch (const std::exception& e) {
    return failed_job(e.what());
  } catch (...) {
    return failed_job("unknown exception");
  }
}

}  // namespace qx
