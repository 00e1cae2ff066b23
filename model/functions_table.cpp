// The current table of every function at the simulation date, and the
// listings of current tables and variants.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/edit_descriptor.h"
#include "core/unit_table.h"
#include "model/functions.h"
#include "model/run_error.h"
#include "timeseries/date_text.h"

namespace qx {

namespace {

// The single-precision 1e-6 widened to double, which is not exactly the double 1e-6. FKT_SETAKT
// places the foot of each step this far before the step's own X.
constexpr double kEps6 = static_cast<double>(1e-6f);
// The debug files of the current tables use units of their own, above the
// units of every other module: function i writes on kDebugUnitBase + i.
constexpr int32_t kDebugUnitBase = 40000;
constexpr double kHoursOf1990 = 365.0 * 24.0;

// The same date one year later. Date keys and the dates given here lie in
// 1990, and 1990 to 1991 crosses no 29 February, so that is 365 days; any
// other date goes through its fields.
DATE_VALUE one_year_later(DATE_VALUE d) {
  // Dates are counted in hours, so adding a year inside 1990 is one addition of 8760, without
  // splitting the date into its fields.
  static_assert(kHoursOf1990 == 8760.0);
  const DATE_VALUE y1990 = DATE_JOIN(1990, 1, 1, 0, 0);
  if (d >= y1990 && d < y1990 + kHoursOf1990) return d + kHoursOf1990;
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
  DATE_SPLIT(d, year, month, day, hour, minute);
  return DATE_JOIN(year + 1, month, day, hour, minute);
}

// Dates count hours; rounding to whole minutes removes the noise of the floating-point dates
// before FKT_SETAKT compares the differences with 0.
double minutes_apart(DATE_VALUE a, DATE_VALUE b) { return std::round((b - a) * 60.0); }

// Two points with the same X give slope 0 instead of a division by zero.
double slope(double y1, double y0, double x1, double x0) {
  const double w = x1 - x0;
  return w == 0.0 ? 0.0 : (y1 - y0) / w;
}

// Room in the current table for `points` points (at most FKT_AKT_MAX); the
// places added are 0, those held keep their values.
void make_room(FKTRecord& f, int32_t points) {
  const size_t n = static_cast<size_t>(std::clamp(points, 0, FKT_AKT_MAX));
  if (f.XAKT.size() >= n && f.YAKT.size() >= n && f.MAKT.size() >= n) return;
  // The three arrays grow to one common length and never shrink, so one index stays valid in all
  // of them. With 6 places asked for and lengths 4, 9 and 4, all become 9.
  const size_t m = std::max({n, f.XAKT.size(), f.YAKT.size(), f.MAKT.size()});
  f.XAKT.resize(m, 0.0);
  f.YAKT.resize(m, 0.0);
  f.MAKT.resize(m, 0.0);
}

// Carries the last segment on to ten times the last X, so that arguments beyond the table still
// find a segment. It reads MAKT of the last point, so the slopes must be set first. An empty or
// full table is left unchanged.
void append_extrapolation_point(FKTRecord& f) {
  const int32_t m = f.NAKT;
  if (m < 1 || m >= FKT_AKT_MAX) return;
  const size_t a = static_cast<size_t>(m - 1), b = static_cast<size_t>(m);
  f.XAKT[b] = 10.0 * f.XAKT[a];
  f.MAKT[b] = f.MAKT[a];
  f.YAKT[b] = f.YAKT[a] + f.MAKT[b] * (f.XAKT[b] - f.XAKT[a]);
  // A falling table ends at 0, not below it, and the slope is taken again to match. With the last
  // point at X 100, Y 20 and slope -0.5, X becomes 1000 and Y would be -430; it is set to 0 and
  // the slope to -20/900.
  if (f.YAKT[b] <= 0.0) {
    f.YAKT[b] = 0.0;
    f.MAKT[b] = slope(0.0, f.YAKT[a], f.XAKT[b], f.XAKT[a]);
  }
  f.NAKT = m + 1;
}

std::string debug_file_name(std::string_view path, const FKTRecord& f) {
  std::string name(trim_right_blanks(path));
  name += f.KENSYS.full();
  name += f.FKTKNG.full();
  name += ".AktFKT";
  // The limit of 100 characters counts path, keys and suffix together and cuts from the end, so a
  // long path loses the suffix first.
  if (name.size() > 100) name.resize(100);
  return name;
}

// Connects `unit` to the file for writing unless it is connected already.
bool open_for_writing(int32_t unit, std::string_view file_name) {
  // For a connected unit the file name is not looked at. FKT_STEP relies on this when it passes
  // FKT_WRITEAKT an empty name.
  if (unit_is_connected(unit)) return true;
  return unit_connect(unit, file_name, unit_request_write()) == UnitError::None;
}

std::string german_date16(DATE_VALUE d) {
  char internal[14];
  DATE_R82TEXT(d, MutableText(internal, 14));
  std::string ger(16, ' ');
  DATE_INTERN2GER(std::string_view(internal, 14), MutableText(ger));
  return ger;
}

}  // namespace

int32_t fkt_debug_unit(int32_t id) { return kDebugUnitBase + id; }

bool FKT_ANYAKTOUT() {
  const FunctionState& s = function_state();
  for (int32_t id = 1; id <= s.NFKT; ++id) {
    const FKTRecord* f = s.FKTCONT.GET(id);
    if (f != nullptr && f->LAKTOUT) return true;
  }
  return false;
}

// Builds the current table from the variant in IVARAKT, which the caller must have set for this
// date. The points go scaled, and if asked interpolated in time, into the shared work arrays XTMP
// and YTMP; from there they are copied as a polygon or as steps, then get slopes and an
// extrapolation point.
void FKT_SETAKT(int32_t id, DATE_VALUE date) {
  FunctionState& s = function_state();
  FKTRecord* fp = FKT_GETREC(id);
  if (fp == nullptr) return;
  FKTRecord& f = *fp;
  // The new generation number is taken before the early exits, so a table that becomes empty also
  // counts as changed.
  f.AKTGEN = fkt_next_generation();
  const int32_t t = f.IVARAKT;
  if (t < 1 || t > f.NVAR || t > static_cast<int32_t>(f.VAR.size())) {
    f.NAKT = 0;
    return;
  }
  const FktVariant& vt = f.VAR[static_cast<size_t>(t - 1)];
  const int32_t n = std::min<int32_t>(static_cast<int32_t>(vt.X.size()), FKT_NSTZ_MAX);
  if (n < 1) {
    f.NAKT = 0;
    return;
  }
  // The factor scales X only; the Y values are taken as read.
  const double c = f.LXFAKTOR ? f.XFAKTOR : 1.0;
  auto& XTMP = s.XTMP;
  auto& YTMP = s.YTMP;
  const int32_t held = std::min<int32_t>(f.NVAR, static_cast<int32_t>(f.VAR.size()));
  if (f.LINTERPOLTIME && held > 1) {
    // The variants form a yearly circle: the last one is followed by the first.
    const int32_t u = t == held ? 1 : t + 1;
    const FktVariant& vu = f.VAR[static_cast<size_t>(u - 1)];
    const DATE_VALUE mt = f.MMTT[static_cast<size_t>(t - 1)];
    DATE_VALUE mu = f.MMTT[static_cast<size_t>(u - 1)];
    double e = minutes_apart(mt, mu);
    // A next variant that does not lie later belongs to the following year. From 1 November to 1
    // March the difference is -245 days; with the year added it is 120 days.
    if (e <= 0.0) {
      mu = one_year_later(mu);
      e = minutes_apart(mt, mu);
    }
    double fmin = minutes_apart(mt, date);
    // The date is moved over the turn of the year in the same way. On 1 January the variant of 1
    // November is 61 days old, so with 120 days to the next one w is 61/120, about 0.51.
    if (fmin < 0.0) fmin = minutes_apart(mt, one_year_later(date));
    const double w = e > 0.0 ? fmin / e : 0.0;
    const int32_t nu = static_cast<int32_t>(vu.X.size());
    for (int32_t i = 0; i < n; ++i) {
      const size_t k = static_cast<size_t>(i);
      // The readers give every variant the same count here; a shorter next
      // variant leaves the points it lacks as they are.
      const double xu = i < nu ? vu.X[k] : vt.X[k];
      const double yu = i < nu ? vu.Y[k] : vt.Y[k];
      // Both coordinates move between the variants: point i of one runs to point i of the other,
      // so points are paired by index and not by equal X.
      XTMP[k] = c * vt.X[k] + w * (c * xu - c * vt.X[k]);
      YTMP[k] = vt.Y[k] + w * (yu - vt.Y[k]);
    }
  } else {
    for (int32_t i = 0; i < n; ++i) {
      XTMP[static_cast<size_t>(i)] = c * vt.X[static_cast<size_t>(i)];
      YTMP[static_cast<size_t>(i)] = vt.Y[static_cast<size_t>(i)];
    }
  }
  // The points of the variant (each doubled into a step without
  // interpolation) and the extrapolation point behind them.
  make_room(f, (f.LINTERPOLSTZ ? n : 2 * n - 1) + 1);
  if (f.LINTERPOLSTZ) {
    // NAKT counts only the variant's points here; append_extrapolation_point adds its own to the
    // count.
    f.NAKT = n;
    std::copy_n(XTMP.begin(), n, f.XAKT.begin());
    std::copy_n(YTMP.begin(), n, f.YAKT.begin());
  } else {
    f.NAKT = 2 * n - 1;
    f.XAKT[0] = XTMP[0];
    f.YAKT[0] = YTMP[0];
    // Each point after the first becomes two: the old Y just before its X, and the new Y at it. X
    // 0, 10, 20 with Y 1, 2, 3 gives X 0, 10-eps, 10, 20-eps, 20 with Y 1, 1, 2, 2, 3.
    for (int32_t i = 2; i <= n; ++i) {
      const size_t a = static_cast<size_t>(2 * i - 3), b = static_cast<size_t>(2 * i - 2);
      f.XAKT[a] = XTMP[static_cast<size_t>(i - 1)] - kEps6;
      f.YAKT[a] = YTMP[static_cast<size_t>(i - 2)];
      f.XAKT[b] = XTMP[static_cast<size_t>(i - 1)];
      f.YAKT[b] = YTMP[static_cast<size_t>(i - 1)];
    }
  }
  // MAKT of a point is the slope of the segment that ends there. The first point has none before
  // it and gets 0, so a table of one point is extended flat.
  f.MAKT[0] = 0.0;
  for (int32_t k = 1; k < f.NAKT; ++k) {
    const size_t b = static_cast<size_t>(k);
    f.MAKT[b] = slope(f.YAKT[b], f.YAKT[b - 1], f.XAKT[b], f.XAKT[b - 1]);
  }
  append_extrapolation_point(f);
}

bool FKT_START(DATE_VALUE date) {
  FunctionState& s = function_state();
  // The run starts only when the two function counts agree; otherwise the error code is -8 and no
  // table is built.
  if (s.NFKT != s.NFKTNEW) {
    SIM_ERRCODE() = -8;
    return false;
  }
  for (int32_t id = 1; id <= s.NFKT; ++id) {
    FKTRecord* f = s.FKTCONT.GET(id);
    if (f == nullptr) continue;
    // The variant must be chosen first, because FKT_SETAKT reads IVARAKT.
    f->IVARAKT = FKT_VARIANT_AT_DATE(id, date);
    FKT_SETAKT(id, date);
  }
  return true;
}

bool FKT_STEP(std::string_view date16, DATE_VALUE date, std::string_view path) {
  FunctionState& s = function_state();
  // The list of functions that need work in a step is kept until step_generation changes, so a
  // change of NVAR or LAKTOUT takes effect here only with a new generation. Generation 0 never
  // counts as current and builds the list at every call.
  if (s.step_ids_generation != s.step_generation || s.step_generation == 0) {
    s.step_ids.clear();
    for (int32_t id = 1; id <= s.NFKT; ++id) {
      const FKTRecord* f = s.FKTCONT.GET(id);
      // A function with one variant keeps the table FKT_START built, so it is listed only if its
      // debug file is wanted.
      if (f != nullptr && (f->NVAR > 1 || f->LAKTOUT)) s.step_ids.push_back(id);
    }
    s.step_ids_generation = s.step_generation;
  }
  for (const int32_t id : s.step_ids) {
    FKTRecord* f = s.FKTCONT.GET(id);
    if (f == nullptr) continue;
    if (f->NVAR > 1) {
      const int32_t v = VARIANT_AT_DATE(date, f->NVAR, f->MMTT);
      // With interpolation in time the weight moves at every step and the table must follow;
      // without it the table changes only when another variant takes over.
      const bool rebuild = f->LINTERPOLTIME || v != f->IVARAKT;
      f->IVARAKT = v;
      if (rebuild) FKT_SETAKT(id, date);
    }
    if (f->LAKTOUT) {
      const int32_t unit = fkt_debug_unit(id);
      if (!unit_is_connected(unit)) {
        if (!open_for_writing(unit, debug_file_name(path, *f))) return false;
        if (s.debug_units.size() < static_cast<size_t>(id)) s.debug_units.resize(static_cast<size_t>(id), 0);
        s.debug_units[static_cast<size_t>(id - 1)] = unit;
      }
      if (!FKT_WRITEAKT(unit, {}, date16, id)) return false;
    }
  }
  return true;
}

// Writes one block for the date behind whatever the unit already holds, and leaves the unit
// connected so that the next step can follow.
bool FKT_WRITEAKT(int32_t unit, std::string_view file_name, std::string_view date16, int32_t id) {
  const FKTRecord* f = FKT_GETREC(id);
  if (f == nullptr) return false;
  if (!open_for_writing(unit, file_name)) return false;
  std::string line = " ";
  unit_write_line(unit, line);
  line.clear();
  put_X(line, 1);
  put_I(line, f->NAKT, 5);
  put_X(line, 1);
  put_A(line, date16, 16);
  unit_write_line(unit, line);
  for (int32_t k = 0; k < f->NAKT; ++k) {
    line.clear();
    put_X(line, 1);
    // Three decimals hide the small offset of a step's foot, so a step shows as two lines with the
    // same X. The last line of a block is the extrapolation point.
    put_F(line, f->XAKT[static_cast<size_t>(k)], 25, 3);
    put_X(line, 1);
    put_F(line, f->YAKT[static_cast<size_t>(k)], 12, 3);
    unit_write_line(unit, line);
  }
  return true;
}

// Unlike FKT_WRITEAKT, this disconnects the unit on success and after a failed opening. X is
// written with the factor applied.
bool FKT_WRITEVARIANTS(int32_t unit, std::string_view file_name, int32_t id) {
  const FKTRecord* f = FKT_GETREC(id);
  if (f == nullptr) return false;
  if (!open_for_writing(unit, file_name)) {
    unit_disconnect(unit);
    return false;
  }
  unit_write_line(unit, file_name);
  const int32_t held = std::min<int32_t>(f->NVAR, static_cast<int32_t>(f->VAR.size()));
  const double c = f->LXFAKTOR ? f->XFAKTOR : 1.0;
  std::string line;
  for (int32_t k = 1; k <= held; ++k) {
    const size_t kk = static_cast<size_t>(k - 1);
    line.clear();
    put_I(line, k, 3);
    put_X(line, 1);
    put_I(line, f->NSTZ[kk], 5);
    put_X(line, 1);
    put_A(line, german_date16(f->MMTT[kk]), 16);
    unit_write_line(unit, line);
    const FktVariant& v = f->VAR[kk];
    for (size_t j = 0; j < v.X.size(); ++j) {
      line.clear();
      put_X(line, 1);
      put_F(line, f->LXFAKTOR ? v.X[j] * c : v.X[j], 12, 3);
      put_X(line, 1);
      put_F(line, v.Y[j], 12, 3);
      unit_write_line(unit, line);
    }
  }
  unit_disconnect(unit);
  return true;
}

// Prints X without the factor, unlike FKT_WRITEVARIANTS. A function that is absent or has no
// variant prints nothing and still counts as success.
bool FKT_PRINT(int32_t unit, int32_t id, std::string_view CNAME) {
  const FKTRecord* f = FKT_GETREC(id);
  if (f == nullptr || f->NVAR < 1) return true;
  // The name is padded to 512 characters so that the cut to 21 below finds enough of them, however
  // short CNAME is.
  std::string name(512, ' ');
  std::copy_n(CNAME.begin(), std::min<size_t>(CNAME.size(), 512), name.begin());
  const bool with_name = f->LXFAKTOR && !trim_right_blanks(name).empty();
  const int d = f->LXFAKTOR ? 3 : 1;
  const int32_t held = std::min<int32_t>(f->NVAR, static_cast<int32_t>(f->VAR.size()));
  std::string line;
  for (int32_t i = 1; i <= held; ++i) {
    const size_t ii = static_cast<size_t>(i - 1);
    const FktVariant& v = f->VAR[ii];
    const std::string ger = german_date16(f->MMTT[ii]);
    for (size_t j = 0; j < v.X.size(); ++j) {
      line.clear();
      put_X(line, 1);
      put_A(line, "|");
      // Only the first line of the first variant names the function. The other branches fill the
      // same widths of 6, 21 and 9 with blanks, so a change of one column has to be made in all
      // branches.
      if (j == 0 && i == 1) {
        put_X(line, 1);
        put_A(line, f->KENSYS.full(), 4);
        put_X(line, 1);
        put_A(line, "|");
        put_A(line, with_name ? std::string_view(name).substr(0, 21) : std::string_view{}, 21);
        put_A(line, "|");
        put_X(line, 1);
        put_A(line, f->FKTKNG.full(), 3);
        put_X(line, 3);
        put_I(line, f->FKTTYP, 1);
        put_X(line, 1);
      } else if (j == 0) {
        put_X(line, 6);
        put_A(line, "|");
        put_X(line, 21);
        put_A(line, "|");
        put_X(line, 9);
      } else {
        put_X(line, 6);
        put_A(line, "|");
        put_X(line, 21);
        put_A(line, "|");
        put_X(line, 9);
      }
      put_A(line, "|");
      put_X(line, 8);
      put_F(line, v.X[j], 10, d);
      put_X(line, 1);
      put_F(line, v.Y[j], 8, 3);
      put_X(line, 4);
      put_A(line, "|");
      put_X(line, 1);
      // The date stands at a variant's first point only: characters 1 to 5 and 12 to 16 of the
      // text, 11 columns with the blank between, as many as the blanks of the other lines.
      if (j == 0) {
        put_A(line, std::string_view(ger).substr(0, 5), 5);
        put_X(line, 1);
        put_A(line, std::string_view(ger).substr(11, 5), 5);
      } else {
        put_X(line, 11);
      }
      put_X(line, 1);
      put_A(line, "|");
      unit_write_line(unit, line);
    }
    // The rule separates variants, so none follows the last one.
    if (i < held)
      unit_write_line(unit, " |      |                     |-<->---+-|-<---->-<-------->-<------>----|-++.++-++:++-|");
  }
  return true;
}

}  // namespace qx
