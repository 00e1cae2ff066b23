// The result keys of the water temperatures and of the water quality. The
// kinds' rows (network/kind_traits.h) name which of them an element of the
// kind has; the two modules resolve them to their slots among the state
// values.
#pragma once
#include <cstdint>

namespace qx {

// The temperature keys of the state table, in their order.
inline constexpr int32_t TEMP_NKEYS = 8;
enum TempKey : int32_t { K_T1Z = 0, K_T1A, K_T2A, K_T3A, K_TVM, K_TVU, K_TVO, K_VHY };

// The ten quality result keys, in the order of their slots' look-up.
enum QualKey : int32_t { QK_F1Z = 0, QK_F1A, QK_F2A, QK_F3A, QK_FVO, QK_C1Z, QK_C1A, QK_C2A, QK_C3A, QK_CVO };
inline constexpr int32_t QUAL_NKEYS_ALL = 10;

// Substances the state vector and the reservoirs hold.
inline constexpr int32_t QUAL_NSUBST_MAX = 50;

}  // namespace qx
