// The hydrotope output and the crop-water output of a catchment: counts,
// names and units, and the values of the step.
#include <algorithm>
#include <string>

#include "core/fixed_text.h"
#include "core/units_convert.h"
#include "elements/hydrotope/crop_water.h"
#include "elements/hydrotope/hydrotope_run.h"
#include "elements/hydrotope/hydrotopes.h"
#include "network/run_context.h"

namespace qx {
namespace {

// Both the column table and the value array of EFL_OUTVALUES_HRU are sized by this. An entry left
// out of either still compiles and is zero-filled, which for the table means a null code pointer.
constexpr int32_t HRU_VALUES = 13;
struct Column {
  const char* code;
  const char* unit;
};
// The order is the output order and has to match the array v in EFL_OUTVALUES_HRU, since names and
// values are paired by position alone. Each unit is 8 characters wide, so that the 7 blanks of
// unit_text bring it to 15.
constexpr Column HRU_COLUMNS[HRU_VALUES] = {
    {"NIE", "      mm"},
    {"ETP", "      mm"},
    {"ETA", "      mm"},
    {"INC", "      mm"},
    {"BOF", "    mm/m"},
    {"WSP", "       m"},
    {"DEP", "       m"},
    {"1ZU", "    m3/s"},
    {"QOB", "    m3/s"},
    {"QIN", "    m3/s"},
    {"QIT", "    m3/s"},
    {"QBA", "    m3/s"},
    {"QGW", "    m3/s"},
};

std::string unit_text(const char* u) { return std::string(7, ' ') + u; }

std::string_view trim_left(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

// Visits the catchment's records in slot order: active slots only (with
// their value link) or every record with the catchment's number.
template <typename Visit>
void each(int32_t iezg, bool active_only, Visit visit) {
  int32_t first = 0, count = 0;
  EFL_RANGE(iezg, first, count);
  // k numbers the visited records, not the slots: with active, inactive, active slots the
  // active-only walk hands out 1 and 2. Names and values of one output agree because both walk
  // with the same active_only setting.
  int32_t k = 0;
  for (int32_t i = first; i < first + count; ++i) {
    const EFL_RECORD* h = EFL_GET(i);
    if (h == nullptr || h->IEZG != iezg) continue;
    if (active_only) {
      if (!h->LACTIVE) continue;
      // The step's values are read from the record the slot links to, while the catchment number
      // and the active flag come from the slot itself. A slot whose link leads nowhere uses up no
      // number.
      const EFL_RECORD* r = EFL_GET(h->IEFLVAL);
      if (r == nullptr) continue;
      visit(++k, *r);
    } else {
      visit(++k, *h);
    }
  }
}

// Grows only, so a work array can be longer than the current call needs; callers therefore limit
// their spans to their own cap.
template <typename T>
void ensure(std::vector<T>& v, size_t n) {
  if (v.size() < n) v.resize(n);
}

}  // namespace

float EFL_WETNESS(const EFL_RECORD& h) {
  if (h.WL_M[0] > h.ZBOTTOM) return h.WL_M[0] - h.ZBOTTOM;
  const EFLSET_RECORD* set = EFLSET_GET(h.IEFLSET);
  const int32_t mode = set != nullptr ? set->LAYERMODE : 0;
  // These bounds stay in force for a mode outside 0 … 4, which then takes layers 1 and 2. A
  // hydrotope without settings has mode 0 and takes layers 1 to 3.
  int32_t lo = 1, hi = 2;
  switch (mode) {
    case 0:
    case 4: lo = 1, hi = 3; break;
    case 1: lo = hi = 1; break;
    case 2: lo = hi = 2; break;
    case 3: lo = hi = 3; break;
    default: break;
  }
  const float p = set != nullptr && set->LPTAWSET ? set->PTAWSET : h.PTAW;
  float w = 0.0f, f = 0.0f, t = 0.0f;
  for (int32_t l = lo; l <= hi; ++l) {
    const size_t k = static_cast<size_t>(l - 1);
    w = static_cast<float>(w + static_cast<double>(h.DICKE[k]) * h.BF[k][0]);
    f += h.FK[k] * h.DICKE[k];
    // Water content at which the share p of the water between wilting point and field capacity is
    // used up. With p 0.5, FK 0.3, WP 0.1 and a thickness of 10, t is 2 and f is 3: a content w of
    // 2.5 gives class -1, 1.5 gives -2 and 0.8 gives -3.
    t += ((1.0f - p) * (h.FK[k] - h.WP[k]) + h.WP[k]) * h.DICKE[k];
  }
  // The tests run from wet to dry, each relying on the ones before it having failed, so their
  // order matters.
  if (w >= f) return 0.01f;
  if (w >= t) return -1.0f;
  if (w >= 0.5f * t) return -2.0f;
  return -3.0f;
}

int32_t EFL_NOUTVALUES_HRU() { return run_context().out_hru ? HRU_VALUES : 0; }

int32_t EFL_OUTPUT_HRU(int32_t iezg, std::string_view kensys, int32_t n, std::span<FixedText<15>> txt,
                       std::span<FixedText<15>> txtunits) {
  if (!run_context().out_hru) return -1;
  const size_t cap = std::min({static_cast<size_t>(std::max(n, 0)), txt.size(), txtunits.size()});
  for (size_t i = 0; i < cap; ++i) txt[i].clear(), txtunits[i].clear();
  size_t e = 0;
  std::string name;
  each(iezg, true, [&](int32_t k, const EFL_RECORD&) {
    const std::string num = std::to_string(k);
    for (const Column& c : HRU_COLUMNS) {
      // Leaves only this visit; later visits end here as well. Names may stop in the middle of a
      // hydrotope: a cap of 20 gives 20 names, whereas EFL_OUTVALUES_HRU would write one whole
      // block of 13 values.
      if (e >= cap) return;
      // Right-aligns the number in 6 places, so 12 gives "    12."; with a key of 4 characters the
      // whole name is exactly 15 long.
      name.assign(num.size() < 6 ? 6 - num.size() : 0, ' ');
      name += num;
      name += '.';
      name += kensys;
      name += '_';
      name += c.code;
      txt[e] = name;
      txtunits[e] = unit_text(c.unit);
      ++e;
    }
  });
  return static_cast<int32_t>(e);
}

float efl_surface_flow_sum(const EFL_RECORD& h, int32_t b) {
  float q = h.SURFACEFLOW[0];
  for (int32_t j = 1; j <= std::min(b, EFL_MAXUP); ++j) q += h.SURFACEFLOW[static_cast<size_t>(j)];
  return q;
}

float EFL_QTOTAL(int32_t i) {
  const EFL_RECORD* h = EFL_GET(i);
  if (h == nullptr) return 0.0f;
  const EFLSET_RECORD* set = EFLSET_GET(h->IEFLSET);
  float total = efl_surface_flow_sum(*h, set != nullptr ? set->NBRANCHES : 0);
  // 1 mm on 1 ha is 10 m3, hence the division by dt/10. For 2 ha, 3 mm and 600 s: 2 · 3 / 60 = 0.1
  // m3/s, which is 60 m3 in 600 s.
  const double per_step = static_cast<double>(run_context().dtsec) * 6.0 / 60.0;
  for (const double depth : {h->DINT1, h->DINT2, h->DBAS1, h->DBAS2})
    total = static_cast<float>(static_cast<double>(total) + static_cast<double>(h->AE) * depth / per_step);
  return total;
}

int32_t EFL_OUTVALUES_HRU(int32_t iezg, int32_t n, std::span<float> values) {
  const size_t cap = std::min(static_cast<size_t>(std::max(n, 0)), values.size());
  const int32_t dt = run_context().dtsec;
  size_t e = 0;
  each(iezg, true, [&](int32_t, const EFL_RECORD& h) {
    // A hydrotope is written whole or not at all, so e stays a multiple of HRU_VALUES.
    if (e + HRU_VALUES > cap) return;
    const float f = h.AE / (static_cast<float>(dt) * 6.0f / 60.0f);
    // The branch count is the record's own here, whereas EFL_QTOTAL takes the one of the settings.
    const float qob = efl_surface_flow_sum(h, h.NBRANCH);
    const float v[HRU_VALUES] = {static_cast<float>(h.NIED),
                                 static_cast<float>(h.ETPOT),
                                 static_cast<float>(h.ETACT),
                                 static_cast<float>(h.ETINTC),
                                 h.DICKESUM > 0.0f ? static_cast<float>(h.BFSUM / h.DICKESUM) : 0.0f,
                                 h.WL_M[0],
                                 EFL_WETNESS(h),
                                 static_cast<float>(h.QSURFIN),
                                 qob,
                                 static_cast<float>(h.DINT1 * f),
                                 static_cast<float>(h.DINT2 * f),
                                 static_cast<float>(h.DBAS1 * f),
                                 static_cast<float>(h.DBAS2 * f)};
    std::copy(std::begin(v), std::end(v), values.begin() + static_cast<std::ptrdiff_t>(e));
    e += HRU_VALUES;
  });
  return static_cast<int32_t>(e);
}

int32_t EFL_NOUTVALUES_CWR(int32_t iezg) {
  const int32_t per = CWR_NVALUES(run_context().crop);
  int32_t total = 0;
  // Counts by NCWR, while the names go by the size of PTRCWR and the values by its non-empty
  // entries. The three line up only as long as NCWR equals that size and no entry is empty.
  each(iezg, false, [&](int32_t, const EFL_RECORD& h) { total += h.NCWR * per + 3; });
  return total;
}

int32_t EFL_OUTPUT_CWR(int32_t iezg, std::string_view kensys, int32_t n, std::span<FixedText<15>> txt,
                       std::span<FixedText<15>> txtunits) {
  if (run_context().crop <= 0) return -1;
  const size_t cap = std::min({static_cast<size_t>(std::max(n, 0)), txt.size(), txtunits.size()});
  for (size_t i = 0; i < cap; ++i) txt[i].clear(), txtunits[i].clear();
  HydrotopeRunState& run = hydrotope_run_state();
  ensure(run.work_txt, cap);
  ensure(run.work_units, cap);
  // The spans are formed after both arrays have grown, because growing can move their storage.
  std::span<FixedText<15>> mytxt(run.work_txt.data(), cap), myunits(run.work_units.data(), cap);
  size_t e = 0;
  std::string name;
  static constexpr Column OWN[3] = {{"IDQ", "    m3/s"}, {"IAQ", "    m3/s"}, {"ETC", "      mm"}};
  each(iezg, false, [&](int32_t k, const EFL_RECORD& h) {
    const std::string kt = std::to_string(k);
    for (int32_t j = 1; j <= static_cast<int32_t>(h.PTRCWR.size()); ++j) {
      const std::string jt = std::to_string(j);
      // Every sub-area fills the same work arrays from the front, so its entries are copied out
      // before the next one is asked for.
      const int32_t m = CWR_UNITS(kensys, static_cast<int32_t>(cap), mytxt, myunits);
      for (int32_t i = 0; i < m && e < cap; ++i) {
        // Sub-area first, then hydrotope: sub-area 2 of hydrotope 5 gives the prefix "2.5.". The
        // blanks around the name are dropped to leave room for it within the 15 characters.
        name = jt + "." + kt + "." + std::string(trim_right_blanks(trim_left(mytxt[static_cast<size_t>(i)].view())));
        txt[e] = name.substr(0, 15);
        txtunits[e] = myunits[static_cast<size_t>(i)];
        ++e;
      }
    }
    for (const Column& c : OWN) {
      if (e >= cap) return;
      name = kt + "." + std::string(kensys) + "_" + c.code;
      txt[e] = name.substr(0, 15);
      txtunits[e] = unit_text(c.unit);
      ++e;
    }
  });
  return static_cast<int32_t>(e);
}

int32_t EFL_OUTVALUES_CWR(int32_t iezg, int32_t n, std::span<float> values) {
  const size_t cap = std::min(static_cast<size_t>(std::max(n, 0)), values.size());
  HydrotopeRunState& run = hydrotope_run_state();
  ensure(run.work_values, cap);
  std::span<float> mine(run.work_values.data(), cap);
  const int32_t dt = run_context().dtsec;
  size_t e = 0;
  each(iezg, false, [&](int32_t, const EFL_RECORD& h) {
    for (const auto& cw : h.PTRCWR) {
      if (!cw) continue;
      const int32_t m = CWR_VALUES(*cw, static_cast<int32_t>(cap), mine);
      for (int32_t i = 0; i < m && e < cap; ++i) values[e++] = mine[static_cast<size_t>(i)];
    }
    // In the order of OWN in EFL_OUTPUT_CWR: the two irrigation depths become flows, the crop
    // evapotranspiration stays a depth in mm.
    const float own[3] = {UNIT_MM_TO_M3S(h.IRRDEMAND, dt, h.AE), UNIT_MM_TO_M3S(h.IRRAPPLIED, dt, h.AE), h.ETCROP};
    for (float v : own)
      if (e < cap) values[e++] = v;
  });
  return static_cast<int32_t>(e);
}

}  // namespace qx
