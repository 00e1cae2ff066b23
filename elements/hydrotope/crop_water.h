// Crop-water objects: the water balance of one irrigated sub-area of a
// hydrotope. Once per step the object finds how far the root zone is
// depleted, the irrigation the sub-area demands for the next step, the
// relative crop yield and the losses that followed the last application; it
// keeps the backlog the irrigation system still owes and gives the values of
// the crop-water result file.
//
// The hydrotope owns its sub-areas' objects (one per sub-area, created by
// CWR_ALLOCATE) and drives them: the irrigation of the sub-area, its
// interception and soil-moisture steps (which write INTSTORE, INC, BF, EVA,
// ETR and OUT), then CWR_CALC through IRR_THRESHOLDS for the active sub-area
// and CWR_CLEARDEMAND for the others; after every step cwr_end_step.
//
// Two time levels: index 0 of VOL, INTSTORE and the BF columns is the end of
// the current step, index 1 its start.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "core/fixed_text.h"

namespace qx {

inline constexpr int32_t CWR_LAYERS = 6;        // soil-moisture rows kept per sub-area
inline constexpr int32_t CWR_ROOT_LAYERS = 3;   // layers the crop-water step uses
inline constexpr int32_t CWR_VALUE_COUNT = 22;  // result values at the highest output mode

struct CWR_RECORD {
  std::array<double, 2> VOL{};                         // backlog owed [m3]
  std::array<double, 2> INTSTORE{};                    // interception storage [mm]
  std::array<std::array<double, 2>, CWR_LAYERS> BF{};  // soil moisture of layer i [mm/m]
  double DEFICIT = 0.0;                                // max(0, ETC - ETA) [mm]
  double NIE = 0.0;                                    // precipitation of the step [mm]
  double ETP = 0.0;                                    // potential evapotranspiration [mm]
  double ETC = 0.0;                                    // crop evapotranspiration [mm]
  double KCC = 0.0;                                    // crop coefficient [-]
  double KYC = 0.0;                                    // yield response factor [-]
  double INC = 0.0;                                    // interception of the step [mm]
  double EVA = 0.0;                                    // evaporation [mm]
  double ETR = 0.0;                                    // transpiration [mm]
  double ETA = 0.0;                                    // actual evapotranspiration [mm]
  double DPL = 0.0;                                    // depletion of the root zone [-]
  double IRD = 0.0;                                    // demand for the next step [mm]
  double CYR = 0.0;                                    // relative crop yield [-]
  double SUL = 0.0;                                    // surface loss [mm]
  double DRA = 0.0;                                    // drainage loss [mm]
  double EXX = 0.0;                                    // percolation loss [mm]
  double IRA = 0.0;                                    // irrigation applied in the step [mm]
  // Soil-moisture step results: surface excess, overflow of layer 1,
  // infiltration into layer 1, interflow of layers 1 and 2, net percolation
  // out of the lowest layer [mm].
  std::array<double, 6> OUT{};
  float AREA = 0.0f;                // area of the sub-area [ha]
  float SHARE = 0.0f;               // AREA / hydrotope area [-]
  float DEP = 0.0f;                 // root depth of the land use [m]
  float APE = 0.0f;                 // application efficiency [-]
  std::array<float, 3> ROOTED{};    // rooted thickness of layers 1..3 [m]
  std::array<float, 3> R4BFSTOP{};  // stop soil moisture of layers 1..3 [mm/m], 0 until set
  int32_t DEMANDED = 0;             // 1: the last CWR_CALC found the root zone depleted
  int32_t NOLOSS = 1;               // 1: the last losses were at most 0.01 mm

