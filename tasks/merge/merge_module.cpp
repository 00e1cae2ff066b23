#include "tasks/merge/merge_module.h"

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "tasks/merge/merge_job.h"

namespace qx {

const JobContainerTexts TMERG_TEXTS = {"TASK-MERG", "TASK-MERG {Container} konnte nicht allokiert werden {Ini}!",
                                       "alle TASK-MERG Types bereits besetzt {Create}!", ""};

namespace {
MergeModuleState g_merge;

void close_units() {
  if (g_merge.output_unit > 0) FILE_CLOSE(g_merge.output_unit);
  if (g_merge.other_unit > 0) FILE_CLOSE(g_merge.other_unit);
}
void clear_counters() {
  g_merge.value_count = 0;
  g_merge.line_counter = 0;
  g_merge.counters[0] = g_merge.counters[1] = 0;
  g_merge.M_LMATRIXINIT = false;
}

}  // namespace

MergeModuleState& merge_state() { return g_merge; }
void merge_reset() { g_merge = MergeModuleState{}; }

float TMERG_VERSION(std::string& text) {
  text = "1.0";
  return 1.0f;
}

bool TMERG_INI(int32_t n) {
  close_units();
  clear_counters();
  g_merge.created = 0;
  return g_merge.TMERG.INI(n > 0 ? n : 0);
}

int32_t TMERG_CREATE() {
  const int32_t slot = g_merge.TMERG.CREATE();
  if (slot < 1) return slot;
  MergeJob* job = g_merge.TMERG.find(slot);
  job->slot = slot;
  job->id = slot;
  ++g_merge.created;
  return slot;
}

MergeJob* TMERG_FIND(int32_t id) {
  for (int32_t i = 1; i <= g_merge.created; ++i) {
    MergeJob* job = g_merge.TMERG.find(i);
    if (job != nullptr && job->id == id) return job;
  }
  return nullptr;
}

MergeJob* TMERG_GET(int32_t i) {
  if (i < 1 || i > g_merge.created) return nullptr;
  return g_merge.TMERG.find(i);
}

void TMERG_TERMINATE() {
  close_units();
  clear_counters();
}

void TMERG_FREE() {
  close_units();
  clear_counters();
  g_merge.TMERG.FREE();
  g_merge.created = 0;
}

void TMERG_RESET() { clear_counters(); }

void TMERG_SETNAME(int32_t id, std::string_view text) {
  if (MergeJob* job = TMERG_FIND(id)) job->name = trim_right_blanks(text);
}

void register_merge_jobs(JobTypeTable& table) {
  table.at("MERGE") = TMERG_OPS();
}

void merge_progress(std::string_view text) { LOG_WRITE(merge_join(LOG_SEPARATOR(), text)); }
void merge_error(std::string_view text) { LOG_WRITE(text, LOG_KIND_ERROR()); }
void merge_warning(std::string_view text) { LOG_WRITE(text, LOG_KIND_WARNING()); }

std::string merge_int(int64_t n) {
  std::string s;
  put_I(s, n, 0);
  return s;
}
std::string merge_i5(int64_t n) {
  std::string s;
  put_I(s, n, 5);
  return s;
}
std::string merge_join(std::string_view a, std::string_view b) {
  std::string s(trim_right_blanks(a));
  s += b;
  return s;
}

}  // namespace qx
