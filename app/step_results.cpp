#include "app/step_results.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "app/element_pass.h"
#include "app/run_state.h"
#include "app/sim_hooks.h"
#include "app/sim_maxima.h"
#include "app/sim_settings.h"
#include "app/system_record.h"
#include "core/lanes.h"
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
// The same test of a float in single precision: the float nearest 1e14 lies
// above it and the one below it beneath, so no float falls between the two
// limits (NaN fails both).
constexpr float kResultMagnitudeLimitF = 1e14f;
static_assert(static_cast<double>(kResultMagnitudeLimitF) > kResultMagnitudeLimit);
// The magnitude test of the inflow and the three outflows in single
// precision, together (one comparison of four lanes where the processor
// has them).
[[gnu::always_inline]] inline bool fit_results_flows(float inflow, const std::array<float, 3>& outflows) {
  const float v[4] = {inflow, outflows[0], outflows[1], outflows[2]};
  return lanes::magnitudes_below(v, kResultMagnitudeLimitF);
}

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

// What the close of a step needs of one element, made when the element
// records or the maxima records change: its record, its kind's row, the
// kind's operations where its states are its own, and its maxima record
// with the main value decided.
struct StepCloseEntry {
  ELEMENT_RECORD* record = nullptr;
  const KindTraits* kind = nullptr;
  ElementKindOps* ops = nullptr;  // nullptr: states by module or no operations
  MAXRECORD* max = nullptr;       // nullptr: none (or no outlets)
  MaxMain main = MaxMain::none;
  bool flood = false;
};

struct StepClosePlan {
  uint64_t elements = 0;  // generation of the pass entries it was made from; 0 none
  uint64_t maxima = 0;    // layout of the maxima records
  std::vector<StepCloseEntry> entries;
};
StepClosePlan g_close;

// The plan brought up to date; nullptr when the pass entries cannot be built.
const std::vector<StepCloseEntry>* step_close_plan() {
  const std::vector<ElementPassEntry>* pass = element_pass_entries();
  if (pass == nullptr) return nullptr;
  const uint64_t elements = element_pass_state().generation;
  const uint64_t maxima = max_layout();
  StepClosePlan& p = g_close;
  if (p.elements == elements && p.maxima == maxima && p.entries.size() == pass->size()) return &p.entries;
  p.elements = 0;
  try {
    p.entries.assign(pass->size(), StepCloseEntry{});
  } catch (const std::bad_alloc&) {
    p.entries.clear();
    return nullptr;
  }
  for (size_t k = 0; k < pass->size(); ++k) {
    const ElementPassEntry& from = (*pass)[k];
    if (from.record == nullptr) continue;
    StepCloseEntry& to = p.entries[k];
    to.record = from.record;
    to.kind = from.kind;
    to.ops = from.kind->states_by_module ? nullptr : from.kind_ops;
    if (from.kind->n_outlets >= 1) to.max = MAX_GET(static_cast<int32_t>(k + 1));
    if (to.max != nullptr) {
      to.main = max_main_of(*to.max);
      to.flood = to.main == MaxMain::inflow && kind_traits(to.max->ELEMKIND).max_flood_volume;
    }
  }
  p.elements = elements;
  p.maxima = maxima;
  return &p.entries;
}

// The close of one element's step: its flows carried over, its kind's state
// block, the step's magnitude check and its maxima. False when the kind's
// state block failed or a value is not fit for the results.
[[gnu::always_inline]] inline bool close_element(const SYSCONT& sys, ELEMENT_RECORD& e, const KindTraits& kind,
                                                 ElementKindOps* ops, bool state_file, double state_value1,
                                                 double state_value2, MAXRECORD* max, MaxMain main, bool flood) {
  e.QQAB[1] = e.QQAB[0];
  e.QTAB[1] = e.QTAB[0];
  e.QQZU[1] = e.QQZU[0];
  e.QTZU[1] = e.QTZU[0];
  double volume = 0.0;
  float level = 0.0f;
  if (ops != nullptr) {
    if (ops->STATE_WRITE && !ops->STATE_WRITE(e.IDOBJ, state_file, state_value1, state_value2)) return false;
    const StorageOps* storage = kind.has_volume ? ops->storage : nullptr;
    if (storage != nullptr && storage->GETVOL) {
      volume = storage->GETVOL(e.IDOBJ, 0.0f);
      if (storage->GETWSP) level = storage->GETWSP(e.IDOBJ, volume);
    }
  }
  // No step ends with a flow or volume that is not a number, or one too
  // large for the results (a comparison with NaN fails too).
  if (!fit_results_flows(e.QQZU[0], e.QQAB[0]) || !fits_results(volume)) [[unlikely]] {
    const std::string date = date_german_text(sys.AKTDATUM.full());
    const std::string_view key = e.KENSYS.view();
    step_values_finite(key, "inflow", e.QQZU[0], date);
    step_values_finite(key, "outflow", std::span<const float>(e.QQAB[0]), date);
    step_values_finite(key, "volume", volume, date);
    report_too_large(key, "inflow", 1, 1, e.QQZU[0], date);
    for (size_t k = 0; k < 3; ++k) report_too_large(key, "outflow", k + 1, 3, e.QQAB[0][k], date);
    report_too_large(key, "volume", 1, 1, volume, date);
    return false;
  }
  const int32_t outlets = kind.n_outlets;
  if (sys.OUT_MAX && outlets >= 1 && max != nullptr)
    max_update_main(*max, main, flood, sys.DTSEC, sys.AKTDATUM, e.QQZU[0], outlets, e.QQAB[0], 1, volume,
                    level);
  return true;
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
  // Elements within the plan by their entries, any beyond it (and all when
  // no plan can be made) by their records.
  const std::vector<StepCloseEntry>* plan = step_close_plan();
  const int32_t n_planned = plan != nullptr ? std::min<int32_t>(n, static_cast<int32_t>(plan->size())) : 0;
  for (int32_t i = 1; i <= n_planned; ++i) {
    const StepCloseEntry& entry = (*plan)[static_cast<size_t>(i - 1)];
    if (entry.record == nullptr) continue;
    if (!close_element(*sys, *entry.record, *entry.kind, entry.ops, state_file, state_value1, state_value2,
                       entry.max, entry.main, entry.flood))
      return false;
  }
  for (int32_t i = n_planned + 1; i <= n; ++i) {
    ELEMENT_RECORD* e = ELEM_GET(i);
    if (e == nullptr) continue;
    const KindTraits& kind = kind_traits(e->KSYS);
    ElementKindOps* ops = kind.states_by_module ? nullptr : element_kind_ops(e->KSYS);
    MAXRECORD* max = sys->OUT_MAX && kind.n_outlets >= 1 ? MAX_GET(i) : nullptr;
    const MaxMain main = max != nullptr ? max_main_of(*max) : MaxMain::none;
    const bool flood = main == MaxMain::inflow && kind_traits(max->ELEMKIND).max_flood_volume;
    if (!close_element(*sys, *e, kind, ops, state_file, state_value1, state_value2, max, main, flood)) return false;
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
