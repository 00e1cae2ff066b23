#include "formats/export/export_module.h"

#include <algorithm>

#include "core/file_units.h"

namespace qx {

namespace {

ExportState g_export;

}  // namespace

ExportState& export_state() { return g_export; }

void export_reset() {
  // Released, not only cleared: a fresh job starts without the last job's memory.
  g_export = ExportState{};
}

bool TEXPORT_INI(int32_t n) { return g_export.TEXPORT.INI(std::max(n, 0)); }

int32_t TEXPORT_CREATE() {
  const int32_t slot = g_export.TEXPORT.CREATE();
  if (slot < 1) return slot;
  ExportJob* job = g_export.TEXPORT.find(slot);
  job->index = slot;
  job->ID = slot;
  return slot;
}

void export_job_units(int32_t index) {
  ExportJobUnits& u = g_export.units;
  u.source = index + 210;
  u.reserved = index + 211;
  u.target = index + 212;
  u.read = index + 213;
  u.output = index + 214;
}

void TEXPORT_FREEWORK() {
  g_export.M_R8ARR = {};
  g_export.M_R4ARR = {};
  g_export.N = 0;
}

void TEXPORT_TERMINATE() {
  const ExportJobUnits& u = g_export.units;
  for (int32_t unit : {u.source, u.reserved, u.target, u.read, u.output, EXPORT_INFO_UNIT})
    if (unit > 0) FILE_CLOSE(unit);
  TEXPORT_FREEWORK();
}

void TEXPORT_FREE() { g_export.TEXPORT.FREE(); }

float TEXPORT_VERSION(TextOut text) {
  text.assign("1.0");
  return 1.0f;
}

bool TEXPORT_FIND(int32_t id, ExportJob*& job) {
  // The identifier is the slot a job was created in.
  ExportJob* found = g_export.TEXPORT.find(id);
  if (found == nullptr || found->ID != id) return false;
  job = found;
  return true;
}

ExportJob* TEXPORT_GET(int32_t index) {
  if (index < 1 || index > g_export.TEXPORT.count()) return nullptr;
  return g_export.TEXPORT.find(index);
}

void TEXPORT_SETSECTION(int32_t id, std::string_view name) {
  ExportJob* job = nullptr;
  if (TEXPORT_FIND(id, job)) job->section = name;
}

void register_export_jobs(JobTypeTable& table) {
  table.at("EXPORT") = {TEXPORT_INI,
                        TEXPORT_CREATE,
                        TEXPORT_READ,
                        [](int32_t slot, const JobCall&) { return TEXPORT_PROCESS(slot); },
                        TEXPORT_TERMINATE,
                        TEXPORT_INFO,
                        TEXPORT_CLEAR_OUTPUTS,
                        TEXPORT_INPUT_NAMES,
                        TEXPORT_REFERENCE};
}

}  // namespace qx
