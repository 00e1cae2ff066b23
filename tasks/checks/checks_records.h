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
  // Input, Output, Key, Min, Max, Match, MinReplace, MaxReplace,
  // MatchReplace, ErrorReplace, LenOut, DecimalOut.
  std::array<int32_t, 12> refs{};
  Text512 section;
  Text512 Key;
  Text512 input;
  Text512 output;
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
  // Input, Output, Key, Source, DeltaValueUp, DeltaValueDown, DeltaTime_min,
  // TimeCheck_min, ReplaceMode, LenOut, DecimalOut.
  std::array<int32_t, 11> refs{};
  Text512 section;
  Text512 Key;
  Text512 input;
  Text512 Source;
  Text512 output;
  Text512 ReplaceMode;
  std::array<Text512, TCHKSLOPE_MODE_COUNT> CREPLACEMODE;
};

}  // namespace qx
