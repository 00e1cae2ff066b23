// MER: fixed-column value lines, each with its own date and a status field
// (layout (3(I4),1X,F12.0,1X,I4,1X,I4,4(I2))). Three integers in columns
// 1-12 are read and not used, the value stands in 14-25, the status in 27-30
// (65 marks a missing measurement whose value is taken as read, with a
// warning), the year in 32-35 and month, day, hour and minute in 36-43.
// Lines before the first data line are passed over by the first call; a
// line whose year, month or day is 0 carries no value. -777 is missing.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/fixed_text.h"
#include "formats/import/import_driver.h"

namespace qx {

// The header record of the format.
struct MERHEADER {
  float missing = -777.0f;
  int32_t number = 0;
  FixedText<16> description;
  FixedText<6> unit;
};

// The line reading of the driver (code 8): the first call's hook (the
// search of the first data line when the driver counted no header) and the
// parser of a line; a date not later than the last one aborts with the
// date-order switch, else it is passed over with a warning.
int32_t TIMPORT_MER_BEGIN(ImportCall& c, void* running);
ImportKind TIMPORT_MER_LINE(std::string_view line, ImportRecord& record);
inline constexpr ImportLines kMerLines = {.order = ImportOrder::by_switch};

// Finds the first data line of the file (opened when a name is given, and
// closed again then): 1 with the unit standing before that line and the
// record filled, -106 at the end of the file, -107 on a read error, -122
// after more than 100 counted lines without one, or the open's code.
int32_t TIMPORT_MER_HEADER(int32_t unit, MERHEADER& header, std::optional<std::string_view> file = std::nullopt);

}  // namespace qx
