// Synthetic discharge waves (hydrographs) of three shapes from a base flow,
// a peak, a time to peak in steps and a parameter vector of seven slots:
//
//   slot 1 a      exponent of the rising limb (every type)
//   slot 2 QS     recession scale [m3/s], the curve's value at its origin
//   slot 3 B      coefficient of the recession's time transform
//   slot 4 EXPN   exponent of the recession
//   slot 5 C      constant of the time transform [d] (type 1 form 5, type 3
//                 forms 6 and 7; 1.0 for the other forms)
//   slot 6 TPLAT  plateau at the peak [min] (type 3)
//   slot 7 SHIFT  shift of the whole wave [steps] (type 3 form 7)
//
// Type 0 (form 1 or more) is the gamma shape over every step; type 1
// (forms 4, 5) the gamma rise and the recession after the peak; type 3
// (forms 5, 6, 7) the rise, a plateau and the recession, form 7 shifted.
// A type-1 wave may be routed through the runoff-component cascades
// (runs/waves/wave_components.h). Every other type or form count, a time
// to peak below 1 step and a count below 1 reject the wave: nothing is
// written and QWELLE_CALC returns exactly 0.0.
//
// All values are single precision; the recession's ratio is formed in
// double precision. The value of a position does not depend on how many
// positions are computed, so the array and the one-position forms give the
// same bits.
#pragma once
#include <cstdint>
#include <span>

namespace qx {

// Longest wave of QWELLE_CALC [steps].
inline constexpr int32_t QWELLE_MAX = 8640;

// The wave of N values in QWELLE(1..N) [m3/s], routed when `routed` is true
// and the type is 1. False, with nothing written, for a rejected wave or
// when QWELLE holds fewer than N values.
bool QWELLE_CALC_N(int32_t type, bool routed, int32_t step_minutes, float QB, float QMAX, int32_t NTP,
                   int32_t nform, std::span<const float, 7> PAR, int32_t N, std::span<float> QWELLE);

// The discharge [m3/s] at step N of the wave of L = min(8640, max(N, 4·NTP))
// values (at step 8640 when N is larger); 0.0 for a rejected wave. An
// unrouted wave is evaluated at its one position; a routed wave is kept for
// its arguments and L and routed again only when one of them changes. No
// allocation after the first routed call.
float QWELLE_CALC(int32_t type, bool routed, int32_t step_minutes, int32_t N, float QB, float QMAX, int32_t NTP,
                  int32_t nform, std::span<const float, 7> PAR);

// The value at step i of a type-1 wave (forms 4 and 5; another form gives 0
// after the peak) or, for any other type, of the gamma shape; 0 for i or
// NTP below 1.
float QWELLE_VALUE(int32_t type, int32_t step_minutes, int32_t i, float QB, float QMAX, int32_t NTP, int32_t nform,
                   std::span<const float, 7> PAR);

// A gamma wave over N steps whose falling limb (after step NTP) takes the
// exponent a·max(0, F) in place of a; the base flow is QB as given. False,
// with nothing written, for NTP or N below 1 or an array shorter than N.
bool QWELLE_GAMMA2(float QB, float QMAX, int32_t NTP, float a, float F, int32_t N, std::span<float> QWELLE);
// The same wave's value at step i; 0 for i or NTP below 1.
float QWELLE_GAMMA2_VALUE(int32_t i, float QB, float QMAX, int32_t NTP, float a, float F);

// Length of the last wave QWELLE_CALC accepted, 0 before the first.
int32_t qwelle_length();

// Every wave state (the store, the kept routed wave, the routing's cascades,
// settings and split table) back to process start.
void waves_reset();

}  // namespace qx
