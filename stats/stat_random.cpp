#include "stats/stat_random.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/random.h"

namespace qx {
namespace {

struct StatRandomState {
  std::vector<float> script;
  size_t next = 0;
};

StatRandomState g_stat_random;  // the module's one state, reached through stat_random_state()

StatRandomState& stat_random_state() { return g_stat_random; }

constexpr float kPiSingle = 3.1415927f;
constexpr float kSmallSkew = 1e-3f;

// A uniform number below 1, for the methods that take ln(1 - u) or ln(u).
float draw_below_one() {
  for (;;) {
    const float u = stat_rand_draw();
    if (u < 1.0f) return u;
  }
}

// The tail formula of the rational approximation for t = sqrt(ln(1/q^2)).
float rational_tail(float t) {
  return t - (2.515517f + 0.802853f * t + 0.010328f * t * t) /
                 (1.0f + 1.432788f * t + 0.189269f * t * t + 0.001308f * t * t * t);
}

// Kirby's constants and transform for a skew g > 0.
struct KirbyConstants {
  float A, B, Gp, H;
};

KirbyConstants kirby_constants(float g) {
  KirbyConstants k{};
  k.A = std::max(2.0f / g, 0.4f);
  const float excess = std::max(0.0f, g - 2.25f);
  k.B = 1.0f + 0.0144f * excess * excess;
  k.Gp = g - 0.063f * std::pow(std::max(0.0f, g - 1.0f), 1.85f);
  if (k.B - 2.0f / g / k.A < 0.0f) k.B += 0.001f;
  k.H = std::pow(std::max(k.B - 2.0f / g / k.A, 0.0f), 0.33333334f);
  return k;
}

float kirby_w(const KirbyConstants& k, float z) {
  const float c = k.Gp / 6.0f;
  return 1.0f - c * c + c * z;
}

float kirby_positive(const KirbyConstants& k, float z) {
  const float m = std::max(k.H, kirby_w(k, z));
  return k.A * (m * m * m - k.B);
}

float kirby_bound_positive(const KirbyConstants& k) { return k.A * (k.H * k.H * k.H - k.B); }

float kirby_top_positive(const KirbyConstants& k) {
  const float w = kirby_w(k, 10.0f);
  return k.A * (w * w * w - k.B);
}

float rescale(float X, float XMIN, float XMAX, float LO, float HI) {
  return LO + (X - XMIN) * (HI - LO) / (XMAX - XMIN);
}

}  // namespace

float stat_rand_draw() {
  StatRandomState& s = stat_random_state();
  if (s.next < s.script.size()) return s.script[s.next++];
  return RAND_UNIFORM();
}

void stat_rand_script(std::span<const float> u) {
  StatRandomState& s = stat_random_state();
  s.script.assign(u.begin(), u.end());
  s.next = 0;
}

void stat_random_reset() { stat_rand_script({}); }

float STAT_RAND_NORMAL(int32_t method) {
  switch (method) {
    case STAT_RAND_REJECTION: {
      const float fmax = std::exp(0.0f) / std::sqrt(kPiSingle + kPiSingle);
      const float lo = -256.0f, hi = 256.0f, ufloor = 1e-15f, fmin = 1e-32f;
      for (;;) {
        const float u1 = stat_rand_draw();
        const float u2 = stat_rand_draw();
        const float x = (u1 - ufloor) * (hi - lo) / (1.0f - ufloor) + lo;
        const float f = std::exp(-0.5f * x * x) / std::sqrt(kPiSingle + kPiSingle);
        const float y = (u2 - ufloor) * (fmax - fmin) / (1.0f - ufloor) + fmin;
        if (y <= f) return x;
      }
    }
    case STAT_RAND_RATIONAL: {
      // The approximation holds for tail probabilities up to 0.5: the upper
      // half is mirrored.
      const float u = draw_below_one();
      const float q = std::min(u, 1.0f - u);
      const float z = rational_tail(std::sqrt(std::log(1.0f / (q * q))));
      return u <= 0.5f ? z : -z;
    }
    case STAT_RAND_BOXMULLER: {
      const float u1 = draw_below_one();
      const float r = std::sqrt(-2.0f * std::log(1.0f - u1));
      const float u2 = stat_rand_draw();
      return r * std::sin(6.28f * u2);
    }
    default: return 0.0f;
  }
}

float STAT_RAND_NORMAL_FROM_U(float u) {
  const float r = std::sqrt(-2.0f * std::log(1.0f - u));
  return r * std::sin(6.28f * stat_rand_draw());
}

float stat_residual_skew(float G_prev, float G, float r, float R) {
  const float share = 1.0f - R * R;
  if (!(share > 0.0f)) return 0.0f;
  return (G - r * r * r * G_prev) / std::pow(share, 1.5f);
}

float stat_wilson_hilferty(float z, float g) {
  if (std::fabs(g) < kSmallSkew) return z;
  const float c = 1.0f + g * z / 6.0f - g * g / 36.0f;
  return (2.0f / g) * c * c * c - 2.0f / g;
}

float stat_kirby(float z, float g, float& bound) {
  if (std::fabs(g) < kSmallSkew) {
    bound = -1e15f;
    return z;
  }
  if (g > 0.0f) {
    const KirbyConstants k = kirby_constants(g);
    bound = kirby_bound_positive(k);
    return kirby_positive(k, z);
  }
  const KirbyConstants k = kirby_constants(-g);
  bound = -kirby_bound_positive(k);
  return -kirby_positive(k, -z);
}

float STAT_RAND_PEARSON3(int32_t method, float G_prev, float G, float r, float R) {
  const float z = STAT_RAND_NORMAL(method);
  return stat_wilson_hilferty(z, stat_residual_skew(G_prev, G, r, R));
}

float STAT_RAND_PEARSON3K(int32_t method, float G_prev, float G, float r, float R, float& bound) {
  const float g = stat_residual_skew(G_prev, G, r, R);
  const float z = STAT_RAND_NORMAL(method);
  return stat_kirby(z, g, bound);
}

float STAT_RAND_PEARSON3_SKEW(int32_t method, float g) { return stat_wilson_hilferty(STAT_RAND_NORMAL(method), g); }

float STAT_RAND_PEARSON3_BOUNDED(int32_t method, float G, float R, float LO, float HI) {
  const float g = stat_residual_skew(G, G, R, R);
  const float XMIN = stat_wilson_hilferty(-10.0f, g);
  const float XMAX = stat_wilson_hilferty(10.0f, g);
  const float X = stat_wilson_hilferty(STAT_RAND_NORMAL(method), g);
  return rescale(X, XMIN, XMAX, LO, HI);
}

float STAT_RAND_PEARSON3K_BOUNDED(int32_t method, float G, float R, float LO, float HI) {
  const float g = stat_residual_skew(G, G, R, R);
  const float z = STAT_RAND_NORMAL(method);
  if (std::fabs(g) < kSmallSkew) return rescale(z, -10.0f, 10.0f, LO, HI);
  const KirbyConstants k = kirby_constants(std::fabs(g));
  if (g > 0.0f) return rescale(kirby_positive(k, z), kirby_bound_positive(k), kirby_top_positive(k), LO, HI);
  // The mirror: the upper bound maps to HI, z = -10 to LO.
  return rescale(-kirby_positive(k, -z), -kirby_top_positive(k), -kirby_bound_positive(k), LO, HI);
}

float STAT_QUANTILE_NORMAL_APPROX(float P) { return rational_tail(std::sqrt(std::log(1.0f / ((1.0f - P) * (1.0f - P))))); }

float STAT_QUANTILE_PEARSON3K(float P, float G, float R, float& bound) {
  if (std::fabs(G) < 1e-15f) G = 1e-15f;
  const float g = stat_residual_skew(G, G, R, R);
  return stat_kirby(STAT_QUANTILE_NORMAL_APPROX(P), g, bound);
}

float STAT_QUANTILE_PEARSON3(float P, float m, float s, float G, float R) {
  if (std::fabs(G) < 1e-15f) G = 1e-15f;
  const float g = stat_residual_skew(G, G, R, R);
  return stat_wilson_hilferty(m + s * STAT_QUANTILE_NORMAL_APPROX(P), g);
}

float STAT_PDF_NORMAL(float x, float m, float s) {
  const float u = (x - m) / s;
  return std::exp(-u * u * 0.5f) / (s * 2.5066283f);
}

float STAT_RAND_CONGRUENTIAL(double a, double& X1, double& X2, double d) {
  const double p = a * X1;
  const double k = std::trunc(p);
  const double x1 = p - k;
  const double q = a * X2 + d * k;
  const double x2 = q - std::trunc(q);
  X1 = x1;
  X2 = x2;
  return static_cast<float>(x2 + d * x1);
}

float STAT_RAND_DUMMY() { return 0.0f; }

void RANDOM_RESEED() { RAND_RESEED(); }

}  // namespace qx
