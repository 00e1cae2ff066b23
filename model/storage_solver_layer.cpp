// The soil layer's call with a layout (storage_solver_layer.inc), compiled
// on its own: it includes only what it calls (storage_solver_internal.h).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "model/storage_solver.h"
#include "model/storage_route_line.h"
#include "model/storage_solver_internal.h"

namespace qx {

using namespace storage_detail;

size_t storage_layout_entry(const StorageLayout& layout, double S) { return layout_entry(layout, S); }

namespace {

// The soil layer's call with a layout (storage_solver_layer.inc), in pairs
// of doubles for any x86-64 processor and, where the processor has them,
// in groups of four in the wider registers: seven functions' values then
// fit two registers each in place of four. The wider form is chosen once,
// when the program starts; both give the same bits.
namespace layer_pairs {
using Lanes = Pair;
using LaneBits = PairBits;
using LaneInts = Duo;
constexpr size_t W = 2;
[[gnu::always_inline]] inline Lanes lanes_load(const double* p, size_t n) {
  return n == 2 ? Pair{p[0], p[1]} : Pair{p[0], 0.0};
}
[[gnu::always_inline]] inline Lanes lanes_signs(const int32_t* p, size_t n) {
  return n == 2 ? two_signs(p) : Pair{static_cast<double>(p[0]), 0.0};
}
[[gnu::always_inline]] inline Lanes lanes_load_in(const StorageLayout::Segments& v, size_t at, size_t n) {
  double x[2];
  std::memcpy(x, reinterpret_cast<const unsigned char*>(&v) + at, n * sizeof(double));
  return n == 2 ? Pair{x[0], x[1]} : Pair{x[0], 0.0};
}
[[gnu::always_inline]] inline void lanes_store(double* p, Lanes v, size_t n) {
  p[0] = v[0];
  if (n == 2) p[1] = v[1];
}
#include "model/storage_solver_layer.inc"
}  // namespace layer_pairs

#if defined(__x86_64__) && defined(__GNUC__)
#define QX_LAYER_QUADS 1
// The form's functions are compiled for AVX2: gcc takes the target pragma,
// clang an attribute applied to every function of the region.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace layer_quads {
using Lanes = double __attribute__((vector_size(32)));
using LaneBits = int64_t __attribute__((vector_size(32)));
using LaneInts = int32_t __attribute__((vector_size(16)));
constexpr size_t W = 4;
using Half = double __attribute__((vector_size(16)));
// Four values, or three and a zero (a group of two read and the third
// put in the upper half, without a store and a read back).
[[gnu::always_inline]] inline Lanes lanes_load(const double* p, size_t n) {
  if (n == 4) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  if (n == 3) {
    Half lo;
    std::memcpy(&lo, p, sizeof lo);
    return __builtin_shufflevector(lo, Half{p[2], 0.0}, 0, 1, 2, 3);
  }
  Lanes v{};
  for (size_t k = 0; k < n; ++k) v[k] = p[k];
  return v;
}
// Three or four of a layout's values: four read at once (the values of
// every group of a Segments record lie within the record, the last
// group's fourth lane the next value or the record's padding), and a
// lane beyond n made +0.
static_assert(offsetof(StorageLayout::Segments, base) + 8 * sizeof(double) <= sizeof(StorageLayout::Segments),
              "a group of four of the last values lies within the record");
[[gnu::always_inline]] inline Lanes lanes_load_in(const StorageLayout::Segments& v, size_t at, size_t n) {
  if (n < 3) return lanes_load(reinterpret_cast<const double*>(reinterpret_cast<const unsigned char*>(&v) + at), n);
  Lanes x;
  std::memcpy(&x, reinterpret_cast<const unsigned char*>(&v) + at, sizeof x);
  if (n == 4) return x;
  return reinterpret_cast<Lanes>(reinterpret_cast<LaneBits>(x) & LaneBits{-1, -1, -1, 0});
}
// The signs read as four (or three and a zero) counts and converted at
// once.
[[gnu::always_inline]] inline Lanes lanes_signs(const int32_t* p, size_t n) { return lanes::wide::four_signs_avx(p, n); }
[[gnu::always_inline]] inline void lanes_store(double* p, Lanes v, size_t n) {
  if (n == 4) {
    std::memcpy(p, &v, sizeof v);
    return;
  }
  const Half lo = __builtin_shufflevector(v, v, 0, 1);
  if (n >= 2) {
    std::memcpy(p, &lo, sizeof lo);
  } else {
    p[0] = v[0];
  }
  if (n >= 3) p[2] = v[2];
}
#include "model/storage_solver_layer.inc"

[[gnu::noinline]] int32_t route_layer(const StorageStep& step, const StorageTerms& terms, double& S, double& S_end,
                                      StorageResults& results) {
  return route_with_layout<kLayerFunctions>(step, terms, S, S_end, results);
}
}  // namespace layer_quads
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

bool quads_supported() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
#else
bool quads_supported() { return false; }
#endif

// Whether the processor has the form in groups of four, and whether the
// soil layers' calls take it: chosen when the program starts.
const bool g_quads_supported = quads_supported();
bool g_layer_quads = g_quads_supported;

[[gnu::noinline]] int32_t route_layer_pairs(const StorageStep& step, const StorageTerms& terms, double& S,
                                           double& S_end, StorageResults& results) {
  return layer_pairs::route_with_layout<kLayerFunctions>(step, terms, S, S_end, results);
}

// The soil layer's call with a layout in the form the processor takes.
[[gnu::always_inline]] inline int32_t route_layer_taken(const StorageStep& step, const StorageTerms& terms, double& S,
                                                        double& S_end, StorageResults& results) {
#ifdef QX_LAYER_QUADS
  if (g_layer_quads) return layer_quads::route_layer(step, terms, S, S_end, results);
#endif
  return route_layer_pairs(step, terms, S, S_end, results);
}

}  // namespace

int32_t storage_detail::route_layer(const StorageStep& step, const StorageTerms& terms, double& S, double& S_end,
                                    StorageResults& results) {
  return route_layer_taken(step, terms, S, S_end, results);
}


namespace {
// The call with the test table on, kept out of the checked form's code.
[[gnu::cold, gnu::noinline]] int32_t route_checked(const StorageStep& step, const StorageTerms& terms, double& S,
                                                   double& S_end, StorageResults& results) {
  return STORAGE_ROUTE(step, terms, S, S_end, results);
}
}  // namespace

[[gnu::flatten]] int32_t STORAGE_ROUTE_LAYOUT(const StorageStep& step, const StorageTerms& terms, double& S,
                                              double& S_end, StorageResults& results) {
  StorageSolverState& st = g_solver;
  if (st.SPEIOUT) return route_checked(step, terms, S, S_end, results);
  st.substeps = 0;
  return route_layer_taken(step, terms, S, S_end, results);
}

bool storage_layer_width_available(int32_t width) { return width == 2 || (width == 4 && g_quads_supported); }

void storage_layer_width_use(int32_t width) { g_layer_quads = g_quads_supported && width != 2; }

int32_t storage_route_layer_width(int32_t width, const StorageStep& step, const StorageTerms& terms, double& S,
                                  double& S_end, StorageResults& results) {
  if (!storage_layer_width_available(width)) return -1;
  g_solver.substeps = 0;
#ifdef QX_LAYER_QUADS
  if (width == 4) return layer_quads::route_layer(step, terms, S, S_end, results);
#endif
  return route_layer_pairs(step, terms, S, S_end, results);
}

}  // namespace qx
