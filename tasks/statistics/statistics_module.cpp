/*
 * Holds the one state object that all statistics job types share, with the helpers for units, log
 * entries and text columns. Jobs must run one after another, because each run uses the same work
 * arrays and unit numbers.
 */
#include "tasks/statistics/statistics_module.h"

#include <utility>

#include "core/cp1252.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "postproc/task_server/task_variables.h"

namespace qx {

namespace {
StatisticsModuleState g_statistics;
}  // namespace

StatisticsModuleState& statistics_state() { return g_statistics; }

// Replaces numbers and arrays only; it closes no unit, which is the task of TSTATIST_TERMINATE.
void statistics_state_reset() { g_statistics = StatisticsModuleState{}; }

// The unit numbers are kept, so a later TSTATIST_TERMINATE still knows which units to close.
void TSTATIST_FREEWORK() {
  g_statistics.work = StatisticsWork{};
}

void TSTATIST_TERMINATE() {
  StatisticsModuleState& s = g_statistics;
  // A number of 0 means that no run has set the unit yet.
  if (s.input_unit > 0) FILE_CLOSE(s.input_unit);
  if (s.output_unit > 0) FILE_CLOSE(s.output_unit);
  if (s.report_unit > 0) FILE_CLOSE(s.report_unit);
  TSTATIST_FREEWORK();
}

float TSTATIST_VERSION(std::string& text) {
  text = "1.1";
  return 1.1f;
}

std::string stat_text(std::string_view utf8) { return utf8_to_cp1252(utf8); }

void stat_error(std::string_view text) { LOG_WRITE(text, LOG_KIND_ERROR()); }
void stat_warning(std::string_view text) { LOG_WRITE(text, LOG_KIND_WARNING()); }

std::string stat_int_text(int64_t n) {
  std::string s;
  put_I(s, n, 0);
  return s;
}

std::string stat_i5(int64_t n) {
  std::string s;
  put_I(s, n, 5);
  return s;
}

// PLOTPOS with slot 2 gets input unit 1212 and output unit 1213. The report unit is left as it is.
void stat_set_units(int32_t base, int32_t slot) {
  g_statistics.input_unit = base + slot;
  g_statistics.output_unit = base + slot + 1;
}

// Appends to out: "Tn" in 15 columns becomes 13 blanks and the two letters.
void stat_put_right(std::string& out, std::string_view s, int w) {
  const size_t width = static_cast<size_t>(w);
  if (s.size() >= width) {
    out.append(s.substr(0, width));
  } else {
    out.append(width - s.size(), ' ');
    out.append(s);
  }
}

std::string stat_not_opened(std::string_view file) {
  return "\"" + std::string(trim_right_blanks(file)) + stat_text(" kann nicht geöffnet werden!");
}

bool stat_open_task_file(int32_t unit, std::string_view file) { return FILE_OPEN_TEXT_ONCE(unit, file, 1) == 1; }

}  // namespace qx
