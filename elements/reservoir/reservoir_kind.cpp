#include "elements/reservoir/reservoir_kind.h"

#include <string>

#include "elements/reservoir/reservoir.h"
#include "elements/reservoir/reservoir_run.h"
#include "network/run_context.h"

namespace qx {

namespace {

// The reader; a reservoir with dependent releases is refused, since this
// program does not settle them.
bool read(const ElementReadArgs& a) {
  if (!TAL_READ_ELEMENT(a)) return false;
  const TAL_RECORD* r = TAL_GET(a.object_index);
  if (r != nullptr && r->NABH > 0) {
    tal_missing_capability("Dependent releases of reservoirs (element " + std::string(r->KENSYS.view()) + ")");
    return false;
  }
  return true;
}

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
  in.MONTH = c.month;
  in.DAY = c.day;
  in.WEEKDAY = c.weekday;
  in.HOUR = c.hour;
  in.DT = c.dtsec;
  in.QIN = args.inflow;
  args.outflows2 = {0.0f, 0.0f, 0.0f};
  const bool ok = TAL_STEP(idobj, in, args.outflows, args.outflows2);
  StepBudget& b = args.budget;
  b.inflow = args.inflow;
  b.outflows = args.outflows;
  const TAL_RECORD* r = TAL_GET(idobj);
  b.has_volume = r != nullptr;
  b.volume_start = r != nullptr ? r->VOLTAL[1] : 0.0;
  b.volume_end = r != nullptr ? r->VOLTAL[0] : 0.0;
  return ok;
}

constexpr StorageOps kStorage{
    .GETVOL = TAL_GETVOL,
    .GETWSP = TAL_GETWSP,
};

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
  tal.READ = read;
  tal.START = [](int32_t idobj, const ElementStartArgs&) { return TAL_START(idobj, run_context().sim_start); };
  tal.STEP = step;
  tal.STATE_WRITE = [](int32_t idobj, bool state_file, double, double) { return TAL_STATE_WRITE(idobj, state_file); };
  // A state file read at the start would hold a reservoir block that this
  // program cannot take back.
  tal.STATE_READ = [](int32_t idobj) {
    const TAL_RECORD* r = TAL_GET(idobj);
    tal_missing_capability("The system state of reservoirs (element " +
                           std::string(r != nullptr ? r->KENSYS.view() : std::string_view()) + ")");
    return false;
  };
  tal.FREE = TAL_FREE;
  tal.storage = &kStorage;
}

}  // namespace qx
