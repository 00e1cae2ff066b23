// The inflow element in a run: its start, the discharge and the substance
// inputs of every step (scenario, forecast wave, input series or mean with
// cycles) and the forecast records of section [EIN] of the forecast file.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/fixed_fields.h"
#include "core/log_file.h"
#include "core/settings_file.h"
#include "core/unit_table.h"
#include "elements/hydrology/design_storm_tables.h"
#include "elements/inflow/inflow.h"
#include "elements/inflow/inflow_pairs.h"
#include "elements/inflow/inflow_quality_ops.h"
#include "model/cycles.h"
#include "model/system_series.h"
#include "network/run_context.h"
#include "network/state_pairs.h"
#include "network/scenario_wave_ops.h"

namespace qx {

namespace {

constexpr size_t kForecastLine = 512;

// The shape values the wave takes, in their order, and their count.
int32_t wave_shape(const EIN_RECORD& r, std::array<float, 7>& par) {
  par = {};
  if (r.WAVETYPE == 0) {
    par[0] = r.WAVEP2;
    return 1;
  }
  par = {r.WAVEP2, r.WAVEP5, r.WAVEP3, r.WAVEP6, r.WAVEP4, 0.0f, 0.0f};
  return 5;
}

float wave_value(const EIN_RECORD& r, int32_t step, int32_t dt) {
  const float m = static_cast<float>(dt) / 60.0f;
  const int32_t t = static_cast<int32_t>(m);
  const int32_t k = step - 1 + r.PROGSTART;
  if (k < r.WAVESTART) return r.QBASE;
  if (r.WAVETYPE != 0 && r.WAVETYPE != 1) return r.QBASE;
  const int32_t n = k - r.WAVESTART + 1;
  const float L = static_cast<float>(r.WAVEDUR) * r.WAVETFAK;
  const float steps = m > 0.0f ? L / m : 0.0f;
  const int32_t w = std::max(1, std::isfinite(steps) && steps < 2.0e9f ? static_cast<int32_t>(steps) : 1);
  const auto& calc = scenario_wave_ops().QWELLE_CALC;
  if (!calc) return 0.0f;  // the reading refused a wave without the operation
  std::array<float, 7> par{};
  const int32_t nform = wave_shape(r, par);
  float q = calc(r.WAVETYPE, false, t, n, r.QBASE, r.PROGV2, w, nform, std::span<const float, 7>(par));
  if (std::fabs(r.WAVEQFAK - 1.0f) > 0.0001f) q *= r.WAVEQFAK;
  return q;
}

float scenario_value(const EIN_RECORD& r, int32_t step, int32_t dt) {
  const auto& apply = scenario_wave_ops().SCE_APPLY;
  if (!apply) return 0.0f;
  const float m = static_cast<float>(dt) / 60.0f;
  return apply(r.SCEID, static_cast<int32_t>(m), step);
}

}  // namespace

bool EIN_START(int32_t i) {
  InflowState& s = inflow_state();
  if (s.nrec != s.n) return false;
  EIN_RECORD* r = EIN_GET(i);
  if (r == nullptr) return false;
  if (r->DATEIID > 0) r->IZRE = ZRE_FINDBYNUMBER(r->DATEIID);
  state_pairs_start<EinPairs>(*r);
  for (EINSTOFF& e : r->PTRSTOFF) e.izre = e.DATEIID > 0 ? ZRE_FINDBYNUMBER(e.DATEIID) : 0;
  const InflowQualityOps& q = inflow_quality_ops();
  if (run_context().quality_on && q.QUAL_SETREFERENCE)
    for (const EINSTOFF& e : r->PTRSTOFF) q.QUAL_SETREFERENCE(e.IQUALPAR, r->IELEM, e.IREFELEM, e.IREFQAB);
  return true;
}

float EIN_WAVESTEP(int32_t i, int32_t step, int32_t dt) {
  const EIN_RECORD* r = EIN_GET(i);
  return r != nullptr ? wave_value(*r, step, dt) : 0.0f;
}

float EIN_SCESTEP(int32_t i, int32_t step, int32_t dt) {
  const EIN_RECORD* r = EIN_GET(i);
  return r != nullptr ? scenario_value(*r, step, dt) : 0.0f;
}

bool EIN_STEP(int32_t i, int32_t step, int32_t dt, int32_t month, int32_t day, int32_t weekday, int32_t hour,
              int32_t n_outlets, std::span<float> TMPQQAB, std::span<float> TMPQTAB) {
  EIN_RECORD* r = EIN_GET(i);
  if (r == nullptr) return true;
  float q = 0.0f;
  if (r->IsSCE) {
    q = scenario_value(*r, step, dt);
  } else if (r->IsPROG) {
    q = wave_value(*r, step, dt);
  } else if (r->IZRE >= 1) {
    q = ZRE_STEPVALUE(r->IZRE) * r->FAKTOR;
  } else {
    q = JGG_GETVALUE(r->QM, month, day, weekday, hour, r->JGG, r->WGG, r->TGG);
  }
  r->QEIN[0] = q;
  const size_t n = std::min({static_cast<size_t>(std::max(n_outlets, 0)), TMPQQAB.size(), TMPQTAB.size()});
  for (size_t k = 0; k < n; ++k) {
    TMPQQAB[k] = q;
    TMPQTAB[k] = q;
  }

  if (!run_context().quality_on) return true;
  const InflowQualityOps& ops = inflow_quality_ops();
  for (EINSTOFF& e : r->PTRSTOFF) {
    if (e.IQUALPAR <= 0) continue;
    float v = 0.0f;
    if (r->IsSCE || r->IsPROG) {
      v = 0.0f;
    } else if (e.DATEIID > 0) {
      v = ZRE_STEPVALUE(e.izre) * e.FAKTOR;
    } else {
      v = JGG_GETVALUE(e.QM, month, day, weekday, hour, e.JGG, e.WGG, e.TGG);
    }
    e.R4STOFF[0] = v;
    const char type = e.STOFFTYP[0];
    if (type == 'C' && ops.QUAL_SETCONC) ops.QUAL_SETCONC(e.IQUALPAR, r->IELEM, 1, dt, q, v);
    else if (type == 'F' && ops.QUAL_SETLOAD) ops.QUAL_SETLOAD(e.IQUALPAR, r->IELEM, 1, dt, q, v);
  }
  return true;
}

float EIN_GETQ(int32_t i, int32_t outlet, int32_t k) {
  const EIN_RECORD* r = EIN_GET(i);
  if (r == nullptr || outlet != 1 || k < 1 || k > 2) return 0.0f;
  return r->QEIN[static_cast<size_t>(k - 1)];
}

int32_t EIN_READ_FORECAST(int32_t forecast_id, int32_t unit, std::string_view file_name, int32_t wave_set,
                          int32_t dtA, int32_t dtE, float P1, float P2) {
  InflowState& s = inflow_state();
  const int32_t n = s.EINCONT.capacity();
  if (s.n < 1 || n < 1) {
    unit_rewind(unit);
    return 1;
  }
  for (int32_t i = 1; i <= n; ++i) {
    if (EIN_RECORD* r = EIN_GET(i)) {
      r->IsPROG = true;
      r->WAVESTART = EIN_WAVE_NEVER;
      r->QBASE = 0.0f;
    }
  }
  Text512 value;
  if (INI_FIND_KEY(unit, file_name, "EIN", "N", " ", value) < 1 || value.empty()) return -107;

  // Each element counts once, however many records name it; a later record
  // replaces an earlier one.
  std::vector<bool> has_record(static_cast<size_t>(n) + 1, false);
  std::unordered_map<std::string, std::vector<int32_t>> by_key;
  for (int32_t i = 1; i <= n; ++i)
    if (const EIN_RECORD* r = EIN_GET(i)) by_key[r->KENSYS.str()].push_back(i);
  int32_t found = 0;
  std::string_view line;
  while (found < s.n) {
    if (!unit_read_line_view(unit, line)) return -106;
    if (line.size() > kForecastLine) line = line.substr(0, kForecastLine);
    if (!line.empty() && (line[0] == '*' || line[0] == '#')) continue;
    int32_t id = 0;
    if (!int_at(line, 4, 4, id)) continue;
    const std::string_view key = text_at(line, 9, 4);
    if (id != forecast_id) continue;
    const auto named = by_key.find(std::string(key));
    if (named == by_key.end()) continue;
    for (const int32_t i : named->second) {
      EIN_RECORD* r = EIN_GET(i);
      if (!has_record[static_cast<size_t>(i)]) {
        has_record[static_cast<size_t>(i)] = true;
        ++found;
      }
      const std::string_view wave_text = text_at(line, 16, 6);
      std::array<float, 5> v{};
      constexpr std::array<size_t, 5> cols = {23, 30, 37, 44, 51};
      for (size_t k = 0; k < v.size(); ++k)
        if (!real_at(line, cols[k], 6, v[k]) || !std::isfinite(v[k])) return -107;
      if (is_blank_text(wave_text)) {
        r->WAVETYPE = -1;
      } else {
        int32_t wave = 0;
        if (!int_at(line, 16, 6, wave)) return -107;
        if (!scenario_wave_ops().QWELLE_CALC) {
          LOG_WRITE("Synthetic discharge waves (inflow element " + std::string(r->KENSYS.view()) +
                        ") are not available in this program.",
                    LOG_KIND_ERROR());
          return -107;
        }
        float p1 = 0.0f, p3 = 0.0f, p4 = 0.0f, p5 = 0.0f, p6 = 0.0f, p8 = 0.0f;
        int32_t duration = 0, type = 0;
        if (WELLEN_GET(wave_set, wave, p1, duration, p3, p4, p5, p6, type, p8) != 1) return -107;
        r->WAVEP1 = p1;
        r->WAVEDUR = duration;
        r->WAVEP2 = p3;
        r->WAVEP3 = p4;
        r->WAVEP4 = p5;
        r->WAVEP5 = p6;
        r->WAVETYPE = type;
        r->WAVEP6 = p8;
        r->WAVEQFAK = (P1 / 100.0f) * (v[3] / 100.0f);
        r->WAVETFAK = (P2 / 100.0f) * (v[4] / 100.0f);
      }
      r->WAVESTART = static_cast<int32_t>(std::trunc(std::clamp(v[0], -2.0e9f, 2.0e9f)));
      r->PROGV2 = v[1];
      r->QBASE = v[2];
      r->PROGSTART = dtA;
      r->PROGEND = dtE;
      r->IsPROG = true;
    }
  }
  unit_rewind(unit);
  return 1;
}

}  // namespace qx
