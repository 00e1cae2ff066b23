// The keyed line format: fixed columns, every value line carrying its
// series' key (1-10) and parameter (12-15), the date DD.MM.YYYY HH:MM
// (17-32) and the value (34-53); "*" marks a comment. One file may hold
// several series: the import reads the series of its first value line.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "formats/import/import_driver.h"
#include "formats/import/import_module.h"

namespace qx {

// Finds the line the import starts with (the first value line, or the first
// of the wanted key when the record's select flag is set) and positions the
// unit before it: the number of lines before it, -106 end of file, -107 a
// line that cannot be read, -122 more than 100 lines without a value line.
// With a file name the file is opened and closed again.
int32_t TIMPORT_KEYED_HEADER(int32_t unit, KEYEDHEADER& header,
                             std::optional<std::string_view> file = std::nullopt);

// The value reader of the driver.
int32_t TIMPORT_KEYED_READ(ImportCall& c);

}  // namespace qx
