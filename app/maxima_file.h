// The maxima file <Path><System>.WMX: the block maxima of every element as a
// text table on the grid of the result series (a blank as separator), one
// column per element value and one record per closed date block.
//
//   line 1   " *WMX " and the creation stamp
//   line 2   " SysVarId= " and the number in 12 characters
//   line 3   " SimId= " and the number in 12 characters
//   line 4   " ", "      Datum_Zeit", per column " " and its 15-character head
//   line 5   " ", 15 blanks and "-", per column " " and its unit text
//   line 6…  " ", the block date DD.MM.YYYY HH:MM, per column " " and F15.3
//
// Columns per element: the `wmx_columns` of its kind's row in
// network/kind_traits.h (catchments "1AB" "2AB" "3AB", reaches "1ZU", basins
// and reservoirs "VOL" in thousand m3, "WSP", "1ZU" and their outflows, ...;
// a kind without a maxima record none). A head is 7 blanks, the key, "_" and
// the code.
#pragma once
#include <cstdint>
#include <string_view>

namespace qx {

// Writes the header on unit 162 (the file written again from its start).
// False when the .WMX switch is off, the buffers cannot be had or the file
// cannot be opened; true without a file when no element has a column.
bool MAX_WMXHEADER(int32_t variation_id, int32_t simulation_id, std::string_view file_name,
                   std::string_view creation_stamp);

// Writes the record of the block just closed.
void MAX_WMXBLOCK();

}  // namespace qx
