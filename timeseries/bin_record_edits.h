// Edits of stored binary time-series files that move records: merging a
// series into a second file, interleaving it, cutting a period out and
// deleting the records of given dates.
//
// A file whose records move is never rewritten in place: its new content is
// written beside it and renamed into place, so a failed write leaves the
// stored series byte for byte as it was. Every routine closes the units it
// opened before it returns, on every path.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "timeseries/bin_file.h"

namespace qx {

// Dates closer than this (hours, half a second) are one date when a series
// is interleaved with the stored one.
inline constexpr double BIN_MERGE_SAME_DATE = 0.00013885;

// Merges n dated values (ascending) with the series of the first file as
// BIN_MERGESERIES does (stored values within the new span replaced, keep
// markers applied to the first and last new value) and writes the merged
// series into the second file, copying the kept stored records one at a
// time. The first file is only read; a missing one counts as empty. The
// number of records written; -109 (a unit in use, or the second file open),
// -107 (the first file is no binary series), -120, -124, -133 (the second
// file cannot be written; it is then left as it was), -200 (n below 1, no
// second name), or the open's code.
int32_t BIN_MERGE_TO_FILE(int32_t unit, std::string_view name, int32_t unit2, std::string_view name2,
                          int32_t n, std::span<const double> RDATUM, std::span<float> WERT);

// Merges n dated values (ascending) into the stored series. An empty or
// missing file takes the series unchanged; a series wholly before the stored
// one (more than half a second) is placed in front of it, one wholly after
// it appended, both in the file itself. Otherwise both are interleaved by
// date into the second file and `second` becomes true: a new and a stored
// record less than half a second apart are one record, the new one unless
// its value is missing (the stored record then stays). The number of records
// of the file written; -109, -107, -120 (new dates or stored dates not
// ascending), -133, -200, or the open's code.
int32_t BIN_MERGE_TO_FILE2(int32_t unit, std::string_view name, int32_t unit2, std::string_view name2,
                           bool& second, int32_t n, std::span<const double> RDATUM,
                           std::span<const float> WERT);

// Removes the records dated within the period (from..to, both included; all
// zero components leave that end open) from the first file, moving the later
// records forward, then copies the remaining records into the second file.
// `cut` tells whether records were removed from the first file. The number
// of records remaining; -120 (from after to), -200 (an invalid date, no
// second name), -109, -102 (no data record), -111 (a record cannot be read),
// -133 (a file cannot be written), or the open's code. The remaining records
// are written to the second file before the first is rewritten, so that on
// any failure the first file is left as it was.
int32_t BIN_CUTRANGE(int32_t unit, std::string_view name, int32_t unit2, std::string_view name2,
                     const DateParts& from, const DateParts& to, bool& cut);

// Removes the record of each of the n dates (the last record dated at or
// before it, as BIN_FINDREC locates it), moving the following records
// forward. The number of records remaining; -120 when the located records do
// not increase strictly; -103, -104, -106 of the search (nothing removed);
// -102, -109, -111, -133, -136 (no work memory), or the open's code.
int32_t BIN_DELETEDATES(int32_t unit, std::string_view name, int32_t n, std::span<const double> RDATUM);

}  // namespace qx
