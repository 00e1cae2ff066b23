#include "elements/basin/basin_kind.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "elements/basin/basin.h"
#include "network/element_kinds.h"
#include "network/run_context.h"

namespace qx {

namespace {

bool read(const ElementReadArgs& a) {
  bool status = false;
  bool warning = false;
  const bool ok = BEK_READ(a.object_index, a.key.full(), kind_traits(KSYS_BEK).data_unit, a.outflow_keys, status,
                           warning);
  if (warning && a.warning != nullptr) *a.warning = true;
  return ok;
}

// The step, and its budget: the inflow of the pass, the outflow of each
// outlet and the content at the start and the end of the step.
bool step(int32_t idobj, ElementStepArgs& args) {
  const RunContext& c = run_context();
  const bool ok = BEK_STEP(idobj, c.date_text, c.dtsec, args.inflow, 2, args.outflows, args.outflows2);
  StepBudget& b = args.budget;
  b.inflow = args.inflow;
  b.outflows = args.outflows;
  const BEK_RECORD* r = BEK_GETPTR(idobj);
  b.has_volume = r != nullptr;
  b.volume_start = r != nullptr ? r->VOLBEK[1] : 0.0;
  b.volume_end = r != nullptr ? r->VOLBEK[0] : 0.0;
  return ok;
}

int32_t getfunq(int32_t idobj, int32_t& count, std::span<StateName> keys, std::span<double> discharges) {
  const int32_t n = BEK_GETFUNQ(idobj, count, keys, discharges);
  if (n == 0) count = 0;
  return n;
}

constexpr StorageOps kStorage{
    .GETVOL = BEK_GETVOL,
    .GETWSP = BEK_GETWSP,
    .GETSTARTVOL = BEK_GETSTARTVOL,
    // The water-balance report adds signed sums, withdrawals negative, as
    // the reservoirs keep them; the basin's release sum counts positive.
    .GETBALANCE = [](int32_t idobj, double& surface, double& inflow,
                     double& outflow) {
      BEK_GETBALANCE(idobj, inflow, outflow, surface);
      outflow = -outflow;
    },
    .NFUN = BEK_NFUN,
    .GETKENFUN = [](int32_t idobj, std::span<StateName> keys) {
      return BEK_GETKENFUN(idobj, static_cast<int32_t>(keys.size()), keys);
    },
    .GETFUNOUTLET = [](int32_t idobj, std::span<int32_t> outlets) {
      return BEK_GETFUNOUTLET(idobj, static_cast<int32_t>(outlets.size()), outlets);
    },
    .GETFUNQ = getfunq,
};

// The largest volume of the basin, for the maxima report and the display.
constexpr CapacityOps kCapacity{.VOLMAX = BEK_GETVOLMAX};

}  // namespace

void register_basin_kind(ElementKindTable& kinds) {
  ElementKindOps& k = kinds.bek;
  k.ALLOCATE = BEK_ALLOCATE;
  k.NEWID = BEK_NEWID;
  k.FIND = BEK_FIND;
  k.READ = read;
  k.OUTFLAGS = [] { BEK_OUTFLAGS(run_context().result_selected); };
  k.STATEIDX = BEK_STATEIDX;
  k.START = [](int32_t idobj, const ElementStartArgs&) { return BEK_START(idobj); };
  k.STEP = step;
  k.NOUTVALUES = BEK_NOUTVALUES;
  k.OUTPUT = BEK_OUTPUT;
  k.OUTVALUES = BEK_OUTVALUES;
  k.NSTATE = BEK_NSTATE;
  k.STATENAMES = BEK_STATENAMES;
  k.STATEVALUES = BEK_STATEVALUES;
  k.STATE_WRITE = [](int32_t idobj, bool state_file, double, double) { return BEK_STATE_WRITE(idobj, state_file); };
  k.STATE_READ = BEK_STATE_READ;
  k.SETSTARTVOL = BEK_SETSTARTVOL;
  k.RESETVOL = BEK_RESETVOL;
  k.GETSTARTVOL = [](int32_t idobj) {
    const BEK_RECORD* r = BEK_GETPTR(idobj);
    return r != nullptr ? std::min(r->VOLMAX, r->VOLSTART) : 0.0;
  };
  k.FREE = BEK_FREE;
  k.storage = &kStorage;
  k.capacity = &kCapacity;
}

void basin_kind_reset() {
  basin_reset();
}

}  // namespace qx
