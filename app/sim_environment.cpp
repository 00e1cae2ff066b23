/*
 * Turns the settings file of a system into the shared run settings and the system's record.
 * SYS_ALL stamps the run, sets defaults, opens the .ALL file and picks a reader by the first three
 * characters of its version; the layouts 1.1 to 1.3 share read_ini, which works out the period for
 * the simulation mode and passes the collected values to SYS_SIMINFO. SYS_PERIOD_STEPS then
 * derives the step count from that record, so it has to come after a successful read. Readers
 * return the system index or 0, and a failure also clears the system's SYS_KNG entry.
 */
#include "app/sim_environment.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "app/result_states.h"
#include "app/run_info.h"
#include "app/system_record.h"
#include "core/console.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/output_files.h"
#include "core/settings_file.h"
#include "core/unit_table.h"
#include "network/kind_options.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_text.h"
#include "timeseries/date_value.h"

namespace qx {

namespace {

using Date17 = FixedText<17>;

// The log texts that differ between layouts "1.2"/"1.3" and "1.1".
struct LogTexts {
  std::string_view window_start, current_start, end_adjusted;
  // Indexed by the simulation mode minus 1. Each text ends in an open bracket, because read_ini
  // appends the section name and the closing one: mode 3 gives "Simulationsmodus: Realtime
  // (SIMREALTIME)".
  std::string_view mode[5];
  std::string_view rt_start, rt_end, rt_window_start, rt_window_end;
  std::string_view loop_start, loop_window, gen_ini_failed, gen_run_failed;
};

// Filled by position, so the order of the texts must follow the members of LogTexts; the same
// holds for kLogEn.
constexpr LogTexts kLogDe = {
    "Simulation-Start-Zeitreihen: ",
    "Simulation-Start: auf aktuelles Datum gesetzt > ",
    "Simulation-Ende: angepasst > ",
    {"Simulationsmodus: Zeitreihen (", "Simulationsmodus: Kurzfristprognose (", "Simulationsmodus: Realtime (",
     "Simulationsmodus: Monte-Carlo (", "Simulationsmodus: Szenarien ("},
    "Simulation-Start: angepasst >",
    "Simulation-Ende: auf aktuelles Datum gesetzt > ",
    "Simulation-Start-Zeitreihen: angepasst > ",
    "Simulation-Start-Zeitreihen: angepasst > ",
    "Simulation-Start: auf aktuelles Datum gesetzt >",
    "Simulation-Start-Zeitreihen: angepasst > ",
    " Fehler beim Initialisieren!",
    " Fehler bei der Zuflussgenerierung!",
};

constexpr LogTexts kLogEn = {
    "Simulation-Start-TimeSeries: ",
    "Simulation-Start: set to current date         > ",
    "Simulation-Ende: adjusted  > ",
    {"Simulationsmode:  TimeSeries (", "Simulationsmode: Short-Term Forecast(", "Simulationsmode: Realtime  (",
     "Simulationsmode: Monte-Carlo  (", "Simulationsmode: Ensembles  ("},
    "Simulation-Start: ajusted   >",
    "Simulation-End:  set to current date         > ",
    "Simulation-Start-TimeSeries: adjusted  > ",
    "Simulation-Start-TimeSeries  adjusted  > ",
    "Simulation-Start: set to current date         >",
    "Simulation-Start-TimeSeries: adjusted  > ",
    " Error while initialising  !",
    " Error while generating inflow    !",
};

// The position is the mode number minus 1. sim_mode_of spells out the same names with their
// numbers, so both must change together.
constexpr std::string_view kSectionOfMode[5] = {"SIMZRE", "SIMPROG", "SIMREALTIME", "SIMLOOP", "SIMSCE"};

// Text and value are joined without anything between them, so a text has to bring its own trailing
// blank.
void env_log(std::string_view text, std::string_view value = {}) {
  sys_log(std::string(LOG_SEPARATOR()) + std::string(text) + std::string(value));
}

// A checked date that is not the error date, which a text that is no date
// becomes.
bool sim_date_usable(Date17& date) {
  return DATE_CHECK(date) && DATE_TEXT2R8(date.full()) != DATE_ERROR_VALUE;
}

// The current date and hour from the run stamp, as an internal text.
bool current_hour(const SYSCONT& sys, Date17& out) {
  // Needs RUNSTAMP, which SYS_ALL sets before it calls a reader. The first 11 characters of the
  // internal text are the date, a blank and the hour, so "20240315 14:37:52" becomes "20240315
  // 14:00:00".
  Date17 intern;
  DATE_GER2INTERN(sys.RUNSTAMP.full(), intern);
  out = std::string(intern.full().substr(0, 11)) + ":00:00";
  return sim_date_usable(out);
}

// Binds a unit and a section so that a read names just the key and its default. The status of each
// read is dropped: a caller sees the value alone and cannot tell a missing key from one that holds
// the default.
struct IniReader {
  int32_t unit;
  std::string_view section;
  std::string str(std::string_view key, std::string_view def = {}) const {
    Text512 v;
    int32_t status = 0;
    INI_GET_STRING(unit, "", section, key, def, v, status);
    return std::string(v.view());
  }
  int32_t i(std::string_view key, int32_t def) const {
    int32_t status = 0;
    return INI_GET_INT(unit, "", section, key, def, status);
  }
  float r(std::string_view key, float def) const {
    int32_t status = 0;
    return INI_GET_REAL(unit, "", section, key, def, status);
  }
  bool b(std::string_view key, bool def) const {
    int32_t status = 0;
    return INI_GET_BOOL(unit, "", section, key, def, status);
  }
};

// The keys of layout "1.2"/"1.3" that layout "1.1" does not have.
bool not_in_layout11(std::string_view section, std::string_view key) {
  // Consulted for the options of the kinds alone; read_ini leaves out its own newer keys by
  // testing v11. Section and key are compared exactly, including upper and lower case.
  constexpr std::pair<std::string_view, std::string_view> kKeys[] = {
      {"SIMULATION", "StartKey"},         {"CALC", "SoilInterconnected"},
      {"CALC", "TempElevationFactor"},    {"CALC", "ApplyWindElevationCorrection"},
      {"CALC", "SoilEvaporationMode"},    {"FILES", "Soil"},
      {"FILES", "Crop"},                  {"FILES", "Hru"},
      {"FILES", "Groundwater"},           {"FILES", "Storage"},
      {"FILES", "Decimals"},              {"FILES", "ResultForStates"},
  };
  return std::find(std::begin(kKeys), std::end(kKeys), std::pair{section, key}) != std::end(kKeys);
}

// The steps of the period must fit the 32-bit step counters.
bool sim_step_count_fits(int64_t n_steps) { return n_steps >= 1 && n_steps <= INT32_MAX; }

// Accepts the mode as a number or as its section name: "4" and "SIMLOOP" both give 4. Blank or
// unknown text gives 0, and a number is returned unchecked, so the caller has to test for 1 to 5.
int32_t sim_mode_of(std::string_view value) {
  value = trim_right_blanks(value);
  if (value.empty()) return 0;
  int32_t v = 0;
  if (read_I(value, v) == EDIT_OK) return v;
  if (value == "SIMZRE") return 1;
  if (value == "SIMPROG") return 2;
  if (value == "SIMREALTIME") return 3;
  if (value == "SIMLOOP") return 4;
  if (value == "SIMSCE") return 5;
  return 0;
}

// Common exit of a failed read: clears the entry of the 1-based system index if it lies in the
// table, rewinds the unit and returns the 0 that callers take as failure.
int32_t fail(int32_t sysidx, int32_t unit) {
  SystemState& s = system_state();
  if (sysidx >= 1 && sysidx <= static_cast<int32_t>(s.SYS_KNG.size())) s.SYS_KNG[static_cast<size_t>(sysidx - 1)] = 0;
  unit_rewind(unit);
  return 0;
}

// The INI layouts; `v11` selects the smaller key set and English log texts.
int32_t read_ini(int32_t sysidx, int32_t unit, std::string_view path, std::string_view system, bool v11,
                 bool& error, bool& warning) {
  // Settings in r are written as they are read, so a read that fails halfway leaves the earlier
  // ones changed. The values in v reach the system record in one call at the end.
  SystemState& s = system_state();
  RunSettings& r = s.settings;
  const LogTexts& L = v11 ? kLogEn : kLogDe;
  if (s.error) {
    error = true;
    return fail(sysidx, unit);
  }
  if (s.warning) warning = true;
  SYSCONT* sys = SYS_GETPTR(sysidx);
  if (!sys) return fail(sysidx, unit);
  // Reports a numbered error but does not leave read_ini; the code after each call must return or
  // set had_error.
  auto err = [&](int32_t n, std::string_view p1, std::string_view p2) {
    error = MSG_ERROR(n, p1, p2, 0);
    sys_error(error);
  };
  auto warn = [&](int32_t n, std::string_view p1, std::string_view p2) {
    warning = MSG_WARNING(n, p1, p2, 0);
    sys_warning(warning);
  };
  SimInfoValues v;
  v.system = system;
  v.path = path;

  const IniReader name{unit, "NAME"};
  r.caption = name.str("Caption");
  v.text1 = name.str("Text1");
  v.text2 = name.str("Text2");
  v.text3 = name.str("Text3");

  const IniReader sim{unit, "SIMULATION"};
  r.sim_mode = sim_mode_of(sim.str("SimMode"));

  // Converts the first 16 characters, the length of "DD.MM.YYYY HH:MM", to the internal form. The
  // text as written in the file stays in raw, so that the log shows what was entered even when it
  // is no date.
  auto read_date = [&](std::string_view key, std::string_view def, Date17& out, std::string& raw) {
    raw = sim.str(key, def);
    const FixedText<16> g(raw);
    DATE_GER2INTERN(g.full(), out);
    return sim_date_usable(out);
  };
  Date17 start, end;
  std::string raw;
  // Collects errors so that a wrong start and a wrong end are both reported in one run before the
  // read stops.
  bool had_error = false;
  if (!read_date("SimStart", "", start, raw)) {
    err(MSG_DATE_WRONG, "ALL", "SimStart");
    had_error = true;
  }
  env_log("Simulation-Start: ", FixedText<16>(raw).full());
  if (!read_date("SimEnd", "", end, raw)) {
    err(MSG_DATE_WRONG, "ALL", "SimEnd");
    had_error = true;
  }
  env_log("Simulation-End: ", FixedText<16>(raw).full());
  if (had_error) return fail(sysidx, unit);
  // The length of the period is needed again below, for the end of the time series window and for
  // a start moved to the current date. The end must lie at least one minute after the start.
  int64_t minutes = DATE_TEXTDIFF(start.full(), end.full(), "n");
  if (minutes < 1) {
    err(MSG_DATE_WRONG, "ALL", "SimStart SimEnd");
    return fail(sysidx, unit);
  }

  // The time series may be read from another time than the simulated one. Without this key the
  // window begins at the simulation start.
  const std::string zre = sim.str("SimStartZre");
  if (!zre.empty()) {
    r.window_start_given = true;
    Date17 w;
    DATE_GER2INTERN(FixedText<16>(zre).full(), w);
    if (!sim_date_usable(w)) {
      err(MSG_DATE_WRONG, "ALL", "SimStartZre");
      had_error = true;
    }
    r.window_start = w.view();
  } else {
    r.window_start_given = false;
    r.window_start = start.view();
  }
  env_log(L.window_start, FixedText<16>(zre.empty() ? date_german_text(start.full()) : zre).full());
  auto plus = [](const Date17& from, int64_t n, std::string_view unit_letter) {
    Date17 out;
    int32_t wd = 0;
    DATE_TEXTADD_SUB(out, from.full(), n, unit_letter, wd);
    return out;
  };
  // The window gets the length of the period: a run from 01.01.2024 to 03.01.2024 has 2880
  // minutes, so a window starting on 01.01.1990 ends on 03.01.1990.
  r.window_end = plus(r.window_start, minutes, "n").view();

  r.use_current_date = sim.b("UseCurrentDate", false);
  // Moves the period to the current hour and keeps its length. The window was fixed above from the
  // dates in the file and stays where it is, unless mode 3 or 4 replaces it below.
  if (r.use_current_date) {
    Date17 now;
    if (!current_hour(*sys, now)) {
      err(MSG_DATE_WRONG, "ALL", "UseCurrentDate");
      had_error = true;
    } else {
      start = now;
      env_log(L.current_start, date_german_text(start.full()));
      end = plus(start, minutes, "n");
      env_log(L.end_adjusted, date_german_text(end.full()));
    }
  }

  const int32_t step_min = sim.i("TimeStep_min", 0);
  v.month_step = sim.b("TimeStep_month", false);
  // Computed in 64 bits, since 60 times a large 32-bit minute value would overflow.
  const int64_t secs = 60LL * step_min;
  if (!v.month_step) {
    // The limits are one minute and 30 days (43200 minutes). Monthly steps skip this check.
    if (secs < 60 || secs > 2592000) err(MSG_STEP_RANGE, "ALL ", "TimeStep_min"), had_error = true;
    if (secs == 0) err(MSG_STEP_MISSING, "ALL ", "TimeStep_month"), had_error = true;
  }
  v.dtmin = step_min;
  // With monthly steps the value arrives here unchecked, so it is clamped to keep the narrowing
  // within 32 bits.
  v.dtsec = static_cast<int32_t>(std::clamp<int64_t>(secs, INT32_MIN, INT32_MAX));

  r.view_time_step = sim.i("ViewTimeStep", 1);
  v.sim_block = sim.i("SimBlock", 13);
  if (!v11) {
    r.start_key = sim.str("StartKey");
    // A start key that is not empty switches the mode on. Layout 1.1 keeps the blank key and the
    // false that SYS_ALL has set.
    r.start_element_mode = !r.start_key.empty();
  }

  // Nothing below may run on a wrong date or step, so the errors collected so far end the read
  // here.
  if (had_error) return fail(sysidx, unit);
  if (r.sim_mode < 1 || r.sim_mode > 5) {
    err(MSG_DATE_WRONG, "ALL", "SimMode");
    return fail(sysidx, unit);
  }
  // Built before the switch because mode 4 also logs it when the inflow generation fails. The
  // range check above keeps both indices within 0 to 4.
  const std::string mode_line = std::string(L.mode[r.sim_mode - 1]) + std::string(kSectionOfMode[r.sim_mode - 1]) + ")";
  switch (r.sim_mode) {
    case 1:
      r.extent_zre = IniReader{unit, "SIMZRE"}.b("ExtentZre", false);
      break;
    case 2:
      r.forecast_id = IniReader{unit, "SIMPROG"}.i("KProgID", 0);
      // Numbers from 1 up name a forecast; the default 0 leaves the forecast run off.
      r.forecast_run = r.forecast_id >= 1;
      break;
    // The period ends at the current hour and reaches back by PreStartCount units of PreStartStep.
    // SimStart and SimEnd are replaced, yet they must still be valid, because they were checked
    // before the switch.
    case 3: {
      const IniReader rt{unit, "SIMREALTIME"};
      r.prestart_step = rt.str("PreStartStep", "w");
      r.prestart_count = rt.i("PreStartCount", 1);
      if (r.prestart_count < 1) {
        err(MSG_DATE_WRONG, "ALL", "PreStartCount");
        return fail(sysidx, unit);
      }
      Date17 now;
      if (!current_hour(*sys, now)) {
        err(MSG_DATE_WRONG, "ALL", "UseCurrentDate");
        return fail(sysidx, unit);
      }
      end = now;
      r.extent_zre = true;
      int32_t wd = 0;
      const DATE_VALUE st = DATE_ADD(DATE_TEXT2R8(end.full()), -r.prestart_count, r.prestart_step.full(), wd);
      DATE_R82TEXT17(st, start);
      env_log(L.rt_start, date_german_text(start.full()));
      env_log(L.rt_end, date_german_text(end.full()));
      // The window is set equal to the new period, which also overrides a SimStartZre from the
      // file.
      r.window_start = start.view();
      r.window_end = end.view();
      r.window_start_given = true;
      env_log(L.rt_window_start, date_german_text(start.full()));
      env_log(L.rt_window_end, date_german_text(end.full()));
      break;
    }
    case 4: {
      // Forces monthly steps whatever TimeStep_month says. The step length was checked earlier
      // under the value from the file.
      v.month_step = true;
      const IniReader lp{unit, "SIMLOOP"};
      r.time_step_count = lp.i("TimeStepCount", 12);
      r.loop_count = lp.i("LoopCount", 0);
      r.use_sim_start = lp.b("UseSimStart", false);
      r.q_generation = lp.b("QGeneration", true);
      r.mcs_file = std::string(path) + std::string(system) + ".MCS";
      if (r.time_step_count < 1 || r.time_step_count > 12) {
        err(MSG_DATE_WRONG, "ALL", "LoopCount");
        return fail(sysidx, unit);
      }
      if (!r.use_sim_start) {
        Date17 now;
        current_hour(*sys, now);
        start = now;
      }
      // Keeps year and month and goes to the first day at midnight: "20240315 14:00:00" becomes
      // "20240301 00:00:00".
      start = std::string(start.full().substr(0, 6)) + "01 00:00:00";
      if (!DATE_CHECK(start)) {
        err(MSG_DATE_WRONG, "ALL", "SIMLOOP");
        return fail(sysidx, unit);
      }
      r.extent_zre = true;
      // Both ends count as steps, hence one month less: 12 steps from 01.01.2024 end on
      // 01.12.2024. Without a step length SYS_PERIOD_STEPS gets back to 12 from a difference of 11
      // months plus 1.
      end = plus(start, r.time_step_count - 1, "m");
      env_log(L.loop_start, date_german_text(start.full()));
      env_log(L.end_adjusted, date_german_text(end.full()));
      r.window_start = start.view();
      r.window_end = end.view();
      r.window_start_given = true;
      env_log(L.loop_window, date_german_text(start.full()));
      env_log(L.loop_window, date_german_text(end.full()));
      r.loop_name = r.caption.view();
      if (s.hooks.LOOP_SET_CHAR) s.hooks.LOOP_SET_CHAR(0, "Name", r.caption.view());
      if (s.hooks.LOOP_SET_INT) s.hooks.LOOP_SET_INT(0, "NLoop", r.loop_count);
      if (r.q_generation) {
        const SystemHooks& h = s.hooks;
        // The generator is reached through hooks that may be unset. All four are tested first, and
        // the short circuit below then keeps the first one from being called when it is empty.
        const bool built = h.GEN_MONTECARLO_INI && h.GEN_SET_CHAR && h.GEN_SET_INT && h.STOCHGEN_RUN;
        if (!built) CONSOLE_WRITE("The stochastic inflow generation is not available.", 15, 0, false, false);
        if (!built || h.GEN_MONTECARLO_INI(1, LOG_UNIT()) != 1) {
          env_log(mode_line, L.gen_ini_failed);
          err(MSG_INFLOW_INIT, "MCS", "");
          return fail(sysidx, unit);
        }
        // Order matters: the generator is initialised first, then given title, period and number
        // of steps, and run last. A result other than 1 ends the read.
        h.GEN_SET_CHAR(1, "Titel", r.caption.view());
        h.GEN_SET_CHAR(1, "SimStart", date_german_text(start.full()));
        h.GEN_SET_CHAR(1, "SimEnd", date_german_text(end.full()));
        h.GEN_SET_INT(1, "NCountProg", r.time_step_count);
        if (h.STOCHGEN_RUN(1, 4000, r.mcs_file.view()) != 1) {
          env_log(mode_line, L.gen_run_failed);
          err(MSG_INFLOW_MONTECARLO, "MCS", "");
          return fail(sysidx, unit);
        }
      }
      break;
    }
    default:
      break;
  }
  // Comes after the switch, so it stands in the log for a mode whose own settings were accepted.
  env_log(mode_line);

  r.postprocessing = IniReader{unit, "POSTPROCESSING"}.b("IsActive", false);
  const IniReader sc{unit, "STARTCONDITION"};
  v.urban_loss = std::max(sc.r("UrbanLoss", 4.0f), 0.0f);
  // A percentage in the file, a fraction in the record, with a floor of 1 percent: 80 becomes 0.8
  // and 0 becomes 0.01.
  v.reservoir_fill = std::max(sc.r("ReservoirFill", 100.0f), 1.0f) / 100.0f;

  const IniReader calc{unit, "CALC"};
  v.do_control = calc.b("CntrlFunction", true);
  v.do_objective = calc.b("ObjectiveFunction", true);
  v.expo = calc.r("Expo", 0.0f);
  // Both error limits are given in percent and kept as fractions, so 5 becomes 0.05.
  v.err_gauge = calc.r("ErrGauge", 0.0f) / 100.0f;
  v.err_objective = calc.r("ErrObjective", 0.0f) / 100.0f;
  // A negative PsiEndScs switches the controls on, whichever kind keeps it.
  if (calc.r("PsiEndScs", 1.0f) < 0.0f) v.do_control = true;
  // The result lies between 1 and 25: the default 0 gives 1, and 40 gives 25.
  v.max_iteration = std::clamp(calc.i("MaxIteration", 0), 1, 25);
  if (!v11) {
    r.soil_interconnected = calc.b("SoilInterconnected", false);
    r.temp_elevation_factor = calc.r("TempElevationFactor", 0.6f);
    r.apply_wind_elevation_correction = calc.b("ApplyWindElevationCorrection", true);
  }

  const IniReader files{unit, "FILES"};
  v.out_max = files.b("Max", true);
  v.is_bil = files.b("Blz", true);
  v.out_prb = files.b("Prob", false);
  v.is_wel = files.b("Wel", true);
  v.out_csv = files.b("Csv", false);
  v.out_bin = files.b("Bin", false);
  v.out_ani = files.b("Ani", false);
  r.overview_only = files.b("OverviewOnly", false);
  if (v11) {
    // These keys are not asked for in layout 1.1. Zeroing them here also replaces the 1 that
    // SYS_ALL presets for out_soil.
    r.out_soil = r.out_crop = r.out_hru = r.out_groundwater = r.out_storage = 0;
    v.decimals = 5;
  } else {
    r.out_soil = files.i("Soil", 0);
    r.out_crop = files.i("Crop", 0);
    r.out_hru = files.i("Hru", 0);
    r.out_groundwater = files.i("Groundwater", 0);
    r.out_storage = files.i("Storage", 0);
    v.decimals = files.i("Decimals", 1);
    r.result_states = files.str("ResultForStates");
    // The selection of result states, before any element kind sets its output flags.
    RESULT_SETSTATES(r.result_states.view());
  }
  v.result_each_time_step = files.i("ResultEachTimeStep", 1);

  // A negative Expo is reported but kept, whereas a negative ErrGauge is reported and then set to
  // 0.
  if (v.expo < 0.0f) warn(WRN_EXPO_NEGATIVE, "ALL", "Expo");
  if (v.err_gauge < 0.0f || v.err_gauge > 10.0f) {
    warn(WRN_ERRGAUGE_RANGE, "ALL", "ErrGauge");
    if (v.err_gauge < 0.0f) v.err_gauge = 0.0f;
  }
  // The order decides about the warning: without Blz, Prob goes off silently here, so the test
  // below finds it off already. The warning appears when Blz is on and Wel is off. Csv and Bin go
  // off with Wel without a message.
  if (!v.is_bil) v.out_prb = false;
  if (!v.is_wel) {
    v.out_csv = false;
    v.out_bin = false;
    if (v.out_prb) {
      v.out_prb = false;
      warn(WRN_PROB_WITHOUT_OUTPUT, "ALL ", "Prob");
    }
  }

  // Taken over this late because the current date and modes 3 and 4 may have replaced the dates
  // from the file.
  v.sim_start = start.view();
  v.sim_end = end.view();
  // The kinds' own options, by section and key.
  kind_options_read([unit, v11](const KindOption& o) -> double {
    // Returns before any read, so the key does not count as asked for and stray_keys_warning can
    // report it if the file has it.
    if (v11 && not_in_layout11(o.section, o.key)) return o.fallback;
    int32_t status = 0;
    // An option with an integer target is read as an integer, any other as a real; both go back as
    // double.
    if (o.integer != nullptr) return INI_GET_INT(unit, "", o.section, o.key, static_cast<int32_t>(o.fallback), status);
    return INI_GET_REAL(unit, "", o.section, o.key, static_cast<float>(o.fallback), status);
  });
  // Hands over everything collected in v. SYS_PERIOD_STEPS later works on the dates and the step
  // length in the system record, so it relies on this call having succeeded.
  if (!SYS_SIMINFO(sysidx, v)) {
    err(MSG_START_NOT_FOUND, "ALL ", "    ");
    return fail(sysidx, unit);
  }
  unit_rewind(unit);
  return sysidx;
}

// A key of the file that no reader of its layout asks for is never used:
// one warning each, with the line and the key it most likely means. A read
// that failed asked only for the keys before the failure: then only a key
// near one it asked for is named (the likely cause), and no section.
void stray_keys_warning(std::string_view file, int32_t unit, bool read_whole) {
  // An entry with an empty key stands for a whole section that is not read, and one with an empty
  // nearest has no similar key to suggest. The result of the read is not changed by these
  // warnings.
  for (const SettingsStrayKey& k : settings_stray_keys(unit, kSectionOfMode)) {
    if (!read_whole && (k.key.empty() || k.nearest.empty())) continue;
    std::string t = "SYS_ALL - " + std::string(file) + ", line " + std::to_string(k.line) + ": ";
    if (k.key.empty())
      t += "section [" + k.section + "] is not read by this program; its keys are ignored";
    else
      t += "[" + k.section + "] key \"" + k.key + "\" is not a key of this section and is ignored";
    if (!k.nearest.empty()) t += " (did you mean \"" + k.nearest + "\"?)";
    LOG_WRITE(t, LOG_KIND_WARNING());
  }
}

// Console output alone; the numbered error is raised by SYS_ALL just before.
void missing_file_block() {
  for (int i = 0; i < 4; ++i) CONSOLE_WRITE("", 0, 0, false, false);
  for (std::string_view t : {"   -------------------------------", "        No *.ALL file found!      ", "",
                             "     ******  C A N C E L   ******  ", "   -------------------------------"})
    CONSOLE_WRITE(t, 15, 0, false, false);
}

}  // namespace

// Layouts 1.2 and 1.3 are read alike, so the version is not used.
int32_t SYS_ALL_INI(int32_t sysidx, int32_t unit, std::string_view path, std::string_view system,
                    std::string_view /*version*/, bool& error, bool& warning) {
  return read_ini(sysidx, unit, path, system, false, error, warning);
}

int32_t SYS_ALL_V11(int32_t sysidx, int32_t unit, std::string_view path, std::string_view system,
                    bool& error, bool& warning) {
  return read_ini(sysidx, unit, path, system, true, error, warning);
}

// Derives the minutes, the numeric dates and the step count from SIMBEGINN, SIMENDE and DTSEC, so
// it has to run again after any of these changes. Returns false without a system record or when
// the count does not fit; the derived fields are already written in the second case.
bool SYS_PERIOD_STEPS(int32_t sysidx) {
  SYSCONT* sys = SYS_GETPTR(sysidx);
  if (sys == nullptr) return false;
  RunSettings& r = system_state().settings;
  sys->SIMMINUTES = DATE_TEXTDIFF(sys->SIMBEGINN.full(), sys->SIMENDE.full(), "n");
  // Whole minutes: a step length below 60 seconds gives 0 and leads to the monthly count.
  const int64_t step_minutes = sys->DTSEC / 60;
  if (step_minutes > 0) {
    // The start counts as a step of its own, hence the 1: 2880 minutes in steps of 60 give 49. A
    // period that is no multiple of the step is rounded, so 100 minutes give 2 + 1 = 3.
    r.n_steps = std::llround(static_cast<double>(sys->SIMMINUTES) / static_cast<double>(step_minutes)) + 1;
  } else {
    // Monthly steps without a step length: one step per month.
    r.n_steps = std::llround(DATE_DIFF(DATE_TEXT2R8(sys->SIMBEGINN.full()), DATE_TEXT2R8(sys->SIMENDE.full()), "m")) + 1;
  }
  sys->R8SIMBEGINN = DATE_TEXT2R8(sys->SIMBEGINN.full());
  sys->R8SIMENDE = DATE_TEXT2R8(sys->SIMENDE.full());
  return sim_step_count_fits(r.n_steps);
}

int32_t SYS_ALL(int32_t sysidx, int32_t unit, std::string_view path, std::string_view system,
                bool& error, bool& warning) {
  SystemState& s = system_state();
  RunSettings& r = s.settings;
  int32_t result = 0;
  SYSCONT* sys = SYS_GETPTR(sysidx);
  if (s.error || !sys) {
    error = error || s.error;
  } else {
    if (s.warning) warning = true;
    // The settings are shared state that outlives a call. These defaults keep values of an earlier
    // read from showing through where a layout has no key for them.
    r.out_soil = 1;
    r.out_crop = r.out_hru = r.out_groundwater = r.out_storage = 0;
    r.decimals = 5;
    r.temp_elevation_factor = 0.6f;
    r.apply_wind_elevation_correction = true;
    r.start_key = "    ";
    r.start_element_mode = false;
    r.storage_mode = 0;
    FixedText<512> stamp;
    DATE_NOWSTAMP(stamp);
    // Must be set before a reader runs, since current_hour takes the current date from this stamp
    // and not from the clock.
    sys->RUNSTAMP = stamp.full().substr(0, 19);
    r.path = path;
    r.system_name = system;
    const std::string file = std::string(path) + std::string(system) + ".ALL";
    if (FILE_OPEN_TEXT(unit, file, 1) != 1) {
      error = MSG_ERROR(MSG_ALL_MISSING, "ALL ", "    ", 0);
      sys_error(error);
      missing_file_block();
    } else {
      run_input_add(file);
      FixedText<16> version;
      int32_t status = 0;
      // Tracing starts before the version is read, so that this key counts as asked for too. It
      // stays on through the reader and is switched off with 0 once the stray keys are reported.
      settings_trace_keys(unit);
      INI_GET_STRING(unit, "", "SETTINGS", "VERSION", "1.0", version, status);
      unit_rewind(unit);
      // Three characters decide, so "1.25" is read as layout 1.2.
      const std::string_view v3 = version.full().substr(0, 3);
      if (v3 == "1.0") {
        result = SYS_ALL_V10(sysidx, unit, path, system, error, warning);
      } else if (v3 == "1.1") {
        result = SYS_ALL_V11(sysidx, unit, path, system, error, warning);
      } else if (v3 == "1.2" || v3 == "1.3") {
        result = SYS_ALL_INI(sysidx, unit, path, system, version.view(), error, warning);
      } else {
        // No reader runs here, so the result stays 0 and the system counts as not loaded.
        LOG_WRITE("SYS_ALL - " + file + ": [SETTINGS] VERSION \"" + std::string(version.view()) +
                      "\" is no layout this program reads (1.0, 1.1, 1.2, 1.3)",
                  LOG_KIND_ERROR());
      }
      // A result above 0 tells that the reader got to its end; after a failure the warnings are
      // limited to likely misspellings.
      if (v3 == "1.1" || v3 == "1.2" || v3 == "1.3") stray_keys_warning(file, unit, result > 0);
      settings_trace_keys(0);
      if (result > 0 && !SYS_PERIOD_STEPS(sysidx)) {
        // The time loop and the result files count steps in 32 bits.
        error = MSG_ERROR(MSG_DATE_WRONG, "ALL", "SimStart SimEnd", 0);
        sys_error(error);
        result = 0;
      }
    }
  }
  // Covers every way to fail, including those before a reader was called. The index is tested
  // because it may lie outside the table.
  if (result < 1 && sysidx >= 1 && sysidx <= static_cast<int32_t>(s.SYS_KNG.size()))
    s.SYS_KNG[static_cast<size_t>(sysidx - 1)] = 0;
  // The file stays open and is left at its start. The test is needed because the unit may not be
  // connected, for instance when the file could not be opened.
  if (unit_is_connected(unit)) unit_rewind(unit);
  return result > 0 ? result : 0;
}

}  // namespace qx
