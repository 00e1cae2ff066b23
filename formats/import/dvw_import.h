// DVW: daily groups of depths in mm. The first line of a group gives the
// station (columns 7-14), the record kind (15-16), the group size N (17-18)
// and the date (33-40); with N below 2 it carries the group's one value
// itself (its time in 41-44, the value in 49-52). With N of 2 or more it is
// followed by continuation lines, each with its line number (15-16), the
// date (17-24) and seven slots of hour, minute and value from column 25 on,
// until the line numbered N. Values are tenths when N is 1, else
// hundredths; 8888 and 9999 mark the start and end of an outage.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/fixed_text.h"
#include "formats/import/import_driver.h"

namespace qx {

// The header record of a DVW import.
struct DVWHEADER {
  float missing = -777.0f;
  int32_t kind = 0;        // record kind of the first data line
  int32_t group_size = 0;  // its group size
  int32_t unused1 = 0, unused2 = 0;
  FixedText<16> series;    // the station of the first data line
  FixedText<9> station;
  FixedText<6> unit;       // "mm"
};

// Checks that the file holds a data line (a first line of record kind 1
// and group size 1 or more): 1, -106 end of file before it, -107 a line
// that cannot be read, -122 more than 100 lines without it, or the open's
// code. With a file name the file is opened and closed again.
int32_t TIMPORT_DVW_HEADER(int32_t unit, DVWHEADER& header, std::optional<std::string_view> file = std::nullopt);

// The line reading of the driver: the first call's hook (the search when
// the driver counted no header; the file is then read from its top) and the
// parser of a group's first line, which reads the group's continuation
// lines. Lines are not cut; a date not later than the last one is passed
// over.
int32_t TIMPORT_DVW_BEGIN(ImportCall& c, void* running);
// The running values of the reader: the header record.
extern const ImportRunning kDvwRunning;
// The header reader of the format's row: the record goes into the running
// values of the import's slot.
int32_t import_dvw_header(void* running, int32_t unit, std::string_view source);
ImportKind TIMPORT_DVW_LINE(std::string_view line, ImportRecord& record);
inline constexpr ImportLines kDvwLines = {.cut = std::string_view::npos, .order = ImportOrder::skip};

}  // namespace qx
