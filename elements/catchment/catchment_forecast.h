// Forecast precipitation of the catchments: the reader of the catchments'
// section [EZG] of the design-storm file, which fills the forecast fields of
// every catchment record, and the tables of tabulated storm values (types 6
// and 7) that the catchment step spreads over its steps.
//
// A record line of the section, in fixed columns:
//   4-7 I4 forecast identifier, 9-12 A4 catchment key, 16-19 I4 distribution
//   type (0: the storm's default), 21-26 F6.0 factor, 28-33 I6 first step,
//   35-40 F6.0 air temperature [degC], 42-47 F6.0 potential
//   evapotranspiration [mm].
#pragma once
#include <cstdint>
#include <span>

#include "network/element_kinds.h"

namespace qx {

// The first step of a catchment that has no forecast line: no step reaches it.
inline constexpr int32_t EZG_PROG_NOSTART = 1000000;
// Most tabulated values a catchment takes.
inline constexpr int32_t EZG_PROG_MAXVALUES = 7200;

// Results of the reader.
inline constexpr int32_t EZG_PROG_OK = 1;
inline constexpr int32_t EZG_PROG_NO_MEMORY = 0;       // message 50 "PEZG"; nothing stored
inline constexpr int32_t EZG_PROG_END_OF_FILE = -106;  // the file ended before every catchment had a line
inline constexpr int32_t EZG_PROG_BAD_SECTION = -107;  // no [EZG] N, or a line that does not read
inline constexpr int32_t EZG_PROG_BAD_TABLE = -145;    // a tabulated type without values, or too many

// Reads section [EZG] of the design-storm file open on args.unit (the run's
// forecast identifier, storm depth N [mm], duration D [min], default type NID
// and the forecast window dtA..dtE from the arguments). Every catchment is
// marked as a forecast catchment; one without a line of the run gets no
// precipitation and 0 degC / 0 mm evapotranspiration (a log WARNING names
// it). The file is rewound before the return, whatever the result.
int32_t EZG_READPROG(const ForecastReadArgs& args);

// The tabulated depths and step lengths of catchment idx: PROGNVAL values
// each; empty for a catchment without a table or an index outside the
// catchments.
std::span<const float> ezg_prog_nied_row(int32_t idx);
std::span<const float> ezg_prog_dt_row(int32_t idx);

// Steps over which a storm of `duration_min` minutes is spread with steps of
// `step_seconds`: the duration divided by the step, rounded up, at least 1
// (a duration that is no multiple of the step keeps its tail).
int32_t ezg_prog_steps(int32_t duration_min, int32_t step_seconds);

}  // namespace qx
