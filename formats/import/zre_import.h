// The system's own ASCII series format: a four-line header that begins with
// "*ZRE", then one value per line, its date YYYYMMDD HH:MM in columns 1-14
// and its value in columns 16-29.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "formats/import/import_driver.h"

namespace qx {

struct ZREHEADER;

// Reads the header (mode 0 from the top, 1 after `lines` lines, 2 from where
// the unit stands): the lines read up to and including the header's last
// line plus `lines`; -106 end of file, -107 a header line that does not fit,
// -122 no "*ZRE" within 100 lines, or the open's code. With a file name it
// opens the file, and closes it again when `close` is true.
int32_t TIMPORT_ZRE_HEADER(int32_t unit, int32_t mode, int32_t lines, ZREHEADER& header,
                           std::optional<bool> close = std::nullopt,
                           std::optional<std::string_view> file = std::nullopt);

// The line reading of the driver: the running values, the comments (blank
// lines and lines that begin with "#"), the first call's hook (the header
// read again when the driver counted none) and the parser of a line.
extern const ImportRunning kZreRunning;
bool TIMPORT_ZRE_COMMENT(std::string_view line);
int32_t TIMPORT_ZRE_BEGIN(ImportCall& c, void* running);
ImportKind TIMPORT_ZRE_LINE(std::string_view line, ImportRecord& record);
// Cut at 200 characters; a date not later than the last one is logged and
// passed over.
inline constexpr ImportLines kZreLines = {.cut = 200, .comment = TIMPORT_ZRE_COMMENT, .order = ImportOrder::log_skip,
                                          .order_text = "Datum nicht aufsteigend [ABBRUCH]! Zeile:"};

}  // namespace qx
