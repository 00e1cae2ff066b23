// A plain text file whose data lines hold a date and one value in fixed
// character columns, imported into a binary series. The job's column
// attributes give the ranges; every field is read from its columns.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/fixed_text.h"

namespace qx {

// The columns of the date fields and the value, as the job gives them.
struct TxtColumns {
  int32_t year_start = 0, year_end = 0, month_start = 0, month_end = 0, day_start = 0, day_end = 0;
  int32_t hour_start = 0, hour_end = 0, min_start = 0, min_end = 0, sec_start = 0, sec_end = 0;
  int32_t value_start = 0, value_end = 0;
};

// The number of values written, the open's code, -145 (arguments that
// cannot be used) or -120 (a date out of order with the date-order switch
// on). Both units are closed on return.
int32_t TIMPORT_TXTCOL_READ(int32_t in_unit, std::string_view in_file, int32_t out_unit, std::string_view out_file,
                            bool has_end_of_line_marker, int32_t start_row, const TxtColumns& columns,
                            float error_value, std::optional<bool> auto_date = std::nullopt,
                            std::optional<std::string_view> auto_date_inc = std::nullopt,
                            std::optional<int32_t> auto_date_count = std::nullopt,
                            std::optional<std::string_view> auto_start_date = std::nullopt);

// The read layout of one field: "(", the skip start - 1 in three columns and
// "X," (absent for start 1), the type letter, the width in three columns,
// ".0" for "F", ")". Blank, after an ERROR entry, for an unusable range.
Text512 TIMPORT_TXTCOL_FORMAT(int32_t start, int32_t end, char type);

// The date as one German date text in its columns (or counted on from the
// start date by the step in minutes), the value in its columns: the number of
// values written, -145 or the open's code.
int32_t TIMPORT_TXTDATE_READ(int32_t in_unit, std::string_view in_file, int32_t out_unit, std::string_view out_file,
                             std::string_view start_date, int32_t first_row, int32_t step_minutes,
                             int32_t date_start, int32_t date_end, int32_t value_start, int32_t value_end);

}  // namespace qx
