// Delimited text lines: one item a date in a date format of the caller's,
// another a value with a decimal point. Failures go into the import module's
// CSV message text, not into the log.
#pragma once
#include <cstdint>
#include <string_view>

namespace qx {

// Writes the values as data records of a binary series. The date format marks
// its fields by runs of "y", "M", "d" (required) and "H", "n", "s" (optional)
// at their character positions in the date item. A date column below 1 becomes
// 1, a value column below 1 becomes 2, also in the arguments. Returns the
// number of values written, -107 for a format error, or the open's code.
int32_t TIMPORT_CSV_READ(int32_t in_unit, std::string_view in_file, std::string_view delimiter, int32_t first_row,
                         std::string_view date_format, int32_t& date_column, int32_t& value_column,
                         bool empty_is_missing, int32_t out_unit, std::string_view out_file);

}  // namespace qx
