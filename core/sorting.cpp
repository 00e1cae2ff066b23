#include "core/sorting.h"

#include <algorithm>
#include <utility>

#include "core/numeric.h"

namespace qx {

namespace {

int64_t bounded(int32_t n, size_t a, size_t b) {
  const int64_t size = static_cast<int64_t>(std::min(a, b));
  return std::max<int64_t>(0, std::min<int64_t>(n, size));
}

// Sorts the first n keys (no more than the keys, the index and the
// positions hold) and fills the index and the positions.
template <typename K>
int32_t sort_index(int32_t n_given, std::span<double>* positions, std::span<K> keys, std::span<int32_t> IDX) {
  int64_t n = bounded(n_given, keys.size(), IDX.size());
  if (positions) n = std::min(n, static_cast<int64_t>(positions->size()));
  if (n <= 0) return 0;
  for (int64_t k = 0; k < n; ++k) IDX[k] = static_cast<int32_t>(k + 1);
  if (n == 1) {
    if (positions) (*positions)[0] = 1.0;
    return 1;
  }
  if (n == 2) {
    if (keys[0] > keys[1]) {
      std::swap(keys[0], keys[1]);
      std::swap(IDX[0], IDX[1]);
    }
    if (positions) {
      (*positions)[0] = 0.5;
      (*positions)[1] = 1.0;
    }
    return 2;
  }
  for (int64_t m = (n - 1) / 2; m > 0; m /= 2) {
    for (int64_t i = 0; i <= n - 1 - m; ++i) {
      int64_t j = i;
      while (keys[j] > keys[j + m]) {
        std::swap(keys[j], keys[j + m]);
        std::swap(IDX[j], IDX[j + m]);
        j = j <= m ? 0 : j - m;
      }
    }
  }
  if (positions) {
    const float last = static_cast<float>(n - 1);
    for (int64_t k = 0; k < n; ++k) {
      const double p = static_cast<double>(static_cast<float>(k) / last);
      (*positions)[k] = p > 1.0 ? 1.0 : p;
    }
  }
  return static_cast<int32_t>(n);
}

template <typename T, typename Within>
int32_t find_sorted(int32_t n, std::span<const T> array, T value, Within within) {
  const int64_t count = bounded(n, array.size(), array.size());
  if (count < 1) return 0;
  if (count == 1) return 1;
  int64_t lo = 1, hi = count, k = 1;
  while (!within(array[k - 1], value)) {
    k = (lo + hi) / 2;
    if (array[k - 1] > value) {
      hi = k - 1;
    } else {
      lo = k + 1;
    }
    if (lo > hi) break;
  }
  return within(array[k - 1], value) ? static_cast<int32_t>(k) : 1;
}

}  // namespace

int32_t SORT_INDEX_DOUBLE_POS(int32_t n, std::span<double> positions, std::span<double> keys,
                              std::span<int32_t> IDX) {
  return sort_index(n, &positions, keys, IDX);
}

int32_t SORT_INDEX_XY(int32_t n, std::span<double> keys, std::span<int32_t> IDX) {
  return sort_index<double>(n, nullptr, keys, IDX);
}

int32_t SORT_INDEX_DBLE(int32_t n, std::span<double> positions, std::span<float> keys,
                        std::span<int32_t> IDX) {
  return sort_index(n, &positions, keys, IDX);
}

int32_t SORT_INDEX_REAL(int32_t n, std::span<float> keys, std::span<int32_t> IDX) {
  return sort_index<float>(n, nullptr, keys, IDX);
}

int32_t SORT_INDEX_INT(int32_t n, std::span<int32_t> keys, std::span<int32_t> IDX) {
  return sort_index<int32_t>(bounded(n, keys.size(), IDX.size()), nullptr, keys, IDX);
}

int32_t FIND_SORTED_DOUBLE(int32_t n, std::span<const double> array, double value) {
  return find_sorted<double>(n, array, value, [](double a, double v) { return DBLE_EQUAL(a, v); });
}

int32_t FIND_SORTED_REAL(int32_t n, std::span<const float> array, float value) {
  return find_sorted<float>(n, array, value, [](float a, float v) { return REAL_EQUAL(a, v); });
}

int32_t FIND_INT(int32_t n, std::span<const int32_t> IX, int32_t value) {
  const int64_t count = bounded(n, IX.size(), IX.size());
  for (int64_t k = 0; k < count; ++k) {
    if (IX[k] == value) return static_cast<int32_t>(k + 1);
  }
  return 0;
}

}  // namespace qx
