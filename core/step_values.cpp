#include "core/step_values.h"

#include <cmath>

#include "core/missing_values.h"

namespace qx {

namespace {

bool is_zero_length(double d) { return std::fabs(d) < TOL_DBLE; }

}  // namespace

float TS_STEP_VALUE(bool single_point, int16_t interpretation, bool mean, float A, float B,
                    double r, double s, double d) {
  if (is_missing_real(A) || is_missing_real(B)) return MISSING_VALUE;
  switch (interpretation) {
    case TS_INTERPOL: {
      if (single_point) return B;
      if (is_zero_length(d)) return (A + B) * 0.5f;
      // The slope and both ends are rounded to single precision.
      const float c = static_cast<float>(static_cast<double>(B - A) / d);
      const float p = static_cast<float>(A + static_cast<double>(c) * r);
      if (!mean) return p;
      const float q = static_cast<float>(A + static_cast<double>(c) * s);
      return (p + q) * 0.5f;
    }
    case TS_SUMME: {
      if (single_point) return 0.0f;
      if (is_zero_length(d)) return B - A;
      const float c = static_cast<float>(static_cast<double>(B - A) / d);
      const float p = static_cast<float>(A + static_cast<double>(c) * r);
      const float q = static_cast<float>(A + static_cast<double>(c) * s);
      return q - p;
    }
    case TS_SUMDT: {
      if (single_point) return 0.0f;
      if (is_zero_length(d)) return B;
      const float c = static_cast<float>(static_cast<double>(B) / d);
      const float p = static_cast<float>(static_cast<double>(c) * r);
      const float q = static_cast<float>(static_cast<double>(c) * s);
      return q - p;
    }
    case TS_BLOCKL: return B;
    default: return A;  // TS_BLOCKR and every unknown code
  }
}

void TS_VALUE_ACCUM(int16_t interpretation, double dt, double& total, float v, double& sum) {
  if (is_missing_real(v) || is_missing_dble(sum)) {
    sum = MISSING_VALUE_WIDE;
    return;
  }
  total += dt;
  if (ts_is_amount(interpretation)) {
    sum += v;
  } else {
    sum += static_cast<double>(v) * dt;
  }
}

float TS_VALUE_RATE(int16_t interpretation, double total, double sum) {
  if (is_missing_dble(sum)) return MISSING_VALUE;
  if (ts_is_amount(interpretation)) return static_cast<float>(sum);
  if (std::fabs(total) > TOL_DBLE) return static_cast<float>(sum / total);
  return 0.0f;
}

}  // namespace qx
