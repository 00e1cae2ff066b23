#include "formats/import/import_module.h"

#include <string>

#include "core/log_file.h"

namespace qx {

namespace {

ImportState g_import;

}  // namespace

ImportState& import_state() { return g_import; }

void import_reset() { g_import = ImportState{}; }

void import_log_unread_values(int32_t count) {
  if (count <= 0) return;
  LOG_WRITE(std::to_string(count) + " value fields empty or unreadable: written as the missing value -9999.999",
            LOG_KIND_WARNING());
}

}  // namespace qx
