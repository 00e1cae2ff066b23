// Rating tables of the hydrotopes' flow paths. The path is a compound
// section: a trapezoidal channel 1 m deep at the bottom (a rectangle of the
// hydrotope's diagonal without a channel), one level per upstream hydrotope
// at its height, widened by its diagonal, and a last level 5 m higher. The
// table holds, over the stored volume, the discharge relative to the top
// level's (divided by the root of the slope), the constant 1 and the
// water-surface area.
#include <cmath>
#include <new>
#include <string>

#include "core/edit_descriptor.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "elements/hydrotope/hydrotopes.h"
#include "elements/soil/land_use_values.h"
#include "elements/soil/soil_types.h"

namespace qx {

namespace {

// Diagonal [m] of a square of `ae` ha.
float diagonal(float ae) { return std::sqrt(ae * 100.0f * 100.0f) * 1.4142135f; }

// The upstream hydrotopes by ascending level (their IEFL is their slot).
std::array<const EFL_RECORD*, EFL_MAXUP> level_order(const EFL_RECORD& u) {
  std::array<const EFL_RECORD*, EFL_MAXUP> out{};
  const std::array<int32_t, EFL_MAXUP> ids = EFL_SORTUPSTREAM(u);
  for (size_t m = 0; m < ids.size(); ++m) out[m] = EFL_GET(ids[m]);
  return out;
}

// Sets the channel's bottom width b and top width t as calibrated fractions of the diagonal.
// Without a channel both are equal, which turns the trapezoid of HYA_TRAPEZTABLE into a rectangle
// with no special case there.
void widths(const EFL_RECORD& u, float& b, float& t) {
  const EflCalibration& c = hydrotope_state().cal;
  const float l = diagonal(u.AE);
  if (u.LCHANNEL) {
    b = c.EFL_FACTORCHANNELWIDTH * l;
    t = c.EFL_FACTORCHANNELMAXWIDTH * l;
  } else {
    b = t = l;
  }
}

// Prints the finished table together with the geometry it came from. It reads t, so
// EFL_CROSSSECTION has to call it before it moves the table into the record.
void stage_block(const EFL_RECORD& u, const EFL_CSTABLE& t, const EflGeometry& g) {
  const int32_t unit = EFL_TESTUNIT;
  EFL_TESTOUT(unit);
  if (!unit_is_connected(unit)) return;
  const EFLSET_RECORD* set = EFLSET_GET(u.IEFLSET);
  unit_write_line(unit, "#Stage-Discharge curves of HRUS within the HRU flow network");
  unit_write_line(unit, "Kensys: " + std::string(set ? set->KENSYS.full() : "    "));
  std::string line = "EFLID:  ";
  put_I(line, u.IEFL, 8);
  unit_write_line(unit, line);
  line = "Elev m:  ";
  put_F(line, u.ZBOTTOM, 10, 3);
  unit_write_line(unit, line);
  line = "Qmax:  ";
  put_F(line, t.QMAX, 10, 3);
  unit_write_line(unit, line);
  unit_write_line(unit, " i       H (m)    Ae (m2)      W (m)   Q (m3/s)");
  const double root = std::sqrt(static_cast<double>(u.SLOPE));
  for (int32_t i = 1; i <= t.NROW; ++i) {
    line.clear();
    put_I(line, i, 3);
    const size_t k = static_cast<size_t>(i - 1);
    // The table can have one row more than the geometry filled (the extension row of
    // EFL_CROSSSECTION). The size test keeps that row from reading past the arrays.
    const float ae = k < g.AECS.size() ? g.AECS[k] : 0.0f;
    const float w = k < g.WIDTHCS.size() ? g.WIDTHCS[k] : 0.0f;
    // Undoes the scaling of the table: with QMAX 2, slope 0.01 and a stored value of 2.5 the
    // discharge is 2 * 2.5 * 0.1 = 0.5 m3/s.
    const double q = t.QMAX * t.Y[k] * root;
    for (double v : {static_cast<double>(t.H[k]), static_cast<double>(ae), static_cast<double>(w), q}) {
      line += ' ';
      put_F(line, v, 10, 3);
    }
    unit_write_line(unit, line);
  }
  unit_write_line(unit, "");
}

}  // namespace

// Fills n rows at equal depth steps from 0 to hc with the Manning-Strickler discharge kst *
// r^(2/3) * sqrt(slope) * a. Each output array must hold n values. For hc 1, b 2, t 4 and n 5, row
// 3 has depth 0.5, area 2 * 0.5 + 0.5 * 0.5 = 1.25 and width 3. With n = 1 the single row lies at
// depth 0.
int32_t HYA_TRAPEZTABLE(float hc, float b, float t, float kst, float slope, int32_t n, float* h, float* q,
                        float* aecs, float* width, float* wetperimeter) {
  const double hcd = hc, bd = b, td = t;
  const double side = std::sqrt(std::pow((td - bd) * 0.5, 2) + hcd * hcd);
  const double root = std::sqrt(static_cast<double>(slope));
  for (int32_t i = 1; i <= n; ++i) {
    const double rel = n > 1 ? static_cast<double>(i - 1) / static_cast<double>(n - 1) : 0.0;
    const double depth = rel * hcd;
    const double p = bd + 2.0 * rel * side;
    // Widening of one bank at this depth; the two bank triangles together add depth * e to the
    // rectangle's area.
    const double e = rel * (td - bd) * 0.5;
    const double a = bd * depth + depth * e;
    // A bottom width of 0 gives a wetted perimeter of 0 in the first row; the radius is then set
    // to 0 instead of dividing 0 by 0.
    const double r = p > 0.0 ? a / p : 0.0;
    const size_t k = static_cast<size_t>(i - 1);
    h[k] = static_cast<float>(depth);
    q[k] = static_cast<float>(kst * std::pow(r, 2.0 / 3.0) * root * a);
    aecs[k] = static_cast<float>(a);
    width[k] = static_cast<float>(bd + 2.0 * e);
    wetperimeter[k] = static_cast<float>(p);
  }
  return n;
}

// Returns the number of rows filled: 10 without upstream hydrotopes, otherwise the channel's rows,
// one per upstream hydrotope and the top one. Two upstream hydrotopes give 8 + 2 + 1 = 11 rows,
// seven give 5 + 7 + 1 = 13.
int32_t EFL_CSGEOMETRY(const EFL_RECORD& u, EflGeometry& g) {
  g = EflGeometry{};
  const int32_t k = std::clamp(u.NUPSTREAM, 0, EFL_MAXUP);
  const auto order = level_order(u);
  const float l = diagonal(u.AE);
  float b = 0, t = 0;
  widths(u, b, t);
  const float kst = LNZ_GET(u.ILNZ);
  const int32_t n = k == 0 ? 10 : std::max(5, 10 - k);
  HYA_TRAPEZTABLE(1.0f, b, t, kst, u.SLOPE, n, g.H.data(), g.Q.data(), g.AECS.data(), g.WIDTHCS.data(),
                  g.WETPERIMETER.data());
  if (k == 0) return 10;
  const float root = std::sqrt(u.SLOPE);
  // Derives a row from the one below it, so rows must be built bottom-up and g.H[bi] must be set
  // before dh is taken.
  const auto level = [&](size_t bi, float dh, float widen, float perimeter_add) {
    g.MYWIDTHCS[bi] = g.MYWIDTHCS[bi - 1] + widen;
    g.WETPERIMETER[bi] = g.WETPERIMETER[bi - 1] + perimeter_add + widen;
    g.AECS[bi] = g.AECS[bi - 1] + g.MYWIDTHCS[bi] * dh;
    g.Q[bi] = kst * std::pow(g.AECS[bi] / g.WETPERIMETER[bi], 2.0f / 3.0f) * root * g.AECS[bi];
    // A sudden widening adds much perimeter and little area, which can lower the computed
    // discharge. It is then lifted to 1 % above the row below, e.g. from 1.6 to 2.02 over a row of
    // 2.0, so that discharge does not fall with rising volume.
    if (g.Q[bi - 1] > g.Q[bi]) g.Q[bi] = 1.01f * g.Q[bi - 1];
    g.WIDTHCS[bi] = l;
  };
  for (int32_t m = 1; m <= k; ++m) {
    const size_t bi = static_cast<size_t>(n + m - 1);
    const EFL_RECORD* um = order[static_cast<size_t>(m - 1)];
    // NAN stands for a missing record. It survives the subtraction and fails the >= of the negated
    // test below; a plain test with < would let it through into the table.
    const float z = um ? um->ZBOTTOM : NAN;
    g.H[bi] = z - u.ZBOTTOM;
    // Not a number, or less than 1 cm above the level below: 1 cm above it.
    if (!(g.H[bi] - g.H[bi - 1] >= 0.01f)) g.H[bi] = g.H[bi - 1] + 0.01f;
    const float dh = g.H[bi] - g.H[bi - 1];
    level(bi, dh, diagonal(um ? um->AE : 0.0f), 2.0f * dh);
  }
  const size_t ti = static_cast<size_t>(n + k);
  g.H[ti] = g.H[ti - 1] + 5.0f;
  const EFL_RECORD* last = order[static_cast<size_t>(k - 1)];
  // The 10 m of added perimeter are the two side walls of the 5 m step.
  level(ti, 5.0f, diagonal(last ? last->AE : 0.0f), 10.0f);
  return n + k + 1;
}

// The simple variant: the trapezoid alone, 5 m deep in 10 rows, without levels for upstream
// hydrotopes.
int32_t EFL_CSTRAPEZ(const EFL_RECORD& u, EflGeometry& g) {
  g = EflGeometry{};
  float b = 0, t = 0;
  widths(u, b, t);
  return HYA_TRAPEZTABLE(5.0f, b, t, LNZ_GET(u.ILNZ), u.SLOPE, 10, g.H.data(), g.Q.data(), g.AECS.data(),
                         g.WIDTHCS.data(), g.WETPERIMETER.data());
}

// Builds the table and hands it to the record only once it is complete, so a failure leaves the
// previous CSPTR in place. Without a flow network the record still gets a table object, but an
// empty one.
bool EFL_CROSSSECTION(int32_t hru, bool network) {
  HydrotopeState& s = hydrotope_state();
  EFL_RECORD* u = EFL_GET(hru);
  const auto fail = [&] {
    s.EFL_STATUS = MSG_ERROR(MSG_NO_MEMORY, "EFL ", "    ", 0) ? -1 : 0;
    return false;
  };
  if (!u) return fail();
  // Side of the hydrotope as a square, used as the length of the flow path: 1 ha gives 100 m, so a
  // cross-section of 2 m2 stores 200 m3.
  const float l0 = std::sqrt(u->AE * 100.0f * 100.0f);
  EflGeometry g;
  const int32_t n = EFL_CSGEOMETRY(*u, g);
  std::unique_ptr<EFL_CSTABLE> t(new (std::nothrow) EFL_CSTABLE());
  if (!t) return fail();
  if (!network) {
    u->CSPTR = std::move(t);
    return true;
  }
  const bool extend = u->NUPSTREAM == 0;
  const int32_t rows = extend ? n + 1 : n;
  try {
    t->NROW = rows;
    t->S.assign(static_cast<size_t>(rows) * 3, 0.0);
    t->Y.assign(static_cast<size_t>(rows) * 3, 0.0);
    t->M.assign(static_cast<size_t>(rows) * 3, 0.0);
    // One entry more than the geometry's rows, because the extension below writes index n.
    t->H.assign(static_cast<size_t>(n) + 1, 0.0f);
  } catch (const std::bad_alloc&) {
    return fail();
  }
  t->QMAX = g.Q[static_cast<size_t>(n - 1)];
  const double root = std::sqrt(static_cast<double>(u->SLOPE));
  for (int32_t c = 1; c <= 3; ++c) {
    // Row 1 keeps the zeros of the assignment, in the constant column too. That column therefore
    // climbs from 0 to 1 between rows 1 and 2 and stays at 1 from there.
    for (int32_t i = 2; i <= n; ++i) {
      const size_t k = static_cast<size_t>(i - 1);
      t->H[k] = g.H[k];
      t->s(i, c) = static_cast<double>(l0) * g.AECS[k];
      // QMAX and the root are both divisors, so the slope must be above 0. A discharge of 0.5 with
      // QMAX 2 and slope 0.01 is stored as 0.5 / 2 / 0.1 = 2.5.
      if (c == 1) t->y(i, c) = g.Q[k] / static_cast<double>(t->QMAX) / root;
      if (c == 2) t->y(i, c) = 1.0;
      if (c == 3) t->y(i, c) = static_cast<double>(l0) * g.WIDTHCS[k];
      // Slope of the segment that ends at row i, so successive volumes must differ.
      t->m(i, c) = (t->y(i, c) - t->y(i - 1, c)) / (t->s(i, c) - t->s(i - 1, c));
    }
    // Without upstream levels the section ends at 1 m. One more row at 100 times the top volume
    // continues each column along its last slope, so larger volumes still fall inside the table.
    // The height grows in step with the volume: 180 and 200 m3 at 0.889 and 1 m give 1 + 19800 *
    // 0.111 / 20, about 111 m.
    if (extend) {
      const int32_t e = n + 1;
      t->s(e, c) = 100.0 * t->s(n, c);
      t->m(e, c) = t->m(n, c);
      t->y(e, c) = t->y(n, c) + (t->s(e, c) - t->s(n, c)) * t->m(e, c);
      t->H[static_cast<size_t>(n)] =
          static_cast<float>(t->H[static_cast<size_t>(n - 1)] + (t->s(e, c) - t->s(n, c)) *
                                                                    (t->H[static_cast<size_t>(n - 1)] -
                                                                     t->H[static_cast<size_t>(n - 2)]) /
                                                                    (t->s(n, c) - t->s(n - 1, c)));
    }
  }
  if (s.sys.eflout) stage_block(*u, *t, g);
  u->CSPTR = std::move(t);
  return true;
}

}  // namespace qx
