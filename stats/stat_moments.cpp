/*
 * Forms the moments of a series plainly or weighted by step length, forms them for twelve groups
 * from sums the caller has accumulated, and turns fitted quantiles back into series units. Both
 * series routines check N through check_series, skip gaps and let in_period and passes judge the
 * stored value before anything is added to the running sums of powers. Mean, deviation and skew
 * are derived from those sums after the loop. No state is kept between calls.
 */
#include "stats/stat_moments.h"

#include <cmath>

#include "core/missing_values.h"
#include "core/numeric.h"
#include "core/result_codes.h"
#include "core/step_values.h"
#include "stats/stat_keywords.h"
#include "timeseries/date_arithmetic.h"

namespace qx {
namespace {

constexpr double kExtremeStart = 1e15;
constexpr double kZero = static_cast<double>(1e-15f);

// The sign is tested first: a negative N cast to size_t becomes huge and would come out as
// STAT_RC_NO_ROOM instead.
int32_t check_series(int32_t N, std::span<const DATE_VALUE> dates, std::span<const float> values) {
  if (N < 0) return STAT_RC_BAD_ARGUMENT;
  if (static_cast<size_t>(N) > dates.size() || static_cast<size_t>(N) > values.size()) return STAT_RC_NO_ROOM;
  return STAT_RC_OK;
}

bool is_gap(float v) { return REAL_DBLE_EQUAL(v, MISSING_VALUE_WIDE); }

bool in_period(int16_t period, DATE_VALUE date) {
  if (period == TSALGO_PERIOD_ALL || period == TSALGO_PERIOD_HYO || period == TSALGO_PERIOD_KAL) return true;
  if (period < 0 || period > TSALGO_PERIOD_MAX) return false;
  return TSALGO_IN_PERIOD(period, DATE_MONTH(date));
}

// The value filter on the untransformed value; the range code includes its limits.
bool passes(int16_t comparison, float L1, float L2, double v) {
  // The codes that include their limit allow TOL_DBLE beyond it, so a value that misses the limit
  // by rounding still counts; < and > compare strictly.
  const double l1 = L1, l2 = L2;
  switch (comparison) {
    case TSALGO_CMP_NONE: return true;
    case TSALGO_CMP_LT: return v < l1;
    case TSALGO_CMP_LE: return v <= l1 + TOL_DBLE;
    case TSALGO_CMP_GE: return v >= l1 - TOL_DBLE;
    case TSALGO_CMP_GT: return v > l1;
    case TSALGO_CMP_RANGE: return l1 - TOL_DBLE <= v && v <= l2 + TOL_DBLE;
    default: return false;
  }
}

}  // namespace

int32_t STAT_MOMENTS(int16_t comparison, float L1, float L2, int16_t period, bool log_switch, double& sum,
                     double& mean, double& std, double& variance, double& cv, double& skew, double& minimum,
                     double& maximum, int32_t& count, int32_t N, std::span<const DATE_VALUE> DBLEDATUM,
                     std::span<const float> RWERT) {
  if (const int32_t rc = check_series(N, DBLEDATUM, RWERT); rc != STAT_RC_OK) return rc;
  maximum = -kExtremeStart;
  minimum = kExtremeStart;
  sum = 0.0;
  int32_t first = 0;
  while (first < N && is_gap(RWERT[static_cast<size_t>(first)])) ++first;
  if (first >= N) return STAT_RC_NO_VALID_VALUE;

  double S1 = 0.0, S2 = 0.0, S3 = 0.0;
  int32_t k = 0;
  for (int32_t i = first; i < N; ++i) {
    const float raw = RWERT[static_cast<size_t>(i)];
    if (is_gap(raw)) continue;
    double v = raw;
    if (!in_period(period, DBLEDATUM[static_cast<size_t>(i)])) continue;
    // The logarithm is taken after this test, so L1 and L2 are in series units even with
    // log_switch.
    if (!passes(comparison, L1, L2, v)) continue;
    if (log_switch) {
      if (v <= 0.0) continue;
      v = std::log(v);
    }
    if (v < minimum) minimum = v;
    if (v > maximum) maximum = v;
    S1 += v;
    S2 += v * v;
    S3 += v * v * v;
    ++k;
  }
  count = k;
  const double missing = MISSING_VALUE_WIDE;
  // Valid values exist but the filters let none through: a success with count 0 and missing
  // results, not STAT_RC_NO_VALID_VALUE.
  if (k == 0) {
    sum = mean = std = variance = cv = skew = minimum = maximum = missing;
    return STAT_RC_OK;
  }
  const double kd = k;
  sum = S1;
  mean = S1 / kd;
  // For 1, 2, 3, 4: S1 = 10, S2 = 30, q = (30 - 25) / 3 = 1.667, std = 1.291. With k = 1 the
  // divisor is 0, so q may be used only behind the k > 1 test. A constant series with q = 0 gets a
  // missing std here, while STAT_MOMENTS_WEIGHTED accepts q = 0.
  const double q = (S2 - S1 * S1 / kd) / static_cast<double>(static_cast<float>(k - 1));
  std = (k > 1 && q > 0.0) ? std::sqrt(q) : missing;
  if (std == missing) {
    variance = cv = missing;
  } else {
    variance = std * std;
    cv = std::fabs(mean) > kZero ? std / mean : missing;
  }
  if (k > 2 && std != missing && std::fabs(std) > TOL_DBLE) {
    // These factors are formed in single precision, where k * k is no longer exact from k = 4097;
    // moving them to double can change the last digits. For 1, 2, 6: (9 * 225 - 9 * 9 * 41 + 2 *
    // 729) / (6 * 18.52) = 1.458.
    const float kf = static_cast<float>(k);
    const float k2 = kf * kf;
    const float k3 = 3.0f * kf;
    const float kk = kf * (kf - 1.0f) * (kf - 2.0f);
    skew = (static_cast<double>(k2) * S3 - static_cast<double>(k3) * S1 * S2 + 2.0 * S1 * S1 * S1) /
           (static_cast<double>(kk) * std * std * std);
  } else {
    skew = missing;
  }
  return STAT_RC_OK;
}

int32_t STAT_MOMENTS_WEIGHTED(int16_t interpretation, bool unweighted, int16_t comparison, float L1, float L2,
                              int16_t period, bool log_switch, double& sum_values, double& sum_steps,
                              double& mean, double& std, double& variance, double& cv, double& skew,
                              double& minimum, double& maximum, int32_t& count, int32_t N,
                              std::span<const DATE_VALUE> DBLEDATUM, std::span<const float> RWERT) {
  if (N < 1) return STAT_RC_BAD_ARGUMENT;
  if (const int32_t rc = check_series(N, DBLEDATUM, RWERT); rc != STAT_RC_OK) return rc;
  int32_t first = 0;
  while (first < N && is_gap(RWERT[static_cast<size_t>(first)])) ++first;
  // No output has been written up to here, so on this return the caller's variables keep their old
  // contents.
  if (first >= N) return STAT_RC_NO_VALID_VALUE;

  minimum = kExtremeStart;
  maximum = -kExtremeStart;
  double W = 0.0, Sw1 = 0.0, Sw2 = 0.0, Sw3 = 0.0, plain_values = 0.0, plain_steps = 0.0;
  int32_t k = 0;
  // A lone value has no step; it weighs one minute.
  double w_prev = 1.0;
  // The loop starts at 0, not at the first valid value, and w_prev is set before the gap test, so
  // the last value gets the step before it even when that step began at a gap.
  for (int32_t i = 0; i < N; ++i) {
    const size_t at = static_cast<size_t>(i);
    const bool last = i == N - 1;
    const double w = last ? w_prev : DATE_DIFF(DBLEDATUM[at], DBLEDATUM[at + 1], "n");
    w_prev = w;
    const float A = RWERT[at];
    if (is_gap(A)) continue;
    float v = 0.0f;
    if (last) {
      v = TS_STEP_VALUE(true, interpretation, false, A, A, 0.0, w, w);
    } else {
      float B = RWERT[at + 1];
      // Rates held or interpolated from the stamp have their step value at
      // the stamp itself, whatever follows; the others need the next value.
      if (is_gap(B)) {
        if (interpretation == TS_BLOCKL || ts_is_amount(interpretation)) continue;
        B = A;
      }
      v = TS_STEP_VALUE(false, interpretation, false, A, B, 0.0, w, w);
    }
    if (is_missing_real(v)) continue;
    if (!in_period(period, DBLEDATUM[at])) continue;
    // The comparison judges the start value A, while the weighted sums, minimum and maximum use
    // the step value.
    if (!passes(comparison, L1, L2, A)) continue;
    double x = v;
    if (log_switch) {
      if (A <= 0.0f || v <= 0.0f) continue;
      x = std::log(x);
    }
    const double weight = unweighted ? 1.0 : w;
    W += weight;
    Sw1 += x * weight;
    Sw2 += x * x * weight;
    Sw3 += x * x * x * weight;
    plain_values += A;
    plain_steps += x;
    if (x < minimum) minimum = x;
    if (x > maximum) maximum = x;
    ++k;
  }
  count = k;
  const double missing = MISSING_VALUE_WIDE;
  // No used value is not an error; minimum and maximum go back as the starting extremes, not as
  // missing.
  if (k == 0) {
    sum_values = mean = std = variance = cv = skew = missing;
    minimum = kExtremeStart;
    maximum = -kExtremeStart;
    return 0;
  }
  sum_values = plain_values;
  sum_steps = plain_steps;
  double m = missing;
  if (std::fabs(W) > kZero) {
    m = Sw1 / W;
    mean = m;
  }
  double s = missing;
  // W takes the place of the count. Values 2 and 4 of 10 minutes each give W = 20, Sw1 = 60, Sw2 =
  // 200 and q = (200 - 180) / 19 = 1.053; unweighted, q would be 2. A lone value has W = 1 and so
  // no deviation.
  if (W - 1.0 > kZero) {
    const double q = (Sw2 - Sw1 * Sw1 / W) / (W - 1.0);
    if (q >= 0.0) s = std::sqrt(q);
  }
  std = s;
  if (s == missing) {
    variance = cv = missing;
  } else {
    variance = s * s;
    cv = (m != missing && m != 0.0) ? s / m : missing;
  }
  // W - 2 is a divisor below; W = 0 and W = 1 need no test of their own because s is already
  // missing there.
  if (s == missing || std::fabs(W - 2.0) <= TOL_DBLE || std::fabs(s) <= TOL_DBLE) {
    skew = missing;
  } else {
    skew = (W * W * Sw3 - 3.0 * W * Sw1 * Sw2 + 2.0 * Sw1 * Sw1 * Sw1) / ((W - 1.0) * W * (W - 2.0) * s * s * s);
  }
  return k;
}

void STAT_MOMENTS_FROM_SUMS(std::span<const int32_t, 12> ANZ, std::span<const double, 12> SUMME,
                            std::span<const double, 12> SUMME2, std::span<const double, 12> SUMME3,
                            std::span<double, 12> MITTEL, std::span<double, 12> STDABW,
                            std::span<double, 12> SCHIEFE) {
  for (size_t g = 0; g < 12; ++g) {
    const int32_t count = ANZ[g];
    if (count < 1) continue;
    const double n = count;
    MITTEL[g] = SUMME[g] / n;
    if (count == 1) {
      STDABW[g] = MISSING_VALUE_WIDE;
      continue;  // no skew below a count of 3
    }
    // A rounding remainder below 0 of a constant group is a deviation of 0.
    const double q = (SUMME2[g] - SUMME[g] * SUMME[g] / n) / (n - 1.0);
    const double s = q > 0.0 ? std::sqrt(q) : 0.0;
    STDABW[g] = s;
    if (count < 3) continue;
    if (s <= TOL_DBLE) {
      SCHIEFE[g] = MISSING_VALUE_WIDE;
      continue;
    }
    SCHIEFE[g] = (n * n * SUMME3[g] - 3.0 * n * SUMME[g] * SUMME2[g] + 2.0 * SUMME[g] * SUMME[g] * SUMME[g]) /
                 (n * (n - 1.0) * (n - 2.0) * s * s * s);
  }
}

int32_t STAT_BACKTRANSFORM(int16_t code, int32_t n, std::span<const double> WERTIN, std::span<float> WERTOUT) {
  if (n < 0) return STAT_RC_BAD_ARGUMENT;
  if (static_cast<size_t>(n) > WERTIN.size() || static_cast<size_t>(n) > WERTOUT.size()) return STAT_RC_NO_ROOM;
  constexpr double kMarkerTol = static_cast<double>(1e-4f);
  for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
    const double x = WERTIN[i];
    if (std::fabs(x - MISSING_VALUE_WIDE) <= TOL_DBLE) continue;
    switch (code) {
      case STAT_BACK_LOG:
        // The skip writes nothing: WERTOUT[i] keeps what the caller stored there, and the marker
        // itself is not copied.
        if (std::fabs(x + 1.0) <= kMarkerTol || std::fabs(x + 2.0) <= kMarkerTol ||
            std::fabs(x + 999.0) <= kMarkerTol)
          continue;
        WERTOUT[i] = static_cast<float>(std::pow(10.0, x));
        break;
      case STAT_BACK_SQRT:
        // A plain square would lose the sign; -3 gives -9, so rising input stays in rising order.
        WERTOUT[i] = static_cast<float>(x < 0.0 ? -(x * x) : x * x);
        break;
      default:
        WERTOUT[i] = static_cast<float>(x);
        break;
    }
  }
  return n;
}

}  // namespace qx
