#include "app/sys_read_temperature.h"

#include "app/run_state.h"
#include "app/system_record.h"
#include "core/console.h"
#include "network/module_objects.h"
#include "network/run_context.h"

namespace qx {

void SYS_READTEMP(int32_t system, bool& error) {
  const ModuleSetupOps& temp = module_setup_ops(ModuleObject::TEMP);
  const bool* computed = module_update_ops().TEMP_CALC;
  if (!temp.READ || computed == nullptr || !*computed) return;
  const SYSCONT* sys = SYS_GETPTR(system);
  const int32_t n = sys != nullptr ? sys->NELEM : 0;
  console_write_indented(15, "    Reading Temperature Objects  ");
  console_write_indented(15, "   ----------------------------- ");
  bool on = true;
  if (!temp.READ(sim_job_state().base_name.view(), n, on)) error = true;
  // The computation off for the run: the settings' switch and the run
  // context's (the module has switched off its own).
  if (!on) {
    system_state().settings.has_tem = false;
    run_context_fill().temperature_on = false;
  }
}

}  // namespace qx
