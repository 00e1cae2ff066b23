// The catchment outside its time step: its entries in the state vector, the
// end-of-step commit with its block in the system-state file, the parameter
// updates "BF0" and "QBASIS", the scenario marks and the accessors the flow
// network, the element pass and the result output use.
//
// Every operation takes the catchment's index in EZGCONT. Elements of kind 1
// share these operations and reach them with index 0: an index outside the
// catchments read is no catchment, so the operations answer true, 0 or no
// values and touch nothing.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "network/element_kinds.h"

namespace qx {

struct EZG_RECORD;

// --- State vector ----------------------------------------------------------------

// The number of state values of the catchment: the same number the two
// operations below return.
int32_t EZG_NSTATE(int32_t idobj);
// Writes the code of every state value taking part at its slot (1..150 at
// index 0..149); other entries are not touched. Returns their number.
int32_t EZG_STATENAMES(int32_t idobj, std::span<StateName> names);
// Writes the value of every state value taking part at its slot. Returns
// their number.
int32_t EZG_STATEVALUES(int32_t idobj, std::span<float> values);

// --- Commit and state block ---------------------------------------------------------

// Old half := new half of every state pair of the record, including the
// daily sums of the antecedent precipitation.
void EZG_COMMIT(EZG_RECORD& r);
// Whether the commit moves pairs several at a time in the processor's wide
// registers (on where the processor has AVX); returns what it now does.
bool ezg_commit_use_wide(bool wide);
// End of a time step, after its final pass: the commit, the commit of the
// catchment's hydrotopes, and with `state_file` set the catchment's block.
// The two further values belong to the step results and are not used.
bool EZG_STATE_WRITE(int32_t idobj, bool state_file, double value1, double value2);
// Writes or reads the catchment's block in the direction of the open
// system-state file. False when the block read belongs to another element,
// when a hydrotope block fails or once the state routines report a fault.
bool EZG_STATE_IO(int32_t idobj);

// --- Parameter updates and scenario marks --------------------------------------------

// "BF0" (initial soil moisture, % of field capacity) and "QBASIS" (base
// flow, l/(s km2)) with values[0] as the new value; any other key changes
// nothing. 0 in every case.
int32_t EZG_SETPARAM(int32_t idobj, std::string_view par_key, std::string_view par_name, int32_t n,
                     std::span<const double> values);
// 1 when the key is "IsSCE" ("SCEID") and the mark was set, -1 for another
// key or an index outside the catchments read.
int32_t EZG_SETSCE(int32_t idobj, std::string_view key, bool value);
int32_t EZG_SETSCEID(int32_t idobj, std::string_view key, int32_t value);

// --- Accessors ------------------------------------------------------------------------

// Outflow of outlet j (1..3) at time level k (1 this step, 2 committed)
// [m3/s]; 0 outside.
float EZG_GETQ(int32_t idobj, int32_t outlet, int32_t level);
// The number of outlets of a catchment.
inline constexpr int32_t EZG_NOUTLETS() { return 3; }
// The catchment's own area [ha]; 0 outside.
float EZG_GETAREA(int32_t idobj);
// Whether the catchment asks for a further pass of the step: only while the
// run computes crop water and a crop-water object of its hydrotopes has not
// settled.
bool EZG_CWRPENDING(int32_t idobj);

}  // namespace qx
