// The temperature result series of a run: the description
// <System>.TEMP.WELINFO and the series <System>.TEMP.WEL (.TEMP.WBL binary),
// one column per temperature system whose element writes results and per
// temperature key the run selects for the element's kind (T1Z the mixed
// inflow, T1A to T3A the outlets, TVM the stored water), in the order of the
// systems and of the kind's keys.
//
// TEMP_OUTPUT builds the list of columns once, with a pointer to each
// column's current value; TEMP_OUTVALUES walks that list at every step, so
// value k always belongs to column k of the file. The series stays open
// until the temperature objects are reset; a further run of the job that
// finds its unit open goes on writing into it.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "network/result_output_hooks.h"
#include "timeseries/date_value.h"

namespace qx {

struct TEMP_OBJECT;

// One column of the temperature series.
struct TempResultColumn {
  const float* value = nullptr;  // [degC] the system's current value
  std::string_view element;      // the element key, for the non-finite report
  std::string_view what;         // what the value is, for the same report
};

struct TempResultsState {
  // The columns of the first temperature object, the object they were built
  // on and the result object of its series (0 none).
  std::vector<TempResultColumn> columns;
  const TEMP_OBJECT* object = nullptr;
  int32_t result_object = 0;
};

TempResultsState& temperature_results_state();
void temperature_results_reset();

// The value cells of the object: `n` cells of 0.0 (one when n is below 1),
// NWEL = n (0 below 1). False when they cannot be created.
bool TEMP_OUTCELLS(int32_t object, int32_t n);

// Sets up the temperature series on args.unit; true at once while the
// temperature computation is off, and when the unit is open already (a
// further run of the job). False (message 8005 or 8002 with "TEMP") when the
// column lists or value cells cannot be created or the series cannot be
// opened.
bool TEMP_OUTPUT(const SubmodelOutputArgs& args);

// Hands the step's values to the series. False when a value is not a finite
// number (the log names the element, the value and the date): the step
// fails.
bool TEMP_OUTVALUES(DATE_VALUE date, std::string_view date_text);

// Fills the temperature row of the further result outputs.
void register_temperature_results(ResultOutputHooks& hooks);

}  // namespace qx
