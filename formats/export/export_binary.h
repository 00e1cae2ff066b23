// Binary export: a stretch of a series into the system's own binary series
// file (new, or merged into an existing one by date), and the writers of a
// direct-access binary result file of several value columns per date.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "formats/export/export_module.h"
#include "timeseries/date_value.h"
#include "timeseries/result_convert.h"

namespace qx {

// Closes the unit, copies the entries first..last into the module's work
// arrays and writes them as a new file (every value its record) or, with
// `append`, merges them into the existing file. last, or the binary
// writer's negative code (a blank name writes no file).
int32_t ZRE_WRITE_BIN(int32_t unit, std::string_view name, bool append, int32_t first, int32_t last, int32_t n,
                      std::span<const double> RDATUM, std::span<const float> WERT);

// Writes rows first..last into the direct-access file. On the call with
// first 1 the unit must be open and the code 97: the file is opened through
// BIN_OPENDIRECT (with `count` and `delete_file`, the dates and the name)
// for records of the rows' columns; later calls write on the record kept from
// then. Rows dated after the record's end date are not written. last, the
// negative result of BIN_OPENDIRECT, or -133 (not open, another code, a row
// of other columns than the file's, a failed record). The unit is closed when
// last reaches n. `unused` is not read.
int32_t ZRE_WRITE_DIRECT(int32_t unit, std::string_view name, int32_t code, DATE_VALUE first_date,
                         DATE_VALUE last_date, bool count, bool delete_file, int32_t first, int32_t last,
                         int32_t unused, int32_t n, std::span<const double> R8DATUM, const SeriesRows& R4WERT2D);

// The record loop on a file already open: data record k after the record's
// stored count receives the date and the c values of row first + k - 1. The
// index after the last row written (the first row beyond the end date when
// it stops there), or -133.
int32_t ZRE_WRITE_DIRECTRECS(int32_t unit, const BinDirect& record, int32_t first, int32_t last, int32_t n,
                             std::span<const double> R8DATUM, const SeriesRows& R4WERT2D);

}  // namespace qx
