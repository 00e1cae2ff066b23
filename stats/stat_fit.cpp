#include "stats/stat_fit.h"

#include <algorithm>
#include <cmath>

#include "core/missing_values.h"
#include "core/result_codes.h"
#include "stats/stat_functions.h"
#include "stats/stat_names.h"
#include "stats/stat_work.h"

namespace qx {
namespace {

constexpr double kTol = TOL_DBLE;  // 1e-6 in single precision
constexpr double kPi = stat_sp(3.1415927f);
constexpr double kSqrt6 = stat_sp(2.4494898f);
constexpr double kEuler = stat_sp(0.57721f);
constexpr double kSubstituteMean = stat_sp(0.001f);

void set_family(STAT_DIST_FIT& fit, int32_t family, bool ok) {
  for (int32_t variant = 0; variant < 3; ++variant) fit.ISVERTLGPARAOK[static_cast<size_t>(family - 1 + 4 * variant)] = ok;
}

// The skew of the Weibull distribution of exponent c; false at a gamma pole.
bool weibull_skew(double c, double& skew) {
  double g1 = 0.0, g2 = 0.0, g3 = 0.0;
  if (STAT_GAMMA(1.0 + c, g1) < 0 || STAT_GAMMA(1.0 + 2.0 * c, g2) < 0 || STAT_GAMMA(1.0 + 3.0 * c, g3) < 0)
    return false;
  skew = (g3 - 3.0 * g2 * g1 + 2.0 * g1 * g1 * g1) / std::pow(g2 - g1 * g1, 1.5);
  return true;
}

}  // namespace

int32_t STAT_DIST_ESTIMATE(int32_t NSAMPLE, std::span<const double> DBLEX, STAT_DIST_FIT& fit) {
  fit = STAT_DIST_FIT{};
  if (NSAMPLE < 0) return STAT_RC_BAD_ARGUMENT;
  if (static_cast<size_t>(NSAMPLE) > DBLEX.size()) return STAT_RC_NO_ROOM;
  const size_t n = static_cast<size_t>(NSAMPLE);
  const double N = static_cast<double>(NSAMPLE);

  double S1 = 0.0;
  double minimum = 1e15;
  for (size_t i = 0; i < n; ++i) {
    S1 += DBLEX[i];
    minimum = std::min(minimum, DBLEX[i]);
  }
  fit.weibull_min = minimum;
  double m = 0.0, S2 = 0.0, S3 = 0.0;
  if (n >= 1) {
    m = S1 / N;
    for (size_t i = 0; i < n; ++i) {
      const double d = DBLEX[i] - m;
      S2 += d * d;
      S3 += d * d * d;
    }
  }
  // One value has no spread.
  const double s = (n > 1 && N > 1.0) ? std::sqrt(S2 / (N - 1.0)) : 0.0;
  fit.mean = m;
  fit.std = s;
  const bool std_ok = n > 1 && std::fabs(s) >= kTol && std::fabs(m - s) > kTol;

  const double q = (N - 1.0) * (N - 2.0);
  bool skew_ok = false;
  if (std::fabs(q) > kTol && std::fabs(s) > kTol && std_ok) {
    fit.skew = (N * S3 / q) / (s * s * s);
    skew_ok = true;
  }
  const double g = fit.skew;

  bool a_ok = false, xo_ok = false;
  if (std::fabs(s) > kTol && std_ok) {
    fit.gumbel_a = kPi / (kSqrt6 * s);
    a_ok = true;
  }
  if (a_ok && std::fabs(fit.gumbel_a) > kTol) {
    fit.gumbel_xo = m - kEuler / fit.gumbel_a;
    xo_ok = true;
  }

  // A skew of practically 0 is that of the normal distribution, which has no
  // bound: the Pearson-III distribution is then the normal one.
  bool bound_ok = false;
  if (skew_ok && std::fabs(g) > kTol) {
    const double m_star = std::fabs(m) <= kTol ? kSubstituteMean : m;
    fit.grenzwert = m_star * (1.0 - 2.0 * (s / m_star) / g);
    bound_ok = true;
  } else if (skew_ok) {
    fit.grenzwert = MISSING_VALUE_WIDE;
    bound_ok = true;
  }

  bool weibull_ok = false;
  if (skew_ok && g >= -1.0) {
    double c = 0.0, Nw = 0.0, Mw = 0.0;
    if (STAT_WEIBULL_SHAPE(g, c, Nw, Mw) == STAT_RC_OK) {
      fit.weibull_beta = m + s * Mw;
      fit.weibull_gamma = fit.weibull_beta - s * Nw;
      fit.weibull_ua = c;
      fit.weibull_alpha = 1.0 / c;
      weibull_ok = true;
    }
  }

  set_family(fit, STAT_FAMILY_NORMAL, std_ok);
  set_family(fit, STAT_FAMILY_GUMBEL, a_ok && xo_ok);
  set_family(fit, STAT_FAMILY_PEARSON3, std_ok && skew_ok && bound_ok);
  set_family(fit, STAT_FAMILY_WEIBULL, weibull_ok);
  return STAT_RC_OK;
}

int32_t STAT_WEIBULL_SHAPE(double g, double& c, double& N, double& M) {
  constexpr double kZero = stat_sp(1e-20f);
  constexpr double kStepLimit = stat_sp(1e-35f);
  constexpr int kMaxEvaluations = 5000;

  double x = g >= stat_sp(-1e-4f) ? stat_sp(0.3467f) * g + stat_sp(0.26f) : stat_sp(0.235f) * g + stat_sp(0.26f);
  double h = stat_sp(0.01f);
  int evaluations = 0;
  double W = 0.0;
  double D = 0.0;
  auto evaluate = [&]() {
    ++evaluations;
    if (!weibull_skew(x, W)) return false;
    D = g - W;
    return true;
  };
  if (!evaluate()) return STAT_RC_NO_RESULT;
  bool done = std::fabs(D) <= kZero;
  if (!done) {
    const bool up = D > 0.0;
    bool halving = false;
    while (!done) {
      if (halving) h /= 2.0;
      const double previous = x;
      if (D > kZero) {
        x += h;
      } else {
        if (x <= h) h /= 2.0;
        x -= h;
      }
      // Once the step is below the precision of c, c stays where it is and
      // so does D: counting the evaluation is all it would change.
      if (x == previous) {
        ++evaluations;
      } else if (!evaluate()) {
        return STAT_RC_NO_RESULT;
      }
      if (evaluations > kMaxEvaluations) return STAT_RC_WEIBULL_NO_CONVERGENCE;
      done = std::fabs(D) <= kZero || std::fabs(h) < kStepLimit;
      if ((D > 0.0) != up) halving = true;
    }
  }
  double g1 = 0.0, g2 = 0.0;
  if (STAT_GAMMA(1.0 + x, g1) < 0 || STAT_GAMMA(1.0 + 2.0 * x, g2) < 0) return STAT_RC_NO_RESULT;
  const double variance = g2 - g1 * g1;
  if (variance < 0.0) return STAT_RC_NO_RESULT;
  c = x;
  N = 1.0 / std::sqrt(variance);
  M = (1.0 - g1) * N;
  return STAT_RC_OK;
}

int32_t STAT_DIST_PARA(int32_t id, const STAT_DIST_FIT& fit, int32_t NPARA, std::span<double> PARA) {
  const int32_t k = STAT_DIST_NPARAM(id);
  if (k < 0) return STAT_RC_BAD_ARGUMENT;
  if (NPARA < k || static_cast<size_t>(k) > PARA.size()) return STAT_RC_NO_ROOM;
  switch (stat_dist_family(id)) {
    case STAT_FAMILY_NORMAL:
      PARA[0] = fit.mean;
      PARA[1] = fit.std;
      break;
    case STAT_FAMILY_GUMBEL:
      PARA[0] = fit.gumbel_a;
      PARA[1] = fit.gumbel_xo;
      break;
    case STAT_FAMILY_PEARSON3:
      PARA[0] = fit.mean;
      PARA[1] = fit.std;
      PARA[2] = fit.skew;
      PARA[3] = fit.grenzwert;
      break;
    default:
      PARA[0] = fit.weibull_min;
      PARA[1] = fit.weibull_gamma;
      PARA[2] = fit.weibull_ua;
      PARA[3] = fit.weibull_beta;
      PARA[4] = fit.weibull_alpha;
      break;
  }
  return STAT_RC_OK;
}

int32_t STAT_DIST_KSTEST(int32_t id, const STAT_DIST_FIT& fit, int32_t NSAMPLE, std::span<const double> DBLEX,
                         double& D) {
  const int32_t family = stat_dist_family(id);
  if (family == 0 || NSAMPLE < 0) return STAT_RC_BAD_ARGUMENT;
  if (static_cast<size_t>(NSAMPLE) > DBLEX.size()) return STAT_RC_NO_ROOM;
  D = 0.0;
  if (family == STAT_FAMILY_WEIBULL && fit.weibull_min < fit.weibull_gamma) {
    D = MISSING_VALUE_WIDE;
    return STAT_RC_WEIBULL_BOUND_ABOVE_MIN;
  }
  std::vector<double>& x = stat_work().sorted;
  if (!stat_work_size(x, static_cast<size_t>(NSAMPLE))) return STAT_RC_NO_MEMORY;
  std::copy_n(DBLEX.begin(), NSAMPLE, x.begin());
  // Not-a-numbers last, so the order stays a strict weak ordering.
  std::sort(x.begin(), x.end(), [](double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); });
  const double n = NSAMPLE;

