// The HYO_HYPOLIMGRZ job: per row of a matrix of water-temperature profiles
// the position at which the profile first gets warmer than the boundary
// temperature, interpolated between the two points around it, written as a
// binary series.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/fixed_text.h"
#include "postproc/task_server/job_container.h"
#include "postproc/task_server/job_types.h"

namespace qx {

inline constexpr int32_t THYPOGRZ_PROFILE_MAX = 100;

struct THYPOGRZ {
  float THypolimnion = 10.0f;                              // boundary temperature [degC]
  std::array<float, THYPOGRZ_PROFILE_MAX> R4TPROFILE{};    // temperatures of the row [degC]
  std::array<float, THYPOGRZ_PROFILE_MAX> R4WSPPROFILE{};  // positions of the points [m]
  int32_t slot = 0;
  int32_t id = 0;
  int32_t profile_count = 0;
  int32_t input_var = 0;
  int32_t output_var = 0;
  int32_t key_var = 0;
  int32_t temperature_var = 0;
  int32_t delimiter_var = 0;
  int32_t profile_var = 0;  // a variable given for Profile (refused)
  Text512 section;
  Text512 Key;
  Text512 Input;
  Text512 Output;
  Text512 Delimiter;
  Text512 Profile;  // the Profile attribute as written
};

// The job type's row of operations.
JobTypeOps THYPOGRZ_OPS();
bool THYPOGRZ_INI(int32_t n);
int32_t THYPOGRZ_CREATE();
THYPOGRZ* THYPOGRZ_FIND(int32_t number);
THYPOGRZ* THYPOGRZ_GET(int32_t slot);
void THYPOGRZ_DELETE();
// The container of the job type's jobs.
JobContainer<THYPOGRZ>& hypolimgrz_jobs();
bool THYPOGRZ_READ(int32_t number, std::string_view section, int32_t unit, std::string_view file);
bool THYPOGRZ_PROCESS(int32_t number);
// The rows of the matrix open on the input unit into the work arrays.
bool THYPOGRZ_PROCESS_CALC(THYPOGRZ& job);
// The boundary position of one profile of n points: the first point warmer
// than t_boundary (strictly), interpolated from the point before it.
float THYPOGRZ_BOUNDARY(float t_boundary, int32_t n, std::span<const float> temperatures,
                        std::span<const float> positions);

}  // namespace qx
