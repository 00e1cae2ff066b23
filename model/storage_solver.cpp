#include "model/storage_solver.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "core/calibration_file.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "model/run_error.h"
#include "network/kind_traits.h"
#include "model/storage_puls.h"
#include "model/storage_route_line.h"
#include "model/storage_solver_internal.h"

namespace qx {

StorageSolverState storage_detail::g_solver;

namespace {

using storage_detail::g_solver;
using storage_detail::kEmpty;
using storage_detail::kEps;
using storage_detail::kFar;
using storage_detail::kLayerFunctions;
using storage_detail::kMaxExponent;
using storage_detail::kMaxHalvings;
using storage_detail::kMinWidth;

// --- test table -----------------------------------------------------------

// The test table's output lies off the path of a call: its routines are
// not laid out within the call's code.
[[gnu::noinline]] bool test_table_open_unit(const StorageSolverState& st) {
  if (unit_is_connected(STORAGE_TEST_UNIT)) return true;
  const std::string name = st.test_table.empty() ? std::string("TSTSPEI.TMP") : st.test_table;
  if (unit_of_file(name)) return false;
  return FILE_OPEN_TEXT(STORAGE_TEST_UNIT, name, 3) == FILE_RC_OK;
}

bool test_table_open(const StorageSolverState& st) { return st.SPEIOUT && test_table_open_unit(st); }

void test_line(std::string_view text) { unit_write_line(STORAGE_TEST_UNIT, text); }

[[gnu::cold, gnu::noinline]] void test_header(std::string_view AKTDATUM, int32_t kind, std::string_view KENSYS) {
  std::string out;
  ListWriter(out).item("Datum ").item(AKTDATUM).item(kind).item(KENSYS);
  test_line(out);
}

[[gnu::cold, gnu::noinline]] void test_bounds(std::span<const double> BELA, int32_t NB, int32_t NFUN,
                                              const StorageSolverState& st) {
  test_line(" Bela(izr) fungun(ifun) randun");
  std::string out;
  ListWriter w(out);
  for (int32_t k = 0; k < NB; ++k) w.item(BELA[static_cast<size_t>(k)]);
  for (int32_t i = 0; i < NFUN; ++i) w.item(st.FUNGUN[static_cast<size_t>(i)]);
  w.item(st.RANDUN);
  test_line(out);
}

[[gnu::cold, gnu::noinline]] void test_rates(std::string_view head, int32_t NFUN, const StorageSolverState& st) {
  test_line(head);
  test_line(" ifun; Prozindt(ifun)");
  for (int32_t i = 0; i < NFUN; ++i) {
    std::string out;
    put_I(out, i + 1, 4);
    put_X(out, 2);
    put_F(out, st.PROZINDT[static_cast<size_t>(i)], 15, 5);
    test_line(out);
  }
}

[[gnu::cold, gnu::noinline]] void test_normal(int32_t NFUN, std::span<const int32_t> VORZFUN, double tau, double S,
                                              const StorageSolverState& st) {
  test_line(" normale Berechnung");
  test_line(" ifun; vorz; Prozindt; fungun; makfun; randun; C1, C2, dt, S0");
  for (int32_t i = 0; i < NFUN; ++i) {
    const size_t k = static_cast<size_t>(i);
    std::string out;
    put_X(out, 1);
    put_I(out, i + 1, 4);
    put_X(out, 1);
    put_I(out, VORZFUN[k], 4);
    for (double v : {st.PROZINDT[k], st.FUNGUN[k], st.MAKFUN[k], st.RANDUN, st.C1, st.C2, tau, S}) {
      put_X(out, 2);
      put_F(out, v, 35, 15);
    }
    test_line(out);
  }
}

// --- helpers of a call --------------------------------------------------------

double memo_exp(double e) {
  StorageSolverState& st = g_solver;
  if (e != st.exp_arg) {
    st.exp_arg = e;
    st.exp_value = std::exp(e);
  }
  return st.exp_value;
}

double nudge(double bound, double first_offset, double direction) {
  double offset = first_offset;
  double s = bound + direction * offset;
  // The offset grows until the nudged value leaves the bound; a bound so
  // large that no finite offset moves it stays where it is.
  while (std::fabs(s - bound) <= kEps && std::isfinite(offset * 10.0)) {
    offset *= 10.0;
    s = bound + direction * offset;
  }
  g_solver.nudge_offset = offset;
  return s;
}

}  // namespace

// The explicit evaluation: every function at volume S over the whole step,
// without sign.
void storage_detail::explicit_volumes(StorageSolverState& st, double S, int32_t dt, int32_t NB, int32_t NFUN,
                                        std::span<const int32_t> ANZSTZ, const StorageTables& t,
                                        std::span<const double> BELA, std::span<const double> BELAX) {
  for (int32_t i = 0; i < NFUN; ++i) {
    const size_t k = static_cast<size_t>(i), b = static_cast<size_t>(NB + i);
    const size_t n = static_cast<size_t>(ANZSTZ[k]);
    std::span<const double> axis(t.X[k], n);
    if (BELAX[b] != 1.0) {
      for (size_t j = 0; j < n; ++j) st.MYXWERT[j] = t.X[k][j] * BELAX[b];
      axis = std::span<const double>(st.MYXWERT.data(), n);
    }
    st.VOLFUN[k] = TAB_INTERPOL_R8(ANZSTZ[k], {t.Y[k], n}, axis, S) * BELA[b] * dt;
  }
}

namespace {

using storage_detail::explicit_volumes;

// The counts in range and the views long enough for them; every test is
// made and one answer taken (a negative count, made unsigned, is out of
// range; the sizes are then compared with numbers far too large, which
// answers no as well).
bool counts_fit(int32_t NB, int32_t NFUN, std::span<const int32_t> VORZZREI, std::span<const int32_t> ANZSTZ,
                std::span<const int32_t> VORZFUN, std::span<const double> BELA, std::span<const double> BELAX,
                std::span<double> PROZMIT) {
  const size_t nb = static_cast<uint32_t>(NB), nf = static_cast<uint32_t>(NFUN);
  return (nb <= static_cast<size_t>(STORAGE_MAXLOADS)) & (nf <= static_cast<size_t>(STORAGE_MAXFUN)) &
         (VORZZREI.size() >= nb) & (ANZSTZ.size() >= nf) & (VORZFUN.size() >= nf) & (PROZMIT.size() >= nf) &
         (BELA.size() >= nb + nf) & (BELAX.size() >= nb + nf);
}

}  // namespace

StorageSolverState& storage_solver_state() { return g_solver; }

void storage_solver_reset() {
  g_solver = StorageSolverState{};
  storage_detail::layer_direct_choose();
}

void storage_solver_set_test_output(bool on, std::string_view file_name) {
  g_solver.SPEIOUT = on;
  g_solver.test_table = std::string(file_name);
  storage_detail::layer_direct_choose();
}

void NLESOLVER_READMAXLOOPS(std::string_view calibration_file) {
  g_solver.NLESolverMaxLoops = NLESOLVER_MAXLOOPS_DEFAULT;
  if (!calibration_open(calibration_file)) return;
  int32_t v = 0;
  if (calibration_get("CALC", "NLESolverMaxLoops", v) && v > 0) {
    g_solver.NLESolverMaxLoops = v;
    LOG_WRITE(calibration_log_text("Calibration - Parameter for calculation NLESolverMaxLoops was set to:", v));
  }
  calibration_close();
}

double STORAGE_VOLUME_AT(double tau, double C1, double C2, double S0) {
  StorageSolverState& st = g_solver;
  if (st.vol_valid && tau == st.vol_tau && C1 == st.vol_C1 && C2 == st.vol_C2 && S0 == st.vol_S0) return st.vol_value;
  double e = -C2 * tau;
  if (e > kMaxExponent) e = kMaxExponent;
  const double x = memo_exp(e);
  const double v = C1 / C2 * (1.0 - x) + S0 * x;
  st.vol_tau = tau;
  st.vol_C1 = C1;
  st.vol_C2 = C2;
  st.vol_S0 = S0;
  st.vol_value = v;
  st.vol_valid = true;
  return v;
}

namespace {

// The side of S0 on which the closed-form volume a step back lies, where
// the rounding of that volume cannot change it: +1 above S0, -1 below, 0
// where it can (then the volume itself must be formed). The volume is
// q (1 − x) + S0 x with q = C1/C2 and x = exp(e), e = C2·dt (at most 200),
// that is S0 + (S0 − q)(x − 1): its side is the sign of (S0 − q)·e. Its
// three roundings and that of x move it by at most 4u (|q| |1 − x| + |S0| x)
// (u = 2^-53), and for |e| ≥ 2^-20 |x − 1| is at least |e| / (1 + |e|) less
// a part in 2^30; the side is taken as sure where |S0 − q| |e| exceeds
// 16u (|q| |e| + |S0| (1 + |e|)), four times what the roundings can reach.
int32_t side_a_step_back(double C1, double C2, double S0, double step) {
  double e = C2 * step;
  if (e > kMaxExponent) e = kMaxExponent;
  const double q = C1 / C2;
  const double ae = std::fabs(e);
  if (!(ae >= 0x1p-20) || !std::isfinite(q) || !std::isfinite(S0)) return 0;
  const double gap = std::fabs(S0 - q) * ae;
  const double reach = 0x1p-49 * (std::fabs(q) * ae + std::fabs(S0) * (1.0 + ae));
  if (!(gap > reach)) return 0;
  return (S0 > q) == (e > 0.0) ? 1 : -1;
}

// Whether STORAGE_BOUNDTIME(C1, C2, B, S0, dt) surely answers dt without a
// failure, so that its probes need not be formed; false where it may not
// (it is then to be asked). Two paths answer dt:
// - the path comes from B's side (the volume a step back lies on it) and
//   goes on away from B (the volume a step ahead does not): both sides
//   taken where side_a_step_back is sure of them (a step ahead is a step
//   back with the step negated, the same exponent to the bit);
// - the path does not come from B's side and settles (C2 > 0): every
//   volume of the step is then q (1 − x) + S0 x with x = exp(−C2 t) in
//   (0, 1], between S0 and q = C1/C2, and its three roundings move it by
//   less than 2^-50 (|q| + |S0|) (four times 3u); where B lies beyond
//   both S0 and q by more than that, neither the volume at the step's end
//   nor the one the search tests next (at 0 or at dt) passes B, and the
//   answer is dt.
// A bound within 1e-15 of S0 answers 1, never dt.
}  // namespace

bool storage_detail::boundtime_surely_step(double C1, double C2, double B, double S0, int32_t dt) {
  const double D = B - S0;
  if (!(std::fabs(D) >= kEps)) return false;
  const double step = dt;
  const int32_t back = side_a_step_back(C1, C2, S0, step);
  if (back == 0) return false;
  const bool from_b_side = (D > 0.0 && back > 0) || (D < 0.0 && back < 0);
  if (from_b_side) {
    const int32_t ahead = side_a_step_back(C1, C2, S0, -step);
    return ahead != 0 && !((D > 0.0 && ahead > 0) || (D < 0.0 && ahead < 0));
  }
  if (!(C2 > 0.0)) return false;
  const double q = C1 / C2;
  const double reach = 0x1p-50 * (std::fabs(q) + std::fabs(S0));
  if (!std::isfinite(reach)) return false;
  return D > 0.0 ? B - std::max(S0, q) > reach : std::min(S0, q) - B > reach;
}

namespace {
using storage_detail::boundtime_surely_step;
}  // namespace

double STORAGE_BOUNDTIME(double C1, double C2, double B, double S0, int32_t dt, int32_t& fail) {
  fail = 0;
  if (boundtime_surely_step(C1, C2, B, S0, dt)) return dt;
  const double D = B - S0;
  if (std::fabs(D) < kEps) return 1.0;
  const double tol = std::max(B / 1e6, STORAGE_EPS6);
  const auto on_b_side = [&](double s) { return (D > 0.0 && s > S0) || (D < 0.0 && s < S0); };
  const double step = dt;
  // Whether the path comes from B's side: the volume a step back, formed
  // only where its side of S0 is not sure without it.
  const int32_t back = side_a_step_back(C1, C2, S0, step);
  const bool from_b_side = back != 0 ? (D > 0.0 && back > 0) || (D < 0.0 && back < 0)
                                     : on_b_side(STORAGE_VOLUME_AT(-step, C1, C2, S0));
  if (from_b_side) {
    // The path comes from B's side: it moves away from B.
    if (on_b_side(STORAGE_VOLUME_AT(step, C1, C2, S0))) {
      fail = -1;
      return 0.0;
    }
    return step;
  }
  const double s_dt = STORAGE_VOLUME_AT(step, C1, C2, S0);
  if (std::fabs(s_dt - B) < tol) return step;
  const double sign = on_b_side(s_dt) ? 1.0 : 0.0;
  double t0 = 0.0, t1 = step * sign;
  if (t1 * C2 < 0.0) t1 = std::fabs(200.0 / C2) * sign;
  const double s1 = STORAGE_VOLUME_AT(t1, C1, C2, S0);
  if ((D > 0.0 && s1 <= B) || (D < 0.0 && s1 >= B)) return step;
  double t = t0;
  for (int32_t k = 0; k < kMaxHalvings; ++k) {
    t = (t0 + t1) / 2.0;
    const double s = STORAGE_VOLUME_AT(t, C1, C2, S0);
    if (std::fabs(s - B) < tol || std::fabs(t1 - t0) <= kMinWidth) break;
    if (D > 0.0) {
      if (s < B) t0 = t;
      else if (s > B) t1 = t;
    } else {
      if (s > B) t0 = t;
      else if (s < B) t1 = t;
    }
  }
  return t;
}

namespace {

// The logarithmic form. With TURN, a time below 0 (the path moves away
// from B) is known without the logarithm and given as −1: the quotient q
// is above 0 here, its logarithm has the sign of q − 1 (it is 0 only at
// q = 1, where the form falls back), and the time −g/C2 the sign of −g·C2.
template <bool TURN>
double boundtime_log(int32_t dt, double C1, double C2, double B, double S0, int32_t& fail) {
  fail = 0;
  const float c = static_cast<float>(C1 / C2);
  const float a = static_cast<float>(S0) - c;
  const float b = static_cast<float>(B) - c;
  if (std::fabs(a) < kEps || b / a <= 0.0f) return STORAGE_BOUNDTIME(C1, C2, B, S0, dt, fail);
  const float q = b / a;
  const double inverse = 1.0 / C2;
  if constexpr (TURN) {
    if (q > 0.0f && q != 1.0f && std::fabs(inverse) > 0.0 && (inverse > 0.0) == (q > 1.0f)) return -1.0;
  }
  const float g = std::log(q);
  if (std::fabs(g) < kEps) return STORAGE_BOUNDTIME(C1, C2, B, S0, dt, fail);
  return -inverse * g;
}

}  // namespace

double STORAGE_BOUNDTIME_LOG(int32_t dt, double C1, double C2, double B, double S0, int32_t& fail) {
  return boundtime_log<false>(dt, C1, C2, B, S0, fail);
}

bool STORAGE_DIRCHANGE(int32_t direction, int32_t previous, int32_t& changes, double boundary, double& jump_volume) {
  if (direction != previous) ++changes;
  if (changes > 2) return true;
  jump_volume = boundary;
  return false;
}

double STORAGE_NUDGE_DOWN(double bound, double first_offset) { return nudge(bound, first_offset, -1.0); }
double STORAGE_NUDGE_UP(double bound, double first_offset) { return nudge(bound, first_offset, 1.0); }

void STORAGE_BALANCE_FIX(double S0, double S_end, double load_volume, int32_t NFUN, std::span<double> VOLFUN) {
  const size_t nf = std::min(static_cast<size_t>(std::clamp(NFUN, 0, STORAGE_MAXFUN)), VOLFUN.size());
  double sum = 0.0, abs_sum = 0.0;
  for (size_t i = 0; i < nf; ++i) {
    sum += VOLFUN[i];
    abs_sum += std::fabs(VOLFUN[i]);
  }
  const double err = (S0 - S_end) + load_volume + sum;
  if (abs_sum > kEps) {
    for (size_t i = 0; i < nf; ++i) VOLFUN[i] -= std::fabs(VOLFUN[i] / abs_sum) * err;
  }
}

int32_t FUN_HASJUMP(int32_t NFUN, std::span<const int32_t> ANZSTZ, const StorageTables& t) {
  const int32_t nf = std::min<int32_t>(std::clamp(NFUN, 0, STORAGE_MAXFUN), static_cast<int32_t>(ANZSTZ.size()));
  for (int32_t i = 0; i < nf; ++i) {
    const size_t k = static_cast<size_t>(i);
    const int32_t n = std::min({ANZSTZ[k], t.size[k], STORAGE_MAXPOINTS});
    for (int32_t j = 1; j < n; ++j) {
      if (std::fabs(t.X[k][j] - t.X[k][j - 1]) < STORAGE_EPS6) return -1;
    }
  }
  return 0;
}

namespace {

// The direct index of a layout's entries: the fewest cells (a power of two
// from 16 to 4096) that hold at most two points each, the cell of every
// point found as a call finds the cell of a volume.
void storage_layout_index(StorageLayout& layout) {
  const std::vector<double>& points = layout.points;
  const size_t K = points.size();
  if (K < 2 || K > 250 || !(points[K - 1] > points[0])) return;
  const double width = points[K - 1] - points[0];
  for (size_t G = 16; G <= 4096; G *= 2) {
    layout.cell_origin = points[0];
    layout.cell_scale = static_cast<double>(G) / width;
    layout.cell_top = static_cast<double>(G - 1);
    if (!std::isfinite(layout.cell_scale)) break;
    std::vector<uint8_t> in_cell(G, 0);
    bool fits = true;
    for (const double p : points) fits &= ++in_cell[storage_layout_cell(layout, p)] <= 2;
    if (!fits) continue;
    layout.cells.assign(G, 0);
    uint8_t below = 0;
    for (size_t c = 0; c < G; ++c) {
      layout.cells[c] = below;
      below = static_cast<uint8_t>(below + in_cell[c]);
    }
    layout.cell_points = points;
    layout.cell_points.push_back(std::numeric_limits<double>::quiet_NaN());
    layout.cell_points.push_back(std::numeric_limits<double>::quiet_NaN());
    return;
  }
  layout.cell_origin = layout.cell_scale = layout.cell_top = 0.0;
}

}  // namespace

bool storage_layout_make(StorageLayout& layout, int32_t NFUN, std::span<const int32_t> ANZSTZ,
                         const StorageTables& tables) {
  layout = StorageLayout{};
  if (NFUN < 1 || NFUN > StorageLayout::kMaxFunctions || ANZSTZ.size() < static_cast<size_t>(NFUN)) return false;
  const size_t nf = static_cast<size_t>(NFUN);
  std::vector<double> points;
  size_t total = 0;
  for (size_t i = 0; i < nf; ++i) total += static_cast<size_t>(std::clamp(ANZSTZ[i], 0, STORAGE_MAXPOINTS));
  points.reserve(total);
  for (size_t i = 0; i < nf; ++i) {
    const int32_t n = ANZSTZ[i];
    if (n < 2 || n > 255 || !tables.usable(static_cast<int32_t>(i) + 1, n) || tables.X[i] == nullptr ||
        tables.M[i] == nullptr)
      return false;
    for (int32_t j = 0; j < n; ++j) {
      const double x = tables.X[i][j];
      // Ascending and without NaN: the interval is then fixed by the points
      // at or below the volume.
      if (!std::isfinite(x) || (j > 0 && !(x >= tables.X[i][j - 1]))) return false;
      points.push_back(x);
    }
  }
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  points.shrink_to_fit();
  const size_t K = points.size();
  std::vector<std::array<uint8_t, 8>> entries(K + 2);
  // Each function's points at or below every volume of the entry, counted
  // on from the entry before.
  std::array<int32_t, StorageLayout::kMaxFunctions> below{};
  for (size_t k = 0; k <= K; ++k) {
    std::array<uint8_t, 8>& e = entries[k];
    for (size_t i = 0; i < nf; ++i) {
      const int32_t n = ANZSTZ[i];
      if (k > 0) {
        while (below[i] < n && tables.X[i][below[i]] <= points[k - 1]) ++below[i];
      }
      int32_t lam = below[i] < n ? below[i] + 1 : n;
      if (below[i] == 0) {
        lam = 2;
        e[7] = 1;
      }
      e[i] = static_cast<uint8_t>(lam);
    }
  }
  for (size_t i = 0; i < nf; ++i) entries[K + 1][i] = 2;
  layout.nfun = NFUN;
  for (size_t i = 0; i < nf; ++i) layout.counts[i] = ANZSTZ[i];
  layout.points = std::move(points);
  layout.entries = std::move(entries);
  storage_layout_index(layout);
  return true;
}

static_assert(sizeof(StorageLayout::Segments) == 3 * 64, "an entry's values fill three cache lines");

bool storage_layout_add_values(StorageLayout& layout, const StorageTables& tables) {
  layout.values.clear();
  const size_t nf = static_cast<size_t>(layout.nfun);
  if (nf < 1 || layout.entries.size() != layout.points.size() + 2) return false;
  for (size_t i = 0; i < nf; ++i) {
    if (tables.X[i] == nullptr || tables.Y[i] == nullptr || tables.M[i] == nullptr ||
        tables.size[i] < layout.counts[i])
      return false;
  }
  layout.values.resize(layout.entries.size());
  for (size_t k = 0; k < layout.entries.size(); ++k) {
    const std::array<uint8_t, 8>& e = layout.entries[k];
    StorageLayout::Segments& v = layout.values[k];
    // The common interval as a call forms it: the largest lower and the
    // smallest upper point, two functions at a time, the last of an odd
    // count paired with itself.
    double lower2[2] = {0.0, 0.0}, upper2[2] = {0.0, 0.0};
    for (size_t i = 0; i < nf; i += 2) {
      const size_t j = i + 1 < nf ? i + 1 : i;
      const double lo[2] = {tables.X[i][e[i] - 2], tables.X[j][e[j] - 2]};
      const double hi[2] = {tables.X[i][e[i] - 1], tables.X[j][e[j] - 1]};
      for (size_t q = 0; q < 2; ++q) {
        if (i == 0) {
          lower2[q] = lo[q];
          upper2[q] = hi[q];
        } else {
          lower2[q] = lower2[q] < lo[q] ? lo[q] : lower2[q];
          upper2[q] = hi[q] < upper2[q] ? hi[q] : upper2[q];
        }
      }
    }
    double upper = std::min(kFar, std::min(upper2[0], upper2[1]));
    const double lower = std::max(-kFar, std::max(lower2[0], lower2[1]));
    if (upper - lower < kMinWidth) upper = lower + kMinWidth;
    v.lower = lower;
    v.upper = upper;
    v.below = e[7];
    for (size_t i = 0; i < nf; ++i) {
      v.offset[i] = lower - tables.X[i][e[i] - 2];
      v.slope[i] = tables.M[i][e[i] - 1];
      v.base[i] = tables.Y[i][e[i] - 2];
    }
  }
  return true;
}

// --- phases of a call -------------------------------------------------------------

namespace {

using storage_detail::layer_sum;
using storage_detail::layout_form_fits;

// The phases are written once for any shape of storage and compiled also
// for the shapes a run calls most, with the function count NF fixed (0:
// the count of the call) and, with UNIT, every volume axis at scale 1, so
// that the loops of a soil layer (seven functions) or of a single storage
// are laid out in full and the products with the axis scale fall away.
// The arithmetic and its order are the same in every form.
template <int NF>
size_t fun_count(const StorageTerms& terms) {
  if constexpr (NF > 0) {
    return static_cast<size_t>(NF);
  } else {
    return static_cast<size_t>(terms.NFUN);
  }
}

template <int NF, bool UNIT>
void intervals_of(const StorageTerms& terms, double S, int32_t& limit_flag) {
  StorageSolverState& st = g_solver;
  const StorageTables& t = *terms.tables;
  const size_t nf = fun_count<NF>(terms), nb = static_cast<size_t>(terms.NB);
  // The common interval is formed in registers: the tables could, for all
  // the compiler knows, lie in the solver state, which would keep both
  // bounds in memory from function to function.
  double upper = kFar, lower = -kFar;
  for (size_t i = 0; i < nf; ++i) {
    const int32_t n = terms.ANZSTZ[i];
    const double bx = UNIT ? 1.0 : terms.BELAX[nb + i], b = terms.BELA[nb + i];
    const double* X = t.X[i];
    if (n == 1) {
      // One point: a constant over the whole axis.
      st.LAM[i] = 1;
      st.GRENUN[i] = -kFar;
      st.GRENOB[i] = kFar;
      st.MAKFUN[i] = 0.0;
    } else {
      int32_t lam = 2;
      if (S > kEmpty) {
        lam = 1;
        if (S < X[n - 1] * bx) {
          // The last point lies above S: the search stops there at the
          // latest and needs no test of the count.
          while (!(S < X[lam - 1] * bx)) ++lam;
        } else {
          while (lam <= n && !(S < X[lam - 1] * bx)) ++lam;
        }
        if (lam > n) lam = n;  // beyond the table: the last segment
        if (lam == 1) {        // below its first point: the first segment
          lam = 2;
          limit_flag = -1;
        }
      }
      st.LAM[i] = lam;
      st.GRENUN[i] = X[lam - 2] * bx;
      st.GRENOB[i] = X[lam - 1] * bx;
      st.MAKFUN[i] = b / bx * t.M[i][lam - 1];
    }
    upper = std::min(upper, st.GRENOB[i]);
    lower = std::max(lower, st.GRENUN[i]);
  }
  if (upper - lower < kMinWidth) upper = lower + kMinWidth;
  st.RANDOB = upper;
  st.RANDUN = lower;
}

template <int NF>
void line_of(const StorageTerms& terms, bool slope_square_test, double L0) {
  StorageSolverState& st = g_solver;
  const StorageTables& t = *terms.tables;
  const size_t nf = fun_count<NF>(terms), nb = static_cast<size_t>(terms.NB);
  double C1 = L0, C2 = 0.0;
  for (size_t i = 0; i < nf; ++i) {
    const double b = terms.BELA[nb + i];
    const double base = terms.ANZSTZ[i] == 1 ? t.Y[i][0] * b : t.Y[i][st.LAM[i] - 2] * b;
    st.FUNGUN[i] = terms.ANZSTZ[i] == 1 ? base : base + (st.RANDUN - st.GRENUN[i]) * st.MAKFUN[i];
    C1 += terms.VORZFUN[i] * (st.FUNGUN[i] - st.MAKFUN[i] * st.RANDUN);
    C2 -= terms.VORZFUN[i] * st.MAKFUN[i];
  }
  if (std::fabs(C1) < kEps) C1 = 0.0;
  if (std::fabs(C2) <= kEps) C2 = 0.0;
  if (slope_square_test && C2 * C2 <= kEps) C2 = 0.0;
  st.C1 = C1;
  st.C2 = C2;
}

}  // namespace

void storage_intervals(const StorageTerms& terms, double S, int32_t& limit_flag) {
  intervals_of<0, false>(terms, S, limit_flag);
}

void storage_line(const StorageTerms& terms, bool slope_square_test, double L0) {
  line_of<0>(terms, slope_square_test, L0);
}

namespace {

// The running values of one call, shared by its phases.
struct Route {
  const StorageStep& step;
  const StorageTerms& terms;
  StorageResults& out;
  // The volumes and the limit flag are the call's own until it returns, so
  // that they stay in registers: the caller's could, for all the compiler
  // knows, be any of the tables or arrays the call reads and writes.
  double S;       // running volume
  double S_end;   // end volume of the sub-step
  int32_t limit_flag;  // the results' limit flag
  StorageSolverState& st = g_solver;
  size_t nf = 0;
  int32_t L = 0;      // bound of the reversals (and of the sub-steps with M)
  int32_t M = 0;      // sub-steps allowed per reversal bound
  bool jump = false;  // a reservoir whose tables have a vertical step
  bool test = false;  // the test table is written
  double S0 = 0.0;    // start volume
  double L0 = 0.0;    // [volume/s] net load rate
  double V_L = 0.0;   // the step's load volume
  double T = 0.0;     // [s] elapsed time of the step
  bool ended_empty = false;
  double jump_volume = 0.0;
  int32_t previous = 1, changes = 0;  // the jump test's directions (JumpHooks)
  int32_t overflow_rc = 0;  // the result after an overflow

