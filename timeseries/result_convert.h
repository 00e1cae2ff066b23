// Conversion of result files for the import: a whole text result file into
// the binary result form, the header sidecar of a series taken from one
// column, and the opening of a binary result file for writers that append
// records.
//
// The binary form written: record 1 the header of a direct file (0xF7 and
// the record length), record k + 1 the k-th dated row of the text file and
// its parts: the date (DATE_VALUE) and one single-precision value per
// column, 8 + 4 n bytes. It is written beside the output file and renamed
// into place once complete, so a failed conversion leaves the old output as
// it was.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "timeseries/bin_info.h"
#include "timeseries/date_value.h"

namespace qx {

// The work arrays of a conversion: one value and one raw value cell per
// column, allocated anew for every conversion and freed after it; and the
// header record that WEL_CONVERT fills (from the defaults on every call).
struct ResultConvertState {
  std::vector<float> M_R4TMPARR;
  std::vector<FixedText<15>> M_CARR;
  BININFO header;
};
ResultConvertState& result_convert_state();
void result_convert_reset();

// Converts the text result file (and its parts) into the binary form. The
// columns are those WEL_COLUMNKEY lists (the description's, else the
// heading's). The number of records written, or -101 (the input cannot be
// opened or is binary), -106 (its line 1 cannot be read), -200 (line 1 is not
// "*WEL"/"*WMX"), -121 (no heading line), -133 (no dated row, the output in
// use or not writable), -136 (no memory). A value cell beginning with "*" and
// one that does not read as a number become the missing value; comment
// lines are passed over. Both units are closed on return.
int32_t WEL_TEXT2BIN(int32_t unit_in, std::string_view name_in, int32_t unit_out, std::string_view name_out);

// Writes the header sidecar of a series taken from the column `key` of a
// result file: its dates and time step from the result file's description,
// its station (item 3 of the column's description line), and the state's
// description, unit and series type from the domain catalogue. The key is
// split at "_" (else at "|") into element and state. `close` and
// `is_sidecar_name` go to BININFO_WRITE unchanged; minimum and maximum are
// set when given. The result of BININFO_WRITE: 1, -124 or the open's code.
int32_t WEL_CONVERT(int32_t unit_info, std::string_view result_name, int32_t unit_header,
                    std::string_view series_name, std::string_view key, std::optional<bool> close = std::nullopt,
                    std::optional<bool> is_sidecar_name = std::nullopt, std::optional<float> minimum = std::nullopt,
                    std::optional<float> maximum = std::nullopt);

// The descriptor of a binary result file opened for appending.
struct BinDirect {
  DATE_VALUE first_date = 0.0;
  DATE_VALUE last_date = 0.0;  // records are written while their date is not later
  int32_t count = 0;           // records in the file (when counted)
  int32_t columns = 0;         // values per record
};

// Opens the binary result file of `descriptor.columns` values per record on
// the unit for direct reading and writing (created when missing), after
// deleting it with `delete_file` when no unit holds it. With `count` the
// records of the file are counted by its own record length (-102 when it has
// none) and the unit stays open. 1, -101 (cannot be opened, or counted on a
// unit that is not open) or -109 (the file is open and no count asked for).
int32_t BIN_OPENDIRECT(int32_t unit, bool count, bool delete_file, BinDirect& descriptor, DATE_VALUE first_date,
                       DATE_VALUE last_date, std::string_view name);

}  // namespace qx
