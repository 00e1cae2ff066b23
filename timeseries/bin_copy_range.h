// Copying a period of one binary time-series file into a new one on a
// regular time step: the records are read and cleaned by the gap mode, each
// step is aggregated by the series' interpretation and written to the target.
#pragma once
#include <cstdint>
#include <string_view>

#include "timeseries/bin_file.h"

namespace qx {

// Unit codes: 2 calendar months (the count is not used; from the last day
// of a month to the last day of a month every step ends on a month's last
// day), 3 weeks, 5 hours, 6 minutes, 7 seconds, every other code days.
// The target is written beside an existing file of its name and renamed into
// place. Result: the number of records written; -200 (a name empty, a unit
// count below 1, a step end that does not exist), -109/-101 (target),
// the codes of BIN_OPEN (source), -136 (no work memory, or the source
// records could not be read, CANCEL included), -133 (target not written),
// -301 (the grid has more steps than a series file can hold).
int32_t BIN_COPYRANGE(int32_t source_unit, int32_t target_unit, std::string_view source_name,
                      std::string_view target_name, const DateParts& from, const DateParts& to,
                      int32_t unit_code, int32_t unit_count, int16_t interpretation, int16_t gap_mode,
                      double error_value, float replacement, int32_t& gap_count, bool start_stamp);

}  // namespace qx
