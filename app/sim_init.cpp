#include "app/sim_init.h"

#include <cstring>
#include <string>

#include "app/sys_read_functions.h"
#include "app/cycles_setup.h"
#include "app/data_files.h"
#include "app/forecast_definition.h"
#include "app/run_kinds.h"
#include "app/sim_environment.h"
#include "app/system_network.h"
#include "app/run_state.h"
#include "app/sim_hooks.h"
#include "app/sim_settings.h"
#include "app/start_conditions.h"
#include "app/scenario_runs.h"
#include "app/sys_read_rules.h"
#include "app/sys_read_scenarios.h"
#include "app/sys_read_series.h"
#include "app/sys_read_quality.h"
#include "app/sys_read_state.h"
#include "app/sys_read_temperature.h"
#include "app/sys_read_updates.h"
#include "app/system_record.h"
#include "core/calibration_file.h"
#include "core/console.h"
#include "core/domain_catalogue.h"
#include "core/platform/file_names.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "model/optimisation_functions.h"
#include "model/storage_solver.h"
#include "network/parameter_updates.h"

namespace qx {

namespace {

void framed(std::string_view step, std::string_view why = {}) {
  console_write_indented(15, "   -------------------------------");
  console_write_indented(15, "   " + std::string(trim_right_blanks(step)));
  if (!why.empty()) console_write_indented(15, "   " + std::string(why));
  console_write_indented(15, "   -------------------------------");
}

// A failed step of the set-up: its ERROR entry and its frame on the console,
// which shows why it failed (given, or else the reason the log was given
// last: the file, the line and the field where the reader knows them).
int32_t fail(std::string_view step, int32_t& run_state, std::string_view why = {}) {
  Text512 word;
  std::string reason(why);
  if (reason.empty() && LOG_KIND_COUNT(LOG_KIND_CODE_ERROR, word) > 0) {
    const Text512 last = LOG_LAST_ERROR();
    std::string_view t = trim_right_blanks(last.view());
    while (!t.empty() && (t.front() == ' ' || t.front() == '-')) t.remove_prefix(1);
    if (t != trim_right_blanks(step)) reason = t;
  }
  LOG_WRITE(trim_right_blanks(step), LOG_KIND_ERROR());
  run_state = RUNSTATE_INIT_FAILED;
  framed(step, reason);
  return 0;
}

// Every module has read what it takes of the calibration file: a key line
// that none of them asked for is ignored in this run, most often a
// misspelt key. One warning each, with the line and the key it most likely
// means.
void calibration_stray_warning(std::string_view file) {
  for (const SettingsStrayKey& k : calibration_stray_keys(file)) {
    std::string t = std::string(file) + ", line " + std::to_string(k.line) + ": ";
    if (k.key.empty())
      t += "section [" + k.section + "] is read by no part of this run; its keys are ignored";
    else
      t += "[" + k.section + "] key \"" + k.key + "\" is read by no part of this run and is ignored";
    if (!k.nearest.empty()) t += " (did you mean \"" + k.nearest + "\"?)";
    LOG_WRITE(t, LOG_KIND_WARNING());
  }
}

}  // namespace

void SIM_CLOSEUNITS() {
  for (int32_t u = 9; u <= 18; ++u) FILE_CLOSE(u);
  for (int32_t u = 20; u <= 28; ++u) FILE_CLOSE(u);
  FILE_CLOSE(19);
  for (int32_t u = 31; u <= 35; ++u) FILE_CLOSE(u);
  for (int32_t u : {29, 41, 42, 47, 51, 44, 52, 48, 56, 58, 59, 60, 61}) FILE_CLOSE(u);
}

int32_t SIM_INIT(std::string_view path_in, std::string_view system_in, int32_t variation,
                 int32_t& run_state) {
  SimJobState& job = sim_job_state();
  bool error = false, warning = false;
  run_state = RUNSTATE_INIT_FAILED;

  // File names.
  std::string p(trim_right_blanks(path_in));
  const std::string s(trim_right_blanks(system_in));
  // The message files and the calibration file are the system module's
  // names (SystemState), their one home.
  SystemState& names = system_state();
  names.err_file = p + s + ".err";
  names.wrn_file = p + s + ".wrn";
  if (p.empty() || p.back() != '\\') p += '\\';
  job.Path = p;
  job.System = s;
  job.base_name = p + s;
  job.end_marker = p + s + ".SIMEND";
  job.run_marker = p + s + ".SIMRUN";
  job.log_file = p + s + ".log";
  job.scenario_file = p + s + ".SCE";
  job.scenario_result_file = p + s + ".SCO";

  // The run marker, held with a lock for the whole job.
  const std::string marker_step = "Unable to Open *.SIMRUN ...";
  // A marker locked by another process belongs to a job that runs on the
  // same system: the console says so and names the marker.
  const FileLockResult marker = file_lock_acquire(job.run_marker.view(), job.run_marker_lock);
  if (marker == FileLockResult::Busy)
    return fail(marker_step, run_state, "Another job holds the run marker " + std::string(job.run_marker.view()));
  if (marker != FileLockResult::Held) {
    // Mostly a folder the job may not write in: the console names the folder
    // and the system's reason, and so does the log where it can be opened.
    std::string folder(trim_right_blanks(path_in));
    if (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    std::string why = "The run marker " + std::string(job.run_marker.view()) + " cannot be created in the folder " + folder;
    if (job.run_marker_lock.error != 0) why += ": " + std::string(std::strerror(job.run_marker_lock.error));
    LOG_INIT();
    int32_t log_unit = UNIT_LOG;
    if (LOG_OPEN(log_unit, job.log_file.view(), "QUELIX " + std::string(QUELIX_VERSION12))) {
      job.log_opened = true;
      LOG_WRITE(why, LOG_KIND_ERROR());
    }
    return fail(marker_step, run_state, why);
  }
  job.run_marker_held = true;
  if (FILE_OPEN_UNIT(UNIT_RUN_MARKER, job.run_marker.view(), 2, 1, 1) < 0)
    return fail(marker_step, run_state);

  // The log.
  run_state = 101;
  LOG_INIT();
  int32_t log_unit = UNIT_LOG;
  if (!LOG_OPEN(log_unit, job.log_file.view(), "QUELIX " + std::string(QUELIX_VERSION12))) {
    framed(LOG_LAST_ERROR().view());
    return 0;
  }
  job.log_opened = true;
  LOG_WRITE("Start: ");
  LOG_WRITE("Path: " + p);
  LOG_WRITE("Dataset: " + s);
  msg_set_file_names(names.err_file.view(), names.wrn_file.view());
  MSG_SET_UNITS(7, 8);

  // The domain catalogue.
  run_state = 102;
  const std::string catalogue_step =
      std::string(trim_right_blanks(LOG_DASH())) + "Reading " + "OrvelDomain.ini";
  LOG_WRITE(catalogue_step);
  if (!DOMAIN_READ("OrvelDomain.ini")) {
    // A catalogue that is nowhere gets the places looked in; one that is
    // there but does not read keeps the step's own line.
    const bool nowhere = !resolve_existing_path("OrvelDomain.ini") && !domain_installed_copy("OrvelDomain.ini");
    return fail(nowhere ? domain_not_found_text("OrvelDomain.ini") : catalogue_step, run_state);
  }

  run_state = 103;
  names.kal_file = job.base_name.str() + ".KAL";
  calibration_asked_reset();
  SYS_TESTSWITCHES();

  CONSOLE_TITLE("Engine(I)", QUELIX_VERSION12);
  console_write_indented(15, "   DATASET: " + std::string(trim_right_blanks(system_in)));
  console_write_indented(15, "   PATH:    " + std::string(trim_right_blanks(path_in)));

  run_state = 104;
  SYS_DELRESULTS(true);
  run_state = 105;
  UPD_SETVARIATION(variation);

  run_state = 106;
  if (!SYS_INI(1)) return fail("SYS_INI", run_state);
  run_state = 107;
  const int32_t idx = SYS_CREATE();
  if (idx == 0) return fail("SYS_CREATE", run_state);
  if (!SYS_NEU(idx)) return fail("SYS_NEU", run_state);
  SYSCONT* sys = SYS_GETPTR(idx);
  if (sys == nullptr) return fail("SYS_NEU", run_state);
  job.system_index = idx;

  run_state = 108;
  if (SYS_ALL(idx, 9, p, s, error, warning) <= 0) return fail("SYS_ALL - simulation environment", run_state);
  if (error || idx == 0) return fail("Error(s) occured ...", run_state);

  std::string step = "Validation Check ";
  run_state = 109;
  LOG_WRITE(step);
  console_write_indented(15, "");
  console_write_indented(15, "");
  console_write_indented(15, "   -------------------------------");
  console_write_indented(15, "         " + step);
  console_write_indented(15, "   -------------------------------");

  KindFiles kind_files{};
  SYS_OPEN_FILES(idx, kind_files, error, warning);
  if (error) return fail("SYS_OPEN_FILES", run_state);
  if (sys->HAS_SCE) sys->OUT_MAX = true;
  // A scenario series writes its result file anew: an earlier run's goes
  // now, so that a run that fails before the file is started leaves none.
  if (sys->HAS_SCE && SIM_RUNKIND("SCENARIO")) FILE_DELETE(job.scenario_result_file.view());

  // a, b: the flow network.
  LOG_WRITE("Flow Network");
  SYS_COUNTNET(error, warning);
  if (error) return fail("Flow network", run_state);
  SYS_READNET(idx, error, warning);
  if (error) return fail("Flow network", run_state);
  // c: parameter updates of the variation.
  // The update file is read only for a job with a variation number.
  LOG_WRITE("Update");
  SYS_READUPD(idx, UPD_INPUT_UNIT_BASE, error, warning);
  if (error) return fail("Update", run_state);
  // d: time series, in a plain time-series run and in a scenario series,
  // whose objects replace only the inputs they name.
  if (SIM_RUNKIND("ZRESIM") || (sys->HAS_SCE && SIM_RUNKIND("SCENARIO"))) {
    LOG_WRITE("Timeseries");
    SYS_READZRE(idx, error, warning);
    if (error) return fail("Timeseries", run_state);
  }
  LOG_WRITE("Monthly-,Weekly-,Daily- Patterns");
  SYS_READPAT(idx, error, warning);
  if (error) return fail("Monthly-,Weekly-,Daily- Patterns", run_state);
  LOG_WRITE("Temperature");
  SYS_READTEMP(idx, error);
  if (error) return fail("Temperature", run_state);
  LOG_WRITE("Water quality");
  SYS_READQUAL(idx, error, 0);
  if (error) return fail("Water quality", run_state);
  LOG_WRITE("System states");
  SYS_READSTATE(error);
  if (error) return fail("System states", run_state);
  LOG_WRITE("Hydrologic objects");
  SYS_READHYO(idx, error, warning);
  if (error) return fail("Hydrology objects", run_state);
  LOG_WRITE("Hydraulic objects");
  SYS_READHYA(idx, error, warning);
  if (error) return fail("Hydraulic objects", run_state);
  LOG_WRITE("Surface flow network");
  SYS_READPAR(idx, kind_files, error, warning);
  if (error) return fail("Surface flow network", run_state);

  if (sim_overview_only()) {
    step = "<Read system and calculate catchment size only>";
    LOG_WRITE(step, LOG_DASH());
    framed(step);
    return 0;
  }

  // Objectives and controls are read only while their switches are on; the
  // gauges are read only through the controls.
  LOG_WRITE("Control clusters,Balance,Objectives");
  const std::string_view rules = "Control clusters,Balance,Objectives";
  SYS_READRULES(idx, error, warning);
  if (error) return fail(rules, run_state);
  LOG_WRITE("Functions");
  SYS_READFKT(idx, 23, error, warning);
  if (error) return fail("Functions", run_state);
  // The storage solver's iteration setting and its test table.
  storage_solver_set_test_output(system_state().switches.SPEIOUT, job.Path.str() + "TSTSPEI.TMP");
  NLESOLVER_READMAXLOOPS(names.kal_file.view());
  if (sys->HAS_SCE && SIM_RUNKIND("SCENARIO")) {
    SYS_READSCE(idx, 29, job.scenario_file.view(), error, warning);
    if (error) return fail("Szenarien", run_state);
  }
  // The forecast definition is read only for a forecast number.
  LOG_WRITE("Design storms");
  if (sim_forecast_id() != 0) {
    SYS_READPRO(idx, error, variation);
    if (error) return fail("Design storms", run_state);
  }
  if (sim_opt_switch()) {
    const std::string name = job.base_name.str();
    if (!TOPF_READOPF(TOPF_UNIT, name) || !TOPF_READFKT(TOPF_UNIT, name, sys->DTSEC))
      return fail("Optimisation - Functions", run_state);
  }

  calibration_stray_warning(names.kal_file.view());

  SYS_FREE_DATASETS();
  SIM_CLOSEUNITS();
  if (sys->HAS_SCE && SIM_RUNKIND("SCENARIO")) {
    if (!SYS_SCE_PREPARE(idx)) return fail("SYS_SCE_PREPARE: Preparing Scenarios", run_state);
    const int32_t columns = SYS_OUTSCO(idx, 19, job.scenario_result_file.view());
    if (columns < 1) {
      const std::string file(job.scenario_result_file.view());
      const std::string why = columns == -1   ? "cannot be opened"
                              : columns == -2 ? "has no column: no element is flagged for results or balances"
                                              : "cannot get its column table (memory)";
      LOG_WRITE("Scenario result file " + file + " " + why, "ERROR");
      return fail("Scenario results - " + file, run_state);
    }
  }
  return idx;
}

}  // namespace qx
