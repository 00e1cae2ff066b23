#include "formats/export/export_module.h"

namespace qx {

namespace {

ExportState g_export;

}  // namespace

ExportState& export_state() { return g_export; }

void export_reset() {
  // Released, not only cleared: a fresh job starts without the last job's memory.
  g_export = ExportState{};
}

}  // namespace qx
