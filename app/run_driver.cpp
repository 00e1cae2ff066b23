#include "app/balance_report.h"
#include "app/run_driver.h"

#include <string>

#include "app/maxima_report.h"
#include "app/objective_report.h"
#include "app/operational_output.h"
#include "app/probability_report.h"
#include "app/registry.h"
#include "app/run_kinds.h"
#include "app/run_state.h"
#include "app/scenario_runs.h"
#include "app/sim_hooks.h"
#include "app/sim_init.h"
#include "app/sim_prerun.h"
#include "app/sys_release.h"
#include "app/system_record.h"
#include "app/time_loop.h"
#include "core/console.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "postproc/post_driver.h"
#include "runs/montecarlo/monte_carlo.h"

namespace qx {

namespace {

void post_processing(int32_t& run_state) {
  SimJobState& job = sim_job_state();
  console_write_indented(15, "   -------------------------------");
  console_write_indented(15, "         POST - PROCESSING        ");
  msg_log_left_out();
  LOG_CLOSE();
  FILE_CLOSE(48);
  int32_t result = 0;
  if (!sim_hooks().POST_RUN)
    console_write_indented(15, "   post-processing is not available in this build");
  else
    result = SIM_POSTPROCESS(48, job.Path.view(), job.System.view(), -1, run_state);
  console_write_indented(15, "   -------------------------------");
  console_write_indented(15, result > 0 ? "       POST - PROCESSING - END    " : "   POST - PROCESSING - END <ERROR>");
  console_write_indented(15, "   -------------------------------");
}

// One pass of the time loop from the run's start date; 0 when it failed.
int32_t simulation_pass(int32_t& run_state, int32_t& error_code) {
  SimJobState& job = sim_job_state();
  run_state = RUNSTATE_RUNNING;
  if (!SYS_TIMELOOP(job.system_index, job.STARTDATUM, job.end_date.view(), error_code)) return 0;
  if (job.SIM_FINISHED > 0) run_state = RUNSTATE_FINISHED;
  return 1;
}

// A write of a result, state, report or other file that failed or was cut
// short (a full disk) leaves that file incomplete: the job ends with an
// error that names the file. True when there is such a fault.
bool write_fault_ends_job() {
  const std::string file = unit_write_fault();
  if (file.empty()) return false;
  SimJobState& job = sim_job_state();
  if (!job.write_fault_reported) {
    job.write_fault_reported = true;
    const std::string text = "Writing the file " + file + " failed: the file is incomplete";
    LOG_WRITE(text, LOG_KIND_ERROR());
    console_write_record("  " + text);
  }
  return true;
}

}  // namespace

int32_t SIM_RUN(std::string_view path, std::string_view system, int32_t variation) {
  SimJobState& job = sim_job_state();
  int32_t& run_state = job.SIM_RUNSTATE;
  register_modules();
  bool failed = false;
  bool terminate = false;
  job.SIM_NEXTRUN = NEXTRUN_NONE;

  // The outputs that the post-processing file's steps name go before the
  // run: a run that fails before its post-processing, or in it, leaves none
  // of an earlier run's (the folder as SIM_INIT forms it).
  std::string folder(trim_right_blanks(path));
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  POST_DELETE_OUTPUTS(48, folder + std::string(trim_right_blanks(system)) + ".pop");

  const int32_t idx = SIM_INIT(path, system, variation, run_state);
  if (idx <= 0) {
    failed = true;
    if (run_state == RUNSTATE_INIT_FAILED) return 0;
  } else if (!SIM_PRERUN(run_state, job.SIM_NEXTRUN)) {
    failed = true;
  } else {
    while (true) {
      if (run_state == RUNSTATE_CANCELLED || run_state == RUNSTATE_FINISHED) {
        failed = true;
        break;
      }
      int32_t error_code = 0;
      int32_t status = SIM_SIMULATE(run_state, error_code);
      while (status > 0 && run_state != RUNSTATE_CANCELLED && run_state != RUNSTATE_FINISHED)
        status = simulation_pass(run_state, error_code);
      if (status <= 0 || run_state == RUNSTATE_CANCELLED) {
        failed = true;
        break;
      }
      if (SIM_POSTRUN(run_state, job.SIM_NEXTRUN) < 0 || run_state == RUNSTATE_CANCELLED) {
        failed = true;
        break;
      }
      if (write_fault_ends_job()) {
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
    if (terminate && !failed) SIM_TERMINATE();
  }

  SIM_CLEANUP();
  if (write_fault_ends_job()) failed = true;
  if (SIM_POSTPROCESS_ON()) post_processing(run_state);
  if (write_fault_ends_job()) failed = true;
  return failed ? 0 : 1;
}

int32_t SIM_SIMULATE(int32_t& run_state, int32_t& error_code) {
  LOG_WRITE("Simulation");
  sim_job_state().SIM_STEPCOUNT = 0;
  return simulation_pass(run_state, error_code);
}

int32_t SIM_POSTRUN(int32_t& run_state, int32_t& next_run) {
  SimJobState& job = sim_job_state();
  run_state = RUNSTATE_RUNNING;
  next_run = NEXTRUN_NONE;
  LOG_WRITE("PostRun");
  const SYSCONT* sys = SYS_GETPTR(job.system_index);
  if (sys != nullptr && sys->HAS_SCE && SIM_RUNKIND("SCENARIO")) {
    // The run's line of the scenario result file, then the next number.
    if (SYS_SCE_RESULTS(job.system_index) < 0) {
      LOG_WRITE("Scenario results - the line of the run cannot be written", "ERROR");
      return -1;
    }
    if (!SYS_SCE_DONE(job.system_index)) next_run = NEXTRUN_SCENARIO;
  } else if (LOOP_ISACTIVE() && SIM_RUNKIND("MONTECARLO")) {
    // The run's lines of the loop's output elements; after the last run
    // their statistics.
    LOOP_WRITE_RUN();
    if (!LOOP_DURATIONCURVE()) next_run = NEXTRUN_MONTECARLO;
  } else if (job.SIM_FINISHED > 0) {
    run_state = RUNSTATE_FINISHED;
  }
  return 1;
}

int32_t SIM_TERMINATE() {
  SimJobState& job = sim_job_state();
  const int32_t idx = job.system_index;
  LOG_WRITE("Terminate");
  console_write_indented(15, "   -------------------------------");
  // The reports; each decides by its own switch whether it writes.
  SYS_OUTMAX(idx, 10);
  SYS_OUTZFK(idx, 13);
  SYS_OUTBLZ(idx, 11);
  SYS_OUTPRB(idx, 12);
  SYS_OUTOPINFO(idx, 49, 50);
  const SYSCONT* sys = SYS_GETPTR(idx);
  if (sys != nullptr) {
    const std::string name = job.System.str();
    auto report = [&](bool on, std::string_view label, std::string_view ending) {
      if (on) console_write_indented(18, std::string(label) + name + std::string(ending));
    };
    report(sys->OUT_MAX, "Max Events   .....: ", ".MAX");
    report(sys->IsBIL, "Balances .........: ", ".BLZ");
    report(sys->OUT_PRB, "emp. Probabilities: ", ".PRB");
    report(sys->DO_OBJECTIVE, "Objective func.   : ", ".ZFK");
  }
  console_write_indented(0, "");
  console_write_indented(15, "   ===============================");
  console_write_indented(15, "                E N D");
  console_write_indented(15, "   ===============================");
  return 1;
}

void SIM_CLEANUP() {
  SimJobState& job = sim_job_state();
  job.SIM_FINISHED = 1;
  // The loop's files and its log end with the job.
  LOOP_END();
  // Without a system record (the initialisation failed before it) there is
  // nothing to reset or release.
  if (job.system_index > 0) {
    SYS_RESET(job.system_index);
    SYS_DEALLOCATE(job.system_index);
  }
}

int32_t SIM_POSTPROCESS(int32_t /*unit*/, std::string_view path, std::string_view system, int32_t step,
                        int32_t& run_state) {
  const SimHooks& hooks = sim_hooks();
  if (!hooks.POST_RUN) return 0;
  const std::string pop =
      std::string(trim_right_blanks(path)) + std::string(trim_right_blanks(system)) + ".pop";
  if (step >= 0) return hooks.POST_RUN(pop, step + 1, run_state);
  int32_t result = 0;
  int32_t counter = 0;
  // A call after which no conversion has elements left is the last: a run
  // that failed leaves the run state at 0, which only the conversion changes.
  do {
    counter += 1;
    result = hooks.POST_RUN(pop, counter, run_state);
  } while (result > 0 && run_state != RUNSTATE_CANCELLED && run_state != RUNSTATE_FINISHED &&
           post_conversion_pending());
  return result;
}

}  // namespace qx
