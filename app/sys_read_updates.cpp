/*
 * Reads the parameter-update file of a variation run and applies its "SIM" entries to the system
 * record, the run settings and the forecast updates. SYS_READUPD fills the update store;
 * SYS_UPDSETTINGS then queries it key by key through sim_value and writes accepted values to the
 * log and the console. The order of the keys matters: the period comes before the series window,
 * the monthly switch before the step length, and the number of steps is computed last from the
 * results.
 */
#include "app/sys_read_updates.h"

#include <string>
#include <string_view>

#include "app/forecast_definition.h"
#include "app/sim_environment.h"
#include "app/system_record.h"
#include "core/console.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "network/parameter_updates.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_text.h"
#include "timeseries/date_value.h"

namespace qx {

namespace {

// The step length a run accepts without monthly steps [s].
constexpr int64_t STEP_SECONDS_MIN = 60;
// The upper limit is 30 days of 86400 s, or 43200 minutes.
constexpr int64_t STEP_SECONDS_MAX = 2592000;

void console_at_15(std::string_view text) { CONSOLE_WRITE(text, 15, 0, false, false); }

enum class Kind { DATE,
                  BOOL,
                  INT,
                  SNGL };

// The one value of the "SIM" update with the key, in the kind asked for;
// false when there is none (a warning for more than one value or a value
// of another type).
struct SimValue {
  FixedText<17> date;  // internal text with seconds "00"
  bool b = false;
  int32_t i = 0;
  float r = 0.0f;
};

bool sim_value(std::string_view key, Kind kind, SimValue& out) {
  int32_t index = 0;
  double r8 = 0.0;
  float r4 = 0.0f;
  int32_t i4 = 0;
  bool b = false;
  UpdText16 text, date;
  // Called with index 0, the store returns the number of values in index. A missing key ends here
  // without a warning, because an update is optional.
  if (!UPD_GETVALUE("SIM", key, index, r8, r4, i4, b, text, date) || index < 1) return false;
  const std::string_view type = UPD_VALUETYPE("SIM", key);
  const bool fits = (kind == Kind::DATE && type == "DATE") || (kind == Kind::BOOL && type == "BOOL") ||
                    (kind == Kind::INT && type == "INT") || (kind == Kind::SNGL && type == "SNGL");
  const bool single = index == 1;
  // The second call asks for value 1 itself; index held the count until now.
  index = 1;
  if (!single || !fits || !UPD_GETVALUE("SIM", key, index, r8, r4, i4, b, text, date)) {
    sys_warning(MSG_WARNING(WRN_UPD_VALUE, "UPD", key, 0));
    return false;
  }
  // The date keeps its minutes; the setting's seconds are "00".
  out.date = std::string(date.full().substr(0, 14)) + ":00";
  out.b = b;
  out.i = i4;
  out.r = r4;
  return true;
}

// An integer "SIM" setting whose log parameter and console text are the
// same words: the accepted value goes to `target`, the log and the console.
void take_int(std::string_view key, std::string_view text, int32_t& target) {
  SimValue v;
  // Without a usable update the target keeps its former value, and nothing is logged.
  if (!sim_value(key, Kind::INT, v)) return;
  target = v.i;
  LOG_UPDATE_INT("SYS", "[-]", text, v.i);
  console_at_15("   Update - " + std::string(text) + std::to_string(v.i));
}

// Moves an internal date text by a number of minutes; the weekday that the date routine also
// returns is dropped.
FixedText<17> plus_minutes(std::string_view from, int64_t minutes) {
  FixedText<17> out;
  int32_t wd = 0;
  DATE_TEXTADD_SUB(out, from, minutes, "n", wd);
  return out;
}

}  // namespace

void SYS_UPDSETTINGS(int32_t system, bool& error, bool& /*warning*/) {
  SYSCONT* sys = SYS_GETPTR(system);
  if (sys == nullptr) return;
  RunSettings& r = system_state().settings;
  ForecastUpdates& fc = forecast_updates();
  SimValue v;

  // 1, 2: the period.
  if (sim_value("SIMSTART", Kind::DATE, v) && DATE_CHECK(v.date)) {
    sys->SIMBEGINN = v.date;
    fc.SIMSTART = v.date;
    LOG_UPDATE_TEXT("SYS", "[-]", "Simulationsbeginn", date_german_text(v.date.full()));
    console_at_15("   Update - Simulation Start : " + date_german_text(v.date.full()));
  }
  if (sim_value("SIMEND", Kind::DATE, v) && DATE_CHECK(v.date)) {
    sys->SIMENDE = v.date;
    LOG_UPDATE_TEXT("SYS", "[-]", "Simulationsende", date_german_text(v.date.full()));
    console_at_15("   Update - Simulation End : " + date_german_text(v.date.full()));
  }
  int64_t minutes = DATE_TEXTDIFF(sys->SIMBEGINN.full(), sys->SIMENDE.full(), "n");
  // An end equal to or before the start gives less than 1 minute. The error is only flagged here:
  // the remaining settings are still read, but the step count at the end is skipped.
  if (minutes < 1) {
    MSG_ERROR(MSG_DATE_WRONG, "ALL", "SimStart SimEnd", 0);
    error = true;
  }
  // Without a window start of its own, the series window follows the simulation start, including
  // one just changed above. A SIMSTARTZRE update can still replace it.
  if (!r.window_start_given) {
    r.window_start = sys->SIMBEGINN;
    LOG_UPDATE_TEXT("SYS", "[-]", "Simulation-Start-Zeitreihen", date_german_text(r.window_start.full()));
  }
  // 3: the time-series window.
  if (sim_value("SIMSTARTZRE", Kind::DATE, v) && DATE_CHECK(v.date)) {
    r.window_start = v.date;
    LOG_UPDATE_TEXT("SYS", "[-]", "Simulation-Start-Zeitreihen", date_german_text(v.date.full()));
    console_at_15("   Update - Simulation-Start-ZRE: " + date_german_text(v.date.full()));
  }
  // The window end is not a setting of its own: it lies as far from the window start as the
  // simulation end from its start. A simulation of 2880 minutes with a window from 1 June
  // therefore reads the series up to 3 June.
  r.window_end = plus_minutes(r.window_start.full(), minutes);
  LOG_UPDATE_TEXT("SYS", "[-]", "Simulation-End-Zeitreihen", date_german_text(r.window_end.full()));

  // 4, 5: the step.
  if (sim_value("TIMESTEPMONTH", Kind::BOOL, v)) {
    sys->MONTHSTEP = v.b;
    LOG_UPDATE_TEXT("SYS", "[-]", "Monatszeitschritt", "dt=Monat");
    console_at_15("   Update - TimeStep Month   ");
  }
  if (sim_value("TIMESTEP_MIN", Kind::INT, v)) {
    // The product is formed in 64 bits so that a large number of minutes cannot overflow before
    // the range test. 60 minutes become 3600 s and pass; 50000 minutes become 3000000 s and are
    // refused unless monthly steps are on.
    const int64_t seconds = 60LL * v.i;
    if (!sys->MONTHSTEP && (seconds < STEP_SECONDS_MIN || seconds > STEP_SECONDS_MAX)) {
      // A step the run cannot compute with: the old step stays.
      sys_warning(MSG_WARNING(WRN_UPD_VALUE, "UPD", "TIMESTEP_MIN", 0));
    } else {
      sys->DTMIN = v.i;
      // DTMIN and DTSEC describe the same step and must change together.
      sys->DTSEC = static_cast<int32_t>(seconds);
      fc.TIMESTEP_MIN = v.i;
      LOG_UPDATE_INT("SYS", "[min]", "Zeitschritt", v.i);
      console_at_15("   Update - TimeStep   " + std::to_string(v.i));
    }
  }
  // 6 to 9: the short-term forecast.
  take_int("KPROG_ID", "KurzfristprogID", r.forecast_id);
  if (sim_value("KPROG_N", Kind::SNGL, v)) {
    fc.KPROG_N = v.r;
    LOG_UPDATE_REAL("SYS", "[-]", "Kurzfristprog - N", v.r);
    console_at_15("   Update - Kurzfristprog - N" + std::to_string(v.r));
  }
  take_int("KPROG_D", "Kurzfristprog - D", fc.KPROG_D);
  take_int("KPROG_NID", "Kurzfristprog - NId", fc.KPROG_NID);
  // 10: results at the current date, in the time-series and forecast modes.
  if ((r.sim_mode == 1 || r.sim_mode == 2) && sim_value("CURDATE_RESULT", Kind::BOOL, v)) {
    r.use_current_date = v.b;
    LOG_UPDATE_BOOL("SYS", "[-]", "Ausgabedatum", v.b);
    console_at_15("   Update - Ausgabedatum       " + std::string(v.b ? "true" : "false"));
    if (v.b) {
      // The length is taken before the start moves, so that the shifted period keeps its duration.
      const int64_t length = DATE_TEXTDIFF(sys->SIMBEGINN.full(), sys->SIMENDE.full(), "n");
      FixedText<17> intern;
      DATE_GER2INTERN(sys->RUNSTAMP.full(), intern);
      // The first 11 characters reach to the hour, so a run stamp of 14:37 starts the period at
      // 14:00:00.
      FixedText<17> start(std::string(intern.full().substr(0, 11)) + ":00:00");
      if (!DATE_CHECK(start)) {
        MSG_ERROR(MSG_UPD_CURDATE, "UPD", "CURDATE_RESULT", 0);
        error = true;
      } else {
        sys->SIMBEGINN = start;
        sys->SIMENDE = plus_minutes(start.full(), length);
      }
    }
  }
  // The number of steps follows the changed period and step.
  if (!error && !SYS_PERIOD_STEPS(system)) {
    MSG_ERROR(MSG_DATE_WRONG, "ALL", "SimStart SimEnd", 0);
    error = true;
  }
}

void SYS_READUPD(int32_t system, int32_t base_unit, bool& error, bool& warning) {
  console_at_15("    Reading Updates of Parameters ");
  console_at_15("   -------------------------------");
  const RunSettings& r = system_state().settings;
  if (UPD_VARIATION() != 0) {
    const std::string path(r.path.view());
    const std::string name = path + std::string(r.system_name.view()) + ".upd";
    if (unit_file_exists(name)) {
      // A negative result means the reading failed; the settings are then left as they were.
      if (UPD_READ(UPD_FILE_UNIT, base_unit, path, name) < 0) {
        error = true;
      } else {
        SYS_UPDSETTINGS(system, error, warning);
      }
    }
  }
  // Reached on every path, also when the variation number is 0 or the file does not exist.
  FILE_CLOSE(UPD_FILE_UNIT);
}

}  // namespace qx
