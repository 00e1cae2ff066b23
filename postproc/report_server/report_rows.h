// The rows of one report item: its value picked out of another program's
// text file (the line with a search string, or one a number of lines below
// it, at a column range), scaled by a factor, and written as a labelled
// value line or as table rows, in text or HTML, with the item's entries in
// the result file.
#pragma once
#include <cstdint>
#include <string_view>

namespace qx {

// Writes item `index` of the report (`count` items) to the report file on
// `unit_report` and, when marked for it, to the result file on
// `unit_result`. `start_col` is the report's left column, `html` its form,
// `sep` its separator. 1 when written, 0 for an index outside the items.
int32_t RPT_ITEM_WRITE(int32_t index, int32_t count, int32_t unit_report, int32_t unit_result, int32_t start_col,
                       bool html, std::string_view sep);

}  // namespace qx
