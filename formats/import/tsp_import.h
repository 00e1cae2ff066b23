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

// The reader's running values, kept between the calls of one import.
struct TspRunning {
  float previous = -9999.999f;  // the value written last
  bool error = false;
};

// The value reader of the driver (code 16).
int32_t TIMPORT_TSP_READ(ImportCall& c);

// Counts the comment and empty lines at the file's start (opened when a name
// is given, and closed again then), the unit left before the first other
// line: the count, -106 at the end of the file, -107 on a read error, or the
// open's code. The error value becomes -777.
int32_t TIMPORT_TSP_HEADER(int32_t unit, float& error_value, std::optional<std::string_view> file = std::nullopt);

}  // namespace qx
