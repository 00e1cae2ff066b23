// The values the bit-for-bit tests of the lanes module draw: the awkward
// ones a vector form is apt to treat apart from the scalar one (signed
// zeros, denormals, the extremes, infinities, NaNs) and a seeded generator
// that mixes them with random bit patterns and ordinary magnitudes.
#pragma once
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>

namespace qx::lane_values {

template <class T, class U>
inline U bits_of(T v) {
  static_assert(sizeof(T) == sizeof(U));
  U u;
  std::memcpy(&u, &v, sizeof u);
  return u;
}

inline uint64_t dbits(double v) { return bits_of<double, uint64_t>(v); }
inline uint32_t fbits(float v) { return bits_of<float, uint32_t>(v); }

// Values that a vector form is apt to treat apart from the scalar one.
inline const double kAwkwardDoubles[] = {0.0,
                                         -0.0,
                                         std::numeric_limits<double>::denorm_min(),
                                         -std::numeric_limits<double>::denorm_min(),
                                         DBL_MIN * 0.5,
                                         DBL_MIN,
                                         -DBL_MIN,
                                         DBL_MAX,
                                         -DBL_MAX,
                                         std::numeric_limits<double>::infinity(),
                                         -std::numeric_limits<double>::infinity(),
                                         std::numeric_limits<double>::quiet_NaN(),
                                         -std::numeric_limits<double>::quiet_NaN(),
                                         1.0,
                                         -1.0,
                                         3600.0,
                                         1e14,
                                         -1e14};

inline const float kAwkwardFloats[] = {0.0f,
                                       -0.0f,
                                       std::numeric_limits<float>::denorm_min(),
                                       -std::numeric_limits<float>::denorm_min(),
                                       FLT_MIN * 0.5f,
                                       FLT_MIN,
                                       FLT_MAX,
                                       -FLT_MAX,
                                       std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity(),
                                       std::numeric_limits<float>::quiet_NaN(),
                                       -std::numeric_limits<float>::quiet_NaN(),
                                       1e14f,
                                       -1e14f,
                                       std::nextafter(1e14f, 0.0f),
                                       std::nextafter(-1e14f, 0.0f),
                                       1.0f};

// One value in three awkward, one a random bit pattern, one of ordinary
// size with a random sign.
struct Values {
  std::mt19937_64 gen{20261230};
  double next_double() {
    switch (gen() % 3) {
      case 0:
        return kAwkwardDoubles[gen() % std::size(kAwkwardDoubles)];
      case 1: {
        const uint64_t u = gen();
        double d;
        std::memcpy(&d, &u, sizeof d);
        return d;
      }
      default:
        return std::ldexp(static_cast<double>(gen() % 1000000) / 1000.0, static_cast<int>(gen() % 40) - 20) *
               ((gen() & 1) != 0 ? -1.0 : 1.0);
    }
  }
  float next_float() {
    switch (gen() % 3) {
      case 0:
        return kAwkwardFloats[gen() % std::size(kAwkwardFloats)];
      case 1: {
        const auto u = static_cast<uint32_t>(gen());
        float f;
        std::memcpy(&f, &u, sizeof f);
        return f;
      }
      default:
        return std::ldexp(static_cast<float>(gen() % 100000) / 100.0f, static_cast<int>(gen() % 100) - 50) *
               ((gen() & 1) != 0 ? -1.0f : 1.0f);
    }
  }
};

}  // namespace qx::lane_values
