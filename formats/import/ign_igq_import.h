// IGQ and IGN: two fixed-column series formats found by one header reader.
// An IGQ line holds one value with its date DD.MM.YY hh:mm:ss in columns
// 1-17 (any character between the fields) and the value in columns 19-38; a
// two-digit year up to 30 is in the 2000s, from 31 on in the 1900s. An IGN
// line holds an hour: day, month and four-digit year in columns 6-15, the hour
// in 19-20 and twelve five-minute values in thousandths from column 21; gaps
// are closed with zeros. IGQ passes over lines that begin with a blank, IGN
// lines that begin with "=".
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/fixed_text.h"
#include "formats/import/import_driver.h"

namespace qx {

// The header record of both formats.
struct IGNIGQHEADER {
  float error_value = -777.0f;
  int32_t kind = 0;  // 1 IGQ lines, 2 IGN lines
  FixedText<256> description;
  FixedText<6> unit;
};

// Finds the first data line from the top of the file (the mode and the line
// count are not used: every caller starts at the top): the number of lines
// before it; -101 the unit is not open, -106 no data line, or the open's code.
// With a file name it opens the file, and closes it again when `close` is
// true.
int32_t TIMPORT_IGN_IGQ_HEADER(int32_t unit, int32_t mode, int32_t lines, IGNIGQHEADER& header,
                               std::optional<bool> close = std::nullopt,
                               std::optional<std::string_view> file = std::nullopt);

// The running values of the two readers: the header record.
extern const ImportRunning kIgnIgqRunning;
// The header reader of the format's row: the record goes into the running
// values of the import's slot.
int32_t import_ign_igq_header(void* running, int32_t unit, std::string_view source);

// The line reading of the driver for the two: the comments and the parser
// of a line. Lines are not cut; an IGQ date not later than the last one
// aborts, its entry cut at 200 characters.
bool TIMPORT_IGQ_COMMENT(std::string_view line);
bool TIMPORT_IGN_COMMENT(std::string_view line);
ImportKind TIMPORT_IGQ_LINE(std::string_view line, ImportRecord& record);
ImportKind TIMPORT_IGN_LINE(std::string_view line, ImportRecord& record);
inline constexpr ImportLines kIgqLines = {.cut = std::string_view::npos, .comment = TIMPORT_IGQ_COMMENT,
                                          .order = ImportOrder::abort, .entry_cut = 200};
inline constexpr ImportLines kIgnLines = {.cut = std::string_view::npos, .comment = TIMPORT_IGN_COMMENT};

}  // namespace qx
