// AQZ: a header of labelled entries ("Parameter:", "Ort:", "DefArt:", then
// optional "Einheit:", "Reihenart:" and "Mode:") ended by the line holding
// "Werte:", then one dated value per line. Mode "FAST" selects the compact
// value line (fourteen date digits YYYYMMDDHHMMSS, the value in columns
// 15-29); any other mode the German one (DD.MM.YYYY HH:MM:SS and the value
// as the next item). The series kind must be "Z"; -777 is missing.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/fixed_text.h"
#include "formats/import/import_driver.h"

namespace qx {

// The header record of the format.
struct AQZHEADER {
  float error_value = -777.0f;
  FixedText<100> parameter;
  FixedText<100> location;
  FixedText<100> definition_kind;
  FixedText<100> series_kind;
  FixedText<100> unit;
  FixedText<100> mode;
};


// Checks the header and counts its lines up to and including the "Werte:"
// line; the first value line must fit the layout of the mode. With a file
// name the file is opened and closed again; without one the file open on the
// unit is read from its start and left before the first value line. The
// module's mode becomes the mode found. The count, or -106 (end of file),
// -107 (a line that does not fit, a missing label or empty text, a series
// kind other than "Z"), -122 (more than 100 lines before "Werte:"), or the
// open's code.
int32_t TIMPORT_AQZ_HEADER(int32_t unit, AQZHEADER& header, std::optional<std::string_view> file = std::nullopt);

// The line reading of the driver (code 10): the running values, the
// comments (blank lines and "#" lines), the first call's hook (the header
// read again when the driver counted none) and the parser of a line. Lines
// are cut at 255 characters; a date not later than the last one aborts with
// the date-order switch (the entry shows the line's first 19 characters),
// else it is passed over with a warning.
extern const ImportRunning kAqzRunning;
// The header reader of the format's row: the record goes into the running
// values of the import's slot.
int32_t import_aqz_header(void* running, int32_t unit, std::string_view source);
bool TIMPORT_AQZ_COMMENT(std::string_view line);
int32_t TIMPORT_AQZ_BEGIN(ImportCall& c, void* running);
ImportKind TIMPORT_AQZ_LINE(std::string_view line, ImportRecord& record);
inline constexpr ImportLines kAqzLines = {.cut = 255, .comment = TIMPORT_AQZ_COMMENT, .order = ImportOrder::by_switch,
                                          .order_text = "Datum nicht aufsteigend [ABBRUCH]! Zeile:",
                                          .again_cut = 19};

}  // namespace qx
