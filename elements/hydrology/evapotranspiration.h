// Evapotranspiration objects: the climate of a region for the potential
// evapotranspiration of the catchments (Penman, Haude, Turc,
// Blaney-Criddle). Read once from <System>.HYO at set-up; the climate inputs
// and the radiation terms are renewed once per step; each catchment asks
// for the amount of its step with its own air temperature.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/fixed_text.h"
#include "core/object_container.h"

namespace qx {

inline constexpr int32_t ETP_UNIT = 47;

// Calculation modes.
inline constexpr int32_t ETP_PENMAN = 1, ETP_HAUDE = 2, ETP_TURC = 3, ETP_BLANEY_CRIDDLE = 4;

// The three climate quantities of an object.
inline constexpr int32_t ETP_HUM = 0, ETP_SUN = 1, ETP_WIND = 2;

struct ETP_RECORD {
  float R4HUM = 0.0f;   // [%] relative humidity of the step
  float R4SUN = 0.0f;   // [h] sunshine duration of the step
  float R4WIND = 0.0f;  // [m/s] wind speed of the step
  // Means shaped by the cycles: [%], [h], [m/s].
  std::array<float, 3> MEAN{};
  float LATITUDE = 0.0f;  // [deg]
  float R0 = 0.0f;        // [J/cm2/d] extraterrestrial radiation of the day
  float S0 = 0.0f;        // [h] astronomically possible sunshine duration
  float RG = 0.0f;        // [J/cm2/d] global radiation of the day
  int32_t MODE = 0;
  int32_t MONTH = 0;  // month of the current step
  // Annual, weekly and daily cycle of each quantity (0: none).
  std::array<std::array<int32_t, 3>, 3> CYCLES{};
  // Time-series numbers of the system (0: mean and cycles).
  std::array<int32_t, 3> ZREID{};
  Text512 NAME;
};

struct EtpState {
  ObjectContainer<ETP_RECORD> ETPCONT;
  int32_t n_created = 0;
  // Per run: the series slots of each object's quantities (0: none),
  // resolved from the series numbers at every run's start.
  std::vector<std::array<int32_t, 3>> zre_slots;
};

EtpState& etp_state();
void etp_reset();

// Reads the objects from the hydrological-objects file open on `unit`.
// False (and error set) on a faulty record or a failed allocation.
bool ETP_READ(int32_t unit, bool has_jgg, bool has_wgg, bool has_tgg, bool& error);
// Number of objects created.
int32_t ETP_COUNT();
const ETP_RECORD* ETP_GET(int32_t i);

// Start of a run: clears the climate inputs and radiation terms and
// resolves the series numbers to their slots.
void etp_start();

// Climate inputs and radiation terms of the step. Always true.
bool ETP_STEP(int32_t month, int32_t day, int32_t day_of_year, int32_t weekday, int32_t hour);

// Potential evapotranspiration of the step [mm] of object i: step length
// [s], air temperature [degC], wind measurement height [m]. 0 for an object
// that does not exist.
float ETP_CALC(int32_t i, int32_t step_seconds, float temperature, float height);

// The hourly factor of hour 0..23 times the seasonal factor of day J.
float ETP_HOURFACTOR(int32_t hour, int32_t day_of_year);

// --- The terms of the formulas -------------------------------------------------
// Pure single-precision functions, evaluated in the order written; the
// evapotranspiration job of the task server uses them too.

// The seasonal sine of day J of the year: sin(0.0172 J - 1.39).
float etp_season(int32_t day_of_year);
// [J/cm2/d] extraterrestrial radiation of the day at the latitude [deg].
float etp_radiation_r0(float season, float latitude);
// [h] astronomically possible sunshine duration of the day.
float etp_day_length(float season, float latitude);
// [J/cm2/d] global radiation after Angstrom: (S / S0 * 0.55 + 0.19) * R0.
float etp_global_radiation(float sunshine, float s0, float r0);
// [hPa] saturation vapour pressure over water (Magnus) at t [degC].
float etp_saturation_pressure(float t);
// [hPa] saturation deficit at the relative humidity [%].
float etp_deficit(float es, float humidity);
// [m/s] wind speed at 2 m from the speed at the measuring height [m]; never
// below 0.
float etp_wind_2m(float wind, float height);
// The Haude factor of month 1..12.
float etp_haude_factor(int32_t month);

}  // namespace qx
