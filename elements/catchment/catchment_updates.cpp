// Parameter updates of a catchment by key and the marks the scenario
// preparation sets.
#include <algorithm>

#include "core/fixed_text.h"
#include "core/log_file.h"
#include "elements/catchment/catchment.h"
#include "elements/catchment/catchment_states.h"
#include "elements/hydrotope/hydrotope_run.h"
#include "model/table_interpolation.h"
#include "network/run_context.h"

namespace qx {
namespace {

// The initial soil moisture p [% of field capacity] of the catchment and of
// its hydrotopes; the start keeps it.
void set_bf0(EZG_RECORD& r, double p) {
  const float f = static_cast<float>(p / 100.0);
  r.BFAnf_EZG = static_cast<double>(f);
  const float values[1] = {f};
  EFL_SETPARAM(r.KENSYS.view(), r.HRUOPTION, r.EFLFIRST, r.NEFL, "BF0", values);
  r.BF0SET = true;
  LOG_UPDATE_DBLE(r.KENSYS.view(), "[% von FK]", "Anfangsbodenfeuchte", p);
}

// Every storage of a base-flow cascade (both halves) at the steady outflow
// of the discharge q [l/(s km2)] over the unsealed area; dt in minutes.
void preset_base_cascade(const EZG_RECORD& r, float q, float dt, float k, Float5Pair& uf, bool& set_flag,
                         std::string_view parameter) {
  const float d = (q / 1000.0f) * (r.Aezg / 100.0f) * dt * 6.0f / ((1.0f - r.VG) * r.Aezg);
  // A steady linear storage gives out what it takes in; the closed form
  // divides 0 by 0 for a storage constant of 0, so that case takes d itself.
  const float y = k > 0.0f ? LINRES_OUTFLOW(dt, d, k) : d;
  for (FloatPair& s : uf) s = {y, y};
  set_flag = true;
  LOG_UPDATE_REAL(r.KENSYS.view(), "[l/s*km2]", parameter, q);
}

void set_qbasis(EZG_RECORD& r, double value) {
  const EzgCalibration& cal = catchment_state().cal;
  const float dt = static_cast<float>(run_context().dtsec) / 60.0f;
  const float q = static_cast<float>(value);
  float q1 = q, q2 = 0.0f;
  if (r.WITHBAS2) {
    const float b = std::clamp(r.BetaBasis * cal.GWShare, 0.0f, 1.0f);
    q1 = (1.0f - b) * q;
    q2 = b * q;
  }
  preset_base_cascade(r, q1, dt, r.kBAS * cal.RetKonFakBas, r.UFBAS, r.QBASSET, "Basisabfluss");
  if (r.WITHBAS2)
    preset_base_cascade(r, q2, dt, r.kBAS2 * cal.RetKonFakBas2, r.UFBAS2, r.QBAS2SET, "Basisabfluss(tief)");
}

}  // namespace

int32_t EZG_SETPARAM(int32_t idobj, std::string_view par_key, std::string_view /*par_name*/, int32_t n,
                     std::span<const double> values) {
  EZG_RECORD* r = EZG_GET(idobj);
  if (r == nullptr || n < 1 || values.empty()) return 0;
  const std::string_view key = trim_right_blanks(par_key);
  if (key == "BF0") {
    set_bf0(*r, values[0]);
  } else if (key == "QBASIS") {
    set_qbasis(*r, values[0]);
  }
  return 0;
}

int32_t EZG_SETSCE(int32_t idobj, std::string_view key, bool value) {
  EZG_RECORD* r = EZG_GET(idobj);
  if (r == nullptr || trim_right_blanks(key) != "IsSCE") return -1;
  r->IsSCE = value;
  return 1;
}

int32_t EZG_SETSCEID(int32_t idobj, std::string_view key, int32_t value) {
  EZG_RECORD* r = EZG_GET(idobj);
  if (r == nullptr || trim_right_blanks(key) != "SCEID") return -1;
  r->SCEID = value;
  return 1;
}

}  // namespace qx
