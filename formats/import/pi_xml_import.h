// PI XML files, read line by line with plain text searches: one element per
// line, no XML parser.
//
// A time-series file ("FEWS") holds one or more "<series>", each a line
// "<series>", a line "<header>", header lines up to "</header>", then one
// "<event date=... time=... value=.../>" per line up to "</series>". One
// series is chosen by its location and parameter ("location|parameter"),
// without a key the first. A parameters file ("FEWSPARA") holds lines
// "<parameters", "<group", then per parameter a "<parameter id=..." line, a
// "<boolValue>" line and "</parameter>"; one boolean parameter becomes a
// single value dated at the import.
//
// Empty lines and lines beginning with "#" are passed over. A document
// written on one line (or elements spread over several lines) is not
// read: its series header is not found (-106).
//
// Elements are found by their local name in the PI namespace: a document
// that binds a prefix to it ("<pi:series>", "<ns0:event") reads as one
// without. The document's "<timeZone>" goes into the header record.
//
// Texts and attribute values taken from the file lose their five predefined
// entities (&amp; &lt; &gt; &quot; &apos;); a text that is valid UTF-8 (the
// XML default) is then turned into Windows-1252, any other is kept byte for
// byte. An event value equal to the series' "<missVal>" (-999.0 without
// one), "NaN" or a value that does not read marks a missing value.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/fixed_text.h"
#include "formats/import/import_driver.h"

namespace qx {

// The header record of a PI XML series: the wanted series going in (flag and
// "location|parameter"), the fields of the series' header coming out.
struct PIHEADER {
  ImportSelection selection;     // the wanted series (ExchangeId and Key)
  double missing = -999.0;       // "<missVal>"
  int32_t time_step_seconds = 0; // "<timeStep": multiplier times the unit's seconds
  FixedText<20> start_iso;       // YYYY-MM-DD hh:mm:ss
  FixedText<20> end_iso;
  FixedText<256> series_type;    // "accumulative", "instantaneous", ...
  FixedText<256> location_id;
  FixedText<256> parameter_id;
  FixedText<256> station_name;
  FixedText<256> units;
  FixedText<16> time_zone;       // "<timeZone>" in hours, "1.0"; empty without one
};

// The parameter record of a parameters file.
struct PIPARAMETER {
  ImportSelection key;            // in: flag and "..|parameter id"
  int32_t value = 0;              // 1 when the "<boolValue>" text is "true"
  FixedText<256> value_text;      // the "<boolValue>" text
  FixedText<256> type;            // "BOOL" once a "<boolValue>" was read
  FixedText<256> parameter_id;    // the id of the last "<parameter" line
};

// Finds the series of the header's key (without one the first) and fills
// the header from it: the number of lines up to and including that
// series' "</header>" line, counted from `start`; -106 the end of the file
// before it, -107 a "<missVal>" that does not read, or the open's code.
// Mode 1 rewinds and skips `start` lines, mode 2 goes on where the unit
// stands, any other mode rewinds. With a file name it opens the file, and
// closes it again when `close` is true.
int32_t TIMPORT_PI_HEADER(int32_t unit, int32_t mode, int32_t start, PIHEADER& header,
                          std::optional<bool> close = std::nullopt,
                          std::optional<std::string_view> file = std::nullopt);

// The running values of the two readers: the header record and the wanted
// parameter going in, and what the reading of the document keeps: its
// encoding, its PI prefixes, the last line read with them dropped and the
// missing value of the series chosen.
extern const ImportRunning kPiRunning;

// The line reading of the driver for code 27: the document's lines decoded
// and with its PI prefixes dropped, empty lines and "#" lines passed over,
// the first call's hook, the parser of a line (an "<event" line is a value,
// "</series>" ends the series) and the hook at the end of the source (the
// series ends without "</series>": -107). Lines are not cut; a date not
// later than the last one aborts with the date-order switch, else it is
// passed over with a warning.
bool TIMPORT_PI_READ_LINE(int32_t unit, std::string_view& line);
bool TIMPORT_PI_COMMENT(std::string_view line);
int32_t TIMPORT_PI_BEGIN(ImportCall& c, void* running);
ImportKind TIMPORT_PI_EVENT_LINE(std::string_view line, ImportRecord& record);
int32_t TIMPORT_PI_END(ImportCall& c, void* running);
inline constexpr ImportLines kPiLines = {.cut = std::string_view::npos, .comment = TIMPORT_PI_COMMENT,
                                         .order = ImportOrder::by_switch, .read = TIMPORT_PI_READ_LINE};

// The header readers of the two rows (the series' header into the running
// values; the parameter search with the selection of the running values)
// and the records a selection goes into.
int32_t import_pi_header(void* running, int32_t unit, std::string_view source);
int32_t import_pi_parameter_header(void* running, int32_t unit, std::string_view source);
ImportSelection* import_pi_selection(void* running);
ImportSelection* import_pi_parameter_selection(void* running);

// Writes the header information of the series whose header was read
// (BININFO_WRITE's result); the import writes it again with the count,
// minimum and maximum of the series once it is read.
int32_t TIMPORT_HEADERINFO_WRITE(int32_t unit, std::string_view file, const PIHEADER& header, bool flag1, bool flag2);
// The same as the row's header information of a series, from its running values.
int32_t import_pi_info(void* running, int32_t unit, std::string_view file, std::string_view target);

// Finds the boolean parameter whose id is item 2 of the record's key (the
// key's "|" items); without a key the id looked for stays the one of the
// previous call within this import. 0 with the value filled, -106 the end
// of the file before it, or the open's code. Modes and file as for
// TIMPORT_PI_HEADER.
int32_t TIMPORT_PI_PARAMETER(int32_t unit, int32_t mode, int32_t start, PIPARAMETER& parameter,
                             std::optional<bool> close = std::nullopt,
                             std::optional<std::string_view> file = std::nullopt);

// The driver's reader of code 29: the parameter found on the open source
// becomes data record 1 (1.0 true, 0.0 false) dated now. 1; -124 when now
// lies outside the valid dates; the search's code.
int32_t TIMPORT_PI_PARAMETER_READ(ImportCall& c);

// A zone offset in hours as the header information holds it: one decimal
// ("1.0", "-7.0"), two where the offset needs them ("5.75").
std::string pi_zone_text(double hours);

// A text taken from a PI file as the system holds it: entities decoded,
// UTF-8 turned into Windows-1252.
std::string pi_import_text(std::string_view raw);

}  // namespace qx
