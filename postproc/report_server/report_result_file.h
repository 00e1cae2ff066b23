// The result file of a report, the data source of an outside reporting
// engine: per item marked for it, a value entry or a table of numbered rows.
//
//   (empty line)
//   [<item name>]
//   type=string            type=table
//   value=<value>          dataRows=<rows in 2 columns>
//                          separator=<separator>
//                          <number in 2 columns>=<row text>   (one per row)
#pragma once
#include <cstdint>
#include <string_view>

namespace qx {

// "type=string" and "value=" with the value, or with `alternative` when the
// value is blank.
void RPT_RESULT_STRING(int32_t unit, std::string_view value, std::string_view alternative = {});
// "type=table", "dataRows=" and "separator=".
void RPT_RESULT_TABLE(int32_t unit, int32_t table_rows, std::string_view separator);
// One table row: the number in 2 columns ("**" outside -9..99), "=", the row text.
void RPT_RESULT_FIRSTROW(int32_t unit, int32_t number, std::string_view row_text);
void RPT_RESULT_ROW(int32_t unit, int32_t number, std::string_view row_text);

}  // namespace qx
