// Start values of a catchment's hydrotopes for a run.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/edit_descriptor.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "elements/element_index.h"
#include "elements/hydrotope/hydrotope_pairs.h"
#include "elements/hydrotope/hydrotope_run.h"
#include "elements/hydrotope/hydrotopes.h"
#include "elements/soil/soil_types.h"

namespace qx {
namespace {

// Run data kept beside the records and addressed by the record's container index. restore_built
// sizes most of its vectors, so it has to run for a record before the other steps index them.
HydrotopeRunState g_run;

using zero_based::at;

// A failed read is replaced by fresh default values, so nothing half filled is passed on.
LnzRunValues read_land_use(int32_t id) {
  LnzRunValues v;
  if (!LNZ_RUNVALUES(id, v)) v = LnzRunValues{};
  return v;
}

template <typename T>
void grow(std::vector<T>& v, int32_t i) {
  if (v.size() <= at(i)) v.resize(at(i) + 1);
}

// The record back to the values it was built with; taken the first time.
void restore_built(int32_t i, EFL_RECORD& h) {
  grow(g_run.built, i);
  grow(g_run.land_use, i);
  grow(g_run.land_use_record, i);
  grow(g_run.land_use_slot, i);
  grow(g_run.committed, i);
  // Taken only after the vectors have grown, since a resize may move the elements and leave the
  // reference dangling.
  HydrotopeRunState::Built& b = g_run.built[at(i)];
  // The address tells whether the slot still holds the record the copy was taken from; a record at
  // another address is copied anew.
  if (!b.taken || b.of != &h) {
    // The initialisers are positional and must follow the member order of Built. The last, empty
    // one is BRANCHID, copied in the next statement.
    b = {&h, true, h.LACTIVE, h.AEFRAC, h.SLOPE, h.ILNZ, h.NLAYER, h.IDOWN, h.NBRANCH, h.DICKE, h.WP, h.FK, h.GPV, h.KF, h.MAXINF, h.MAXKAP, h.BOART, {}};
    std::copy(h.BRANCHID.begin(), h.BRANCHID.end(), b.BRANCHID.begin());
  }
  // The start overwrites these fields with merged, calibrated and resolved values, so each start
  // must begin from the copy. With a factor of 1.1 a WP of 100 becomes 110 at each start; without
  // the restore the second would give 121. A field that a start changes in place belongs in Built
  // and in this list.
  h.LACTIVE = b.LACTIVE;
  h.AEFRAC = b.AEFRAC;
  h.SLOPE = b.SLOPE;
  h.ILNZ = b.ILNZ;
  h.NLAYER = b.NLAYER;
  h.IDOWN = b.IDOWN;
  h.NBRANCH = b.NBRANCH;
  h.DICKE = b.DICKE;
  h.WP = b.WP;
  h.FK = b.FK;
  h.GPV = b.GPV;
  h.KF = b.KF;
  h.MAXINF = b.MAXINF;
  h.MAXKAP = b.MAXKAP;
  h.BOART = b.BOART;
  std::copy(b.BRANCHID.begin(), b.BRANCHID.end(), h.BRANCHID.begin());
  // Not part of the copy, because resolve_network fills it from nothing; entries of 0 or less
  // count as free there.
  h.UPBRANCHID.fill(0);
  // Must follow the restoring of ILNZ. Reading anew also drops what an earlier merge left in these
  // values.
  g_run.land_use[at(i)] = read_land_use(h.ILNZ);
}

// B's values into A, weighted by their shares; two zero shares keep A's.
void merge_into(EFL_RECORD& a, const EFL_RECORD& b, int32_t ia, int32_t ib) {
  // The weights are taken before AEFRAC is overwritten with their sum. As A then carries the sum,
  // a further merge into it stays weighted over all that were merged. Shares 0.3 and 0.1 with KF
  // 10 and 30 give (3 + 3) / 0.4 = 15.
  const double wa = a.AEFRAC, wb = b.AEFRAC, w = wa + wb;
  a.AEFRAC = static_cast<float>(w);
  LNZ_MERGE(g_run.land_use[at(ia)], g_run.land_use[at(ib)]);
  if (!(w != 0.0)) return;
  const auto wmean = [&](float x, float y) { return static_cast<float>((x * wa + y * wb) / w); };
  for (int32_t l = 0; l < std::min(b.NLAYER, EFL_MAXLAYER); ++l) {
    const size_t k = at(l);
    a.DICKE[k] = wmean(a.DICKE[k], b.DICKE[k]);
    a.WP[k] = wmean(a.WP[k], b.WP[k]);
    a.FK[k] = wmean(a.FK[k], b.FK[k]);
    a.GPV[k] = wmean(a.GPV[k], b.GPV[k]);
    a.KF[k] = wmean(a.KF[k], b.KF[k]);
    a.MAXINF[k] = wmean(a.MAXINF[k], b.MAXINF[k]);
    a.MAXKAP[k] = wmean(a.MAXKAP[k], b.MAXKAP[k]);
  }
  a.SLOPE = wmean(a.SLOPE, b.SLOPE);
}

// Merging of similar hydrotopes and of hydrotopes with a small share.
void aggregate(int32_t first, int32_t n) {
  // Each active slot absorbs the later active ones that resemble it. KF is compared with A's
  // current value, which moves with each merge, so the result depends on the order of the slots.
  const EflCalibration& cal = hydrotope_state().cal;
  for (int32_t pa = 1; pa <= n; ++pa) {
    EFL_RECORD* a = EFL_GET(first + pa - 1);
    if (a != nullptr && a->LACTIVE) {
      const int32_t na = a->NLAYER;
      const auto boart = a->BOART;
      for (int32_t pb = pa + 1; pb <= n; ++pb) {
        EFL_RECORD* b = EFL_GET(first + pb - 1);
        if (b == nullptr || !b->LACTIVE) continue;
        if (!cal.EFL_AGGREGATEALL &&
            (b->HRUKIND != a->HRUKIND || !LNZ_SIMILAR(a->ILNZ, b->ILNZ, cal.EFL_LNZDELTAPROZ) || b->NLAYER != na))
          continue;
        bool match = true;
        for (int32_t l = 1; l <= std::min(b->NLAYER, EFL_MAXLAYER) && match; ++l) {
          const size_t k = at(l - 1);
          // The tolerance grows with depth: with EFL_KFTOLERANCE 2 the KF values may differ by
          // less than 2 in layer 1 and by less than 6 in layer 3.
          match = cal.EFL_AGGREGATEALL ||
                  (b->BOART[k] == boart[k] &&
                   static_cast<double>(static_cast<float>(l) * cal.EFL_KFTOLERANCE) >
                       std::fabs(static_cast<double>(a->KF[k]) - static_cast<double>(b->KF[k])));
        }
        if (!match) continue;
        b->LACTIVE = false;
        merge_into(*a, *b, first + pa - 1, first + pb - 1);
      }
    }
    // With EFL_AGGREGATEALL no test is applied, so the first pass has already taken in everything
    // it can.
    if (cal.EFL_AGGREGATEALL) break;
  }
  if (cal.EFL_AGGREGATEALL) {
    float best = 0.0f;
    int32_t lnz = 0;
    for (int32_t p = 1; p <= n; ++p) {
      EFL_RECORD* r = EFL_GET(first + p - 1);
      if (r == nullptr) continue;
      r->LACTIVE = false;
      if (r->AEFRAC > best) {
        best = r->AEFRAC;
        lnz = r->ILNZ;
      }
    }
    EFL_RECORD* s1 = EFL_GET(first);
    if (lnz != 0 && s1->ILNZ != lnz) {
      s1->ILNZ = lnz;
      // The merged land-use values of slot 1 stay; its identifier changes.
    }
    s1->LACTIVE = true;
  }
  // Runs after the merging, so it judges the summed shares. The first active slot below the
  // minimum keeps its own soil and land use and takes over only the shares of the other small
  // ones: with a minimum of 0.05, shares of 0.02, 0.03 and 0.01 become one slot of 0.06. A single
  // small slot stays as it is.
  EFL_RECORD* collector = nullptr;
  for (int32_t p = 1; p <= n; ++p) {
    EFL_RECORD* s = EFL_GET(first + p - 1);
    if (s == nullptr || !s->LACTIVE || !(s->AEFRAC < cal.EFL_AEMINPROZ)) continue;
    if (collector == nullptr) {
      collector = s;
    } else {
      collector->AEFRAC = static_cast<float>(static_cast<double>(collector->AEFRAC) + s->AEFRAC);
      s->LACTIVE = false;
    }
  }
}

// (x - lo) / (hi - lo) within 0 … 1; a span of 0 gives 1 above lo, else 0.
double clamped_ratio(double x, double lo, double hi) {
  const double span = hi - lo;
  if (!(span != 0.0)) return x > lo ? 1.0 : 0.0;
  return std::clamp((x - lo) / span, 0.0, 1.0);
}

// Where record r's soil-layer objects of layers 1 to 3 lie (LAYER_HINT):
// the bytes from the record to the first where the three lie one after
// the other, each at the next object's place, else 0.
int32_t layer_hint(const EFL_RECORD& r) {
  static_assert(BF_STEP_LAYER_HINTS == 3 && EFL_MAXLAYER >= 3);
  uintptr_t first = 0;
  for (size_t l = 0; l < BF_STEP_LAYER_HINTS; ++l) {
    const BODSCH_RECORD* o = BODSCH_GET(r.BODSCHID[l]);
    if (o == nullptr) return 0;
    const uintptr_t p = reinterpret_cast<uintptr_t>(o);
    if (l == 0)
      first = p;
    else if (p != first + l * sizeof(BODSCH_RECORD))
      return 0;
  }
  // The unsigned difference wraps when the layers lie before the record, and the cast turns it
  // into a negative distance: layers at 4000 and a record at 5000 give -1000. A distance outside
  // 32 bits counts as no hint. The value holds only while neither the record nor its layers move.
  const auto d = static_cast<intptr_t>(first - reinterpret_cast<uintptr_t>(&r));
  return d >= INT32_MIN && d <= INT32_MAX ? static_cast<int32_t>(d) : 0;
}

// Sets one record to its start and adds its share to the catchment's sums in a. The order matters:
// EFL_STARTMOISTURE applies the calibration factors itself and needs the uncalibrated layer
// values, which are then saved for EFL_SETPARAM, and only the last loop calibrates them in the
// record.
void start_values(EflStartArgs& a, EFL_RECORD& r, int32_t ir) {
  const EflCalibration& cal = hydrotope_state().cal;
  int32_t first = 0, last = 0;
  EFL_LAYERRANGE(ir, a.all_layers, first, last);
  if (r.LIRR) a.irrigated = true;
  // EFL_STARTMOISTURE adds each layer to this sum, so it must be 0 before the loop.
  r.BFSUM0 = 0.0;
  r.ETINTC = 0.0;
  for (int32_t l = first; first > 0 && l <= last; ++l) {
    // The catchment's own factor counts only when above 0: 0.8 for the run and 0.5 for the
    // catchment give 0.4, while 0 for the catchment leaves 0.8, each times EFL_FACTORBF0.
    a.bf0used = (a.bf0ezg > 0.0 ? a.bf0run * a.bf0ezg : a.bf0run) * static_cast<double>(cal.EFL_FACTORBF0);
    EFL_STARTMOISTURE(a.kensys, ir, l, a.bf0used);
  }
  r.BFSUM = r.BFSUM0;
  if (g_run.uncalibrated.size() <= at(ir)) g_run.uncalibrated.resize(at(ir) + 1);
  g_run.uncalibrated[at(ir)] = {true, r.WP, r.FK, r.GPV};
  // The state values of the list emptied (the sub-areas' run values too).
  state_pairs_start<EflStatePairs>(r, a.network);
  for (size_t i = 0; i < 3; ++i) {
    // The part of the capacity that the fraction leaves over: 0.25 of 40 gives 30, entered in both
    // values of the pair.
    const float v = (1.0f - a.unvfrac) * a.unvcap[i];
    r.SUNVAB[i] = {v, v};
  }
  r.SURFACEFLOW.fill(0.0f);
  r.QINT1 = r.QINT2 = r.QBAS1 = r.QBAS2 = 0.0f;
  if (r.CSPTR) r.CSPTR->QOUT = r.CSPTR->QINF = r.CSPTR->QEVAP = 0.0f;
  g_run.committed[at(ir)] = HydrotopeRunState::Committed{};
  // The land use is looked up once here; the step reads the record.
  const int32_t land_use = LNZ_INDEX(r.ILNZ);
  // Nothing taken yet of its values of a date.
  HydrotopeRunState::LandUseOf& of = g_run.land_use_record[at(ir)];
  of = HydrotopeRunState::LandUseOf{};
  of.record = LNZ_BYINDEX(land_use);
  // Counted from 0. An index below 1 also ends at slot 0, so this value alone does not show that a
  // land use was found.
  g_run.land_use_slot[at(ir)] = static_cast<uint32_t>(std::max(land_use - 1, 0));
  r.LAYER_HINT = layer_hint(r);
  r.RUNOFF = r.EXCESS = r.ETACT = r.EVASOIL = r.TRANSP = 0.0;
  r.DINT1 = r.DINT2 = r.DBAS1 = r.DBAS2 = 0.0;
  r.DICKESUM = 0.0f;
  r.IRRDEMAND = r.IRRAPPLIED = 0.0f;
  for (int32_t l = 1; first > 0 && l <= last; ++l) {
    const size_t k = at(l - 1);
    r.DICKESUM += r.DICKE[k];
    r.WP[k] *= cal.EFL_FACTORWP;
    // Uses the WP scaled just before, as GPV then uses the new FK; the three lines cannot be
    // swapped. WP 100, FK 300 and GPV 450 with factors 1.1, 0.5 and 1 become 110, (300 - 110) *
    // 0.5 + 110 = 205 and 450.
    r.FK[k] = (r.FK[k] - r.WP[k]) * cal.EFL_FACTORNFK + r.WP[k];
    r.GPV[k] = (r.GPV[k] - r.FK[k]) * cal.EFL_FACTORLK + r.FK[k];
    // The limits run from the top down, since each bound depends on the value above it. The floor
    // of 10 for WP comes last and therefore wins over the 95 % limit.
    r.GPV[k] = std::min(r.GPV[k], 1000.0f);
    r.FK[k] = std::min(r.FK[k], 0.95f * r.GPV[k]);
    r.WP[k] = std::max(std::min(r.WP[k], 0.95f * r.FK[k]), 10.0f);
    // The shifted type stays within 1 to 3, so type 3 shifted by 1 remains 3. A shift of 0 leaves
    // the type untouched, with no clamping.
    if (cal.EFL_SOILTYPESHIFT != 0) r.BOART[k] = std::clamp(r.BOART[k] + cal.EFL_SOILTYPESHIFT, 1, 3);
    // These sums are only added to, and EFL_START does not clear them either; the caller must pass
    // them in zeroed.
    if (l <= 3) {
      const float w = r.AEFRAC;
      a.ezgwp[k] += static_cast<double>(w * r.WP[k]);
      a.ezgfk[k] += static_cast<double>(w * r.FK[k]);
      a.ezggpv[k] += static_cast<double>(w * r.GPV[k]);
      a.ezgkf[k] += static_cast<double>(w * r.KF[k]);
      const double bf = r.BF[k][0], wd = w;
      a.bflayer[k][0] += wd * bf;
      a.bflayer[k][1] += wd * bf * static_cast<double>(r.DICKE[k]);
      // Relative filling of the layer: a moisture of 200 between WP 100 and FK 300 counts 0.5, and
      // 0.25 in the next sum if GPV is 500.
      a.bflayer[k][2] += wd * clamped_ratio(bf, r.WP[k], r.FK[k]);
      a.bflayer[k][3] += wd * clamped_ratio(bf, r.WP[k], r.GPV[k]);
    }
  }
}

// IDOWN and BRANCHID from hydrotope numbers to container indices: each
// number above 0 to the first other active slot carrying it.
void resolve_network(int32_t first, int32_t m) {
  // Expects the slots in use at first to first + m - 1, as EFL_START arranges them. HRUID is left
  // alone, so numbers can still be looked up after other slots have been resolved. BRANCHID and
  // IDOWN are overwritten, so a second pass needs restore_built first.
  for (int32_t p = 1; p <= m; ++p) {
    const int32_t ia = first + p - 1;
    EFL_RECORD& a = *EFL_GET(ia);
    a.WL_M = {a.ZBOTTOM, a.ZBOTTOM};
    const auto carrier = [&](int32_t number) {
      if (number <= 0) return 0;
      for (int32_t q = 1; q <= m; ++q) {
        if (q == p) continue;
        if (EFL_GET(first + q - 1)->HRUID == number) return first + q - 1;
      }
      return 0;
    };
    const int32_t nb = std::clamp(a.NBRANCH, 0, EFL_MAXUP);
    int32_t count = 0;
    for (int32_t k = 0; k < nb; ++k) {
      const int32_t ib = carrier(a.BRANCHID[at(k)]);
      a.BRANCHID[at(k)] = ib;
      if (ib == 0) continue;
      ++count;
      // The reverse link: the branch notes this slot in its first free place. With no place left
      // the link is not recorded.
      auto& up = EFL_GET(ib)->UPBRANCHID;
      const auto slot = std::find_if(up.begin(), up.end(), [](int32_t v) { return v <= 0; });
      if (slot != up.end()) *slot = ia;
    }
    a.NBRANCH = count;
    // A downstream number that no other slot carries stays as it is.
    if (const int32_t id = carrier(a.IDOWN); id != 0) a.IDOWN = id;
  }
}

// The catchment's flow-network table on the hydrotope test file: its key
// and number, the heading, and for each of its records from `first` to
// `last` two lines, the record's index, number and upstream hydrotopes,
// then its branches.
void start_test_table(const EflStartArgs& a, int32_t first, int32_t last) {
  if (!hydrotope_state().sys.eflout) return;
  EFL_TESTOUT(EFL_TESTUNIT);
  if (!unit_is_connected(EFL_TESTUNIT)) return;
  std::string line = "Kensys: ";
  put_A(line, a.kensys, 4);
  line += " EZGID: ";
  put_I(line, a.iezg, 5);
  unit_write_line(EFL_TESTUNIT, line);
  line = "HruID FlowID";
  for (int32_t k = 1; k <= EFL_MAXUP; ++k) line += " Up" + std::to_string(k);
  for (int32_t k = 1; k <= EFL_MAXUP; ++k) line += " Br" + std::to_string(k);
  unit_write_line(EFL_TESTUNIT, line);
  // A first of 0, passed for a catchment without hydrotopes, leaves just the heading.
  for (int32_t i = first; first > 0 && i <= last; ++i) {
    const EFL_RECORD* h = EFL_GET(i);
    if (h == nullptr || h->IEZG != a.iezg) continue;
    line.clear();
    put_I(line, i, 5);
    line += ' ';
    put_I(line, h->HRUID, 5);
    for (int32_t up : h->UPSTREAMHRU) {
      line += ' ';
      put_I(line, up, 5);
    }
    unit_write_line(EFL_TESTUNIT, line);
    line.clear();
    // EFL_START calls this after resolve_network, so the slots in use show container indices here
    // rather than hydrotope numbers.
    for (int32_t br : h->BRANCHID) {
      line += ' ';
      put_I(line, br, 5);
    }
    unit_write_line(EFL_TESTUNIT, line);
  }
}

}  // namespace

HydrotopeRunState& hydrotope_run_state() { return g_run; }
// Drops the copies of the built values too. The next start takes the records as they then stand
// for the built ones, so this belongs where the records are fresh.
void hydrotope_run_reset() { g_run = HydrotopeRunState{}; }

// Gives the layers 1 to last that take part, or 0 and 0 for a missing record, another kind of
// hydrotope or no layers. Callers must test first > 0 before they loop.
void EFL_LAYERRANGE(int32_t r, bool all_layers, int32_t& first, int32_t& last) {
  first = last = 0;
  const EFL_RECORD* h = EFL_GET(r);
  if (h == nullptr || (h->HRUKIND != 1 && h->HRUKIND != 2)) return;
  first = 1;
  last = std::clamp(all_layers ? h->NLAYER : 3, 0, EFL_MAXLAYER);
  if (last == 0) first = 0;
}

// Sets layer l, counted from 1, to the fraction f of the calibrated FK. WP, FK and GPV must be
// uncalibrated in the record, because the factors are applied here. With WP 100, FK 300, GPV 450
// and factors of 1, f = 0.5 gives 150; f = 2 gives 600, which raises the warning and is cut to
// 450.
void EFL_STARTMOISTURE(std::string_view key, int32_t r, int32_t l, double f) {
  EFL_RECORD& h = *EFL_GET(r);
  const EflCalibration& cal = hydrotope_state().cal;
  const size_t k = at(l - 1);
  const float nfk = h.FK[k] - h.WP[k], lk = h.GPV[k] - h.FK[k];
  const float wpc = h.WP[k] * cal.EFL_FACTORWP;
  double fkc = static_cast<double>(wpc) + static_cast<double>(cal.EFL_FACTORNFK) * nfk;
  const double gpvc = std::min(fkc + static_cast<double>(cal.EFL_FACTORLK) * lk, 1000.0);
  fkc = std::min(fkc, static_cast<double>(0.95f) * gpvc);
  double b = f * fkc;
  if (b > gpvc) MSG_WARNING(WRN_EFL_START_MOISTURE, key, "", 0);
  if (gpvc > 0.0) b = std::min(gpvc, b);
  // Keeps the start moisture above 0, also for f = 0.
  b = std::max(b, static_cast<double>(1e-6f));
  // The crop-water objects hold the layer's moisture themselves, so both of their values are set
  // along with the record's.
  for (auto& cw : h.PTRCWR)
    if (cw) cw->bf(l, 1) = cw->bf(l, 2) = b;
  h.BFSUM0 += static_cast<double>(h.DICKE[k]) * b;
  h.BF[k] = {b, b};
}

// Restores the records, merges them if there is no flow network, moves the active slots to the
// front and only then sets start values and resolves the network. A catchment without hydrotopes
// succeeds with nhru 0; a failed land-use start or a wrong slot count returns false.
bool EFL_START(EflStartArgs& a) {
  a.ifirst = 0;
  a.irrigated = false;
  // The land uses' run values as read, before any merging of this start.
  if (!LNZ_RUN_START()) return false;
  int32_t start = 0, count = 0;
  EFL_RANGE(a.iezg, start, count);
  int32_t n = 0, last = 0;
  for (int32_t i = start; i < start + count; ++i) {
    EFL_RECORD* h = EFL_GET(i);
    if (h == nullptr || h->IEZG != a.iezg) continue;
    restore_built(i, *h);
    h->IEFLVAL = 0;
    if (a.ifirst == 0) a.ifirst = i;
    // For now IEFLVAL links each record to the catchment's next one; further down it becomes the
    // index of the record a slot stands for.
    if (last != 0) EFL_GET(last)->IEFLVAL = i;
    last = i;
    ++n;
  }
  a.nhru = n;
  if (n == 0) {
    start_test_table(a, 0, 0);
    return true;
  }
  // From here on slots are addressed as first + p - 1, so the catchment's records must lie in the
  // container without gaps.
  const int32_t first = a.ifirst;
  if (!a.network) aggregate(first, n);

  int32_t m = 0;
  for (int32_t p = 1; p <= n; ++p) m += EFL_GET(first + p - 1)->LACTIVE ? 1 : 0;
  for (int32_t p = 1; p <= n; ++p) {
    EFL_RECORD& s = *EFL_GET(first + p - 1);
    // Packs the active slots to the front without moving data: an idle slot takes over the next
    // active one's index and flag. With records 10 to 13 and 11 idle, slots 10, 11 and 12 end up
    // pointing to 10, 12 and 13, and slot 13 is idle. After this LACTIVE describes the slot, and
    // its data are found through IEFLVAL.
    s.IEFLVAL = first + p - 1;
    if (s.LACTIVE) continue;
    for (int32_t q = p + 1; q <= n; ++q) {
      EFL_RECORD& t = *EFL_GET(first + q - 1);
      if (!t.LACTIVE) continue;
      s.IEFLVAL = first + q - 1;
      s.LACTIVE = true;
      t.LACTIVE = false;
      break;
    }
  }
  int32_t check = 0;
  for (int32_t p = 1; p <= n; ++p) check += EFL_GET(first + p - 1)->LACTIVE ? 1 : 0;
  // Each exchange switches one slot on and one off, so the count must not have changed.
  if (check != m) {
    MSG_ERROR(MSG_EFL_START_COUNT, a.kensys, "", m);
    return false;
  }
  a.nhru = m;
  for (int32_t p = 1; p <= m; ++p) {
    const int32_t ir = EFL_GET(first + p - 1)->IEFLVAL;
    start_values(a, *EFL_GET(ir), ir);
  }
  if (m >= 1) resolve_network(first, m);
  start_test_table(a, first, last);
  return true;
}

}  // namespace qx
