// The drought-index module: the job type DROUGHTINDEX_SPI. It owns the
// container of its job objects with the id table, the three units that every
// PROCESS sets from the job's slot, the work arrays of the series read, and
// the work data of the SPI calculation.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/work_vector.h"
#include "postproc/task_server/job_types.h"

namespace qx {

inline constexpr int32_t TDRO_UNIT_BASE = 2410;  // input 2410 + slot, output 2411 + slot, third 2412 + slot
inline constexpr int32_t SPI_LIST_MAX = 200;     // values of one calendar month's list

struct DroughtWork {
  WorkVector<double> M_R8ARR;  // dates of the series read
  WorkVector<float> M_R4ARR;   // its values
  std::vector<double> M_R8ARR2;
  std::vector<float> M_R4ARR2;
  int32_t value_count = 0;
};

// The work data of the SPI calculation.
struct SpiCalcWork {
  std::array<std::array<float, SPI_LIST_MAX + 1>, 12> R4TMPARR{};
  std::array<int32_t, 12> counts{};
  std::array<float, 12> alpha{};
  std::array<float, 12> beta{};
  std::array<float, 12> gamma{};
  std::array<float, 12> pzero{};
  int32_t ser_failures = 0;  // non-converging series of the run
  int32_t cf_failures = 0;   // non-converging continued fractions of the run
};

// The module's state; the job type keeps its container in its job file.
struct DroughtModuleState {
  int32_t input_unit = 0;
  int32_t output_unit = 0;
  int32_t third_unit = 0;
  DroughtWork work;
  SpiCalcWork calc;
};

DroughtModuleState& drought_state();
// The module's state as at process start (drought_reset() also empties the
// job type's container).
void drought_state_reset();

// Closes the module's units and frees its work arrays.
void TDRO_RELEASE();
// TDRO_RELEASE and the container released (defined beside the registration,
// which knows the container).
void TDRO_TERMINATE();
// "1.0" into the text, 1.0 as the result.
float TDRO_VERSION(std::string& text);
// Mode 1: the two work arrays made anew with n entries; any other mode: nothing.
bool TDRO_ALLOC_VALUES(int32_t mode, int32_t n);
void TDRO_FREEWORK();
// The series of the work arrays as a new binary file.
bool TDRO_PROCESS_WRITEBIN(std::string_view file);

// The entries of the module.
void dro_error(std::string_view text);
void dro_warning(std::string_view text);

}  // namespace qx
