#include "stats/stat_plotpos.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "core/missing_values.h"
#include "core/result_codes.h"
#include "stats/stat_names.h"

namespace qx {

float stat_plotpos_position(int32_t id, int32_t i, int32_t N) {
  const float fi = static_cast<float>(i);
  const float fn = static_cast<float>(N);
  switch (id) {
    case STAT_PLOTPOS_CALIFORNIA:
    case STAT_PLOTPOS_WEIBULL: return fi / (fn + 1.0f);
    case STAT_PLOTPOS_HAZEN: return (fi - 0.5f) / fn;
    case STAT_PLOTPOS_CHEGODODAYEV: return (fi - 0.3f) / (fn + 0.4f);
    case STAT_PLOTPOS_BLOM: return (fi - 0.375f) / (fn + 0.25f);
    case STAT_PLOTPOS_TUKEY: return (3.0f * fi - 1.0f) / (3.0f * fn + 1.0f);
    case STAT_PLOTPOS_GRINGORTEN: return (fi - 0.44f) / (fn + 0.12f);
    case STAT_PLOTPOS_CALIFORNIA2: return (fi - 0.99999f) / fn;
    case STAT_PLOTPOS_BEARD: return (fi - 0.99999f) / (fn + 1.0f);
    default: return 0.0f;
  }
}

void stat_sort_keys(std::span<const float> values, std::vector<uint64_t>& keys) {
  // Each value becomes an unsigned key that orders as the value does, joined
  // with its position: one sort of plain integers keeps equal values in
  // series order, as a stable sort of an index would, at a fraction of its
  // cost.
  const size_t n = values.size();
  keys.resize(n);
  for (size_t i = 0; i < n; ++i) keys[i] = stat_sort_key_of(values[i]) | static_cast<uint64_t>(i);
  std::sort(keys.begin(), keys.end());
}

uint64_t stat_sort_key_of(float value) {
  const float v = value == 0.0f ? 0.0f : value;
  uint32_t bits = std::bit_cast<uint32_t>(v);
  if (std::isnan(v)) bits = 0xFFFFFFFFu;
  else bits = (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
  return static_cast<uint64_t>(bits) << 32;
}

float stat_sort_key_value(uint64_t key) {
  const auto bits = static_cast<uint32_t>(key >> 32);
  if (bits == 0xFFFFFFFFu) return std::numeric_limits<float>::quiet_NaN();
  return std::bit_cast<float>((bits & 0x80000000u) != 0 ? bits & 0x7FFFFFFFu : ~bits);
}

void stat_sort_order(std::span<const float> values, std::vector<int32_t>& order) {
  std::vector<uint64_t> keys;
  stat_sort_keys(values, keys);
  order.resize(keys.size());
  for (size_t k = 0; k < keys.size(); ++k) order[k] = stat_sort_key_position(keys[k]);
}

void stat_sort_values(std::span<float> values, std::span<int32_t> IDX) {
  const size_t n = values.size();
  std::vector<int32_t> order;
  stat_sort_order(values, order);
  std::vector<float> sorted(n);
  for (size_t k = 0; k < n; ++k) sorted[k] = values[static_cast<size_t>(order[k])];
  std::copy(sorted.begin(), sorted.end(), values.begin());
  if (IDX.size() >= n)
    for (size_t k = 0; k < n; ++k) IDX[k] = order[k] + 1;
}

int32_t STAT_PLOTPOS(int32_t id, int32_t n, std::span<const float> R4TN, int32_t Y, int32_t N,
                     std::span<const float> sample, std::span<float> R4WERTSORT, std::span<float> R4TNPP,
                     std::span<float> R4TNRESULT) {
  if (id < 1 || id > STAT_PLOTPOS_COUNT || n <= 0 || N <= 1 || Y <= 0) return 0;
  const auto un = static_cast<size_t>(n);
  const auto uN = static_cast<size_t>(N);
  if (R4TN.size() < un || R4TNRESULT.size() < un || sample.size() < uN || R4WERTSORT.size() < uN ||
      R4TNPP.size() < uN)
    return 0;
  std::copy_n(sample.begin(), uN, R4WERTSORT.begin());
  std::fill_n(R4TNRESULT.begin(), un, MISSING_VALUE);
  if (N < static_cast<int32_t>(std::trunc(static_cast<float>(Y) * 0.5f))) return 0;
  stat_sort_values(R4WERTSORT.first(uN));
  const float years_per_value = static_cast<float>(Y) / static_cast<float>(N);
  for (int32_t i = 1; i <= N; ++i) {
    const double P = stat_plotpos_position(id, i, N);
    const double T = 1.0 / (1.0 - P);
    R4TNPP[static_cast<size_t>(i - 1)] = static_cast<float>(static_cast<double>(years_per_value) * T);
  }
  for (size_t j = 0; j < un; ++j) {
    for (size_t i = 0; i < uN; ++i) {
      if (R4TNPP[i] > R4TN[j]) {
        R4TNRESULT[j] = R4WERTSORT[i];
        break;
      }
    }
  }
  return 1;
}

int32_t STAT_PLOTPOS_ALL(int16_t k, int32_t N, std::span<const float> sample, std::span<float> sorted,
                         int32_t m, std::span<float> PP) {
  if (k == 0) return STAT_PLOTPOS_COUNT;
  const int64_t room = m < 1 ? 0 : m;
  const int64_t n = N < 0 ? 0 : N;
  if (room < n * STAT_PLOTPOS_COUNT || PP.size() < static_cast<size_t>(n * STAT_PLOTPOS_COUNT) ||
      sample.size() < static_cast<size_t>(n) || sorted.size() < static_cast<size_t>(n))
    return STAT_RC_NO_ROOM;
  const auto un = static_cast<size_t>(n);
  std::copy_n(sample.begin(), un, sorted.begin());
  stat_sort_values(sorted.first(un));
  for (int32_t i = 1; i <= N; ++i)
    for (int32_t b = 1; b <= STAT_PLOTPOS_COUNT; ++b)
      PP[static_cast<size_t>((b - 1) * N + (i - 1))] = stat_plotpos_position(b, i, N);
  return STAT_RC_OK;
}

double STAT_TN_FROM_RANK(int32_t i, int32_t N, float A, float B, std::optional<int32_t> Y) {
  if (N <= 0) return 0.0;
  const float denominator = static_cast<float>(N) + B;
  if (std::fabs(denominator) < 1e-6f) return 0.0;
  const float P = (static_cast<float>(i) + A) / denominator;
  if (P == 1.0f) return 0.0;
  double T = 1.0 / (1.0 - static_cast<double>(P));
  if (Y) T *= static_cast<double>(static_cast<float>(*Y) / static_cast<float>(N));
  return T;
}

}  // namespace qx
