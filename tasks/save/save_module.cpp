/*
 * Owns the process's single SaveModuleState and ends a SAVE run: TSAVE_TERMINATE closes the units,
 * then has TSAVE_FREEWORK release the arrays.
 */
#include "tasks/save/save_module.h"

#include "core/file_units.h"

namespace qx {

namespace {
SaveModuleState g_save;
}  // namespace

SaveModuleState& save_state() { return g_save; }
void save_state_reset() { g_save = SaveModuleState{}; }

void TSAVE_FREEWORK() {
  g_save.value_count = 0;
  g_save.dates = {};
  g_save.values = {};
}

void TSAVE_TERMINATE() {
  // Unit 0, the start value, means no unit was set.
  if (g_save.input_unit > 0) FILE_CLOSE(g_save.input_unit);
  if (g_save.output_unit > 0) FILE_CLOSE(g_save.output_unit);
  TSAVE_FREEWORK();
}

float TSAVE_VERSION(std::string& text) {
  text = "1.1";
  return 1.1f;
}


}  // namespace qx
