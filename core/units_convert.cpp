/*
 * Turns depths over an area into discharges or volumes, and discharges back into depths, with the
 * area passing through area_m2 in every formula: 36 mm over 100 ha in 3600 s gives 0.036 * 1000000
 * / 3600 = 10 m³/s.
 */
#include "core/units_convert.h"

namespace qx {

namespace {

// Hectares to m², two multiplications by 100 in single precision.
float area_m2(float area_ha) { return (area_ha * 100.0f) * 100.0f; }

}  // namespace

float UNIT_MM_TO_M3S(float depth, int32_t dt, float area) {
  return (depth / 1000.0f) * area_m2(area) / static_cast<float>(dt);
}

float UNIT_MM_TO_M3S_DBLE(double depth, int32_t dt, float area) {
  // The area is multiplied out and dt converted in single precision before widening, so a dt above
  // 16777216 may already be rounded here.
  const double q = (depth / 1000.0) * static_cast<double>(area_m2(area)) /
                   static_cast<double>(static_cast<float>(dt));
  return static_cast<float>(q);
}

float UNIT_M3S_TO_MM(float discharge, int32_t dt, float area) {
  return ((static_cast<float>(dt) * discharge) * 1000.0f) / area_m2(area);
}

float UNIT_M3S_TO_MM_DBLE(double discharge, int32_t dt, float area) {
  const double h = static_cast<double>(static_cast<float>(dt)) * discharge * 1000.0 /
                   static_cast<double>(area_m2(area));
  return static_cast<float>(h);
}

float UNIT_MM_TO_1000M3(float depth, float area) {
  return (depth / 1000.0f) * area_m2(area) / 1000.0f;
}

float UNIT_MM_TO_1000M3_DBLE(double depth, float area) {
  return static_cast<float>((depth / 1000.0) * static_cast<double>(area_m2(area)) / 1000.0);
}

}  // namespace qx
