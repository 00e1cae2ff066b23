// Building one hydrotope from an accepted line of the hydrotope file: the
// record's values, its branch list, its soil layers and soil-layer objects,
// its irrigation and crop-water links and its overland-flow time; the test
// file TSTEFL.TMP.
#include <cmath>
#include <new>
#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "elements/hydrotope/hydrotopes.h"
#include "elements/soil/land_use_values.h"
#include "elements/soil/soil_layers.h"
#include "elements/soil/soil_types.h"

namespace qx {

namespace {

// Writes one line per soil layer, so the layer values must already be in the record. A land use
// without static values leaves the file untouched.
void test_rows(const EFL_RECORD& h) {
  float we = 0.0f, bedgrad = 0.0f, lai = 0.0f;
  if (!LNZ_GETSTATIC(h.ILNZ, we, bedgrad, lai)) return;
  EFL_TESTOUT(EFL_TESTUNIT);
  if (!unit_is_connected(EFL_TESTUNIT)) return;
  for (int32_t j = 1; j <= h.NLAYER; ++j) {
    const size_t k = static_cast<size_t>(j - 1);
    std::string out = " ";
    put_I(out, h.IEZG, 5);
    out += ' ';
    put_I(out, h.IEFL, 5);
    put_I(out, j, 5);
    put_I(out, h.BOART[k], 5);
    for (float v : {h.AEFRAC, h.DICKE[k], h.WP[k], h.FK[k], h.GPV[k], h.KF[k], h.MAXINF[k], h.MAXKAP[k], we,
                    bedgrad, lai})
      put_F(out, v, 10, 5);
    unit_write_line(EFL_TESTUNIT, out);
  }
}

}  // namespace

// Kerby's formula: the length goes in as feet, the power gives minutes, and dividing by 60 gives
// hours. With kst 20, 304.8 m and slope 0.01, base is 0.05 * 2 * 1000 / 0.3 = 333.3, the power
// about 15.3 minutes and the result about 0.256 hours.
float EFL_KERBY(float kst, float length_m, float slope) {
  if (!(kst > 0.0f)) return 1.0f;  // no roughness: the time stays at its start value
  const float s = std::sqrt(std::max(0.001f, slope));
  const float base = (1.0f / kst) * 2.0f * (length_m / 0.3048f) / (3.0f * s);
  return std::pow(base, 0.47f) / 60.0f;
}

// A unit that is already connected returns at once, so callers may ask before each output and the
// heading is written only on opening.
void EFL_TESTOUT(int32_t unit) {
  if (unit_is_connected(unit)) return;
  const std::string name = hydrotope_state().sys.path + "TSTEFL.TMP";
  if (FILE_OPEN_TEXT(unit, name, 3) != 1) return;
  unit_write_line(unit,
                  "EZGID EFLID Schicht Boart AProz Dicke   WP        FK"
                  "       GPV       kf     MaxInf    MaxKap");
}

bool EFL_SETIRR(EFL_RECORD& h, int32_t irrigation_id) {
  h.IRRPTR = IRR_GET(irrigation_id);
  return true;
}

// Needs NCWR and AE, which EFL_BUILDHRU sets first. A failure empties the list, so no partly
// filled one remains; an NCWR of 0 gives an empty list and counts as success.
bool EFL_ALLOCCWR(EFL_RECORD& h) {
  HydrotopeState& s = hydrotope_state();
  const auto fail = [&] {
    h.PTRCWR.clear();
    s.EFL_STATUS = MSG_ERROR(MSG_NO_MEMORY, "EFL ", "    ", 0) ? -1 : 0;
    return false;
  };
  h.PTRCWR.clear();
  const int32_t n = std::clamp(h.NCWR, 0, EFL_MAXCWR);
  try {
    h.PTRCWR.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    return fail();
  }
  float given = 0.0f;
  for (int32_t k = 1; k <= n; ++k) {
    std::unique_ptr<CWR_RECORD>& cw = h.PTRCWR[static_cast<size_t>(k - 1)];
    CWR_ALLOCATE(cw);
    if (!cw) return fail();  // an object that cannot be made counts as the array failing
    // The last sub-area takes what the others left over, so rounding in the division cannot make
    // the parts differ from AE as a whole.
    const float area = k < n ? h.AE / static_cast<float>(n) : h.AE - given;
    given += area;
    CWR_SETAREA(*cw, area);
    cw->SHARE = h.AE != 0.0f ? area / h.AE : 0.0f;
  }
  return true;
}

// Failures reach the caller in two ways: a negative result (-8 no record, -9 too many sub-areas,
// -20 missing soil or land use, or a code from the layer functions), or an EFL_STATUS of -1 beside
// a result that may still be positive. The caller has to test both.
int32_t EFL_BUILDHRU(const EflLine& a) {
  HydrotopeState& s = hydrotope_state();
  // The record is allocated before the slot is requested, so running out of memory here does not
  // occupy a slot.
  std::unique_ptr<EFL_RECORD> made(new (std::nothrow) EFL_RECORD());
  std::unique_ptr<EFL_RECORD>* cell = made ? s.EFLCONT.CREATE(a.slot) : nullptr;
  if (!cell) {
    s.EFL_STATUS = MSG_ERROR(MSG_NO_MEMORY, "EFL ", "    ", 0) ? -1 : 0;
    return -8;
  }
  *cell = std::move(made);
  EFL_RECORD& h = **cell;
  h.IEFL = a.iefl;
  h.IEZG = a.iezg;
  h.IEFLSET = a.iset;
  h.HRUKIND = a.hrukind;
  h.AEFRAC = a.aefrac;
  h.AE = a.area_ha * a.aefrac;
  h.FVALUE8 = a.fvalue8;
  h.SLOPE = a.slope;
  h.ZBOTTOM = a.zbottom;
  h.IBOD = a.ibod;
  h.ILNZ = a.ilnz;
  h.HRUID = a.hruid;
  h.IDOWN = a.idown;
  h.IQZUEXT = a.iqzuext;
  h.LOUTLET = a.outlet;
  h.LCHANNEL = a.channel;
  h.LACTIVE = true;
  h.TCONC = 1.0f;

  // Branches: up to NBRANCHES columns, to the first empty one; without
  // free branching only to hydrotopes numbered above this one.
  if (const EFLSET_RECORD* set = EFLSET_GET(a.iset)) {
    const int32_t n = std::clamp(set->NBRANCHES, 0, EFL_MAXUP);
    for (int32_t j = 0; j < n; ++j) {
      const int32_t b = a.branch[static_cast<size_t>(j)];
      if (b == 0) break;
      // NBRANCH moves only when a branch is kept, so the list has no gaps: for HRUID 5 without
      // free branching, the columns 7, 3, 9, 0 give 7 and 9.
      if (set->LBRANCHFREE || b > h.HRUID) h.BRANCHID[static_cast<size_t>(h.NBRANCH++)] = b;
    }
  }

  // Irrigation: the hydrotope is split into the parts the irrigation
  // object can serve one per step.
  if (a.iirr >= 1 && s.sys.irrigation) {
    h.LIRR = true;
    EFL_SETIRR(h, a.iirr);
    const double parts = h.IRRPTR ? std::max(1.0, static_cast<double>(h.AE) / IRR_AREAPERSTEP(*h.IRRPTR)) : 1.0;
    // Tested before the cast, because an irrigable area of zero can make parts infinite, which no
    // integer holds. Below EFL_MAXCWR + 1 the cast drops the fraction and stays within the limit.
    if (!(parts < EFL_MAXCWR + 1.0)) {
      EFL_BADINPUT(a.key, a.line,
                   "the hydrotope needs more than " + std::to_string(EFL_MAXCWR) +
                       " crop-water sub-areas (its area over the irrigable area per step)");
      return -9;
    }
    h.NCWR = static_cast<int32_t>(parts);
  }

  // Soil layers and their soil-layer objects.
  int32_t result = 1;
  h.NLAYER = 3;
  bool built = false;
  BfLayerValues v;
  if (!a.profile_layers) {
    // Without a soil profile or land use this path keeps result at 1 and builds no layers, whereas
    // the profile path below answers -20.
    if (a.ibod >= 1 && a.ilnz >= 1) {
      float we = LNZ_GETWE(a.ilnz);
      const int32_t rc = BF_ROOTZONEPARAMS(a.ibod, 0.2, we, LNZ_GETBDSHIFT(a.ilnz), v);
      if (rc < 0) result = rc;
      built = true;
    }
  } else if (a.ibod < 1) {
    result = -20;
  } else {
    h.NLAYER = std::clamp(BOD_GETNLAYER(a.ibod), 0, EFL_MAXLAYER);
    if (a.ilnz < 1) {
      result = -20;
    } else {
      result = BF_LAYERPARAMS(a.ibod, h.NLAYER, LNZ_GETWE(a.ilnz), LNZ_GETBDSHIFT(a.ilnz), v);
      built = true;
    }
  }
  if (built) {
    h.DICKE = v.DICKE;
    h.BOART = v.SIMBOART;
    h.WP = v.SIMWP;
    h.FK = v.SIMFK;
    h.GPV = v.SIMGPV;
    h.KF = v.SIMKF;
    h.MAXINF = v.SIMMAXINF;
    h.MAXKAP = v.SIMMAXKAP;
  }
  if (result < 0) return result;

  for (int32_t j = 1; j <= h.NLAYER && built; ++j) {
    const int32_t o = BODSCH_FIND(h.IEFL, j);
    if (o < 1) {
      s.EFL_STATUS = MSG_ERROR(MSG_NO_MEMORY, "BSCH", "    ", 0) ? -1 : 0;
      return result;
    }
    h.BODSCHID[static_cast<size_t>(j - 1)] = o;
  }

  // Replaces the start value of 1.0, which remains when an earlier step returns.
  h.TCONC = EFL_KERBY(LNZ_GET(a.ilnz), a.flow_length_m, h.SLOPE);

  if (s.sys.eflout && a.ibod >= 1 && a.ilnz >= 1) test_rows(h);

  if (s.sys.irrigation && h.LIRR) {
    if (!EFL_ALLOCCWR(h)) return result;
    // Drip irrigation stops at a soil moisture of the hydrotope's own
    // layers 1 and 2, kept in each of its sub-areas.
    if (h.IRRPTR && IRR_GETTYPE(*h.IRRPTR) == 4)
      for (const std::unique_ptr<CWR_RECORD>& cw : h.PTRCWR)
        for (int32_t i = 1; i <= 2; ++i) {
          const size_t k = static_cast<size_t>(i - 1);
          int32_t cls = 0;
          BF_SOILCLASS(h.BOART[k], cls);
          // The stop value lies between WP and FK: with WP 10, FK 30 and a factor of 0.6 it is 10
          // + 0.6 * 20 = 22.
          IRR_SETSTOP(*cw, i, h.WP[k] + BF_GET_FKT_STARTX(cls) * (h.FK[k] - h.WP[k]));
        }
  }
  return result;
}

}  // namespace qx
