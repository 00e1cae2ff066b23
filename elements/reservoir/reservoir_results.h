// The reservoir outside its time step: its result series and entries in the
// state vector, its block in the system-state file, and the accessors the
// other modules reach a reservoir by.
//
// Every operation takes the reservoir's index in TALCONT; an index outside
// the reservoirs read answers 0 (or nothing) and touches nothing.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "elements/reservoir/reservoir.h"

namespace qx {

// The result keys, in the order every operation below handles them.
inline constexpr std::array<std::string_view, 10> TAL_RESULT_KEYS = {"VOL", "WSP", "WSA", "NIE", "EPQ",
                                                                      "INF", "1ZU", "1AB", "2AB", "3AB"};

// --- Results ----------------------------------------------------------------------

// Whether the run writes each key for reservoirs (`selected` answers for
// the kind code "TAL" and a key; empty: none is written).
void TAL_OUTFLAGS(bool (*selected)(std::string_view kind, std::string_view key));
// The slot of each key in the state vector.
void TAL_STATEIDX();
// Result series of reservoir i: VOL, WSP, WSA, 1ZU where written, then one
// per release function.
int32_t TAL_NOUTVALUES(int32_t i);
// Names and units of the series; -1 (tables untouched) when `room` holds
// fewer than NFUN + 4.
int32_t TAL_OUTPUT(int32_t i, std::string_view key, int32_t room, std::span<ResultName> names,
                   std::span<ResultName> units);
// The values of the step in the order of the names. A negative content
// becomes 1e-6 in the record once a level or an area is asked for.
int32_t TAL_OUTVALUES(int32_t i, std::span<float> values);

// --- State vector -----------------------------------------------------------------

// The codes (values) of the reservoir at their slots (index slot - 1);
// the number written.
int32_t TAL_STATENAMES(int32_t i, std::span<StateName> names);
int32_t TAL_STATEVALUES(int32_t i, std::span<float> values);
// The codes TAL_STATENAMES writes plus the release functions, whose keys
// and discharges the time loop takes from TAL_GETFUNQ.
int32_t TAL_NSTATE(int32_t i);

// Surface area [ha] at content V of reservoir i (a negative V becomes 1e-6
// in the caller's variable); the same for a record, in double precision.
float TAL_GETAREA_R4(int32_t i, double& V);
double TAL_GETAREA_REC(const TAL_RECORD& r, double& V);

// --- System-state block ------------------------------------------------------------

// Writes or reads reservoir i's block in the direction of the open
// system-state file. Reading sets the previous-step entries of every
// function from what it read, as the end-of-step commit does. False when a
// block line belongs to another element or function, or once the state
// routines report a fault.
bool TAL_STATE_IO(int32_t i);
bool TAL_STATE_READ(int32_t i);

// --- Accessors ----------------------------------------------------------------------

// The first reservoir whose key is `key` (all four characters); 0 when none.
int32_t TAL_FIND(std::string_view key);
// The start content [m3]; 0 outside.
double TAL_GETSTARTVOL(int32_t i);
// Start content := 1000 V (V in 1000 m3), limited to the capacity, then
// raised to at least 1 m3; nothing outside.
void TAL_SETSTARTVOL(int32_t i, double V);
// Current and previous content := the start content, at least 1 m3.
void TAL_INITVOL(int32_t i);
// The volume sums of the run [1000 m3]: inflow, release functions (type
// other than surface), surface functions; zeros outside.
void TAL_GETVOLSUMS(int32_t i, double& inflow, double& releases, double& surface);
// The first n function codes, outlets, or codes and current discharges;
// each returns NFUN, or 0 (nothing copied) outside or when NFUN < n.
int32_t TAL_GETKENFUN(int32_t i, int32_t n, std::span<StateName> codes);
int32_t TAL_GETFUNOUTLET(int32_t i, int32_t n, std::span<int32_t> outlets);
int32_t TAL_GETFUNQ(int32_t i, int32_t n, std::span<StateName> codes, std::span<double> discharges);
// The start-quality list: its length, the substance codes, the start
// concentrations as read [mg/l] and the start loads [kg/s]. Outside the
// reservoirs the list is empty.
int32_t TAL_GETQUAL(int32_t i, std::span<FixedText<4>> codes, std::span<float> concentrations,
                    std::span<float> loads);

// --- Parameter updates ---------------------------------------------------------------

// An update of reservoir i by key ("VOL", "QACTIVE", "QAB", "QM",
// "HYA_WEHRKANTE") for the functions whose code is `code`; true when it
// was applied as the key counts it ("VOL" is always false), false for any
// other key.
bool TAL_UPDATE(int32_t i, std::string_view key, std::string_view code, int32_t n,
                std::span<const double> PARALIST);
// The function table of the first function coded `code` for the keys
// "FKT" and "FKT_REPLACE"; 0 else.
int32_t TAL_FKTFORKEY(int32_t i, std::string_view key, std::string_view code);

}  // namespace qx
