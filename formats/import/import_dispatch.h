// The import proper of one IMPORT run: the format keyword mapped to its code,
// the format's header reader, the header information, and the driver called
// until the import is finished.
#pragma once
#include <cstdint>
#include <string_view>

#include "formats/import/import_module.h"

namespace qx {

// What a keyword row prepares before its header reader.
// kli_column: Exchange as the KLI column; exchange_number: Exchange as the wanted key.
enum class ImportPrep : uint8_t { none, object_key, object_key_wel, object_key_sco, selection, selection_fews, kli_column, exchange_number };

using ImportHeaderAdapter = int32_t (*)(IMPORT_CONTROL& control, int32_t unit, std::string_view source);

struct ImportKeywordRow {
  std::string_view keyword;
  int32_t code;
  ImportHeaderAdapter header;  // nullptr: the format has no header reader here
  ImportPrep prep;
};

// The 24 rows in their order of comparison.
std::span<const ImportKeywordRow> import_keyword_rows();
// The code of a keyword (trailing blanks ignored, case-sensitive); 0 when none.
int32_t import_keyword_code(std::string_view keyword);

bool TIMPORT_PROCESS_IMPORT(TIMPORT& job, bool direct);
int32_t TIMPORT_HEADERINFO_WRITE(int32_t unit, std::string_view file, const PIHEADER& header, bool flag1, bool flag2);

}  // namespace qx
