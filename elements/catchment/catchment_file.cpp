// The catchment data file: layouts by version and the reading of one line.
#include <string>

#include "core/fixed_fields.h"
#include "core/result_codes.h"
#include "elements/catchment/catchment.h"

namespace qx {

// Only the first three characters count, so "1.8.2" is read as V18. Any text not listed, an empty
// one included, falls to V10.
EzgLayout ezg_layout_of(std::string_view version) {
  const std::string_view v = version.substr(0, 3);
  if (v == "1.8") return EzgLayout::V18;
  if (v == "1.7") return EzgLayout::V17;
  if (v == "1.6") return EzgLayout::V16;
  if (v == "1.5") return EzgLayout::V15;
  if (v == "1.4" || v == "1.3") return EzgLayout::V14;
  if (v == "1.2") return EzgLayout::V12;
  if (v == "1.1") return EzgLayout::V11;
  return EzgLayout::V10;
}

// Fields are read into a local record that is copied out only when all of them were readable, so a
// faulty line leaves the caller's record unchanged. `fault` may be null; otherwise it receives the
// column and width of the fault.
bool ezg_parse_line(std::string_view line, EzgLayout layout, EzgFileRecord& record, std::array<size_t, 2>* fault) {
  EzgFileRecord r;  // the fields a layout lacks keep their stated values
  FieldReader f(line);
  const bool v11 = layout == EzgLayout::V11;
  const bool old = layout == EzgLayout::V10 || v11;  // fields from TempOption on 5 columns earlier
  // This and the tests below compare layouts by order, so the enumerators have to rise with the
  // version.
  const bool six_keys = layout >= EzgLayout::V16;
  // The columns below are written as in the newer layouts and shifted back by a: TempOption stands
  // at 81, or at 76 in V10 and V11.
  const size_t a = old ? 5 : 0;
  f.A(1, r.marker);
  f.A(4, r.KENSYS);
  f.I(11, 3, r.LOSSOPTION);
  f.I(14, 1, r.AreaUnit);
  f.F(16, 6, r.Aezg);
  f.F(22, 6, r.VG);
  f.F(28, 6, r.HMax);
  f.F(34, 6, r.HMin);
  f.F(40, 6, r.LG);
  f.I(47, 8, r.ZreIDN);
  f.I(57, 1, r.EtpOption);
  f.F(59, 6, r.ETp);
  if (v11) {
    f.I(66, 3, r.ZreIDEtp);
    f.I(70, 3, r.ETPID);
  } else {
    f.I(66, 8, r.ZreIDEtp);
    if (layout != EzgLayout::V10) f.I(75, 3, r.ETPID);
  }
  f.I(81 - a, 1, r.TempOption);
  f.F(83 - a, 4, r.TempM);
  f.I(88 - a, 3, r.JGGTEm);
  f.I(92 - a, 3, r.TGGTem);
  f.I(96 - a, 8, r.ZreIDT);
  f.F(105 - a, 5, r.QBasis);
  f.I(111 - a, 3, r.QbJGG);
  f.F(115 - a, 5, r.PSI);
  f.F(121 - a, 5, r.CNII);
  f.F(126 - a, 5, r.VorregenAnf);
  f.F(132 - a, 5, r.BFAnf_EZG);
  f.A(139 - a, r.KSPEmpiric);
  f.F(141 - a, 6, r.KOBFL[0]);
  f.F(148 - a, 6, r.KOBFL[1]);
  f.F(155 - a, 6, r.KOBFL[2]);
  f.F(162 - a, 6, r.kINT);
  f.F(169 - a, 6, r.kBAS);
  f.A(177 - a, r.EZG_SCSVerlustansatz);
  f.F(179 - a, 5, r.kExpo);
  f.F(186 - a, 6, r.Beta1);
  f.F(193 - a, 6, r.Beta2);
  f.F(201 - a, 5, r.Muld);
  f.I(207 - a, 3, r.WITHSOIL);
  f.I(210 - a, 3, r.HRUOPTION);
  f.I(215 - a, 1, r.WITHINT2);
  f.F(218 - a, 6, r.kINT2);
  if (six_keys) {
    for (size_t k = 0; k < 6; ++k) f.A(227 + 5 * k, r.KENSYSAB[k]);
  } else {
    // Five keys: components 1, 2, 3, 5 and 6; component 4 takes the key of 3.
    constexpr size_t place[5] = {0, 1, 2, 4, 5};
    // The fourth key read goes to index 4, not 3, which is why index 3 is filled separately
    // afterwards.
    for (size_t k = 0; k < 5; ++k) f.A(227 - a + 5 * k, r.KENSYSAB[place[k]]);
    r.KENSYSAB[3] = r.KENSYSAB[2];
  }
  // A missing sixth key moves the rest another 5 columns: WITHBAS2 stands at 260 from V16 on, at
  // 255 in V12 to V15 and at 250 before.
  const size_t b = a + (six_keys ? 0 : 5);
  f.I(260 - b, 1, r.WITHBAS2);
  f.F(263 - b, 6, r.kBAS2);
  f.F(270 - b, 6, r.BetaBasis);
  if (layout >= EzgLayout::V14) {
    f.I(279 - b, 1, r.SnowOption);
    f.I(282 - b, 8, r.ZreIDSnow);
    f.I(291 - b, 8, r.ZreIDSnowWE);
  }
  if (layout >= EzgLayout::V15) f.F(300 - b, 6, r.ScalePrecip);
  // No shift is needed from here on, since these layouts have six keys and b is 0.
  if (layout >= EzgLayout::V17) f.F(307, 6, r.CWRDemand);
  if (layout >= EzgLayout::V18) f.A(314, r.GrwKey);
  if (!f.ok()) {
    if (fault != nullptr) *fault = {f.fault_column(), f.fault_width()};
    return false;
  }
  record = r;
  return true;
}

}  // namespace qx
