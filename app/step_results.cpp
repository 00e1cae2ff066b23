#include "app/step_results.h"

#include <cmath>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "app/run_state.h"
#include "app/sim_hooks.h"
#include "app/sim_maxima.h"
#include "app/sim_settings.h"
#include "app/system_record.h"
#include "core/log_file.h"
#include "network/element_container.h"
#include "network/element_kinds.h"
#include "network/module_objects.h"
#include "network/state_definition.h"
#include "network/value_checks.h"
#include "timeseries/date_text.h"

namespace qx {

namespace {

// No text result column holds a magnitude of 1e14 or more, whatever its
// decimals: a flow or volume that large is a fault of the input, not a
// result.
constexpr double kResultMagnitudeLimit = 1e14;

bool fits_results(double v) { return std::fabs(v) < kResultMagnitudeLimit; }

// The ERROR entry of a finite value too large for the results; false.
[[gnu::cold]] bool report_too_large(std::string_view name, std::string_view what, size_t position, size_t count,
                                    double value, std::string_view date_text) {
  if (!std::isfinite(value) || fits_results(value)) return true;
  std::string text = "Element " + std::string(trim_right_blanks(name)) + ": " + std::string(what);
  if (count > 1) text += " " + std::to_string(position);
  char number[32];
  std::snprintf(number, sizeof number, "%.6E", value);
  text += " is too large for any result column (" + std::string(number) + ") at " + std::string(date_text);
  LOG_WRITE(text, LOG_KIND_ERROR());
  return false;
}

}  // namespace

bool SYS_STEPRESULTS(int32_t system, bool state_file) {
  SimJobState& job = sim_job_state();
  const SimHooks& hooks = sim_hooks();
  SYSCONT* sys = SYS_GETPTR(system);
  if (sys == nullptr) return false;
  // The writers get the two further units of state definition 1.
  const STATE_DEFINITION* state_def = STATE_GET(1);
  const double state_value1 = state_def != nullptr ? state_def->IUNIT2 : 0.0;
  const double state_value2 = state_def != nullptr ? state_def->IUNITSTATE : 0.0;
  const int32_t n = sys->NELEM;
  for (int32_t i = 1; i <= n; ++i) {
    ELEMENT_RECORD* e = ELEM_GET(i);
    if (e == nullptr) continue;
    e->QQAB[1] = e->QQAB[0];
    e->QTAB[1] = e->QTAB[0];
    e->QQZU[1] = e->QQZU[0];
    e->QTZU[1] = e->QTZU[0];
    double volume = 0.0;
    float level = 0.0f;
    const KindTraits& kind = kind_traits(e->KSYS);
    ElementKindOps* ops = kind.states_by_module ? nullptr : element_kind_ops(e->KSYS);
    if (ops != nullptr) {
      if (ops->STATE_WRITE && !ops->STATE_WRITE(e->IDOBJ, state_file, state_value1, state_value2))
        return false;
      const StorageOps* storage = kind.has_volume ? ops->storage : nullptr;
      if (storage != nullptr && storage->GETVOL) {
        volume = storage->GETVOL(e->IDOBJ, 0.0f);
        if (storage->GETWSP) level = storage->GETWSP(e->IDOBJ, volume);
      }
    }
    // No step ends with a flow or volume that is not a number, or one too
    // large for the results (a comparison with NaN fails too).
    if (!fits_results(e->QQZU[0]) || !fits_results(volume) || !fits_results(e->QQAB[0][0]) ||
        !fits_results(e->QQAB[0][1]) || !fits_results(e->QQAB[0][2])) [[unlikely]] {
      const std::string date = date_german_text(sys->AKTDATUM.full());
      const std::string_view key = e->KENSYS.view();
      step_values_finite(key, "inflow", e->QQZU[0], date);
      step_values_finite(key, "outflow", std::span<const float>(e->QQAB[0]), date);
      step_values_finite(key, "volume", volume, date);
      report_too_large(key, "inflow", 1, 1, e->QQZU[0], date);
      for (size_t k = 0; k < 3; ++k) report_too_large(key, "outflow", k + 1, 3, e->QQAB[0][k], date);
      report_too_large(key, "volume", 1, 1, volume, date);
      return false;
    }
    const int32_t outlets = kind.n_outlets;
    if (sys->OUT_MAX && outlets >= 1)
      MAX_UPDATE(MAX_GET(i), sys->DTSEC, sys->AKTDATUM.full(), e->QQZU[0], outlets,
                 e->QQAB[0], 1, volume, level);
  }
  MAX_COMMIT();
  if (hooks.ZIEL_COMMIT && !hooks.ZIEL_COMMIT()) return false;
  if (hooks.BIL_COMMIT && !hooks.BIL_COMMIT()) return false;
  if (hooks.STEP_CLOSE && !hooks.STEP_CLOSE(state_file)) return false;
  // Controls, snow, groundwater, temperature and water quality.
  if (!module_objects_state_write(state_file, state_value1, state_value2, sim_temperature_on(), sim_quality_on()))
    return false;
  job.SIM_STEPNO += 1;
  return true;
}

int32_t SYS_NSTATE(int32_t system, int32_t object_id, int32_t& element_index) {
  SYSCONT* sys = SYS_GETPTR(system);
  if (sys == nullptr) return 0;
  if (element_index < 1) {
    int32_t found = 0;
    for (int32_t i = 1; i <= sys->NELEM; ++i) {
      const ELEMENT_RECORD* e = ELEM_GET(i);
      if (e != nullptr && e->IDELEM == object_id) {
        found = i;
        break;
      }
    }
    if (found == 0) return 0;
    element_index = found;
  }
  if (element_index > sys->NELEM) return 0;
  const ELEMENT_RECORD* e = ELEM_GET(element_index);
  if (e == nullptr || !kind_states_by_element(e->KSYS)) return 0;
  ElementKindOps* ops = element_kind_ops(e->KSYS);
  return (ops != nullptr && ops->NSTATE) ? ops->NSTATE(e->IDOBJ) : 0;
}

void SYS_ELEMSTATES(int32_t system, int32_t element_index, int32_t& count,
                    std::span<float, ELEMENT_STATES_MAX> values, int32_t& name_width, Text512& names_text,
                    std::optional<std::string_view> separator) {
  names_text.clear();
  const std::string sep = separator ? std::string(trim_right_blanks(*separator)) : std::string();
  name_width = 3 + static_cast<int32_t>(sep.size());
  SYSCONT* sys = SYS_GETPTR(system);
  if (sys == nullptr || element_index < 1 || element_index > sys->NELEM) return;
  const ELEMENT_RECORD* e = ELEM_GET(element_index);
  if (e == nullptr) return;
  std::array<StateName, ELEMENT_STATES_MAX> slot_names{};
  std::array<float, ELEMENT_STATES_MAX> slot_values{};
  std::array<StateName, 40> fun_keys{};
  std::array<double, 40> fun_q{};
  int32_t nfun = 0;
  int32_t kind_count = 0;
  for (float& v : values) v = 0.0f;
  ElementKindOps* ops = kind_states_by_element(e->KSYS) ? element_kind_ops(e->KSYS) : nullptr;
  if (ops != nullptr) {
    if (ops->STATEVALUES) kind_count = ops->STATEVALUES(e->IDOBJ, std::span<float>(slot_values.data(), STATE_VECTOR_SIZE));
    if (ops->STATENAMES) ops->STATENAMES(e->IDOBJ, std::span<StateName>(slot_names.data(), STATE_VECTOR_SIZE));
    const StorageOps* storage = ops->storage;
    if (storage != nullptr && storage->NFUN && storage->GETFUNQ) {
      nfun = storage->NFUN(e->IDOBJ);
      if (nfun > STATE_FUNCTIONS_MAX) nfun = STATE_FUNCTIONS_MAX;
      if (nfun > 0) storage->GETFUNQ(e->IDOBJ, nfun, fun_keys, fun_q);
    }
  }
  std::array<StateName, ELEMENT_STATES_MAX> names{};
  size_t j = 0;
  for (size_t s = 0; s < static_cast<size_t>(STATE_VECTOR_SIZE); ++s) {
    if (slot_names[s].empty()) continue;
    values[j] = slot_values[s];
    names[j] = slot_names[s];
    ++j;
  }
  for (int32_t fn = 0; fn < nfun && j < values.size(); ++fn, ++j) {
    values[j] = static_cast<float>(fun_q[static_cast<size_t>(fn)]);
    names[j] = fun_keys[static_cast<size_t>(fn)];
  }
  std::string text;
  for (int32_t k = 0; k < count && k < ELEMENT_STATES_MAX; ++k) {
    const std::string_view nm = names[static_cast<size_t>(k)].full();
    text += nm;
    if (!sep.empty() && k + 1 < count) text += sep;
    if (text.size() >= 512) break;
  }
  names_text = text;
  count = kind_count;
}

}  // namespace qx
