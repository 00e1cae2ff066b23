#include "app/sys_read_temperature.h"

#include <string>

#include "app/run_state.h"
#include "app/system_record.h"
#include "core/console.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "elements/temperature/temperature.h"
#include "network/element_container.h"
#include "network/run_context.h"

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

}  // namespace qx
