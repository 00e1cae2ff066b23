// The layered reservoir model around its step: the water properties, the
// profile look-ups, the record and its report, the start, the layout of the
// layers, the start temperatures, the end of the step and the state values.
#include "elements/temperature/hypolimnion.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "core/file_units.h"
#include "core/log_file.h"
#include "core/unit_table.h"
#include "elements/temperature/temperature.h"
#include "model/storage_curves.h"
#include "model/system_series.h"

namespace qx {

namespace {

// The constants are single-precision numbers used in double precision.
constexpr double HM_RHO_0 = static_cast<double>(1000.6878f), HM_RHO_1 = static_cast<double>(0.18272194f);
constexpr double HM_CP_0 = static_cast<double>(4213.2373f), HM_CP_1 = static_cast<double>(1.2579534f);
// Shared floor for the helpers below: a mass, a sum of weights or a heat capacity under it counts
// as zero and is not used as a divisor.
constexpr double HM_LIMIT = 1e-6;
constexpr double LAYER_START_TEMP = 4.0;  // [degC] of every layer a layout makes
constexpr double FIRST_LAYER_VOLUME = 1e-6;  // [m3] where layer 1's lower level is read

// The bookkeeping of the circulation as a new record has it.
void reset_circulation(Hypolimnion_Objekt& m) {
  // NLAM must be set before this runs, since IZIRKENDE and IGRADOBEN derive from it: with 10
  // layers they start at 11 and 9.
  m.LNEUERTAG = m.LZIRKBEREIT = false;
  m.NANSTIEG = m.IZIRK = m.IJAHR = m.NTAGE = 0;
  m.R8DATTAG = m.R8GRADMITTEL = m.R8GRADMITTELALT = m.R8SUMDH = m.R8SUMDT = 0.0;
  m.IZIRKENDE = m.NLAM + 1;
  m.IGRADUNTEN = 2;
  m.IGRADOBEN = m.NLAM - 1;
  m.R8TGRADIENT.fill(0.0);
  m.R4HYPHCALC.fill(0.0f);
  m.R4HYPVCALC.fill(0.0f);
}

// Index 0 is the bed and 1 to NLAM are the water layers from the bottom up; the caller keeps i
// within that range.
Hypolimnion_Lamelle& lamelle(Hypolimnion_Objekt& m, int32_t i) { return m.PTRLAM[static_cast<size_t>(i)]; }

// The first level of a search, or the level of the latest search that found one.
double found_or_kept(int32_t n, const std::array<double, HYPO_NPROFIL_MAX>& levels, double& memory) {
  // Profile levels ascend, so levels[0] is the lowest crossing. Without a hit the memory stays as
  // it is, and the result carries on from the last successful search.
  if (n > 0) memory = levels[0];
  return memory;
}

}  // namespace

// --- Water properties and the profile -----------------------------------------------

double TEMP_DENSITY(double T) { return HM_RHO_0 - HM_RHO_1 * T; }
double TEMP_HEATCAP(double T) { return HM_CP_0 - HM_CP_1 * T; }

// The mean is weighted by mass: 3 kg at 10 degC and 1 kg at 20 degC give 12.5 degC. Two
// practically empty parts give the plain mean of both temperatures.
double TEMP_MIXTEMP(double m1, double T1, double m2, double T2) {
  if (m1 + m2 > HM_LIMIT) return (m1 * T1 + m2 * T2) / (m1 + m2);
  return (T1 + T2) / 2.0;
}

// The default is returned only for an empty list. Entries whose weights add up to almost nothing
// still give their unweighted mean.
double TEMP_WMEAN(double deflt, int32_t n, std::span<const double> M, std::span<const double> T) {
  const size_t k = std::min({static_cast<size_t>(std::max(n, 0)), M.size(), T.size()});
  if (k < 1) return deflt;
  double sm = 0.0, smt = 0.0, st = 0.0;
  for (size_t i = 0; i < k; ++i) {
    sm += M[i];
    smt += M[i] * T[i];
    st += T[i];
  }
  return sm > HM_LIMIT ? smt / sm : st / static_cast<double>(k);
}

// Direction 2 counts heat as positive when T1 is the warmer side, any other value when T2 is.
// Joules need A in m2 and dt in seconds, whereas the layers hold their areas in ha. With K 0.5, A
// 10000, a difference of 2 K and dt 3600 the result is 3.6e7 J.
double TEMP_HEATFLOW(int32_t dt, int32_t direction, double K, double T1, double T2, double A) {
  const double d = direction == 2 ? T1 - T2 : T2 - T1;
  return K * A * d * static_cast<double>(dt);
}

// The heat capacity is taken at the temperature before the exchange. A mass near zero changes by 0
// K instead of by a huge step.
double TEMP_DTEMP(double T, double Q, double m) {
  const double c = m * TEMP_HEATCAP(T);
  return c >= HM_LIMIT ? Q / c : 0.0;
}

// Linear between the points and constant outside them; X must ascend. With X 100, 102 and Y 4, 8,
// x = 101 gives 6, x = 99 gives 4 and x = 105 gives 8.
double TEMP_HYPO_INTERPOL(double x, int32_t n, std::span<const double> X, std::span<const double> Y) {
  const size_t k = std::min({static_cast<size_t>(std::max(n, 0)), X.size(), Y.size()});
  if (k < 1) return 0.0;
  if (x <= X[0]) return Y[0];
  // The search stops at the first point strictly above x. As x lies above X[0] here, i is at least
  // 1, and X[i] differs from X[i - 1] even where the list holds equal levels, so the slope below
  // has a nonzero divisor.
  size_t i = 0;
  while (i < k && !(X[i] > x)) ++i;
  if (i >= k) return Y[k - 1];
  return Y[i - 1] + (Y[i] - Y[i - 1]) / (X[i] - X[i - 1]) * (x - X[i - 1]);
}

// The inverse of the interpolation: X need not be monotonic, so several levels can come back, in
// the order of the points and at most as many as the output holds. The return value is the number
// of levels written.
int32_t TEMP_HYPO_ISOLEVEL(double t, int32_t n, std::span<const double> X, std::span<const double> Y,
                           std::span<double> levels) {
  const size_t k = std::min({static_cast<size_t>(std::max(n, 0)), X.size(), Y.size()});
  if (k < 1 || levels.empty()) return 0;
  if (k < 2) {
    if (X[0] == t) return 0;
    levels[0] = Y[0];
    return 1;
  }
  double lo = X[0], hi = X[0];
  size_t found = 0;
  for (size_t i = 1; i < k; ++i) {
    lo = std::min(lo, X[i]);
    hi = std::max(hi, X[i]);
    // The intervals are half open, so a point lying exactly on t is not counted twice. With
    // temperatures 8, 10, 12 and t = 10 the first interval gives nothing and the second gives the
    // level of the middle point.
    const bool rising = X[i - 1] <= t && t < X[i];
    const bool falling = X[i - 1] >= t && t > X[i];
    if ((rising || falling) && found < levels.size())
      levels[found++] = Y[i - 1] + (Y[i] - Y[i - 1]) / (X[i] - X[i - 1]) * (t - X[i - 1]);
  }
  if (found > 0) return static_cast<int32_t>(found);
  // A profile colder than t throughout gives its last level, so the whole column counts as below
  // t. One warmer throughout gives its first level further down, and nothing lies below it.
  if (hi < t) {
    levels[0] = Y[k - 1];
    return 1;
  }
  if (lo > t) {
    levels[0] = Y[0];
    return 1;
  }
  // Reached when t is touched but not crossed, as in a column that has the temperature t at all
  // its points. Callers then fall back on an earlier level.
  return 0;
}

int32_t TEMP_HYPO_ISOLEVEL10(int32_t n, std::span<const double> X, std::span<const double> Y,
                             std::span<double> levels) {
  return TEMP_HYPO_ISOLEVEL(10.0, n, X, Y, levels);
}

// Depth is measured down from the surface Zs, and a point exactly at the limit belongs to the
// lower body. With Zb 100, Zs 120, depth 5, Kl 1 and Ku 3, z = 116 gives 3, 2.6, 2.6 and 3 for
// methods 2 to 5, and z = 110 gives 1, 2, 1 and 2.
double TEMP_HYPO_KOEFF(int32_t method, double Zb, double Zs, double depth, double Kl, double Ku, double z,
                       double deflt) {
  const double t = Zs - z;
  // A column of no height has the lower coefficient throughout.
  const double L = Zs != Zb ? Kl + (Ku - Kl) * (z - Zb) / (Zs - Zb) : Kl;
  switch (method) {
    case 1: return Kl;
    case 2: return t < depth ? Ku : Kl;
    case 3: return L;
    case 4: return t < depth ? L : Kl;
    case 5: return t < depth ? Ku : L;
    default: return deflt;
  }
}

// --- The record ---------------------------------------------------------------------

bool TEMP_HYPO_CREATE(Hypolimnion_Objekt& m, const TempRelationLine& line, double bed) {
  m.PTRLAM.clear();
  m.KENSYS = line.key.view();
  m.LAKTIV = line.active > 0;
  m.IZIRKMODUS = line.type;
  m.R8TSTARTOBEN = line.t_top;
  m.R8TSTARTUNTEN = line.t_bottom;
  // A negative number of layers becomes 0, which leaves the bed layer alone.
  m.NLAM = std::max(line.n_layers, 0);
  m.R8TIEFE = line.par1;
  m.R8KOBEN = line.par2;
  m.R8KUNTEN = line.par3;
  m.IKMETHODE = line.mode;
  m.R8TLUFTKONST = m.R8TLUFT = line.tval;
  m.IJGGLUFT = line.jgg;
  m.ITGGLUFT = line.tgg;
  m.IZRELUFT = line.zre;
  m.FKNLID = m.IUNITRPT = m.NFUN = m.NREL = 0;
  m.WSPMIN = m.WSPMAX = 0.0f;
  m.IAB.fill(1);
  m.R8FKT_Z.fill(0.0);
  m.R8QZUAB.fill(0.0);
  m.R8TZUAB.fill(bed);
  for (FixedText<3>& c : m.CFKTKNG) c = "";
  m.KTRID.fill(0);
  m.IKTRIDX.fill(0);
  m.NPROFIL = 0;
  m.R8VHYPO = 0.0;
  // NLAM has to be final here, as it is passed on for the allocation. The bed entry is written
  // directly afterwards, so a failure must leave the function first.
  if (!TEMP_ALLOCLAM(m, m.NLAM)) return false;
  Hypolimnion_Lamelle& b = m.PTRLAM[0];
  b.R8TMITTE = b.R8TUNTEN = b.R8TOBEN = bed;
  reset_circulation(m);
  m.step_open = false;
  m.start_failed = false;
  try {
    // Room for the lines of a step that mixes every layer.
    m.pending_report.reserve(4096);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void TEMP_OPENREPORT(TEMP_OBJECT& obj, Hypolimnion_Objekt& m) {
  // LRPTOPEN belongs to the object, so its reservoirs share one file: the first one opens it and
  // writes the heading, later ones only take over the unit.
  if (!obj.LRPTOPEN) {
    const std::string name = std::string(trim_right_blanks(obj.CDATENSATZ.view())) + "." +
                             std::string(trim_right_blanks(obj.CKEYHYP.view())) + ".RPT";
    if (obj.NUNITRPT <= 0 || FILE_OPEN_TEXT(obj.NUNITRPT, name, 3) != 1) {
      LOG_WRITE("The hypolimnion report " + name + " cannot be opened", LOG_KIND_WARNING());
      // Unit 0 turns TEMP_REPORTLINE into a no-op, so the model runs on without a report.
      m.IUNITRPT = 0;
      return;
    }
    unit_write_line(obj.NUNITRPT, "Hypolimnion-Report");
    obj.LRPTOPEN = true;
  }
  m.IUNITRPT = obj.NUNITRPT;
}

void TEMP_REPORTLINE(const Hypolimnion_Objekt& m, std::string_view text) {
  if (m.IUNITRPT == 0) return;
  // The text is cut to 512 characters first and loses its trailing blanks after that.
  unit_write_line(m.IUNITRPT, trim_right_blanks(text.substr(0, std::min<size_t>(text.size(), 512))));
}

// --- The reservoir's side -----------------------------------------------------------

bool TEMP_HASHYPO(int32_t element) {
  const TEMP_SYSTEM* s = TEMP_GETSYS(element);
  if (s == nullptr || (s->ITYP != 3 && s->ITYP != 4) || !s->PTRHYP) return false;
  return s->PTRHYP->LAKTIV;
}

bool TEMP_HYPO_START(int32_t element, float WSPMIN, float WSPMAX, int32_t FKNLID, int32_t nfun,
                     std::span<const FixedText<3>> codes, std::span<const int32_t> outlets,
                     std::span<const float> levels) {
  Hypolimnion_Objekt* mp = TEMP_GETHYP(element);
  if (mp == nullptr || mp->PTRLAM.empty()) return false;
  Hypolimnion_Objekt& m = *mp;
  const std::string key(m.KENSYS.view());
  m.start_failed = false;
  // The per-function arrays have 21 entries, index 0 being the inflow or the surface, so 20
  // functions are the limit. start_failed keeps the refusal on record for the step.
  if (nfun > HYPO_NFUN_MAX) {
    LOG_WRITE("Reservoir " + key + " has " + std::to_string(nfun) +
                  " functions, the layered temperature model takes at most 20",
              LOG_KIND_ERROR());
    m.start_failed = true;
    return false;
  }
  // The shortest list limits the count, so the loop below reads no list past its end.
  const int32_t n = std::clamp(nfun, 0, static_cast<int32_t>(std::min({codes.size(), outlets.size(), levels.size()})));
  m.WSPMIN = WSPMIN;
  m.WSPMAX = WSPMAX;
  m.FKNLID = FKNLID;
  m.NFUN = n;
  m.IKTRIDX.fill(0);
  m.IAB.fill(1);
  m.R8FKT_Z.fill(0.0);
  m.R8QZUAB.fill(0.0);
  for (int32_t i = 1; i <= n; ++i) {
    const size_t u = static_cast<size_t>(i - 1);
    m.IAB[static_cast<size_t>(i)] = outlets[u];
    m.R8FKT_Z[static_cast<size_t>(i)] = static_cast<double>(levels[u]);
    // A function goes to the first relation that carries its code, and the search ends there.
    // Relations left at 0 are logged below and do not stop the start.
    for (int32_t j = 1; j <= m.NREL; ++j) {
      if (m.CFKTKNG[static_cast<size_t>(j)] == codes[u]) {
        m.IKTRIDX[static_cast<size_t>(j)] = i;
        break;
      }
    }
  }
  for (int32_t j = 1; j <= m.NREL; ++j)
    if (m.IKTRIDX[static_cast<size_t>(j)] == 0)
      LOG_WRITE("Reservoir " + key + ": the temperature relation of function " +
                    std::string(m.CFKTKNG[static_cast<size_t>(j)].view()) + " (control " +
                    std::to_string(m.KTRID[static_cast<size_t>(j)]) +
                    ") names no function of the reservoir and is not used",
                LOG_KIND_WARNING());
  Hypolimnion_Lamelle& bed = m.PTRLAM[0];
  bed.R8HMITTE = bed.R8HUNTEN = bed.R8HOBEN = static_cast<double>(WSPMIN);
  // Nothing of an earlier run enters this one.
  m.zre_slot = m.IZRELUFT > 0 ? ZRE_FINDBYNUMBER(m.IZRELUFT) : 0;
  reset_circulation(m);
  // Until a step provides other values, inflow and entering water have the bed temperature.
  m.R8TZUAB.fill(bed.R8TOBEN);
  m.R8TLUFT = m.R8TLUFTKONST;
  m.NPROFIL = 0;
  m.R8VHYPO = 0.0;
  m.LZUGEORDNET = false;
  // The searches need a level to fall back on before their first hit; the lowest level stands in
  // for it.
  m.last_level_10 = static_cast<double>(WSPMIN);
  m.last_level.fill(static_cast<double>(WSPMIN));
  m.step_open = false;
  m.pending_report.clear();
  return true;
}

void TEMP_HYPO_INFLOW(int32_t element, float inflow, std::span<const float> discharges) {
  Hypolimnion_Objekt* m = TEMP_GETHYP(element);
  if (m == nullptr) return;
  m->R8QZUAB[0] = static_cast<double>(inflow);
  // The cap of 20 keeps i + 1 inside the 21 entries, since entry 0 holds the inflow. Functions
  // without a discharge in the list keep their previous value.
  const size_t n = std::min({static_cast<size_t>(std::max(m->NFUN, 0)), discharges.size(), size_t{20}});
  for (size_t i = 0; i < n; ++i) m->R8QZUAB[i + 1] = static_cast<double>(discharges[i]);
}

// Layers have equal volume, not equal height: 1,000,000 m3 in 4 layers puts the upper levels where
// the storage curve reaches 250,000, 500,000, 750,000 and 1,000,000 m3.
bool TEMP_HYPO_LAYERS(int32_t element, double volume) {
  Hypolimnion_Objekt* mp = TEMP_GETHYP(element);
  if (mp == nullptr) return false;
  Hypolimnion_Objekt& m = *mp;
  const int32_t n = m.NLAM;
  if (n < 1) return true;
  const double dV = volume / static_cast<double>(n);
  for (int32_t i = 1; i <= n; ++i) {
    Hypolimnion_Lamelle& L = lamelle(m, i);
    L.IPOS = i;
    L.R8VOL = dV;
    if (i == 1) {
      L.R8HUNTEN = static_cast<double>(FKNL_WSP_AT_VOL(m.FKNLID, FIRST_LAYER_VOLUME));
      L.R8AUNTEN = FKNL_AREA_AT_VOL(m.FKNLID, FIRST_LAYER_VOLUME);
    } else {
      // Neighbours share their boundary exactly, which is why the layers must be built from the
      // bottom up.
      L.R8HUNTEN = lamelle(m, i - 1).R8HOBEN;
      L.R8AUNTEN = lamelle(m, i - 1).R8AOBEN;
    }
    const double v = static_cast<double>(i) * dV;
    L.R8HOBEN = static_cast<double>(FKNL_WSP_AT_VOL(m.FKNLID, v));
    L.R8AOBEN = FKNL_AREA_AT_VOL(m.FKNLID, v);
    L.R8QZU = L.R8QAB = 0.0;
    L.R8HMITTE = (L.R8HOBEN + L.R8HUNTEN) / 2.0;
    // Any earlier layer temperature is lost here, so a caller has to set the temperatures after
    // the layout, from the start values or from the profile.
    L.R8TMITTE = L.R8TUNTEN = L.R8TOBEN = LAYER_START_TEMP;
  }
  return true;
}

// Spreads the start temperatures linearly over the layer numbers. With 4 degC at the bottom, 20
// degC at the top and 4 layers, D is 4 K: layer 1 gets 4, 6 and 8 degC, layer 4 gets 16, 18 and 20
// degC.
bool TEMP_HYPO_STARTTEMP(int32_t element) {
  Hypolimnion_Objekt* mp = TEMP_GETHYP(element);
  if (mp == nullptr) return false;
  Hypolimnion_Objekt& m = *mp;
  if (m.NLAM < 1) return true;
  const double D = (m.R8TSTARTOBEN - m.R8TSTARTUNTEN) / static_cast<double>(m.NLAM);
  for (int32_t k = 1; k <= m.NLAM; ++k) {
    Hypolimnion_Lamelle& L = lamelle(m, k);
    const double below = m.R8TSTARTUNTEN + static_cast<double>(k - 1) * D;
    L.R8TUNTEN = below;
    L.R8TMITTE = below + D / 2.0;
    L.R8TOBEN = L.R8TUNTEN + D;
  }
  return true;
}

bool TEMP_HYPO_STEPEND(int32_t element, double volume) {
  Hypolimnion_Objekt* mp = TEMP_GETHYP(element);
  if (mp == nullptr) return false;
  Hypolimnion_Objekt& m = *mp;
  // The report lines of the pass that stands.
  std::string_view pending = m.pending_report;
  while (!pending.empty()) {
    const size_t e = pending.find('\n');
    TEMP_REPORTLINE(m, pending.substr(0, e));
    if (e == std::string_view::npos) break;
    pending.remove_prefix(e + 1);
  }
  // The view above points into this string, so it may be cleared only after the last line is
  // written.
  m.pending_report.clear();
  m.step_open = false;

  if (!TEMP_HYPO_LAYERS(element, volume)) return false;
  const std::span<const double> H(m.R8H), T(m.R8T);
  // The layout has just set the layers to their default temperature; the profile lies in arrays of
  // its own and survives that. Without a profile the default stays.
  if (m.NPROFIL > 0) {
    for (int32_t i = 1; i <= m.NLAM; ++i) {
      Hypolimnion_Lamelle& L = lamelle(m, i);
      // The lowest boundary takes the temperature of the bed instead of the profile's value there.
      L.R8TUNTEN = i == 1 ? lamelle(m, 0).R8TOBEN : TEMP_HYPO_INTERPOL(L.R8HUNTEN, m.NPROFIL, H, T);
      L.R8TMITTE = TEMP_HYPO_INTERPOL(L.R8HMITTE, m.NPROFIL, H, T);
      L.R8TOBEN = TEMP_HYPO_INTERPOL(L.R8HOBEN, m.NPROFIL, H, T);
    }
  }
  const TEMP_OBJECT* obj = TEMP_GETOBJ(1);
  const int32_t nhyp = obj != nullptr ? std::clamp(obj->NHYP, 0, 20) : 0;
  std::array<double, HYPO_NPROFIL_MAX> levels{};
  for (int32_t k = 0; k < nhyp; ++k) {
    const size_t u = static_cast<size_t>(k);
    const std::string_view type = obj->CHYPTYP[u].view();
    if (type != "T" && type != "V") continue;
    // Temperatures are passed as X and levels as Y, the reverse of the look-ups above, because
    // here a level is sought for a given temperature.
    const int32_t n = TEMP_HYPO_ISOLEVEL(static_cast<double>(obj->R4HYPVAL[u]), m.NPROFIL, T, H, levels);
    const double z = found_or_kept(n, levels, m.last_level[u]);
    if (type == "T")
      m.R4HYPHCALC[u] = static_cast<float>(z);
    else
      m.R4HYPVCALC[u] = static_cast<float>(FKNL_VOL_AT_WSP(m.FKNLID, static_cast<float>(z)));
  }
  return true;
}

// Slots count from 1. A slot beyond the end of the list is not written but still counts in the
// result.
int32_t TEMP_HYPO_STATENAMES(int32_t element, std::span<FixedText<3>> names) {
  if (TEMP_GETHYP(element) == nullptr) return 0;
  const TemperatureState& st = temperature_state();
  int32_t n = 0;
  for (const TempKey k : {K_TVU, K_TVO, K_VHY}) {
    const int32_t slot = st.slot[static_cast<size_t>(k)];
    if (slot <= 0) continue;
    if (static_cast<size_t>(slot) <= names.size()) names[static_cast<size_t>(slot - 1)] = temp_key_text(k);
    ++n;
  }
  return n;
}

int32_t TEMP_HYPO_STATEVALUES(int32_t element, std::span<float> values) {
  Hypolimnion_Objekt* mp = TEMP_GETHYP(element);
  if (mp == nullptr || mp->PTRLAM.empty()) return 0;
  Hypolimnion_Objekt& m = *mp;
  const TemperatureState& st = temperature_state();
  // Without layers the bed layer gives both temperatures.
  const Hypolimnion_Lamelle& bottom = lamelle(m, m.NLAM >= 1 ? 1 : 0);
  // With no layers this is entry 0 as well, so both temperatures come from the bed.
  const Hypolimnion_Lamelle& top = lamelle(m, m.NLAM);
  int32_t n = 0;
  for (const TempKey k : {K_TVU, K_TVO, K_VHY}) {
    const int32_t slot = st.slot[static_cast<size_t>(k)];
    if (slot <= 0) continue;
    const double v = k == K_TVU ? bottom.R8TUNTEN : k == K_TVO ? top.R8TOBEN : m.R8VHYPO;
    if (static_cast<size_t>(slot) <= values.size()) values[static_cast<size_t>(slot - 1)] = static_cast<float>(v);
    ++n;
  }
  return n;
}

}  // namespace qx
