/*
 * Loads the time series of a plain run and connects the series module to the run's hooks.
 * SYS_READZRE hands the settings to the module, reads the definitions, works out how many steps
 * the series must cover and then has the files grouped and that many steps prepared. Each stage
 * builds on the one before, so a failed read or grouping returns early with the error flag set.
 * The hooks forward the start, step and close operations to the same module.
 */
#include "app/sys_read_series.h"

#include <cmath>
#include <string>

#include "app/run_state.h"
#include "app/sim_hooks.h"
#include "app/sim_settings.h"
#include "app/system_record.h"
#include "core/console.h"
#include "model/system_series.h"
#include "model/system_series_spatial.h"
#include "timeseries/date_arithmetic.h"

namespace qx {

namespace {

constexpr int32_t UNIT_EXT = 28;

void series_box() {
  for (int i = 0; i < 3; ++i) CONSOLE_WRITE("", 0, 0, false, false);
  for (std::string_view t : {"!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!", "!!!!!                            !!!!!",
                             "!!!!!          Error in          !!!!!", "!!!!!   Input - file  (*.EXT)    !!!!!",
                             "!!!!!                            !!!!!", "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"})
    CONSOLE_WRITE(t, 17, 0, false, false);
}

}  // namespace

// The 1 added at the end counts the starting point: 60 minutes in steps of 5 give 12 + 1 = 13. A
// period that is no multiple of the step is rounded, so 62 minutes also give 13. Monthly steps
// ignore dt_min; otherwise a step of 0 or less returns 1 before the division.
int32_t sys_series_steps(std::string_view from, std::string_view to, int32_t dt_min, bool monthly) {
  if (monthly) return static_cast<int32_t>(DATE_TEXTDIFF(from, to, "m")) + 1;
  const int64_t minutes = DATE_TEXTDIFF(from, to, "n");
  if (dt_min <= 0) return 1;
  const float steps = static_cast<float>(minutes) / static_cast<float>(dt_min);
  return static_cast<int32_t>(std::round(steps)) + 1;
}

void SYS_READZRE(int32_t system, bool& error, bool& warning) {
  SYSCONT* sys = SYS_GETPTR(system);
  if (sys == nullptr || !sys->HAS_EXT) return;
  // With a forecast number set, the switch is cleared as well, so later tests of HAS_EXT find no
  // series.
  if (sim_forecast_id() >= 1) {
    sys->HAS_EXT = false;
    return;
  }
  const RunSettings& r = system_state().settings;
  const SimJobState& job = sim_job_state();
  sys_heading("        Reading Time Series      ");
  ZRE_SETZREPATH(job.zre_path_on ? job.zre_path.view() : std::string_view());
  ZRED_SETPRESENT(r.has_rfd, r.has_tmd, r.has_etd);
  ZRED_SETCALC(r.temp_elevation_factor, r.apply_wind_elevation_correction);
  ZRE_SETEXTENT(r.extent_zre);
  // A unit whose factor depends on the step is checked with the length of
  // the first step: in monthly steps that of the first month (every step
  // takes its own month's factor).
  int32_t step_seconds = sys->DTSEC;
  if (sys->MONTHSTEP) {
    int32_t weekday = 0;
    const DateText17 next = DATE_TEXTADD(sys->SIMBEGINN.full(), 1, "m", weekday);
    const int64_t minutes = DATE_TEXTDIFF(sys->SIMBEGINN.full(), next.full(), "n");
    // A start on 1 January spans 44640 minutes to 1 February, which makes 2678400 s.
    if (minutes > 0) step_seconds = static_cast<int32_t>(minutes * 60);
  }
  if (!ZRE_READ(UNIT_EXT, step_seconds, r.window_start.full(), 0, error, warning)) error = true;
  if (error) {
    series_box();
    return;
  }
  sys->SIMMINUTES = DATE_TEXTDIFF(sys->SIMBEGINN.full(), sys->SIMENDE.full(), "n");
  const int32_t sim_steps = sys_series_steps(sys->SIMBEGINN.full(), sys->SIMENDE.full(), sys->DTMIN, sys->MONTHSTEP);
  int32_t zre_steps = sys_series_steps(r.window_start.full(), r.window_end.full(), sys->DTMIN, sys->MONTHSTEP);
  // The series window may be shorter than the simulation; the larger count gives every simulation
  // step a place.
  if (zre_steps < sim_steps) zre_steps = sim_steps;
  // The series write their debug lines to the test file while it is on.
  zre_set_debug_unit(sim_tstout() ? UNIT_TSTOUT : 0);
  if (ZRE_GROUPFILES(zre_steps, 0, true) == 0) {
    error = true;
    return;
  }
  if (!ZRE_PREPARE(0, sys->DTMIN, sys->MONTHSTEP, zre_steps, r.window_start.full(), r.window_end.full()))
    error = true;
}

void register_system_series(SimHooks& hooks) {
  hooks.ZRE_SIMSTART = [](std::string_view sim_start, std::string_view zre_start) {
    return ZRE_SIMSTART(sim_start, zre_start);
  };
  hooks.ZRE_STEP = [](int32_t nstep, std::string_view zre_date, int32_t dtsec) {
    return ZRE_STEP(nstep, zre_date, dtsec);
  };
  hooks.ZRE_CHECKSTEP = [] { return ZRE_CHECKSTEP(); };
  // The series save their values first; whatever the step close held before runs after.
  hooks.STEP_CLOSE = [rest = hooks.STEP_CLOSE](bool state_file) {
    if (!ZRE_SAVEPREV(state_file)) return false;
    // rest is a copy of the hook taken at registration, and an empty one counts as success.
    // Registering twice would chain the save twice.
    return !rest || rest(state_file);
  };
}

}  // namespace qx
