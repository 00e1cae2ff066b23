#include "elements/catchment/catchment_kind.h"

#include <span>
#include <string_view>

#include "elements/catchment/catchment.h"
#include "elements/catchment/catchment_forecast.h"
#include "elements/catchment/catchment_results.h"
#include "elements/catchment/catchment_setup.h"
#include "elements/catchment/catchment_start.h"
#include "elements/catchment/catchment_states.h"
#include "elements/catchment/catchment_step.h"
#include "elements/hydrotope/crop_water.h"
#include "elements/hydrotope/hydrotope_run.h"
#include "elements/hydrotope/hydrotopes.h"
#include "elements/hydrotope/irrigation.h"
#include "elements/soil/land_use_values.h"
#include "elements/soil/soil_calibration.h"
#include "elements/soil/soil_layers.h"
#include "elements/soil/soil_options.h"
#include "elements/soil/soil_step.h"
#include "elements/soil/soil_types.h"
#include "model/system_series_spatial.h"
#include "network/element_kinds.h"
#include "network/module_objects.h"
#include "network/run_context.h"

namespace qx {

namespace {

// --- Set-up -------------------------------------------------------------------

bool allocate(int32_t n) { return EZG_ALLOCATE(n, run_context().calibration_file); }

// The result keys the run's selection asks for (none without a selection).
void outflags() {
  const auto selected = run_context().result_selected;
  EZG_OUTFLAGS([selected](std::string_view kind, std::string_view key) {
    return selected != nullptr && selected(kind, key);
  });
}

// --- Run ----------------------------------------------------------------------

// The step, and its budget: a catchment has no volume of its own, what
// leaves it is the sum of its outlets.
bool step(int32_t idobj, ElementStepArgs& args) {
  const bool ok = EZG_STEP(idobj, args);
  StepBudget& b = args.budget;
  b.inflow = args.inflow;
  b.outflows = args.outflows;
  b.has_volume = false;
  b.volume_start = b.volume_end = 0.0;
  return ok;
}

// --- Capability rows ----------------------------------------------------------

constexpr AreaOps kArea{.GETAREA = EZG_GETAREA};

// A catchment section that reads no line of the design-storm file fails.
// A scenario object of state "NIE" drives the catchment's precipitation.
constexpr ScenarioMarkOps kScenario{.state_key = "NIE", .SETSCE = EZG_SETSCE, .SETSCEID = EZG_SETSCEID};

constexpr ForecastOps kForecast{.READ = EZG_READPROG, .lowest_good = 1};

constexpr BalanceRowsOps kBalanceRows{
    .ROWS = [](int32_t idobj, int32_t unit, std::string_view separator, float factor) {
      EZG_BLZ(idobj, unit, separator, factor);
    }};

// The soil output's columns follow the run's soil output level; the
// storage columns are the same for every catchment; the hydrotope and
// crop-water columns are those of the catchment's hydrotopes (its object
// index is the catchment number they carry).
int32_t soil_level() { return run_context().soil_output_level; }

constexpr ExtraOutputOps kExtraOutputs{
    .soil = {.COUNT = [](int32_t idobj) { return EZG_GET(idobj) != nullptr ? EZG_NOUTVALUES_SOIL(soil_level()) : 0; },
             .NAMES = [](int32_t idobj, std::string_view key, int32_t limit, std::span<ResultName> names,
                         std::span<ResultName> units) {
               return EZG_OUTPUT_SOIL(idobj, key, limit, names, units, soil_level());
             },
             .VALUES = [](int32_t idobj, std::span<float> values) {
               return EZG_OUTVALUES_SOIL(idobj, values, soil_level());
             }},
    .crop = {.COUNT = EFL_NOUTVALUES_CWR,
             .NAMES = EFL_OUTPUT_CWR,
             .VALUES = [](int32_t idobj, std::span<float> values) {
               return EFL_OUTVALUES_CWR(idobj, static_cast<int32_t>(values.size()), values);
             }},
    .hydrotopes = {.COUNT = [](int32_t idobj) { return EZG_NHRU(idobj) * EFL_NOUTVALUES_HRU(); },
                   .NAMES = EFL_OUTPUT_HRU,
                   .VALUES = [](int32_t idobj, std::span<float> values) {
                     return EFL_OUTVALUES_HRU(idobj, static_cast<int32_t>(values.size()), values);
                   }},
    .storage = {.COUNT = [](int32_t idobj) { return EZG_GET(idobj) != nullptr ? EZG_NOUTVALUES_STORAGE() : 0; },
                .NAMES = EZG_OUTPUT_STORAGE,
                .VALUES = EZG_OUTVALUES_STORAGE},
};

// The soils, irrigation, hydrotopes, snow and evapotranspiration objects
// the catchments compute on.
constexpr KindObjectsOps kObjects{.READ = catchment_objects_read, .FREE = catchment_soils_free};

// --- Options ------------------------------------------------------------------

// The catchments' settings of the simulation environment, kept by the
// catchment module and by the soil step of its hydrotopes. A percentage is
// divided by 100; OptionEzgScsLoss other than 0 or 1 is 1.
const KindOption kOptions[] = {
    {.section = "STARTCONDITION", .key = "StartLoss", .fallback = 100.0, .divisor = 100.0, .low = 0.0, .high = 1.0,
     .real = &catchment_options().start_loss},
    {.section = "STARTCONDITION", .key = "SoilMoisture", .fallback = 100.0, .floor = 1.0, .divisor = 100.0,
     .real8 = &catchment_options().soil_moisture},
    {.section = "CALC", .key = "OptionEzgScsLoss", .fallback = 1.0, .low = 0.0, .high = 1.0,
     .limit = OptionLimit::fallback, .integer = &catchment_options().scs_loss_option},
    {.section = "CALC", .key = "PsiEndScs", .fallback = 1.0, .real = &catchment_options().psi_end_scs},
    {.section = "CALC", .key = "EflThreshold", .fallback = 0.0, .divisor = 100.0,
     .real = &catchment_options().efl_threshold},
    {.section = "CALC", .key = "SoilEvaporationMode", .fallback = 3.0, .integer = &soil_options().evaporation_mode},
};

}  // namespace

void register_catchment_kind(ElementKindTable& kinds, ModuleUpdateOps& updates) {
  ElementKindOps& k = kinds.of(KSYS_EZG);
  k.ALLOCATE = allocate;
  k.PREPARE = ZRED_ALLOCATE;
  k.NEWID = EZG_FIND;
  k.READ = EZG_READ;
  k.OUTFLAGS = outflags;
  k.STATEIDX = EZG_STATEIDX;
  k.START = EZG_START;
  k.STEP = step;
  k.GETQ = EZG_GETQ;
  k.PASS_WANTED = EZG_CWRPENDING;
  k.NOUTVALUES = EZG_NOUTVALUES;
  k.OUTPUT = EZG_OUTPUT;
  k.OUTVALUES = EZG_OUTVALUES;
  k.NSTATE = EZG_NSTATE;
  k.STATENAMES = EZG_STATENAMES;
  k.STATEVALUES = EZG_STATEVALUES;
  k.STATE_WRITE = EZG_STATE_WRITE;
  k.STATE_READ = EZG_STATE_IO;
  k.UPDATE = EZG_SETPARAM;
  k.FREE = EZG_FREE;
  k.area = &kArea;
  k.forecast = &kForecast;
  k.balance_rows = &kBalanceRows;
  k.extra_outputs = &kExtraOutputs;
  k.scenario = &kScenario;
  k.options = kOptions;
  kinds.objects[KSYS_EZG] = &kObjects;
  updates.SOIL_UPDATE = [](std::string_view key, std::string_view name, int32_t n, std::span<const double> values) {
    return BF_UPDATE(key, name, n, values) ? 1 : 0;
  };
}

void catchment_kind_reset() {
  soil_reset();
  soil_calibration_reset();
  land_use_values_reset();
  soil_layers_reset();
  soil_step_reset();
  soil_options_reset();
  crop_water_reset();
  irrigation_reset();
  hydrotope_reset();
  catchment_reset();
  catchment_results_reset();
  hydrotope_run_reset();
}

}  // namespace qx
