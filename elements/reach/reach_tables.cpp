// The function tables of channel and curve reaches: the cross-section of a
// channel turned into areas, conveyances and Kalinin-Miljukov sections, the
// slope column with its extrapolated row, the channel's test output, and
// the tables of a characteristic curve.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/edit_descriptor.h"
#include "core/unit_table.h"
#include "elements/reach/reach.h"

namespace qx {

namespace {

// Row i (1-based) of a 28-row table.
template <class A>
auto& reach_row(A& a, int32_t i) {
  // Nothing checks the range here: i must lie in 1..28, and 0 would wrap to a huge index. Code
  // that writes row n + 1 or n + 2 needs that much room left above n.
  return a[static_cast<size_t>(i - 1)];
}

using DoubleRows = std::array<double, TRS_NROWS_MAX>;
using IntRows = std::array<int32_t, TRS_NROWS_MAX>;

// Areas and perimeters of main channel and floodplains, rows 1..N + 1 (row
// N + 1 must be present in the tables).
struct ReachChannelGeometry {
  // AQUER and LU describe the main channel, the names with _V_L and _V_R the left and right
  // floodplain. Row i holds the total from the bottom up to level i, except in BREITE, which is
  // the full width at that level.
  TrsRows AQUER{}, LU{}, AQUER_V_L{}, AQUER_V_R{}, LU_V_L{}, LU_V_R{}, BREITE{};
  DoubleRows area{}, perimeter{};
  float sum_main = 0.0f, sum_l = 0.0f, sum_r = 0.0f;  // Einstein-Horton sums
  int32_t R = 0;                                      // floodplain row
};

// Climbs the rows and adds one strip at a time, a trapezoid on either side of the axis. The strip
// ending at the first marked row still belongs to the main channel; strips above it are split.
// Example: heights 0, 1, 2, both half widths 1, 1, 3, VORL set in row 2: the main area is 2 in row
// 2 and 4 in row 3, either floodplain has 1 in row 3, total 6.
void reach_channel_geometry(int32_t n, const TrsRows& TMPH, const TrsRows& TMPB_L, const TrsRows& TMPKS_L,
                            const TrsRows& TMPB_R, const TrsRows& TMPKS_R, const IntRows& VORL,
                            ReachChannelGeometry& g) {
  g = ReachChannelGeometry{};
  // The bottom width counts as wetted perimeter, while the area of row 1 stays 0.
  reach_row(g.BREITE, 1) = reach_row(g.LU, 1) = reach_row(TMPB_L, 1) + reach_row(TMPB_R, 1);
  g.sum_main = reach_row(TMPB_L, 1) / std::pow(reach_row(TMPKS_L, 1), 1.5f) +
               reach_row(TMPB_R, 1) / std::pow(reach_row(TMPKS_R, 1), 1.5f);
  float w_r = 0.0f, b_lr = 0.0f, b_rr = 0.0f;
  for (int32_t i = 2; i <= n + 1; ++i) {
    const float dh = reach_row(TMPH, i) - reach_row(TMPH, i - 1);
    const float dl = reach_row(TMPB_L, i) - reach_row(TMPB_L, i - 1);
    const float dr = reach_row(TMPB_R, i) - reach_row(TMPB_R, i - 1);
    const float s_l = std::sqrt(dl * dl + dh * dh);
    const float s_r = std::sqrt(dr * dr + dh * dh);
    const float mean_l = (reach_row(TMPB_L, i) + reach_row(TMPB_L, i - 1)) * 0.5f * dh;
    const float mean_r = (reach_row(TMPB_R, i) + reach_row(TMPB_R, i - 1)) * 0.5f * dh;
    if (g.R == 0) {
      reach_row(g.AQUER, i) = reach_row(g.AQUER, i - 1) + mean_l + mean_r;
      reach_row(g.LU, i) = reach_row(g.LU, i - 1) + s_l + s_r;
      g.sum_main += s_l / std::pow(reach_row(TMPKS_L, i), 1.5f) + s_r / std::pow(reach_row(TMPKS_R, i), 1.5f);
    } else {
      // Above the floodplain row the main channel continues with vertical walls.
      reach_row(g.AQUER, i) = reach_row(g.AQUER, i - 1) + w_r * dh;
      // The dividing walls lengthen LU but add nothing to sum_main. The main Strickler value must
      // therefore be formed with LU at row R, where both cover the same perimeter.
      reach_row(g.LU, i) = reach_row(g.LU, i - 1) + 2.0f * dh;
      // The strip reaches from the axis outwards. Its part inside the wall is already in AQUER, so
      // b_lr * dh is taken off and no area is counted twice.
      reach_row(g.AQUER_V_L, i) = reach_row(g.AQUER_V_L, i - 1) + mean_l - b_lr * dh;
      reach_row(g.AQUER_V_R, i) = reach_row(g.AQUER_V_R, i - 1) + mean_r - b_rr * dh;
      reach_row(g.LU_V_L, i) = reach_row(g.LU_V_L, i - 1) + s_l;
      reach_row(g.LU_V_R, i) = reach_row(g.LU_V_R, i - 1) + s_r;
      g.sum_l += s_l / std::pow(reach_row(TMPKS_L, i), 1.5f);
      g.sum_r += s_r / std::pow(reach_row(TMPKS_R, i), 1.5f);
    }
    // Tested after the strip was added, so row R closes the main channel and the split starts with
    // row R + 1. Further marks higher up change nothing.
    if (g.R == 0 && reach_row(VORL, i) != 0) {
      g.R = i;
      w_r = reach_row(TMPB_L, i) + reach_row(TMPB_R, i);
      b_lr = reach_row(TMPB_L, i);
      b_rr = reach_row(TMPB_R, i);
    }
    reach_row(g.BREITE, i) = reach_row(TMPB_L, i) + reach_row(TMPB_R, i);
    reach_row(g.area, i) = static_cast<double>(reach_row(g.AQUER, i)) + reach_row(g.AQUER_V_L, i) +
                           reach_row(g.AQUER_V_R, i);
    reach_row(g.perimeter, i) =
        static_cast<double>(reach_row(g.LU, i)) + reach_row(g.LU_V_L, i) + reach_row(g.LU_V_R, i);
  }
  // With no floodplain R is the last row, so a test for rows above R never holds and the whole
  // section counts as main channel.
  if (g.R == 0) g.R = n + 1;
}

// Row n + 1 as a vertical extension of row n by 1 m.
void reach_extend_row(int32_t n, TrsRows& TMPH, TrsRows& TMPB_L, TrsRows& TMPKS_L, TrsRows& TMPB_R,
                      TrsRows& TMPKS_R, IntRows& VORL) {
  // Row n + 1 must still fit the table, so n may be 27 at most. The caller's arrays are written,
  // not copies.
  reach_row(TMPH, n + 1) = reach_row(TMPH, n) + 1.0f;
  reach_row(TMPB_L, n + 1) = reach_row(TMPB_L, n);
  reach_row(TMPKS_L, n + 1) = reach_row(TMPKS_L, n);
  reach_row(TMPB_R, n + 1) = reach_row(TMPB_R, n);
  reach_row(TMPKS_R, n + 1) = reach_row(TMPKS_R, n);
  reach_row(VORL, n + 1) = reach_row(VORL, n);
}

// One blank and a field, as the test output writes its columns.
void reach_put_f(std::string& out, double v) {
  put_X(out, 1);
  put_F(out, v, 15, 3);
}

// A blank and 15 characters per text, the same 16 columns that reach_put_f fills, so the headings
// stand above their values.
void reach_heading(int32_t unit, std::initializer_list<std::string_view> texts) {
  std::string l;
  for (std::string_view t : texts) {
    put_X(l, 1);
    put_A(l, t, 15);
  }
  unit_write_line(unit, l);
}

}  // namespace

// Row 1 is passed over, as in reach_channel_geometry. No floodplain gives 0 here, whereas the
// geometry then sets its R to n + 1.
int32_t reach_floodplain_row(int32_t nrows, const IntRows& VORL) {
  for (int32_t i = 2; i <= std::min(nrows, TRS_NROWS_MAX); ++i)
    if (reach_row(VORL, i) != 0) return i;
  return 0;
}

void reach_channel_areas(int32_t nrows, const TrsRows& TMPH, const TrsRows& TMPB_L, const TrsRows& TMPB_R,
                         const IntRows& VORL, DoubleRows& area) {
  area.fill(0.0);
  // The added row n + 1 needs a place in the table; a row count that leaves none returns areas of
  // 0.
  if (nrows < 1 || nrows > TRS_NROWS_MAX - 1) return;
  // Copies, because the extension writes row n + 1 and the caller's tables are constant here.
  TrsRows h = TMPH, bl = TMPB_L, br = TMPB_R, ks{};
  // The geometry still divides by powers of these values in its roughness sums, so they must not
  // be 0.
  ks.fill(1.0f);  // the areas take no Strickler value
  TrsRows ksl = ks, ksr = ks;
  IntRows vorl = VORL;
  reach_extend_row(nrows, h, bl, ksl, br, ksr, vorl);
  ReachChannelGeometry g;
  reach_channel_geometry(nrows, h, bl, ksl, br, ksr, vorl, g);
  area = g.area;
}

// Turns volumes and discharges into slopes dQ/dV and adds one row far above the table by
// continuing the last interval. Needs n of at least 2 and volumes that differ from row to row, as
// their differences are divisors. Example: V 0, 10, Q 0, 5, level 0, 1 give slope 0.5 and the new
// row V 1000, Q 500, level 100.
void TRS_KMSTORAGE(int32_t& n, TrsRows& TMPH, DoubleRows& VSAM, DoubleRows& QSAM, DoubleRows& MSAM,
                   float& capacity) {
  reach_row(VSAM, 1) = reach_row(QSAM, 1) = reach_row(MSAM, 1) = 0.0;
  for (int32_t i = 2; i <= n; ++i)
    reach_row(MSAM, i) =
        (reach_row(QSAM, i) - reach_row(QSAM, i - 1)) / (reach_row(VSAM, i) - reach_row(VSAM, i - 1));
  // Taken before the extrapolated row exists, so it is the discharge of the last given row.
  capacity = static_cast<float>(reach_row(QSAM, n));
  reach_row(VSAM, n + 1) = 100.0 * reach_row(VSAM, n);
  reach_row(MSAM, n + 1) = reach_row(MSAM, n);
  reach_row(QSAM, n + 1) = reach_row(QSAM, n) + (reach_row(VSAM, n + 1) - reach_row(VSAM, n)) * reach_row(MSAM, n + 1);
  reach_row(TMPH, n + 1) = static_cast<float>(
      reach_row(TMPH, n) + (reach_row(VSAM, n + 1) - reach_row(VSAM, n)) *
                               static_cast<double>(reach_row(TMPH, n) - reach_row(TMPH, n - 1)) /
                               (reach_row(VSAM, n) - reach_row(VSAM, n - 1)));
  if (n <= 25) reach_row(VSAM, n + 2) = -99.0;
  // The caller's count grows with the table; callers that still need the old count keep a copy.
  n = n + 1;
}

// Changes its inputs: the channel rows gain row n + 1, TMPH also row n + 2, and nrows returns as n
// + 2. So n may be 26 at most.
void TRS_TGERTABLE(int32_t nclear, int32_t /*unused*/, float length, float slope, int32_t& nrows, TrsRows& TMPH,
                   IntRows& VORL, TrsRows& TMPB_L, TrsRows& TMPKS_L, TrsRows& TMPB_R, TrsRows& TMPKS_R,
                   TrsChannelTables& out) {
  const int32_t n = nrows;
  out = TrsChannelTables{};
  for (int32_t i = 1; i <= std::min(nclear + 1, TRS_NROWS_MAX); ++i)
    reach_row(out.VSAM, i) = reach_row(out.QSAM, i) = reach_row(out.MSAM, i) = 0.0;
  reach_extend_row(n, TMPH, TMPB_L, TMPKS_L, TMPB_R, TMPKS_R, VORL);
  ReachChannelGeometry g;
  reach_channel_geometry(n, TMPH, TMPB_L, TMPKS_L, TMPB_R, TMPKS_R, VORL, g);
  out.BREITE = g.BREITE;
  out.area = g.area;
  out.perimeter = g.perimeter;

  // Composite Strickler values.
  constexpr float two_thirds = 2.0f / 3.0f;
  const int32_t R = g.R;
  // Einstein-Horton: perimeter over the sum of s / k^1.5, raised to 2/3. With a uniform k of 30
  // the perimeter cancels and 30 comes back.
  const float k_main = std::pow(reach_row(g.LU, R) / g.sum_main, two_thirds);
  // Without a floodplain both perimeter and sum are 0; the test avoids 0 / 0.
  const float k_l = g.sum_l > 0.0f ? std::pow(reach_row(g.LU_V_L, n + 1) / g.sum_l, two_thirds) : 0.0f;
  const float k_r = g.sum_r > 0.0f ? std::pow(reach_row(g.LU_V_R, n + 1) / g.sum_r, two_thirds) : 0.0f;
  out.k_main = k_main;
  // A mean for the record and the test output; the discharges below use k_l and k_r separately.
  out.k_rest = (k_l + k_r) * 0.5f;

  // Normal-flow discharges and the rise of the level per unit discharge.
  const float root_i = std::pow(slope, 0.5f);
  for (int32_t o = 2; o <= n + 1; ++o) {
    // Strickler's formula, k * (A / P)^(2/3) * sqrt(slope) * A, applied to the main channel and to
    // either floodplain separately and then summed.
    float q = k_main * std::pow(reach_row(g.AQUER, o) / reach_row(g.LU, o), two_thirds) * root_i *
              reach_row(g.AQUER, o);
    // Up to row R the floodplain perimeters are 0 and would be divided by.
    if (o > R) {
      q += k_l * std::pow(reach_row(g.AQUER_V_L, o) / reach_row(g.LU_V_L, o), two_thirds) * root_i *
           reach_row(g.AQUER_V_L, o);
      q += k_r * std::pow(reach_row(g.AQUER_V_R, o) / reach_row(g.LU_V_R, o), two_thirds) * root_i *
           reach_row(g.AQUER_V_R, o);
    }
    reach_row(out.QSAM, o) = q;
    // A discharge smaller than that of the row below is lifted just above it, so that the rise of
    // the level per discharge does not turn negative.
    if (reach_row(out.QSAM, o - 1) > reach_row(out.QSAM, o))
      reach_row(out.QSAM, o) = reach_row(out.QSAM, o - 1) + static_cast<double>(0.0001f);
    // For now MSAM holds dh/dQ, needed for the characteristic length; TRS_KMSTORAGE later
    // overwrites it with dQ/dV.
    reach_row(out.MSAM, o) = static_cast<double>(reach_row(TMPH, o) - reach_row(TMPH, o - 1)) /
                             (reach_row(out.QSAM, o) - reach_row(out.QSAM, o - 1));
  }

  // Characteristic length, averaged over the rows, and the sections.
  double sum = 0.0;
  for (int32_t k = 2; k <= n + 1; ++k) {
    // The slope at a row is the mean of the intervals below and above it; the last row has no
    // interval above and uses its own. Example: Q 10, slope 0.001, dh/dQ 0.05 and 0.03 give 10 /
    // 0.001 * 0.08 * 0.5 = 400 m.
    const double m_next = k == n + 1 ? reach_row(out.MSAM, k) : reach_row(out.MSAM, k + 1);
    sum += reach_row(out.QSAM, k) / slope * (reach_row(out.MSAM, k) + m_next) * 0.5;
  }
  const double lchar = sum / n;
  out.sections = reach_sections(length / lchar, reach_state().MAXNKM);
  out.dx = length / static_cast<float>(out.sections);

  // Areas and conveyances.
  for (int32_t i = 2; i <= n + 1; ++i) {
    // The area is the volume per metre of channel. Dividing the discharge by the root of the slope
    // leaves the conveyance, so users of QSAM must multiply by that root again.
    reach_row(out.VSAM, i) = reach_row(out.area, i);
    reach_row(out.QSAM, i) = reach_row(out.QSAM, i) / root_i;
  }
  int32_t m = n + 1;
  float capacity = 0.0f;
  // m enters as n + 1 and returns as n + 2. The capacity it reports is a conveyance and is dropped
  // in favour of the one below.
  TRS_KMSTORAGE(m, TMPH, out.VSAM, out.QSAM, out.MSAM, capacity);
  nrows = m;  // N + 2
  // The discharge at the floodplain row, or at the extended row n + 1 when there is no floodplain.
  out.capacity = static_cast<float>(root_i * reach_row(out.QSAM, R));
  out.volume = static_cast<double>(out.dx) * reach_row(out.VSAM, n);
}

// Returns the number of the new channel record, or 0 when no slot is free; in that case capacity
// and the tables stay untouched.
int32_t TRS_KALMIL(float length, float slope, int32_t nrows, TrsRows& TMPH, TrsRows& TMPB_L, TrsRows& TMPKS_L,
                   TrsRows& TMPB_R, TrsRows& TMPKS_R, IntRows& VORL, const TrsRows& LOSS, float& capacity,
                   int32_t test_unit) {
  ReachState& st = reach_state();
  const int32_t j = st.TGERCONT.NEWID();
  if (j == 0) return 0;
  TGER_RECORD* r = st.TGERCONT.CREATE(j);
  const int32_t n = nrows;
  int32_t rows = nrows;
  TrsChannelTables t;
  TRS_TGERTABLE(TRS_READ_ROWS_MAX, TRS_NSECT_MAX, length, slope, rows, TMPH, VORL, TMPB_L, TMPKS_L, TMPB_R, TMPKS_R,
                t);
  capacity = t.capacity;
  r->SLOPE = slope;
  r->KSTREST = t.k_rest;
  r->KSTMAIN = t.k_main;
  r->DX = t.dx;
  r->NSECT = t.sections;
  r->VMAX = t.volume;
  for (int32_t k = 1; k <= TRS_NROWS_MAX; ++k) {
    r->VSAM(k, 1) = r->VSAM(k, 2) = reach_row(t.VSAM, k);
    r->QSAM(k, 1) = reach_row(t.QSAM, k);
    // Function 2 is the discharge scaled by LOSS over the same volumes. LOSS is read up to row n,
    // and the added rows repeat its last value.
    r->QSAM(k, 2) = static_cast<double>(reach_row(LOSS, std::min(k, n))) * reach_row(t.QSAM, k);
    r->MSAM(k, 1) = reach_row(t.MSAM, k);
    reach_row(r->WSP, k) = reach_row(TMPH, k);
    reach_row(r->BREITE, k) = reach_row(t.BREITE, k);
    reach_row(r->AQUER, k) = static_cast<float>(reach_row(t.area, k));
  }
  // The slopes are formed anew, since a factor that varies by row does not simply scale them.
  // Example: V 0, 1, 2, Q 0, 10, 20, factors 0.1, 0.1, 0.2 give Q 0, 1, 4 and slopes 1 and 3
  // instead of 10 and 10.
  for (int32_t k = 2; k <= n + 2; ++k)
    r->MSAM(k, 2) = (r->QSAM(k, 2) - r->QSAM(k - 1, 2)) / (r->VSAM(k, 2) - r->VSAM(k - 1, 2));
  r->NROWS = n + 2;

  if (test_unit > 0) {
    std::string l = " Anzahl-Abschnitte (Kal-Mil): ";
    put_I(l, r->NSECT, 10);
    unit_write_line(test_unit, l);
    const auto value_line = [test_unit](std::string_view label, float v) {
      std::string s(label);
      put_F(s, v, 10, 3);
      unit_write_line(test_unit, s);
    };
    value_line(" Laenge-Abschnitt (Kal-Mil): ", r->DX);
    value_line(" Kst-Gerinneschlauch: ", r->KSTMAIN);
    value_line(" Kst-Rest: ", r->KSTREST);
    reach_heading(test_unit, {"         Hoehe ", "       BreiteL ", "         kstL  ", "       BreiteR ",
                              "         kstR  ", "       Vorland "});
    for (int32_t k = 1; k <= n + 2; ++k) {
      std::string s;
      for (float v : {reach_row(TMPH, k), reach_row(TMPB_L, k), reach_row(TMPKS_L, k), reach_row(TMPB_R, k),
                      reach_row(TMPKS_R, k)})
        reach_put_f(s, v);
      put_I(s, reach_row(VORL, k), 15);
      unit_write_line(test_unit, s);
    }
    const double root_i = std::pow(slope, 0.5f);
    for (int32_t fn = 1; fn <= 2; ++fn) {
      reach_heading(test_unit, {"         WSP   ", "         VOL   ", "          A    ", "          LU   ",
                                "         Q     ", "      Steigung "});
      for (int32_t k = 1; k <= n + 2; ++k) {
        std::string s;
        reach_put_f(s, reach_row(r->WSP, k));
        // The record holds volume per metre and conveyance; length and root_i turn them into the
        // volume of the whole reach and a discharge for printing.
        reach_put_f(s, length * r->VSAM(k, fn));
        reach_put_f(s, reach_row(t.area, k));
        reach_put_f(s, reach_row(t.perimeter, k));
        reach_put_f(s, root_i * r->QSAM(k, fn));
        reach_put_f(s, r->MSAM(k, fn));
        unit_write_line(test_unit, s);
      }
    }
  }
  return j;
}

// Fills the record from a given curve of level, area and discharge. Unlike in a channel record,
// QSAM holds discharges here, not conveyances, as no slope enters. TMPH gains row n + 1, so n must
// lie in 2..27.
int32_t TRS_TKNLTABLE(TKNL_RECORD& r, float length, int32_t npoints, TrsRows& TMPH, const TrsRows& TMPA,
                      const TrsRows& TMPQ, const TrsRows& TMPKNLLOSS, float& capacity, double& vmax) {
  const int32_t n = npoints;
  DoubleRows vsam{}, qsam{}, msam{};
  const int32_t sections = reach_state().MAXNKM >= 1 ? 1 : reach_state().MAXNKM;
  const float dx = length / static_cast<float>(sections);
  for (int32_t k = 1; k <= n; ++k) {
    reach_row(vsam, k) = reach_row(TMPA, k);
    reach_row(qsam, k) = reach_row(TMPQ, k);
  }
  int32_t m = n;
  // Sets row 1 of area and discharge to 0 whatever the curve gives there, and adds row n + 1.
  TRS_KMSTORAGE(m, TMPH, vsam, qsam, msam, capacity);
  capacity = static_cast<float>(reach_row(qsam, n));
  r.NSECT = sections;
  r.DX = dx;
  // Row n is the last given row; the extrapolated one does not count towards the capacity.
  r.VMAX = static_cast<double>(dx) * reach_row(vsam, n);
  vmax = r.VMAX;
  for (int32_t k = 1; k <= TRS_NROWS_MAX; ++k) {
    r.VSAM(k, 1) = r.VSAM(k, 2) = reach_row(vsam, k);
    r.QSAM(k, 1) = reach_row(qsam, k);
    r.QSAM(k, 2) = static_cast<double>(reach_row(TMPKNLLOSS, std::min(k, n))) * reach_row(qsam, k);
    r.MSAM(k, 1) = reach_row(msam, k);
    reach_row(r.WSP, k) = reach_row(TMPH, k);
    // R4A keeps the areas as given, without the zeroed first row and the extrapolated row that
    // VSAM has.
    reach_row(r.R4A, k) = reach_row(TMPA, k);
  }
  for (int32_t k = 2; k <= n + 1; ++k)
    r.MSAM(k, 2) = (r.QSAM(k, 2) - r.QSAM(k - 1, 2)) / (r.VSAM(k, 2) - r.VSAM(k - 1, 2));
  r.NROWS = n + 1;
  return r.NROWS;
}

int32_t TRS_CREATE_TKNL(int32_t /*dtsec*/, float length, int32_t npoints, TrsRows& TMPH, const TrsRows& TMPA,
                        const TrsRows& TMPQ, const TrsRows& TMPKNLLOSS, float& capacity) {
  ReachState& st = reach_state();
  const int32_t j = st.TKNLCONT.NEWID();
  if (j == 0) return 0;
  TKNL_RECORD* r = st.TKNLCONT.CREATE(j);
  double vmax = 0.0;
  // The full volume is already stored in the record, so vmax is not passed on.
  TRS_TKNLTABLE(*r, length, npoints, TMPH, TMPA, TMPQ, TMPKNLLOSS, capacity, vmax);
  return j;
}

}  // namespace qx
