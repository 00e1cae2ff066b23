// A series against thresholds: the filter of the samples against one
// threshold or a range with the crossing points between them, and the
// crossings of one value.
//
// Arrays hold element k at [k-1]; the counts are bounded by the sizes of the
// arrays passed.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "timeseries/date_value.h"

namespace qx {

// The points of the series against the comparison (1 "<", 2 "<=", 3 ">=",
// 4 ">" against low; 5 strictly between low and high; any other code passes
// every value unchanged). A series read as interpolated (interpretation 1) gets the moments
// at which it passes a threshold as extra points with the direction of the
// passage; a cumulative series (4) gives 0 at once. Samples inside keep their
// value or its excess, samples outside get the threshold, 0 or a direction
// mark by the switches. The return-mode list ("|"-separated: "INTERSECT",
// "INTERSECT_UP", "INTERSECT_DOWN", "COUNT", "DURATION", then a modifier, and
// after "DURATION" a unit letter) chooses the points passed on and their
// values. Missing values are compared as the number they are. The result is
// the number of points written; -301 when they exceed the outputs.
int32_t TSALGO_THRESHOLD(int16_t IVALUEMODE, int16_t IINTERPRETATION, bool LKEEPORIGINAL,
                         bool LSHOWDIRECTION, bool LKEEPVALIDONLY, float R4LOW, float R4HIGH,
                         std::string_view CRETURNMODE, std::string_view CUNITDEFAULT, int32_t N,
                         std::span<const DATE_VALUE> R8X, std::span<const float> R4Y,
                         std::span<DATE_VALUE> R8XNEU, std::span<float> R4YNEU);

// The moments at which the series passes the threshold, interpolated between
// neighbouring samples, with their directions (1 upward, -1 downward); a step
// from or to a missing value has none. Both outputs are first set to 0 over N
// entries. The result is the number of crossings; -301 when they exceed the
// outputs.
int32_t TSALGO_CROSSINGS(float R4THRESHOLD, int32_t N, std::span<const DATE_VALUE> R8X,
                         std::span<const float> R4Y, std::span<DATE_VALUE> R8XINTERSECT,
                         std::span<float> R4DIRECTION);

}  // namespace qx
