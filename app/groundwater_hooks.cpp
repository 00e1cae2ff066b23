/*
 * Fills the slots through which the run reaches the groundwater operations: the element-kind row,
 * the simulation hooks, the state operations and the result output. A function goes into its slot
 * directly or behind a small lambda that adapts the arguments or prepares the call.
 */
#include "app/groundwater_hooks.h"

#include <span>

#include "app/system_record.h"
#include "elements/groundwater/groundwater.h"
#include "elements/groundwater/groundwater_kind.h"
#include "elements/hydrotope/irrigation.h"
#include "network/module_objects.h"

namespace qx {

void register_groundwater(ElementKindTable& kinds, SimHooks& hooks, ResultOutputHooks& out) {
  register_groundwater_kind(kinds);
  // A sub-system run may leave a downstream storage outside.
  hooks.GRW_START = [] {
    // The start key is read when the hook runs, not at registration, and the sub-system flag is
    // set before GRW_START runs.
    GRW_SETSUBSYSTEM(!system_state().settings.start_key.empty());
    return GRW_START();
  };
  hooks.GRW_PRESTEP = GRW_PRESTEP;
  hooks.GRW_STEP = GRW_STEP;
  hooks.GRW_INFLOW = GRW_QTOELEM;

  ModuleObjectOps& m = module_object_ops(ModuleObject::GRW);
  m.STATE_WRITE = [](bool write_now, double, double) { return GRW_STATE_WRITE(write_now); };
  m.STATE_READ = GRW_STATE_READ;
  m.COUNT = GRW_COUNT;

  out.GRW_COUNT = GRW_COUNT;
  out.GRW_NOUTVALUES = GRW_NOUTVALUES;
  // The output's object name is 23 characters wide.
  out.GRW_OUTPUT = [](int32_t n, int32_t limit, std::span<ResultName15> names, std::span<ResultName15> units,
                      FixedText<23>& object_name) {
    // GRW_OUTPUT fills a 50-character name, so a local takes it and only the first 23 characters
    // reach the caller.
    FixedText<50> name;
    const int32_t c = GRW_OUTPUT(n, name, limit, names, units);
    object_name = name.full().substr(0, 23);
    return c;
  };
  out.GRW_OUTVALUES = GRW_OUTVALUES;
  out.GRW_NOUTVALUES_STORAGE = [](int32_t) { return GRW_NOUTVALUES_STORAGE(); };
  out.GRW_OUTPUT_STORAGE = GRW_OUTPUT_STORAGE;
  out.GRW_OUTVALUES_STORAGE = [](int32_t idobj, std::span<float> values) {
    // Only the first value is handed on, so an empty span must return 0 before values[0] is
    // formed.
    if (values.empty()) return 0;
    return GRW_OUTVALUES_STORAGE(idobj, values[0]);
  };

  irr_set_groundwater_withdraw(GRW_WITHDRAW);
}

}  // namespace qx
