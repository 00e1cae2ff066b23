// The phases of the catchment time step (EZG_STEP), in the order the step
// calls them. Each phase reads the record's committed halves, the run
// context and what the earlier phases left in the step's work values, and
// writes the record's current halves and further work values; none
// allocates. A test may run the phases one by one on a record and compare
// the work values with a hand calculation.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "network/groundwater_exchange.h"

namespace qx {

struct EZG_RECORD;
struct RunContext;

// The values of one step that pass from phase to phase.
struct EzgStepWork {
  // Step and record facts (ezg_step_begin).
  int32_t dtsec = 0;          // [s]
  int32_t month = 1;          // 1..12
  int32_t jday = 0;           // hydrological day
  float dt = 0.0f;            // [min]
  float nd = 0.0f;            // steps per day
  bool soil_model = false;    // option 2 with the hydrotopes' soil model
  bool hydrotopes = false;    // the hydrotopes compute (soil model or option 3)
  float s = 0.0f;             // [-] deep share of percolation
  std::array<float, 3> vd{};  // [mm] depression capacities of the month, sealed
  std::array<float, 3> ud{};  // [mm] the same, unsealed
  // What the hydrotopes' depressions take up and lose in the step: the
  // previous step's liquid water and evapotranspiration (ezg_depressions).
  float depression_water = 0.0f, depression_evap = 0.0f;  // [mm]
  // Upstream components (ezg_upstream).
  float area = 0.0f, unsealed = 0.0f;  // [ha] whole and unsealed area
  std::array<float, 7> R{};            // [mm] upstream components as depths
  float Su = 0.0f;                     // [mm] upstream surface water
  float sumu = 0.0f;                   // [mm] all upstream components
  // Receivers' soil uptake (ezg_soil_uptake).
  std::array<float, 3> kf = {1.0f, 1.0f, 1.0f};  // [-] per layer
  // Precipitation, snow (ezg_precipitation, ezg_snow).
  float P = 0.0f;                           // [mm] precipitation of the step
  float W = 0.0f;                           // [mm] water reaching the ground
  float snow_acc = 0.0f, snow_melt = 0.0f;  // [mm]
  double o2 = 0.0;                          // [mm] snow depth
  float y = 2.0f;                           // [m] wind-measurement height of the catchment
  bool wet = false;                         // water reaches the surface in the step
  // Surface excess and loss (ezg_surface_excess, ezg_loss).
  float ev = 0.0f, en = 0.0f;   // [mm] excess of the sealed and the unsealed surface
  float fv = 0.0f, fn = 0.0f;   // [mm] mean water held in their depressions
  float ens = 0.0f;             // [mm] natural runoff after the loss
  double t = 0.0;               // [mm] throughfall of the hydrotopes
  double earea = 0.0;           // [mm] area-weighted excess of the hydrotopes
  std::array<float, 5> qout{};  // [m3/s] outlet flows of the hydrotope network
  // Cascade inflows (ezg_cascade_inflows) [mm per step].
  float qint = 0.0f, qint2 = 0.0f, qbas = 0.0f, qbas2 = 0.0f;
  float q_urb = 0.0f, q_nat = 0.0f;
  // Where the hydrotopes' irrigation asks groundwater for water (EZG_STEP:
  // the step's exchange); nullptr: irrigation takes nothing from it.
  GroundwaterExchange* groundwater = nullptr;
};

// 1-3: the first pass of a time step takes what the previous one left; the
// cascade constants for the step length; the record's resets; the deep
// share of percolation, the depression capacities of the month and the
// curve-number loss parameters. `inflow` is the summed inflow [m3/s].
void ezg_step_begin(int32_t idobj, EZG_RECORD& r, const RunContext& ctx, float inflow, EzgStepWork& w);
// 4: the seven upstream components [m3/s] as depths over the catchment
// (1, 2 and 7) or its unsealed part; without a sealed share the sealed
// surface component joins the natural one.
void ezg_upstream(EZG_RECORD& r, std::span<const float> components, EzgStepWork& w);
// 5: with interconnected soils, how the receiving catchments of the
// subsurface components take water (receivers: the element's receiver
// object per outlet, nullptr for none).
void ezg_soil_uptake(const EZG_RECORD& r, const RunContext& ctx, const std::array<int32_t, 3>* receivers,
                     EzgStepWork& w);
// 6: precipitation of the step from its series or the design storm [mm].
void ezg_precipitation(int32_t idobj, EZG_RECORD& r, const RunContext& ctx, EzgStepWork& w);
// 7: temperature and potential evapotranspiration (series, annual cycle,
// evapotranspiration object or annual sum).
void ezg_temperature_etp(EZG_RECORD& r, const RunContext& ctx, EzgStepWork& w);
// 8: snow, or the snow-release series where it has a value: the water
// reaching the ground and the snow accumulated and melted.
void ezg_snow(EZG_RECORD& r, const RunContext& ctx, EzgStepWork& w);
// 9: antecedent precipitation: a dry first step of a day moves the day's
// sum into the daily sums, shifted from the committed ones.
void ezg_antecedent(EZG_RECORD& r, const RunContext& ctx, const EzgStepWork& w);
// 10: base flow of options 1 and 2 [m3/s] (component 7 added).
void ezg_base_flow(EZG_RECORD& r, const RunContext& ctx, std::span<const float> components);
// 11: the depression storages take the previous step's water and
// evaporation; where the hydrotopes compute, w keeps both for their step,
// which updates their depressions in turn.
void ezg_depressions(EZG_RECORD& r, EzgStepWork& w);
// 12: excess of the sealed and (options 1, 2) the unsealed surface over
// their depressions, and the sum of the unsealed excess.
void ezg_surface_excess(EZG_RECORD& r, EzgStepWork& w);
// 13-15: the loss and runoff coefficient of the catchment's option, with
// the hydrotope step where the hydrotopes compute (inflow_parts: the
// inflow per inflow slot [m3/s]). False only when the hydrotope step of
// option 3 fails.
bool ezg_loss(EZG_RECORD& r, const RunContext& ctx, std::span<const float> inflow_parts, EzgStepWork& w);
// 17-18: the inflows of the subsurface and the surface cascades.
void ezg_cascade_inflows(EZG_RECORD& r, const RunContext& ctx, EzgStepWork& w);
// Routing through the cascades, depths to discharges [m3/s], the restart
// of the loss after a dry step and the surface outflow QOB.
void ezg_route(EZG_RECORD& r, EzgStepWork& w);
// Outlets: components 1..6 feed their outlet (5 and 6 not when they go to
// groundwater), component 7 is handed on only; kompab receives the
// components per outlet, the return value the outflows of the outlets.
std::array<float, 3> ezg_outlets(const EZG_RECORD& r, std::array<std::array<float, 3>, 7>& kompab);
// Components 5 and 6 to their groundwater storages, recorded in the step's
// exchange.
void ezg_to_groundwater(const EZG_RECORD& r, GroundwaterExchange& groundwater);
// The balance sums of the run [mm].
void ezg_balance(EZG_RECORD& r, const EzgStepWork& w);

}  // namespace qx
