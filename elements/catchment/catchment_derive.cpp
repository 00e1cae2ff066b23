// The entry of one catchment: what the time step needs beyond the data
// file (depression capacities, curve-number initial loss, the surface
// cascades, outlets), and its lines in the listing TSTELEM.TMP.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/edit_descriptor.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "elements/catchment/catchment.h"
#include "elements/catchment/catchment_step.h"

namespace qx {

namespace {

// The listing, written only while its unit is open.
class Listing {
 public:
  // The unit is tested once, here: a listing opened or closed while this object lives is not
  // noticed.
  Listing() : on_(unit_is_connected(EZG_LISTING_UNIT)) {}
  void line(std::string_view label, float v) {
    put(label, [&](std::string& s) { put_list_R(s, v); });
  }
  void line(std::string_view label, double v) {
    put(label, [&](std::string& s) { put_list_R(s, v); });
  }
  void line(std::string_view label, int32_t v) {
    put(label, [&](std::string& s) { put_list_I(s, v); });
  }
  void line(std::string_view label, std::string_view v) {
    put(label, [&](std::string& s) {
      s += ' ';
      s += v;
    });
  }
  void line(std::string_view label, int32_t j, float v) {
    put(label, [&](std::string& s) {
      put_list_I(s, j);
      put_list_R(s, v);
    });
  }
  void line(std::string_view label, int32_t j, int32_t v) {
    put(label, [&](std::string& s) {
      put_list_I(s, j);
      put_list_I(s, v);
    });
  }

