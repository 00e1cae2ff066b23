// The level-discharge tables of the structures: the weir with its
// submergence and crest control, the pipe outlet through the energy
// equation with Colebrook-White friction, and the power plant through its
// efficiency curve; each against the downstream level its control gives.
// Single precision throughout, except the discharge column of a table.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/edit_descriptor.h"
#include "core/unit_table.h"
#include "elements/structures/structures.h"
#include "model/controls.h"
#include "model/table_interpolation.h"
#include "network/run_context.h"

namespace qx {

namespace {

constexpr float HYA_G = 9.81f;      // [m/s2]
constexpr float HYA_2G = 19.62f;    // [m/s2]
constexpr float HYA_NU = 1.31e-6f;  // [m2/s] kinematic viscosity of water
// Upper bound on the passes; reaching it is not an error, and the last velocity is then used.
constexpr int32_t HYA_LAMBDA_PASSES = 50;
constexpr int32_t HYA_TURBINE_STEPS = 50;

// Submergence factor sigma over r = downstream head / upstream head.
constexpr std::array<float, 4> SIGMA_R1{0.0f, 0.8f, 0.91f, 1.0f};
// Read in pairs with SIGMA_R1: full discharge up to r = 0.8, then 0.89 at 0.91 and none at 1,
// where both heads are equal. Both arrays need the same length, which hya_submergence passes as a
// literal number.
constexpr std::array<float, 4> SIGMA_S1{1.0f, 1.0f, 0.89f, 0.0f};
constexpr std::array<float, 16> SIGMA_R2{0.0f,  0.63f, 0.7f,  0.75f,  0.8f,  0.825f, 0.845f, 0.87f,
                                         0.9f,  0.903f, 0.92f, 0.935f, 0.95f, 0.965f, 0.972f, 1.0f};
constexpr std::array<float, 16> SIGMA_S2{1.0f,  1.0f, 0.98f, 0.957f, 0.93f, 0.919f, 0.9f, 0.862f,
                                         0.81f, 0.8f, 0.755f, 0.7f,  0.6f,  0.5f,   0.4f, 0.0f};

// The structure with the id when it is of the kind, with its kind record.
template <class Record>
Record* find_kind(int32_t id, int32_t kind, ObjectContainer<Record>& c, const HYA_RECORD*& entry) {
  // entry is set even when the kind does not match, and is null for an unknown id. Callers must
  // test the returned pointer before they use entry.
  entry = HYA_GET(HYA_FIND(id));
  if (entry == nullptr || entry->KIND != kind) return nullptr;
  return c.GET(entry->POSITION);
}

// The rows a table may write: n, bounded by the caller's spans.
int32_t table_rows(int32_t n, std::span<float> X, std::span<double> Y) {
  // Callers still divide the level range by n, so a short span cuts the table off and does not
  // stretch it: n = 10 with room for 6 gives the first six tenths of the range.
  if (n <= 0) return 0;
  return static_cast<int32_t>(std::min({static_cast<size_t>(n), X.size(), Y.size()}));
}

// The test output's line of values, each in 15 columns with 3 decimals.
void test_values(int32_t unit, std::initializer_list<float> values) {
  std::string line;
  for (float v : values) put_F(line, v, 15, 3);
  unit_write_line(unit, line);
}

}  // namespace

float hya_submergence(int32_t type, float r) {
  if (type == 1) return TAB_INTERPOL_R4(4, SIGMA_S1, SIGMA_R1, r);
  if (type >= 2 && type <= 5) return TAB_INTERPOL_R4(16, SIGMA_S2, SIGMA_R2, r);
  // A type outside 1 to 5 counts as not submerged.
  return 1.0f;
}

// Fills rows of upstream level and discharge for one weir. False means that no weir has this id; a
// table without rows is still a success. inHo goes to the test output only.
bool HYA_WEIRTABLE(int32_t id, float HoMin, float HoMax, float inHo, double /*FAKFUN*/, int32_t n, std::span<float> X,
                   std::span<double> Y) {
  const HYA_RECORD* h = nullptr;
  const HWER_RECORD* w = find_kind(id, HYA_KIND_WEIR, structures_state().HWERCONT, h);
  if (w == nullptr) return false;
  const float hd = h->KTRID >= 1 ? KTR_GETFAKTOR(h->KTRID, 1) : HYA_NO_LEVEL;
  float z = w->HYA_WEHRKANTE;
  // The control value lowers the crest, a negative one counts as 0, and the crest never drops
  // below HoMin. Crest 102 with control 1.5 and HoMin 100 gives 100.5; control 3 gives 100.
  if (w->KTRID >= 1) z = std::max(HoMin, w->HYA_WEHRKANTE - std::max(0.0f, KTR_GETFAKTOR(w->KTRID, 1)));
  const int32_t unit = run_context().hya_test_unit;
  if (unit > 0) {
    unit_write_line(unit, " ");
    unit_write_line(unit, " HoMin; HoMax; inHo; WSPunten");
    test_values(unit, {HoMin, HoMax, inHo, hd});
    unit_write_line(unit, " HoMin; HoMax");
    test_values(unit, {HoMin, HoMax});
  }
  const int32_t rows = table_rows(n, X, Y);
  // Leaves before the division by n, which may be 0 here.
  if (rows == 0) return true;
  const float dh = (HoMax - HoMin) / static_cast<float>(n);
  const float su = hd - z;
  const float coefficient = 2.0f / 3.0f * w->MUE;
  const float root2g = std::sqrt(2.0f * HYA_G);
  for (int32_t j = 1; j <= rows; ++j) {
    // Row 1 lies one step above HoMin and row n at HoMax; HoMin itself has no row.
    const float H = HoMin + static_cast<float>(j) * dh;
    const float hup = H - z;
    const float he = std::max(0.0f, H - std::max(z, hd));
    float q = 0.0f;
    if (hup > 0.0f) {
      float sigma = 1.0f;
      if (su <= 0.0f) {
        sigma = 1.0f;
      } else if (hup <= su) {
        // The downstream level has reached the upstream one, so nothing flows.
        sigma = 0.0f;
      } else {
        // With su = 0.8 and hup = 1 the ratio is 0.8: type 1 still discharges fully, while type 2
        // is reduced to 0.93.
        sigma = hya_submergence(w->TYP, std::max(0.0f, std::min(1.0f, su / hup)));
      }
      // Weir formula 2/3 * mu * b * sqrt(2g) * h^1.5. In free overflow with mu 0.6, width 10 and
      // head 1 this gives about 17.7 m3/s.
      q = coefficient * sigma * w->BREITE * root2g * std::pow(he, 1.5f);
    }
    X[static_cast<size_t>(j - 1)] = H;
    Y[static_cast<size_t>(j - 1)] = static_cast<double>(q);
    if (unit > 0) {
      std::string line;
      put_I(line, j, 3);
      put_F(line, H, 15, 3);
      put_F(line, q, 15, 3);
      unit_write_line(unit, line);
    }
  }
  return true;
}

// Finds the outlet velocity by iteration, because friction depends on velocity and velocity on
// friction. upper must not lie below lower, or the square root has no real value; HYA_PIPETABLE
// orders the levels first. Also writes the friction factors into the pipe record.
bool HYA_LAMBDA(int32_t id, float upper, float lower, float& sumloss, HyaArray& HVV, float& v) {
  const HYA_RECORD* h = nullptr;
  HROR_RECORD* p = find_kind(id, HYA_KIND_PIPE, structures_state().HRORCONT, h);
  if (p == nullptr) return false;
  const size_t n = static_cast<size_t>(std::clamp(p->N, 0, HYA_MAXSECT));
  HyaArray lambda{};
  HVV.fill(0.0f);
  float K = p->SUMLOSS;
  float vprev = 0.0f;
  v = 0.0f;
  for (int32_t pass = 1; pass <= HYA_LAMBDA_PASSES; ++pass) {
    // Starts again from the local losses in every pass; otherwise the friction of earlier passes
    // would pile up.
    K = p->SUMLOSS;
    for (size_t k = 0; k < n; ++k) {
      if (!(p->L[k] > HYA_TOL)) continue;
      const float ratio = p->A[k] > 0.0f ? p->AOUT / p->A[k] : 0.0f;
      const float rough = p->KB[k] / (3.71f * p->DHYA[k]);
      // No velocity is known in the first pass, so it uses the rough part of the formula alone.
      float x = rough;
      if (pass > 1) {
        // v times the area ratio is the velocity in this section, as v itself belongs to the
        // outlet.
        const float re = v * ratio * p->DHYA[k] / HYA_NU;
        x = 2.51f / (re * std::sqrt(lambda[k])) + rough;
      }
      // The negated comparison also catches a value that is not a number. At x = 1 the logarithm
      // is 0 and the next step would divide by it.
      if (!(x >= HYA_TOL) || std::fabs(x - 1.0f) < HYA_TOL) return false;
      const float root = -2.0f * std::log10(x);
      // For x = 0.001 the root is -2 * -3 = 6 and lambda 1/36, about 0.028.
      lambda[k] = (1.0f / root) * (1.0f / root);
      HVV[k] = p->L[k] / p->DHYA[k] * lambda[k] * ratio * ratio;
      K += HVV[k];
    }
    // Energy equation: the level difference equals (K + 1) * v^2 / 2g, the 1 being the velocity
    // head at the outlet. A difference of 1 m with K = 1 gives sqrt(19.62 / 2), about 3.13 m/s.
    v = std::sqrt(HYA_2G * (upper - lower) / (K + 1.0f));
    // With equal levels v is 0 and the loop ends in the first pass, before a Reynolds number of 0
    // could be used as divisor.
    if (std::fabs(vprev - v) <= 0.001f) break;
    vprev = v;
  }
  for (size_t k = 0; k < n; ++k) p->LAMBDA[k] = p->L[k] > HYA_TOL ? lambda[k] : 0.0f;
  sumloss = K;
  return true;
}

bool HYA_PIPETABLE(int32_t id, float HoMin, float HoMax, double /*FAKFUN*/, int32_t n, std::span<float> X,
                   std::span<double> Y) {
  const HYA_RECORD* h = nullptr;
  HROR_RECORD* p = find_kind(id, HYA_KIND_PIPE, structures_state().HRORCONT, h);
  if (p == nullptr) return false;
  const int32_t nsect = std::clamp(p->N, 0, HYA_MAXSECT);
  const size_t ns = static_cast<size_t>(nsect);
  const float inlet_first = nsect > 0 ? p->EINLAUFHOEHE[0] : 0.0f;
  // Without a control the inlet height of the last section serves as downstream level.
  const float hd = h->KTRID >= 1 ? KTR_GETFAKTOR(h->KTRID, 1) : (nsect > 0 ? p->EINLAUFHOEHE[ns - 1] : 0.0f);
  const int32_t rows = table_rows(n, X, Y);
  if (rows == 0) return true;
  const float dh = (HoMax - HoMin) / static_cast<float>(n);
  HyaArray HVV{};
  for (int32_t j = 1; j <= rows; ++j) {
    const float H = HoMin + static_cast<float>(j) * dh;
    float sign = 1.0f, q = 0.0f, v = 0.0f, upper = H, lower = hd;
    HVV.fill(0.0f);
    // At or below the first inlet nothing enters the pipe, and the row keeps discharge 0 even if
    // the downstream level is higher.
    if (H > inlet_first) {
      if (hd > H) {
        // Backflow is computed with the levels exchanged, and only the table value gets the minus
        // sign.
        sign = -1.0f;
        upper = hd;
        lower = H;
      }
      float sumloss = 0.0f;
      // Rows already written stay in X and Y when a later one fails.
      if (!HYA_LAMBDA(id, upper, lower, sumloss, HVV, v)) return false;
      q = v * p->AOUT;
      p->Q = q;
    }
    // The profile of the row along the sections.
    for (size_t k = 0; k < ns; ++k) {
      // Every row overwrites these profile values in the record, so after a full table they
      // describe the last row.
      const float ratio = p->A[k] > 0.0f ? p->AOUT / p->A[k] : 0.0f;
      const float friction = p->L[k] > HYA_TOL ? HVV[k] : 0.0f;
      p->HV[k] = v * v / HYA_2G * (p->ETA[k] * ratio * ratio + friction);
      const float vk = p->A[k] > 0.0f ? q / p->A[k] : 0.0f;
      p->VHE[k] = vk * vk / HYA_2G;
      p->PHE[k] = upper - p->EINLAUFHOEHE[k] - p->VHE[k] - p->HV[k];
    }
    X[static_cast<size_t>(j - 1)] = H;
    Y[static_cast<size_t>(j - 1)] = static_cast<double>(sign * q);
  }
  return true;
}

// Looks for the discharge that yields the power P, as efficiency and net head both change with
// discharge. Dividing by QMAX relies on the check at reading that it is positive.
float hya_turbine_discharge(const HPOW_RECORD& p, float upper, float lower) {
  const int32_t npoints = std::clamp(p.N, 0, HYA_MAXSECT);
  const std::span<const float> eta(p.ETA.data(), static_cast<size_t>(npoints));
  const std::span<const float> share(p.QETA.data(), static_cast<size_t>(npoints));
  float qa = p.QMAX, qb = p.QMAX;
  for (int32_t step = 1; step <= HYA_TURBINE_STEPS; ++step) {
    // Takes the mean of the last assumed and the last computed discharge, which damps the steps.
    qa = (qa + qb) / 2.0f;
    const float e = TAB_INTERPOL_R4(npoints, eta, share, std::min(qa / p.QMAX, 1.0f));
    const float hv = p.C * qa * qa;
    const float hn = std::max(0.0f, upper - lower - hv);
    if (e <= HYA_TOL || hn <= HYA_TOL) {
      // Without usable efficiency or head the computed discharge is 0, and the limits at the end
      // lift it to QMIN.
      qb = 0.0f;
      break;
    }
    // rho / 1000 with rho = 1000 kg/m3: P in kW.
    qb = p.P / (1.0f * HYA_G * e * hn);
    if (std::fabs(qa - qb) <= 0.001f) break;
  }
  return std::min(std::max(qb, p.QMIN), p.QMAX);
}

bool HYA_POWERTABLE(int32_t id, float HoMin, float HoMax, double FAKFUN, int32_t n, std::span<float> X,
                    std::span<double> Y) {
  const HYA_RECORD* h = nullptr;
  const HPOW_RECORD* p = find_kind(id, HYA_KIND_POWER, structures_state().HPOWCONT, h);
  if (p == nullptr) return false;
  // The downstream level is never taken below HoMin, with or without a control.
  const float hd = std::max(h->KTRID >= 1 ? KTR_GETFAKTOR(h->KTRID, 1) : 0.0f, HoMin);
  const int32_t rows = table_rows(n, X, Y);
  if (rows == 0) return true;
  const float dh = (HoMax - HoMin) / static_cast<float>(n);
  for (int32_t j = 1; j <= rows; ++j) {
    const float H = HoMin + static_cast<float>(j) * dh;
    float sign = 1.0f, upper = H, lower = hd;
    if (hd > H) {
      sign = -1.0f;
      upper = hd;
      lower = H;
    }
    float q = 0.0f;
    // The higher of the two levels must exceed WSPMIN, whichever side it is on. Equal levels give
    // no discharge.
    if (upper > p->WSPMIN && lower < upper) q = hya_turbine_discharge(*p, upper, lower);
    X[static_cast<size_t>(j - 1)] = H;
    const float scaled = static_cast<float>(static_cast<double>(q) * FAKFUN);
    // FAKFUN only decides whether the row drops to 0; the table takes the unscaled discharge. With
    // q = 5, QMIN = 2 and factor 0.3 the scaled 1.5 is below 2, so the row is 0; with factor 0.5
    // it is 5.
    Y[static_cast<size_t>(j - 1)] = p->QMIN > scaled ? 0.0 : static_cast<double>(sign * q);
  }
  return true;
}

}  // namespace qx
