// Index sorts, searches in sorted arrays and in integer lists.
//
// Arrays hold element k at [k-1]. The count n is bounded by the sizes of the
// arrays passed; a negative n sorts nothing and gives 0.
#pragma once
#include <cstdint>
#include <span>

namespace qx {

// Sort the keys in place, ascending (a Shell sort that moves only a strictly
// greater key, so equal keys and not-a-numbers stay where the passes leave
// them); IDX[k-1] is the original index (from 1) of the key now at place k.
// The _POS members also write each place's relative position (k-1)/(n-1).
// The result is the number of keys sorted.
int32_t SORT_INDEX_DOUBLE_POS(int32_t n, std::span<double> positions, std::span<double> keys,
                              std::span<int32_t> IDX);
int32_t SORT_INDEX_XY(int32_t n, std::span<double> keys, std::span<int32_t> IDX);
int32_t SORT_INDEX_DBLE(int32_t n, std::span<double> positions, std::span<float> keys,
                        std::span<int32_t> IDX);
int32_t SORT_INDEX_REAL(int32_t n, std::span<float> keys, std::span<int32_t> IDX);
int32_t SORT_INDEX_INT(int32_t n, std::span<int32_t> keys, std::span<int32_t> IDX);

// Binary search in an ascending array for an element within the tolerance of
// the value; its index (from 1), or 1 when there is none. A one-element
// array gives 1 at once; n < 1 gives 0.
int32_t FIND_SORTED_DOUBLE(int32_t n, std::span<const double> array, double value);
int32_t FIND_SORTED_REAL(int32_t n, std::span<const float> array, float value);

// Index (from 1) of the first element equal to the value, 0 when none.
int32_t FIND_INT(int32_t n, std::span<const int32_t> IX, int32_t value);

}  // namespace qx
