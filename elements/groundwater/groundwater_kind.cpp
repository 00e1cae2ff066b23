#include "elements/groundwater/groundwater_kind.h"

#include "elements/groundwater/groundwater.h"
#include "network/run_context.h"

namespace qx {

namespace {

// A storage that fails its reading also stops the storages read after it
// from being stored, so that the walk reports every faulty line once.
bool read(const ElementReadArgs& a) {
  GroundwaterState& s = groundwater_state();
  bool error = s.read_error;
  bool warning = false;
  const bool ok = GRW_READ(a.object_index, a.key.full(), GRW_FILE_UNIT, error, warning, a.outflow_keys[0].full(),
                           a.outflow_keys[1].full());
  if (warning && a.warning != nullptr) *a.warning = true;
  if (error) s.read_error = true;
  return ok && !error;
}

constexpr GroundwaterExchangeOps kExchange{
    .GETKEY = [](int32_t idobj) { return GRW_GETKEY(idobj); },
    .GETSPILLKEY = GRW_GETSPILLKEY,
    .SETELEMIDX = GRW_SETELEMIDX,
    .ADDINFLOW = GRW_ADDINFLOW,
    .WITHDRAW = GRW_WITHDRAW,
    .VOLUME = GRW_VOLUME,
};

// The storage of every groundwater element in the conceptual-storage output.
constexpr ExtraOutputOps kExtraOutputs{
    .soil = {},
    .crop = {},
    .hydrotopes = {},
    .storage = {.COUNT = [](int32_t) { return GRW_NOUTVALUES_STORAGE(); },
                .NAMES = GRW_OUTPUT_STORAGE,
                .VALUES = [](int32_t idobj, std::span<float> values) {
                  if (values.empty()) return 0;
                  return GRW_OUTVALUES_STORAGE(idobj, values[0]);
                }},
};

}  // namespace

void register_groundwater_kind(ElementKindTable& kinds, ModuleObjectOps& module) {
  ElementKindOps& k = kinds.grw;
  k.ALLOCATE = GRW_ALLOCATE;
  k.NEWID = GRW_CREATE;
  k.FIND = GRW_FIND;
  k.READ = read;
  k.groundwater = &kExchange;
  k.extra_outputs = &kExtraOutputs;

  // A sub-system run may leave a downstream storage outside.
  module.START = [] {
    GRW_SETSUBSYSTEM(run_context().subsystem_run);
    return GRW_START();
  };
  module.FREE = GRW_FREE;
  module.PRESTEP = GRW_PRESTEP;
  module.STEP = GRW_STEP;
  module.INFLOW = GRW_QTOELEM;
  module.STATE_WRITE = [](bool write_now, double, double) { return GRW_STATE_WRITE(write_now); };
  module.STATE_READ = GRW_STATE_READ;
  module.COUNT = GRW_COUNT;
  module.columns.NOUTVALUES = GRW_NOUTVALUES;
  // The output's object name is 23 characters wide.
  module.columns.OUTPUT = [](int32_t n, int32_t limit, std::span<ResultName> names, std::span<ResultName> units,
                             FixedText<23>& object_name) {
    FixedText<50> name;
    const int32_t c = GRW_OUTPUT(n, name, limit, names, units);
    object_name = name.full().substr(0, 23);
    return c;
  };
  module.columns.OUTVALUES = GRW_OUTVALUES;
}

void groundwater_kind_reset() {
  groundwater_reset();
}

}  // namespace qx
