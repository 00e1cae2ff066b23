// Return-period statistics of the columns of a result file (step 1 of the
// post-processing list): every column is fitted with the twelve
// distributions, and the quantiles for twelve return periods go to a detail
// file in settings-file form and, selected by element-key prefix, outlet
// digit and distribution, to a semicolon-separated summary file.
//
// Settings of [STAT_EXTREM] in the post-processing file: Inputfile,
// OutputfileDetail, OutputfileSum, ElementType, StatFunction (blank: all)
// and Outlet (at least 1, default 1).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/fixed_text.h"

namespace qx {

// Reads [STAT_EXTREM] into the post-processing state; a key missing or blank
// leaves its kept value. Opens the file on the unit unless `already_open`
// and then closes it again. 1, -101 (the file cannot be opened) or -125 (a
// look-up fails, Outlet below 1).
int32_t POST_READ_STAT_EXTREM(int32_t unit, std::string_view file_name, bool already_open);

// The statistics: the number of columns evaluated (above 0), -101 when an
// output file cannot be opened (or is not named), the result-file reader's
// code (0 or less) when the file has no rows or a column cannot be read, the
// fit's result (below 1) when it fails, 0 without columns or work memory.
// The blocks of the columns before a failing one are complete.
int32_t POST_CALC_EXTREM();

// --- Shared with the return-period table ---------------------------------------

inline constexpr int32_t POST_NTN = 12;          // return periods
inline constexpr int32_t POST_NRESULT = 156;     // 13 values per distribution
// The return periods [a]: 2 to 10000.
inline constexpr std::array<float, POST_NTN> POST_TN = {2.0f,   5.0f,    10.0f,   20.0f,   50.0f,   100.0f,
                                                        200.0f, 500.0f,  1000.0f, 2000.0f, 5000.0f, 10000.0f};

// The fits of one column.
struct PostColumnFit {
  std::array<int16_t, 12> IPROBFUNCTIONCALC{};  // above 0: distribution i fitted
  std::array<float, POST_NRESULT> RRESULT{};    // 13 values per distribution, 12 quantiles first
};

// Reads the columns `keys` of the result file over rows first..last (`n`
// values each), blocks of columns in one pass each, and fits every column
// that is neither constant nor all zero; after the console line
// "Processing element: " and the fit of column p (from 0) calls
// `done(p, fit)`. The number of columns, or the reader's or the fit's code
// (the columns before it done), or 0 when the work arrays cannot be had.
int32_t post_fit_columns(std::string_view input, std::span<const FixedText<8>> keys, int32_t first, int32_t last,
                         int32_t n, const std::function<void(size_t p, const PostColumnFit& fit)>& done);

// A line " key" with the key padded to 15 characters (a blank key: blanks).
std::string post_search_line(std::string_view key);
// The head of the detail file: [SETTINGS] with the result file, [FUNCTIONS],
// [TN], [SYSTEMSTATE] with the column keys, and the return-period heading.
void post_write_detail_head(int32_t unit, std::string_view input, std::span<const FixedText<8>> keys);
// A column's block: an empty line, "[key]", "Count=" and one row per fitted
// distribution with its twelve quantiles.
void post_write_detail_block(int32_t unit, std::string_view key, const PostColumnFit& fit);

}  // namespace qx
