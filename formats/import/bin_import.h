// A binary series as import source: its values copied into a new series
// within the import's period, up to the first date out of order.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "formats/import/import_driver.h"
#include "timeseries/date_value.h"

namespace qx {

// What the header check found: the number of data records and the dates of
// the first and the last.
struct BINHEADER {
  int32_t count = 0;
  DATE_VALUE first = 0.0;
  DATE_VALUE last = 0.0;
};

// Proves that the first and the last data record can be read: the start
// line (0 when it is negative), -125, or the open's code. With a file name it
// opens the file (and keeps the name for the reader), and closes it again
// when `close` is true.
int32_t TIMPORT_BIN_HEADER(int32_t unit, int32_t mode, int32_t start_line, BINHEADER& header,
                           std::optional<bool> close = std::nullopt,
                           std::optional<std::string_view> file = std::nullopt);

// The running values of the header check and the reader, with the header
// record.
extern const ImportRunning kBinRunning;
// The header reader of the format's row: the record goes into the running
// values of the import's slot.
int32_t import_bin_header(void* running, int32_t unit, std::string_view source);

// The value reader of the driver; the header lines are its record position.
int32_t TIMPORT_BIN_READ(ImportCall& c);

}  // namespace qx
