#include "elements/diversion/diversion_kind.h"

#include "elements/diversion/diversion.h"
#include "network/run_context.h"

namespace qx {

namespace {

// The step of the pass: the date of the step from the run context; outlets
// 1 and 2 of both streams, and the budget: a diversion has no volume, what
// leaves it is the sum of its two outlets.
bool step(int32_t idobj, ElementStepArgs& args) {
  const RunContext& c = run_context();
  const bool ok = VER_STEP(idobj, c.month, c.day, c.weekday, c.hour, args.inflow, args.inflow2, args.outflows,
                           args.outflows2);
  StepBudget& b = args.budget;
  b.inflow = args.inflow;
  b.outflows = args.outflows;
  b.has_volume = false;
  b.volume_start = b.volume_end = 0.0;
  return ok;
}

constexpr CurveOps kCurve{
    .SETKNL = [](int32_t idobj, std::string_view par_key, std::string_view, int32_t n,
                 std::span<const double> values) { return VER_SETKNL(idobj, par_key, n, values); },
    .EXTRAPOLATED = VER_ISEXTRAPOL,
};

}  // namespace

void register_diversion_kind(ElementKindTable& kinds) {
  ElementKindOps& k = kinds.of(KSYS_VER);
  k.ALLOCATE = VER_ALLOCATE;
  k.NEWID = VER_NEWID;
  k.READ = VER_READ;
  k.OUTFLAGS = VER_OUTFLAGS;
  k.STATEIDX = VER_STATEIDX;
  k.START = [](int32_t idobj, const ElementStartArgs&) { return VER_START(idobj); };
  k.STEP = step;
  k.NOUTVALUES = VER_NOUTVALUES;
  k.OUTPUT = VER_OUTPUT;
  k.OUTVALUES = VER_OUTVALUES;
  k.NSTATE = VER_NSTATE;
  k.STATENAMES = VER_STATENAMES;
  k.STATEVALUES = VER_STATEVALUES;
  k.STATE_WRITE = [](int32_t idobj, bool state_file, double, double) { return VER_STATE_WRITE(idobj, state_file); };
  k.STATE_READ = VER_STATE_READ;
  k.FREE = VER_FREE;
  k.curve = &kCurve;
}

void diversion_kind_reset() {
  diversion_reset();
}

}  // namespace qx
