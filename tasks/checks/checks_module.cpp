#include "tasks/checks/checks_module.h"

#include "core/file_units.h"

namespace qx {

const SeriesTypeTexts TMINMAX_TEXTS = {
    {"TASK-MINMAX", "TASK-MINMAX {Container} konnte nicht allokiert werden <Ini}!",
     "alle TASK-MINMAX Types bereits besetzt {Create}!", ""},
    "TASK-MINMAX {ID} konnte nicht allokiert werden {Ini}!",
    "TASK-MINMAX {objptr} konnte nicht allokiert werden {Create}!"};
const SeriesTypeTexts TCHKSLOPE_TEXTS = {
    {"TASK-STEIGUNG", "TASK-STEIGUNG {Container} konnte nicht allokiert werden {Ini}!",
     "alle TASK-STEIGUNG Types bereits besetzt {Create}!", ""},
    "TASK-STEIGUNG {ID} konnte nicht allokiert werden {Ini}!",
    "TASK-STEIGUNG {objptr} konnte nicht allokiert werden {Create}!"};

namespace {
ChecksModuleState g_checks;
}  // namespace

ChecksModuleState& checks_state() { return g_checks; }
void checks_reset() { g_checks = ChecksModuleState{}; }

bool TMINMAX_INI(int32_t n) { return g_checks.TMINMAX.INI(n, g_checks.fault); }
int32_t TMINMAX_CREATE() { return g_checks.TMINMAX.CREATE(g_checks.fault); }
MinmaxJob* TMINMAX_FIND(int32_t id) { return g_checks.TMINMAX.FIND(id); }
void TMINMAX_FREE() { g_checks.TMINMAX.FREE(); }
MinmaxJob* TMINMAX_GETPTR(int32_t slot) { return g_checks.TMINMAX.GETPTR(slot); }
void TMINMAX_SETSECTION(int32_t id, std::string_view text) { g_checks.TMINMAX.SETSECTION(id, text); }

bool TCHKSLOPE_INI(int32_t n) { return g_checks.TCHKSLOPE.INI(n, g_checks.fault); }
int32_t TCHKSLOPE_CREATE() { return g_checks.TCHKSLOPE.CREATE(g_checks.fault); }
GradientJob* TCHKSLOPE_FIND(int32_t id) { return g_checks.TCHKSLOPE.FIND(id); }
void TCHKSLOPE_FREE() { g_checks.TCHKSLOPE.FREE(); }
GradientJob* TCHKSLOPE_GETPTR(int32_t slot) { return g_checks.TCHKSLOPE.GETPTR(slot); }
void TCHKSLOPE_SETSECTION(int32_t id, std::string_view text) { g_checks.TCHKSLOPE.SETSECTION(id, text); }

void TCHK_FREEWORK() {
  g_checks.value_count = 0;
  g_checks.M_R8ARR = {};
  g_checks.M_R4ARR = {};
  g_checks.M_R8ARR2 = {};
  g_checks.M_R4ARR2 = {};
  g_checks.M_I4ARR = {};
}

void TCHK_TERMINATE() {
  for (const int32_t unit : {g_checks.input_unit, g_checks.output_unit, g_checks.source_unit}) {
    if (unit > 0) FILE_CLOSE(unit);
  }
  TCHK_FREEWORK();
}

float TCHK_VERSION(std::string& text) {
  text = "1.0";
  return 1.0f;
}

void register_checks_jobs(JobTypeTable& /*table*/) {}

}  // namespace qx
