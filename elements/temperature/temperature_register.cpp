#include "elements/temperature/temperature_register.h"

#include <optional>
#include <span>
#include <string_view>

#include "elements/reservoir/reservoir_temperature.h"
#include "elements/temperature/hypolimnion_results.h"
#include "elements/temperature/temperature.h"
#include "elements/temperature/temperature_results.h"
#include "network/run_context.h"

namespace qx {

void register_temperature(TemperatureQualityOps& ops, ModuleObjectOps& module, ModuleSetupOps& setup,
                          ModuleUpdateOps& updates, ResultOutputHooks& outputs) {
  register_temperature_results(outputs);
  register_hypolimnion(outputs);
  // The step's length and calendar are the run context's.
  ops.temperature.TEMP_STEP = [](int32_t element, float inflow) {
    TEMP_STEP(element, run_context().dtsec, inflow);
  };
  ops.temperature.TEMP_STATEVALUES = TEMP_STATEVALUES;
  ops.temperature.TEMP_STEP_OUTFLOW = [](int32_t element, float inflow, std::span<const float, 3> outflows,
                                         std::optional<float> volume) {
    const RunContext& c = run_context();
    TEMP_STEP_OUTFLOW(element, c.dtsec, c.month, c.day, c.weekday, c.hour, inflow, outflows, volume);
  };
  ops.temperature_reach.TEMP_HASREACH = TEMP_HASREACH;
  ops.temperature_reach.TEMP_TRS_START = TEMP_TRS_START;
  ops.temperature_reach.TEMP_TRS_STEP = TEMP_TRS_STEP;
  // The switch the update sets is the one the kinds read in the run context.
  module.UPDATE = [](std::string_view key, std::string_view second, int32_t n, double value) {
    const int32_t r = TEMP_UPDATE(key, second, n, value);
    run_context_fill().temperature_on = temp_switch_on();
    return r;
  };
  module.STATE_WRITE = [](bool write_now, double, double) { return TEMP_STATE_WRITE(write_now); };
  module.STATE_READ = TEMP_STATE_READ;
  module.COUNT = TEMP_COUNT;
  module.START = TEMP_START;
  module.FREE = TEMP_FREE;
  setup.READ = TEMP_SETUP;
  // An element's temperature relation, while temperatures are computed.
  setup.READ_ELEMENT = [](int32_t element, std::string_view key) {
    if (!temp_switch_on()) return true;
    int32_t status = 0;
    TEMP_READRELATION(TEMP_FILE_UNIT, element, key, status);
    return status == 0;
  };
  setup.STATEIDX = TEMP_STATEIDX;
  setup.OUTFLAGS = TEMP_OUTFLAGS;
  setup.SWITCH = temp_set_switch;
  // The switch itself: whatever sets it (the data-file switch, the reading
  // of the temperature file, the update "TEMPERATURE", the reset) is seen
  // by every reader at once.
  updates.TEMP_CALC = &temperature_state().on;
  // The layered model of the reservoirs.
  TalTemperatureOps& t = tal_temperature_ops();
  t.TEMP_HASHYPO = TEMP_HASHYPO;
  t.TEMP_HYPO_START = [](int32_t e, float zmin, float zmax, int32_t curve, int32_t nfun,
                         std::span<const FixedText<3>> codes, std::span<const int32_t> outlets,
                         std::span<const float> levels) {
    TEMP_HYPO_START(e, zmin, zmax, curve, nfun, codes, outlets, levels);
  };
  // The layout and the end of the step take the reservoir's current content.
  t.TEMP_HYPO_LAYERS = [](int32_t e, const TAL_RECORD& r) { return TEMP_HYPO_LAYERS(e, r.VOLTAL[0]); };
  t.TEMP_HYPO_STARTTEMP = TEMP_HYPO_STARTTEMP;
  t.TEMP_HYPO_INFLOW = TEMP_HYPO_INFLOW;
  t.TEMP_HYPO_STEP = [](int32_t e, std::string_view date, int32_t dt, int32_t month, int32_t day, int32_t weekday,
                        int32_t hour) {
    const RunContext& c = run_context();
    return TEMP_HYPO_STEP(e, HypoStepDate{c.date, c.day_of_year, date}, dt, month, day, weekday, hour);
  };
  t.TEMP_HYPO_STEPEND = [](int32_t e, const TAL_RECORD& r) { return TEMP_HYPO_STEPEND(e, r.VOLTAL[0]); };
  t.TEMP_HYPO_STATENAMES = TEMP_HYPO_STATENAMES;
  t.TEMP_HYPO_STATEVALUES = TEMP_HYPO_STATEVALUES;
}

void temperature_reset() {
  temperature_state() = TemperatureState{};
  temperature_results_reset();
}

}  // namespace qx