  // The function count of the call, fixed at compile time where NF > 0.
  template <int NF>
  size_t count() const {
    if constexpr (NF > 0) {
      return static_cast<size_t>(NF);
    } else {
      return nf;
    }
  }
};

// How the integration ends: the balance, the explicit evaluation after a
// limit, the share-out at a vertical step, or an overflow.
enum class End { Balance, Explicit, Jump, Overflow };

// The start: every function usable, the load rate and volume. False when a
// function cannot be read.
template <int NF>
bool route_start(Route& r) {
  const StorageTerms& terms = r.terms;
  const StorageTables& t = *terms.tables;
  for (size_t i = 0; i < r.count<NF>(); ++i) {
    r.st.VOLFUN[i] = 0.0;
    if (!t.usable(static_cast<int32_t>(i) + 1, terms.ANZSTZ[i]) || t.M[i] == nullptr) return false;
  }
  if (terms.load_flag) {
    for (int32_t k = 0; k < terms.NB; ++k)
      r.L0 += terms.VORZZREI[static_cast<size_t>(k)] * terms.BELA[static_cast<size_t>(k)];
  }
  r.V_L = r.step.dt * r.L0;
  return true;
}

// The solver's hooks in the search for a sub-step's bound: the direction
// a found time came from is kept, and a reservoir whose table has a
// vertical step asks at every turn and at every bound whether the storage
// jumps (then the call ends there).
struct JumpHooks {
  Route& r;
  void sides(int32_t direction) { r.previous = direction; }
  StorageSubstepTurn turned(int32_t direction, double B) {
    if (!r.jump) return StorageSubstepTurn::plain;
    return STORAGE_DIRCHANGE(direction, r.previous, r.changes, B, r.jump_volume) ? StorageSubstepTurn::jumped
                                                                                 : StorageSubstepTurn::retry;
  }
  bool arrived(int32_t direction, double B) {
    return r.jump && STORAGE_DIRCHANGE(direction, r.previous, r.changes, B, r.jump_volume);
  }
};

}  // namespace

void storage_detail::report_overflow(std::string_view KENSYS, int32_t code) {
  SIM_ERRCODE() = code;
  MSG_ERROR(MSG_SEVERE, KENSYS, "    ", code);
}

namespace {

using storage_detail::report_overflow;

// The call's storage for the sub-step engine: the functions' tables of the
// terms, the working arrays of the solver state, the test table and the
// jump test of a reservoir.
template <int NF, bool UNIT>
struct RouteSubsteps {
  Route& r;

