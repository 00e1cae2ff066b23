#include "app/run_kinds.h"

#include <ctime>
#include <string>

#include "app/run_state.h"
#include "app/sim_settings.h"
#include "app/system_record.h"
#include "core/console.h"
#include "core/platform/clock.h"
#include "network/element_container.h"
#include "network/element_kinds.h"
#include "network/module_objects.h"
#include "runs/montecarlo/monte_carlo.h"

namespace qx {

namespace {

SYSCONT* job_system() { return SYS_GETPTR(sim_job_state().system_index > 0 ? sim_job_state().system_index : 1); }

bool* flag_of(SYSCONT& sys, std::string_view name) {
  if (name == "IsSCE") return &sys.IsSCE;
  if (name == "IsWEL") return &sys.IsWEL;
  if (name == "IsBIL") return &sys.IsBIL;
  if (name == "IsKEEPWEL") return &sys.IsKEEPWEL;
  return nullptr;
}

}  // namespace

int32_t SIM_FORECASTID() { return sim_forecast_id(); }

bool SIM_RUNKIND(std::string_view kind) {
  const std::string_view k = trim_right_blanks(kind);
  const SYSCONT* sys = job_system();
  const bool scenario_mode = sys != nullptr && sys->HAS_SCE;
  if (k == "ZRESIM" || k == "MONTECARLO") return SIM_FORECASTID() <= 0 && !scenario_mode;
  if (k == "SCENARIO") return SIM_FORECASTID() <= 0 && !LOOP_ISACTIVE();
  return false;
}

bool SIM_POSTPROCESS_ON() { return sim_postproc_switch(); }
bool SIM_ISPOSTPROCESSING() { return SIM_POSTPROCESS_ON(); }

int32_t SYS_SETFLAG(int32_t system, std::string_view name, bool value) {
  SYSCONT* sys = SYS_GETPTR(system);
  bool* f = sys != nullptr ? flag_of(*sys, name) : nullptr;
  if (f == nullptr) return -1;
  *f = value;
  return 1;
}

int32_t SYS_GETFLAG(int32_t system, std::string_view name, bool& value) {
  SYSCONT* sys = SYS_GETPTR(system);
  bool* f = sys != nullptr ? flag_of(*sys, name) : nullptr;
  if (f == nullptr) return -1;
  value = *f;
  return 1;
}

int32_t SYS_SETSCENR(int32_t system, std::string_view name, int32_t value) {
  SYSCONT* sys = SYS_GETPTR(system);
  if (sys == nullptr || name != "SCENR") return -1;
  sys->SCENR = value;
  return 1;
}

int32_t SYS_GETSCENR(int32_t system, std::string_view name, int32_t& value) {
  SYSCONT* sys = SYS_GETPTR(system);
  if (sys == nullptr || name != "SCENR") return -1;
  value = sys->SCENR;
  return 1;
}

int32_t SYS_ELEMOBJ(int32_t element_index) {
  if (element_index < 1 || element_index > ELEM_COUNT()) return 0;
  return ELEM_GETOBJ(element_index);
}

int32_t SYS_FINDELEM(int32_t system, std::string_view key) {
  SYSCONT* sys = SYS_GETPTR(system);
  if (sys == nullptr) return 0;
  const ElementKey k(key);
  for (int32_t i = 1; i <= sys->NELEM; ++i)
    if (ELEM_KEY(i) == k) return i;
  return 0;
}

void SYS_ELEMKEYS(int32_t system, int32_t n, std::span<FixedText<4>> keys) {
  SYSCONT* sys = SYS_GETPTR(system);
  if (sys == nullptr || n < sys->NELEM || keys.size() < static_cast<size_t>(sys->NELEM)) return;
  for (int32_t i = 1; i <= sys->NELEM; ++i) keys[static_cast<size_t>(i - 1)] = ELEM_KEY(i).view();
}

void SYS_OUTFLAGS() {
  for (const int32_t ksys : KINDS_IN_SETUP_ORDER) {
    ElementKindOps* ops = element_kind_ops(ksys);
    if (ops != nullptr && ops->OUTFLAGS) ops->OUTFLAGS();
  }
  if (const ModuleSetupOps& qual = module_setup_ops(ModuleObject::QUAL); qual.OUTFLAGS) qual.OUTFLAGS();
}

void SYS_STATEIDX() {
  for (const int32_t ksys : KINDS_IN_SETUP_ORDER) {
    ElementKindOps* ops = element_kind_ops(ksys);
    if (ops != nullptr && ops->STATEIDX) ops->STATEIDX();
  }
  if (const ModuleSetupOps& qual = module_setup_ops(ModuleObject::QUAL); qual.STATEIDX) qual.STATEIDX();
}

void SIM_SHOWTIME() {
  const std::tm t = local_time_now();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  console_write_record("  " + std::string(buf));
}

}  // namespace qx
