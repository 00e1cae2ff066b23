// The routing reach in a run: its start state, its step on every pass, its
// results and entries in the state vector, its end-of-step commit with its
// blocks in the system-state file, the release of its containers, and the
// queries on a reach and its tables.
//
// Every per-reach operation takes the reach's object index (its number in
// TRSCONT). Pairs hold the value of this step at index 0 and the value
// committed at the end of the previous step at index 1; only the commit of
// TRS_STATE_WRITE moves the one into the other, so every pass of a step
// starts from the same previous state.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "elements/reach/reach.h"
#include "network/element_kinds.h"

namespace qx {

// --- Start --------------------------------------------------------------------

// The start state of reach i from the steady discharge f x QREF (f the
// run's channel-flow fraction): the translation buffer, the pipe sections,
// the section volumes and levels of channels and curves, in both halves of
// every pair; the step values and volumes of a run before are cleared.
// False when fewer reaches were created than announced, for a kind outside
// 1..4, or when the quality reactors of a translation cannot be had.
bool TRS_START(int32_t i, float f);
// The level [m] at the volume per metre v in a level table of n rows:
// linear between the rows around v, the last segment extended above the
// table, 0 below its first row.
float TRS_GETWSP(double v, int32_t n, std::span<const double> VSAM, std::span<const float> WSP);
// The same level where VSAM ascends over its n rows, the rows around v
// sought from the last ones (hint, moved to those found).
float TRS_GETWSP_FROM(double v, int32_t n, std::span<const double> VSAM, std::span<const float> WSP, int32_t& hint);
// The width and the cross-section area of a channel at level x, read off
// its width and area tables over the one level axis with a single search of
// the interval: each equal to the table interpolation of its table alone.
struct TrsWidthArea {
  float width;
  float area;
};
TrsWidthArea TRS_WIDTH_AREA(int32_t n, std::span<const float> width, std::span<const float> area,
                            std::span<const float> level, float x);

// --- Step ---------------------------------------------------------------------

// Inputs of one reach step beyond the run context.
struct TrsStepInput {
  int32_t dt = 0;                         // [s]
  std::string_view date_text;             // internal date text of the step
  std::array<float, 2> inflow{};          // [m3/s] this step, previous step
  std::span<const int32_t> downstream{};  // reaches below the outlets, in outlet order (at most 3)
  int32_t pass = 1;                       // pass of the step, from 1
  // Where the outflow of outlet 2 is given to the reach's groundwater
  // storage (GRWID); nullptr: the step gives nothing to groundwater.
  GroundwaterExchange* groundwater = nullptr;
};

// One step of reach i: the outflows of outlets 1 and 2 into `outflows`
// (and the same into `copy`); Q1ZU, Q1AB, Q2AB, OBF, VEL and the this-step
// half of every pair are written, and Q2AB is recorded as the inflow of the
// reach's groundwater storage. False (message 51 with the key and the
// solver's status) when the storage solver fails, a quality call fails or
// the kind is unknown.
bool TRS_STEP(int32_t i, const TrsStepInput& in, std::array<float, 2>& outflows, std::array<float, 2>& copy);
// The same for the record of a reach at hand.
bool TRS_STEP_OF(TRS_RECORD& r, const TrsStepInput& in, std::array<float, 2>& outflows, std::array<float, 2>& copy);
// The inflow before the first step of a run: a pipe takes the discharge
// its first section started at (its start discharge, or what a system-state
// file gave it), so an empty pipe starts with no inflow behind it; the other
// kinds take the step's own inflow.
float TRS_INFLOW_BEFORE_START(int32_t i, float inflow);
// The channel's cascade step (kind 3), as TRS_STEP calls it.
bool TRS_STEP_TGER(TRS_RECORD& r, TGER_RECORD& g, const TrsStepInput& in, std::array<float, 2>& outflows,
                   std::array<float, 2>& copy, int32_t& status);
// The effective slope of a channel: from its level and the highest level
// of a downstream channel or curve, each with its base level; the bed
// slope when none is below. own_first is the level of the first pass of a
// step, own_later that of a later pass.
float TRS_EFFSLOPE(const TRS_RECORD& r, float slope, float own_first, float own_later, int32_t pass,
                   std::span<const int32_t> downstream);

// --- Results and state vector ---------------------------------------------------

// The seven result keys, in the order of the flags and slots.
inline constexpr std::array<std::string_view, 7> TRS_KEYS = {"1ZU", "1AB", "2AB", "WSP", "VEL", "VOL", "OBF"};

// Output flags of the keys from the run's result selection.
void TRS_OUTFLAGS();
// State-vector slots of the keys.
void TRS_STATEIDX();
int32_t TRS_NOUTVALUES(int32_t i);
// Names "       KEYS_1ZU" and units of the selected keys; -1 when room < 7.
int32_t TRS_OUTPUT(int32_t i, std::string_view key, int32_t room, std::span<ResultName> names,
                   std::span<ResultName> units);
// The values of the step in the order of TRS_OUTPUT (the volume in 1000 m3).
int32_t TRS_OUTVALUES(int32_t i, std::span<float> values);
int32_t TRS_NSTATE(int32_t i);
int32_t TRS_STATENAMES(int32_t i, std::span<StateName> names);
// The values at their slots (the volume in m3).
int32_t TRS_STATEVALUES(int32_t i, std::span<float> values);
// The capacity of reach i [m3/s] (a translation: its largest outflow 1).
float TRS_GETQMAX(int32_t i);
// "FloodQBase" (trailing blanks allowed): the reach's flood base discharge.
bool TRS_GETFLOODQBASE(int32_t i, std::string_view key, float& value);

// --- States and release ---------------------------------------------------------

// End of the step for reach i (commit, buffer shift); with `writing` set
// also the reach's blocks in the open system-state file.
bool TRS_STATE_WRITE(int32_t i, bool writing);
// The reach's blocks read back from the open system-state file.
bool TRS_STATE_READ(int32_t i);
// Releases every reach and the containers.
void TRS_FREE();

// --- Queries --------------------------------------------------------------------

inline constexpr int32_t TRS_MAXROWS() { return TRS_READ_ROWS_MAX; }
inline constexpr float TRS_VERSION() { return 2.0f; }
int32_t TRS_GETKIND(int32_t i);
void TRS_SETQREF(int32_t i, float q);
float TRS_GETQREF(int32_t i);
float TRS_GETKSTMAIN(int32_t i);
float TRS_GETKSTREST(int32_t i);
// A channel's or curve's first table level plus its base level (relative:
// without it); -9999.999 for translations and pipes.
float TRS_GETBASELEVEL(int32_t i, bool relative = false);
// The level table of a channel or curve (function 1, the volume of one
// section); zero rows beyond it. The row count, 0 for other kinds.
int32_t TRS_GETTABLE(int32_t i, std::span<float, TRS_NROWS_MAX> levels, std::span<double, TRS_NROWS_MAX> volumes,
                     std::span<double, TRS_NROWS_MAX> discharges, std::span<double, TRS_NROWS_MAX> slopes);
// The pipe's parameters from its length, area (0: circular, set), inner
// diameter D, slope I and roughness ks, the sections clamped to 1..max.
void TRS_TRORPARAM(int32_t max_sections, float length, float& area, float d, float slope, float ks, int32_t& nsect,
                   float& dx, float& kstor, float& qfull, double& volfull);
bool TRS_EXISTS(int32_t id);
TRS_RECORD* TRS_PTR(int32_t i);
TFIK_RECORD* TFIK_PTR(int32_t i);
TROR_RECORD* TROR_PTR(int32_t i);
TGER_RECORD* TGER_PTR(int32_t i);
TKNL_RECORD* TKNL_PTR(int32_t i);

}  // namespace qx