  // The interval of every function at S and the line within it.
  [[gnu::always_inline]] void form_line(StorageSubstepRun& run) {
    StorageSolverState& st = r.st;
    intervals_of<NF, UNIT>(r.terms, run.S, r.limit_flag);
    line_of<NF>(r.terms, r.step.slope_square_test, r.L0);
    if (r.test) test_bounds(r.terms.BELA, r.terms.NB, r.terms.NFUN, st);
    run.RANDUN = st.RANDUN;
    run.RANDOB = st.RANDOB;
    run.C1 = st.C1;
    run.C2 = st.C2;
  }
  [[gnu::always_inline]] void add_constant(double tau, bool steady) {
    StorageSolverState& st = r.st;
    const std::span<const int32_t> VORZFUN = r.terms.VORZFUN;
    for (size_t i = 0; i < r.count<NF>(); ++i) {
      st.PROZINDT[i] = VORZFUN[i] * st.FUNGUN[i];
      st.VOLFUN[i] += tau * st.PROZINDT[i];
    }
    if (r.test)
      test_rates(steady ? " C1 = 0 (ZU = AB) und C2 = 0" : " C1 <> 0 (Belastung vorhanden) und C2 = 0", r.terms.NFUN,
                 st);
  }
  // The direction of a constant-rate sub-step, and the jump test on it.
  [[gnu::always_inline]] bool constant_turned(int32_t previous, int32_t direction, double B) {
    r.previous = previous;
    return r.jump && STORAGE_DIRCHANGE(direction, r.previous, r.changes, B, r.jump_volume);
  }
  [[gnu::always_inline]] StorageRouteLine line(const StorageSubstepRun& run) {
    return StorageRouteLine{.C1 = run.C1, .C2 = run.C2, .q = run.C1 / run.C2, .inverse = 0.0};
  }
  // A soil layer's path often tries the wrong bound first (a layer that
  // drains starts upwards): there the turn needs no logarithm.
  [[gnu::always_inline]] double boundtime(const StorageRouteLine& l, const StorageSubstepRun& run, double b,
                                          int32_t& fail) {
    return boundtime_log<NF == kLayerFunctions>(r.step.dt, l.C1, l.C2, b, run.S, fail);
  }
  [[gnu::always_inline]] JumpHooks hooks() { return JumpHooks{r}; }
  [[gnu::always_inline]] void slope_dropped() { r.st.C2 = 0.0; }
  [[gnu::always_inline]] void exponential_end(StorageRouteLine& l, StorageSubstepRun& run, double tau, bool reached,
                                              double B) {
    storage_exponential_volumes(*this, l, run, tau, reached, B);
    if (r.test) test_normal(r.terms.NFUN, r.terms.VORZFUN, tau, run.S, r.st);
  }
  [[gnu::always_inline]] void left_interval() { r.limit_flag = -1; }
  [[gnu::always_inline]] void add_line(double shape, double tau) {
    StorageSolverState& st = r.st;
    const std::span<const int32_t> VORZFUN = r.terms.VORZFUN;
    for (size_t i = 0; i < r.count<NF>(); ++i) {
      st.PROZINDT[i] = VORZFUN[i] * (st.MAKFUN[i] * shape + st.FUNGUN[i]);
      st.VOLFUN[i] += st.PROZINDT[i] * tau;
    }
  }
  [[gnu::always_inline]] void no_line() {
    for (size_t i = 0; i < r.count<NF>(); ++i) r.st.PROZINDT[i] = 0.0;
  }
  [[gnu::always_inline]] bool overflows(double S) const {
    return S >= kind_traits(r.step.kind).overflow_capacity_factor * r.step.capacity;
  }
};

// The closed-form integration in sub-steps, each within one interval of
// every function; an overflow reported.
template <int NF, bool UNIT>
End integrate(Route& r) {
  RouteSubsteps<NF, UNIT> kind{r};
  StorageSubstepRun run{.S = r.S, .S_end = r.S_end};
  const StorageSubstepsEnd end = storage_substeps(kind, run, r.step.dt, r.L, r.M);
  r.st.substeps = run.substeps;
  r.S = run.S;
  r.S_end = run.S_end;
  r.T = run.T;
  switch (end) {
    case StorageSubstepsEnd::empty:
      // Empty under a net outflow: the step ends here.
      r.limit_flag = -1;
      r.ended_empty = true;
      return End::Balance;
    case StorageSubstepsEnd::limit:
      return End::Explicit;
    case StorageSubstepsEnd::jump:
      return End::Jump;
    case StorageSubstepsEnd::overflow: {
      const KindTraits& traits = kind_traits(r.step.kind);
      report_overflow(r.step.KENSYS, traits.overflow_error_code);
      r.overflow_rc = traits.overflow_result;
      return End::Overflow;
    }
    case StorageSubstepsEnd::step_end:
      break;
  }
  return End::Balance;
}

// The balance closed over the functions and the results of the call.
template <int NF>
void route_results(Route& r) {
  StorageSolverState& st = r.st;
  const StorageTerms& terms = r.terms;
  StorageResults& out = r.out;
  const int32_t dt = r.step.dt;
  const size_t nf = r.count<NF>();
  double V_F = 0.0;
  if constexpr (NF == kLayerFunctions) {
    // Seven functions: the balance and the rates as the form with a layout
    // forms them (the sums by layer_sum, the error shared as |v| (err/ΣA)
    // with the share formed once).
    double magnitude[kLayerFunctions];
    for (size_t i = 0; i < nf; ++i) magnitude[i] = std::fabs(st.VOLFUN[i]);
    const double sum = layer_sum(st.VOLFUN.data()), abs_sum = layer_sum(magnitude);
    const double err = (r.S0 - r.S_end) + r.V_L + sum;
    const bool fix = abs_sum > kEps;
    const double share = err / abs_sum;
    const double step_length = dt;
    for (size_t i = 0; i < nf; ++i) {
      if (fix) st.VOLFUN[i] -= std::fabs(st.VOLFUN[i]) * share;
      out.PROZMIT[i] = st.VOLFUN[i] / step_length;
      V_F += st.VOLFUN[i];
    }
  } else if constexpr (NF > 0) {
    // STORAGE_BALANCE_FIX over the call's functions, the count fixed, and
    // the rates: the functions two at a time, so that their divisions, each
    // rounded as alone, go in pairs.
    double sum = 0.0, abs_sum = 0.0;
    for (size_t i = 0; i < nf; ++i) {
      sum += st.VOLFUN[i];
      abs_sum += std::fabs(st.VOLFUN[i]);
    }
    const double err = (r.S0 - r.S_end) + r.V_L + sum;
    const bool fix = abs_sum > kEps;
    const double step_length = dt;
    size_t i = 0;
    for (; i + 1 < nf; i += 2) {
      lanes::share_out2(&st.VOLFUN[i], abs_sum, err, fix, step_length, &st.VOLFUN[i], &out.PROZMIT[i]);
      V_F += st.VOLFUN[i];
      V_F += st.VOLFUN[i + 1];
    }
    if (i < nf) {
      if (fix) st.VOLFUN[i] -= std::fabs(st.VOLFUN[i] / abs_sum) * err;
      out.PROZMIT[i] = st.VOLFUN[i] / step_length;
      V_F += st.VOLFUN[i];
    }
  } else {
    STORAGE_BALANCE_FIX(r.S0, r.S_end, r.V_L, terms.NFUN, std::span<double>(st.VOLFUN.data(), nf));
    for (size_t i = 0; i < nf; ++i) {
      out.PROZMIT[i] = st.VOLFUN[i] / dt;
      V_F += st.VOLFUN[i];
    }
  }
  double V_Lp = 0.0;
  if (terms.load_flag) {
    const double Tp = r.ended_empty ? r.T : static_cast<double>(dt);
    for (int32_t k = 0; k < terms.NB; ++k) {
      const double v = terms.BELA[static_cast<size_t>(k)] * Tp * terms.VORZZREI[static_cast<size_t>(k)];
      out.load_volume_sum += v;
      V_Lp += v;
    }
  }
  out.fun_volume_sum += V_F;
  r.S = r.S0;
  out.residual = r.S_end - (r.S0 + V_Lp + V_F);
}

// Whether the N scales are all 1.
template <int N>
bool unit_scales(const double* scale) {
  bool unit = true;
  for (int i = 0; i < N; ++i) unit &= scale[i] == 1.0;
  return unit;
}

// The call after its checks: the start, the integration or the explicit
// evaluation, the end of the integration and the results.
template <int NF, bool UNIT>
int32_t route_body(Route& r) {
  StorageSolverState& st = r.st;
  const StorageStep& step = r.step;
  const StorageTerms& terms = r.terms;
  const StorageTables& t = *terms.tables;
  double& S = r.S;
  if (!route_start<NF>(r)) return -1;

  const End end = step.explicit_flag ? End::Explicit : integrate<NF, UNIT>(r);
  if (end == End::Overflow) return r.overflow_rc;
  if (end == End::Explicit) {
    explicit_volumes(st, S, step.dt, terms.NB, terms.NFUN, terms.ANZSTZ, t, terms.BELA, terms.BELAX);
    r.V_L = step.dt * r.L0;
  } else if (end == End::Jump) {
    r.V_L = step.dt * r.L0;
    double sum = 0.0;
    for (size_t i = 0; i < r.nf; ++i) sum += st.VOLFUN[i];
    const double rest = std::max(0.0f, static_cast<float>(step.dt - r.T));
    const double DV = r.V_L + sum - (r.jump_volume - r.S0);
    STORAGE_JUMPSPLIT(r.jump_volume, DV, terms.NB, terms.NFUN, terms.VORZFUN, terms.ANZSTZ, t, terms.BELA,
                      terms.BELAX, step.dt, rest, std::span<double>(st.VOLFUN.data(), r.nf));
  }
  route_results<NF>(r);
  return 0;
}

// The call in the general form, after its checks: the phases inlined into
// it, as one routine would be, and apart from the form with a layout, whose
// calls then set up nothing of it.
[[gnu::flatten, gnu::noinline]] int32_t route_general(const StorageStep& step, const StorageTerms& terms, double& S,
                                                      double& S_end, StorageResults& results, bool test) {
  StorageSolverState& st = g_solver;
  const StorageTables& t = *terms.tables;
  Route r{step, terms, results, S, S_end, results.limit_flag};
  r.test = test;
  if (r.test) test_header(step.AKTDATUM, step.kind, step.KENSYS);

  r.L = step.substep_limit;
  r.jump = step.jump_test && FUN_HASJUMP(terms.NFUN, terms.ANZSTZ, t) != 0;
  if (step.pulse_mode && st.TAL_PULSMODE == 1) {
    STORAGE_PULS(step.KENSYS, step.kind, step.AKTDATUM, step.dt, step.capacity, S, terms.last_inflow,
                 terms.last_outflows, terms.load_flag, terms.NB, terms.VORZZREI, terms.NFUN, terms.ANZSTZ,
                 terms.VORZFUN, t, terms.BELA, terms.BELAX, S_end, results.PROZMIT);
    return 0;
  }
  r.M = std::max(1, st.NLESolverMaxLoops);
  r.S0 = S;
  r.nf = static_cast<size_t>(terms.NFUN);
  // Every volume axis at scale 1 (the soil layers' and most single
  // storages'): the forms without the scale; the form of seven functions
  // is a soil layer's, with its own arrangement of the balance
  // (route_results).
  const double* axis_scale = terms.BELAX.data() + terms.NB;
  int32_t rc = 0;
  if (r.nf == static_cast<size_t>(kLayerFunctions) && step.layer_form && unit_scales<kLayerFunctions>(axis_scale)) {
    rc = route_body<kLayerFunctions, true>(r);
  } else if (r.nf == 1 && unit_scales<1>(axis_scale)) {
    rc = route_body<1, true>(r);
  } else {
    rc = route_body<0, false>(r);
  }
  S = r.S;
  S_end = r.S_end;
  results.limit_flag = r.limit_flag;
  return rc;
}

}  // namespace

namespace {
// The checked call: the counts and views, the test table, then the form
// with a layout or the general form.
[[gnu::flatten, gnu::noinline]] int32_t route_checked_any(const StorageStep& step, const StorageTerms& terms,
                                                          double& S, double& S_end, StorageResults& results) {
  if (terms.tables == nullptr || !counts_fit(terms.NB, terms.NFUN, terms.VORZZREI, terms.ANZSTZ, terms.VORZFUN,
                                             terms.BELA, terms.BELAX, results.PROZMIT))
    return -1;
  const bool test = test_table_open(g_solver);
  if (layout_form_fits<kLayerFunctions>(step, terms, test))
    return storage_detail::route_layer(step, terms, S, S_end, results);
  return route_general(step, terms, S, S_end, results, test);
}
}  // namespace

int32_t STORAGE_ROUTE(const StorageStep& step, const StorageTerms& terms, double& S, double& S_end,
                      StorageResults& results) {
  StorageSolverState& st = g_solver;
  st.substeps = 0;
  // A soil layer's call with the test table off (then the table is not
  // open for it): the same checks, made without a call on the way, so that
  // the way to the form with a layout keeps no registers of its own. Every
  // other call takes the checked call, which makes them again; a call
  // without a layout goes there at once.
  if (terms.layout != nullptr && !st.SPEIOUT && terms.tables != nullptr &&
      counts_fit(terms.NB, terms.NFUN, terms.VORZZREI, terms.ANZSTZ, terms.VORZFUN, terms.BELA, terms.BELAX,
                 results.PROZMIT) &&
      layout_form_fits<kLayerFunctions>(step, terms, false))
    return storage_detail::route_layer(step, terms, S, S_end, results);
  return route_checked_any(step, terms, S, S_end, results);
}

bool storage_layout_form_fits(const StorageStep& step, const StorageTerms& terms, const StorageResults& results) {
  return terms.tables != nullptr &&
         counts_fit(terms.NB, terms.NFUN, terms.VORZZREI, terms.ANZSTZ, terms.VORZFUN, terms.BELA, terms.BELAX,
                    results.PROZMIT) &&
         layout_form_fits<kLayerFunctions>(step, terms, false);
}

bool storage_layout_direct_fits(const StorageStep& step, const StorageTerms& terms, const StorageResults& results) {
  return storage_layout_form_fits(step, terms, results) && storage_detail::layout_direct_given(terms) &&
         !results.sums;
}

}  // namespace qx
