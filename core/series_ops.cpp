/*
 * Runs one pass over the elements and takes each of them through a fixed order: fill,
 * missing-value test, constant operator, value operator, combining operator, final operator. The
 * operator codes hold for the whole call, while the working copy of K starts afresh for each
 * element. Nothing is kept between calls, and SERIES_OPERATE_2 passes its arguments on unchanged.
 */
#include "core/series_ops.h"

#include <algorithm>
#include <cmath>

#include "core/missing_values.h"
#include "core/operators.h"

namespace qx {

namespace {

constexpr float kDivisorMin = 1e-15f;

}  // namespace

void SERIES_OPERATE(bool neutral_second, bool& all_nonnegative, double error_value,
                    bool constant_values, float fill, int32_t final_op, int32_t value_op,
                    int32_t combining_op, int32_t constant_op, float K, int32_t n,
                    std::span<float> WERTAKT, std::span<const float> WERTFAKTOR,
                    std::span<float> WERTRESP) {
  all_nonnegative = true;
  const size_t size = std::min({WERTAKT.size(), WERTFAKTOR.size(), WERTRESP.size()});
  // A negative n becomes 0 and an n beyond the shortest array is cut to it. With no elements
  // all_nonnegative stays true.
  const int64_t count = std::max<int64_t>(0, std::min<int64_t>(n, static_cast<int64_t>(size)));
  const float e = static_cast<float>(error_value);
  auto missing = [e](float x) { return std::fabs(x - e) < TOL_MIXED; };
  for (int64_t i = 0; i < count; ++i) {
    // The fill is written into the caller's array before the missing test, so it stays there even
    // where f is missing.
    if (constant_values) WERTAKT[i] = fill;
    float v = WERTAKT[i];
    float f = WERTFAKTOR[i];
    float c = K;
    // Leaving the element here keeps a negative error value from clearing all_nonnegative.
    if (missing(v) || missing(f)) {
      WERTRESP[i] = e;
      continue;
    }
    switch (constant_op) {
      case OP_SQRT: c = c > 0.0f ? std::sqrt(c) : 1.0f; break;
      case OP_EXP: c = std::exp(c); break;
      case OP_LESS: if (c > f) c = 0.0f; break;
      case OP_GREATER: if (f > c) c = 0.0f; break;
      case OP_NOT_EQUAL: if (std::fabs(c - f) > TOL_REAL) c = 0.0f; break;
      case OP_ERRORVALUE: c = 0.0f; break;
      default: break;
    }
    switch (value_op) {
      case OP_SQRT: v = v > 0.0f ? std::sqrt(v) : 1.0f; break;
      case OP_EXP: v = std::exp(v); break;
      case OP_LESS: v = std::min(v, f); break;
      case OP_GREATER: v = std::max(v, f); break;
      case OP_NOT_EQUAL: if (std::fabs(v - f) > TOL_REAL) v = f; break;
      case OP_ERRORVALUE: v = f; break;
      default: break;
    }
    switch (combining_op) {
      case OP_SUB: v = v - c; break;
      case OP_MUL: v = v * c; break;
      case OP_DIV: v = std::fabs(c) <= kDivisorMin ? 0.0f : v / c; break;
      default: v = v + c; break;
    }
    // The operators above still need the real f, so it is made neutral only now; a missing f has
    // already led to the error value.
    if (neutral_second) f = (final_op == OP_MUL || final_op == OP_DIV) ? 1.0f : 0.0f;
    float r;
    switch (final_op) {
      case OP_SUB: r = f - v; break;
      case OP_MUL: r = f * v; break;
      // With f = 6, v = 2, K = 3 and OP_MUL as the combining operator, v is 6 here and the result
      // is 1.
      case OP_DIV: r = std::fabs(v) <= kDivisorMin ? 0.0f : f / v; break;
      case OP_REPLACE: r = v; break;
      default: r = f + v; break;
    }
    WERTRESP[i] = r;
    if (r < 0.0f) all_nonnegative = false;
  }
}

void SERIES_OPERATE_2(bool neutral_second, bool& all_nonnegative, double error_value,
                      bool constant_values, float fill, int32_t final_op, int32_t value_op,
                      int32_t combining_op, int32_t constant_op, float K, int32_t n,
                      std::span<float> WERTAKT, std::span<const float> WERTFAKTOR,
                      std::span<float> WERTRESP) {
  SERIES_OPERATE(neutral_second, all_nonnegative, error_value, constant_values, fill, final_op,
                 value_op, combining_op, constant_op, K, n, WERTAKT, WERTFAKTOR, WERTRESP);
}

}  // namespace qx
