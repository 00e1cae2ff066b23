// The PI XML time-series document (format word "FEWS"): one TimeSeries root
// holding one series element per exported series, each a header and one
// event per value.
//
// The document declares UTF-8: every text from a sidecar (location and
// parameter id, station name, units) loses its characters below code 32, is
// turned from Windows-1252 into UTF-8 and has &, <, > and " escaped. The
// declaration and the root start are written into a new or empty file, and
// into any file that is not appended to; the root is closed by the series
// written with the finalize flag. A missing value among the events is
// written as the missing-value text of its series' header.
//
// The document's timeZone is the zone of its first series' sidecar (hours
// east of UTC), 0.0 when it names none. A series without a step (steps that
// differ) has the time step unit "nonequidistant". The station name and the
// units are optional: without a text their element is left out.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/fixed_text.h"
#include "formats/export/export_module.h"
#include "timeseries/bin_info.h"
#include "timeseries/date_value.h"

namespace qx {

// Fills the header from a sidecar record: missing value, step, exchange id
// (location and parameter id its items split at "|", both empty without
// one), type by interpretation, units, station, dates.
void fewspi_header_from_info(const BININFO& info, FEWSPI_HEADER& header);

// Reads the series' sidecar on the unit and fills the header. 1, or the
// reader's negative code. `close` and `is_sidecar_name` go to BININFO_READ.
int32_t ZRE_FEWSPI_FROMINFO(int32_t unit, std::string_view name, FEWSPI_HEADER& header,
                            std::optional<bool> close = std::nullopt,
                            std::optional<bool> is_sidecar_name = std::nullopt);

// Opens the file (FILE_OPEN_TEXT_ONCE with `check`; mode 4 with `append`,
// else 3), writes the document head where it belongs and the series header
// with the dates of start and end. 1; the open's negative code; -145 when a
// required field (type, ids, step, dates, missing value) is empty (the lines
// before it stay); -124 when a line cannot be written.
int32_t ZRE_WRITE_FEWSPI(int32_t unit, std::string_view name, bool check, bool append, FEWSPI_HEADER& header,
                         DATE_VALUE start, DATE_VALUE end);

// The events first..last at indent 8, "</series>" and with the finalize
// flag "</TimeSeries>". last, or -124 when a line cannot be written.
int32_t ZRE_WRITE_FEWSEVENTS(int32_t unit, const ZRE_EXPORT_OPTS& options, int32_t first, int32_t last, int32_t n,
                             std::span<const double> RDATUM, std::span<const float> WERT);

// The conversion step of post-processing: the values of one result column
// (key "element_state") into the open file of `name` in the format of
// `code`. A PI XML document gets its head (location the element, parameter
// the state code, the step of the dates in seconds, nonequidistant when
// they differ, the system's missing value) and its closing tags; any other
// format is written as ZRE_EXPORT_WRITE writes it with empty options. The
// writer's result (-145 or an open's code from the PI head).
int32_t export_conversion_write(std::string_view key, std::string_view name, int32_t first, int32_t& last,
                                int32_t unit, int32_t code, int32_t n, std::span<const double> RDATUM,
                                std::span<const float> WERT);

// --- Shared with the section XML ------------------------------------------------

// Opens the file of a document on the unit (FILE_OPEN_TEXT_ONCE with
// `check`; mode 4 with `append`, else 3) under its name without control
// characters (`file`). `begins` tells whether the document head belongs in
// it: not appended to, or new or empty. The open's result.
int32_t export_open_document(int32_t unit, std::string_view name, bool check, bool append, Text512& file,
                             bool& begins);

}  // namespace qx
