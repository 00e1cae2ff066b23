/*
 * Turns the soil-moisture results of one irrigated sub-area into its root-zone depletion,
 * irrigation demand, relative yield and losses, and keeps the volume still owed to it. CWR_CALC
 * works on what the earlier steps left in the record and ends in the loss deduction and the
 * efficiency. The backlog functions then move depth between the demand and the owed volume, and
 * cwr_end_step closes the step by shifting current values into previous ones. The output mode in
 * g_cwr is shared by CWR_UNITS and CWR_VALUES, so names and numbers cover the same columns.
 */
#include "elements/hydrotope/crop_water.h"

#include <algorithm>
#include <new>

#include "core/units_convert.h"
#include "network/module_objects.h"
#include "network/run_context.h"

namespace qx {

namespace {

CropWaterState g_cwr;

// Below it a crop evapotranspiration or an application counts as none: the
// single-precision 1.0E-6 compared as a double.
constexpr double TINY = static_cast<double>(1.0e-6f);
// A loss term up to this depth is not deducted [mm].
constexpr double LOSS_LIMIT = 0.01;

// The code takes three characters of the column name behind the key and the underscore; the unit
// is right-aligned in eight characters.
struct Entry {
  std::string_view code;
  std::string_view unit;
};

// The order must match the value array in CWR_VALUES. Lower output modes take a prefix of this
// table, so mode 2 gives IRD to B13, and an entry inserted in the middle would shift columns and
// change what each mode shows.
constexpr std::array<Entry, CWR_VALUE_COUNT> ENTRIES = {{
    {"IRD", "      m3"},
    {"IRA", "      m3"},
    {"B11", "    mm/m"},
    {"B12", "    mm/m"},
    {"B13", "    mm/m"},
    {"NIE", "      mm"},
    {"ETP", "      mm"},
    {"ETC", "      mm"},
    {"KCC", "       -"},
    {"DEP", "       m"},
    {"DPL", "       -"},
    {"APE", "       -"},
    {"INC", "      mm"},
    {"EVA", "      mm"},
    {"ETR", "      mm"},
    {"ETA", "      mm"},
    {"DRA", "    m3/s"},
    {"SUL", "    m3/s"},
    {"EXX", "    m3/s"},
    {"KYC", "       -"},
    {"CYR", "       -"},
    {"VOL", "  Tsd.m3"},
}};

float mm_to_m3s(double depth, float area) { return UNIT_MM_TO_M3S_DBLE(depth, run_context().dtsec, area); }

void deduct_losses(CWR_RECORD& cw, int32_t type) {
  const auto deduct = [&](double loss) {
    if (loss > LOSS_LIMIT) cw.IRD -= loss;
  };
  if (type == 2) {
    deduct(cw.SUL);
    deduct(cw.DRA);
  } else if (type == 3 || type == 4) {
    deduct(cw.SUL);
    deduct(cw.DRA);
    deduct(cw.EXX);
  }
  cw.IRD = std::max(0.0, cw.IRD);
  cw.NOLOSS = cw.SUL + cw.DRA + cw.EXX > LOSS_LIMIT ? 0 : 1;
}

}  // namespace

CropWaterState& cwr_state() { return g_cwr; }
void crop_water_reset() { g_cwr = CropWaterState{}; }

void cwr_set_environment(int32_t crop) { g_cwr.crop = crop; }

void CWR_ALLOCATE(std::unique_ptr<CWR_RECORD>& cw) {
  try {
    cw = std::make_unique<CWR_RECORD>();
  } catch (const std::bad_alloc&) {
    return;
  }
}

void CWR_RESET(CWR_RECORD& cw) { cw = CWR_RECORD{}; }

// Soil moisture and interception storage are not touched here, so they carry over into the run.
void cwr_run_start(CWR_RECORD& cw) {
  for (int32_t k : {1, 2, 4, 5, 6}) cw.out(k) = 0.0;
  cw.EVA = cw.ETR = cw.ETA = 0.0;
  cw.VOL = {0.0, 0.0};
}

// Needs OUT, EVA, ETR and the previous column of BF to be filled beforehand. Depletion and demand
// use the moisture at the start of the step, the losses those of the current one.
void CWR_CALC(CWR_RECORD& cw, int32_t type, double nie, double etp, double etc, double kcc, double kyc,
              float root_depth, const CropLayerValues& thickness, const CropLayerValues& wp,
              const CropLayerValues& fc, const CropLayerValues& /*sat*/, const CropLayerValues& start,
              const CropLayerValues& stop) {
  cw.ROOTED = thickness;
  cw.SUL = cw.out(1);
  cw.DRA = cw.out(4) + cw.out(5);
  cw.EXX = cw.out(6);

  // The root zone over the first two layers: at least 0.05 m, layer 2
  // taking whatever the root depth has beyond layer 1.
  const float rd = std::max(root_depth, 0.05f);
  const float sum = thickness[0] + thickness[1] + thickness[2];
  // With layers of 0.3, 0.4 and 0.5 m, a root depth of 0.5 m gives 0.3, 0.2 and 0.7 m; a root
  // depth of 0.02 m gives 0.05, 0 and 1.15 m. The lower bound also keeps z above 0, which the
  // layer weights divide by.
  cw.ROOTED[0] = root_depth < 0.05f ? 0.05f : std::min(thickness[0], rd);
  cw.ROOTED[1] = rd - cw.ROOTED[0];
  cw.ROOTED[2] = std::max(0.05f, sum - cw.ROOTED[0] - cw.ROOTED[1]);
  const float z = cw.ROOTED[0] + cw.ROOTED[1];
  g_cwr.thickness_sum = sum;
  g_cwr.rootzone = z;

  cw.DEP = root_depth;
  cw.NIE = nie;
  cw.ETP = etp;
  cw.ETC = etc;
  cw.KCC = kcc;
  cw.KYC = kyc;

  cw.ETA = cw.EVA + cw.ETR;
  cw.DEFICIT = std::max(0.0, cw.ETC - cw.ETA);
  cw.IRD = cw.DPL = cw.CYR = 0.0;
  cw.APE = 0.0f;
  cw.DEMANDED = 0;
  g_cwr.threshold = 0.0;

  // Without crop evapotranspiration nothing is owed.
  if (!(cw.ETC > TINY)) {
    // The backlog is dropped here at both time levels, so a volume still owed is not delivered
    // later.
    cw.VOL = {0.0, 0.0};
    return;
  }

  // Depletion at the start of the step and the start threshold, weighted by
  // the rooted share of each layer.
  double threshold = 0.0;
  for (size_t i = 0; i < 2; ++i) {
    const float w = cw.ROOTED[i] / z;
    const float a = fc[i] - wp[i];  // available water [mm/m]
    // Field capacity 300, wilting point 100 and moisture 200 mm/m give a depletion of 0.5; a start
    // moisture of 240 gives a threshold of 0.3. The floor at 0 stops a layer above field capacity
    // from offsetting a dry one. Field capacity must lie above the wilting point.
    cw.DPL += static_cast<double>(w) * std::max(0.0, (static_cast<double>(fc[i]) - cw.BF[i][1]) / a);
    threshold += static_cast<double>(w) * std::max(0.0, static_cast<double>(fc[i] - start[i]) / a);
  }
  g_cwr.threshold = threshold;

  // ETA 3 mm, ETC 5 mm and KYC 1.1 give 1 - 0.4 * 1.1 = 0.56. The return above keeps ETC from
  // being 0 here.
  cw.CYR = std::clamp(1.0 - (1.0 - cw.ETA / cw.ETC) * cw.KYC, 0.0, 1.0);

  if (cw.DPL > threshold) {
    cw.DEMANDED = 1;
    // Moisture in mm/m times thickness in m gives mm: 80 mm/m missing over 0.3 m and 40 mm/m over
    // 0.2 m make 32 mm, and 5 mm of precipitation lower this to 27 mm.
    cw.IRD = std::max(0.0, static_cast<double>(stop[0]) - cw.BF[0][1]) * cw.ROOTED[0] +
             std::max(0.0, static_cast<double>(stop[1]) - cw.BF[1][1]) * cw.ROOTED[1];
    cw.IRD = std::max(0.0, cw.IRD - cw.NIE);
  }
  // Runs without a demand too, because NOLOSS and APE describe the last application.
  CWR_APPLYLOSSES(cw, type);
}

void CWR_APPLYLOSSES(CWR_RECORD& cw, int32_t type) {
  deduct_losses(cw, type);
  CWR_EFFICIENCY(cw);
}

void CWR_EFFICIENCY(CWR_RECORD& cw) {
  // 20 mm applied with 5 mm lost give 0.75. Without an application APE keeps its value, which
  // CWR_CALC has set to 0 before.
  if (cw.IRA > TINY) cw.APE = static_cast<float>(std::max(0.0, cw.IRA - cw.SUL - cw.DRA - cw.EXX) / cw.IRA);
}

void CWR_SHIFT(CWR_RECORD& cw) {
  cw.VOL[1] = cw.VOL[0];
  cw.INTSTORE[1] = cw.INTSTORE[0];
  // Rows 4 to 6 of BF are not shifted.
  for (size_t i = 0; i < CWR_ROOT_LAYERS; ++i) cw.BF[i][1] = cw.BF[i][0];
}

int32_t cwr_end_step(std::span<const std::unique_ptr<CWR_RECORD>> subareas, int32_t active) {
  for (const auto& cw : subareas)
    if (cw) CWR_SHIFT(*cw);
  const int32_t n = static_cast<int32_t>(subareas.size());
  if (n < 1) return 1;
  // Sub-areas take turns: of three, 1 is followed by 2, 2 by 3 and 3 by 1. A number out of range
  // restarts at 1.
  return active >= n || active < 1 ? 1 : active + 1;
}

bool CWR_STATE_BLOCK() {
  const StateRecordOps& io = state_record_ops();
  if (!io.STATE_BLOCK) return false;
  FixedText<17> text;
  io.STATE_BLOCK("CWR", text);
  // An empty text passes; any other text than the block name fails.
  if (!text.empty() && text.view() != "CWR") return false;
  return !(io.STATE_ERROR && io.STATE_ERROR());
}

int32_t CWR_NVALUES(int32_t mode) {
  if (mode < 1) return 0;
  if (mode == 1) return 2;
  if (mode == 2) return 5;
  if (mode == 3) return 12;
  if (mode == 4) return 19;
  return CWR_VALUE_COUNT;
}

int32_t CWR_UNITS(std::string_view key, int32_t m, std::span<FixedText<15>> txt, std::span<FixedText<15>> txtunits) {
  const size_t cap = std::min({static_cast<size_t>(std::max(m, 0)), txt.size(), txtunits.size()});
  // Blanking covers the whole usable length, so columns beyond the current mode do not keep old
  // names.
  for (size_t i = 0; i < cap; ++i) {
    txt[i].clear();
    txtunits[i].clear();
  }
  const size_t n = std::min(static_cast<size_t>(CWR_NVALUES(g_cwr.crop)), cap);
  const FixedText<4> k(key);
  for (size_t i = 0; i < n; ++i) {
    FixedText<15>& t = txt[i];
    t.clear();
    for (size_t c = 0; c < 4; ++c) t[c] = k[c];
    t[4] = '_';
    for (size_t c = 0; c < ENTRIES[i].code.size(); ++c) t[5 + c] = ENTRIES[i].code[c];
    txtunits[i] = ENTRIES[i].unit;
  }
  return static_cast<int32_t>(n);
}

int32_t CWR_VALUES(const CWR_RECORD& cw, int32_t m, std::span<float> r4value) {
  const size_t cap = std::min(static_cast<size_t>(std::max(m, 0)), r4value.size());
  const size_t n = std::min(static_cast<size_t>(CWR_NVALUES(g_cwr.crop)), cap);
  if (n == 0) return 0;
  const double area = cw.AREA;
  // Hectares times mm times 10 gives m3: 5 mm on 2 ha are 100 m3.
  const std::array<float, CWR_VALUE_COUNT> v = {
      static_cast<float>(area * cw.IRD * 10.0),
      static_cast<float>(area * cw.IRA * 10.0),
      static_cast<float>(cw.bf(1, 1)),
      static_cast<float>(cw.bf(2, 1)),
      static_cast<float>(cw.bf(3, 1)),
      static_cast<float>(cw.NIE),
      static_cast<float>(cw.ETP),
      static_cast<float>(cw.ETC),
      static_cast<float>(cw.KCC),
      cw.DEP,
      static_cast<float>(cw.DPL),
      cw.APE,
      static_cast<float>(cw.INC),
      static_cast<float>(cw.EVA),
      static_cast<float>(cw.ETR),
      static_cast<float>(cw.ETA),
      mm_to_m3s(cw.DRA, cw.AREA),
      mm_to_m3s(cw.SUL, cw.AREA),
      mm_to_m3s(cw.EXX, cw.AREA),
      static_cast<float>(cw.KYC),
      static_cast<float>(cw.CYR),
      // The backlog in thousand m3, like every volume column of the system.
      static_cast<float>(cw.VOL[0] / 1000.0),
  };
  std::copy_n(v.begin(), n, r4value.begin());
  return static_cast<int32_t>(n);
}

float CWR_GETDEMAND(const CWR_RECORD& cw) { return static_cast<float>(cw.IRD); }
float CWR_GETDEMAND_M3S(const CWR_RECORD& cw) { return mm_to_m3s(cw.IRD, cw.AREA); }
void CWR_CLEARDEMAND(CWR_RECORD& cw) { cw.IRD = 0.0; }
float CWR_GETAPPLIED(const CWR_RECORD& cw) { return static_cast<float>(cw.IRA); }
float CWR_GETAPPLIED_M3S(const CWR_RECORD* cw) { return cw == nullptr ? 0.0f : mm_to_m3s(cw->IRA, cw->AREA); }
void CWR_SETAPPLIED(CWR_RECORD& cw, double depth) { cw.IRA = depth; }
float CWR_GETAREA(const CWR_RECORD& cw) { return cw.AREA; }
void CWR_SETAREA(CWR_RECORD& cw, float area) { cw.AREA = area; }
float CWR_GETDEFICIT(const CWR_RECORD& cw) { return static_cast<float>(cw.DEFICIT); }
float CWR_GETETC(const CWR_RECORD& cw) { return static_cast<float>(cw.ETC); }

void CWR_BACKLOG_ADD(CWR_RECORD& cw, double e) {
  // A sub-area without area is owed nothing.
  if (!(cw.AREA > 0.0f)) return;
  // Built on the start value VOL[1], so a second call in the same step replaces the first one's
  // volume instead of adding to it. With 40 m3 owed, 3 mm on 2 ha give 100 m3.
  cw.VOL[0] = static_cast<double>(cw.AREA) * e * 10.0 + cw.VOL[1];
  cw.IRD = std::max(0.0, cw.IRD - e);
}

// The delivered depth goes back into the demand. With 100 m3 owed on 2 ha the backlog is 5 mm: a
// request of 3 mm leaves 40 m3, a request of 8 mm delivers 5 mm and empties it.
float CWR_BACKLOG_TAKE(CWR_RECORD& cw, double t) {
  if (!(cw.AREA > 0.0f)) return 0.0f;
  const double area = cw.AREA;
  const float b = static_cast<float>(cw.VOL[0] / (area * 10.0));  // the backlog as a depth [mm]
  float taken;
  if (t <= static_cast<double>(b)) {
    cw.VOL[0] -= area * t * 10.0;
    taken = static_cast<float>(t);
  } else {
    cw.VOL[0] = 0.0;
    taken = std::max(0.0f, b);
  }
  cw.IRD += taken;
  return taken;
}

bool CWR_HASBACKLOG(const CWR_RECORD& cw) { return cw.VOL[0] > 0.0; }
// Both levels are cleared, as CWR_BACKLOG_ADD would otherwise bring the start value back.
void CWR_CLEARBACKLOG(CWR_RECORD& cw) { cw.VOL = {0.0, 0.0}; }

// NOLOSS comes from the last loss deduction, so for type 4 that must have run first. Types outside
// 1 to 4 are never ready.
bool CWR_READY(const CWR_RECORD& cw, int32_t type) {
  if (type >= 1 && type <= 3) return true;
  if (type == 4) return cw.NOLOSS > 0;
  return false;
}

float CWR_TIMES(double a, double b) { return static_cast<float>(a * b); }

std::array<float, 2> CWR_TIMES2(double a1, double a2, double b) { return {CWR_TIMES(a1, b), CWR_TIMES(a2, b)}; }

float CWR_ONE() { return 1.0f; }

}  // namespace qx
