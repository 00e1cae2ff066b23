// The soil layer's call with a layout (storage_solver_layer.inc), compiled
// on its own: it includes only what it calls (storage_solver_internal.h).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/lanes_solver.h"
#include "model/storage_solver.h"
#include "model/storage_route_line.h"
#include "model/storage_solver_internal.h"

namespace qx {

using namespace storage_detail;

size_t storage_layout_entry(const StorageLayout& layout, double S) { return layout_entry(layout, S); }

namespace {

// The values of every group of a Segments record lie within the record
// (the last group's fourth lane the next value or the record's padding):
// a form reads three values of a group as four (load_in).
static_assert(offsetof(StorageLayout::Segments, base) + 8 * sizeof(double) <= sizeof(StorageLayout::Segments),
              "a group of four of the last values lies within the record");

// A memo of the exponential of the soil layers' first sub-steps: exp is a
// pure function, so the value kept for an argument with the same bits is
// its value again, to the bit. A layer whose line and step stay as they
// were asks for the same exponent as at its step before, and layers of one
// soil and one climate for the same one in a step. One entry for each of
// 1024 buckets of the argument's bits (multiplied by a large odd constant,
// the top bits): the argument's bits and its value, every entry at first
// exp(+0) = 1.
constexpr int kExpMemoBits = 10;
constexpr size_t kExpMemoSize = size_t{1} << kExpMemoBits;
struct ExpMemo {
  uint64_t bits[kExpMemoSize] = {};
  double value[kExpMemoSize] = {};
  constexpr ExpMemo() {
    for (double& v : value) v = 1.0;
  }
};
constinit ExpMemo g_exp_memo;

[[gnu::noinline]] double exp_kept(size_t k, double E, uint64_t bits) {
  const double x = std::exp(E);
  g_exp_memo.bits[k] = bits;
  g_exp_memo.value[k] = x;
  return x;
}

// The memo's entry of argument E, whose bits are `bits`.
[[gnu::always_inline]] inline size_t exp_memo_slot(double E, uint64_t& bits) {
  std::memcpy(&bits, &E, sizeof bits);
  return (bits * 0x9E3779B97F4A7C15ull) >> (64 - kExpMemoBits);
}

// exp(E), from the memo where it holds E.
[[gnu::always_inline]] inline double exp_memo(double E) {
  uint64_t bits;
  const size_t k = exp_memo_slot(E, bits);
  if (__builtin_expect(g_exp_memo.bits[k] == bits, 1)) return g_exp_memo.value[k];
  return exp_kept(k, E, bits);
}

// The soil layer's call with a layout (storage_solver_layer.inc), in pairs
// of doubles for any x86-64 processor and, where the processor has them,
// in groups of four in the wider registers: seven functions' values then
// fit two registers each in place of four. The wider form is chosen once,
// when the program starts; both give the same bits.
namespace layer_pairs {
using namespace lanes::wide::layer2;
#include "model/storage_solver_layer.inc"
}  // namespace layer_pairs

#if QX_LANES_X86
#define QX_LAYER_QUADS 1
// The form's functions are compiled for AVX2.
QX_LANES_AVX2_BEGIN
namespace layer_quads {
using namespace lanes::wide::layer4;
#include "model/storage_solver_layer.inc"
}  // namespace layer_quads
QX_LANES_AVX2_END
#endif

// Whether the processor has the form in groups of four, and whether the
// soil layers' calls take it: chosen when the program starts.
#ifdef QX_LAYER_QUADS
const bool g_quads_supported = lanes::layer4_available();
#else
const bool g_quads_supported = false;
#endif
bool g_layer_quads = g_quads_supported;

// The call's own form for a call of layout_direct, the form with REST for
// any other, in pairs.
[[gnu::noinline]] int32_t route_layer_pairs(const StorageStep& step, const StorageTerms& terms, double& S,
                                           double& S_end, StorageResults& results) {
  if (!layout_direct(terms)) return layer_pairs::route_with_layout<kLayerFunctions, true>(step, terms, S, S_end, results);
  return layer_pairs::route_own<kLayerFunctions>(step, terms, S, S_end, results);
}

// The soil layer's call with a layout in the form the processor takes.
[[gnu::always_inline]] inline int32_t route_layer_taken(const StorageStep& step, const StorageTerms& terms, double& S,
                                                        double& S_end, StorageResults& results) {
#ifdef QX_LAYER_QUADS
  if (g_layer_quads) {
    if (!layout_direct(terms))
      return layer_quads::route_with_layout<kLayerFunctions, true>(step, terms, S, S_end, results);
    return layer_quads::route_own<kLayerFunctions>(step, terms, S, S_end, results);
  }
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

// The routine of STORAGE_ROUTE_LAYOUT_DIRECT in the run's form.
StorageRouteFn layer_direct_route() {
  if (g_solver.SPEIOUT) return route_checked;
#ifdef QX_LAYER_QUADS
  if (g_layer_quads) return layer_quads::route_own<kLayerFunctions, true>;
#endif
  return layer_pairs::route_own<kLayerFunctions, true>;
}
}  // namespace

StorageRouteFn storage_detail::g_layer_direct = layer_direct_route();

void storage_detail::layer_direct_choose() { g_layer_direct = layer_direct_route(); }

[[gnu::flatten]] int32_t STORAGE_ROUTE_LAYOUT(const StorageStep& step, const StorageTerms& terms, double& S,
                                              double& S_end, StorageResults& results) {
  // (Every way through the call sets the count of its sub-steps.)
  if (g_solver.SPEIOUT) return route_checked(step, terms, S, S_end, results);
  return route_layer_taken(step, terms, S, S_end, results);
}

bool storage_layer_width_available(int32_t width) { return width == 2 || (width == 4 && g_quads_supported); }

void storage_layer_width_use(int32_t width) {
  g_layer_quads = g_quads_supported && width != 2;
  layer_direct_choose();
}

int32_t storage_route_layer_width(int32_t width, const StorageStep& step, const StorageTerms& terms, double& S,
                                  double& S_end, StorageResults& results) {
  if (!storage_layer_width_available(width)) return -1;
  g_solver.substeps = 0;
#ifdef QX_LAYER_QUADS
  if (width == 4) {
    if (!layout_direct(terms))
      return layer_quads::route_with_layout<kLayerFunctions, true>(step, terms, S, S_end, results);
    return layer_quads::route_own<kLayerFunctions>(step, terms, S, S_end, results);
  }
#endif
  return route_layer_pairs(step, terms, S, S_end, results);
}

}  // namespace qx
