// TSP: plain text lines of a date in fixed columns (YYYY?MM?DD?HH?MM?SS,
// any separators) and a value in columns 22-36. "#" lines and empty lines
// are passed over anywhere; the seconds are not part of the date; -777
// repeats the value before it and is dropped before the first value; a
// date that does not ascend is dropped without a message. The import's
// period is not applied by the reader.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "formats/import/import_driver.h"

namespace qx {

// The line reading of the driver (code 16): the running values, the
// comments, the first call's hook (the head scan when the driver counted no
// header) and the parser of a line.
extern const ImportRunning kTspRunning;
bool TIMPORT_TSP_COMMENT(std::string_view line);
int32_t TIMPORT_TSP_BEGIN(ImportCall& c, void* running);
ImportKind TIMPORT_TSP_LINE(std::string_view line, ImportRecord& record);
inline constexpr ImportLines kTspLines = {.comment = TIMPORT_TSP_COMMENT};

// Counts the comment and empty lines at the file's start (opened when a name
// is given, and closed again then), the unit left before the first other
// line: the count, -106 at the end of the file, -107 on a read error, or the
// open's code. The error value becomes -777.
int32_t TIMPORT_TSP_HEADER(int32_t unit, float& error_value, std::optional<std::string_view> file = std::nullopt);

}  // namespace qx
