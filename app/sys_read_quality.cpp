#include "app/sys_read_quality.h"

#include <string>

#include "app/run_state.h"
#include "app/system_record.h"
#include "core/console.h"
#include "core/log_file.h"
#include "elements/quality/quality.h"
#include "network/run_context.h"

namespace qx {

void SYS_READQUAL(int32_t, bool& error, int32_t) {
  RunSettings& st = system_state().settings;
  if (!st.has_qua) return;
  console_write_indented(15, "    Reading Water Quality Objects ");
  console_write_indented(15, "   -------------------------------");
  const std::string file = sim_job_state().base_name.str() + ".QUA";
  bool on = true;
  if (!QUAL_SETUP(QUAL_FILE_UNIT, file, on)) {
    error = true;
    return;
  }
  if (!on) {
    LOG_WRITE(file + ": no substance to compute (AKTIV off, a VERSION other than 1.0 or 1.1, or no substance "
                     "record): water quality is not computed",
              LOG_KIND_WARNING());
    st.has_qua = false;
    run_context_fill().quality_on = false;
  }
}

}  // namespace qx
