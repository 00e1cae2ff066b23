/*
 * Keeps the module's single shared state, handed out by reference through merge_state(), so what
 * one method stores the next one sees. The counters are cleared alike by a reset and at the end of
 * a run, while the per-run tables keep their contents.
 */
#include "tasks/merge/merge_module.h"

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"

namespace qx {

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
// Sets the unit numbers to 0 without closing anything, so a later TMERG_TERMINATE finds no unit to
// close; open units must be closed first.
void merge_state_reset() { g_merge = MergeModuleState{}; }

float TMERG_VERSION(std::string& text) {
  text = "1.0";
  return 1.0f;
}

void TMERG_TERMINATE() {
  close_units();
  clear_counters();
}

void TMERG_RESET() { clear_counters(); }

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
