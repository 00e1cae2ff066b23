#include "elements/inflow/inflow_kind.h"

#include "elements/inflow/inflow.h"
#include "elements/inflow/inflow_quality_ops.h"
#include "network/run_context.h"

namespace qx {

namespace {

bool read(const ElementReadArgs& a) {
  const RunContext& c = run_context();
  bool error = false;
  bool warning = false;
  const bool ok = EIN_READ(a.object_index, a.element_index, a.key.full(), kind_traits(KSYS_EIN).data_unit, error,
                           warning, c.has_jgg, c.has_wgg, c.has_tgg);
  if (warning && a.warning != nullptr) *a.warning = true;
  return ok && !error;
}

// The step of the pass, with the date of the step from the run context; an
// inflow element takes no inflow and has no volume: its budget is the
// discharge of its outlet.
bool step(int32_t idobj, ElementStepArgs& args) {
  const RunContext& c = run_context();
  const bool ok = EIN_STEP(idobj, c.step_no, c.dtsec, c.month, c.day, c.weekday, c.hour, EIN_NOUTLETS(),
                           args.outflows, args.outflows2);
  StepBudget& b = args.budget;
  b.inflow = args.inflow;
  b.outflows = args.outflows;
  b.has_volume = false;
  b.volume_start = b.volume_end = 0.0;
  return ok;
}

constexpr ForecastOps kForecast{
    .READ = [](const ForecastReadArgs& a) {
      return EIN_READ_FORECAST(a.forecast_id, a.unit, a.file_name, a.wave, a.dtA, a.dtE, a.P1, a.P2);
    },
    .lowest_good = 1,
};

// A scenario object of state "1AB" drives the inflow's discharge.
constexpr ScenarioMarkOps kScenario{.state_key = "1AB", .SETSCE = EIN_SETSCE, .SETSCEID = EIN_SETSCEID};

// The reference discharge of the display values.
constexpr CapacityOps kCapacity{.REFQ = EIN_GETQMAX};

// The inflows' data sets, read when the .EIN file is opened.
constexpr DataSetOps kDataSet{.READ = EIN_READ_DATASET, .FREE = EIN_FREE_DATASET};

}  // namespace

void register_inflow_kind(ElementKindTable& kinds) {
  ElementKindOps& k = kinds.ein;
  k.ALLOCATE = EIN_ALLOCATE;
  k.NEWID = EIN_CREATE;
  k.READ = read;
  k.OUTFLAGS = EIN_OUTFLAGS;
  k.STATEIDX = EIN_STATEIDX;
  k.START = [](int32_t idobj, const ElementStartArgs&) { return EIN_START(idobj); };
  k.STEP = step;
  k.GETQ = [](int32_t idobj, int32_t outlet, int32_t which) { return EIN_GETQ(idobj, outlet, which); };
  k.NOUTVALUES = EIN_NOUTVALUES;
  k.OUTPUT = EIN_OUTPUT;
  k.OUTVALUES = EIN_OUTVALUES;
  k.NSTATE = EIN_NSTATE;
  k.STATENAMES = EIN_STATENAMES;
  k.STATEVALUES = EIN_STATEVALUES;
  k.STATE_WRITE = [](int32_t idobj, bool state_file, double, double) { return EIN_STATE_WRITE(idobj, state_file); };
  k.STATE_READ = EIN_STATE_READ;
  k.UPDATE = [](int32_t idobj, std::string_view par_key, std::string_view, int32_t n,
                std::span<const double> values) {
    return n < 1 || values.empty() ? 0 : EIN_UPDATE(idobj, par_key, values[0]);
  };
  k.FREE = EIN_FREE;
  k.forecast = &kForecast;
  k.scenario = &kScenario;
  k.capacity = &kCapacity;
  k.data_set = &kDataSet;
}

void inflow_kind_reset() {
  inflow_reset();
  inflow_quality_ops_reset();
}

}  // namespace qx
