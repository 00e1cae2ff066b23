#include "elements/reservoir/reservoir_kind.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>
#include <string>

#include "elements/reservoir/reservoir.h"
#include "elements/reservoir/reservoir_links_checked.h"
#include "elements/reservoir/reservoir_results.h"
#include "elements/reservoir/reservoir_run.h"
#include "elements/reservoir/reservoir_wants_pass.h"
#include "network/run_context.h"

namespace qx {

namespace {

// The calendar fields of the step, as four adjacent numbers in the run
// context and in the step input alike.
constexpr size_t kCalendarBytes = 4 * sizeof(int32_t);
static_assert(offsetof(RunContext, day) == offsetof(RunContext, month) + 4 &&
              offsetof(RunContext, weekday) == offsetof(RunContext, month) + 8 &&
              offsetof(RunContext, hour) == offsetof(RunContext, month) + 12);
static_assert(offsetof(TalStepInput, DAY) == offsetof(TalStepInput, MONTH) + 4 &&
              offsetof(TalStepInput, WEEKDAY) == offsetof(TalStepInput, MONTH) + 8 &&
              offsetof(TalStepInput, HOUR) == offsetof(TalStepInput, MONTH) + 12);

// The step of one pass, and its budget: the inflow of the pass, the
// outflow of each outlet and the content at the start and the end of the
// step.
bool step(int32_t idobj, ElementStepArgs& args) {
  const RunContext& c = run_context();
  TalStepInput in;
  in.FIRST = c.first_step;
  in.REPEAT = c.repeated;
  in.AKTDATUM = c.date_text;
  in.date = c.date;
  in.STEPNO = c.step_no;
  // The month, day, weekday and hour lie in the same order in both: one
  // move of the four.
  std::memcpy(&in.MONTH, &c.month, kCalendarBytes);
  in.DT = c.dtsec;
  in.QIN = args.inflow;
  // The record looked up once for the pass and its budget.
  TAL_RECORD* r = TAL_GET(idobj);
  const uint64_t mark = tal_links_mark(c.step_no);
  const bool ok = r != nullptr && tal_step_outlets(*r, idobj, in, c, args.outflows, args.outflows2);
  // The step's second outflows are 0: a step that ends well wrote them.
  if (!ok) args.outflows2 = {0.0f, 0.0f, 0.0f};
  // A computed reservoir's successful step compared its function links with
  // NFUN and FUNID: marked for this step's end and results when complete.
  if (r != nullptr) {
    const bool checked = ok & r->LAKTIV & (r->function_links.nfun >= 0);
    r->links_marked = checked ? mark : 0;
  }
  StepBudget& b = args.budget;
  b.inflow = args.inflow;
  b.outflows = args.outflows;
  b.has_volume = r != nullptr;
  b.volume_start = r != nullptr ? r->VOLTAL[1] : 0.0;
  b.volume_end = r != nullptr ? r->VOLTAL[0] : 0.0;
  return ok;
}

constexpr StorageOps kStorage{
    .GETVOL = TAL_GETVOL,
    .GETWSP = TAL_GETWSP,
    .GETSTARTVOL = TAL_GETSTARTVOL,
    .GETBALANCE = [](int32_t idobj, double& surface, double& inflow, double& outflow) {
      TAL_GETVOLSUMS(idobj, inflow, outflow, surface);
    },
    .NFUN = TAL_NFUN,
    .GETKENFUN = [](int32_t idobj, std::span<StateName> keys) {
      return TAL_GETKENFUN(idobj, std::min(TAL_NFUN(idobj), static_cast<int32_t>(keys.size())), keys);
    },
    .GETFUNOUTLET = [](int32_t idobj, std::span<int32_t> outlets) {
      return TAL_GETFUNOUTLET(idobj, std::min(TAL_NFUN(idobj), static_cast<int32_t>(outlets.size())), outlets);
    },
    .GETFUNQ = [](int32_t idobj, int32_t& count, std::span<StateName> keys, std::span<double> discharges) {
      const int32_t room = static_cast<int32_t>(std::min(keys.size(), discharges.size()));
      return TAL_GETFUNQ(idobj, std::min(count, room), keys, discharges);
    },
    .FKTFORKEY = TAL_FKTFORKEY,
};

// The largest volume of the reservoir, for the maxima report and the display.
constexpr CapacityOps kCapacity{.VOLMAX = TAL_GETVOLMAX};

}  // namespace

void register_reservoir_kind(ElementKindTable& kinds) {
  ElementKindOps& tal = kinds.tal;
  tal.ALLOCATE = TAL_ALLOCATE;
  // The code lists the reader consults, filled once before the first
  // reservoir is read.
  tal.PREPARE = [](int32_t) {
    return TAL_SETKNG_SPO(3, "ENI", 1) && TAL_SETKNG_FKTTYP(2, "QK", 1) && TAL_SETKNG_FKT(11, "AWRHSMNTBUD", 1) &&
           TAL_SETKNG_GRZTYP(2, "GZ", 1) && TAL_SETKNG_GRZ(3, "GBA", 1);
  };
  tal.NEWID = TAL_NEWID;
  tal.READ = TAL_READ_ELEMENT;
  tal.START = [](int32_t idobj, const ElementStartArgs&) { return TAL_START(idobj, run_context().sim_start); };
  tal.STEP = step;
  tal.STATE_WRITE = [](int32_t idobj, bool state_file, double, double) { return TAL_STATE_WRITE(idobj, state_file); };
  tal.STATE_READ = TAL_STATE_READ;
  tal.FIND = TAL_FIND;
  tal.PASS_WANTED = TAL_HYAFKT_CHANGED;
  tal.PASS_POSSIBLE = tal_pass_possible;
  tal.PASS_FACTS = tal_pass_facts;
  tal.OUTFLAGS = [] {
    const auto selected = run_context().result_selected;
    TAL_OUTFLAGS(selected);
  };
  tal.STATEIDX = TAL_STATEIDX;
  tal.NOUTVALUES = TAL_NOUTVALUES;
  tal.OUTPUT = TAL_OUTPUT;
  tal.OUTVALUES = TAL_OUTVALUES;
  tal.NSTATE = TAL_NSTATE;
  tal.STATENAMES = TAL_STATENAMES;
  tal.STATEVALUES = TAL_STATEVALUES;
  tal.UPDATE = [](int32_t idobj, std::string_view par_key, std::string_view par_name, int32_t n,
                  std::span<const double> values) { return TAL_UPDATE(idobj, par_key, par_name, n, values) ? 1 : 0; };
  tal.SETSTARTVOL = TAL_SETSTARTVOL;
  tal.RESETVOL = TAL_INITVOL;
  tal.GETSTARTVOL = TAL_GETSTARTVOL;
  tal.FREE = [] { TAL_FREE(); };
  tal.storage = &kStorage;
  tal.capacity = &kCapacity;
}

void reservoir_kind_reset() {
  reservoir_reset();
}

}  // namespace qx
