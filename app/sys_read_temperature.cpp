#include "app/sys_read_temperature.h"

#include <string>

#include "app/run_state.h"
#include "app/sim_hooks.h"
#include "app/system_record.h"
#include "core/console.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "elements/temperature/temperature.h"
#include "network/element_container.h"
#include "network/module_objects.h"
#include "network/run_context.h"
#include "network/temperature_quality_ops.h"

namespace qx {

namespace {

// The temperature computation off for the run: the module's switch, the
// settings' and the run context's.
void temperature_off() {
  temp_set_switch(false);
  system_state().settings.has_tem = false;
  run_context_fill().temperature_on = false;
}

}  // namespace

void SYS_READTEMP(int32_t system, bool& error) {
  if (!temp_switch_on()) return;
  const SYSCONT* sys = SYS_GETPTR(system);
  const int32_t n = sys != nullptr ? sys->NELEM : 0;
  console_write_indented(15, "    Reading Temperature Objects  ");
  console_write_indented(15, "   ----------------------------- ");
  bool input_error = false;
  const std::string file = sim_job_state().base_name.str() + ".TEM";
  if (!TEMP_READ(TEMP_FILE_UNIT, n, TEMP_REPORT_UNIT, sim_job_state().base_name.view(), &input_error)) {
    temperature_off();
    if (input_error) {
      error = true;
    } else {
      LOG_WRITE(file + ": AKTIV is off: temperatures are not computed", LOG_KIND_WARNING());
    }
    return;
  }
  // A layout the reader does not take switches the computation off (the
  // reader has said so in the log).
  if (!temp_switch_on()) {
    temperature_off();
    return;
  }
  for (int32_t t = 1; t <= TEMP_COUNT(); ++t) {
    bool on = false;
    FixedText<4> key;
    TEMP_OBJINFO(t, on, key);
    if (!on) continue;
    for (int32_t i = 1; i <= n; ++i) {
      const ELEMENT_RECORD* e = ELEM_GET(i);
      if (e == nullptr) continue;
      if (!TEMP_BUILDSYS(t, i, i, e->KENSYS.view(), e->NAMSYS.view(), e->LKNGWEL, 0, e->KSYS,
                         std::span<const int32_t, 8>(e->IZU), std::span<const int32_t, 3>(e->IAB))) {
        MSG_ERROR(MSG_QUAL_ELEMENT_NOT_SET, "TEMPERATURE", key.full(), i);
        error = true;
        return;
      }
    }
  }
}

void register_temperature(SimHooks& hooks) {
  TemperatureQualityOps& ops = temperature_quality_ops();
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
  ModuleObjectOps& m = module_object_ops(ModuleObject::TEMP);
  // The switch the update sets is the one the kinds read in the run context.
  m.UPDATE = [](std::string_view key, std::string_view second, int32_t n, double value) {
    const int32_t r = TEMP_UPDATE(key, second, n, value);
    run_context_fill().temperature_on = temp_switch_on();
    return r;
  };
  m.STATE_WRITE = [](bool write_now, double, double) { return TEMP_STATE_WRITE(write_now); };
  m.STATE_READ = TEMP_STATE_READ;
  m.COUNT = TEMP_COUNT;
  module_update_ops().TEMP_CALC = temp_switch_on;
  hooks.TEMP_START = TEMP_START;
  hooks.TEMP_RESET = TEMP_RESET;
  hooks.TEMP_FREE = TEMP_FREE;
}

}  // namespace qx
