// The import formats: one row per format, from which the IMPORT job's
// keyword look-up and list of formats, its preparation before the import and
// the driver's handling of each format code are all taken. A format is its
// reader file (its parser or reader, its hooks, its running values with its
// header record) plus its row here and its TS_FORMAT_* code.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "formats/import/import_driver.h"

namespace qx {

// What the import prepares before the format's header reader.
// kli_column: Exchange as the KLI column; exchange_number: Exchange as the
// wanted key; object_key*: Key as the import object (WEL also writes its
// header information, SCO takes its time step from AutoDateInc); selection*:
// Exchange as the wanted series.
enum class ImportPrep : uint8_t {
  none,
  object_key,
  object_key_wel,
  object_key_sco,
  selection,
  kli_column,
  exchange_number
};

// How the driver opens the source on the first call.
enum class ImportSource : uint8_t { none, text, binary };
// How the driver skips the header lines. reset_count: the driver's own
// header count starts at 0 and goes to the value reader in place of the
// header lines.
enum class ImportSkip : uint8_t { none, lines, records, free_items, reset_count };

// A format's header reader before the driver, on the reader's running
// values (its header record among them): the header lines it counted, which
// the driver skips, or the negative code that ends the import.
using ImportHeaderReader = int32_t (*)(void* running, int32_t unit, std::string_view source);
// The record of the running values that a selection goes into.
using ImportSelectionOf = ImportSelection* (*)(void* running);
// The header information that a format writes of its import on the job's
// WriteHeaderInfo (file `file` on the unit), from its running values; the
// target is the series written. A negative code when it was not written.
using ImportInfoWriter = int32_t (*)(void* running, int32_t unit, std::string_view file, std::string_view target);

struct ImportFormatRow {
  std::string_view keyword = {};  // the InputFormat keyword; empty: reached by its code alone
  std::string_view label = {};    // its line in the IMPORT job's list of formats; empty: not listed
  int32_t code = 0;               // TS_FORMAT_CODE, 1..99
  // A format read line by line: the parser of a line, the first call's hook,
  // the hook at the end of the source, the reader's running values, and how
  // its lines are read.
  ImportParser parse = nullptr;
  ImportHook begin = nullptr;
  ImportHook end = nullptr;
  const ImportRunning* running = nullptr;
  ImportLines lines = {};
  ImportReader reader = nullptr;        // a format not read line by line: the reader the driver calls
  ImportHeaderReader header = nullptr;  // nullptr: no header reader before the driver
  ImportPrep prep = ImportPrep::none;
  ImportSelectionOf selection = nullptr;  // the record a selection goes into; nullptr for none
  // The header information written after the header reader, before the
  // values (the import then writes it again with the count, minimum and
  // maximum of the series), or after a successful import.
  ImportInfoWriter info_before = nullptr;
  ImportInfoWriter info_after = nullptr;
  ImportSource source = ImportSource::text;
  bool opens_target = true;
  ImportSkip skip = ImportSkip::lines;
  bool applies_range = true;  // the import keeps to its period itself
  // The reader takes the whole file in its one call and only for an import
  // object (the result and maxima files).
  bool whole_file = false;
};

// Every format in the order the keyword look-up compares them.
std::span<const ImportFormatRow> import_formats();
// The row of a code; nullptr for a code without a format.
const ImportFormatRow* import_format_row(int32_t code);
// The row of a keyword (trailing blanks ignored, case-sensitive); nullptr
// when none.
const ImportFormatRow* import_keyword_row(std::string_view keyword);
// The code of a keyword; 0 when none.
int32_t import_keyword_code(std::string_view keyword);

}  // namespace qx
