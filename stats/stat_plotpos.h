// Plotting positions: the empirical non-exceedance probability of each ranked
// value of a sample, the empirical return periods they give, and the sample
// value belonging to an asked return period.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qx {

// The position P of rank i (1 the smallest) among N values by the formula
// id (STAT_PLOTPOS_ID 1..9), in single precision; 0 for another identifier.
float stat_plotpos_position(int32_t id, int32_t i, int32_t N);

// For the formula id: sorts a copy of the N sample values ascending into
// R4WERTSORT, gives each ranked value its return period (Y/N)/(1 - P) in
// R4TNPP, and for each of the n asked return periods R4TN the smallest sorted
// value whose return period exceeds it in R4TNRESULT (-9999.999 when none
// does). Returns 1; 0 when the identifier lies outside 1..9, n <= 0, N <= 1 or
// Y <= 0 (nothing written), or when N < trunc(Y/2) (the results then stay
// missing and R4WERTSORT holds the unsorted copy).
int32_t STAT_PLOTPOS(int32_t id, int32_t n, std::span<const float> R4TN, int32_t Y, int32_t N,
                     std::span<const float> sample, std::span<float> R4WERTSORT, std::span<float> R4TNPP,
                     std::span<float> R4TNRESULT);

// The positions of all nine formulas for the N ranks of the sample, block b
// of N values in PP holding formula b; sorted receives the sorted sample.
// k = 0 asks for the number of formulas (9) and writes nothing. A room m
// below 9 * N is -301 for any k >= 1, since all nine blocks are written.
int32_t STAT_PLOTPOS_ALL(int16_t k, int32_t N, std::span<const float> sample, std::span<float> sorted,
                         int32_t m, std::span<float> PP);

// The return period 1/(1 - P) of rank i with P = (i + A)/(N + B), times Y/N
// when the number of years Y is given. 0 when N <= 0, when N + B is 0, or
// when P is 1 (no finite return period).
double STAT_TN_FROM_RANK(int32_t i, int32_t N, float A, float B, std::optional<int32_t> Y = std::nullopt);

// Sorts n single-precision values ascending in place by a stable sort of an
// index; a not-a-number goes last. IDX (n entries, optional) receives the
// 1-based position of each sorted value before the sort.
void stat_sort_values(std::span<float> values, std::span<int32_t> IDX = {});

// The 0-based positions of the values in ascending order of value, equal
// values in series order and a not-a-number last.
void stat_sort_order(std::span<const float> values, std::vector<int32_t>& order);

// The same as sorted keys: the high 32 bits order as the value does (both
// zeros alike, a not-a-number last), the low 32 bits hold the 0-based
// position. stat_sort_key_value gives the value back (a zero as +0).
void stat_sort_keys(std::span<const float> values, std::vector<uint64_t>& keys);
float stat_sort_key_value(uint64_t key);
// The key of one value, its position bits 0.
uint64_t stat_sort_key_of(float value);
inline int32_t stat_sort_key_position(uint64_t key) { return static_cast<int32_t>(key & 0xFFFFFFFFu); }

}  // namespace qx
