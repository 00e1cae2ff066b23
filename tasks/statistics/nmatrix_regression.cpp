#include "tasks/statistics/nmatrix_regression.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/edit_descriptor.h"
#include "core/missing_values.h"
#include "core/unit_table.h"
#include "tasks/statistics/statistics_module.h"

namespace qx {

namespace {

constexpr float kUnset = -9999.999f;

// The range of an upper limit, 0 for any other limit.
int32_t range_of(int32_t upper) {
  switch (upper) {
    case 180:
      return 1;
    case 2880:
      return 2;
    case 8640:
      return 3;
    default:
      return 0;
  }
}

bool fitted(int32_t form) { return form == 1 || form == 2; }

// Writes the records; false as soon as one is refused.
bool write_records(int32_t unit, const std::vector<std::string>& records) {
  for (const std::string& r : records) {
    if (unit_write_line(unit, r) != UnitError::None) return false;
  }
  return true;
}

std::string f(float v, int w) {
  std::string s;
  put_F(s, v, w, 3);
  return s;
}

std::string i2(int32_t v) {
  std::string s;
  put_I(s, v, 2);
  return s;
}

// "name" a " + " b and the closing text.
std::string coefficient_record(std::string_view name, float a, float b, std::string_view tail) {
  return "              " + std::string(name) + f(a, 9) + " + " + f(b, 9) + std::string(tail);
}

// The least-squares line in ln D through (ln Dref, reference value) over the
// computed durations of the indices (1-based, inclusive), in form 1 or 2.
void forced_fit(const NmatrixDurations& d, int32_t first, int32_t last, float Dref, float ref,
                bool of_u, int32_t form, float& a, float& b) {
  const float lref = std::log(Dref);
  float sxx = 0.0f, s = 0.0f;
  for (int32_t i = first; i <= last; ++i) {
    if (!d.computed[i - 1]) continue;
    const float x = std::log(static_cast<float>(IDAUER[i - 1])) - lref;
    const float v = of_u ? d.R4UP[i - 1] : d.R4WP[i - 1];
    sxx += x * x;
    s += form == 1 ? (v - ref) * x : (std::log(v) - std::log(ref)) * x;
  }
  b = sxx > 0.0f ? s / sxx : 0.0f;
  a = (form == 1 ? ref : std::log(ref)) - b * lref;
}

// A limit value: the mean of the two neighbouring ranges in their chosen
// forms; kept (unset after the reset) when either range is not fitted, as
// the 3 h limit of an evaluation without durations below a day.
void limit_value(const NmatrixFits& fits, bool of_u, int32_t left, int32_t right, float D, float& value) {
  const int32_t* forms = of_u ? fits.ITYP_RSU : fits.ITYP_RSW;
  if (fitted(forms[left - 1]) && fitted(forms[right - 1])) {
    value = 0.5f * (nmatrix_fit_value(fits, of_u, left, forms[left - 1], D) +
                    nmatrix_fit_value(fits, of_u, right, forms[right - 1], D));
  }
}

constexpr std::string_view kHeadings[3] = {"BEREICH 1    [ 5 min  <  D  <   3 h ]",
                                           "BEREICH 2    [ 3 h    <  D  <  48 h ]",
                                           "BEREICH 3    [ 48 h   <  D  <   6 d ]"};

}  // namespace

float nmatrix_fit_value(const NmatrixFits& fits, bool of_u, int32_t r, int32_t t, float D) {
  const float a = of_u ? fits.R4AU[r - 1][t - 1] : fits.R4AW[r - 1][t - 1];
  const float b = of_u ? fits.R4BU[r - 1][t - 1] : fits.R4BW[r - 1][t - 1];
  const float y = a + b * std::log(D);
  return t == 2 ? std::exp(y) : y;
}

void TNSTAT_NMATRIX_RESET(NmatrixFits& fits, NmatrixDurations& durations) {
  fits = NmatrixFits{};
  durations = NmatrixDurations{};
}

void TNSTAT_NMATRIX_REGRESSION(int32_t unit, const NmatrixDurations& durations, int32_t& status, int32_t lower,
                               int32_t upper, NmatrixFits& fits, std::string_view regression_type) {
  status = 0;
  const int32_t r = range_of(upper);
  int32_t i0 = 0;
  while (r > 0 && i0 < NMATRIX_DURATIONS && IDAUER[i0] < lower) ++i0;
  int32_t i1 = i0;
  while (i1 < NMATRIX_DURATIONS && IDAUER[i1] < upper) ++i1;
  // The durations of the range that the evaluation computed.
  std::vector<int32_t> idx;
  for (int32_t i = i0; r > 0 && i <= i1 && i < NMATRIX_DURATIONS; ++i) {
    if (durations.computed[i]) idx.push_back(i);
  }
  if (r == 0 || i1 >= NMATRIX_DURATIONS || idx.size() < 2) {
    stat_error("Duration range without two evaluated durations! {TNSTAT_NMATRIX_REGRESSION}");
    status = -1;
    return;
  }
  const float n = static_cast<float>(idx.size());
  bool u_pos = true, w_pos = true;
  float xm = 0.0f, um = 0.0f, wm = 0.0f, lum = 0.0f, lwm = 0.0f;
  for (int32_t i : idx) {
    const float u = durations.R4UP[i], w = durations.R4WP[i];
    u_pos = u_pos && u > 0.0f;
    w_pos = w_pos && w > 0.0f;
    xm += std::log(static_cast<float>(IDAUER[i]));
    um += u;
    wm += w;
  }
  xm /= n;
  um /= n;
  wm /= n;
  for (int32_t i : idx) {
    if (u_pos) lum += std::log(durations.R4UP[i]);
    if (w_pos) lwm += std::log(durations.R4WP[i]);
  }
  lum /= n;
  lwm /= n;
  float sxx = 0.0f, sxu = 0.0f, sxw = 0.0f, sxlu = 0.0f, sxlw = 0.0f;
  for (int32_t i : idx) {
    const float dx = std::log(static_cast<float>(IDAUER[i])) - xm;
    sxx += dx * dx;
    sxu += dx * (durations.R4UP[i] - um);
    sxw += dx * (durations.R4WP[i] - wm);
    if (u_pos) sxlu += dx * (std::log(durations.R4UP[i]) - lum);
    if (w_pos) sxlw += dx * (std::log(durations.R4WP[i]) - lwm);
  }
  const int k = r - 1;
  fits.R4BU[k][0] = sxu / sxx;
  fits.R4AU[k][0] = um - fits.R4BU[k][0] * xm;
  fits.R4BW[k][0] = sxw / sxx;
  fits.R4AW[k][0] = wm - fits.R4BW[k][0] * xm;
  fits.R4BU[k][1] = u_pos ? sxlu / sxx : kUnset;
  fits.R4AU[k][1] = u_pos ? lum - fits.R4BU[k][1] * xm : kUnset;
  fits.R4BW[k][1] = w_pos ? sxlw / sxx : kUnset;
  fits.R4AW[k][1] = w_pos ? lwm - fits.R4BW[k][1] * xm : kUnset;
  // Form 3: the hyperbola of u through 15 and 60 minutes in range 1 (when
  // both were evaluated); otherwise form 2.
  // A hyperbola whose coefficients are not finite (u at 60 minutes four
  // times that at 15) is no fit either.
  bool hyperbolic = r == 1 && durations.computed[2] && durations.computed[6];
  if (hyperbolic) {
    const float u3 = durations.R4UP[2], u7 = durations.R4UP[6];
    fits.R4BU[k][2] = static_cast<float>(IDAUER[6]) * (u7 - u3) / (4.0f * u3 - u7);
    fits.R4AU[k][2] = (fits.R4BU[k][2] + 15.0f) / 15.0f * u3;
    hyperbolic = std::isfinite(fits.R4BU[k][2]) && std::isfinite(fits.R4AU[k][2]);
  }
  if (!hyperbolic) {
    fits.R4AU[k][2] = fits.R4AU[k][1];
    fits.R4BU[k][2] = fits.R4BU[k][1];
  }
  fits.R4AW[k][2] = fits.R4AW[k][1];
  fits.R4BW[k][2] = fits.R4BW[k][1];

  float ssu1 = 0.0f, ssw1 = 0.0f, ssu2 = 0.0f, ssw2 = 0.0f;
  for (int32_t i : idx) {
    const float x = std::log(static_cast<float>(IDAUER[i]));
    const float u = durations.R4UP[i], w = durations.R4WP[i];
    const float eu1 = u - (fits.R4AU[k][0] + fits.R4BU[k][0] * x);
    const float ew1 = w - (fits.R4AW[k][0] + fits.R4BW[k][0] * x);
    ssu1 += eu1 * eu1;
    ssw1 += ew1 * ew1;
    if (u_pos) {
      const float e = u - std::exp(fits.R4AU[k][1] + fits.R4BU[k][1] * x);
      ssu2 += e * e;
    }
    if (w_pos) {
      const float e = w - std::exp(fits.R4AW[k][1] + fits.R4BW[k][1] * x);
      ssw2 += e * e;
    }
  }
  const float dof = n - 1.0f;
  // A coefficient of variation of a mean 0 (or of sums beyond single
  // precision) has no value: unset, as for a form that cannot be fitted.
  const auto variation = [](float v) { return std::isfinite(v) ? v : kUnset; };
  const float su1 = variation(std::sqrt(ssu1 / dof) / um);
  const float sw1 = variation(std::sqrt(ssw1 / dof) / wm);
  const float su2 = u_pos ? variation(std::sqrt(ssu2 / dof) / um) : kUnset;
  const float sw2 = w_pos ? variation(std::sqrt(ssw2 / dof) / wm) : kUnset;

  const std::string dd_u = " * ln(D)]";
  const std::vector<std::string> block1 = {
      "",
      "",
      " BEREICH" + i2(r) + "    Variationskoeffizienten fuer",
      "  einfachlog. Ansatz  :  Su = " + f(su1, 8) + "  Sw = " + f(sw1, 8),
      "  doppeltlog. Ansatz  :  Su = " + f(su2, 8) + "  Sw = " + f(sw2, 8),
      "",
      ""};
  const std::vector<std::string> block2 = {
      " BEREICH " + i2(r) + " - einfachlogarithmischer Ansatz :   ",
      coefficient_record("u(D) = ", fits.R4AU[k][0], fits.R4BU[k][0], " * ln(D)"),
      coefficient_record("w(D) = ", fits.R4AW[k][0], fits.R4BW[k][0], " * ln(D)")};
  const std::vector<std::string> block3 = {
      "            - doppeltlogarithmischer Ansatz :   ",
      coefficient_record("u(D) = exp[", fits.R4AU[k][1], fits.R4BU[k][1], dd_u),
      coefficient_record("w(D) = exp[", fits.R4AW[k][1], fits.R4BW[k][1], dd_u)};
  const std::vector<std::string> block4 = {
      "            - hyperbolischer Ansatz :           ",
      hyperbolic ? "              u(D) = " + f(fits.R4AU[k][2], 9) + " * D / (" + f(fits.R4BU[k][2], 9) + " + D)"
                 : coefficient_record("u(D) = exp[", fits.R4AU[k][2], fits.R4BU[k][2], dd_u),
      coefficient_record("w(D) = exp[", fits.R4AW[k][2], fits.R4BW[k][2], dd_u)};
  const std::pair<const std::vector<std::string>*, std::string_view> blocks[] = {
      {&block1, "Fehler beim Schreiben des Variationskoeffizienten!"},
      {&block2, "Fehler beim Schreiben von u(D) und w(D) Einfach-LOG!"},
      {&block3, "Fehler beim Schreiben von u(D) und w(D) Doppelt-LOG!"},
      {&block4, "Fehler beim Schreiben von u(D) und w(D) Hyperbolisch!"}};
  for (const auto& [records, message] : blocks) {
    if (!write_records(unit, *records)) {
      stat_error(message);
      status = -1;
      return;
    }
  }

  // The forms: "KOSTRA" the double-logarithmic ones, any other type the
  // smaller coefficient of variation (a tie or a NaN: double-logarithmic); a
  // parameter without a double-logarithmic fit takes the single one.
  const bool kostra = trim_right_blanks(regression_type) == "KOSTRA";
  int32_t fu = kostra ? 2 : (su1 < su2 ? 1 : 2);
  int32_t fw = kostra ? 2 : (sw1 < sw2 ? 1 : 2);
  if (!u_pos) fu = 1;
  if (!w_pos) fw = 1;
  if (!u_pos || !w_pos) {
    stat_warning("Range " + stat_int_text(r) +
                 ": u(D) or w(D) <= 0, single-logarithmic form used! {TNSTAT_NMATRIX_REGRESSION}");
  }
  fits.ITYP_RSU[k] = fu;
  fits.ITYP_RSW[k] = fw;
}

void TNSTAT_NMATRIX_LIMITS(int32_t unit, const NmatrixDurations& durations, int32_t& status, NmatrixFits& fits) {
  limit_value(fits, true, 1, 2, 180.0f, fits.u3h);
  limit_value(fits, false, 1, 2, 180.0f, fits.w3h);
  limit_value(fits, true, 2, 3, 2880.0f, fits.u48h);
  limit_value(fits, false, 2, 3, 2880.0f, fits.w48h);
  const std::vector<std::string> block = {"",
                                          "",
                                          " Parameter u und w an den Bereichsgrenzen ",
                                          " D =  3 h  :   u = " + f(fits.u3h, 9) + "  ;  w = " + f(fits.w3h, 9),
                                          " D = 48 h  :   u = " + f(fits.u48h, 9) + "  ;  w = " + f(fits.w48h, 9),
                                          "",
                                          ""};
  if (!write_records(unit, block)) {
    stat_error("Fehler beim Schreiben der Bereichsgrenzen!");
    status = -1;
    return;
  }
  // Ranges 1 and 3: the fit forced through their limit point.
  const struct {
    int32_t r, first, last;
    float Dref, u0, w0;
  } forced[] = {{1, 1, 9, 180.0f, fits.u3h, fits.w3h}, {3, 17, 21, 2880.0f, fits.u48h, fits.w48h}};
  for (const auto& c : forced) {
    const int32_t k = c.r - 1;
    if (fitted(fits.ITYP_RSU[k])) {
      forced_fit(durations, c.first, c.last, c.Dref, c.u0, true, fits.ITYP_RSU[k], fits.R4AU_END[k],
                 fits.R4BU_END[k]);
    }
    if (fitted(fits.ITYP_RSW[k])) {
      forced_fit(durations, c.first, c.last, c.Dref, c.w0, false, fits.ITYP_RSW[k], fits.R4AW_END[k],
                 fits.R4BW_END[k]);
    }
  }
  // Range 2: the line between its two limit points. Without range 1 (no
  // duration below a day) the range begins at 1440 minutes, where its own fit
  // gives the lower point.
  const float l2880 = std::log(2880.0f);
  auto line = [&](bool of_u, float v3, float v48, float& a, float& b) {
    const int32_t* forms = of_u ? fits.ITYP_RSU : fits.ITYP_RSW;
    const int32_t form = forms[1];
    if (!fitted(form)) return;
    float D0 = 180.0f, v0 = v3;
    if (!fitted(forms[0])) {
      D0 = 1440.0f;
      v0 = nmatrix_fit_value(fits, of_u, 2, form, D0);
    }
    const float l0 = std::log(D0);
    const float L = l0 - l2880;
    if (form == 1) {
      b = (v0 - v48) / L;
      a = v48 - b * l2880;
    } else {
      b = (std::log(v0) - std::log(v48)) / L;
      a = std::log(v0) - b * l0;
    }
  };
  line(true, fits.u3h, fits.u48h, fits.R4AU_END[1], fits.R4BU_END[1]);
  line(false, fits.w3h, fits.w48h, fits.R4AW_END[1], fits.R4BW_END[1]);
  status = TNSTAT_NMATRIX_RESULTS(unit, fits);
}

int32_t TNSTAT_NMATRIX_RESULTS(int32_t unit, const NmatrixFits& fits) {
  for (int32_t k = 0; k < NMATRIX_RANGES; ++k) {
    const int32_t fu = fits.ITYP_RSU[k], fw = fits.ITYP_RSW[k];
    if (!fitted(fu) || !fitted(fw)) continue;
    const std::string a = f(fits.R4AU_END[k], 9), b = f(fits.R4BU_END[k], 9);
    const std::string c = f(fits.R4AW_END[k], 9), d = f(fits.R4BW_END[k], 9);
    const std::string u_part = fu == 1 ? a + " + " + b + " * ln D" : "exp[" + a + " + " + b + " * ln D]";
    const std::string w_part = fw == 1 ? "(" + c + " + " + d + " * ln D)" : "exp[" + c + " + " + d + " * ln D]";
    std::string head;
    put_A(head, kHeadings[k], 38);
    head += fu == 1 ? (fw == 1 ? " - ee" : " - ed") : (fw == 1 ? " - de" : " - dd");
    if (!write_records(unit, {"", head, " N(Tn,D) = " + u_part + " + " + w_part + " * ln Tn"})) {
      stat_error("Fehler beim Schreiben der Ergebnisse, Zeile: \"" + std::string(kHeadings[k]));
      return -1;
    }
  }
  return 0;
}

}  // namespace qx
