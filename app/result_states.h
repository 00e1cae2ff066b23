// Result states per element kind: the run's selection of result states
// (key `ResultForStates` of the simulation environment) and the test by
// which every element kind decides which of its result keys are written.
//
// A selected state is a result key itself ("1ZU", "WSP") or a group name
// ("QQQ", "TEMP", ...) that stands for several keys. Without a selection
// every key of every kind is written.
#pragma once
#include <string_view>
#include <vector>

#include "core/fixed_text.h"

namespace qx {

struct ResultStatesState {
  std::vector<FixedText<15>> M_CARRSYSTEMSTATES;  // empty: no selection
};

ResultStatesState& result_states_state();
void result_states_reset();

// Replaces the selection by the comma-separated states of the text.
void RESULT_SETSTATES(std::string_view states);

// True when the result key of the element kind ("FKA", "EZG", "TRS", "RUE",
// "BEK", "EIN", "VER", "URB" or "TAL") is to be written.
bool RESULT_KINDHASSTATE(std::string_view CSYSELEMTYP, std::string_view CSYSZUST);

// True when the selected state covers the key for that kind.
bool RESULT_STATECOVERS(std::string_view CSYSELEMTYPE, std::string_view CTOCHECK, std::string_view key);

}  // namespace qx
