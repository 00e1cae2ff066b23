/*
 * Runs the water quality module's reader when quality is on and a reader is registered, and
 * switches quality off in both the settings and the run context when the reader finds nothing to
 * compute, so that the two agree.
 */
#include "app/sys_read_quality.h"

#include "app/run_state.h"
#include "app/system_record.h"
#include "core/console.h"
#include "network/module_objects.h"
#include "network/run_context.h"

namespace qx {

void SYS_READQUAL(int32_t, bool& error, int32_t) {
  RunSettings& st = system_state().settings;
  if (!st.has_qua) return;
  const ModuleSetupOps& qual = module_setup_ops(ModuleObject::QUAL);
  if (!qual.READ) return;
  console_write_indented(15, "    Reading Water Quality Objects ");
  console_write_indented(15, "   -------------------------------");
  bool on = true;
  if (!qual.READ(sim_job_state().base_name.view(), 0, on)) {
    error = true;
    return;
  }
  if (!on) {
    st.has_qua = false;
    run_context_fill().quality_on = false;
  }
}

}  // namespace qx
