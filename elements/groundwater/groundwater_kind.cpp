#include "elements/groundwater/groundwater_kind.h"

#include "elements/groundwater/groundwater.h"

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
};

}  // namespace

void register_groundwater_kind(ElementKindTable& kinds) {
  ElementKindOps& k = kinds.grw;
  k.ALLOCATE = GRW_ALLOCATE;
  k.NEWID = GRW_CREATE;
  k.FIND = GRW_FIND;
  k.READ = read;
  k.FREE = GRW_FREE;
  k.groundwater = &kExchange;
}

}  // namespace qx
