#include "network/module_objects.h"

namespace qx {

namespace {

struct ModuleObjectsState {
  std::array<ModuleObjectOps, static_cast<size_t>(ModuleObject::COUNT)> ops;
  StateRecordOps records;
  ModuleUpdateOps updates;
  std::array<ModuleSetupOps, static_cast<size_t>(ModuleObject::COUNT)> setup;
};

ModuleObjectsState g_modules;

}  // namespace

ModuleObjectOps& module_object_ops(ModuleObject m) { return g_modules.ops[static_cast<size_t>(m)]; }

ModuleSetupOps& module_setup_ops(ModuleObject m) { return g_modules.setup[static_cast<size_t>(m)]; }

void module_objects_reset() { g_modules = ModuleObjectsState{}; }

bool module_objects_state_write(bool write_now, double state_value1, double state_value2, bool temperature_on,
                                bool quality_on) {
  for (size_t m = 0; m < g_modules.ops.size(); ++m) {
    const ModuleObjectOps& ops = g_modules.ops[m];
    if ((m == static_cast<size_t>(ModuleObject::TEMP) && !temperature_on) ||
        (m == static_cast<size_t>(ModuleObject::QUAL) && !quality_on))
      continue;
    if (ops.STATE_WRITE && !ops.STATE_WRITE(write_now, state_value1, state_value2)) return false;
  }
  return true;
}

StateRecordOps& state_record_ops() { return g_modules.records; }

ModuleUpdateOps& module_update_ops() { return g_modules.updates; }

}  // namespace qx
