// The reservoir's tables: look-ups on its storage curve, the rows and the
// content-discharge tables of its hydraulic structures, the merge of a
// release table with its limit, the surface functions, and the accessors
// of the function and limit records.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "core/log_file.h"
#include "elements/reservoir/reservoir_run.h"
#include "elements/structures/structures.h"
#include "model/controls.h"
#include "model/functions.h"
#include "model/release_tables.h"
#include "model/run_error.h"
#include "model/storage_curves.h"
#include "model/storage_solver.h"
#include "network/run_context.h"

namespace qx {

namespace {

[[gnu::noinline]] TalWork& make_tal_work(ReservoirState& s) {
  s.work = std::make_shared<TalWork>();
  return *s.work;
}

}  // namespace

TalWork& tal_work() {
  ReservoirState& s = reservoir_state();
  if (!s.work) [[unlikely]]
    return make_tal_work(s);
  return *s.work;
}

double TAL_GETVOL(int32_t i, float L) {
  const TAL_RECORD* r = TAL_GET(i);
  if (r == nullptr) return 0.0;
  if (L <= 0.0f) return r->VOLTAL[0];
  return FKNL_VOL_AT_WSP(r->FKNLID, L);
}

namespace {

// Whether p was read on curve `id` at content V (the same bits).
bool tal_kept_at(const TAL_RECORD::CurvePoint& p, int32_t id, double V) {
  return p.FKNLID == id && id != 0 && std::bit_cast<uint64_t>(p.V) == std::bit_cast<uint64_t>(V);
}

}  // namespace

float tal_level_at(const TAL_RECORD& r, double& V) {
  if (V < 0.0) V = 1e-6;
  TAL_RECORD::CurvePoint& p = r.level_at;
  if (!tal_kept_at(p, r.FKNLID, V)) p = {r.FKNLID, V, FKNL_WSP_AT_VOL(r.FKNLID, V)};
  return static_cast<float>(p.value);
}

float TAL_GETWSP(int32_t i, double& V) {
  const TAL_RECORD* r = TAL_GET(i);
  return r != nullptr ? tal_level_at(*r, V) : 0.0f;
}

double tal_area_at(const TAL_RECORD& r, double V) {
  TAL_RECORD::CurvePoint& p = r.area_at;
  if (!tal_kept_at(p, r.FKNLID, V)) p = {r.FKNLID, V, FKNL_AREA_AT_VOL(r.FKNLID, V)};
  return p.value;
}

double TAL_GETAREA(int32_t i, double V) {
  const TAL_RECORD* r = TAL_GET(i);
  if (r == nullptr) return 0.0;
  return tal_area_at(*r, V < 0.0 ? 1e-6 : V);
}

int32_t TAL_TABLESTEPS(int32_t i, float L1, float L2) {
  const bool ok = TAL_GET(i) != nullptr;
  const double V1 = ok ? TAL_GETVOL(i, L1) : 0.0;
  const double V2 = ok ? TAL_GETVOL(i, L2) : 0.0;
  const double dV = V2 - V1;
  if (dV < 1.0) return 1;
  const double k = std::trunc(std::log(dV));
  if (k <= 0.0) return 1;
  if (k > 18.0) return 18;
  return static_cast<int32_t>(k);
}

bool TAL_HYATABLE(TAL_RECORD& r, int32_t i, TalWork& w) {
  if (r.NFUN < 1) return true;
  const TalPulsMode puls(r);
  const int32_t nfun = std::clamp(r.NFUN, 0, TAL_NFUN_MAX);
  uint32_t functions = 0;
  for (size_t j = 0; j < static_cast<size_t>(nfun); ++j)
    if (w.F[j] != nullptr && w.F[j]->HYAID > 0) functions |= uint32_t{1} << j;
  return tal_structure_tables(r, i, w, functions);
}

namespace {
[[gnu::noinline]] bool structure_table_pass(TAL_RECORD& r, int32_t i, TalWork& w, size_t j, TFKT_RECORD& f,
                                            TalStructureTable& t,
                                            bool test_output);
}  // namespace

bool tal_structure_tables(TAL_RECORD& r, int32_t i, TalWork& w, uint32_t functions) {
  const int32_t nfun = std::clamp(r.NFUN, 0, TAL_NFUN_MAX);
  if (nfun < 1) return true;
  ReservoirState& s = reservoir_state();
  const bool test_output = run_context().hya_test_unit > 0;
  const size_t npre = static_cast<size_t>(r.NPRE);
  // Functions in their order, as a loop over all of them would take them.
  functions &= (uint32_t{1} << nfun) - 1;
  for (uint32_t left = functions; left != 0; left &= left - 1) {
    const size_t j = static_cast<size_t>(std::countr_zero(left));
    TFKT_RECORD* f = w.F[j];
    if (f == nullptr || f->HYAID <= 0) continue;
    const int32_t id = f->HYAID;
    const int32_t kind = f->SKALTYP;
    if (kind != TAL_SOURCE_WEIR && kind != TAL_SOURCE_PIPE && kind != TAL_SOURCE_POWER) continue;
    if (f->structure_slot < 1 || f->structure_slot > static_cast<int32_t>(s.structure_tables.size())) {
      tal_failed(r, static_cast<int32_t>(j), "the structure function has no table of its own");
      return false;
    }
    TalStructureTable& t = s.structure_tables[static_cast<size_t>(f->structure_slot - 1)];
    // Nothing the table or the levels came from has moved since the last
    // pass: the structure has no control and was not written, the curve was
    // not written, and the record's curve, capacity, the function's factor
    // and (where the table starts at the bottom) the content are the same.
    const TalStructureTable::Pass& kept = t.pass;
    if (kept.record == &r && kept.function == f && kept.slot == i && kept.id == id && kept.kind == kind &&
        kept.FKNLID == r.FKNLID && kept.curves == fknl_writes() &&
        kept.VOLMAX == std::bit_cast<uint64_t>(r.VOLMAX) && kept.factor == std::bit_cast<uint64_t>(w.FAKFUN[j]) &&
        (!kept.reads_content || kept.content == std::bit_cast<uint64_t>(r.VOLTAL[0])) && t.valid && !test_output &&
        hya_link_kept(t.link, id)) [[likely]] {
      f->HYAFAK = static_cast<float>(t.link.controlled.faktor);
    } else if (!structure_table_pass(r, i, w, j, *f, t, test_output)) {
      return false;
    }
    w.ANZSTZ[j] = t.n;
    w.tables.X[j] = t.X.data();
    w.tables.Y[j] = t.Y.data();
    w.tables.M[j] = t.M.data();
    w.tables.size[j] = static_cast<int32_t>(TalStructureTable::POINTS);
    w.table_generation[j] = t.generation;
    w.BELA[npre + j] = w.FAKFUN[j];
  }
  return true;
}

namespace {

// The table of function j checked against its inputs, built again where
// one moved; what it read kept in t.pass where the structure has no
// control.
bool structure_table_pass(TAL_RECORD& r, int32_t i, TalWork& w, size_t j, TFKT_RECORD& fr, TalStructureTable& t,
                          bool test_output) {
  TFKT_RECORD* f = &fr;
  const int32_t id = f->HYAID;
  const int32_t kind = f->SKALTYP;
  t.pass.record = nullptr;
  // The structure's values read through its kept slot, each control once.
  const HyaControlled hc = hya_linked_controlled(t.link, id);
  // The levels of the empty and of the full reservoir, read once for the
  // curve and the capacity.
  TAL_RECORD::CurveReadings& c = r.curve_readings;
  if (i < 1 || c.slot != i || c.FKNLID != r.FKNLID || !(c.VOLMAX == r.VOLMAX) || c.curves != fknl_writes()) {
    double empty = 0.0, vmax = r.VOLMAX;
    c.empty_level = TAL_GETWSP(i, empty);
    c.full_level = TAL_GETWSP(i, vmax);
    c.slot = i;
    c.FKNLID = r.FKNLID;
    c.VOLMAX = r.VOLMAX;
    c.curves = fknl_writes();
  }
  const float L0 = c.empty_level;
  float Lmin = hc.level;
  // A pipe outlet's table starts at its own lowest level.
  if (kind != TAL_SOURCE_PIPE && Lmin < L0) Lmin = L0;
  f->HYAFAK = static_cast<float>(hc.faktor);
  double vcur = r.VOLTAL[0];
  const float Lmax = c.full_level;
  if (kind == TAL_SOURCE_WEIR) {
    if (Lmax <= Lmin) {
      SIM_ERRCODE() = TAL_ERR_WEIR_LEVELS;
      tal_failed(r, static_cast<int32_t>(j), "the level at the capacity is not above the weir's lowest level (-40)");
      return false;
    }
  }
  // The rows follow from the levels on the storage curve: while the curve
  // is not written, the levels of the last build give its rows.
  const bool levels_kept = t.valid && t.Lmin == Lmin && t.Lmax == Lmax && t.curves == fknl_writes();
  const int32_t N = levels_kept ? t.rows : std::min(TAL_TABLESTEPS(i, Lmin, Lmax), TAL_HYA_ROWS);
  // What the structure's discharges depend on beside the levels.
  const float downstream = hc.downstream;
  const float crest = kind == TAL_SOURCE_WEIR ? hc.crest : 0.0f;
  const double content = Lmin <= 0.0f ? r.VOLTAL[0] : 0.0;
  // The current level enters only the structures' test output, which
  // rebuilds every table.
  // With the levels kept, so are the rows.
  const bool same = levels_kept && !test_output && t.downstream == downstream && t.crest == crest &&
                    t.factor == w.FAKFUN[j] && t.content == content && t.VOLMAX == r.VOLMAX;
  if (!same) {
    t.valid = false;
    const float Lcur = kind == TAL_SOURCE_WEIR ? TAL_GETWSP(i, vcur) : 0.0f;
    const std::span<float> H(w.H.data(), static_cast<size_t>(N));
    const std::span<double> Q(w.Q.data(), static_cast<size_t>(N));
    bool ok = false;
    if (kind == TAL_SOURCE_WEIR)
      ok = HYA_WEIRTABLE(id, Lmin, Lmax, Lcur, w.FAKFUN[j], N, H, Q);
    else if (kind == TAL_SOURCE_PIPE)
      ok = HYA_PIPETABLE(id, Lmin, Lmax, w.FAKFUN[j], N, H, Q);
    else
      ok = HYA_POWERTABLE(id, Lmin, Lmax, w.FAKFUN[j], N, H, Q);
    if (!ok) {
      tal_failed(r, static_cast<int32_t>(j), "the structure's discharge table cannot be built");
      return false;
    }
    const auto volume_at = [i](float level) { return TAL_GETVOL(i, level); };
    int32_t n = 0;
    if (!structure_table_points(N, Lmin, H, Q, volume_at, t.X, t.Y, t.M, n)) {
      tal_failed(r, static_cast<int32_t>(j), "the slopes of the structure table cannot be formed");
      return false;
    }
    t.n = n;
    t.Lmin = Lmin;
    t.Lmax = Lmax;
    t.Lcur = Lcur;
    t.downstream = downstream;
    t.crest = crest;
    t.factor = w.FAKFUN[j];
    t.content = content;
    t.VOLMAX = r.VOLMAX;
    t.rows = N;
    t.curves = fknl_writes();
    t.generation = fkt_next_generation();
    t.valid = true;
  }
  // The link keeps the structure's values only while it has no control.
  if (i >= 1 && !test_output && hya_link_kept(t.link, id)) {
    TalStructureTable::Pass& p = t.pass;
    p.record = &r;
    p.function = f;
    p.slot = i;
    p.id = id;
    p.kind = kind;
    p.FKNLID = r.FKNLID;
    p.curves = fknl_writes();
    p.VOLMAX = std::bit_cast<uint64_t>(r.VOLMAX);
    p.factor = std::bit_cast<uint64_t>(w.FAKFUN[j]);
    p.reads_content = Lmin <= 0.0f;
    p.content = std::bit_cast<uint64_t>(content);
  }
  return true;
}

}  // namespace

namespace {

// The values of a table at ascending x, one after the other: its Y where an
// X equals x, else read on the segment ending at the first X above x (the
// last segment beyond the last point); the first value below the first
// point.
struct TableCursor {
  int32_t n;
  const double *X, *Y, *M;
  int32_t i = 0;  // the first point whose X is not below the last x asked
  double at(double x) {
    if (n < 2 || x < X[0]) return Y[0];
    while (i < n && X[i] < x) ++i;
    if (i < n && X[i] == x) return Y[i];
    const int32_t k = i < n ? i : n - 1;
    return Y[k - 1] + (x - X[k - 1]) * M[k];
  }
};

}  // namespace

int32_t TAL_MERGETABLE(double F, int32_t n, const double* XFUN, const double* YFUN, int32_t m, const double* XGRZ,
                       const double* YGRZ, const double* MGRZ, double* XNEU, double* YNEU, double* MNEU) {
  // Both tables need points: a function segment and a limit point.
  if (n < 2 || m < 1 || n > TAL_TABLE_MAX || m > TAL_TABLE_MAX) return 0;
  TalWork& w = tal_work();
  double* XTMP = w.XTMP.data();
  double* YTMP = w.YTMP.data();
  double* MTMP = w.MTMP.data();
  const size_t un = static_cast<size_t>(n);
  for (size_t i = 0; i < un; ++i) {
    XTMP[i] = XFUN[i];
    YTMP[i] = YFUN[i] * F;
  }
  if (!FUN_SLOPES(n, std::span<const double>(XTMP, un), std::span<const double>(YTMP, un),
                  std::span<double>(MTMP, un)))
    return 0;
  int32_t c = n;
  for (size_t i = 0; i < un; ++i) XNEU[i] = XTMP[i];
  const auto add = [&](double x) {
    if (c >= TAL_TABLE_MAX) {
      ++c;  // too many: the count alone goes on
      return;
    }
    XNEU[c++] = x;
  };
  // The function's X are ascending, and so are the limit's: one sweep finds
  // the limit X that are not among them.
  for (int32_t k = 0, q = 0; k < m; ++k) {
    const double x = XGRZ[k];
    while (q < n && XTMP[q] < x) ++q;
    const bool there = (q < n && XTMP[q] == x) || (c > n && c <= TAL_TABLE_MAX && XNEU[c - 1] == x);
    if (!there) add(x);
  }
  // Crossings: each limit segment against the function segment holding its
  // right end.
  for (int32_t i = 1, k = 1; i < n && k < m;) {
    if (XGRZ[k] > XTMP[i]) {
      ++i;
      continue;
    }
    if (XGRZ[k] > XTMP[i - 1]) {
      const double dm = MGRZ[k] - MTMP[i];
      if (dm != 0.0) {
        const double xs = ((YTMP[i] - MTMP[i] * XTMP[i]) - (YGRZ[k] - MGRZ[k] * XGRZ[k])) / dm;
        if (std::max(XTMP[i - 1], XGRZ[k - 1]) < xs && xs < XGRZ[k]) add(xs);
      }
    }
    ++k;
  }
  if (c > TAL_TABLE_MAX) return 0;
  std::sort(XNEU, XNEU + c);
  TableCursor fun{n, XTMP, YTMP, MTMP}, grz{m, XGRZ, YGRZ, MGRZ};
  for (int32_t q = 0; q < c; ++q) {
    const double x = XNEU[q];
    YNEU[q] = std::min(fun.at(x), grz.at(x));
  }
  const size_t uc = static_cast<size_t>(c);
  if (!FUN_SLOPES(c, std::span<const double>(XNEU, uc), std::span<const double>(YNEU, uc),
                  std::span<double>(MNEU, uc)))
    return 0;
  return c;
}

namespace {

bool same_points(const double* a, const double* b, int32_t n) {
  return std::memcmp(a, b, static_cast<size_t>(n) * sizeof(double)) == 0;
}

}  // namespace

const TalMergedTable* tal_merged_table(const TFKT_RECORD& f, double F, int32_t n, const double* XFUN,
                                       const double* YFUN, int32_t m, const double* XGRZ, const double* YGRZ,
                                       const double* MGRZ) {
  return tal_merged_table(f, F, n, XFUN, YFUN, m, XGRZ, YGRZ, MGRZ, 0, 0);
}

const TalMergedTable* tal_merged_table(const TFKT_RECORD& f, double F, int32_t n, const double* XFUN,
                                       const double* YFUN, int32_t m, const double* XGRZ, const double* YGRZ,
                                       const double* MGRZ, uint64_t fun_generation, uint64_t grz_generation) {
  ReservoirState& s = reservoir_state();
  if (f.merge_slot < 1 || f.merge_slot > static_cast<int32_t>(s.merged_tables.size())) return nullptr;
  if (n < 2 || m < 1 || n > TAL_TABLE_MAX || m > TAL_TABLE_MAX) return nullptr;
  TalMergedTable& t = s.merged_tables[static_cast<size_t>(f.merge_slot - 1)];
  const bool known = fun_generation != 0 && grz_generation != 0;
  const auto keep_sources = [&] {
    t.fun_X = known ? XFUN : nullptr;
    t.fun_Y = known ? YFUN : nullptr;
    t.grz_X = known ? XGRZ : nullptr;
    t.grz_Y = known ? YGRZ : nullptr;
    t.grz_M = known ? MGRZ : nullptr;
    t.fun_generation = known ? fun_generation : 0;
    t.grz_generation = known ? grz_generation : 0;
  };
  const bool same_inputs = t.valid && std::memcmp(&t.factor, &F, sizeof F) == 0 && t.n == n && t.m == m;
  // Tables at the same places and generations hold the same points.
  if (same_inputs && known && t.fun_generation == fun_generation && t.grz_generation == grz_generation &&
      t.fun_X == XFUN && t.fun_Y == YFUN && t.grz_X == XGRZ && t.grz_Y == YGRZ && t.grz_M == MGRZ)
    return &t;
  if (same_inputs && same_points(t.X.data(), XFUN, n) && same_points(t.Y.data(), YFUN, n) &&
      same_points(t.XGRZ.data(), XGRZ, m) && same_points(t.YGRZ.data(), YGRZ, m) && same_points(t.MGRZ.data(), MGRZ, m)) {
    keep_sources();
    return &t;
  }
  t.valid = false;
  const int32_t c = TAL_MERGETABLE(F, n, XFUN, YFUN, m, XGRZ, YGRZ, MGRZ, t.XNEU.data(), t.YNEU.data(), t.MNEU.data());
  if (c < 1) return nullptr;
  const size_t un = static_cast<size_t>(n), um = static_cast<size_t>(m);
  std::copy_n(XFUN, un, t.X.begin());
  std::copy_n(YFUN, un, t.Y.begin());
  std::copy_n(XGRZ, um, t.XGRZ.begin());
  std::copy_n(YGRZ, um, t.YGRZ.begin());
  std::copy_n(MGRZ, um, t.MGRZ.begin());
  t.factor = F;
  t.n = n;
  t.m = m;
  t.c = c;
  t.generation = fkt_next_generation();
  keep_sources();
  t.valid = true;
  return &t;
}

namespace {

// The surface functions of the step from content V over the reservoir's
// function records F (F[j] of function j, nullptr where there is none) and
// whether each is a surface function.
[[gnu::always_inline]] inline void tal_surface_of(const TAL_RECORD& r, std::span<const TFKT_RECORD* const> F,
                                                  std::span<const bool> surface, int32_t DT,
                                                  std::span<const double> FAKFUN, double V, double& VNEU,
                                                  std::span<double> PROZMIT) {
  // The surface functions' factors, formed and used here alone.
  struct {
    std::array<double, TAL_NFUN_MAX> FAKSPO;
  } w;
  VNEU = V;
  const int32_t nfun = std::clamp(r.NFUN, 0, TAL_NFUN_MAX);
  // The surface functions by bit, visited in their order below; only their
  // factors are formed (FAKSPO of the others is not read).
  uint32_t surfaces = 0;
  if (std::endian::native == std::endian::little && surface.size() >= TAL_NFUN_MAX) {
    // Eight flags (bytes of 0 or 1) at a time: the product's top byte holds
    // flag k of the eight in its bit k.
    std::array<uint64_t, 3> bytes{};
    std::memcpy(bytes.data(), surface.data(), TAL_NFUN_MAX);
    constexpr uint64_t gather = 0x0102040810204080ULL;
    const uint64_t all = (bytes[0] * gather >> 56) | (bytes[1] * gather >> 56) << 8 | (bytes[2] * gather >> 56) << 16;
    surfaces = static_cast<uint32_t>(all) & ((uint32_t{1} << nfun) - 1);
  } else {
    for (size_t j = 0; j < static_cast<size_t>(nfun); ++j) surfaces |= uint32_t{surface[j]} << j;
  }
  // Without a surface function the areas are not needed.
  if (surfaces == 0) return;
  const auto each_surface = [surfaces](auto&& visit) {
    for (uint32_t left = surfaces; left != 0; left &= left - 1) visit(static_cast<size_t>(std::countr_zero(left)));
  };
  const double V1 = V < 0.0 ? 1e-6 : V;
  const int32_t i = r.TALNR;
  // TAL_GETAREA's look-up: V1 is not below 0.
  const TAL_RECORD* ri = TAL_GET(i);
  const double A1 = ri != nullptr ? tal_area_at(*ri, V1) : 0.0;
  double A2 = 0.0;
  TAL_RECORD::CurveReadings& c = r.curve_readings;
  if (r.WSPMAX > 0.0f && c.area_slot == i && c.area_FKNLID == r.FKNLID && c.area_level == r.WSPMAX) {
    // The area at the upper reference level, as read before.
    A2 = c.area;
  } else {
    double Vref = 0.0;
    if (r.WSPMAX > 0.0f)
      Vref = FKNL_VOL_AT_WSP(r.FKNLID, r.WSPMAX);
    else
      Vref = TAL_GET(i) != nullptr ? r.VOLTAL[0] : 0.0;
    if (Vref < 0.0) Vref = 1e-6;
    A2 = TAL_GETAREA(i, Vref);
    if (r.WSPMAX > 0.0f && i > 0) {
      c.area_slot = i;
      c.area_FKNLID = r.FKNLID;
      c.area_level = r.WSPMAX;
      c.area = A2;
    }
  }
  const double DA = std::max(0.0, A2 - A1);
  int32_t K = 0;
  double E = 0.0, I = 0.0, SUM = 0.0;
  int32_t P = 0;
  each_surface([&](size_t j) {
    const double fak = j < FAKFUN.size() ? FAKFUN[j] : 0.0;
    w.FAKSPO[j] = fak;
    ++K;
    // A code of three letters fills its field: no blanks to trim.
    const std::string_view code = r.KENFUN[j].full();
    if (code == "EPQ") E = fak;
    if (code == "INQ") I = fak;
    if (code == "NIQ") {
      P = static_cast<int32_t>(j) + 1;
      return;
    }
    w.FAKSPO[j] = A1 * fak;
    SUM += r.VORZ[j] * w.FAKSPO[j];
  });
  if (P > 0) {
    const size_t p = static_cast<size_t>(P - 1);
    const TFKT_RECORD* f = F[p];
    const double fr = f != nullptr ? f->FAKTOR : 0.0;
    const double fak = w.FAKSPO[p];
    // Rain on the land between the water surface and the reference level
    // runs in less what evaporates and seeps there, by the runoff fraction.
    w.FAKSPO[p] = A1 * fak + (fr <= 0.0 ? DA * fak : DA * std::max(0.0, (fak - E - I) * (1.0 - fr)));
    SUM += r.VORZ[p] * w.FAKSPO[p];
  }
  const double T = DT * SUM + V1;
  VNEU = std::max(0.0, T);
  // What the surface would take beyond the content is shared equally among
  // the withdrawing functions (a share one cannot give passes to the
  // others); the rain is left as it is, so the surface takes exactly the
  // content.
  double deficit = T < 0.0 ? std::fabs(T) / DT : 0.0;
  for (int32_t round = 0; round < K && deficit > 0.0; ++round) {
    int32_t n = 0;
    each_surface([&](size_t j) {
      if (r.VORZ[j] < 0 && w.FAKSPO[j] > 0.0) ++n;
    });
    if (n == 0) break;
    const double d = deficit / n;
    deficit = 0.0;
    each_surface([&](size_t j) {
      if (r.VORZ[j] >= 0 || !(w.FAKSPO[j] > 0.0)) return;
      const double take = std::min(w.FAKSPO[j], d);
      w.FAKSPO[j] -= take;
      deficit += d - take;
    });
  }
  each_surface([&](size_t j) {
    if (j < PROZMIT.size()) PROZMIT[j] = r.VORZ[j] * w.FAKSPO[j];
  });
}

}  // namespace

void TAL_SURFACE(const TAL_RECORD& r, int32_t DT, std::span<const double> FAKFUN, double V, double& VNEU,
                 std::span<double> PROZMIT) {
  std::array<const TFKT_RECORD*, TAL_NFUN_MAX> F{};
  std::array<bool, TAL_NFUN_MAX> surface{};
  const int32_t nfun = std::clamp(r.NFUN, 0, TAL_NFUN_MAX);
  for (size_t j = 0; j < static_cast<size_t>(nfun); ++j) {
    F[j] = TFKT_GET(r.FUNID[j]);
    surface[j] = F[j] != nullptr && F[j]->FKTTYP == TAL_FKTTYP_SURFACE;
  }
  tal_surface_of(r, F, surface, DT, FAKFUN, V, VNEU, PROZMIT);
}

void tal_surface(const TAL_RECORD& r, const TalWork& w, int32_t DT, std::span<const double> FAKFUN, double V,
                 double& VNEU, std::span<double> PROZMIT) {
  tal_surface_of(r, std::span<const TFKT_RECORD* const>(w.F.data(), w.F.size()),
                 std::span<const bool>(w.surface.data(), w.surface.size()), DT, FAKFUN, V, VNEU, PROZMIT);
}

void TAL_GETFUNQR(int32_t id, float& q1, float& q2, float& qr1, float& qr2) {
  const TFKT_RECORD* f = TFKT_GET(id);
  q1 = f != nullptr ? static_cast<float>(f->QFKT[1]) : 0.0f;
  q2 = f != nullptr ? static_cast<float>(f->QFKT[2]) : 0.0f;
  qr1 = f != nullptr ? f->QR[1] : 0.0f;
  qr2 = f != nullptr ? f->QR[2] : 0.0f;
}

int32_t TAL_GRZPOS(const TAL_RECORD& r, int32_t g) {
  const int32_t ngrz = std::clamp(r.NGRZ, 0, TAL_NGRZ_MAX);
  for (int32_t p = 1; p <= ngrz; ++p) {
    const TGRZ_RECORD* z = TGRZ_GET(r.GRZID[static_cast<size_t>(p - 1)]);
    if (z != nullptr && z->GRZNR == g) return p;
  }
  return 0;
}

void TAL_GETGRZ(int32_t id, int32_t& GRZNR, int32_t& ZEIGID, float& GRZWERT) {
  const TGRZ_RECORD* z = TGRZ_GET(id);
  GRZNR = z != nullptr ? z->GRZNR : 0;
  ZEIGID = z != nullptr ? z->ZEIGID : 0;
  GRZWERT = z != nullptr ? z->GRZWERT : 0.0f;
}

void TAL_GETFUNQM(int32_t id, float& QM, int32_t& JGGID, int32_t& WGGID, int32_t& TGGID, int32_t& ZREID) {
  const TFKT_RECORD* f = TFKT_GET(id);
  QM = f != nullptr ? f->QM : 0.0f;
  JGGID = f != nullptr ? f->JGGID : 0;
  WGGID = f != nullptr ? f->WGGID : 0;
  TGGID = f != nullptr ? f->TGGID : 0;
  ZREID = f != nullptr ? f->ZREID : 0;
}

int32_t TAL_GETFUN(int32_t id, int32_t& SKALTYP, int32_t& IABNR, int32_t& IGRZ, int32_t& KTRID, int32_t& HYAID) {
  const TFKT_RECORD* f = TFKT_GET(id);
  SKALTYP = f != nullptr ? f->SKALTYP : 0;
  IABNR = f != nullptr ? f->IABNR : 0;
  IGRZ = f != nullptr ? f->IGRZ : 0;
  KTRID = f != nullptr ? f->KTRID : 0;
  HYAID = f != nullptr ? f->HYAID : 0;
  return f != nullptr ? f->FKTTYP : 0;
}

}  // namespace qx
