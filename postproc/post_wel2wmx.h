// The return-period table of the columns of a result file: the quantiles of
// the twelve distributions for the twelve return periods of the statistics,
// in one file that begins like a maxima file of the system (kind marker
// "*WMX") with a table header of the column keys, followed by the blocks of
// the detail file. No step of the post-processing list runs it; its output
// file is set by its setter only.
#pragma once
#include <cstdint>
#include <string_view>

namespace qx {

// The output file of the table.
void post_set_wel2wmx_output(std::string_view name);

// The table of the result file `Inputfile` of the post-processing state: the
// number of columns evaluated; -101 when the output file is not named or
// cannot be opened; -136 when the key array cannot be allocated; otherwise
// the result-file reader's and the fit's codes as the statistics give them.
int32_t POST_CALC_WEL2WMX();

}  // namespace qx
