#include "stats/stat_pearson3_sampling.h"

#include <algorithm>
#include <cmath>

#include "core/missing_values.h"
#include "stats/stat_functions.h"
#include "stats/stat_random.h"

namespace qx {
namespace {

struct Pearson3State {
  double last_density = 0.0;
  double aux_mode_beta = 0.0;
};

Pearson3State g_pearson3;  // the module's one state, reached through pearson3_state()

Pearson3State& pearson3_state() { return g_pearson3; }

constexpr int kBoundSteps = 1000;
constexpr int kBisectionSteps = 200;
constexpr long kRejectTrials = 10'000'000;

// ln Gamma(alpha): from the given Gamma where it is finite, else by the
// logarithm of Stirling's series.
double ln_gamma_of(double alpha, double gamma) {
  if (std::isfinite(gamma) && gamma > 0.0) return std::log(gamma);
  const double a = alpha;
  const double a2 = a * a;
  return (a - 0.5) * std::log(a) - a + 0.5 * std::log(2.0 * 3.14159265358979) + 1.0 / (12.0 * a) -
         1.0 / (360.0 * a * a2) + 1.0 / (1260.0 * a * a2 * a2);
}

double density(double x, double theta, double alpha, double beta, double x0, double gamma) {
  const double y = (x - x0) * beta;
  double f = 0.0;
  if (y > 0.0) {
    f = std::exp((alpha - 1.0) * std::log(y) - y - std::log(std::fabs(theta)) - ln_gamma_of(alpha, gamma));
  } else if (y == 0.0) {
    if (alpha < 1.0) f = HUGE_VAL;
    else if (alpha == 1.0) f = std::exp(-std::log(std::fabs(theta)) - ln_gamma_of(alpha, gamma));
  }
  pearson3_state().last_density = f;
  return f;
}

// The Newton search of the interval end; false when it does not end within
// the step limit or leaves the finite numbers.
bool bound_search(double& x, double theta, double alpha, double beta, double x0, double gamma) {
  const double h = stat_sp(0.0001f);
  const double limit = stat_sp(0.0001f);
  double D = 0.0;
  for (int step = 0; step < kBoundSteps; ++step) {
    const double f1 = density(x - h, theta, alpha, beta, x0, gamma);
    const double f2 = density(x + h, theta, alpha, beta, x0, gamma);
    const double s = (f2 - f1) / (h + h);
    if (std::fabs(D) < 1.0) D = s > 0.0 ? -1e15 : 1e15;
    const double f0 = density(x, theta, alpha, beta, x0, gamma);
    const double c = f0 - s * x;
    x = std::fabs(s) > stat_sp(1e-15f) ? -c / s : D;
    if (!std::isfinite(x) || !std::isfinite(f0)) return false;
    if (!(f0 > limit)) return true;
  }
  return false;
}

// The mode by bisection between x0 and M; false without convergence. The
// search stops where the slope is below 0.01 and also small against the
// density over its standard deviation (|theta| sqrt(alpha)), so that a flat
// far tail of a narrow density is not taken for its mode.
bool mode_search(double M, double theta, double alpha, double beta, double x0, double gamma, double& mid) {
  const double h = stat_sp(1e-4f);
  const double flat = stat_sp(0.01f);
  const double sd = std::fabs(theta) * std::sqrt(alpha);
  double L = std::min(x0, M);
  double U = std::max(x0, M);
  mid = (L + U) / 2.0;
  for (int step = 0; step < kBisectionSteps; ++step) {
    const double s = (density(mid + h, theta, alpha, beta, x0, gamma) - density(mid - h, theta, alpha, beta, x0, gamma)) /
                     stat_sp(2e-4f);
    if (!std::isfinite(s)) return false;
    const double f = density(mid, theta, alpha, beta, x0, gamma);
    if (std::fabs(s) <= flat && std::fabs(s) * sd <= flat * f) return true;
    if (s < 0.0) {
      U = mid;
      mid = (L + mid) / 2.0;
    } else if (s > 0.0) {
      L = mid;
      mid = (mid + U) / 2.0;
    }
  }
  return false;
}

bool usable(double v) { return std::isfinite(v) && v > 0.0; }

}  // namespace

void STAT_PDF_PEARSON3(double x, double theta, double alpha, double beta, double x0, double gamma) {
  density(x, theta, alpha, beta, x0, gamma);
}

double stat_pearson3_last_density() { return pearson3_state().last_density; }

float STAT_PEARSON3_BOUND(double& x, double theta, double alpha, double beta, double x0, double gamma) {
  bound_search(x, theta, alpha, beta, x0, gamma);
  return static_cast<float>(x);
}

double STAT_PEARSON3_DENSITY_MAX(double M, double G, double theta, double alpha, double beta, double x0,
                                 double gamma) {
  const double h = stat_sp(1e-4f);
  if (G > stat_sp(1.99f)) return density(x0 + h, theta, alpha, beta, x0, gamma);
  if (G < -stat_sp(1.99f)) return density(x0 - h, theta, alpha, beta, x0, gamma);
  double mid = 0.0;
  if (!mode_search(M, theta, alpha, beta, x0, gamma, mid)) return std::nan("");
  return density(mid, theta, alpha, beta, x0, gamma);
}

int32_t STAT_PEARSON3_AUX(double M, double S, double G, double& theta, double& alpha, double& beta, double& x0,
                          double& gamma, double& LO, double& HI, double& FMAX) {
  const double small = stat_sp(0.085f);
  double Gp = G;
  if (std::fabs(G) >= small) {
    x0 = M - 2.0 * S / G;
    alpha = 4.0 / (G * G);
    beta = 2.0 / (G * S);
  } else {
    Gp = G < 0.0 ? -small : small;
    x0 = M - 2.0 * S / Gp;
    alpha = stat_sp(553.633f);
    beta = 2.0 / (S * Gp);
  }
  theta = S * Gp / 2.0;
  gamma = 0.0;
  if (STAT_GAMMA(alpha, gamma) < 0) gamma = HUGE_VAL;  // ln Gamma then by Stirling
  const double offset = stat_sp(1e-5f);
  if (G >= 0.0) {
    LO = x0;
    double x = M + offset;
    if (!bound_search(x, theta, alpha, beta, x0, gamma)) return 0;
    HI = static_cast<float>(x);
  } else {
    HI = x0;
    double x = M - offset;
    if (!bound_search(x, theta, alpha, beta, x0, gamma)) return 0;
    LO = static_cast<float>(x);
  }
  FMAX = STAT_PEARSON3_DENSITY_MAX(M, G, theta, alpha, beta, x0, gamma);
  return usable(FMAX) ? 1 : 0;
}

float STAT_RAND_REJECT(double theta, double alpha, double beta, double x0, double gamma, double LO, double HI,
                       double FMAX) {
  if (!usable(FMAX) || !std::isfinite(LO) || !std::isfinite(HI) || !(HI >= LO)) return MISSING_VALUE;
  for (long trial = 0; trial < kRejectTrials; ++trial) {
    const double u1 = stat_rand_draw();
    const double x = LO + u1 * (HI - LO);
    const double f = density(x, theta, alpha, beta, x0, gamma);
    const double y = stat_rand_draw() * FMAX;
    if (y <= f) return static_cast<float>(x);
  }
  return MISSING_VALUE;
}

bool STAT_PEARSON3_AUX_MODE(int32_t form, double& M, double& S, double& G, double& theta, double& shape, double& x0,
                            double& gamma, double& LO, double& HI, double& FMAX) {
  if (std::fabs(G) < stat_sp(1e-6f)) return false;
  if (G <= 0.0 && (form == 2 || form == 3)) return false;
  const double tiny = stat_sp(1e-15f);
  double mean = M;
  double sd = S;
  switch (form) {
    case 0: x0 = M - 2.0 * S / G; break;
    case 1:
      mean = 0.0;
      sd = 1.0;
      x0 = -2.0 / G;
      break;
    case 2:
      G = 2.0 * S / (std::fabs(M) > tiny ? M : tiny);
      x0 = 0.0;
      break;
    case 3:
      G = 2.0 * S / (std::fabs(M - 1.0) >= tiny ? M - 1.0 : tiny);
      x0 = 1.0;
      break;
    default: return false;
  }
  const double beta = 2.0 / (G * sd);
  pearson3_state().aux_mode_beta = beta;
  theta = sd * G / 2.0;
  shape = 4.0 / (G * G);
  gamma = 0.0;
  if (STAT_GAMMA(shape, gamma) < 0) return false;
  const double offset = stat_sp(1e-5f);
  const double steep = stat_sp(1.99f);
  if (G > 0.0) {
    LO = G > steep ? x0 + offset : x0;
    double x = mean + offset;
    if (!bound_search(x, theta, shape, beta, x0, gamma)) return false;
    HI = x;
  } else {
    HI = G < -steep ? x0 - offset : x0;
    double x = mean - offset;
    if (!bound_search(x, theta, shape, beta, x0, gamma)) return false;
    LO = x;
  }
  double fmax = 0.0;
  if (G > steep) {
    fmax = density(LO, theta, shape, beta, x0, gamma);
  } else if (G < -steep) {
    fmax = density(HI, theta, shape, beta, x0, gamma);
  } else {
    double mid = 0.0;
    if (!mode_search(mean, theta, shape, beta, x0, gamma, mid)) return false;
    fmax = density(mid, theta, shape, beta, x0, gamma);
  }
  FMAX = static_cast<float>(fmax);
  return usable(FMAX);
}

double stat_pearson3_aux_mode_beta() { return pearson3_state().aux_mode_beta; }

void stat_pearson3_reset() { pearson3_state() = Pearson3State{}; }

}  // namespace qx
