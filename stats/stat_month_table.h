// The monthly statistics table: reads a text table of one row per year (or
// run) and one column per month (or series), and writes per column the
// values at evenly spaced exceedance-probability levels (P = i/(n+1) of the
// sorted values) and the mean, standard deviation and skew.
//
// Input: comment lines begin with "*" or "#" and blank lines are skipped;
// the first other line is the heading ("Startmonat" and the start month, or
// any other text); every later line is a data row of an integer label and
// one value per column.
#pragma once
#include <cstdint>
#include <string_view>

namespace qx {

inline constexpr int32_t STAT_MONTH_TABLE_MAXCOL = 12;

// Returns 1; -145 for NCOL outside 1..12 or NP < 1 (no file opened); -101
// when the input or the output cannot be opened; -107 for a data row that
// does not convert or holds fewer than NCOL values; -301 for more than NMAX
// data rows; -304 when the input holds no data row. Both units are closed
// on every return.
int32_t STAT_MONTH_TABLE(int32_t in_unit, std::string_view in_name, int32_t out_unit, std::string_view out_name,
                         int32_t NCOL, int32_t NMAX, int32_t NP, bool month_labels);

// The start month the last "Startmonat" heading gave (0 before any).
int32_t stat_month_table_start_month();
void stat_month_table_reset();

}  // namespace qx