  if (family == STAT_FAMILY_PEARSON3) {
    for (int32_t j = 1; j <= NSAMPLE; ++j) {
      int32_t status = STAT_GAMMA_P_OK;
      const double F = STAT_CDF_PEARSON3(fit.mean, fit.std, fit.skew, x[static_cast<size_t>(j - 1)], status);
      if (status != STAT_GAMMA_P_OK) {
        D = MISSING_VALUE_WIDE;
        return 0;
      }
      D = std::max({D, std::fabs((j - 1) / n - F), std::fabs(j / n - F)});
    }
    return STAT_RC_OK;
  }

  auto cdf = [&](double v) {
    switch (family) {
      case STAT_FAMILY_NORMAL: return STAT_CDF_NORMAL((v - fit.mean) / fit.std);
      case STAT_FAMILY_GUMBEL: return std::exp(-std::exp(-fit.gumbel_a * (v - fit.gumbel_xo)));
      default:
        return 1.0 - std::exp(-std::pow((v - fit.weibull_gamma) / (fit.weibull_beta - fit.weibull_gamma),
                                        fit.weibull_alpha));
    }
  };
  // Values within 1e-4 of their predecessor join its group; the group's
  // last value carries the whole step of the group.
  constexpr double kGroupTol = stat_sp(1e-4f);
  int32_t group = 1;
  for (int32_t j = 1; j <= NSAMPLE; ++j) {
    const bool group_ends =
        j == NSAMPLE || std::fabs(x[static_cast<size_t>(j)] - x[static_cast<size_t>(j - 1)]) > kGroupTol;
    if (!group_ends) {
      ++group;
      continue;
    }
    const double F = cdf(x[static_cast<size_t>(j - 1)]);
    D = std::max({D, std::fabs((j - group) / n - F), std::fabs(j / n - F)});
    group = 1;
  }
  return STAT_RC_OK;
}

