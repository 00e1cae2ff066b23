// The import proper of one IMPORT run: the format's row found by its keyword
// (import_formats.h), what the row prepares, its header reader, the header
// information, and the driver called until the import is finished.
#pragma once
#include <cstdint>
#include <string_view>

#include "formats/import/import_formats.h"
#include "formats/import/import_module.h"

namespace qx {

bool TIMPORT_PROCESS_IMPORT(TIMPORT& job, bool direct);

}  // namespace qx
