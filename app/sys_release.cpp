#include "app/sys_release.h"

#include "app/element_pass.h"
#include "app/result_files.h"
#include "app/result_output.h"
#include "app/run_state.h"
#include "app/sim_maxima.h"
#include "app/system_record.h"
#include "core/file_units.h"
#include "network/element_container.h"
#include "network/element_kinds.h"

namespace qx {

void SYS_RESET(int32_t system) {
  SYSCONT* sys = SYS_GETPTR(system);
  if (sys == nullptr || sys->IsSCE) return;
  FILE_CLOSE(162);
  if (sys->OUT_MAX) FILE_CLOSE(10);
  if (sys->IsWEL) FILE_CLOSE(163);
  if (sys->IsWEL && sys->DO_CONTROL) FILE_CLOSE(141);
  if (sys->IsBIL) FILE_CLOSE(11);
  if (sys->OUT_PRB) FILE_CLOSE(12);
  if (sys->DO_OBJECTIVE) FILE_CLOSE(13);
  if (sys->OUT_ANI) FILE_CLOSE(14);
  if (sys->SCOUNIT > 0) FILE_CLOSE(sys->SCOUNIT);
  FILE_CLOSE(62);
  // The column arrays of the result output.
  if (result_output_state().columns_allocated) result_output_reset();
}

void SYS_DEALLOCATE(int32_t system) {
  SYSCONT* sys = SYS_GETPTR(system);
  if (sys != nullptr) {
    if (sys->IsKEEPWEL && sys->IsWEL) {
      FILE_CLOSE(163);
      if (sys->DO_CONTROL) FILE_CLOSE(141);
    }
    if (sys->IsSCE && sys->SCOUNIT > 0) FILE_CLOSE(sys->SCOUNIT);
  }
  MAX_FREE();
  // The element kinds in the order of their release.
  for (int32_t ksys : {KSYS_EZG, KSYS_TRS, KSYS_EIN, KSYS_BEK, KSYS_VER, KSYS_URB, KSYS_TAL}) {
    ElementKindOps* ops = element_kind_ops(ksys);
    if (ops != nullptr && ops->FREE) ops->FREE();
  }
  // The system records and the run-information record.
  SystemState& s = system_state();
  s.SYSCONT_.clear();
  s.SYS_KNG.clear();
  s.n_records = 0;
  s.capacity = 0;
  s.SYSINFOCONT.clear();
  s.SYSINFO_ID.clear();
  s.n_info = 0;
  ELEM_FREE();
  RESULT_FREE();
  element_pass_reset();
}

bool SYS_SCE_DONE(int32_t system) {
  SYSCONT* sys = SYS_GETPTR(system);
  return sys != nullptr && sys->SCENR > sim_job_state().scenario_last;
}

int32_t SYS_GETNELEM(int32_t system) {
  SYSCONT* sys = SYS_GETPTR(system);
  return sys != nullptr ? sys->NELEM : 0;
}

void SYS_SETRUNSTAMP(int32_t system, std::string_view stamp) {
  SYSCONT* sys = SYS_GETPTR(system);
  if (sys != nullptr) sys->RUNSTAMP = stamp;
}

void SYS_GETAKTELEM(int32_t /*system*/, FixedText<4>& key) { key = element_pass_state().AKTELEM; }

}  // namespace qx
