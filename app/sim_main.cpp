#include "app/sim_main.h"

#include <string>

#include "app/end_marker.h"
#include "app/run_control_file.h"
#include "app/run_driver.h"
#include "app/run_state.h"
#include "core/command_line.h"
#include "core/console.h"
#include "core/file_units.h"

namespace qx {

namespace {

void console_line(std::string_view text) { console_write_record(" " + std::string(text)); }

}  // namespace

int32_t SIM_MAIN() {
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

}  // namespace qx
