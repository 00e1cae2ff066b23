#include "elements/soil/soil_functions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "core/edit_descriptor.h"
#include "core/lanes.h"
#include "core/file_units.h"
#include "core/fixed_text.h"
#include "core/log_file.h"
#include "core/unit_table.h"
#include "elements/element_index.h"
#include "elements/soil/land_use_values.h"
#include "elements/soil/soil_calibration.h"
#include "model/storage_solver.h"
#include "model/table_interpolation.h"

namespace qx {

namespace {

constexpr double F1_01 = static_cast<double>(1.01f);  // pore volume below the last end point
constexpr double F1_05 = static_cast<double>(1.05f);  // room given to an end point not above its start [um/m]
constexpr std::array<int32_t, BF_NFKT> SIGNS = {1, -1, -1, 1, -1, -1, -1};
// The same as the solver reads them (StorageTerms::sign_values).
alignas(64) constexpr std::array<double, BF_NFKT + 1> SIGN_VALUES = {1.0, -1.0, -1.0, 1.0, -1.0, -1.0, -1.0, 0.0};
constexpr std::array<int32_t, 1> INFLOW_SIGN = {1};

using one_based::at;

// Class 1..3 of a soil kind (a kind outside 1..6 reads the nearest class).
int32_t soil_class_of(int32_t kind) {
  int32_t k = 1;
  BF_SOILCLASS(kind, k);
  return std::clamp(k, 1, BF_NCLASS);
}

double reference(int32_t which, double wp, double fk, double gpv) {
  switch (which) {
    case 1: return wp;
    case 2: return fk;
    case 3: return fk - wp;
    case 4: return gpv;
    default: return 0.0;
  }
}

// A point of function f (1..7) at factor x of its reference, above WP when
// the reference is the usable field capacity.
double point_at(double factor, int32_t which, double wp, double fk, double gpv, double c = 1.0) {
  const double v = factor * reference(which, wp, fk, gpv);
  return which == 3 ? v * c + wp : v;
}

void add_tail(std::span<double> X, int32_t& n, double gpv) {
  X[at(++n)] = gpv * 1.01;
  X[at(++n)] = gpv * 1.0201;
}

// The solver's views of a set of function tables.
StorageTables bf_tables_of(const BfFunctionTables& t) {
  return StorageTables::block(t.X[0].data(), t.Y[0].data(), t.M[0].data(), BF_NSTZ_MAX, BF_NFKT);
}

// The shared set of function tables equal to `built` with the counts n:
// the one kept for the same counts, points, values and slopes, or a new
// one with its layout and values (a layer of the same soil reads the same
// block, which stays in the cache). A set once kept is never written.
std::shared_ptr<const BfFunctionTables> bf_shared_functions(const BfFunctionTables& built,
                                                            const std::array<int32_t, BF_NTERMS>& n) {
  // The key is formed in one buffer kept between calls: functions rebuilt
  // within the time loop find their set without an allocation. Beyond its
  // count every function's points are zero, so the key fixes the set.
  SoilState& soil = soil_state();
  std::string& key = soil.function_key;
  key.assign(reinterpret_cast<const char*>(n.data()), BF_NFKT * sizeof(int32_t));
  for (const BfFunctionTables::FunctionTable* table : {&built.X, &built.Y, &built.M}) {
    for (size_t f = 0; f < static_cast<size_t>(BF_NFKT); ++f) {
      const size_t count = static_cast<size_t>(std::clamp(n[f], 0, BF_NSTZ_MAX));
      key.append(reinterpret_cast<const char*>((*table)[f].data()), count * sizeof(double));
    }
  }
  auto& sets = soil.function_sets;
  if (const auto found = sets.find(key); found != sets.end() && found->second != nullptr) return found->second;
  auto made = std::make_shared<BfFunctionTables>(built);
  made->views = bf_tables_of(*made);
  auto layout = std::make_shared<StorageLayout>();
  const StorageTables& tables = made->views;
  if (storage_layout_make(*layout, BF_NFKT, std::span<const int32_t>(n.data(), BF_NFKT), tables) &&
      storage_layout_add_values(*layout, tables))
    made->layout = std::move(layout);
  std::shared_ptr<const BfFunctionTables> shared = std::move(made);
  sets[key] = shared;
  return shared;
}

// Percolation shape: sqrt(r) (1 - (1 - r^1.25)^0.8)^2.
double percolation_shape(double r) {
  const double inner = 1.0 - std::pow(1.0 - std::pow(r, 1.25), 0.8);
  return std::sqrt(r) * inner * inner;
}

}  // namespace

int32_t BF_FKT_XNODES(int32_t kind, int32_t f, double dicke, double wp, double fk, double gpv, double c,
                      std::span<double> X) {
  if (X.size() < static_cast<size_t>(BF_NSTZ_MAX) || f < 0 || f > BF_NFKT || !(dicke > 0.0)) return 0;
  std::fill(X.begin(), X.end(), 0.0);
  int32_t n = 1;
  X[0] = 0.0;
  if (f == 0) {
    X[at(++n)] = 0.001;
    X[at(++n)] = gpv / F1_01;
    add_tail(X, n, gpv);
  } else {
    const SoilCalibrationState& cal = soil_calibration_state();
    const size_t k = at(soil_class_of(kind)), fi = at(f);
    const double s = point_at(cal.BF_FKT_STARTX[k][fi], cal.BF_FKT_STARTBEZUG[k][fi], wp, fk, gpv);
    double e = f == 4 ? point_at(cal.BF_FKT_STARTX[k][1], cal.BF_FKT_STARTBEZUG[k][1], wp, fk, gpv)
                      : point_at(cal.BF_FKT_ENDEX[k][fi], cal.BF_FKT_ENDEBEZUG[k][fi], wp, fk, gpv, c);
    X[at(++n)] = s;
    if (f != 7) {
      // An end point on or below the start is moved just above it.
      if (e <= s) e = s + F1_05;
      if (e >= gpv) e = gpv / F1_01;
      if (!(e > s)) return 0;
      const double d = (e - s) / 5.0;
      X[at(++n)] = s + d;
      X[at(++n)] = s + 2.0 * d;
      X[at(++n)] = s + 3.0 * d;
      X[at(++n)] = e;
      X[at(++n)] = gpv;
    }
    add_tail(X, n, gpv);
  }
  for (int32_t i = 1; i <= n; ++i) {
    X[at(i)] *= dicke;
    if (i > 1 && !(X[at(i)] >= X[at(i - 1)])) return 0;
  }
  return n;
}

int32_t BF_FKT_YNODES(int32_t layer, bool interflow_by_kind, bool layer2_interflow, int32_t kind, int32_t f,
                      int32_t /*shape*/, double maxinf, double kfexx, double kfint, double maxkap, int32_t n,
                      std::span<const double> X, std::span<double> Y, double& skaly_basic) {
  if (n < 4 || static_cast<size_t>(n) > std::min(X.size(), Y.size())) return 0;
  const SoilCalibrationState& cal = soil_calibration_state();
  const size_t k = at(soil_class_of(kind));
  const int32_t m = n - 3;
  std::fill(Y.begin(), Y.begin() + n, 0.0);
  const auto r = [&](int32_t i) { return (X[at(i)] - X[1]) / (X[at(m)] - X[1]); };
  if (f == 0) {
    for (int32_t i = 2; i <= n; ++i) Y[at(i)] = 1.0;
    skaly_basic = 1.0;
    return n;
  }
  const size_t fi = at(f);
  Y[1] = cal.BF_FKT_STARTY[k][fi];
  switch (f) {
    case 1: {
      const bool plus = cal.BF_INF_PLUS_KF;
      for (int32_t i = 3; i <= m; ++i) {
        double y = std::pow(1.0 - r(i), cal.BF_FKT_EXPO[k][0]);
        y = plus ? y * maxinf : y * (maxinf - kfexx);
        y = std::max(0.0, y) + kfexx;
        const double base = plus ? maxinf + kfexx : maxinf;
        Y[at(i)] = base <= 1e-15 ? 0.0 : y / base;
      }
      skaly_basic = plus ? maxinf + kfexx : maxinf;
      break;
    }
    case 2:
      if (layer == 3) Y[1] = std::max(Y[1], static_cast<double>(3.1622768e-6f));
      for (int32_t i = 3; i <= m; ++i) {
        Y[at(i)] = percolation_shape(r(i));
        if (layer == 3) Y[at(i)] = std::max(Y[at(i)], static_cast<double>(1e-5f));
      }
      skaly_basic = kfexx;
      break;
    case 3: {
      for (int32_t i = 3; i <= m; ++i) Y[at(i)] = percolation_shape(r(i));
      const bool on = interflow_by_kind ? kind >= 4 : (layer == 1 || (layer == 2 && layer2_interflow));
      skaly_basic = on ? kfint : 0.0;
      break;
    }
    case 4:
      for (int32_t i = 3; i <= m; ++i) Y[at(i)] = 1.0 - r(i);
      skaly_basic = layer == 1 ? 0.0 : maxkap;
      break;
    case 5:
      for (int32_t i = 3; i <= m; ++i) Y[at(i)] = r(i);
      skaly_basic = layer == 1 ? 1.0 : 0.0;
      break;
    case 6:
      for (int32_t i = 3; i <= m; ++i) {
        const double h = r(i) / 2.0;
        Y[at(i)] = static_cast<double>(0.17f) + static_cast<double>(0.18f) * h + static_cast<double>(2.96f) * h * h;
      }
      skaly_basic = layer == 2 ? 1.0 : 0.0;
      break;
    default:
      skaly_basic = static_cast<double>(51.3f);
      break;
  }
  Y[at(n - 2)] = Y[at(m)];
  if (f == 7) {
    Y[at(n - 1)] = 0.75;
    Y[at(n)] = 1.0;
  } else {
    Y[at(n - 1)] = Y[at(m)];
    Y[at(n)] = Y[at(m)];
  }
  return n;
}

[[gnu::noinline]] bool bf_build_layer_functions(BODSCH_RECORD& o, const BfLayerFunctionInput& in) {
  o.ISRECALC = false;
  o.capacity = 0.0;
  o.SKALX_CALC.fill(0.0);
  o.SKALY_CALC.fill(0.0);
  o.NSTZ.fill(0);
  o.NSTZ_CALC.fill(0);
  o.layout.reset();
  o.layout_form = false;
  o.layout_direct = false;
  // The tables are built here and then shared; the set the object had
  // stays as it is for whoever else reads it.
  BfFunctionTables built;
  for (int32_t f = 1; f <= BF_NFKT; ++f) {
    const size_t fi = at(f);
    o.ISSETFKT[fi] = false;
    const int32_t index = f == 1 && in.layer >= 2 ? 0 : f;
    const double c =
        f == 6 && in.layer == 2 ? std::min(1.0, std::max(0.05, 1.0 - in.ptaw)) : 1.0;
    const int32_t n = BF_FKT_XNODES(in.kind, index, in.dicke, in.wp, in.fk, in.gpv, c, built.X[fi]);
    double skaly = 0.0;
    if (n == 0 || BF_FKT_YNODES(in.layer, in.interflow_by_kind, in.layer2_interflow, in.kind, index, 3, in.maxinf,
                                in.kfexx, in.kfint, in.maxkap, n, built.X[fi], built.Y[fi], skaly) != n) {
      LOG_WRITE("Soil layer " + std::to_string(in.layer) + ": the points of function" +
                    std::string(BF_FKTNAME(f)) + " of soil class " + std::to_string(soil_class_of(in.kind)) +
                    " do not ascend (check WP, FK, GPV and the function factors)",
                "ERROR");
      o.ISRECALC = true;
      // The object keeps what was built so far, as its own set.
      auto own = std::make_shared<BfFunctionTables>(built);
      own->views = bf_tables_of(*own);
      o.functions = std::move(own);
      o.step_views = &o.functions->views;
      return false;
    }
    o.NSTZ[fi] = n;
    o.NSTZ_CALC[fi] = n;
    o.SKALY_BASIC[fi] = skaly;
    o.SKALY_CALC[1 + fi] = skaly;
    FUN_SLOPES(n, built.X[fi], built.Y[fi], built.M[fi]);
    o.SKALX[1 + fi] = o.SKALX_CALC[1 + fi] = 1.0;
    o.capacity = std::max(o.capacity, built.X[fi][at(n)]);
  }
  // All seven functions made: the axis scales are BF_BUILT_AXIS_SCALES,
  // which the step's terms of an object of the quickest form view.
  o.functions = bf_shared_functions(built, o.NSTZ_CALC);
  o.step_views = &o.functions->views;
  o.layout = o.functions->layout;
  // Counts, scales and layout change only here: whether the solver's form
  // with a layout fits the object is settled once for every step.
  BfRates rates{};
  const StorageStep call = BF_LAYER_STEP;
  const StorageResults results{.PROZMIT = rates, .sums = false};
  const StorageTerms terms = bf_layer_terms(o, o.functions->views);
  o.layout_form = storage_layout_form_fits(call, terms, results);
  o.layout_direct = storage_layout_direct_fits(call, terms, results);
  return true;
}

namespace {
// Whether views hold every function of the object with the points the
// solver reads (its counts, which are the layout's where the build settled
// the form with a layout): the one test of the solver's checks that a
// caller's own copy of the views can fail (four counts at a time where the
// processor has the lanes).
bool bf_views_hold_counts(const StorageTables& views, const BODSCH_RECORD& o) {
  static_assert(BF_NFKT == 7 && sizeof views.size >= 7 * sizeof(int32_t) && sizeof o.NSTZ_CALC >= 7 * sizeof(int32_t));
  return !lanes::any_less7(views.size.data(), o.NSTZ_CALC.data());
}
}  // namespace

bool BF_SOLVE_STORAGE(std::string_view kensys, std::string_view aktdatum, int32_t step, const BODSCH_RECORD& o,
                      double start, double& end, BfRates& proz, const StorageTables* views) {
  // The caller's views when it keeps them, else the object's own (the
  // views are large enough that copying them shows in the step).
  const StorageTables& tables = views != nullptr ? *views : o.tables().views;
  const StorageTerms terms = bf_layer_terms(o, tables);
  StorageStep call = BF_LAYER_STEP;
  call.KENSYS = kensys;
  call.AKTDATUM = aktdatum;
  call.dt = step;
  call.capacity = o.capacity;
  StorageResults results{.PROZMIT = proz, .sums = false};
  double s = start, s_end = start;
  // The object's counts and axis scales change only when its functions are
  // built, which settles whether the form with a layout fits them
  // (o.layout_form). What a caller may change after that is checked here:
  // the layout, which must still be the one of the built set (a caller may
  // drop it to have the tables searched), and the views where they are the
  // caller's. STORAGE_ROUTE_LAYOUT takes the test table to the checked call
  // itself.
  const BfFunctionTables& set = o.tables();
  const StorageLayout* layout = o.layout.get();
  const bool settled = o.layout_form & (layout != nullptr) & (layout == set.layout.get()) &&
                       (&tables == &set.views || bf_views_hold_counts(tables, o));
  const int32_t rc = settled ? STORAGE_ROUTE_LAYOUT(call, terms, s, s_end, results)
                             : STORAGE_ROUTE(call, terms, s, s_end, results);
  if ((rc & 1) != 0) return false;
  end = s_end;
  return true;
}

StorageTerms bf_layer_terms(const BODSCH_RECORD& o, const StorageTables& tables) {
  return StorageTerms{.load_flag = true,
                      .NB = 1,
                      .VORZZREI = INFLOW_SIGN,
                      .NFUN = BF_NFKT,
                      .ANZSTZ = std::span<const int32_t>(o.NSTZ_CALC.data(), BF_NFKT),
                      .VORZFUN = SIGNS,
                      .tables = &tables,
                      .BELA = o.SKALY_CALC,
                      .BELAX = o.SKALX_CALC,
                      .layout = o.layout.get(),
                      .sign_values = SIGN_VALUES.data()};
}

StorageTerms bf_layer_terms_base(std::span<const double> scales) {
  return StorageTerms{.load_flag = true,
                      .NB = 1,
                      .VORZZREI = INFLOW_SIGN,
                      .NFUN = BF_NFKT,
                      .VORZFUN = SIGNS,
                      .BELA = scales,
                      .BELAX = BF_BUILT_AXIS_SCALES,
                      .sign_values = SIGN_VALUES.data()};
}

void bf_layer_terms_step(StorageTerms& terms, const BODSCH_RECORD& o) {
  terms.ANZSTZ = std::span<const int32_t>(o.NSTZ_CALC.data(), BF_NFKT);
  terms.tables = o.step_views;
  terms.BELAX = o.SKALX_CALC;
  terms.layout = o.layout.get();
}

void bf_layer_terms_direct(StorageTerms& terms, const BODSCH_RECORD& o) {
  terms.ANZSTZ = std::span<const int32_t>(o.NSTZ_CALC.data(), BF_NFKT);
  terms.tables = o.step_views;
  terms.layout = o.layout.get();
}

void bf_layer_terms_of(StorageTerms& terms, const BODSCH_RECORD& o) {
  bf_layer_terms_step(terms, o);
  terms.BELA = o.SKALY_CALC;
}

bool bf_solve_layer(std::string_view kensys, std::string_view aktdatum, int32_t step, const BODSCH_RECORD& o,
                    const StorageTerms& terms, double start, double& end, BfRates& proz) {
  double s = start, s_end = start;
  StorageStep call = BF_LAYER_STEP;
  call.KENSYS = kensys;
  call.AKTDATUM = aktdatum;
  call.dt = step;
  call.capacity = o.capacity;
  StorageResults results{.PROZMIT = proz, .sums = false};
  const int32_t rc = STORAGE_ROUTE(call, terms, s, s_end, results);
  if ((rc & 1) != 0) return false;
  end = s_end;
  return true;
}

bool bf_solve_layer(StorageStep& call, const StorageTerms& terms, StorageResults& results, const BODSCH_RECORD& o,
                    double& v) {
  double end = v;
  if (!bf_solve_layer(call, terms, results, o, v, end)) return false;
  v = end;
  return true;
}

bool bf_solve_layer(StorageStep& call, const StorageTerms& terms, StorageResults& results, const BODSCH_RECORD& o,
                    double& start, double& end) {
  call.capacity = o.capacity;
  // start is the solver's running volume, which it restores on return.
  const int32_t rc = o.layout_direct ? STORAGE_ROUTE_LAYOUT_DIRECT(call, terms, start, end, results)
                     : o.layout_form  ? STORAGE_ROUTE_LAYOUT(call, terms, start, end, results)
                                      : STORAGE_ROUTE(call, terms, start, end, results);
  if ((rc & 1) != 0) [[unlikely]] {
    end = start;
    return false;
  }
  return true;
}

bool bf_solve_layer_direct(StorageStep& call, const StorageTerms& terms, StorageResults& results,
                           const BODSCH_RECORD& o, double& start, double& end) {
  call.capacity = o.capacity;
  if ((STORAGE_ROUTE_LAYOUT_DIRECT(call, terms, start, end, results) & 1) != 0) [[unlikely]] {
    end = start;
    return false;
  }
  return true;
}

StorageTables bf_layer_tables(const BODSCH_RECORD& o) { return o.tables().views; }

void BF_SOLVE_EXPLICIT(int32_t step, const BODSCH_RECORD& o, double start, double& end, BfRates& proz,
                       std::span<const double> scales) {
  constexpr int32_t nzrei = 1;
  const BfFunctionTables& t = o.tables();
  const std::span<const double> c = scales.size() >= BODSCH_STEP_TERMS ? scales : o.SKALY_CALC;
  const auto q = [&](int32_t f, double v) {
    const size_t fi = at(f);
    return static_cast<double>(SIGNS[fi]) * TAB_INTERPOL_R8(o.NSTZ_CALC[fi], t.Y[fi], t.X[fi], v) *
           c[static_cast<size_t>(nzrei) + fi];
  };
  double inflow = 0.0;
  for (int32_t k = 0; k < nzrei; ++k) inflow += c[static_cast<size_t>(k)];
  const double dt = static_cast<double>(step);
  BfRates q1{};
  double sum1 = 0.0;
  for (int32_t f = 1; f <= 6; ++f) sum1 += q1[at(f)] = q(f, start);
  const double v1 = start + dt * (inflow + sum1);
  double sum = 0.0;
  for (int32_t f = 1; f <= 6; ++f) sum += proz[at(f)] = (q1[at(f)] + q(f, v1)) / 2.0;
  double v = start + dt * (inflow + sum);
  proz[6] = 0.0;
  if (v > o.capacity) {
    // The excess leaves as overflow; the rates that produced v stay, so the
    // balance closes: end = start + step (inflow + rates 1..6 - excess/step).
    proz[6] = (v - o.capacity) / dt;
    v = o.capacity;
  }
  end = v;
}

[[gnu::cold, gnu::noinline]] bool BF_FKT_WRITETABLE(int32_t unit, std::string_view aktdatum, int32_t f,
                                                    std::string_view kensys, int32_t hydrotope, int32_t layer,
                                                    float inwp, float infk, float ingpv, double dicke,
                                                    const BODSCH_RECORD& o, std::span<const double> scales) {
  if (f < 1 || f > BF_NFKT) return false;
  const std::span<const double> c = scales.size() >= BODSCH_STEP_TERMS ? scales : o.SKALY_CALC;
  const std::string name = std::string(trim_right_blanks(BF_FKTNAME(f))) + ".FKT";
  if (FILE_OPEN_TEXT(unit, name, 4) != 1) return false;
  unit_write_line(unit, "KENSYS EFLID Schicht  WP    FK   GPV   Dicke");
  unit_write_line(unit, "   -     -      -    mm/m  mm/m  mm/m    m");
  std::string line(trim_right_blanks(BF_FKTNAME(f)));
  put_X(line, 1);
  put_A(line, kensys);
  put_I(line, hydrotope, 4);
  put_X(line, 1);
  put_I(line, layer, 4);
  for (double v : {static_cast<double>(inwp), static_cast<double>(infk), static_cast<double>(ingpv), dicke}) {
    put_X(line, 1);
    put_F(line, v, 8, 3);
  }
  put_X(line, 1);
  put_A(line, aktdatum.substr(0, std::min<size_t>(16, aktdatum.size())), 16);
  unit_write_line(unit, line);
  const size_t fi = at(f);
  const BfFunctionTables& t = o.tables();
  for (int32_t i = 1; i <= o.NSTZ_CALC[fi]; ++i) {
    line.clear();
    put_X(line, 1);
    put_X(line, 1);
    put_F(line, t.X[fi][at(i)] / (dicke * 1000.0), 35, 10);
    put_X(line, 1);
    put_F(line, t.Y[fi][at(i)] * 3600.0 / 1000.0 * c[1 + fi] * BF_VORZEICHEN(f), 35, 10);
    unit_write_line(unit, line);
  }
  FILE_CLOSE(unit);
  return true;
}

void BF_STORAGE_UPDATE(int32_t step, double start, double& end, bool all_terms, int32_t n, std::span<const double> rates,
                       const double* extra) {
  double sum = 0.0;
  const int32_t count = std::clamp(n, 0, static_cast<int32_t>(rates.size()));
  for (int32_t i = 1; i <= count; ++i)
    if (all_terms || i != 7) sum += rates[at(i)];
  end = start + static_cast<double>(step) * sum;
  if (extra != nullptr) end += static_cast<double>(step) * std::fabs(*extra);
}

}  // namespace qx
