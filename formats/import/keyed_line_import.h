// The keyed line format: fixed columns, every value line carrying its
// series' key (1-10) and parameter (12-15), the date DD.MM.YYYY HH:MM
// (17-32) and the value (34-53); "*" marks a comment. One file may hold
// several series: the import reads the series of its first value line.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/fixed_text.h"
#include "formats/import/import_driver.h"

namespace qx {

// The header record of the keyed line format.
struct KEYEDHEADER {
  float error_value = -777.0f;
  int32_t select = 0;           // non-zero: look for the wanted key
  FixedText<17> wanted_key;
  FixedText<17> description;    // key and parameter
  FixedText<7> unit;
  FixedText<12> key;
  FixedText<6> parameter;
};

// Finds the line the import starts with (the first value line, or the first
// of the wanted key when the record's select flag is set) and positions the
// unit before it: the number of lines before it, -106 end of file, -107 a
// line that cannot be read, -122 more than 100 lines without a value line.
// With a file name the file is opened and closed again.
int32_t TIMPORT_KEYED_HEADER(int32_t unit, KEYEDHEADER& header,
                             std::optional<std::string_view> file = std::nullopt);

// The line reading of the driver: the running values, the comments (blank
// lines and "*" lines), the first call's hook (the search when the driver
// counted no header) and the parser of a line. A date not later than the
// last one aborts.
extern const ImportRunning kKeyedRunning;
bool TIMPORT_KEYED_COMMENT(std::string_view line);
int32_t TIMPORT_KEYED_BEGIN(ImportCall& c, void* running);
ImportKind TIMPORT_KEYED_LINE(std::string_view line, ImportRecord& record);
inline constexpr ImportLines kKeyedLines = {.comment = TIMPORT_KEYED_COMMENT, .order = ImportOrder::abort};

}  // namespace qx
