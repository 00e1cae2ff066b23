// UVF: an ASCII exchange format with two-digit years. A four-line header
// that begins with "*Z" (series name, unit and the start and end centuries in
// line 2, the key and three numbers in line 3, the period as YYMMDDHHMM twice
// in line 4), then one value per line, its date YYMMDDHHMM in columns 1-10 and
// its value in columns 11-20. Further blocks open with a "*" line, then a line
// with the block's series name, then two lines passed over; only blocks of the
// wanted series are read. "$" begins a comment line; -777 marks a missing
// value.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/fixed_text.h"
#include "formats/import/import_driver.h"

namespace qx {

// The UVF header record.
struct UVFHEADER {
  float missing = -777.0f;
  float real1 = 0.0f, real2 = 0.0f, real3 = 0.0f;
  int32_t key_search = 0;  // in: 0 the first header; otherwise the header whose key is searched_key
  int32_t start_day = 0, start_month = 0, start_year = 0, start_hour = 0, start_minute = 0;
  int32_t end_day = 0, end_month = 0, end_year = 0, end_hour = 0, end_minute = 0;
  int32_t start_century = 1900;
  int32_t end_century = 2000;
  FixedText<16> searched_key;
  FixedText<16> series_name;
  FixedText<16> key_read;
  FixedText<7> unit;
  FixedText<3> marker;
};

// Reads the header (mode 0 from the top, 1 after `lines` lines, 2 from where
// the unit stands): `lines` plus the lines read up to and including header
// line 4; -106 end of file, -107 a header line that does not fit (a start or
// end century that is given but no number among them), -122 no "*Z" within
// 100 lines, or the open's code. With a file name it opens the file, and
// closes it again when `close` is true.
int32_t TIMPORT_UVF_HEADER(int32_t unit, int32_t mode, int32_t lines, UVFHEADER& header,
                           std::optional<bool> close = std::nullopt,
                           std::optional<std::string_view> file = std::nullopt);

// The line reading of the driver: the running values, the comments (blank
// lines and "$" lines), the first call's hook (it reads the header itself:
// the driver hands it a header count of 0) and the parser of a line. A date
// not later than the last one aborts with the date-order switch, else it is
// passed over with a warning.
extern const ImportRunning kUvfRunning;
// The header reader of the format's row: the record goes into the running
// values of the import's slot.
int32_t import_uvf_header(void* running, int32_t unit, std::string_view source);
bool TIMPORT_UVF_COMMENT(std::string_view line);
int32_t TIMPORT_UVF_BEGIN(ImportCall& c, void* running);
ImportKind TIMPORT_UVF_LINE(std::string_view line, ImportRecord& record);
inline constexpr ImportLines kUvfLines = {.comment = TIMPORT_UVF_COMMENT, .order = ImportOrder::by_switch};

}  // namespace qx
