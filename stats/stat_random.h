// Random deviates of the stochastic generator: standard normal deviates by
// three methods, Pearson type III deviates of zero mean and unit variance
// through the Wilson-Hilferty transformation and Kirby's modified form (which
// keeps the bound of the distribution), their bounded and quantile forms,
// the normal density and a step of a two-part congruential generator.
//
// Uniform numbers in (0, 1] come from RAND_UNIFORM, all through one drawing
// function, which a test can feed a scripted sequence. Arithmetic is single
// precision except in the congruential step.
#pragma once
#include <cstdint>
#include <span>

namespace qx {

// Methods of the normal deviate.
inline constexpr int32_t STAT_RAND_REJECTION = 0;  // acceptance-rejection over [-256, 256]
inline constexpr int32_t STAT_RAND_RATIONAL = 1;   // rational approximation of the inverse normal
inline constexpr int32_t STAT_RAND_BOXMULLER = 2;  // Box-Muller, sine form

// A standard normal deviate; 0 for another method (no number drawn). A
// uniform number of exactly 1, which would take the logarithm of 0 in
// methods 1 and 2, is drawn again.
float STAT_RAND_NORMAL(int32_t method);
// r * sin(6.28 * u2) with r = sqrt(-2 ln(1 - u)) and one new uniform u2.
float STAT_RAND_NORMAL_FROM_U(float u);

// The residual skew g = (G - r^3 G_prev) / (1 - R^2)^1.5; 0 when 1 - R^2 <= 0.
float stat_residual_skew(float G_prev, float G, float r, float R);
// The Wilson-Hilferty transform of z for skew g; z itself for |g| < 1e-3.
float stat_wilson_hilferty(float z, float g);
// Kirby's transform of z for skew g and the bound of the transformed
// variable (the lower bound for g > 0; for g < 0 the mirror -X(-g, -z) and
// the upper bound); z itself and a bound of -1e15 for |g| < 1e-3.
float stat_kirby(float z, float g, float& bound);

// Wilson-Hilferty deviate for the residual skew of G_prev, G, r, R.
float STAT_RAND_PEARSON3(int32_t method, float G_prev, float G, float r, float R);
// Kirby deviate for the residual skew; bound receives the bound.
float STAT_RAND_PEARSON3K(int32_t method, float G_prev, float G, float r, float R, float& bound);
// Wilson-Hilferty deviate for the skew g itself.
float STAT_RAND_PEARSON3_SKEW(int32_t method, float g);
// The deviates rescaled so that z = -10 and z = +10 (Kirby: the bound and
// z = +10) map to LO and HI; not clipped.
float STAT_RAND_PEARSON3_BOUNDED(int32_t method, float G, float R, float LO, float HI);
float STAT_RAND_PEARSON3K_BOUNDED(int32_t method, float G, float R, float LO, float HI);

// The standard normal quantile of the non-exceedance probability P >= 0.5
// by the rational approximation.
float STAT_QUANTILE_NORMAL_APPROX(float P);
// Kirby's transform of the normal quantile of P for the residual skew of G, R.
float STAT_QUANTILE_PEARSON3K(float P, float G, float R, float& bound);
// The Wilson-Hilferty transform of m + s * (normal quantile of P).
float STAT_QUANTILE_PEARSON3(float P, float m, float s, float G, float R);
// The normal density at x.
float STAT_PDF_NORMAL(float x, float m, float s);
// One step of the two-part multiplicative congruential generator: the next
// uniform number; X1 and X2 are replaced.
float STAT_RAND_CONGRUENTIAL(double a, double& X1, double& X2, double d);
float STAT_RAND_DUMMY();
// Waits 1000 ms and reseeds the uniform source from the clock.
void RANDOM_RESEED();

// The next uniform number of the deviates: the scripted sequence while it
// lasts, then RAND_UNIFORM.
float stat_rand_draw();
// Feeds the drawing function a sequence (tests); an empty one ends it.
void stat_rand_script(std::span<const float> u);
void stat_random_reset();

}  // namespace qx
