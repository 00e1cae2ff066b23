#include "stats/stat_regression.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/missing_values.h"
#include "core/numeric.h"
#include "core/result_codes.h"
#include "stats/stat_functions.h"
#include "stats/stat_keywords.h"

namespace qx {
namespace {

constexpr double kRegEps = 1e-15;

bool reg_missing(double v) { return std::fabs(v - MISSING_VALUE_WIDE) <= stat_sp(1e-6f); }

// The model's variables of a pair; false when the pair lies outside the
// model's domain.
bool reg_transform(int16_t model, double x, double y, double& xt, double& yt) {
  switch (model) {
    case TSALGO_REG_LINEAR: xt = x; yt = y; return true;
    case TSALGO_REG_EXPONENTIAL:
      if (y <= kRegEps) return false;
      xt = x;
      yt = std::log(y);
      return true;
    case TSALGO_REG_POWER:
      if (x <= kRegEps || y <= kRegEps) return false;
      xt = std::log10(x);
      yt = std::log10(y);
      return true;
    default: return false;
  }
}

// y in its own units from the fit's variable.
double reg_back(int16_t model, double yt) {
  if (model == TSALGO_REG_EXPONENTIAL) return std::exp(yt);
  if (model == TSALGO_REG_POWER) return std::pow(10.0, yt);
  return yt;
}

bool reg_bounds(double& lower, double& upper) {
  if (reg_missing(lower)) lower = -1e15;
  if (reg_missing(upper)) upper = 1e15;
  return lower < upper;
}

bool reg_in_range(double x, double lower, double upper) {
  const double tol = stat_sp(1e-6f);
  return x >= lower - tol && x <= upper + tol;
}

// Mean, standard deviation, variance and skew of the residuals; -130 for
// fewer than two.
int32_t residual_moments(const std::vector<double>& e, double& mean, double& std, double& variance, double& skew) {
  const double miss = MISSING_VALUE_WIDE;
  mean = std = variance = skew = miss;
  const auto m = static_cast<double>(e.size());
  if (e.size() <= 1) return STAT_RC_TOO_FEW_VALUES;
  double s1 = 0, s2 = 0, s3 = 0;
  for (double v : e) {
    s1 += v;
    s2 += v * v;
    s3 += v * v * v;
  }
  mean = s1 / m;
  const double var = (s2 - s1 * s1 / m) / (m - 1.0);
  std = std::sqrt(std::max(var, 0.0));
  variance = std * std;
  if (e.size() > 2 && std::fabs(std) > stat_sp(1e-6f))
    skew = (m * m * s3 - 3.0 * m * s1 * s2 + 2.0 * s1 * s1 * s1) / ((m - 1.0) * m * (m - 2.0) * std * std * std);
  return static_cast<int32_t>(e.size());
}

// The first and last 0-based step i of X for the lag (Y at i + lag).
void lag_range(int32_t lag, int32_t N, int32_t& first, int32_t& last) {
  if (lag < 0) {
    first = -lag;
    last = N - 1;
  } else {
    first = 0;
    last = N - 1 - lag;
  }
}

// r, a, b by sample covariance from the sums of j pairs.
void covariance_fit(double j, double sx, double sy, double sxx, double syy, double sxy, double& r, double& a,
                    double& b) {
  const double c = (sxy - sx * sy / j) / (j - 1.0);
  const double vx = (sxx - sx * sx / j) / (j - 1.0);
  const double vy = (syy - sy * sy / j) / (j - 1.0);
  const double dx = std::sqrt(std::max(vx, 0.0));
  const double dy = std::sqrt(std::max(vy, 0.0));
  if (std::fabs(dx) > kRegEps && std::fabs(dy) > kRegEps) {
    r = c / (dx * dy);
    b = r * dy / dx;
    a = sy / j - b * sx / j;
  }
}

}  // namespace

int32_t TSALGO_PAIR_XY(int16_t model, int16_t period, bool residuals, double x_lower, double x_upper, bool shift,
                       double X0, double Y0, int32_t lag, int32_t N, std::span<const DATE_VALUE> DBLEDATUM,
                       std::span<const double> WERTX, std::span<const double> WERTY,
                       std::span<DATE_VALUE> DBLEDATUMOUT, std::span<double> WERTXOUT, std::span<double> WERTYOUT,
                       double& mean_x, double& mean_y, double& r, double& a, double& b, double& residual_mean,
                       double& residual_std, double& residual_variance, double& residual_skew, bool& residual_flag,
                       std::span<float> R4RESIDUEN) {
  const double miss = MISSING_VALUE_WIDE;
  r = a = b = miss;
  residual_flag = false;
  if (N < 2 || N <= lag) return STAT_RC_BAD_ARGUMENT;
  if (!reg_bounds(x_lower, x_upper)) return STAT_RC_BAD_ARGUMENT;
  const auto uN = static_cast<size_t>(N);
  if (DBLEDATUM.size() < uN || WERTX.size() < uN || WERTY.size() < uN || DBLEDATUMOUT.size() < uN ||
      WERTXOUT.size() < uN || WERTYOUT.size() < uN)
    return STAT_RC_BAD_ARGUMENT;
  int32_t first = 0, last = 0;
  lag_range(lag, N, first, last);
  if (first > last) return STAT_RC_TOO_FEW_VALUES;
  if (model != TSALGO_REG_LINEAR && model != TSALGO_REG_EXPONENTIAL && model != TSALGO_REG_POWER)
    return STAT_RC_BAD_ARGUMENT;

  // The pairs, formed once: fit variables and, for the residuals, the
  // original y of each.
  std::vector<double> yorig;
  if (residuals) yorig.reserve(static_cast<size_t>(last - first + 1));
  // A period of every month needs no month of a date.
  const bool every_month =
      period == TSALGO_PERIOD_ALL || period == TSALGO_PERIOD_HYO || period == TSALGO_PERIOD_KAL;
  size_t k = 0;
  double sx = 0, sy = 0, sx0 = 0, sy0 = 0;
  for (int32_t i = first; i <= last; ++i) {
    const auto ui = static_cast<size_t>(i);
    const auto uj = static_cast<size_t>(i + lag);
    const double x = WERTX[ui];
    const double y = WERTY[uj];
    if (reg_missing(x) || reg_missing(y)) continue;
    if (!every_month && !TSALGO_IN_PERIOD(period, DATE_MONTH(DBLEDATUM[ui]))) continue;
    if (!reg_in_range(x, x_lower, x_upper)) continue;
    double xt = 0, yt = 0;
    if (!reg_transform(model, x, y, xt, yt)) continue;
    sx0 += xt;
    sy0 += yt;
    if (shift) {
      xt -= X0;
      yt -= Y0;
    }
    DBLEDATUMOUT[k] = DBLEDATUM[ui];
    WERTXOUT[k] = xt;
    WERTYOUT[k] = yt;
    if (residuals) yorig.push_back(y);
    sx += xt;
    sy += yt;
    ++k;
  }
  if (k < 2) return STAT_RC_TOO_FEW_VALUES;
  const auto kd = static_cast<double>(k);
  const double mx = sx / kd;
  const double my = sy / kd;
  if (shift) {
    mean_x = sx0 / kd;
    mean_y = sy0 / kd;
  }
  double cxx = 0, cxy = 0, cyy = 0;
  for (size_t p = 0; p < k; ++p) {
    const double dx = WERTXOUT[p] - mx;
    const double dy = WERTYOUT[p] - my;
    cxx += dx * dx;
    cxy += dx * dy;
    cyy += dy * dy;
  }
  cxx /= kd;
  cxy /= kd;
  cyy /= kd;
  double a_fit = miss;  // the intercept in the fit's variable
  if (std::fabs(cxx) > kRegEps) {
    b = cxy / cxx;
    r = std::fabs(cyy) > kRegEps ? cxy / std::sqrt(cxx * cyy) : 1.0;
    a_fit = my - b * mx;
    a = reg_back(model, a_fit);
  } else if (std::fabs(cyy) > kRegEps) {
    r = 1.0;
    a = WERTXOUT[k - 1];
  }

  if (residuals) {
    residual_mean = residual_std = residual_variance = residual_skew = miss;
    if (a_fit == miss || R4RESIDUEN.size() < k) {
      residual_flag = true;
    } else {
      std::vector<double> e(k);
      for (size_t p = 0; p < k; ++p) {
        double yhat = a_fit + b * WERTXOUT[p];
        if (shift) yhat += Y0;
        e[p] = yorig[p] - reg_back(model, yhat);
        R4RESIDUEN[p] = static_cast<float>(e[p]);
      }
      const int32_t m = residual_moments(e, residual_mean, residual_std, residual_variance, residual_skew);
      residual_flag = m != static_cast<int32_t>(k);
    }
  }
  return static_cast<int32_t>(k);
}

int32_t TSALGO_RESIDUALS(int16_t model, int16_t period, double x_lower, double x_upper, int32_t N,
                         std::span<const DATE_VALUE> R8DATUM, std::span<const double> R8WERTX,
                         std::span<const double> R8WERTY, double a, double b, double& mean, double& std,
                         double& variance, double& skew, std::span<float> R4RESIDUEN) {
  const double miss = MISSING_VALUE_WIDE;
  mean = std = variance = skew = miss;
  if (!reg_bounds(x_lower, x_upper)) return STAT_RC_BAD_ARGUMENT;
  if (model != TSALGO_REG_LINEAR && model != TSALGO_REG_EXPONENTIAL && model != TSALGO_REG_POWER)
    return STAT_RC_BAD_ARGUMENT;
  const size_t n = N < 0 ? 0 : static_cast<size_t>(N);
  if (R8DATUM.size() < n || R8WERTX.size() < n || R8WERTY.size() < n || R4RESIDUEN.size() < n)
    return STAT_RC_BAD_ARGUMENT;
  std::vector<double> e;
  for (size_t i = 0; i < n; ++i) {
    const double x = R8WERTX[i];
    const double y = R8WERTY[i];
    if (reg_missing(x) || reg_missing(y)) continue;
    if (!TSALGO_IN_PERIOD(period, DATE_MONTH(R8DATUM[i]))) continue;
    if (!reg_in_range(x, x_lower, x_upper)) continue;
    double yhat = 0;
    if (model == TSALGO_REG_LINEAR) yhat = a + b * x;
    else if (model == TSALGO_REG_EXPONENTIAL) yhat = a * std::exp(b * x);
    else yhat = a * std::pow(x, b);
    R4RESIDUEN[e.size()] = static_cast<float>(y - yhat);
    e.push_back(y - yhat);
  }
  return residual_moments(e, mean, std, variance, skew);
}

int32_t TSALGO_REGRESSION_SNGL(int16_t model, int32_t N, std::span<const float> R4X, std::span<const float> R4Y,
                               float& r, float& a, float& b) {
  r = a = b = MISSING_VALUE;
  if (N < 2 || R4X.size() < static_cast<size_t>(N) || R4Y.size() < static_cast<size_t>(N))
    return STAT_RC_BAD_ARGUMENT;
  if (model != TSALGO_REG_LINEAR && model != TSALGO_REG_EXPONENTIAL && model != TSALGO_REG_POWER)
    return STAT_RC_BAD_ARGUMENT;
  double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  int32_t k = 0;
  float last_x = 0.0f;
  for (size_t i = 0; i < static_cast<size_t>(N); ++i) {
    float x = R4X[i];
    float y = R4Y[i];
    if (model == TSALGO_REG_EXPONENTIAL) {
      if (static_cast<double>(y) <= kRegEps) continue;
      y = std::log(y);
    } else if (model == TSALGO_REG_POWER) {
      if (static_cast<double>(x) <= kRegEps || static_cast<double>(y) <= kRegEps) continue;
      x = std::log10(x);
      y = std::log10(y);
    }
    sx += x;
    sy += y;
    sxx += static_cast<double>(x) * x;
    syy += static_cast<double>(y) * y;
    sxy += static_cast<double>(x) * y;
    last_x = x;
    ++k;
  }
  if (k < 1) return k;
  const double kd = k;
  const double mx = sx / kd, my = sy / kd;
  const double cxy = sxy / kd - mx * my;
  const double cxx = sxx / kd - mx * mx;
  const double cyy = syy / kd - my * my;
  if (std::fabs(cxx) > kRegEps) {
    b = static_cast<float>(cxy / cxx);
    r = std::fabs(cyy) > kRegEps ? static_cast<float>(cxy / std::sqrt(cxx * cyy)) : 1.0f;
    a = static_cast<float>(my - static_cast<double>(b) * mx);
  } else if (std::fabs(cyy) > kRegEps) {
    r = 1.0f;
    a = last_x;
  }
  return k;
}

int32_t TSALGO_REGRESSION_LAG(int32_t month, int32_t model, float x_lower, float x_upper, int32_t N,
                              std::span<const DATE_VALUE> RDATUM, std::span<const float> WERTX,
                              std::span<const float> WERTY, int32_t lag, double& r, double& a, double& b) {
  const double miss = MISSING_VALUE_WIDE;
  r = a = b = miss;
  if (N <= 1 || lag >= N) return 0;
  const auto uN = static_cast<size_t>(N);
  if (RDATUM.size() < uN || WERTX.size() < uN || WERTY.size() < uN) return 0;
  int32_t first = 0, last = 0;
  lag_range(lag, N, first, last);
  double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  int32_t j = 0;
  const double tol = stat_sp(1e-6f);
  for (int32_t i = first; i <= last; ++i) {
    const auto ui = static_cast<size_t>(i);
    if (month != 0 && DATE_MONTH(RDATUM[ui]) != month) continue;
    const double x = WERTX[ui];
    const double y = WERTY[static_cast<size_t>(i + lag)];
    if (x < static_cast<double>(x_lower) - tol || x > static_cast<double>(x_upper) + tol) continue;
    double xt = 0, yt = 0;
    if (model == TSALGO_REG_LINEAR) {
      xt = x;
      yt = y;
    } else if (model == TSALGO_REG_EXPONENTIAL) {
      if (y < kRegEps) continue;
      xt = x;
      yt = std::log(y);
    } else if (model == TSALGO_REG_POWER) {
      if (x < kRegEps || y < kRegEps) continue;
      xt = std::log10(x);
      yt = std::log10(y);
    } else {
      continue;
    }
    sx += xt;
    sy += yt;
    sxx += xt * xt;
    syy += yt * yt;
    sxy += xt * yt;
    ++j;
  }
  if (j > 1) covariance_fit(j, sx, sy, sxx, syy, sxy, r, a, b);
  return j;
}

int32_t TSALGO_AUTOREGRESSION(int32_t lag, int32_t N, std::span<const float> WERT, double& r, double& a, double& b) {
  const double miss = MISSING_VALUE_WIDE;
  r = a = b = miss;
  if (N <= 1 || lag >= N || WERT.size() < static_cast<size_t>(N)) return 0;
  int32_t first = 0, last = 0;
  lag_range(lag, N, first, last);
  double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  int32_t j = 0;
  for (int32_t i = first; i <= last; ++i) {
    const double x = WERT[static_cast<size_t>(i + lag)];
    const double y = WERT[static_cast<size_t>(i)];
    sx += x;
    sy += y;
    sxx += x * x;
    syy += y * y;
    sxy += x * y;
    ++j;
  }
  if (j > 1) covariance_fit(j, sx, sy, sxx, syy, sxy, r, a, b);
  return j;
}

int32_t TSALGO_SELECT_SERIES(int32_t comparison, int16_t period, float L1, float L2, int32_t N,
                             std::span<const double> WERTX, std::span<const float> WERTY,
                             std::span<const float> WERTY2, bool insert, std::span<double> XNEU,
                             std::span<float> YNEU, std::span<float> YNEU2) {
  const size_t n = N < 0 ? 0 : static_cast<size_t>(N);
  if (WERTX.size() < n || WERTY.size() < n || WERTY2.size() < n) return STAT_RC_BAD_ARGUMENT;
  const float tol = 1e-6f;
  const float limit = (comparison == TSALGO_CMP_LT || comparison == TSALGO_CMP_LE) ? 0.0f : L1;
  const size_t room = std::min({XNEU.size(), YNEU.size(), YNEU2.size()});
  size_t written = 0;
  bool have_state = false;
  bool state = false;
  auto put = [&](double x, float y, float y2) {
    if (written >= room) return false;
    XNEU[written] = x;
    YNEU[written] = y;
    YNEU2[written] = y2;
    ++written;
    return true;
  };
  for (size_t j = 0; j < n; ++j) {
    const float v = WERTY[j];
    if (is_missing_real(v) || REAL_DBLE_EQUAL(v, MISSING_VALUE_WIDE)) continue;
    if (!TSALGO_IN_PERIOD(period, DATE_MONTH(WERTX[j]))) continue;
    bool pass = true;
    switch (comparison) {
      case TSALGO_CMP_LT: pass = v < L1; break;
      case TSALGO_CMP_LE: pass = v <= L1 + tol; break;
      case TSALGO_CMP_GE: pass = v >= L1 - tol; break;
      case TSALGO_CMP_GT: pass = v > L1; break;
      case TSALGO_CMP_RANGE: pass = v >= L1 - tol && v <= L2 + tol; break;
      default: break;
    }
    if (insert && have_state && pass != state && !put(WERTX[j], limit, limit)) return STAT_RC_NO_ROOM;
    have_state = true;
    state = pass;
    if (pass && !put(WERTX[j], v, WERTY2[j])) return STAT_RC_NO_ROOM;
  }
  return static_cast<int32_t>(written);
}

}  // namespace qx
