// The system's own ASCII series format: a four-line header that begins with
// "*ZRE", then one value per line, its date YYYYMMDD HH:MM in columns 1-14
// and its value in columns 16-29.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/fixed_text.h"
#include "formats/import/import_driver.h"

namespace qx {

// The ZRE header record.
struct ZREHEADER {
  float missing = -9999.999f;
  float real1 = 0.0f, real2 = 0.0f, real3 = 0.0f;
  int32_t key_search = 0;
  int32_t start_day = 0, start_month = 0, start_year = 0, start_hour = 0, start_minute = 0;
  int32_t end_day = 0, end_month = 0, end_year = 0, end_hour = 0, end_minute = 0;
  FixedText<16> searched_key;
  FixedText<16> series_name;
  FixedText<16> key_read;
  FixedText<6> unit;
  FixedText<5> marker;
};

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
// The header reader of the format's row: the record goes into the running
// values of the import's slot.
int32_t import_zre_header(void* running, int32_t unit, std::string_view source);
bool TIMPORT_ZRE_COMMENT(std::string_view line);
int32_t TIMPORT_ZRE_BEGIN(ImportCall& c, void* running);
ImportKind TIMPORT_ZRE_LINE(std::string_view line, ImportRecord& record);
// Cut at 200 characters; a date not later than the last one is logged and
// passed over.
inline constexpr ImportLines kZreLines = {.cut = 200, .comment = TIMPORT_ZRE_COMMENT, .order = ImportOrder::log_skip,
                                          .order_text = "Datum nicht aufsteigend [ABBRUCH]! Zeile:"};

}  // namespace qx
