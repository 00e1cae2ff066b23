// The section XML of variation parameters (format word "QUELIXVAR"): a root
// variation_para holding one section per exported series, each a count line
// "Values=n" and one line per value: a variant number (I3; from 1000 on as
// many digits as it needs), a tab and the value in F20.d. The variant number
// is 1, or with the multi-variant flag the value's position; a missing value's
// line carries -1. The document declares windows-1252, so the section name
// keeps its bytes and has &, <, > and " escaped.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/fixed_text.h"
#include "formats/export/export_module.h"
#include "timeseries/date_value.h"

namespace qx {

// The section name from the series' sidecar (its ExchangeId) and the count 2.
// 1, or the reader's negative code.
int32_t ZRE_SECTION_FROMINFO(int32_t unit, std::string_view name, SECTION_HEADER& header,
                             std::optional<bool> close = std::nullopt,
                             std::optional<bool> is_sidecar_name = std::nullopt);

// Opens the file (FILE_OPEN_TEXT_ONCE with `check`; mode 4 with `append`,
// else 3), writes the declaration and the root start into a new or empty
// file or one not appended to, then the section start and its count line.
// 1, the open's negative code, or -124 when a line cannot be written.
int32_t ZRE_WRITE_SECTIONHEAD(int32_t unit, std::string_view name, bool check, bool append,
                              const SECTION_HEADER& header);

// The value lines of first..last, "</section>" and with the finalize flag
// "</variation_para>"; an empty series (n < 1) is the one line -1 and
// -9999.999. last (1 when n < 1), or -124.
int32_t ZRE_WRITE_SECTIONVALUES(int32_t unit, const ZRE_EXPORT_OPTS& options, int32_t first, int32_t last, int32_t n,
                                std::span<const double> RDATUM, std::span<const float> WERT);

// The head step of code 27 (PI XML) or 28 (section XML) from the sidecar
// `info_name` read on `info_unit`: the header from it, the dates of values
// first and last, the count last - first + 1. The head writer's result; the
// reader's negative code; -115 for any other code.
int32_t ZRE_WRITE_EXPORTHEAD(int32_t first, int32_t last, int32_t code, int32_t unit, int32_t info_unit,
                             std::string_view name, std::string_view info_name, bool check, bool append, int32_t n,
                             std::span<const double> RDATUM);

}  // namespace qx
