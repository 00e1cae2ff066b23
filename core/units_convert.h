// Conversions between a depth over an area (mm, ha), a discharge during a
// time step (m³/s, dt in whole seconds) and a volume (thousand m³), in the
// order and precision that the results depend on. No checks: a zero dt or
// area gives an infinite or not-a-number result.
#pragma once
#include <cstdint>

namespace qx {

float UNIT_MM_TO_M3S(float depth, int32_t dt, float area);
float UNIT_MM_TO_M3S_DBLE(double depth, int32_t dt, float area);
float UNIT_M3S_TO_MM(float discharge, int32_t dt, float area);
float UNIT_M3S_TO_MM_DBLE(double discharge, int32_t dt, float area);
float UNIT_MM_TO_1000M3(float depth, float area);
float UNIT_MM_TO_1000M3_DBLE(double depth, float area);

}  // namespace qx
