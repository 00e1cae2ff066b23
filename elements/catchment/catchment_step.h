// The catchment time step: runoff formation from precipitation, snow,
// evapotranspiration and the upstream components (three loss options),
// routing of the components through linear storage cascades, the hand-over
// to the three outlets and the balance sums of the step.
//
// A step reads the committed half (index 1) of every pair and writes the
// current half (index 0), so a repeated pass of one time step gives the
// same values as the first.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "network/element_kinds.h"

namespace qx {

struct EZG_RECORD;

// Cascade numbers of EZG_RECORD::CASC_E / CASC_C / CASC_K / CASC_N.
inline constexpr int32_t EZG_CASC_URB = 0;   // sealed surface
inline constexpr int32_t EZG_CASC_NAT1 = 1;  // natural surface 1..3: NAT1 + k - 1
inline constexpr int32_t EZG_CASC_INT = 4;   // interflow
inline constexpr int32_t EZG_CASC_INT2 = 5;  // deep interflow
inline constexpr int32_t EZG_CASC_BAS = 6;   // base flow
inline constexpr int32_t EZG_CASC_BAS2 = 7;  // deep base flow
inline constexpr int32_t EZG_NCASC = 8;
inline constexpr int32_t EZG_CASC_MAXN = 5;  // storages per cascade

// Storage constants [h], numbers of storages and the factors e and c of
// the eight cascades of catchment idx for the run's step length. Called
// by the start of every run; the step forms them itself only when the
// step length has changed since. Nothing outside 1..NEZGREC is touched.
void EZG_CASCADE_CONSTANTS(int32_t idx);

// Routes the inflow q [mm per step] through n linear storages of constant
// k [h] over a step of dh hours. s[0..4] receive the new end-of-step
// outflows, s[5..9] hold the committed ones. Returns the mean outflow of
// the last storage over the step. A constant of 0 or less passes the
// inflow through (e = c = 0); n below 1 routes through no storage and
// returns q.
float EZG_CASCADE_ROUTE(float dh, float q, int32_t n, float k, std::span<float, 10> s);

// Routes q [mm per step] through cascade `cascade` (EZG_CASC_*) of record
// r with the run's constants: the new half of its storage array is written,
// the committed half read. Returns the mean outflow of the last storage.
float EZG_ROUTE(EZG_RECORD& r, int32_t cascade, float q);

// The factors of one cascade: e = exp(-dh/k), c = (k/dh)(1 - e); both 0
// for a constant of 0 or less.
void EZG_CASCADE_FACTORS(float dh, float k, float& e, float& c);

// Curve-number initial loss hva0u [mm] and its decay constant cvw [mm] for
// option value 2; any other option value gives hva0u 0. cvw is 0 unless
// formed. A vanishing divisor sets the run's error code to -9.
void EZG_SCSPARAM(int32_t option, float cnii, float& hva0u, float& cvw);

// The factor by which layer l (1..3) of the receiving catchment idx takes
// subsurface water: 1 for idx 0 (or no catchment), falling linearly from
// the threshold moisture to 0 at the pore volume. The threshold is 0.99 WP
// in the first pass of a step and min(0.9 GPV, 0.99 WP) in later passes.
float EZG_SOILLAYER(int32_t idx, int32_t month, int32_t l, float dt);

// Antecedent precipitation index of the hydrological day d from the first
// n (at most 21) daily sums, latest first; 0 for n below 1.
float EZG_VORREGEN(int32_t d, int32_t n, std::span<const float> vrg);

// One time step of catchment idobj (the element-kind STEP slot): the
// step's date, calendar, length and pass come from the run context; the
// element's runoff components in args.component_inflows; the outflows of
// the outlets go to args.outflows and the components per outlet to
// args.component_outflows. An index outside 1..NEZGREC is no catchment:
// true, nothing written. False only when the hydrotope step of option 3
// fails.
bool EZG_STEP(int32_t idobj, ElementStepArgs& args);

}  // namespace qx
