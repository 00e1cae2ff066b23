// The time step of a basin: the factor and table of every release function,
// the tables built from weirs and pipe outlets over the storage curve, the
// steepness check, the storage solver, the outlets and the volume sums.
//
// A pass starts from the content and the sums at the start of the step, so
// repeated passes do not accumulate. The step allocates nothing: the
// solver reads the functions' current tables where the function module
// keeps them and the structure tables where the basin keeps them, and a
// structure table is rebuilt only when an input of it changed.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/edit_descriptor.h"
#include "core/log_file.h"
#include "core/unit_table.h"
#include "elements/basin/basin.h"
#include "elements/structures/structures.h"
#include "model/controls.h"
#include "model/functions.h"
#include "model/release_tables.h"
#include "model/run_error.h"
#include "model/storage_curves.h"
#include "model/storage_solver.h"
#include "model/table_interpolation.h"
#include "network/run_context.h"

namespace qx {

namespace {

constexpr int32_t BEK_ERR_WEIR_LEVELS = -41;
constexpr int32_t BEK_ERR_TOO_STEEP = -10;
// Sign of the single term ahead of the release functions, the inflow that BEK_STEP puts into
// BELA[0]; +1 makes it add to the content.
constexpr std::array<int32_t, 1> BEK_INFLOW_SIGN{1};

// The work arrays of the module's steps.
struct BasinWork {
  // Slot 0 belongs to the inflow and slot 1 + k to release function k, hence one place more than
  // BEK_MAXFUN.
  std::array<double, 1 + BEK_MAXFUN> BELA{}, BELAX{};
  std::array<double, BEK_MAXFUN> FAKFUN{}, PROZMIT{};
  std::array<int32_t, BEK_MAXFUN> ANZSTZ{}, VORZFUN{};
  StorageTables tables;
  std::array<float, BEK_STRUCT_ROWS> H{};
  std::array<double, BEK_STRUCT_ROWS> Q{};
  std::array<double, BEK_MAXTABLE> PX{}, PY{};  // the proposal of a too steep table
};
// One set of work arrays shared by all basins. BEK_STEP fills it anew for the basin at hand, and
// structure_table and BEK_CHECKFKT use it too, so two basin steps must not overlap.
BasinWork g_work;

// Why a step failed, for its log entry.
void step_failed(const BEK_RECORD& r, int32_t k, std::string_view cause) {
  std::string t = "Storage basin " + std::string(r.KENSYS.view());
  // A negative k stands for a cause that belongs to no single function, and the name is then left
  // out.
  if (k >= 0) t += ", release function " + std::string(r.KENFUN[static_cast<size_t>(k)].view());
  t += ": ";
  t += cause;
  LOG_WRITE(t, LOG_KIND_ERROR());
}

// The storage curve's levels and volumes; empty without a curve.
struct Curve {
  std::span<const float> wsp;
  std::span<const double> vol;
  int32_t n = 0;
};

Curve curve_of(const BEK_RECORD& r) {
  const FKNLRecord* c = r.FKNLID > 0 ? FKNL_GETPTR(r.FKNLID) : nullptr;
  if (c == nullptr) return {};
  // The usable length is the smallest of the stated point count, BEK_MAXCURVE and the two array
  // lengths, so a count of 20 over 15 stored levels gives 15. The spans point into the curve's own
  // record and copy nothing.
  const int32_t n = std::min({c->NPKT, BEK_MAXCURVE, static_cast<int32_t>(c->WSP.size()),
                              static_cast<int32_t>(c->VOLF.size())});
  return {std::span<const float>(c->WSP.data(), static_cast<size_t>(std::max(n, 0))),
          std::span<const double>(c->VOLF.data(), static_cast<size_t>(std::max(n, 0))), std::max(n, 0)};
}

// Builds (when an input changed) the volume-discharge table of function k
// from its structure; false after the log entry of the cause.
bool structure_table(BEK_RECORD& r, size_t k, const Curve& c) {
  const int32_t id = r.HYAID[k];
  const bool weir = r.SKALTYP[k] == BEK_SOURCE_WEIR;
  if (c.n < 1) {
    step_failed(r, static_cast<int32_t>(k), "the basin has no storage curve for its structure table");
    return false;
  }
  const float HoMin = HYA_GETLEVEL(id);
  // A basin without a capacity takes its current content as capacity. The value stays in the
  // record, so later passes and the solver's capacity use it too.
  if (r.VOLMAX <= 0.0) r.VOLMAX = r.VOLBEK[0];
  const float HoMax = TAB_INTERPOL_R4R8(c.n, c.wsp, c.vol, r.VOLMAX);
  // A weir needs a level range above its lowest level to build a table over; equal levels already
  // fail. Pipe outlets are not held to this.
  if (weir && HoMax <= HoMin) {
    SIM_ERRCODE() = BEK_ERR_WEIR_LEVELS;
    step_failed(r, static_cast<int32_t>(k), "the level at the capacity is not above the weir's lowest level (-41)");
    return false;
  }
  const int32_t ktr = HYA_GETKTRID(id);
  const float downstream = ktr >= 1 ? KTR_GETFAKTOR(ktr, 1) : 0.0f;
  // Levels at or below 0 take the current content as their volume.
  const double content = HoMin <= 0.0f ? r.VOLBEK[0] : 0.0;
  // While the structure test output is on, the kept table is never reused and every pass builds it
  // again.
  const bool test_output = run_context().hya_test_unit > 0;
  BekStructureTable& t = r.structure[k];
  // The comparisons are exact on purpose of reuse: the stored values are copies of these same
  // inputs, so unchanged inputs match bit for bit and the smallest change leads to a rebuild.
  if (t.valid && !test_output && t.HoMin == HoMin && t.HoMax == HoMax && t.downstream == downstream &&
      t.content == content && t.VOLMAX == r.VOLMAX)
    return true;
  // Cleared before the build starts, so that a failure halfway cannot leave a table that the next
  // pass would take as current.
  t.valid = false;
  BasinWork& w = g_work;
  // BEK_STEP sets this factor to 1.0 for weirs and pipe outlets, which is why it is not among the
  // compared inputs. A factor that varied would have to be added there.
  const double fak = w.FAKFUN[k];
  bool ok = false;
  if (weir) {
    const float inHo = TAB_INTERPOL_R4R8(c.n, c.wsp, c.vol, r.VOLBEK[0]);
    ok = HYA_WEIRTABLE(id, HoMin, HoMax, inHo, fak, BEK_STRUCT_ROWS, w.H, w.Q);
  } else {
    ok = HYA_PIPETABLE(id, HoMin, HoMax, fak, BEK_STRUCT_ROWS, w.H, w.Q);
  }
  if (!ok) {
    step_failed(r, static_cast<int32_t>(k),
                weir ? "the weir's discharge table cannot be built" : "the pipe outlet's discharge table cannot be built");
    return false;
  }
  const auto volume_at = [&](float level) {
    // The curve is read only for levels above 0; other levels map to the current content. That
    // makes the content an input of the table when the lowest level is at or below 0.
    return level > 0.0f ? TAB_INTERPOL_R8R4(c.n, c.vol, c.wsp, level) : r.VOLBEK[0];
  };
  int32_t n = 0;
  if (!structure_table_points(BEK_STRUCT_ROWS, HoMin, w.H, w.Q, volume_at, t.X, t.Y, t.M, n)) {
    step_failed(r, static_cast<int32_t>(k), "the slopes of the structure table cannot be formed");
    return false;
  }
  // The inputs are stored only after the points and slopes are formed, and valid is set last.
  t.n = n;
  t.HoMin = HoMin;
  t.HoMax = HoMax;
  t.downstream = downstream;
  t.content = content;
  t.VOLMAX = r.VOLMAX;
  t.valid = true;
  return true;
}

}  // namespace

// Points the table entries of weir and pipe functions at the basin's own structure tables and
// leaves the entries of other functions as they were. The pointers lead into r.structure, so the
// record must outlive the use of XWERT. The first table that cannot be built ends the call with
// false.
bool BEK_RELEASE(BEK_RECORD& r, int32_t NPRE, int32_t NFUN, std::span<int32_t> ANZSTZ, StorageTables& XWERT,
                 std::span<double> BELA, std::span<const double> FAKFUN) {
  const Curve c = curve_of(r);
  const size_t nfun = std::min({static_cast<size_t>(std::clamp(NFUN, 0, BEK_MAXFUN)), ANZSTZ.size(), FAKFUN.size()});
  const size_t first = static_cast<size_t>(std::max(NPRE, 0));
  for (size_t k = 0; k < nfun; ++k) {
    if (r.SKALTYP[k] != BEK_SOURCE_WEIR && r.SKALTYP[k] != BEK_SOURCE_PIPE) continue;
    if (!structure_table(r, k, c)) return false;
    const BekStructureTable& t = r.structure[k];
    ANZSTZ[k] = t.n;
    XWERT.X[k] = t.X.data();
    XWERT.Y[k] = t.Y.data();
    XWERT.M[k] = t.M.data();
    XWERT.size[k] = BEK_STRUCT_POINTS;
    // Factors follow the NPRE leading terms: with NPRE = 1, function 0 has its factor in BELA[1].
    if (first + k < BELA.size()) BELA[first + k] = FAKFUN[k];
  }
  return true;
}

// The proposal widens a copy: the basin keeps its table.
bool BEK_CHECKFKT(const BEK_RECORD& r, int32_t NPRE, int32_t NFUN, std::span<const int32_t> ANZSTZ,
                  const StorageTables& XWERT, std::span<const double> BELA, std::span<const double> BELAX) {
  BasinWork& w = g_work;
  const size_t nfun = std::min(static_cast<size_t>(std::clamp(NFUN, 0, BEK_MAXFUN)), ANZSTZ.size());
  const size_t first = static_cast<size_t>(std::max(NPRE, 0));
  for (size_t k = 0; k < nfun; ++k) {
    // A factor or summand beyond the end of its span counts as 1.0.
    const double a = first + k < BELA.size() ? BELA[first + k] : 1.0;
    const double b = first + k < BELAX.size() ? BELAX[first + k] : 1.0;
    const int32_t n = ANZSTZ[k];
    const int32_t seg = release_table_steep_point(n, XWERT.X[k], XWERT.Y[k], a, b, BEK_MAXSLOPE);
    // Segment 0 means that no segment exceeds the limit. The first function with a steep segment
    // ends the check, so one call proposes at most one table.
    if (seg == 0) continue;
    SIM_ERRCODE() = BEK_ERR_TOO_STEEP;
    for (int32_t j = 0; j < n; ++j) {
      w.PX[static_cast<size_t>(j)] = XWERT.X[k][j];
      w.PY[static_cast<size_t>(j)] = XWERT.Y[k][j];
    }
    release_table_proposal(BEK_PROPOSAL_UNIT, BEK_PROPOSAL_FILE, r.KENSYS.full(), r.KENFUN[k].full(), n, seg, a, b,
                           BEK_MAXSLOPE, w.PX.data(), w.PY.data());
    step_failed(r, static_cast<int32_t>(k),
                "a segment of the release table is steeper than 57 (-10); a flatter table is proposed in " +
                    std::string(BEK_PROPOSAL_FILE));
    return false;
  }
  return true;
}

// Collects factors and tables, lets BEK_RELEASE put in the structure tables, checks the steepness,
// routes the storage and then spreads the results. On a failure the content, the volume sums and
// the outlet flows keep their values, but QZU already holds the new inflow.
bool BEK_STEP(int32_t i, std::string_view AKTDATUM, int32_t DT, float QIN, int32_t NAB, std::span<float> QQAB,
              std::span<float> QTAB) {
  BEK_RECORD* rp = BEK_GETPTR(i);
  if (rp == nullptr) return false;
  BEK_RECORD& r = *rp;
  BasinWork& w = g_work;
  const int32_t nfun = std::clamp(r.NFUN, 0, BEK_MAXFUN);
  r.QZU = static_cast<double>(QIN);
  w.BELA.fill(1.0);
  w.BELAX.fill(1.0);
  bool structures = false;
  for (size_t k = 0; k < static_cast<size_t>(nfun); ++k) {
    if (r.HYAID[k] > 0) structures = true;
    const double control = r.KTRID[k] > 0 ? static_cast<double>(KTR_GETFAKTOR(r.KTRID[k], 1)) : 1.0;
    const bool structure_kind = r.SKALTYP[k] == BEK_SOURCE_WEIR || r.SKALTYP[k] == BEK_SOURCE_PIPE;
    // A control factor scales only functions with a table of their own; a weir or pipe outlet
    // keeps 1.0 even with a KTRID.
    w.FAKFUN[k] = structure_kind ? 1.0 : control;
    // The current table where the function module keeps it.
    const FKTRecord* f = r.FKTID[k] > 0 ? FKT_GETREC(r.FKTID[k]) : nullptr;
    if (f != nullptr) {
      w.ANZSTZ[k] = std::clamp(f->NAKT, 0, BEK_MAXTABLE);
      w.tables.X[k] = f->XAKT.data();
      w.tables.Y[k] = f->YAKT.data();
      w.tables.M[k] = f->MAKT.data();
      w.tables.size[k] = static_cast<int32_t>(f->XAKT.size());
    } else {
      // The zero count, not the pointers, tells that there is no table. BEK_RELEASE replaces it
      // for weirs and pipe outlets, and the failure branch after the solver searches for it.
      w.ANZSTZ[k] = 0;
      w.tables.size[k] = 0;
    }
    w.VORZFUN[k] = r.VORZ[k];
  }
  // Index 1 is the content at the start of the step; index 0 may already hold the result of an
  // earlier pass.
  const double VOL0 = r.VOLBEK[1];
  double VOL1 = VOL0;
  w.BELA[0] = r.QZU;
  for (size_t k = 0; k < static_cast<size_t>(nfun); ++k) w.BELA[1 + k] = w.FAKFUN[k];

  // BEK_RELEASE has to run before the check, so that the structure tables are tested for steepness
  // as well.
  if (structures && !BEK_RELEASE(r, r.NPRE, nfun, w.ANZSTZ, w.tables, w.BELA, w.FAKFUN)) return false;
  if (!BEK_CHECKFKT(r, r.NPRE, nfun, w.ANZSTZ, w.tables, w.BELA, w.BELAX)) return false;

  const StorageStep step{.KENSYS = r.KENSYS.full(), .kind = 5, .AKTDATUM = AKTDATUM, .dt = DT, .capacity = r.VOLMAX};
  const StorageTerms terms{.load_flag = true,
                           .NB = r.NPRE,
                           .VORZZREI = BEK_INFLOW_SIGN,
                           .NFUN = nfun,
                           .ANZSTZ = std::span<const int32_t>(w.ANZSTZ.data(), static_cast<size_t>(nfun)),
                           .VORZFUN = std::span<const int32_t>(w.VORZFUN.data(), static_cast<size_t>(nfun)),
                           .tables = &w.tables,
                           .BELA = std::span<const double>(w.BELA.data(), static_cast<size_t>(1 + nfun)),
                           .BELAX = std::span<const double>(w.BELAX.data(), static_cast<size_t>(1 + nfun))};
  w.PROZMIT.fill(0.0);
  StorageResults results{.PROZMIT = std::span<double>(w.PROZMIT.data(), static_cast<size_t>(nfun))};
  double S = VOL0;
  const int32_t rc = STORAGE_ROUTE(step, terms, S, VOL1, results);
  // Only the lowest bit of the return code counts as failure: 3 fails, 2 goes on.
  if ((rc & 1) != 0) {
    int32_t empty = -1;
    // Looks for the first function without a table so that the log can name it. With none found,
    // empty stays -1 and the general cause is logged.
    for (int32_t k = 0; k < nfun && empty < 0; ++k)
      if (w.ANZSTZ[static_cast<size_t>(k)] < 1) empty = k;
    step_failed(r, empty, empty >= 0 ? "the release function has no table" : "the storage solver failed");
    return false;
  }

  r.VOLBEK[0] = VOL1;
  const size_t nab = std::min({static_cast<size_t>(std::max(NAB, 0)), QQAB.size(), QTAB.size()});
  // Only the first nab outlets are cleared and filled; entries beyond them are not touched. QTAB
  // receives nothing but these zeros.
  for (size_t o = 0; o < nab; ++o) QQAB[o] = QTAB[o] = 0.0f;
  double released = 0.0;
  for (size_t k = 0; k < static_cast<size_t>(nfun); ++k) {
    // The sign is applied once here, and the same signed flow goes to FKTQAB, the outlet and the
    // released sum.
    const double q = static_cast<double>(r.VORZ[k]) * w.PROZMIT[k];
    r.FKTQAB[k] = static_cast<float>(q);
    const int32_t outlet = r.IABSYS[k];
    // Outlets count from 1, and a function without one adds to neither sum. Several functions may
    // share an outlet: 0.5 and 0.3 for outlet 2 give 0.8 in QQAB[1]. An outlet number above nab
    // has no place in QQAB, yet its flow still counts as released.
    if (outlet >= 1) {
      if (static_cast<size_t>(outlet) <= nab) QQAB[static_cast<size_t>(outlet - 1)] += static_cast<float>(q);
      released += q;
    }
  }
  // Each sum is the start value plus this step's share, so a repeated pass replaces the earlier
  // result. With DT = 300 and QIN = 2 the inflow sum grows by 0.6. This product is formed in float
  // and widened afterwards, whereas the outflow is computed in double; changing either alters the
  // last digits.
  r.VOLZU[0] = r.VOLZU[1] + static_cast<double>(static_cast<float>(DT) * QIN / 1000.0f);
  r.VOLAB[0] = r.VOLAB[1] + static_cast<double>(DT) * released / 1000.0;
  r.VOLSURFACE[0] = 0.0;
  return true;
}

// Level for a volume from the basin's storage curve. A basin without a curve gives 0.0, which
// cannot be told from a true level of 0.
float bek_level_at(const BEK_RECORD& r, double volume) {
  const Curve c = curve_of(r);
  return c.n > 0 ? TAB_INTERPOL_R4R8(c.n, c.wsp, c.vol, volume) : 0.0f;
}

// The reverse lookup of bek_level_at, with the same 0.0 when there is no curve.
double bek_volume_at(const BEK_RECORD& r, float level) {
  const Curve c = curve_of(r);
  return c.n > 0 ? TAB_INTERPOL_R8R4(c.n, c.vol, c.wsp, level) : 0.0;
}

}  // namespace qx
