#include "elements/reach/reach_kind.h"

#include "elements/reach/reach.h"
#include "elements/reach/reach_run.h"
#include "network/element_container.h"
#include "network/run_context.h"

namespace qx {

namespace {

// The step with its inflow pair from the element, and its budget: what
// came in, what left at the two outlets, and the reach's volume.
bool step(int32_t idobj, ElementStepArgs& args) {
  const RunContext& ctx = run_context();
  TrsStepInput in;
  in.dt = ctx.dtsec;
  in.date_text = ctx.date_text;
  // Before its first step a pipe's inflow is the discharge it started at;
  // the other kinds take the step's own inflow.
  const bool previous = args.element != nullptr && !ctx.first_step;
  in.inflow = {args.inflow, previous ? args.element->QQZU[1] : TRS_INFLOW_BEFORE_START(idobj, args.inflow)};
  in.downstream = args.reach_list;
  in.pass = ctx.pass;
  in.groundwater = &args.groundwater;
  std::array<float, 2> out{}, copy{};
  TRS_RECORD* r = TRS_GET(idobj);
  const bool ok = r != nullptr && TRS_STEP_OF(*r, in, out, copy);
  args.outflows = {out[0], out[1], 0.0f};
  StepBudget& b = args.budget;
  b.inflow = args.inflow;
  b.outflows = args.outflows;
  b.has_volume = r != nullptr;
  if (r != nullptr) {
    b.volume_start = static_cast<double>(r->r4Volg[1]);
    b.volume_end = static_cast<double>(r->r4Volg[0]);
  }
  return ok;
}

// The largest discharge of the reach's profile, for the maxima report.
constexpr CapacityOps kCapacity{.QMAX = TRS_GETQMAX};

// The start fill of the reaches, a percentage of at least 1, at most 100.
const KindOption kOptions[] = {
    {.section = "STARTCONDITION", .key = "ChannelFlow", .fallback = 100.0, .floor = 1.0, .divisor = 100.0,
     .low = 0.0, .high = 1.0, .real = &reach_options().channel_flow},
};

}  // namespace

void register_reach_kind(ElementKindTable& kinds) {
  ElementKindOps& trs = kinds.by_code[KSYS_TRS];
  // The calibration file and the channel test output come from the run.
  trs.ALLOCATE = [](int32_t n) {
    const RunContext& c = run_context();
    return TRS_ALLOCATE(n, c.calibration_file, c.trs_test_unit);
  };
  trs.NEWID = TRS_NEWID;
  trs.READ = TRS_READ;
  trs.OUTFLAGS = TRS_OUTFLAGS;
  trs.STATEIDX = TRS_STATEIDX;
  trs.START = [](int32_t idobj, const ElementStartArgs&) { return TRS_START(idobj, reach_options().channel_flow); };
  trs.options = kOptions;
  trs.STEP = step;
  trs.NOUTVALUES = TRS_NOUTVALUES;
  trs.OUTPUT = TRS_OUTPUT;
  trs.OUTVALUES = TRS_OUTVALUES;
  trs.NSTATE = TRS_NSTATE;
  trs.STATENAMES = TRS_STATENAMES;
  trs.STATEVALUES = TRS_STATEVALUES;
  trs.STATE_WRITE = [](int32_t idobj, bool state_file, double, double) { return TRS_STATE_WRITE(idobj, state_file); };
  trs.STATE_READ = TRS_STATE_READ;
  trs.GETFLOODQBASE = TRS_GETFLOODQBASE;
  trs.FREE = TRS_FREE;
  trs.capacity = &kCapacity;
}

void reach_kind_reset() {
  reach_reset();
}

}  // namespace qx
