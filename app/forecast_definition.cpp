#include "app/forecast_definition.h"

#include <cmath>
#include <string>

#include "app/run_state.h"
#include "app/sim_settings.h"
#include "app/system_record.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/fixed_fields.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/settings_file.h"
#include "core/unit_table.h"
#include "elements/hydrology/design_storm_tables.h"
#include "network/element_kinds.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_text.h"
#include "timeseries/date_value.h"

namespace qx {

namespace {

ForecastDefinitionState g_state;  // the module's one state

constexpr size_t kLineMax = 512;

// The start date of the record as a checked internal text; false when the
// fields give no valid date.
bool start_text(const ForecastDefinition& d, FixedText<17>& out) {
  FixedText<17> t("00000000 00:00:00");
  DATE_TEXT_JOIN(d.year, d.month, d.day, d.hour, d.minute, d.second, t);
  if (!DATE_CHECK(t)) return false;
  const DATE_VALUE v = DATE_TEXT2R8(t.full());
  if (v == DATE_ERROR_VALUE) return false;
  DATE_R82TEXT17(v, out);
  return true;
}

void invalid(std::string_view parameter, int32_t id, bool& error) {
  error = MSG_ERROR(MSG_PRO_PARAM_INVALID, "KPRO", parameter, id) || error;
}

// The reader of a kind's forecast section, only when the system has
// elements of the kind; a kind without a reader cannot take part in a
// forecast run.
int32_t kind_forecast(int32_t ksys, int32_t count, const ForecastReadArgs& args, bool& error, bool& called) {
  called = false;
  if (count <= 0) return 0;
  ElementKindOps* ops = element_kind_ops(ksys);
  if (ops == nullptr || ops->forecast == nullptr || !ops->forecast->READ) {
    LOG_WRITE("Forecast of element kind " + std::string(KIND_NAME(ksys)) + " is not available in this program.",
              LOG_KIND_ERROR());
    error = true;
    return -1;
  }
  called = true;
  return ops->forecast->READ(args);
}

}  // namespace

ForecastDefinitionState& forecast_definition_state() { return g_state; }
void forecast_definition_reset() { g_state = ForecastDefinitionState(); }
ForecastUpdates& forecast_updates() { return g_state.updates; }

bool forecast_read_record(std::string_view line, ForecastDefinition& def) {
  if (line.size() > kLineMax) line = line.substr(0, kLineMax);
  ForecastDefinition d;
  if (!(int_at(line, 4, 4, d.ID) && int_at(line, 18, 4, d.dtA) && int_at(line, 23, 4, d.dtE) &&
        int_at(line, 28, 4, d.dt) && int_at(line, 33, 2, d.day) && int_at(line, 36, 2, d.month) &&
        int_at(line, 39, 4, d.year) && int_at(line, 44, 2, d.hour) && int_at(line, 47, 2, d.minute) &&
        real_at(line, 52, 6, d.N) && int_at(line, 59, 4, d.D) && int_at(line, 64, 3, d.NID) &&
        int_at(line, 70, 4, d.wave) && real_at(line, 75, 6, d.P1) && real_at(line, 82, 6, d.P2)))
    return false;
  def = d;
  return true;
}

void SYS_READPRO(int32_t sysidx, bool& error, int32_t /*scenario: the records carry their forecast*/) {
  ForecastDefinitionState& st = g_state;
  const int32_t id = sim_forecast_id();
  if (id == 0) return;
  const std::string name = sim_job_state().base_name.str() + ".pro";
  if (!unit_file_exists(name)) return;
  SYSCONT* sys = SYS_GETPTR(sysidx);
  if (sys == nullptr) {
    error = true;
    return;
  }
  constexpr int32_t unit = UNIT_FORECAST_FILE;
  const auto done = [&](int32_t status) {
    st.status = status;
    FILE_CLOSE(unit);
  };
  if (FILE_OPEN_TEXT(unit, name, 1) != 1) {
    error = MSG_ERROR(MSG_PRO_NOT_OPENED, ".PRO", "    ", 0) || error;
    return done(-101);
  }
  FixedText<512> value;
  if (INI_FIND_KEY(unit, name, "KPRO", "N", " ", value) < 0) {
    error = MSG_ERROR(MSG_PRO_KEY_MISSING, "KPRO", "N", 0) || error;
    return done(-107);
  }
  // The first record with the run's number after the N line.
  ForecastDefinition def;
  bool found = false;
  std::string_view line;
  while (!found && unit_read_line_view(unit, line)) {
    ForecastDefinition d;
    if (forecast_read_record(line, d) && d.ID == id) {
      def = d;
      found = true;
    }
  }
  if (!found) {
    error = MSG_ERROR(MSG_PRO_STORM_UNKNOWN, "KPRO", "    ", id) || error;
    return done(-145);
  }

  // The system parameter updates replace the record's values.
  const ForecastUpdates& up = st.updates;
  if (up.KPROG_N > 0.0f) def.N = up.KPROG_N;
  if (up.KPROG_D > 0) def.D = up.KPROG_D;
  if (up.KPROG_NID >= 0) def.NID = up.KPROG_NID;
  if (up.TIMESTEP_MIN > 0) def.dt = up.TIMESTEP_MIN;
  if (!up.SIMSTART.empty()) {
    DATE_TEXT_SPLIT(up.SIMSTART.full(), def.year, def.month, def.day, def.hour, def.minute, &def.second);
  }
  st.def = def;

  // Every check runs; a window without steps (dtE before dtA) is refused
  // like one above the largest step count.
  bool bad = false;
  if (def.dt < 1) invalid("Timestep: dt", id, bad);
  if (def.dtA < 1) invalid("TimeStep_Start: dtA", id, bad);
  if (def.dtE > FORECAST_MAX_STEPS || def.dtE < def.dtA) invalid("TimeStep_Start: dtE", id, bad);
  FixedText<17> start;
  if (!start_text(def, start)) invalid("Date: SimStart", id, bad);
  if (def.N < 0.0f) invalid("Precipitation: N", id, bad);
  if (def.D < 5) invalid("Duration: D", id, bad);
  if (def.NID < 0 || def.NID > 9) invalid("Precipitation-Distribution: NID", id, bad);
  if (bad) {
    error = true;
    return done(-145);
  }

  // The simulation period and step.
  FixedText<17> end;
  int32_t weekday = 0;
  DATE_TEXTADD_SUB(end, start.full(), static_cast<int64_t>(def.dt) * def.dtE, "n", weekday);
  sys->SIMBEGINN = start;
  sys->SIMENDE = end;
  sys->R8SIMBEGINN = DATE_TEXT2R8(start.full());
  sys->R8SIMENDE = DATE_TEXT2R8(end.full());
  sys->DTMIN = def.dt;
  sys->DTSEC = def.dt * 60;
  // The copies that the set-up derived from the period and the step.
  RunSettings& r = system_state().settings;
  sys->SIMMINUTES = DATE_TEXTDIFF(start.full(), end.full(), "n");
  r.n_steps = sys->SIMMINUTES / def.dt + 1;

  // The other sections of the open file, in this order; a reader that
  // fails stops the set-up.
  int32_t status = 0;
  int32_t rc = WELLEN_READ(unit, name, status);
  if (rc < 1) {
    error = true;
    return done(rc);
  }
  rc = PROGWERTE_READ(unit, name, status);
  if (rc < 1) {
    error = true;
    return done(rc);
  }
  ForecastReadArgs args;
  args.unit = unit;
  args.file_name = name;
  args.error = &error;
  args.forecast_id = id;
  args.wave = def.wave;
  args.dtA = def.dtA;
  args.dtE = def.dtE;
  args.P1 = def.P1;
  args.P2 = def.P2;
  args.N = def.N;
  args.D = def.D;
  args.NID = def.NID;
  // The sections of the kinds that have one, in the kinds' set-up order.
  for (const int32_t ksys : KINDS_IN_SETUP_ORDER) {
    const KindTraits& kind = kind_traits(ksys);
    if (!kind.forecast_section) continue;
    bool called = false;
    const int32_t count = kind.count != nullptr ? (*sys).*(kind.count) : 0;
    const int32_t rc_kind = kind_forecast(ksys, count, args, error, called);
    if (called && rc_kind < element_kind_ops(ksys)->forecast->lowest_good) error = true;
    if (error) return done(called ? rc_kind : -1);
    if (called) rc = rc_kind;
  }
  done(rc);
}

}  // namespace qx
