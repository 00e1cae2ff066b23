// Owned one-dimensional arrays with an index range lb..ub and an allocated
// state, and the operations that allocate, resize and grow them.
//
// A request for n elements gives the range 1..n, except that 0 gives 0..0
// (one element, index 0) and a negative n the empty range 1..0. Fresh
// elements are zero (false, 0, 0.0, blanks). A failed allocation leaves the
// array not allocated and is reported by the result only.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

#include "core/fixed_text.h"

namespace qx {

// Empties the vectors (or other containers) and gives their memory back.
template <typename... V>
void free_vectors(V&... v) {
  (V().swap(v), ...);
}

template <typename T>
class UtilArray {
 public:
  bool allocated() const { return allocated_; }
  int32_t lb() const { return lb_; }
  int32_t ub() const { return ub_; }
  int32_t extent() const { return allocated_ ? ub_ - lb_ + 1 : 0; }
  // Element i, lb <= i <= ub.
  T& operator[](int32_t i) { return data_[static_cast<size_t>(i - lb_)]; }
  const T& operator[](int32_t i) const { return data_[static_cast<size_t>(i - lb_)]; }
  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }

  void release() {
    data_.reset();
    allocated_ = false;
    lb_ = 1;
    ub_ = 0;
  }
  // Allocates the range for a request of n elements, all zero; false (and
  // not allocated) when the memory cannot be had.
  bool allocate(int32_t n) {
    release();
    const int32_t lb = n == 0 ? 0 : 1;
    const int32_t ub = n == 0 ? 0 : std::max<int32_t>(n, 0);
    const size_t count = static_cast<size_t>(ub - lb + 1);
    std::unique_ptr<T[]> p(new (std::nothrow) T[count == 0 ? 1 : count]());
    if (!p) return false;
    data_ = std::move(p);
    allocated_ = true;
    lb_ = lb;
    ub_ = ub;
    return true;
  }

 private:
  std::unique_ptr<T[]> data_;
  bool allocated_ = false;
  int32_t lb_ = 1;
  int32_t ub_ = 0;
};

namespace array_ops {

template <typename T>
bool alloc(int32_t n, UtilArray<T>& a) {
  return a.allocate(n);
}

// Exactly n elements, keeping elements 1..min(old ub, new ub) and zeroing the rest.
template <typename T>
bool resize(int32_t n, UtilArray<T>& a) {
  if (!a.allocated()) return a.allocate(n);
  UtilArray<T> fresh;
  if (!fresh.allocate(n)) {
    a.release();
    return false;
  }
  const int32_t c = std::min(a.ub(), fresh.ub());
  for (int32_t i = 1; i <= c; ++i) fresh[i] = a[i];
  a = std::move(fresh);
  return true;
}

// At least n elements: grows to 2n (n when exact) when the array is empty or
// smaller, and zeroes every element after n. Returns n, or 0 when an
// allocation fails or n is negative.
template <typename T>
int32_t grow(int32_t n, UtilArray<T>& a, bool exact) {
  if (n < 0) return 0;
  const int32_t extent = a.extent();
  const int32_t upper = a.allocated() ? a.ub() : 0;
  if (extent < 1 && n < 1) return n;
  if (extent < 1 || upper < n) {
    const int64_t m = exact ? int64_t{n} : int64_t{2} * n;
    if (m > INT32_MAX) {
      if (a.allocated()) a.release();
      return 0;
    }
    if (!resize(static_cast<int32_t>(m), a)) return 0;
  }
  for (int32_t i = std::max(n + 1, a.lb()); i <= a.ub(); ++i) a[i] = T{};
  return n;
}

}  // namespace array_ops

// Logical, 32-bit integer, single and double precision, fixed-length text.
inline bool UTIL_ALLOC_ARRAY4A(int32_t n, UtilArray<bool>& a) { return array_ops::alloc(n, a); }
inline bool UTIL_ALLOC_ARRAY4B(int32_t n, UtilArray<int32_t>& a) { return array_ops::alloc(n, a); }
inline bool UTIL_ALLOC_ARRAY4C(int32_t n, UtilArray<float>& a) { return array_ops::alloc(n, a); }
inline bool UTIL_ALLOC_ARRAY8(int32_t n, UtilArray<double>& a) { return array_ops::alloc(n, a); }
template <size_t N>
bool UTIL_ALLOC_ARRAYC(int32_t n, UtilArray<FixedText<N>>& a) {
  return array_ops::alloc(n, a);
}

inline bool UTIL_RESIZE_ARRAY4A(int32_t n, UtilArray<bool>& a) { return array_ops::resize(n, a); }
inline bool UTIL_RESIZE_ARRAY4B(int32_t n, UtilArray<int32_t>& a) { return array_ops::resize(n, a); }
inline bool UTIL_RESIZE_ARRAY4C(int32_t n, UtilArray<float>& a) { return array_ops::resize(n, a); }
inline bool UTIL_RESIZE_ARRAY8(int32_t n, UtilArray<double>& a) { return array_ops::resize(n, a); }

inline int32_t UTIL_GROW_ARRAY4A(int32_t n, UtilArray<bool>& a, bool exact = false) {
  return array_ops::grow(n, a, exact);
}
inline int32_t UTIL_GROW_ARRAY4(int32_t n, UtilArray<int32_t>& a, bool exact = false) {
  return array_ops::grow(n, a, exact);
}
inline int32_t UTIL_GROW_ARRAY4C(int32_t n, UtilArray<float>& a, bool exact = false) {
  return array_ops::grow(n, a, exact);
}
inline int32_t UTIL_GROW_ARRAY8(int32_t n, UtilArray<double>& a, bool exact = false) {
  return array_ops::grow(n, a, exact);
}

}  // namespace qx
