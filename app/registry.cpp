#include "app/registry.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "app/objective_report.h"
#include "app/operational_output.h"
#include "app/probability_report.h"
#include "app/result_output.h"
#include "app/result_output_hooks.h"
#include "app/sim_hooks.h"
#include "app/sim_maxima.h"
#include "app/step_results.h"
#include "app/sys_read_series.h"
#include "app/system_record.h"
#include "elements/catchment/evapotranspiration.h"
#include "elements/catchment/snow.h"
#include "network/element_kinds.h"
#include "network/module_objects.h"
#include "timeseries/result_reader.h"

namespace qx {

namespace {

// The probability report reads the heads of the run's main result series and
// the series themselves back through the result-file reader.
PRB_SOURCES probability_sources() {
  PRB_SOURCES src;
  src.CWEL_ALLOC = [] { return result_output_state().CWEL_ALLOC; };
  src.WEL_READSERIES_RANGE = [](int32_t unit, std::string_view name, int32_t year1, int32_t month1, int32_t day1,
                                int32_t hour1, int32_t minute1, int32_t second1, int32_t year2, int32_t month2,
                                int32_t day2, int32_t hour2, int32_t minute2, int32_t second2, int32_t& first,
                                int32_t& last) {
    return WEL_READSERIES_RANGE(unit, name, year1, month1, day1, hour1, minute1, second1, year2, month2, day2,
                                hour2, minute2, second2, first, last);
  };
  src.read_columns = [](int32_t unit, std::string_view name, std::span<const std::string> keys, int32_t first,
                        int32_t last, int32_t n, std::span<DATE_VALUE> dates, std::span<float> values) {
    return wel_read_columns(unit, name, keys, first, last, n, dates, values);
  };
  return src;
}

// The operational output takes the element states of the step results and
// the maxima records.
OPINFO_SOURCES operational_sources() {
  OPINFO_SOURCES src;
  src.SYS_NSTATE = [](int32_t sysidx, int32_t elem, int32_t objid) {
    int32_t index = elem;
    return SYS_NSTATE(sysidx, objid, index);
  };
  src.SYS_ELEMSTATES = [](int32_t sysidx, int32_t elem, int32_t& count, std::span<float, OPI_MAX_STATES> values,
                          int32_t& name_width, Text512& names, std::string_view separator) {
    std::array<float, 170> v{};
    std::copy(values.begin(), values.end(), v.begin());
    SYS_ELEMSTATES(sysidx, elem, count, v, name_width, names, separator);
    std::copy(v.begin(), v.end(), values.begin());
  };
  src.maxima = [](int32_t elem, double& max_volume, float& max_outflow1) {
    const MAXRECORD* r = MAX_GET(elem);
    if (r == nullptr) return false;
    max_volume = r->VOL[0];
    max_outflow1 = r->QAB[0][0];
    return true;
  };
  return src;
}

// The hydrological objects: their start before every run, the climate
// inputs of every step, and the snow objects in the table of module-wide
// objects.
void register_hydrology(SimHooks& hooks) {
  hooks.HYO_START = [] {
    const SystemState& s = system_state();
    snow_set_trace(s.switches.SNOWOUT);
    return HYO_START(s.kal_file.view());
  };
  hooks.ETP_STEP = [](const StepCalendar& cal, int32_t day_of_year) {
    return ETP_STEP(cal.month, cal.day, day_of_year, cal.weekday, cal.hour);
  };
  ModuleObjectOps& snow = module_object_ops(ModuleObject::SNOW);
  snow.UPDATE = SNOW_UPDATE;
  // The two values of the state definition are not the snow block's.
  snow.STATE_WRITE = [](bool write_now, double, double) { return SNOW_STATE_WRITE(write_now); };
  snow.STATE_READ = SNOW_STATE_READ;
  snow.COUNT = SNOW_COUNT;
}

}  // namespace

void register_modules() {
  element_kind_table_reset();
  sim_hooks_reset();
  module_objects_reset();
  register_system_series(sim_hooks());
  register_hydrology(sim_hooks());
  result_output_hooks_reset();
  // No element kind and no module-wide subsystem of the run is built into
  // this program yet: the flow network runs with elements of the kinds that
  // have no operations (0, 4, 9, 99), and the result output, the objective
  // report and the operational output find no sub-model, objective or
  // control to ask.
  objective_report_reset();
  probability_report_register(probability_sources());
  operational_output_register(operational_sources());
}

}  // namespace qx