int32_t stat_variant_sample(int32_t variant, int32_t n, std::span<const float> RWERT, std::vector<double>& out) {
  const size_t count = n > 0 ? static_cast<size_t>(n) : 0;
  const std::span<const float> values = RWERT.first(count);
  if (variant == STAT_VARIANT_LOG) {
    for (float v : values)
      if (!(v > 1e-6f)) return STAT_RC_NO_RESULT;
  } else if (variant == STAT_VARIANT_SQRT) {
    for (float v : values)
      if (v < 0.0f) return STAT_RC_NO_RESULT;
  }
  if (!stat_work_size(out, count)) return STAT_RC_NO_MEMORY;
  for (size_t i = 0; i < count; ++i) {
    const float v = values[i];
    switch (variant) {
      case STAT_VARIANT_LOG: out[i] = std::log10(static_cast<double>(v)); break;
      case STAT_VARIANT_SQRT: out[i] = static_cast<double>(std::sqrt(v)); break;
      default: out[i] = static_cast<double>(v); break;
    }
  }
  return STAT_RC_OK;
}

double STAT_EXTRAPOLATE_T1(float T2, float T3, float X2, float X3) {
  const float Tm = (T2 + T3) / 2.0f;
  const float Xm = (X2 + X3) / 2.0f;
  const double dT2 = static_cast<double>(T2) - Tm, dT3 = static_cast<double>(T3) - Tm;
  const double Sxy = dT2 * (static_cast<double>(X2) - Xm) + dT3 * (static_cast<double>(X3) - Xm);
  const double Sxx = dT2 * dT2 + dT3 * dT3;
  if (std::fabs(Sxx) <= TOL_DBLE) return 0.0;
  const double b = Sxy / Sxx;
  return (static_cast<double>(Xm) - Tm * b) + b * 1.0;
}

}  // namespace qx