 private:
  // Every overload of line ends here. With the unit closed it returns before any string is built
  // and without calling `value`, so a run without a listing pays only for the test.
  template <class F>
  void put(std::string_view label, F value) {
    if (!on_) return;
    std::string s(label);
    value(s);
    unit_write_line(EZG_LISTING_UNIT, s);
  }
  bool on_;
};

}  // namespace

// Slope gef and length lg give one shape number t, from which the shares beta and the constants
// ksp follow. With lg = 500, a height difference of 5 and vg = 0.4: gef = 0.01, t = 0.5 / 0.1 = 5,
// b is about 0.886, so beta is about 0.4, 0.532 and 0.068. beta[2] is taken as the remainder,
// which keeps the sum at 1.
void EZG_CASCADE_EMPIRIC(float lg, float vg, float hmax, float hmin, int32_t /*ncascades*/, int32_t nstorages,
                         std::array<float, 3>& beta, std::array<int32_t, 3>& nsp, std::array<float, 3>& ksp,
                         float& gef) {
  gef = (hmax - hmin) / lg;
  float t = 1.00001f;
  // A flat or negative slope leaves t at its floor, so no root of a negative number or division by
  // zero arises. The floor lies just above 1 because log(t) is raised to a fractional power below,
  // and a negative logarithm would give NaN there.
  if (gef > 1e-6f) t = std::max((lg / 1000.0f) / std::sqrt(gef), 1.00001f);
  const float b = t <= 10.0f ? 1.0f - 0.02425f * std::pow(std::log(t), 3.2444f) : 3.91f / std::pow(t, 0.86f) + 0.1f;
  beta[0] = vg;
  beta[1] = (1.0f - beta[0]) * b;
  beta[2] = 1.0f - beta[0] - beta[1];
  nsp.fill(nstorages);
  ksp[0] = 0.04641f * std::pow(t, 0.77f);
  ksp[1] = 0.555f / std::pow(t, 0.61f) + 0.511f * std::log(t) - 0.355f;
  ksp[2] = 3.0f * std::pow(ksp[1], 1.3f);
}

// Spreads each mean capacity over n equal parts with the factors (2n - 2i + 1) / n. For n = 3
// these are 5/3, 1 and 1/3, so a loss of 1.5 becomes 2.5, 1.5 and 0.5, whose mean is 1.5 again.
// The limit of 3 is the size of the arrays; with nparts of 0 or less they stay as the caller
// passed them.
bool EZG_DEPRESSIONCAP(int32_t lossoption, float urban_loss, float muld, int32_t nparts,
                       std::array<float, 3>& vmuld, std::array<float, 3>& unvmuld, float cnii, float& hva0u,
                       float& cvw) {
  const int32_t n = std::clamp(nparts, 0, 3);
  for (int32_t i = 1; i <= n; ++i) {
    const float f = static_cast<float>(2 * n - 2 * i + 1) / static_cast<float>(n);
    vmuld[static_cast<size_t>(i - 1)] = f * urban_loss;
    unvmuld[static_cast<size_t>(i - 1)] = f * muld;
  }
  EZG_SCSPARAM(lossoption, cnii, hva0u, cvw);
  return true;
}

// Works on an existing record only and ignores an unknown index, so it has to follow EZG_DERIVE.
// The position IZRESNOW and the mark STA are reset together with the series, so that nothing found
// for a former series is carried over to the new one.
void EZG_SETSNOWSERIES(int32_t idx, int32_t zre_id_snow) {
  if (EZG_RECORD* r = EZG_GET(idx)) {
    r->ZreIDSnow = zre_id_snow;
    r->IZRESNOW = 0;
    r->STA = false;
  }
}

// Computes the derived values into locals, then fills the record and lists it field by field. If
// no record can be had, it reports the error, sets the shared error mark and returns false before
// the record count changes.
bool EZG_DERIVE(int32_t idx, std::string_view key, int32_t ksys, const EzgDeriveInput& in) {
  CatchmentState& st = catchment_state();
  EZG_RECORD* e = st.EZGCONT.CREATE(idx);
  if (e == nullptr) {
    MSG_ERROR(MSG_NO_MEMORY, "EZG ", "    ", 0);
    st.error = true;
    return false;
  }
  // The forecast reader takes this count as the upper bound of its loops over the catchments, so
  // it has to follow every creation.
  st.NEZGREC = st.EZGCONT.count();
  Listing out;

  std::array<float, 3> vmuld{}, unvmuld{};
  float hva0u = 0.0f, cvw = 0.0f;
  EZG_DEPRESSIONCAP(in.LOSSOPTION, in.UrbanLoss, in.Muld, 3, vmuld, unvmuld, in.CNII, hva0u, cvw);
  std::array<float, 3> beta{}, ksp{};
  std::array<int32_t, 3> nsp{};
  float gef = 0.0f;
  // Needed even when the file gives its own constants: GEF, BETA[0] and the storage numbers come
  // from here in both cases.
  EZG_CASCADE_EMPIRIC(in.LG, in.VG, in.HMax, in.HMin, 3, 2, beta, nsp, ksp, gef);

  // The record is fresh: every field not set below (states, step values,
  // forecast values, update marks) is 0 or false.
  e->EZGNR = idx;
  e->KSYS = ksys;
  e->KENSYS = key;
  e->LOSSOPTION = in.LOSSOPTION;
  e->Aezg = in.Aezg;
  e->VG = in.VG;
  e->GEF = gef;
  e->HMEAN = (in.HMax + in.HMin) / 2.0f;
  e->ETp = in.ETp;
  e->TempM = in.TempM;
  e->JGGTEm = in.JGGTEm;
  e->TGGTem = in.TGGTem;
  e->QBasis = in.QBasis;
  e->QbJGG = in.QbJGG;
  e->ZreIDN = in.ZreIDN;
  e->ZreIDEtp = in.ZreIDEtp;
  e->ZreIDT = in.ZreIDT;
  e->ETPID = in.ETPID;
  e->PRECIPFACTOR = in.ScalePrecip;
  e->CWRDemand = in.CWRDemand;
  e->DISTN = in.DISTN;
  e->DISTT = in.DISTT;
  e->DISTETP = in.DISTETP;
  e->SNOWID = in.SNOWID;
  e->PSI = in.PSI;
  e->CNII = in.CNII;
  e->VorregenAnf = in.VorregenAnf;
  e->BFAnf_EZG = in.BFAnf_EZG;
  e->SCSRAW = in.SCSRAW;
  // Reduces the raw option to 0 or 1; SCSRAW keeps the number as it was read.
  e->EZG_SCSVerlustansatz = in.SCSRAW != 0 ? 1 : 0;
  e->kExpo = in.kExpo;
  e->HVA0U = hva0u;
  e->CVW = cvw;
  e->GRWIDX = in.GRWIDX;
  e->HRUNETWORK = in.HRUNETWORK;

  out.line("Kensys ", key);
  out.line("Aezg   ", e->Aezg);
  out.line("VG     ", e->VG);
  out.line("GEF    ", e->GEF);
  out.line("ETp    ", e->ETp);
  out.line("TempM  ", e->TempM);
  out.line("JGGTEm ", e->JGGTEm);
  out.line("TGGTem ", e->TGGTem);
  out.line("QBasis ", e->QBasis);
  out.line("QbJGG  ", e->QbJGG);
  out.line("ZreIDN ", e->ZreIDN);
  out.line("ZreIDEtp ", e->ZreIDEtp);
  out.line("ZreIDT ", e->ZreIDT);
  // Still 0 at this point, as the snow series is entered by EZG_SETSNOWSERIES on the finished
  // record.
  out.line("ZreIDSnow ", int32_t{0});
  out.line("BFAnf_EZG ", e->BFAnf_EZG);
  out.line("VorregenAnf ", e->VorregenAnf);
  out.line("CNII ", e->CNII);
  out.line("HVA0U ", e->HVA0U);
  out.line("CVW ", e->CVW);
  out.line("EZG_SCSVerlustansatz ", e->EZG_SCSVerlustansatz);
  out.line("kExpo ", e->kExpo);

  // Outlets: a component to groundwater holds the groundwater element's
  // index, which does not count for the number of further outlets.
  e->IQAB.fill(1);
  // Highest outlet number among the components that do not go to groundwater. A component that has
  // neither a groundwater target nor a number of at least 1 stays on outlet 1 from the fill above.
  int32_t nqab = 0;
  for (size_t i = 0; i < 7; ++i) {
    e->BGWABLAUF[i] = in.BGWABLAUF[i];
    if (in.BGWABLAUF[i]) {
      e->IQAB[i] = in.IABLAUF[i];
    } else if (in.IABLAUF[i] >= 1) {
      e->IQAB[i] = in.IABLAUF[i];
      nqab = std::max(nqab, in.IABLAUF[i]);
      out.line("iQab ", static_cast<int32_t>(i + 1), e->IQAB[i]);
    }
  }
  // Outlets beyond the first: components on outlets 1, 1, 2 and 3 give 3 - 1 = 2.
  e->NQAB = nqab - 1;

  e->HRUOPTION = in.HRUOPTION != 0;
  e->WITHSOIL = in.WITHSOIL != 0;
  e->WITHINT2 = in.WITHINT2 != 0;
  e->WITHBAS2 = in.WITHBAS2 != 0;
  e->VMULD = vmuld;
  e->UNVMULD = unvmuld;
  for (int32_t j = 1; j <= 3; ++j) {
    out.line("VMULD ", j, vmuld[static_cast<size_t>(j - 1)]);
    out.line("UNVMULD ", j, unvmuld[static_cast<size_t>(j - 1)]);
  }

  e->BETA = beta;
  e->NSP = nsp;
  e->KSP = ksp;
  // Given constants replace the three KSP and the two natural shares only. BETA[0] stays the
  // sealed share VG and NSP stays at 2 storages each.
  if (in.constants_given) {
    e->KSP = in.KOBFL;
    e->BETA[1] = in.Beta1;
    e->BETA[2] = in.Beta2;
  }
  for (int32_t j = 1; j <= 3; ++j) {
    out.line("BETA ", j, e->BETA[static_cast<size_t>(j - 1)]);
    out.line("KSP ", j, e->KSP[static_cast<size_t>(j - 1)]);
  }

  e->kINT = in.kINT;
  e->kINT2 = in.kINT2;
  e->kBAS = in.kBAS;
  e->kBAS2 = in.kBAS2;
  e->BetaBasis = in.BetaBasis;
  out.line("kINT ", e->kINT);
  out.line("kINT2 ", e->kINT2);
  out.line("kBAS ", e->kBAS);
  out.line("kBAS2 ", e->kBAS2);
  out.line("BetaBasis ", e->BetaBasis);
  return true;
}

}  // namespace qx
