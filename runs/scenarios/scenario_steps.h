// The per-step values of the scenario objects in a run and the value an
// element step takes from its object.
//
// Before every run each object of option 3 (a synthetic wave from the
// parameters of the run's scenario number) or option 4 (the series of its
// QIF file for that number, resampled to the simulation steps) gets one
// value per step in its column of SCE_SNGL_ALLOC (steps x objects).
// During the run SCE_APPLY gives the value of step t: options 3 and 4 from
// the column, options 1 and 2 a combination of waves computed at step t
// from the peaks and peak times of the referenced objects.
#pragma once
#include <cstdint>

#include "timeseries/date_value.h"

namespace qx {

// Makes SCE_SNGL_ALLOC hold S rows and n columns (and the two work columns
// S rows); unchanged sizes keep the arrays and their contents. A size below
// 0 counts as 0. False when the arrays cannot be allocated.
bool SCE_ALLOC_STEPS(int32_t S, int32_t n);
// Fills object i's column for the run: option 3 its wave, option 4 its
// resampled series; other options and i outside 1..count change nothing.
// False when the module's error flag is set (a series shorter than the run
// is message 3115 and sets it).
bool SCE_FILL_STEPS(int32_t i, int32_t step_minutes, int32_t S, DATE_VALUE start, DATE_VALUE end);
// The name under which the start conditions fill a scenario's steps.
inline bool SCE_READ_BINSERIES(int32_t i, int32_t step_minutes, int32_t S, DATE_VALUE start, DATE_VALUE end) {
  return SCE_FILL_STEPS(i, step_minutes, S, start, end);
}
// The wave of option-3 object i into its column; sets the object's run
// peak, run time to peak, NTP, peak time and start step.
void SCE_FILL_WAVE(int32_t i, int32_t step_minutes, int32_t S);
void SCE_FREE_STEPS();
// The value of object i in step t (from 1) for a step of `step_minutes`;
// 0.0 for i outside 1..count and for an option other than 1 to 4. No
// allocation.
float SCE_APPLY(int32_t i, int32_t step_minutes, int32_t t);
// Whether object i has delivered all its values; no object ends a run early.
bool SCE_ISREADY(int32_t i);

}  // namespace qx
