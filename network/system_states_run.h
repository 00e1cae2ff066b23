// Writing and reading system states during a run, by the state definition
// (network/state_definition.h) in the format of network/system_state_file.h.
//
// Every step, STATE_WRITE tests whether a state is due (option 1: the next
// unwritten state date has been reached; option 3: the step SimEndOffset
// steps before the last one) and, when it is, opens the file and writes its
// header; the step results then let every element kind and every module-wide
// owner write its block, and STATE_CLOSE ends the file. At the start of a
// run STATE_READ reads the file named by the definition and hands every
// block to the reader of its owner, in the order the blocks were written:
// the elements in network order, then controls, snow, groundwater,
// temperature and water quality.
#pragma once
#include <cstdint>
#include <string_view>

#include "timeseries/date_value.h"

namespace qx {

// The units of the definition file, the further unit handed to the kinds'
// writers, and the state files.
inline constexpr int32_t STATE_UNIT_DEFINITION = 37;
inline constexpr int32_t STATE_UNIT_FURTHER = 221;
inline constexpr int32_t STATE_UNIT_FILE = 222;

// stamp: the local date and time of the run's start, DD.MM.YYYY hh:mm:ss
// (its first 16 characters are written); now: the step's date; step: the
// run's step counter (1 at the first step). True when a state file was
// opened and its header written in this step. A file that cannot be opened
// reports message 9000, which sets the state file's error status.
bool STATE_WRITE(std::string_view stamp, DATE_VALUE now, int64_t step);
// Closes the state file written in this step (nothing when none is open).
void STATE_CLOSE();
// 1 when the file was read or the definition reads none; -101 when it
// cannot be opened; -125 when its header, [SYSTEM] or a block cannot be read.
int32_t STATE_READ(bool temperature_on, bool quality_on);
// The same with a call counter: the file is opened and its header read only
// while the counter is 0, which then becomes 1; the counter goes up by one
// for every [SYSTEM] Start line found. The first log line is left out.
int32_t STATE_READ(int32_t& calls, bool temperature_on, bool quality_on);

}  // namespace qx
