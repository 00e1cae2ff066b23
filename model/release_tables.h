// What the storage kinds (basins and reservoirs) share of their release
// tables: the steepness check of a scaled table with the proposal of a
// flatter one, and the volume-discharge table of a structure built from its
// level-discharge rows.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "model/storage_curves.h"
#include "model/table_interpolation.h"

namespace qx {

// The first segment of a table of n points whose slope, the discharges Y
// scaled by a and the volumes X by b, is steeper than `limit`: the 1-based
// number of its upper point, 0 when every segment is flat enough. A segment
// along which the discharge does not change is never too steep, also where
// two points share their volume.
int32_t release_table_steep_point(int32_t n, const double* X, const double* Y, double a, double b, double limit);

// The proposal of a flatter table: the n points with segment `seg` (its
// upper point, 1-based) widened in X to the limit slope, written to `file`
// on `unit` under the keys of the element and its function. X is changed in
// place (a caller that keeps its table hands over a copy). Each kind has a
// proposal unit of its own.
void release_table_proposal(int32_t unit, std::string_view file, std::string_view element_key,
                            std::string_view function_key, int32_t n, int32_t seg, double a, double b,
                            double limit, double* X, const double* Y);

// The volume-discharge table of a structure from its `rows` levels H and
// discharges Q: the origin, the volume at the structure's lowest level
// `lowest` without discharge, then a point per row, the volumes by
// volume_at(level); with the slopes M and the table extended past its last
// point. n is the number of points; false when the slopes cannot be formed.
template <typename VolumeAt>
bool structure_table_points(int32_t rows, float lowest, std::span<const float> H, std::span<const double> Q,
                            VolumeAt volume_at, std::span<double> X, std::span<double> Y, std::span<double> M,
                            int32_t& n) {
  X[0] = 0.0;
  Y[0] = 0.0;
  X[1] = volume_at(lowest);
  Y[1] = 0.0;
  for (size_t k = 0; k < static_cast<size_t>(rows); ++k) {
    X[k + 2] = volume_at(H[k]);
    Y[k + 2] = Q[k];
  }
  n = rows + 2;
  if (!FUN_SLOPES(n, X, Y, M)) return false;
  int32_t m = n;
  FKT_EXTEND_TABLE(n, m, X, Y, M);
  return true;
}

}  // namespace qx
