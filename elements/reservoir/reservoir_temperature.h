// The layered temperature model of a reservoir, as the reservoir calls it:
// a table of operations that the reservoir module owns and the program
// fills with the temperature module's operations. The reservoir calls them
// only while the run computes water temperatures; with the table empty no
// reservoir runs the layered model (none can have one).
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "elements/reservoir/reservoir.h"

namespace qx {

struct TalTemperatureOps {
  // Whether element `elemnr` runs the layered model.
  bool (*TEMP_HASHYPO)(int32_t elemnr) = nullptr;
  // Hands the model the reservoir's levels, curve and functions: the code,
  // outlet and withdrawal level of each of the nfun functions.
  void (*TEMP_HYPO_START)(int32_t elemnr, float WSPMIN, float WSPMAX, int32_t FKNLID, int32_t nfun,
                          std::span<const FixedText<3>> codes, std::span<const int32_t> outlets,
                          std::span<const float> levels) = nullptr;
  // Lays the layers out over the reservoir's content.
  bool (*TEMP_HYPO_LAYERS)(int32_t elemnr, const TAL_RECORD& reservoir) = nullptr;
  // The layers' start temperatures.
  bool (*TEMP_HYPO_STARTTEMP)(int32_t elemnr) = nullptr;
  // The step's inflow and function discharges [m3/s] for the model's next step.
  void (*TEMP_HYPO_INFLOW)(int32_t elemnr, float inflow, std::span<const float> discharges) = nullptr;
  // The model's step.
  bool (*TEMP_HYPO_STEP)(int32_t elemnr, std::string_view date, int32_t dt, int32_t month, int32_t day,
                         int32_t weekday, int32_t hour) = nullptr;
  // The end of the step, after the reservoir's commit: the layers laid out
  // anew over its content.
  bool (*TEMP_HYPO_STEPEND)(int32_t elemnr, const TAL_RECORD& reservoir) = nullptr;
  // The model's entries in the state vector: its codes and values at their
  // slots (index slot - 1); each returns the number it wrote.
  int32_t (*TEMP_HYPO_STATENAMES)(int32_t elemnr, std::span<StateName> names) = nullptr;
  int32_t (*TEMP_HYPO_STATEVALUES)(int32_t elemnr, std::span<float> values) = nullptr;
};

// The table; reservoir_reset leaves it as it is (the program fills it once).
TalTemperatureOps& tal_temperature_ops();

}  // namespace qx
