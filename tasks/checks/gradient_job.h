// The CHK_GRADIENT job type: replaces the values of the current input
// element's series that rise or fall faster than allowed against the last
// accepted value, by interpolation to a later acceptable value or by the band
// edge, as the job's ReplaceMode words say; one INFO line per replacement.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "postproc/task_server/job_container.h"
#include "postproc/task_server/job_types.h"
#include "tasks/checks/checks_records.h"

namespace qx {

// The CHK_GRADIENT row of the job-type table.
JobTypeOps TCHKSLOPE_OPS();
bool TCHKSLOPE_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file);
bool TCHKSLOPE_PROCESS(int32_t id);

// The allowed band of a value against the last accepted point.
struct GradientBand {
  float rise = 0.0f;  // value units per hour
  float fall = 0.0f;  // negative
};
// True when the value at `date` lies within the band from (p1, v1); else the
// report text names the edge it crossed.
bool TCHKSLOPE_GRADIENT_TEST(const GradientBand& band, double date, float value, double p1, float v1,
                             std::string& report);
// The value moved onto the edge it crossed.
float TCHKSLOPE_MAXGRADIENT(const GradientBand& band, double date, float value, double p1, float v1);
// The ReplaceMode text split at "|" into at most three words.
void TCHKSLOPE_SPLIT_MODES(std::string_view text, std::array<Text512, TCHKSLOPE_MODE_COUNT>& words);

// The container of the job type's jobs and its life cycle.
JobContainer<GradientJob>& gradient_jobs();
bool TCHKSLOPE_INI(int32_t n);
int32_t TCHKSLOPE_CREATE();
GradientJob* TCHKSLOPE_FIND(int32_t id);
void TCHKSLOPE_FREE();
GradientJob* TCHKSLOPE_GETPTR(int32_t slot);
void TCHKSLOPE_SETSECTION(int32_t id, std::string_view text);

}  // namespace qx
