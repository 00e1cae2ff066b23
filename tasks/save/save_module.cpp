#include "tasks/save/save_module.h"

#include "core/file_units.h"

namespace qx {

const SeriesTypeTexts TSAVE_TEXTS = {
    {"TASK-SAVE", "TASK-SAVE {Container} konnte nicht allokiert werden {Ini}!",
     "alle TASK-SAVE Types bereits besetzt {Create}!", ""},
    "TASK-SAVE {ID} konnte nicht allokiert werden {Ini}!",
    "TASK-SAVE {objptr} konnte nicht allokiert werden {Create}!"};

namespace {
SaveModuleState g_save;
}  // namespace

SaveModuleState& save_state() { return g_save; }
void save_reset() { g_save = SaveModuleState{}; }

bool TSAVE_INI(int32_t n) { return g_save.TSAVE.INI(n, g_save.fault); }
int32_t TSAVE_CREATE() { return g_save.TSAVE.CREATE(g_save.fault); }
SaveJob* TSAVE_FIND(int32_t id) { return g_save.TSAVE.FIND(id); }
void TSAVE_FREE() { g_save.TSAVE.FREE(); }
SaveJob* TSAVE_GETPTR(int32_t slot) { return g_save.TSAVE.GETPTR(slot); }
void TSAVE_SETSECTION(int32_t id, std::string_view text) { g_save.TSAVE.SETSECTION(id, text); }

void TSAVE_FREEWORK() {
  g_save.value_count = 0;
  g_save.dates = {};
  g_save.values = {};
}

void TSAVE_TERMINATE() {
  if (g_save.input_unit > 0) FILE_CLOSE(g_save.input_unit);
  if (g_save.output_unit > 0) FILE_CLOSE(g_save.output_unit);
  TSAVE_FREEWORK();
}

float TSAVE_VERSION(std::string& text) {
  text = "1.1";
  return 1.1f;
}

void register_save_jobs(JobTypeTable& table) { table.at("SAVE") = TSAVE_OPS(); }

}  // namespace qx
