// The time loop of one run: advances the simulation date from the run's
// start to the simulation end step by step, and does each step's work in its
// fixed order (input series, functions, evapotranspiration, control factors,
// the element pass, system states, step results, result output).
//
// The clock is numeric (seconds since the date origin); the date texts of a
// step are formed only when something needs them (the progress line, a
// subsystem that takes dates as texts, an element kind's step).
#pragma once
#include <cstdint>
#include <string_view>

#include "timeseries/date_value.h"

namespace qx {

// STARTDATUM: the date of the first step in, the date of the last step
// computed out (the failing step after a failure). The end date argument is
// not used: the end is SIMENDE of the system record. True when the run ended
// regularly; error_code receives SIM_ERRCODE.
bool SYS_TIMELOOP(int32_t system, DateText17& STARTDATUM, std::string_view end_date,
                  int32_t& error_code);

// The work of one step at SIMDATUM of the system record (the loop does the
// same for every step): input series, functions, evapotranspiration,
// control factors, element pass, system states, step results, result output
// and Monte-Carlo values. `date16` is DD.MM.YYYY HH:MM. False when a service
// failed.
bool SYS_TIMESTEP(int32_t system, DATE_VALUE date, std::string_view date16, int32_t hydro_day,
                  int32_t day_of_year);

// The Monte-Carlo values of a step: the state values of every output element
// of the loop go to its store. 1, or the first negative result of the store.
int32_t SYS_LOOPVALUES();

}  // namespace qx
