/*
 * Turns a soil profile into the parameters of its computation layers. BOA_GETPARAMS reads one soil
 * type and moves its values to another bulk-density class. BF_LAYERPARAMS calls it once per soil
 * layer and hands the values on, while BF_ROOTZONEPARAMS first has BF_WEIGHT_ROOTZONE work out how
 * much of each soil layer lies in each of three root-zone layers, then has BF_ROOTZONE_VALUES
 * average the values with those shares. The layer depths and the shares are kept in the one module
 * state, so each root-zone calculation overwrites those of the last.
 */
#include "elements/soil/soil_layers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/catalogue_lookups.h"
#include "core/edit_descriptor.h"
#include "core/fixed_text.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "elements/soil/land_use_values.h"
#include "elements/soil/soil_calibration.h"

namespace qx {

namespace {

SoilLayersState g_layers;  // the module's one state

// The soil type record for writing (its bulk-density class may be corrected).
BOA_RECORD* boa_record(int32_t id) {
  const int32_t pos = BOA_INDEX(id);
  SoilState& s = soil_state();
  // Positions count from 1, so both bounds are inclusive and a position of 0 or less yields
  // nullptr.
  return pos > 0 && pos <= s.BOACONT.count() ? s.BOACONT.GET(pos) : nullptr;
}

// The four ratios of a texture's bulk-density class.
struct Ratios {
  float wp = 0.0f, fc = 0.0f, sat = 0.0f, kf = 0.0f;
};

// Position, key and class are passed by reference because the lookup may change them; callers hand
// in copies of the record's fields and decide themselves what to write back. The id it also
// delivers is dropped.
bool ratios(int32_t& position, FixedText<4>& key, int32_t& bd_class, Ratios& r) {
  int32_t id = 0;
  return SOILRATIO_GET(position, key, bd_class, id, r.wp, r.fc, r.sat, r.kf);
}

// a / b applied to v; v unchanged when the reference ratio b is 0.
float scaled(float a, float b, float v) { return b != 0.0f ? (a / b) * v : v; }

// The layer values to the soil test file: one line per layer, then an
// empty line.
void test_output(int32_t profile_pos, int32_t n, const BfLayerValues& v) {
  BF_TESTOUT(BF_TESTOUT_UNIT);
  if (!unit_is_connected(BF_TESTOUT_UNIT)) return;
  std::string line;
  // The caller's count may exceed the arrays, so it is capped at their size; a count of 0 or less
  // writes just the closing empty line.
  for (int32_t j = 1; j <= std::min(n, BOD_MAX_LAYERS); ++j) {
    const size_t k = static_cast<size_t>(j - 1);
    line.clear();
    put_X(line, 1);
    put_I(line, profile_pos, 3);
    put_I(line, j, 3);
    put_I(line, v.SIMBOART[k], 3);
    for (float x : {v.DICKE[k], v.SIMWP[k], v.SIMFK[k], v.SIMGPV[k], v.SIMKF[k], v.SIMMAXINF[k], v.SIMMAXKAP[k]})
      put_F(line, x, 10, 5);
    unit_write_line(BF_TESTOUT_UNIT, line);
  }
  unit_write_line(BF_TESTOUT_UNIT, "");
}

// Stores x + y, summed in double precision, in single precision.
void add_to(float& x, double y) { x = static_cast<float>(static_cast<double>(x) + y); }

}  // namespace

SoilLayersState& soil_layers_state() { return g_layers; }
// Besides the depths and shares this switches both debug outputs off again.
void soil_layers_reset() { g_layers = SoilLayersState(); }

void soil_set_debug_switches(bool bfout, bool bffktout) {
  g_layers.bfout = bfout;
  g_layers.bffktout = bffktout;
}

// The count is returned as stored, whereas the functions below clamp it to 0..BOD_MAX_LAYERS
// before they index with it.
int32_t BOD_GETNLAYER(int32_t profile_id) {
  const BOD_RECORD* p = BOD_BYINDEX(BOD_INDEX(profile_id));
  return p != nullptr ? p->NSCHICHT : 0;
}

bool BOA_GETPARAMS(int32_t id, int32_t shift, int32_t& kind, float& wp, float& fk, float& gpv, float& kf,
                   float& maxinf, float& maxkap) {
  kind = 0;
  wp = fk = gpv = kf = maxinf = maxkap = 0.0f;
  BOA_RECORD* b = boa_record(id);
  if (b == nullptr) return false;
  wp = b->WP;
  fk = b->FK;
  gpv = b->GPV;
  kf = b->KF;
  maxinf = b->MAXINF;
  maxkap = b->MAXKAP;
  // Without a texture or a shift the record's values go out as they are, and the plausibility
  // corrections below are not applied.
  if (!b->TEXTURE.empty() && shift != 0) {
    // In 64 bits: a shift near the integer range must not overflow the sum.
    int32_t target = static_cast<int32_t>(std::clamp<int64_t>(int64_t{b->BD} + shift, 1, 5));
    FixedText<4> key = b->TEXTURE;
    int32_t position = 0;
    Ratios from, to;
    int32_t bd_class = b->BD;
    const bool found = ratios(position, key, bd_class, from);
    b->BD = bd_class;  // a class outside 1..5 has become 3
    // The second lookup runs only after the first succeeded and continues with the position and
    // key that one left.
    if (!found || !ratios(position, key, target, to)) {
      MSG_ERROR(MSG_SOIL_NO_RATIOS, b->TEXTURE.view(), "    ", b->ID);
      kind = 0;
      // The outputs already hold the unshifted values here, so they are cleared again to keep the
      // rule that false comes with zeros.
      wp = fk = gpv = kf = maxinf = maxkap = 0.0f;
      return false;
    }
    // Each value is multiplied by the quotient of the two classes' ratios: with ratios 0.20 (from)
    // and 0.25 (to), a WP of 100 becomes 125.
    wp = scaled(to.wp, from.wp, b->WP);
    fk = scaled(to.fc, from.fc, b->FK);
    gpv = scaled(to.sat, from.sat, b->GPV);
    maxinf = scaled(to.kf, from.kf, b->MAXINF);
    maxkap = scaled(to.kf, from.kf, b->MAXKAP);
    // Each value is scaled by its own ratio, which can upset the order wp <= fk <= gpv. With gpv
    // 400 and fk 420, fk becomes 392. This check must come before that of wp, which compares with
    // the lowered fk.
    if (fk > gpv) {
      fk = 0.98f * gpv;
      MSG_WARNING(WRN_SOIL_ADJUSTED, b->TEXTURE.view(), "FC", b->ID);
    }
    if (wp > fk) {
      wp = 0.98f * fk;
      MSG_WARNING(WRN_SOIL_ADJUSTED, b->TEXTURE.view(), "WP", b->ID);
    }
    // kf keeps the record's value while maxinf was scaled, so maxinf can drop below it; it is then
    // lifted to 10 % above kf.
    if (kf > maxinf) {
      maxinf = 1.1f * kf;
      MSG_WARNING(WRN_SOIL_ADJUSTED, b->TEXTURE.view(), "MaxInf", b->ID);
    }
  }
  kind = b->BOART;
  return true;
}

int32_t BF_LAYERPARAMS(int32_t profile_id, int32_t n_layers, float /*we*/, int32_t shift, BfLayerValues& out) {
  const int32_t pos = BOD_INDEX(profile_id);
  const BOD_RECORD* p = BOD_BYINDEX(pos);
  if (p == nullptr) return 1;
  const int32_t n = std::clamp(p->NSCHICHT, 0, BOD_MAX_LAYERS);
  for (int32_t j = 1; j <= n; ++j) {
    const size_t k = static_cast<size_t>(j - 1);
    out.DICKE[k] = static_cast<float>(p->DICKE[k]);
    float maxinf = 0.0f;
    // A failure ends the loop at once, leaving the layers before it filled in out.
    if (!BOA_GETPARAMS(p->BOAID[k], shift, out.SIMBOART[k], out.SIMWP[k], out.SIMFK[k], out.SIMGPV[k], out.SIMKF[k],
                       maxinf, out.SIMMAXKAP[k]))
      return -20;
    out.SIMMAXINF[k] = j == 1 ? maxinf : 0.0f;
  }
  if (g_layers.bfout) test_output(pos, n_layers, out);
  return 1;
}

int32_t BF_ROOTZONEPARAMS(int32_t profile_id, double d0, float& we, int32_t shift, BfLayerValues& out) {
  const int32_t pos = BOD_INDEX(profile_id);
  const BOD_RECORD* p = BOD_BYINDEX(pos);
  if (p == nullptr) {
    if (g_layers.bfout) test_output(pos, BF_ROOTZONE_LAYERS, out);
    return -20;
  }
  std::array<float, 3> t{};
  int32_t rc = BF_WEIGHT_ROOTZONE(*p, d0, we, t, g_layers.GEWICHT);
  if (rc < 0) return rc;
  std::copy(t.begin(), t.end(), out.DICKE.begin());
  // Reads the shares the weighting has just stored, so the two calls cannot change places.
  rc = BF_ROOTZONE_VALUES(*p, shift, g_layers.GEWICHT, out);
  if (rc < 0) return rc;
  if (g_layers.bfout) test_output(pos, BF_ROOTZONE_LAYERS, out);
  return 0;
}

namespace {

// The shares of a profile's layers in a computation layer do not add up to
// 1: with layers far thicker than the computation layers the differences of
// their depths lose every digit. The log names the file, the profile and its
// thickest layer.
[[gnu::cold]] void report_unweighable(const BOD_RECORD& profile) {
  const int32_t n = std::clamp(profile.NSCHICHT, 0, BOD_MAX_LAYERS);
  double thickest = 0.0;
  for (int32_t l = 0; l < n; ++l) thickest = std::max(thickest, static_cast<double>(profile.DICKE[static_cast<size_t>(l)]));
  char value[32];
  std::snprintf(value, sizeof value, "%g", thickest);
  std::string file = soil_state().bod_file;
  const size_t slash = file.find_last_of("/\\");
  if (slash != std::string::npos) file.erase(0, slash + 1);
  LOG_WRITE("Soil profile " + std::to_string(profile.ID) + " of " + (file.empty() ? std::string("the soil-profile file") : file) +
                ": its layers (the thickest " + value +
                " m) cannot be shared out to the root-zone layers; their shares do not add up to 1",
            LOG_KIND_ERROR());
}

}  // namespace

int32_t BF_WEIGHT_ROOTZONE(const BOD_RECORD& profile, double d0, float& we, std::array<float, 3>& t,
                           BfWeights& gewicht) {
  SoilLayersState& s = g_layers;
  const int32_t n = std::clamp(profile.NSCHICHT, 0, BOD_MAX_LAYERS);
  // Soil layers are stacked from the surface: thicknesses 0.3 and 0.9 give tops 0 and 0.3 and
  // bottoms 0.3 and 1.2.
  s.DA.fill(0.0);
  s.DE.fill(0.0);
  for (int32_t l = 1; l <= n; ++l) {
    const size_t k = static_cast<size_t>(l - 1);
    s.DE[k] = s.DA[k] + profile.DICKE[k];
    if (l < BOD_MAX_LAYERS) s.DA[k + 1] = s.DE[k];
  }
  const double z = n > 0 ? s.DE[static_cast<size_t>(n - 1)] : 0.0;
  // The root depth is tested as given, before it is cut to the profile depth; the cut value is
  // covered by the depth test below. With d0 = 0.1 the roots need 0.15 m and the profile 0.2 m.
  if (static_cast<double>(we) < d0 + 0.05) {
    MSG_ERROR(MSG_SOIL_PARAM_SMALL, "max. root depth (WE) in [m]", "too small!", profile.ID);
    return -30;
  }
  if (z < static_cast<double>(we)) we = static_cast<float>(z);
  if (z < d0 + 0.1) {
    MSG_ERROR(MSG_SOIL_DEPTH_SMALL, " ", " ", profile.ID);
    return -30;
  }
  double t1 = d0, t2 = static_cast<double>(we) - d0, t3 = 0.0;
  const SoilCalibrationState& cal = soil_calibration_state();
  if (cal.BF_USE_DICKE_FACTOR) {
    t3 = z - (t1 + t2);
    // Roots down to the profile's bottom leave nothing for the third layer, so it takes its 0.05 m
    // from the second. With d0 = 0.1 and we = z = 2.0, t2 goes from 1.9 to 1.85. The depth test
    // above ensures that about 0.05 m remains for t2.
    if (t3 < 0.05) {
      t2 -= 0.05 - t3;
      t3 = 0.05;
    }
  } else {
    t2 = std::max(t2, 0.05);
    t3 = std::max(z - (t1 + t2), 0.05);
    t1 = std::max(t1 * static_cast<double>(cal.BF_FAKTOR_DICKE[0]), 0.05);
    t2 = std::max(t2 * static_cast<double>(cal.BF_FAKTOR_DICKE[1]), 0.05);
    t3 = std::max(t3 * static_cast<double>(cal.BF_FAKTOR_DICKE[2]), 0.05);
    we = static_cast<float>(t1 + t2);
    const double f = t1 + t2 + t3;
    // The three layers must reach exactly as deep as the soil. Depths 0.1, 0.9 and 1.0 in a 2.0 m
    // profile with factors 0.5, 1, 1 add up to 1.95, and t3 grows to 1.05.
    if (z > f) {
      t3 += z - f;
    } else if (n > 0) {
      // With a first factor of 1.5 the sum is 2.05, so the last soil layer is stretched to that
      // depth; otherwise the third layer's shares would add up to only 0.95 and the test below
      // would refuse the profile.
      s.DE[static_cast<size_t>(n - 1)] = f;
    }
  }
  s.CA = {0.0, t1, t1 + t2};
  s.CE = {t1, t1 + t2, t1 + t2 + t3};
  for (auto& row : gewicht) row.fill(0.0);
  for (size_t j = 0; j < 3; ++j) {
    const double width = s.CE[j] - s.CA[j];
    double sum = 0.0;
    for (size_t l = 0; l < static_cast<size_t>(n); ++l) {
      if (s.DA[l] >= s.CE[j] || s.DE[l] <= s.CA[j] || width <= 0.0) continue;  // no overlap
      // The overlap is the soil layer's thickness less what sticks out above and below the
      // computation layer. Soil from 0.3 to 1.2 against a layer from 0.1 to 1.0 gives (0.9 - 0 -
      // 0.2) / 0.9, about 0.78.
      gewicht[l][j] =
          (s.DE[l] - s.DA[l] - std::max(0.0, s.CA[j] - s.DA[l]) - std::max(0.0, s.DE[l] - s.CE[j])) / width;
      sum += gewicht[l][j];
    }
    if (std::fabs(1.0 - sum) > 0.01) [[unlikely]] {
      report_unweighable(profile);
      return -20;
    }
  }
  t = {static_cast<float>(t1), static_cast<float>(t2), static_cast<float>(t3)};
  return 0;
}

int32_t BF_ROOTZONE_VALUES(const BOD_RECORD& profile, int32_t shift, const BfWeights& gewicht, BfLayerValues& out) {
  const int32_t n = std::clamp(profile.NSCHICHT, 0, BOD_MAX_LAYERS);
  for (size_t j = 0; j < 3; ++j) {
    out.SIMWP[j] = out.SIMFK[j] = out.SIMGPV[j] = out.SIMKF[j] = out.SIMMAXKAP[j] = out.SIMMAXINF[j] = 0.0f;
    double class_sum = 0.0, weight_sum = 0.0;
    for (size_t l = 0; l < static_cast<size_t>(n); ++l) {
      int32_t kind = 0;
      float wp, fk, gpv, kf, maxinf, maxkap;
      // Every soil layer is looked up for each of the three layers, even where its share is 0, so
      // one unusable soil type fails the whole profile.
      if (!BOA_GETPARAMS(profile.BOAID[l], shift, kind, wp, fk, gpv, kf, maxinf, maxkap)) return -20;
      const double w = gewicht[l][j];
      add_to(out.SIMWP[j], static_cast<double>(wp) * w);
      add_to(out.SIMFK[j], static_cast<double>(fk) * w);
      add_to(out.SIMGPV[j], static_cast<double>(gpv) * w);
      // Conductivities are averaged harmonically, as for flow through layers in series: kf 10 and
      // 2 with shares of 0.5 sum to 0.3 and give about 3.3, not 6. Values near zero are left out
      // to avoid the division.
      if (kf > 1e-15f) add_to(out.SIMKF[j], w / static_cast<double>(kf));
      if (maxkap > 1e-15f) add_to(out.SIMMAXKAP[j], w / static_cast<double>(maxkap));
      if (j == 0) add_to(out.SIMMAXINF[0], static_cast<double>(maxinf) * w);
      if (w > 0.0) {
        int32_t soil_class = 0;
        BF_SOILCLASS(kind, soil_class);
        class_sum += soil_class * w;
        weight_sum += w;
      }
    }
    // No covered layer had a usable kf, so there is nothing to invert; a missing capillary rise,
    // by contrast, is accepted as 0.
    if (out.SIMKF[j] <= 1e-15f) return -20;
    out.SIMKF[j] = 1.0f / out.SIMKF[j];
    out.SIMMAXKAP[j] = out.SIMMAXKAP[j] > 1e-15f ? 1.0f / out.SIMMAXKAP[j] : 0.0f;
    // The weighted mean of the covered layers' classes, halves upward.
    const double mean = weight_sum > 0.0 ? class_sum / weight_sum : 1.0;
    // Classes 1 and 2 with shares 0.4 and 0.6 have the mean 1.6 and give class 2.
    out.SIMBOART[j] = std::clamp(static_cast<int32_t>(std::floor(mean + 0.5)), 1, 3);
  }
  return 0;
}

void BF_ROOTZONE_SPLIT(int32_t n, const std::array<float, 3>& d, float we, std::array<float, 3>& t, float& s,
                       std::optional<bool> keep_top) {
  float w = we;
  // Unless the top layer is kept, t[0] is written only when the roots end above 0.05 m or within
  // d[0]; otherwise it keeps the caller's value, which must therefore be set on entry.
  if (!keep_top.value_or(false)) {
    if (w < 0.05f) {
      w = 0.05f;
      t[0] = 0.05f;
    } else if (w < d[0]) {
      t[0] = w;
    }
  } else {
    t[0] = d[0];
    // The top layer stays whole and the root depth gives way: d[0] = 0.1 with we = 0.06 yields w =
    // 0.15 and a second layer of 0.05.
    if (w < d[0] + 0.05f) w = d[0] + 0.05f;
  }
  t[1] = w - t[0];
  const double depth = static_cast<double>(d[0]) + static_cast<double>(d[1]) + static_cast<double>(d[2]);
  t[2] = static_cast<float>(std::max(0.05, depth - (static_cast<double>(t[0]) + static_cast<double>(t[1]))));
  double sum = 0.0;
  for (int32_t i = 0; i < std::clamp(n, 0, 3); ++i) sum += static_cast<double>(t[static_cast<size_t>(i)]);
  s = static_cast<float>(sum);
}

}  // namespace qx