  // BF(i, j) with layer i = 1..6 and j = 1 (current) or 2 (previous).
  double& bf(int32_t i, int32_t j) { return BF[static_cast<size_t>(i - 1)][static_cast<size_t>(j - 1)]; }
  double bf(int32_t i, int32_t j) const { return BF[static_cast<size_t>(i - 1)][static_cast<size_t>(j - 1)]; }
  // OUT1..OUT6.
  double& out(int32_t k) { return OUT[static_cast<size_t>(k - 1)]; }
  double out(int32_t k) const { return OUT[static_cast<size_t>(k - 1)]; }
};

using CropLayerValues = std::array<float, CWR_ROOT_LAYERS>;

// The first three layers of a layer array.
template <size_t N>
CropLayerValues first3(const std::array<float, N>& v) {
  return {v[0], v[1], v[2]};
}

// Module values: the run's crop-water output mode, handed over by the
// set-up, and what the last CWR_CALC found. The step length is the run
// context's.
struct CropWaterState {
  int32_t crop = 0;            // crop-water output mode (Crop of [FILES])
  float thickness_sum = 0.0f;  // sum of the three layer thicknesses [m]
  float rootzone = 0.0f;       // root-zone depth [m]
  double threshold = 0.0;      // start threshold of the depletion [-]
};

CropWaterState& cwr_state();
void crop_water_reset();
// The crop-water output mode of the run.
void cwr_set_environment(int32_t crop);

// Creates an object with its start values; on a failed allocation the
// reference stays as it was.
void CWR_ALLOCATE(std::unique_ptr<CWR_RECORD>& cw);
// The start values of CWR_ALLOCATE on an existing object.
void CWR_RESET(CWR_RECORD& cw);
// What the start of every run clears: the soil-moisture step results,
// evaporation, transpiration, actual evapotranspiration and the backlog.
void cwr_run_start(CWR_RECORD& cw);

// The crop-water step of the sub-area. `type` is the irrigation type 1..4;
// thickness in m, wp/fc/sat/start/stop in mm/m.
void CWR_CALC(CWR_RECORD& cw, int32_t type, double nie, double etp, double etc, double kcc, double kyc,
              float root_depth, const CropLayerValues& thickness, const CropLayerValues& wp,
              const CropLayerValues& fc, const CropLayerValues& sat, const CropLayerValues& start,
              const CropLayerValues& stop);
// The loss deduction of CWR_CALC alone, with NOLOSS and APE.
void CWR_APPLYLOSSES(CWR_RECORD& cw, int32_t type);
// The application efficiency of CWR_CALC alone.
void CWR_EFFICIENCY(CWR_RECORD& cw);

// End of the step: the current values become the previous ones.
void CWR_SHIFT(CWR_RECORD& cw);
// The end of a step for all sub-areas of a hydrotope: every object shifted,
// and the number (1..n) of the sub-area active in the next step returned.
int32_t cwr_end_step(std::span<const std::unique_ptr<CWR_RECORD>> subareas, int32_t active);

// The block line "[CWR]" of the system-state file, written or read.
bool CWR_STATE_BLOCK();

// The number of result values of one object at an output mode (0 below 1).
int32_t CWR_NVALUES(int32_t mode);
// Names (key + "_" + code) and unit texts of the result values at the
// run's output mode; every entry of both arrays is blanked first. Returns
// the number of entries filled (never more than the arrays hold).
int32_t CWR_UNITS(std::string_view key, int32_t m, std::span<FixedText<15>> txt, std::span<FixedText<15>> txtunits);
// The result values at the run's output mode; returns their number.
int32_t CWR_VALUES(const CWR_RECORD& cw, int32_t m, std::span<float> r4value);

float CWR_GETDEMAND(const CWR_RECORD& cw);      // IRD [mm]
float CWR_GETDEMAND_M3S(const CWR_RECORD& cw);  // IRD as a flow over the step [m3/s]
void CWR_CLEARDEMAND(CWR_RECORD& cw);
float CWR_GETAPPLIED(const CWR_RECORD& cw);  // IRA [mm]
// IRA as a flow over the step [m3/s]; 0 without an object.
float CWR_GETAPPLIED_M3S(const CWR_RECORD* cw);
void CWR_SETAPPLIED(CWR_RECORD& cw, double depth);
float CWR_GETAREA(const CWR_RECORD& cw);
void CWR_SETAREA(CWR_RECORD& cw, float area);
float CWR_GETDEFICIT(const CWR_RECORD& cw);
float CWR_GETETC(const CWR_RECORD& cw);

// Adds the depth e [mm] that exceeded the capacity to the backlog (from the
// step's start value) and takes it out of the demand.
void CWR_BACKLOG_ADD(CWR_RECORD& cw, double e);
// Delivers up to t [mm] of the backlog; returns the depth delivered.
float CWR_BACKLOG_TAKE(CWR_RECORD& cw, double t);
bool CWR_HASBACKLOG(const CWR_RECORD& cw);
void CWR_CLEARBACKLOG(CWR_RECORD& cw);

// Whether the sub-area's losses allow the pass to end (type 4: only when
// the last losses were at most 0.01 mm).
bool CWR_READY(const CWR_RECORD& cw, int32_t type);
float CWR_TIMES(double a, double b);
// CWR_TIMES(a1, b) and CWR_TIMES(a2, b) in one call.
std::array<float, 2> CWR_TIMES2(double a1, double a2, double b);
// The constant 1.
float CWR_ONE();

}  // namespace qx
