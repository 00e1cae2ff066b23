#include "app/run_driver.h"

#include <string>

#include "app/maxima_report.h"
#include "app/objective_report.h"
#include "app/operational_output.h"
#include "app/probability_report.h"
#include "app/registry.h"
#include "app/run_kinds.h"
#include "app/run_state.h"
#include "app/sim_hooks.h"
#include "app/sim_init.h"
#include "app/sim_prerun.h"
#include "app/sys_release.h"
#include "app/system_record.h"
#include "app/time_loop.h"
#include "core/console.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/unit_table.h"

namespace qx {

namespace {

void console_n(int n, std::string_view text) {
  console_write_record(" " + std::string(static_cast<size_t>(n), ' ') + std::string(text));
}

void post_processing(int32_t& run_state) {
  SimJobState& job = sim_job_state();
  const SimHooks& hooks = sim_hooks();
  console_n(15, "   -------------------------------");
  console_n(15, "         POST - PROCESSING        ");
  LOG_CLOSE();
  FILE_CLOSE(48);
  const std::string pop = job.Path.str() + job.System.str() + ".pop";
  int32_t result = 0;
  if (!hooks.POST_RUN) {
    console_n(15, "   post-processing is not available in this build");
  } else {
    int32_t step = 0;
    do {
      step += 1;
      result = hooks.POST_RUN(pop, step, run_state);
    } while (result > 0 && run_state != RUNSTATE_CANCELLED && run_state != RUNSTATE_FINISHED);
  }
  console_n(15, "   -------------------------------");
  console_n(15, result > 0 ? "       POST - PROCESSING - END    " : "   POST - PROCESSING - END <ERROR>");
  console_n(15, "   -------------------------------");
}

}  // namespace

int32_t SIM_RUN(std::string_view path, std::string_view system, int32_t variation) {
  SimJobState& job = sim_job_state();
  int32_t& run_state = job.SIM_RUNSTATE;
  register_modules();
  bool failed = false;
  bool terminate = false;
  job.SIM_NEXTRUN = NEXTRUN_NONE;

  const int32_t idx = SIM_INIT(path, system, variation, run_state);
  if (idx <= 0) {
    failed = true;
    if (run_state == RUNSTATE_INIT_FAILED) return 0;
  } else if (!SIM_PRERUN(run_state, job.SIM_NEXTRUN)) {
    failed = true;
  } else {
    SYSCONT* sys = SYS_GETPTR(idx);
    while (true) {
      if (run_state == RUNSTATE_CANCELLED || run_state == RUNSTATE_FINISHED) {
        failed = true;
        break;
      }
      // Simulation.
      LOG_WRITE("Simulation");
      job.SIM_STEPCOUNT = 0;
      bool loop_failed = false;
      do {
        run_state = RUNSTATE_RUNNING;
        int32_t error_code = 0;
        if (!SYS_TIMELOOP(idx, job.STARTDATUM, job.end_date.view(), error_code)) {
          loop_failed = true;
          break;
        }
        if (job.SIM_FINISHED > 0) {
          run_state = RUNSTATE_FINISHED;
          break;
        }
      } while (run_state != RUNSTATE_CANCELLED && run_state != RUNSTATE_FINISHED);
      if (loop_failed || run_state == RUNSTATE_CANCELLED) {
        failed = true;
        break;
      }
      // Post-run.
      run_state = RUNSTATE_RUNNING;
      job.SIM_NEXTRUN = NEXTRUN_NONE;
      LOG_WRITE("PostRun");
      if (sys->HAS_SCE && SIM_RUNKIND("SCENARIO")) {
        // Scenario results belong to the scenario module; a scenario system
        // does not get past its initialisation in this build.
        if (!SYS_SCE_DONE(idx)) job.SIM_NEXTRUN = NEXTRUN_SCENARIO;
      } else if (job.SIM_FINISHED > 0) {
        run_state = RUNSTATE_FINISHED;
      }
      if (run_state == RUNSTATE_CANCELLED) {
        failed = true;
        break;
      }
      if (job.SIM_NEXTRUN <= 0) {
        terminate = true;
        break;
      }
      if (!SIM_PRERUN(run_state, job.SIM_NEXTRUN)) {
        failed = true;
        break;
      }
    }
    if (terminate && !failed) {
      LOG_WRITE("Terminate");
      console_n(15, "   -------------------------------");
      // The reports; each decides by its own switch whether it writes. The
      // water-balance report belongs to the balances, which this build does
      // not have: its line is shown only when the file exists.
      SYS_OUTMAX(idx, 10);
      SYS_OUTZFK(idx, 13);
      SYS_OUTPRB(idx, 12);
      SYS_OUTOPINFO(idx, 49, 50);
      const std::string name = job.System.str();
      auto report = [&](bool on, std::string_view label, std::string_view ending) {
        if (on) console_n(18, std::string(label) + name + std::string(ending));
      };
      report(sys->OUT_MAX, "Max Events   .....: ", ".MAX");
      report(sys->IsBIL && unit_file_exists(job.base_name.str() + ".BLZ"), "Balances .........: ", ".BLZ");
      report(sys->OUT_PRB, "emp. Probabilities: ", ".PRB");
      report(sys->DO_OBJECTIVE, "Objective func.   : ", ".ZFK");
      console_n(0, "");
      console_n(15, "   ===============================");
      console_n(15, "                E N D");
      console_n(15, "   ===============================");
    }
  }

  // End of job.
  job.SIM_FINISHED = 1;
  if (job.system_index > 0) {
    SYS_RESET(job.system_index);
    SYS_DEALLOCATE(job.system_index);
  }
  if (SIM_POSTPROCESS_ON()) post_processing(run_state);
  return failed ? 0 : 1;
}

}  // namespace qx
