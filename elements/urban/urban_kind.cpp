#include "elements/urban/urban_kind.h"

#include "elements/urban/urban.h"
#include "network/run_context.h"

namespace qx {

namespace {

// The set-up stops at the first element it cannot read, so every element
// is read with the set-up's error flag clear.
bool read(const ElementReadArgs& args) {
  bool error = false;
  return URB_READ(args, error) && !error;
}

// The step of the pass: step number, length and date from the run
// context; outlets 1 and 2 of both pairs, and the budget: the inflow of the
// pass, the two outlets and the linear store at the start and the end of
// the step.
bool step(int32_t idobj, ElementStepArgs& args) {
  const RunContext& c = run_context();
  const bool ok = URB_STEP(idobj, c.step_no, c.dtsec, c.month, c.day, c.weekday, c.hour, args.inflow, args.inflow2,
                           args.n_outlets, args.outflows, args.outflows2, args.groundwater);
  StepBudget& b = args.budget;
  b.inflow = args.inflow;
  b.outflows = args.outflows;
  const URB_RECORD* r = URB_GET(idobj);
  b.has_volume = r != nullptr;
  b.volume_start = r != nullptr ? r->SURB0 : 0.0;
  b.volume_end = r != nullptr ? r->SURB : 0.0;
  return ok;
}

}  // namespace

void register_urban_kind(ElementKindTable& kinds) {
  ElementKindOps& k = kinds.urb;
  k.ALLOCATE = URB_ALLOCATE;
  k.NEWID = URB_NEWID;
  k.READ = read;
  k.OUTFLAGS = URB_OUTFLAGS;
  k.STATEIDX = URB_STATEIDX;
  k.START = [](int32_t idobj, const ElementStartArgs&) { return URB_START(idobj); };
  k.STEP = step;
  k.NOUTVALUES = URB_NOUTVALUES;
  k.OUTPUT = URB_OUTPUT;
  k.OUTVALUES = URB_OUTVALUES;
  k.NSTATE = URB_NSTATE;
  k.STATENAMES = URB_STATENAMES;
  k.STATEVALUES = URB_STATEVALUES;
  k.STATE_WRITE = [](int32_t idobj, bool state_file, double, double) { return URB_STATE_WRITE(idobj, state_file); };
  k.STATE_READ = URB_STATE_READ;
  k.UPDATE = [](int32_t idobj, std::string_view par_key, std::string_view par_name, int32_t n,
                std::span<const double> values) -> int32_t {
    if (n < 1 || values.empty()) return 0;
    return URB_UPDATE(idobj, par_key, par_name, values[0]) ? 1 : 0;
  };
  k.FREE = URB_FREE;
}

void urban_kind_reset() {
  urban_reset();
}

}  // namespace qx
