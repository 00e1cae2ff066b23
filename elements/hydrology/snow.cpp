#include "elements/hydrology/snow.h"

#include <algorithm>
#include <string>

#include "core/calibration_file.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "elements/hydrology/evapotranspiration.h"
#include "elements/hydrology/design_storm_tables.h"
#include "model/design_storm.h"
#include "network/module_objects.h"
#include "network/state_pairs.h"

namespace qx {

namespace {

SnowState g_snow;

constexpr std::string_view kSnowKind = "HYO ";

// The snow cover's two-level values, in the order of its state block; the
// list drives the commit, the start, the step's return to the values at its
// start and the block (see network/state_pairs.h).
struct SnowStatePairs {
  template <typename Fields>
  static void fields(SNOW_RECORD& s, Fields& f) {
    f.pair("maxdrySchneeD", s.MAXDRYSCHNEED);
    f.pair("drySchneeD", s.DRYSCHNEED);
    f.pair("Wassergehalt", s.WASSERGEHALT);
    f.pair("akkWassergehalt", s.AKKWASSERGEHALT);
    f.pair("drySchneeH", s.DRYSCHNEEH);
    f.pair("SchneeH", s.SCHNEEH);
    f.pair("aktLagerD", s.AKTLAGERD);
    // The release of the step: neither held in the block nor emptied.
    f.pair("SNOWABG", s.SNOWABG, {.block = false, .start = false});
  }
};

// The snow block's lines through the state file's record routines; the
// first line that fails ends the block.
struct SnowRecordLines {
  static constexpr bool stop_at_failure = true;
  const StateRecordOps* io = nullptr;
  bool values(std::string_view key, std::string_view name, std::span<float> v) const {
    return io->STATE_R4ARR(key, name, v);
  }
};

// The block "HYO" and one block per snow cover, written or (`reading`)
// read back with the block lines checked.
bool snow_blocks(bool reading) {
  const StateRecordOps& io = state_record_ops();
  // Without the state file's record routines nothing can be written.
  if (!io.STATE_BLOCK || !io.STATE_R4ARR) return false;
  FixedText<17> text;
  if (!io.STATE_BLOCK("HYO", text)) return false;
  if (reading && !text.view().empty() && text.view() != "HYO") return false;
  const int32_t n = g_snow.SNOWCONT.capacity();
  for (int32_t i = 1; i <= n; ++i) {
    SNOW_RECORD* s = g_snow.SNOWCONT.GET(i);
    if (s == nullptr) continue;
    const std::string key = "HYOSNOW" + std::to_string(i);
    if (!io.STATE_BLOCK(key, text)) return false;
    if (reading && !text.view().empty() && text.view() != key) return false;
    if (!state_pairs_block_with<SnowStatePairs>(SnowRecordLines{&io}, key, *s)) return false;
  }
  return !(io.STATE_ERROR && io.STATE_ERROR());
}

// One line of the trace file: the date, ten values in F10.3 and the label.
void trace_line(std::string_view date, const SNOW_RECORD& s, float p, float t, double depth, float release,
                std::string_view label) {
  if (!unit_is_connected(SNOW_TRACE_UNIT) &&
      unit_connect_keywords(SNOW_TRACE_UNIT, "TSTSCHNEE.TMP", "UNKNOWN", "WRITE", "", "", "") != UnitError::None)
    return;
  std::string out;
  put_A(out, date);
  const std::array<double, 10> values = {p,
                                         t,
                                         s.DRYSCHNEEH[0],
                                         s.WASSERGEHALT[0],
                                         s.AKKWASSERGEHALT[0],
                                         s.DRYSCHNEEH[0],
                                         s.AKTLAGERD[0],
                                         s.MAXDRYSCHNEED[0],
                                         depth,
                                         release};
  for (double v : values) {
    put_X(out, 1);
    put_F(out, v, 10, 3);
  }
  put_X(out, 1);
  put_A(out, label);
  unit_write_line(SNOW_TRACE_UNIT, out);
}

// A calibration value that cannot be used: the ERROR line, the default kept.
void report_calibration(std::string_view file, std::string_view section, std::string_view key,
                        CalibrationFault /*fault*/, std::string_view /*reason*/) {
  LOG_WRITE(std::string(trim_right_blanks(file)) + ": [" + std::string(section) + "] " + std::string(key) +
                " is not a valid value; the default is kept",
            LOG_KIND_ERROR());
}

}  // namespace

SnowState& snow_state() { return g_snow; }

void snow_reset() { g_snow = SnowState{}; }

void snow_set_trace(bool on) { g_snow.trace = on; }

bool SNOW_ALLOCATE(int32_t n) {
  if (n < 1) {
    g_snow.SNOWCONT.FREE();
    return true;
  }
  return g_snow.SNOWCONT.ALLOCATE(n, kSnowKind);
}

int32_t SNOW_NEWID() {
  const int32_t id = g_snow.SNOWCONT.NEWID();
  if (id == 0) MSG_ERROR(MSG_NO_MEMORY, kSnowKind, "    ", g_snow.SNOWCONT.capacity());
  return id;
}

bool SNOW_CREATE(int32_t i) {
  if (g_snow.SNOWCONT.CREATE(i) != nullptr) return true;
  MSG_ERROR(MSG_NO_MEMORY, kSnowKind, "    ", 0);
  return false;
}

SNOW_RECORD* SNOW_GET(int32_t i) { return g_snow.SNOWCONT.GET(i); }

float SNOW_GETVALUE(int32_t i) {
  const SNOW_RECORD* s = SNOW_GET(i);
  return s != nullptr ? s->SCHNEEH[0] : 0.0f;
}

int32_t SNOW_COUNT() { return g_snow.SNOWCONT.count(); }

bool HYO_READKAL(std::string_view calibration_file) {
  SnowParameters& p = g_snow.params;
  p = SnowParameters{};
  rain_set_dvwk_delta(RAIN_DVWK_DELTA_DEFAULT);
  if (!unit_file_exists(calibration_file)) return true;
  if (!unit_is_connected(CALIBRATION_UNIT) && !calibration_open(calibration_file)) return true;
  struct Key {
    std::string_view section, key, label;
    float* value;
    bool density;
  };
  float delta = RAIN_DVWK_DELTA_DEFAULT;
  const std::array<Key, 7> keys = {{
      {"SNOW", "T_GRZ_SCHNEE", "Calibration - Snow threshold temperature Accumulation:", &p.T_GRZ_SCHNEE, false},
      {"SNOW", "T_GRZ_ABBAU", "Calibration - Snow threshold temperature Depletion:", &p.T_GRZ_ABBAU, false},
      {"SNOW", "T_SMELT", "Calibration - Snow melting rate (T):", &p.T_SMELT, false},
      {"SNOW", "R_SMELT", "Calibration - Snow melting rate (R):", &p.R_SMELT, false},
      {"SNOW", "DENSITY_GRZ", "Calibration - Snow threshold density:", &p.DENSITY_GRZ, true},
      {"SNOW", "DENSITY_NEW", "Calibration - Snow fresh snow density:", &p.DENSITY_NEW, true},
      {"PRECIP", "DVWK_DELTA",
       "Calibration - DWA Rain smoothing factor (specific to DWA rainfall intensity isohyet):", &delta, false},
  }};
  CalibrationReader kal(std::string(calibration_file), report_calibration);
  for (const Key& k : keys) {
    const std::optional<float> v = kal.value<float>(k.section, k.key);
    if (!v) continue;
    // Every snow step divides by both densities.
    if (k.density && *v <= 0.0f) {
      kal.refuse(k.section, k.key, "a density must be above 0");
      continue;
    }
    *k.value = *v;
    LOG_WRITE(calibration_log_text(k.label, static_cast<double>(*v)));
  }
  rain_set_dvwk_delta(delta);
  calibration_close();
  // A value that does not read or is refused has been logged and keeps its
  // default; the set-up goes on with it.
  return true;
}

bool HYO_START(std::string_view calibration_file) {
  etp_start();
  for (SNOW_RECORD& s : g_snow.SNOWCONT.records()) state_pairs_start<SnowStatePairs>(s);
  return HYO_READKAL(calibration_file);
}

bool SNOW_BELOWTHRESHOLD(float temperature) { return temperature < g_snow.params.T_GRZ_SCHNEE; }

float SNOW_STEP(int32_t i, std::string_view date, int32_t dt_min, float temperature, float precipitation,
                float /*unused*/, double& depth) {
  SNOW_RECORD* sp = SNOW_GET(i);
  depth = 0.0;
  if (sp == nullptr) return 0.0f;
  SNOW_RECORD& s = *sp;
  const SnowParameters& par = g_snow.params;
  const bool trace = g_snow.trace;
  const float t = temperature;
  const float p = precipitation;
  // Every pass of a step starts from the values at the step's start.
  state_pairs_restore<SnowStatePairs>(s);
  const float dt = static_cast<float>(dt_min);
  const double c_t = dt * par.T_SMELT / 1440.0f;
  const double c_r = dt * par.R_SMELT / 1440.0f;
  float release = 0.0f;
  double d = 0.0;  // [mm] depth

  auto finish = [&](std::string_view label, float traced_release) {
    if (trace) trace_line(date, s, p, t, d, traced_release, label);
    s.SCHNEEH[0] = static_cast<float>(d);
    depth = d;
    return release;
  };

  if (t < par.T_GRZ_SCHNEE) {
    // Accumulation.
    const double dh = p / par.DENSITY_NEW * 100.0f;
    s.DRYSCHNEEH[0] = static_cast<float>(s.DRYSCHNEEH[1] + dh);
    s.WASSERGEHALT[0] = s.WASSERGEHALT[1] + p;
    s.AKKWASSERGEHALT[0] = s.AKKWASSERGEHALT[1] + p;
    if (s.DRYSCHNEEH[0] > 0.0f) s.DRYSCHNEED[0] = s.WASSERGEHALT[0] / s.DRYSCHNEEH[0] * 100.0f;
    s.MAXDRYSCHNEED[0] = (0.474f * par.DENSITY_GRZ + s.DRYSCHNEED[0]) * 0.678f;
    s.AKTLAGERD[0] = s.DRYSCHNEED[0];
    d = s.SCHNEEH[1] + dh;
    s.SNOWABG[0] = 0.0f;
    release = 0.0f;
    if (trace) trace_line(date, s, p, t, d, 0.0f, "T < Tgrz");
    if (t <= par.T_GRZ_ABBAU || p > 0.0f) {
      s.SCHNEEH[0] = static_cast<float>(d);
      depth = d;
      return release;
    }
  }
  // No snow.
  if (s.AKKWASSERGEHALT[1] < 1e-6f) {
    s.AKKWASSERGEHALT[0] = s.WASSERGEHALT[0] = s.DRYSCHNEEH[0] = s.SNOWABG[0] = 0.0f;
    d = 0.0;
    release = p;
    return finish("akkWG < 0", release);
  }
  // Melt.
  const float rain_heat = 0.0125f * p * t;
  double m = std::max(0.0, static_cast<double>(t) * c_t + c_r + rain_heat);
  s.WASSERGEHALT[0] = static_cast<float>(s.WASSERGEHALT[1] - m);
  const double h_m = m / s.DRYSCHNEED[1] * 100.0;
  const double h = s.DRYSCHNEEH[1] - h_m;
  s.AKKWASSERGEHALT[0] = s.AKKWASSERGEHALT[1] + p;
  // The cover melted away.
  if (s.WASSERGEHALT[0] <= 0.0f) {
    release = s.AKKWASSERGEHALT[0];
    s.SNOWABG[0] = release;
    s.AKKWASSERGEHALT[0] = s.WASSERGEHALT[0] = s.DRYSCHNEEH[0] = 0.0f;
    d = 0.0;
    return finish("WG < 0", release);
  }
  s.DRYSCHNEEH[0] = static_cast<float>(h);
  if (s.AKTLAGERD[1] < par.DENSITY_GRZ) {
    // The cover settles as it retains water.
    const float r = s.AKKWASSERGEHALT[0] / s.WASSERGEHALT[0] * 100.0f;
    const double k = 147.4 - 0.474 * r;
    d = s.DRYSCHNEEH[0] * k / 100.0;
    s.AKTLAGERD[0] = static_cast<float>(s.AKKWASSERGEHALT[0] / d * 100.0);
    const double h0 = s.DRYSCHNEEH[0];
    if (s.AKTLAGERD[0] > 0.0f && s.AKTLAGERD[0] < par.DENSITY_GRZ) {
      s.SNOWABG[0] = 0.0f;
      release = 0.0f;
      return finish("aktLD2 < LDgrz + aktLD1 < LDgrz", 0.0f);
    }
    // The cover reached the threshold density.
    const float q = 147.4f * par.DENSITY_GRZ / (0.474f * par.DENSITY_GRZ + s.DRYSCHNEED[1]);
    const double held = static_cast<double>(s.AKKWASSERGEHALT[0]) - p;
    d = held / par.DENSITY_GRZ * 100.0;
    s.WASSERGEHALT[0] = static_cast<float>(held / q * 100.0);
    s.DRYSCHNEEH[0] = s.WASSERGEHALT[0] / s.DRYSCHNEED[1] * 100.0f;
    m = (s.DRYSCHNEEH[0] - h0) * s.DRYSCHNEED[1] / 100.0;
  } else {
    d = s.SCHNEEH[1];
  }
  // Release of the water the cover cannot hold.
  d = std::max(0.0, d - m / s.MAXDRYSCHNEED[0] * 100.0);
  const double kept = par.DENSITY_GRZ * d / 100.0;
  const double w = s.MAXDRYSCHNEED[0] * d / 100.0;
  const float out = static_cast<float>(s.AKKWASSERGEHALT[0] - kept);
  s.AKTLAGERD[0] = par.DENSITY_GRZ;
  if (out > 0.0f) {
    s.AKKWASSERGEHALT[0] = static_cast<float>(kept);
    s.WASSERGEHALT[0] = static_cast<float>(w);
    s.SNOWABG[0] = out;
    release = out;
  } else {
    s.SNOWABG[0] = s.AKKWASSERGEHALT[0] = s.WASSERGEHALT[0] = s.DRYSCHNEEH[0] = 0.0f;
    d = 0.0;
    release = 0.0f;
  }
  return finish("Ende", release);
}

int32_t SNOW_UPDATE(std::string_view kind, std::string_view key, int32_t n_values, double factor) {
  if (trim_right_blanks(kind) != "SNOW") return 0;
  if (trim_right_blanks(key) != "SNOWSCALING") return 1;
  if (n_values < 1) return 0;
  for (SNOW_RECORD& s : g_snow.SNOWCONT.records()) {
    for (auto q : {&SNOW_RECORD::WASSERGEHALT, &SNOW_RECORD::AKKWASSERGEHALT, &SNOW_RECORD::DRYSCHNEEH,
                   &SNOW_RECORD::SCHNEEH})
      for (float& v : s.*q) v = static_cast<float>(static_cast<double>(v) * factor);
  }
  LOG_UPDATE_DBLE("SNOW", "[-]", "Snow scaling", factor);
  return 1;
}

bool SNOW_STATE_WRITE(bool write_now) {
  for (SNOW_RECORD& s : g_snow.SNOWCONT.records()) state_pairs_commit<SnowStatePairs>(s);
  return !write_now || snow_blocks(false);
}

bool SNOW_STATE_READ() { return snow_blocks(true); }

void HYO_FREE() {
  g_snow.SNOWCONT.FREE();
  WELLEN_FREE();
}

}  // namespace qx
