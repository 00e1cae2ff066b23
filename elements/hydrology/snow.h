// The snow cover of each catchment (accumulation, melt, settling, release),
// the system-wide snow parameters of the calibration file, the update
// "SNOWSCALING", the snow block of the system-state file, and the start and
// release of the hydrological objects.
//
// Two time levels: index 0 of each pair is value 1 (end of the current
// step), index 1 value 2 (its start). SNOW_STEP reads value 2 and writes
// value 1; SNOW_STATE_WRITE copies value 1 into value 2 once per step.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "core/object_container.h"

namespace qx {

inline constexpr int32_t SNOW_TRACE_UNIT = 9946;

using SnowPair = std::array<float, 2>;

struct SNOW_RECORD {
  SnowPair MAXDRYSCHNEED{};    // [%] maximum density of dry snow
  SnowPair DRYSCHNEED{};       // [%] density of the dry snow
  SnowPair WASSERGEHALT{};     // [mm] water equivalent of the snow
  SnowPair AKKWASSERGEHALT{};  // [mm] water equivalent plus retained water
  SnowPair DRYSCHNEEH{};       // [mm] depth of the dry snow
  SnowPair SCHNEEH{};          // [mm] depth of the snow cover
  SnowPair AKTLAGERD{};        // [%] current bulk density
  SnowPair SNOWABG{};          // [mm] water released to the ground in the step
};

struct SnowParameters {
  float T_GRZ_SCHNEE = 0.0f;  // [degC] threshold of accumulation
  float T_GRZ_ABBAU = -1.0f;  // [degC] threshold of depletion
  float T_SMELT = 1.8f;       // [mm/(degC d)] melting rate per degree
  float R_SMELT = 4.2f;       // [mm/d] constant melting rate
  float DENSITY_GRZ = 40.0f;  // [%] threshold density
  float DENSITY_NEW = 11.0f;  // [%] density of fresh snow
};

struct SnowState {
  ObjectContainer<SNOW_RECORD> SNOWCONT;
  SnowParameters params;
  bool trace = false;  // write the trace file of every step
};

SnowState& snow_state();
void snow_reset();

// --- Container ------------------------------------------------------------
bool SNOW_ALLOCATE(int32_t n);
int32_t SNOW_NEWID();
bool SNOW_CREATE(int32_t i);
SNOW_RECORD* SNOW_GET(int32_t i);
float SNOW_GETVALUE(int32_t i);
int32_t SNOW_COUNT();

// --- Runs -------------------------------------------------------------------
// Start of the hydrological objects before every run: clears the climate
// inputs of the evapotranspiration objects (and resolves their series), the
// snow states, and rereads the calibration file. False when the calibration
// holds a value that cannot be used.
bool HYO_START(std::string_view calibration_file);
// Reads [SNOW] and [PRECIP] DVWK_DELTA; false when a value is not a number
// or a density is not above 0 (the default is kept then).
bool HYO_READKAL(std::string_view calibration_file);
// Switches the trace file of the step on or off.
void snow_set_trace(bool on);

// --- Step ---------------------------------------------------------------------
// Water released to the ground in the step [mm]: object, date text 17, step
// [min], air temperature [degC], precipitation of the step [mm], an unused
// argument, snow depth [mm] (result).
float SNOW_STEP(int32_t i, std::string_view date, int32_t dt_min, float temperature, float precipitation,
                float unused, double& depth);
bool SNOW_BELOWTHRESHOLD(float temperature);

// --- Updates and states ---------------------------------------------------------
int32_t SNOW_UPDATE(std::string_view kind, std::string_view key, int32_t n_values, double factor);
bool SNOW_STATE_WRITE(bool write_now);
bool SNOW_STATE_READ();

// Releases the snow container and the flood-wave container.
void HYO_FREE();

}  // namespace qx
