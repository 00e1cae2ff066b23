/*
 * Connects the quality functions to the network by storing them in tables of callable slots, so
 * that callers reach them without naming them. Where a slot's signature differs from the
 * function's, a small lambda adapts it by adding the current step length or dropping arguments.
 * The functions work on one shared state, quality_state(), which the reset replaces as a whole
 * while the tables stay filled.
 */
#include "elements/quality/quality_register.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "core/log_file.h"
#include "elements/inflow/inflow_quality_ops.h"
#include "elements/quality/quality.h"
#include "elements/quality/quality_results.h"
#include "elements/reservoir/reservoir_results.h"
#include "network/run_context.h"

namespace qx {

void register_quality(TemperatureQualityOps& ops, ModuleObjectOps& module, ModuleSetupOps& setup,
                      ResultOutputHooks& outputs) {
  register_quality_results(outputs);
  QualityPassOps& pass = ops.quality;
  // The step length is read at each call, not at registration, so a later change of dtsec takes
  // effect.
  pass.QUAL_MIXINFLOW = [](int32_t element, float inflow) { QUAL_MIXINFLOW(element, run_context().dtsec, inflow); };
  pass.QUAL_CALCOUTPUT_ELEM = [](int32_t element, float inflow, std::span<const float, 3> outflows,
                                 std::optional<float> volume) {
    QUAL_CALCOUTPUT_ELEM(element, run_context().dtsec, inflow, outflows, volume);
  };
  QualityReachOps& reach = ops.quality_reach;
  reach.QUAL_ALLOC_REACTORS = QUAL_ALLOC_REACTORS;
  reach.QUAL_PASSTHROUGH = [](int32_t element, int32_t dt, std::span<const float, 2> inflow, int32_t n_outlets,
                              std::span<const float> outflows) {
    // Only the first of the two inflow values is passed on, here and in the cascade below.
    return QUAL_PASSTHROUGH(element, dt, inflow[0], n_outlets, outflows);
  };
  reach.QUAL_WEL_REACTORKASKADE = [](int32_t element, int32_t dt, std::span<const float, 2> inflow,
                                     int32_t n_reactors, int32_t n_outlets, std::span<const float> discharges,
                                     std::span<const float> volumes) {
    return QUAL_WEL_REACTORKASKADE(element, dt, inflow[0], n_reactors, n_outlets, discharges, volumes);
  };
  module.COUNT = QUAL_COUNT;
  setup.KEY = QUALPAR_GETKNG;
  // The substances file, <base name>.QUA.
  setup.READ = [](std::string_view base_name, int32_t, bool& on) {
    const std::string file = std::string(base_name) + ".QUA";
    // False means the set-up itself failed. A file with nothing to compute returns true with on
    // false, after a warning.
    if (!QUAL_SETUP(QUAL_FILE_UNIT, file, on)) return false;
    if (!on)
      LOG_WRITE(file + ": no substance to compute (AKTIV off, a VERSION other than 1.0 or 1.1, or no substance "
                       "record): water quality is not computed",
                LOG_KIND_WARNING());
    return true;
  };
  setup.STATEIDX = QUAL_STATEIDX;
  setup.OUTFLAGS = QUAL_OUTFLAGS;
  module.START = QUAL_START;
  setup.START_STORED = QUAL_STARTMASSES;
  module.FREE = QUAL_FREE;
  module.STATE_WRITE = [](bool write_now, double, double) { return QUAL_STATE_WRITE(write_now); };
  module.STATE_READ = QUAL_STATE_IO;
  pass.QUAL_STATEVALUES = QUAL_STATEVALUES;
  pass.publish_values = qual_publish_values;
  // The inflow elements' substances, references, concentrations and loads.
  inflow_quality_ops() = {QUALPAR_FIND_KNG, QUAL_SETREFERENCE, QUAL_SETCONC, QUAL_SETLOAD};
  // The reservoirs' start concentrations for the start masses.
  quality_reservoir_ops().TAL_GETQUAL = [](int32_t idobj, std::span<QualCode> codes, std::span<float> conc) {
    std::array<float, 50> loads{};
    // The loads are required by the call but discarded. Their span is cut to the shorter length: 8
    // concentrations get 8 loads, 60 get 50.
    return TAL_GETQUAL(idobj, codes, conc, std::span<float>(loads).first(std::min(loads.size(), conc.size())));
  };
}

void quality_reset() {
  // Pointers into the old records are invalid afterwards. The result series are reset too, because
  // their column plan holds offsets into those records.
  quality_state() = QualityState{};
  quality_results_reset();
}

}  // namespace qx
