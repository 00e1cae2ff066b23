// The forecast definition of a short-term forecast or design-storm run: the
// record of <Path><System>.pro whose number is the run's forecast number
// sets the simulation start, step and length and the design precipitation;
// then the owners of the file's other sections read them from the open file.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/fixed_text.h"

namespace qx {

// Unit of the design-storm file.
inline constexpr int32_t UNIT_FORECAST_FILE = 42;
// Largest number of forecast steps.
inline constexpr int32_t FORECAST_MAX_STEPS = 7200;

// One definition record of section [KPRO].
struct ForecastDefinition {
  int32_t ID = 0;
  int32_t dtA = 0;  // first step of the forecast values
  int32_t dtE = 0;  // last step; the simulation covers dtE steps
  int32_t dt = 0;   // step length [min]
  int32_t day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
  float N = 0.0f;   // precipitation depth [mm]
  int32_t D = 0;    // precipitation duration [min]
  int32_t NID = 0;  // precipitation distribution type
  int32_t wave = 0; // flood-wave parameter object of the inflow forecasts
  float P1 = 0.0f, P2 = 0.0f;  // percentages of the inflow forecasts [%]
};

// Values that the system parameter updates set for the forecast; unset they
// change nothing. The update step of the set-up writes them.
struct ForecastUpdates {
  float KPROG_N = 0.0f;      // replaces N when above 0
  int32_t KPROG_D = 0;       // replaces D when above 0
  int32_t KPROG_NID = -1;    // replaces NID when 0 or more
  int32_t TIMESTEP_MIN = 0;  // replaces dt when above 0
  FixedText<17> SIMSTART;    // internal date text; replaces the start date when not blank
};

struct ForecastDefinitionState {
  ForecastDefinition def;   // the chosen record after the replacements
  int32_t status = 0;       // result of the last reading step
  ForecastUpdates updates;
};

ForecastDefinitionState& forecast_definition_state();
void forecast_definition_reset();
// The update values, for the update step.
ForecastUpdates& forecast_updates();

// Reads one line as a definition record; false when it does not read.
bool forecast_read_record(std::string_view line, ForecastDefinition& def);

// Reads the forecast definition of the run's forecast number (nothing for
// number 0 or without the file), checks it, sets the simulation period and
// step of the system record, and has the flood-wave parameters, the
// forecast values and the forecasts of the inflow elements and catchments
// read. The error flag is set when the set-up must stop.
void SYS_READPRO(int32_t sysidx, bool& error, int32_t scenario);

}  // namespace qx
