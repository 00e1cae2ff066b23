// Pearson type III values by acceptance-rejection sampling of the density
// over a bounded interval: the setup from mean, standard deviation and skew
// (shape, rate, scale, location, the interval and the density maximum), the
// sampler, and the density, interval end and maximum on their own; a second
// setup takes the distribution in one of four forms.
//
// The density is evaluated in logarithms, so that large shapes (small
// skews) do not overflow. The searches and the sampling loop are bounded; a
// setup that fails reports it, and the sampler does not draw on it.
#pragma once
#include <cstdint>

namespace qx {

// The setup: theta = S G'/2, alpha = 4/G^2, beta = 2/(G S), x0 = M - 2S/G
// (G' = +-0.085 and alpha = 553.633 for |G| < 0.085), Gamma(alpha), the
// interval [LO, HI] from the bound to where the density falls to 1e-4, and
// FMAX. Returns 1; 0 when a search fails or FMAX is not finite and positive.
int32_t STAT_PEARSON3_AUX(double M, double S, double G, double& theta, double& alpha, double& beta, double& x0,
                          double& gamma, double& LO, double& HI, double& FMAX);
// One value drawn from the density over [LO, HI]; -9999.999 without drawing
// when the setup is unusable (FMAX not finite and positive, or an interval
// that is not finite), or when no candidate is accepted within the limit.
float STAT_RAND_REJECT(double theta, double alpha, double beta, double x0, double gamma, double LO, double HI,
                       double FMAX);
// Sets the last density value to the density at x.
void STAT_PDF_PEARSON3(double x, double theta, double alpha, double beta, double x0, double gamma);
// The last density value that an evaluation left.
double stat_pearson3_last_density();
// The interval end: Newton steps from x toward the zero of the density,
// ending one step beyond the first point whose density is at most 1e-4. The
// end is left in x and returned in single precision.
float STAT_PEARSON3_BOUND(double& x, double theta, double alpha, double beta, double x0, double gamma);
// The largest value of the density: next to the bound for |G| > 1.99, where
// it is unbounded, else at the mode found by bisection between x0 and M.
double STAT_PEARSON3_DENSITY_MAX(double M, double G, double theta, double alpha, double beta, double x0,
                                 double gamma);
// The setup from a distribution in the form 0 (M, S, G), 1 (standardised),
// 2 (lower bound 0, G = 2S/M written back) or 3 (lower bound 1, G = 2S/(M-1)
// written back). shape = 4/G^2; beta is kept in the module. False for
// |G| < 1e-6, G <= 0 with form 2 or 3, another form, or a failed search.
bool STAT_PEARSON3_AUX_MODE(int32_t form, double& M, double& S, double& G, double& theta, double& shape, double& x0,
                            double& gamma, double& LO, double& HI, double& FMAX);
// The rate of the last STAT_PEARSON3_AUX_MODE setup.
double stat_pearson3_aux_mode_beta();

void stat_pearson3_reset();

}  // namespace qx
