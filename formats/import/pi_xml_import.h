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

struct PIHEADER;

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

// The value reader of code 27: the events of the series up to "</series>",
// 10,000 counted lines per call.
int32_t TIMPORT_PI_EVENTS(ImportCall& c);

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
