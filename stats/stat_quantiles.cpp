#include "stats/stat_quantiles.h"

#include <cmath>

#include "core/missing_values.h"
#include "core/result_codes.h"
#include "stats/stat_functions.h"

namespace qx {
namespace {

// The count against the arrays: 1 when it fits.
int32_t quantile_count(int32_t n, std::span<const float> TN, std::span<double> XEXTREM) {
  if (n < 0) return STAT_RC_BAD_ARGUMENT;
  if (static_cast<size_t>(n) > TN.size() || static_cast<size_t>(n) > XEXTREM.size()) return STAT_RC_NO_ROOM;
  return STAT_RC_OK;
}

bool valid_mode(int16_t mode) { return mode == STAT_PROBMODE_MAXIMA || mode == STAT_PROBMODE_MINIMA; }

float return_period(std::span<const float> TN, int32_t i, float factor) {
  return TN[static_cast<size_t>(i)] * factor;
}

double probability(int16_t mode, double T) { return mode == STAT_PROBMODE_MAXIMA ? 1.0 - 1.0 / T : 1.0 / T; }

bool usable_location_scale(double mean, double std) {
  return std::isfinite(mean) && std::isfinite(std) && std > 0.0;
}

constexpr double kNormalTol = stat_sp(5e-5f);
constexpr double kPearsonTol = stat_sp(1e-7f);
constexpr int kPearsonMaxEvaluations = 1000;

// The normal quantile of P by stepping from the mean and then halving, to
// within 5e-5 of P; only P = 0 and P = 1 (a return period of exactly 1) come
// here, where it stops about four standard deviations out.
double normal_search(double P, double mean, double std) {
  double x = mean;
  double h = std / 5.0;
  double D = P - STAT_CDF_NORMAL((x - mean) / std);
  if (std::fabs(D) <= kNormalTol) return x;
  const bool up = D > 0.0;
  // Whole steps while D keeps its sign.
  for (;;) {
    x += D > kNormalTol ? h : -h;
    D = P - STAT_CDF_NORMAL((x - mean) / std);
    if (std::fabs(D) <= kNormalTol) return x;
    if ((D > 0.0) != up) break;
  }
  // Halving once D has changed sign.
  for (;;) {
    h /= 2.0;
    x += D > kNormalTol ? h : -h;
    D = P - STAT_CDF_NORMAL((x - mean) / std);
    if (std::fabs(D) <= kNormalTol) return x;
  }
}

// The normal quantile of P: mean + std z(P) to full precision inside (0, 1).
double normal_quantile(double P, double mean, double std) {
  if (P > 0.0 && P < 1.0) return mean + std * stat_normal_quantile(P);
  return normal_search(P, mean, std);
}

// A skew this small in magnitude is that of the normal distribution.
constexpr double kNormalSkew = TOL_DBLE;

enum class SearchEnd { Found, Failed, FailedUp, Limit };

// The Pearson-III quantile of P into x.
SearchEnd pearson3_quantile(double P, double m, double s, double g, double& x) {
  double h = s / 5.0;
  x = m + h;
  int k = 0;
  double F = 0.0;
  auto evaluate = [&]() {
    int32_t status = STAT_GAMMA_P_OK;
    F = STAT_CDF_PEARSON3(m, s, g, x, status);
    return status == STAT_GAMMA_P_OK;
  };
  if (!evaluate()) return SearchEnd::Failed;
  double D = P - F;
  if (std::fabs(D) <= kPearsonTol) return SearchEnd::Found;
  if (D < -kPearsonTol) {
    do {
      x -= h;
      if (!evaluate()) return SearchEnd::Failed;
      if (++k > kPearsonMaxEvaluations) return SearchEnd::Limit;
      D = P - F;
      if (std::fabs(D) <= kPearsonTol) return SearchEnd::Found;
    } while (D < -kPearsonTol);
  } else {
    do {
      x += h;
      if (!evaluate()) return SearchEnd::FailedUp;
      if (++k > kPearsonMaxEvaluations) return SearchEnd::Limit;
      D = P - F;
      if (std::fabs(D) <= kPearsonTol) return SearchEnd::Found;
    } while (D > kPearsonTol);
  }
  for (;;) {
    h /= 2.0;
    x += D > kPearsonTol ? h : -h;
    if (!evaluate()) return SearchEnd::Failed;
    if (++k > kPearsonMaxEvaluations) return SearchEnd::Limit;
    D = P - F;
    if (std::fabs(D) <= kPearsonTol) return SearchEnd::Found;
  }
}

// The bound of the Pearson-III distribution, -9999.999 for a skew of
// practically 0.
double pearson3_bound(double m, double s, double g) {
  const double m_star = std::fabs(m) <= TOL_DBLE ? stat_sp(0.001f) : m;
  if (std::fabs(g) > TOL_DBLE) return (1.0 - 2.0 * (s / m_star) / g) * m_star;
  return MISSING_VALUE_WIDE;
}

}  // namespace

int32_t STAT_XEXTREM_NORMAL(int16_t mode, float factor, int32_t n, std::span<const float> TN, double mean,
                            double std, std::span<double> XEXTREM) {
  if (!valid_mode(mode) || !usable_location_scale(mean, std)) return STAT_RC_BAD_ARGUMENT;
  if (const int32_t rc = quantile_count(n, TN, XEXTREM); rc != STAT_RC_OK) return rc;
  for (int32_t i = 0; i < n; ++i) {
    const double T = return_period(TN, i, factor);
    double& out = XEXTREM[static_cast<size_t>(i)];
    out = T < 1.0 ? 0.0 : normal_quantile(probability(mode, T), mean, std);
  }
  return STAT_RC_OK;
}

int32_t STAT_XEXTREM_PEARSON3(int16_t mode, float factor, int32_t n, std::span<const float> TN, double mean,
                              double std, double skew, std::span<double> XEXTREM) {
  if (!valid_mode(mode) || !usable_location_scale(mean, std) || !std::isfinite(skew)) return STAT_RC_BAD_ARGUMENT;
  if (const int32_t rc = quantile_count(n, TN, XEXTREM); rc != STAT_RC_OK) return rc;
  int32_t result = STAT_RC_OK;
  for (int32_t i = 0; i < n; ++i) {
    const double T = return_period(TN, i, factor);
    double& out = XEXTREM[static_cast<size_t>(i)];
    if (T < 1.0) {
      out = 0.0;
      continue;
    }
    if (std::fabs(skew) <= kNormalSkew) {
      out = normal_quantile(probability(mode, T), mean, std);
      continue;
    }
    double x = 0.0;
    switch (pearson3_quantile(probability(mode, T), mean, std, skew, x)) {
      case SearchEnd::Found:
        out = x;
        break;
      case SearchEnd::Failed:
        // The search ran into the bound, where the gamma ratio has no value.
        out = pearson3_bound(mean, std, skew);
        if (std::fabs(out - MISSING_VALUE_WIDE) <= TOL_DBLE) result = STAT_RC_NO_RESULT;
        break;
      case SearchEnd::FailedUp:
        out = MISSING_VALUE_WIDE;
        if (result > 0) result = 0;
        break;
      case SearchEnd::Limit:
        out = MISSING_VALUE_WIDE;
        result = STAT_RC_NO_RESULT;
        break;
    }
  }
  return result;
}

int32_t STAT_XEXTREM_GUMBEL(int16_t mode, float factor, int32_t n, std::span<const float> TN, double a,
                            double xo, std::span<double> XEXTREM) {
  if (!valid_mode(mode) || a == 0.0) return STAT_RC_BAD_ARGUMENT;
  if (const int32_t rc = quantile_count(n, TN, XEXTREM); rc != STAT_RC_OK) return rc;
  for (int32_t i = 0; i < n; ++i) {
    const double P = probability(mode, return_period(TN, i, factor));
    if (P <= 0.0 || P >= 1.0) continue;
    XEXTREM[static_cast<size_t>(i)] = xo - std::log(-std::log(P)) / a;
  }
  return STAT_RC_OK;
}

int32_t STAT_XEXTREM_WEIBULL(int16_t mode, float factor, int32_t n, std::span<const float> TN, double minimum,
                             double gamma, double c, double beta, std::span<double> XEXTREM) {
  if (!valid_mode(mode) || !(beta > gamma)) return STAT_RC_BAD_ARGUMENT;
  if (const int32_t rc = quantile_count(n, TN, XEXTREM); rc != STAT_RC_OK) return rc;
  const int32_t result = gamma > minimum ? STAT_RC_BAD_ARGUMENT : STAT_RC_OK;
  const double ln_range = std::log(beta - gamma);
  for (int32_t i = 0; i < n; ++i) {
    const double P = probability(mode, return_period(TN, i, factor));
    if (P <= 0.0 || P >= 1.0) continue;
    XEXTREM[static_cast<size_t>(i)] = std::exp(ln_range + c * std::log(-std::log(1.0 - P))) + gamma;
  }
  return result;
}

int32_t STAT_XEXTREM_EMPIRIC(int16_t /*mode*/, float factor, int32_t n, std::span<const float> TN,
                             std::span<double> XEXTREM) {
  if (const int32_t rc = quantile_count(n, TN, XEXTREM); rc != STAT_RC_OK) return rc;
  for (int32_t i = 0; i < n; ++i) {
    const double T = return_period(TN, i, factor);
    double& out = XEXTREM[static_cast<size_t>(i)];
    if (T <= 1.0) {
      out = 0.0;
      continue;
    }
    const double y = -std::log(-std::log((T - 1.0) / T));
    const double y2 = y * y, y3 = y2 * y, y4 = y3 * y, y5 = y4 * y, y6 = y5 * y;
    out = stat_sp(1.35f) * (stat_sp(-3.19004e-5f) * y6 + stat_sp(0.0021417355f) * y5 - stat_sp(0.046244476f) * y4 +
                       stat_sp(0.22974603f) * y3 + stat_sp(2.46745f) * y2 + stat_sp(6.2960095f) * y + stat_sp(8.563541f));
  }
  return STAT_RC_OK;
}

}  // namespace qx
