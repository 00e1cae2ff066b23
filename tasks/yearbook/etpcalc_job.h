// The HYO_ETPCALC job: potential evapotranspiration per time step from up to
// four climate series (temperature, humidity, sunshine, wind) by one of four
// formulas, written as a binary series.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "core/fixed_text.h"
#include "postproc/task_server/job_container.h"
#include "postproc/task_server/job_types.h"
#include "timeseries/date_value.h"

namespace qx {

// The climate series of the job, in their order as columns.
inline constexpr int32_t ETPC_TEMPERATURE = 0, ETPC_HUMIDITY = 1, ETPC_SUNSHINE = 2, ETPC_WIND = 3;
inline constexpr int32_t ETPC_COLUMNS = 4;

struct TETPCALC {
  DATE_VALUE date = 0.0;     // of the step being computed
  float temperature = 0.0f;  // [degC]
  float humidity = 0.0f;     // [%]
  float sunshine = 0.0f;     // [h]
  float wind = 0.0f;         // [m/s] at the wind height
  float latitude = 53.0f;    // [deg]
  float wind_height = 3.0f;  // [m]
  float R0 = 0.0f;           // [J/cm2/d]
  float S0 = 0.0f;           // [h]
  float Rg = 0.0f;           // [J/cm2/d]
  int32_t id = 0;
  int32_t slot = 0;
  int32_t CalcMode = 0;
  std::array<int32_t, ETPC_COLUMNS> units{};  // 0 for a series without a file
  int32_t step_seconds = 0;                   // [s]
  int32_t value_count = 0;                    // time steps of the first series
  int32_t month = 0;
  int32_t day_of_year = 0;
  // The task variables of the attributes.
  int32_t output_var = 0;
  int32_t key_var = 0;
  int32_t startdate_var = 0;
  int32_t enddate_var = 0;
  int32_t calcmode_var = 0;
  int32_t temperature_var = 0;  // the four series
  int32_t humidity_var = 0;
  int32_t sunshine_var = 0;
  int32_t wind_var = 0;
  int32_t latitude_var = 0;
  int32_t windheight_var = 0;
  int32_t step_var = 0;
  Text512 section;
  Text512 Key;
  FixedText<16> StartDate;
  FixedText<16> EndDate;
  Text512 Output;
  std::array<Text512, ETPC_COLUMNS> files;
};

// The job type's row of operations.
JobTypeOps TETPCALC_OPS();
bool TETPCALC_INI(int32_t n);
int32_t TETPCALC_CREATE();
TETPCALC* TETPCALC_FIND(int32_t number);
TETPCALC* TETPCALC_GET(int32_t slot);
void TETPCALC_DELETE();
// The container of the job type's jobs.
JobContainer<TETPCALC>& etpcalc_jobs();
bool TETPCALC_READ(int32_t number, std::string_view section, int32_t unit, std::string_view file);
bool TETPCALC_PROCESS(int32_t number);
// One climate series into its column; a column count of 1 or more marks the
// first read, which makes the work arrays anew.
bool TETP_PROCESS_READBIN(int32_t unit, std::string_view start, std::string_view end, std::string_view file,
                          int32_t columns, int32_t column);
bool TETPCALC_PROCESS_SERIES(TETPCALC& job);
bool TETPCALC_PROCESS_CALC(TETPCALC& job);

}  // namespace qx
