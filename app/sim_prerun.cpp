/*
 * Prepares one run of a job and stops at the first step that fails. SIM_PRERUN finds the system
 * record through the index in the job state, counts the run, then sets the start conditions and
 * writes the result headers before the Monte Carlo loop puts in its values. Failures leave through
 * fail(), so a false return has already been logged and shown on the console.
 */
#include "app/sim_prerun.h"

#include <string>

#include "app/result_output.h"
#include "app/run_kinds.h"
#include "app/run_state.h"
#include "app/start_conditions.h"
#include "app/system_record.h"
#include "core/console.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/unit_table.h"
#include "runs/montecarlo/monte_carlo.h"
#include "timeseries/date_text.h"

namespace qx {

namespace {

bool fail(std::string_view step) {
  LOG_WRITE(step, LOG_KIND_ERROR());
  console_write_indented(15, "   -------------------------------");
  console_write_indented(15, "   " + std::string(step));
  console_write_indented(15, "   -------------------------------");
  return false;
}

}  // namespace

bool SIM_PRERUN(int32_t& run_state, int32_t next_run) {
  SimJobState& job = sim_job_state();
  // Set before the first check, so a failed pre-run leaves this state too; only the return value
  // tells the two apart.
  run_state = RUNSTATE_RUNNING;
  job.base_name = job.Path.str() + job.System.str();
  SYSCONT* sys = SYS_GETPTR(job.system_index);
  if (sys == nullptr) return fail("PreRun");
  LOG_WRITE("PreRun");
  // Monte Carlo and scenario follow-ups keep counting, say from 2 to 3; with another next_run the
  // count starts again at 1.
  if (next_run != NEXTRUN_MONTECARLO && next_run != NEXTRUN_SCENARIO) job.SIM_RUNCOUNT = 0;
  job.SIM_RUNCOUNT += 1;

  if (sys->HAS_SCE && SIM_RUNKIND("SCENARIO")) {
    console_write_indented(0, "ProjectName: " + job.System.str());
    // Widened to 64 bits so that adding 1 cannot overflow. From 100000 on the text stays empty:
    // SCENR 99998 shows 99999, SCENR 99999 shows nothing.
    const int64_t next = static_cast<int64_t>(sys->SCENR) + 1;
    const std::string t = next < 100000 ? std::to_string(next) : std::string();
    console_write_indented(0, "cTemp: " + t);
    console_write_indented(0, "sysptr_ProjectName: " + job.System.str());
  }
  // The loop's input is read and its files opened only when the count is 1; later runs build on
  // that.
  if (job.SIM_RUNCOUNT == 1 && SIM_RUNKIND("MONTECARLO")) {
    if (LOOP_READ(LOOP_FILE_UNIT, LOOP_LOG_UNIT, LOOP_BASE_UNIT, job.base_name.view()) < 0)
      return fail("Monte-Carlo-Simulation - Reading ...");
    if (LOOP_OPENFILES(job.SIM_RUNCOUNT, sys->SIMBEGINN.full()) < 0) return fail("Monte-Carlo-Simulation - Start");
  }

  if (!SYS_STARTCOND(job.system_index)) return fail("System - Start");
  if (!SYS_OUTINIT(job.system_index, job.SCE_CMDLINE)) return fail("Time series - writing headers");

  // The loop's values of the run hold from its first step: they are set
  // after the start conditions.
  if (SIM_RUNKIND("MONTECARLO") && LOOP_NEXTRUN() < 0) return fail("Monte-Carlo-Simulation - PREWEL");
  CONSOLE_TITLE("Engine(I)", QUELIX_VERSION12);
  LOOP_SHOWRUN(true);
  FixedText<16> start_text, end_text;
  DATE_INTERN2GER(sys->SIMBEGINN.view(), start_text);
  DATE_INTERN2GER(sys->SIMENDE.view(), end_text);
  console_write_indented(0, "");
  if (sys->HAS_SCE) {
    std::string a = "aktuelles Scenario . : ", b = "letztes Scenario ... : ";
    put_I(a, sys->SCENR, 10);
    put_I(b, sim_job_state().scenario_last, 10);
    console_write_indented(18, a);
    console_write_indented(18, b);
  }
  console_write_indented(18, "Simulation Start     : " + std::string(start_text.full()));
  console_write_indented(18, "Simulation End       : " + std::string(end_text.full()));
  console_write_indented(0, "");
  // Reached only after every step has succeeded, so a failed pre-run leaves the job's earlier
  // period in place.
  job.STARTDATUM = sys->SIMBEGINN;
  job.end_date = sys->SIMENDE;
  return true;
}

}  // namespace qx
