// Searches through the values of a binary time-series file: the first record
// from a start record on whose value crosses a threshold, and the next peak
// with the rise before it and the fall after it. Both open the named file on
// the caller's unit and close it again on every path; neither reads past the
// last record.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace qx {

// Comparison codes of BIN_FINDTHRESHOLD: the value is below, at most, at
// least, above the threshold.
inline constexpr int32_t BIN_BELOW = 1;
inline constexpr int32_t BIN_AT_MOST = 2;
inline constexpr int32_t BIN_AT_LEAST = 3;
inline constexpr int32_t BIN_ABOVE = 4;

// Steps record by record from the start record, forwards, or backwards with
// a negative direction (never below record 1, where the backward stepping
// stops), until a value satisfies the comparison; then reads n consecutive
// records from the record found into the arrays. The record found; -101
// when the file cannot be opened; -106 when the forward stepping passes the
// last record, or a record cannot be read (the stepping or the n records
// reaching past the last record included); -301 when n exceeds the arrays.
// A comparison code outside 1 to 4 is satisfied by no value.
int32_t BIN_FINDTHRESHOLD(int32_t unit, int32_t direction, int32_t comparison, float threshold,
                          int32_t start, int32_t n, std::span<double> RDATUM, std::span<float> WERT,
                          std::string_view name);

// Peak modes of BIN_FINDPEAK (0 is taken as 3): the peak value at least, or
// above, the threshold.
inline constexpr int32_t BIN_PEAK_AT_LEAST = 3;
inline constexpr int32_t BIN_PEAK_ABOVE = 4;

// From the start record on (the start record itself when it has a record
// before it), finds the next local maximum (a value above both neighbours)
// that is at least (mode 3) or above (mode 4) the threshold. The rise is the
// run of records climbing to it (`rise_first` its first record, `rise_length`
// its records before the peak), the fall the run of records descending after
// it (`fall_first` = the peak + 1, `fall_length` its records); equal values
// end both. Needs a file of more than 3 values and a start record with at
// least three records after it. The record of the peak; 0 when there is
// none, the file is too short or the start lies too late (the result
// arguments then 0); -101 when the file cannot be opened; -106 when a record
// cannot be read; -200 for a mode other than 0, 3 and 4.
int32_t BIN_FINDPEAK(int32_t unit, int32_t mode, float threshold, int32_t start, int32_t& rise_first,
                     int32_t& rise_length, int32_t& fall_first, int32_t& fall_length, std::string_view name);

}  // namespace qx
