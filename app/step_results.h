// The close of a time step after the element pass: flows carried over to the
// previous step, the kinds' step close and state blocks, the maxima, the
// commits of maxima, objectives and balances, the system-wide step close and
// the step number. And the state values of one element with their names.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/fixed_text.h"
#include "network/element_kinds.h"

namespace qx {

// state_file: the system-state file is open this step (the result of the
// state writing of the time loop).
bool SYS_STEPRESULTS(int32_t system, bool state_file = false);

// The number of state values of an element: by its index (1 … NELEM) or,
// with an index below 1, of the first element whose object ID is object_id
// (the index is then set to it). 0 when there is no such element or its kind
// has no state values.
int32_t SYS_NSTATE(int32_t system, int32_t object_id, int32_t& element_index);

// The element's state values (the named slots in slot order, then the
// release functions of basins and reservoirs) and their 3-character names
// joined into names_text (with the separator after every name but the last).
// count: in the number of names to join, out the count of the kind's
// state-value routine.
void SYS_ELEMSTATES(int32_t system, int32_t element_index, int32_t& count,
                    std::span<float, ELEMENT_STATES_MAX> values, int32_t& name_width, Text512& names_text,
                    std::optional<std::string_view> separator = std::nullopt);

}  // namespace qx
