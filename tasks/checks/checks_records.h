// The job records of the check module's types CHK_MINMAX and CHK_GRADIENT,
// with the start values that CREATE gives them. Every reference field is the
// number of the task variable that stands for the attribute (0: the value is
// the attribute's own).
#pragma once
#include <array>
#include <cstdint>

#include "core/fixed_text.h"
#include "core/missing_values.h"

namespace qx {

struct MinmaxJob {
  float Min = 1.0f;
  float Max = 0.0f;
  float Match = MISSING_VALUE;
  float MinReplace = MISSING_VALUE;
  float MaxReplace = MISSING_VALUE;
  float MatchReplace = MISSING_VALUE;
  float ErrorReplace = MISSING_VALUE;
  int32_t LenOut = 15;
  int32_t DecimalOut = 3;
  int32_t object_number = 0;
  int32_t id = 0;
  int32_t input_var = 0;
  int32_t output_var = 0;
  int32_t key_var = 0;
  int32_t min_var = 0;
  int32_t max_var = 0;
  int32_t match_var = 0;
  int32_t minreplace_var = 0;
  int32_t maxreplace_var = 0;
  int32_t matchreplace_var = 0;
  int32_t errorreplace_var = 0;
  int32_t lenout_var = 0;
  int32_t decimalout_var = 0;
  Text512 section;
  Text512 Key;
  Text512 input;
  Text512 output;
  // Which replacements the task file did not give (they then follow the
  // limits of every element), and whether the job has run on an element.
  bool minreplace_default = false;
  bool maxreplace_default = false;
  bool matchreplace_default = false;
  bool processed = false;
};

inline constexpr int32_t TCHKSLOPE_MODE_COUNT = 3;

struct GradientJob {
  float DeltaValueUp = 0.0f;
  float DeltaValueDown = 0.0f;
  int32_t object_number = 0;
  int32_t id = 0;
  int32_t DeltaTime_min = 0;
  int32_t TimeCheck_min = 0;
  int32_t LenOut = 15;
  int32_t DecimalOut = 3;
  int32_t input_var = 0;
  int32_t output_var = 0;
  int32_t key_var = 0;
  int32_t source_var = 0;
  int32_t up_var = 0;
  int32_t down_var = 0;
  int32_t deltatime_var = 0;
  int32_t timecheck_var = 0;
  int32_t replacemode_var = 0;
  int32_t lenout_var = 0;
  int32_t decimalout_var = 0;
  Text512 section;
  Text512 Key;
  Text512 input;
  Text512 Source;
  Text512 output;
  Text512 ReplaceMode;
  std::array<Text512, TCHKSLOPE_MODE_COUNT> CREPLACEMODE;
};

}  // namespace qx
