// The FLT_THRESHOLD job: the series filtered against thresholds, as values,
// crossing times, counts or durations.
#pragma once
#include <cstdint>
#include <string_view>

#include "tasks/series/series_records.h"

namespace qx {

bool TFLTTHD_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file);
bool TFLTTHD_PROCESS(int32_t id);
bool TFLTTHD_PROCESS_CALC(ThresholdJob& job);

}  // namespace qx
