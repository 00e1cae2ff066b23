#include "core/interpolation.h"

#include <algorithm>

namespace qx {

namespace {

// Y: value type, X: abscissa type (differences of values and of abscissae
// are formed in these), A: arithmetic, R: result.
template <typename A, typename R, typename Y, typename X>
R tab_interpol(int32_t n, std::span<const Y> YK, std::span<const X> XK, X x, R none_value) {
  const int64_t size = std::min<int64_t>(static_cast<int64_t>(YK.size()), static_cast<int64_t>(XK.size()));
  const int64_t count = std::min<int64_t>(n, size);
  if (count <= 0) return none_value;
  if (count == 1) return static_cast<R>(YK[0]);
  const auto dy = [&](int64_t i, int64_t j) { return static_cast<A>(static_cast<Y>(YK[j] - YK[i])); };
  const auto dx = [&](X b, X a) { return static_cast<A>(static_cast<X>(b - a)); };
  const int64_t last = count - 1;

  if (x < XK[0]) {
    // The first segment extended; never below the tolerance, so never negative.
    const A width = dx(XK[1], XK[0]);
    A y = width == A(0) ? static_cast<A>(YK[0]) : dy(0, 1) / width * dx(x, XK[0]) + static_cast<A>(YK[0]);
    if (y < static_cast<A>(TOL_REAL)) y = A(0);
    return static_cast<R>(y);
  }
  if (!(x >= XK[last])) {
    // Inside: the upper point is the first whose abscissa exceeds x, the
    // lower one the point before it.
    for (int64_t k = 1; k <= last; ++k) {
      if (XK[k] > x) {
        const A width = dx(XK[k], XK[k - 1]);
        return static_cast<R>(dy(k - 1, k) * dx(x, XK[k - 1]) / width + static_cast<A>(YK[k - 1]));
      }
    }
  }
  // At or beyond the last abscissa: the last segment extended.
  const A width = dx(XK[last], XK[last - 1]);
  if (width == A(0)) return static_cast<R>(YK[last]);
  return static_cast<R>(dy(last - 1, last) / width * dx(x, XK[last]) + static_cast<A>(YK[last]));
}

}  // namespace

float NUM_TAB_INTERPOL(int32_t n, std::span<const float> YK, std::span<const double> XK, double x,
                       float none_value) {
  return tab_interpol<double, float, float, double>(n, YK, XK, x, none_value);
}

float NUM_TAB_INTERPOL_R4(int32_t n, std::span<const float> YK, std::span<const float> XK, float x,
                          float none_value) {
  return tab_interpol<float, float, float, float>(n, YK, XK, x, none_value);
}

double NUM_TAB_INTERPOL_R8R4(int32_t n, std::span<const double> YK, std::span<const float> XK,
                             float x, double none_value) {
  return tab_interpol<double, double, double, float>(n, YK, XK, x, none_value);
}

double NUM_TAB_INTERPOL_R8(int32_t n, std::span<const double> YK, std::span<const double> XK,
                           double x, double none_value) {
  return tab_interpol<double, double, double, double>(n, YK, XK, x, none_value);
}

}  // namespace qx
