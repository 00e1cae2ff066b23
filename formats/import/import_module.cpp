#include "formats/import/import_module.h"

namespace qx {

namespace {

ImportState g_import;

}  // namespace

ImportState& import_state() { return g_import; }

void import_reset() { g_import = ImportState{}; }

}  // namespace qx
