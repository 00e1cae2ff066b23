/*
 * Holds the single state that the yearbook jobs share: work arrays and three unit numbers, handed
 * out by reference so that a job sets them before it reads or writes. A job fills the result
 * arrays and value_count, then THYO_PROCESS_WRITEBIN turns them into a series file. Since there is
 * one state, a second job must not start before the first has finished with it.
 */
#include "tasks/yearbook/yearbook_module.h"

#include <algorithm>

#include "core/cp1252.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/settings_file.h"
#include "postproc/task_server/task_messages.h"
#include "postproc/task_server/task_variables.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_text.h"
#include "timeseries/date_value.h"

namespace qx {

namespace {

struct YearbookModuleState {
  HyoWork work;
  int32_t input_unit = 0;
  int32_t output_unit = 0;
  int32_t report_unit = 0;
};

YearbookModuleState g_yearbook;

}  // namespace

HyoWork& hyo_work() { return g_yearbook.work; }
int32_t& hyo_input_unit() { return g_yearbook.input_unit; }
int32_t& hyo_output_unit() { return g_yearbook.output_unit; }
int32_t& hyo_report_unit() { return g_yearbook.report_unit; }

void yearbook_state_reset() {
  YearbookModuleState& s = g_yearbook;
  s.work = HyoWork{};
  s.input_unit = 0;
  s.output_unit = 0;
  s.report_unit = 0;
}

void hyo_error(std::string_view text) { LOG_WRITE(text, LOG_KIND_ERROR()); }
void hyo_warning(std::string_view text) { LOG_WRITE(text, LOG_KIND_WARNING()); }
std::string hyo_text(std::string_view utf8) { return utf8_to_cp1252(utf8); }

std::string hyo_int_text(int64_t n) {
  std::string s;
  put_I(s, n, 0);
  return s;
}

std::string hyo_attr_msg(std::string_view section, std::string_view key, std::string_view tail) {
  return task_msg({section, ":Attribut \"", key, "\"", tail});
}

// The third parameter is ignored; it gives the function the same shape as hyo_attr_msg.
std::string hyo_attr_head(std::string_view section, std::string_view key, std::string_view) {
  return hyo_attr_msg(section, key, "");
}

void hyo_progress(std::string_view mark) {
  LOG_WRITE(std::string(trim_right_blanks(LOG_SEPARATOR())) + std::string(mark));
}

std::string hyo_not_opened(std::string_view file) {
  return "\"" + std::string(trim_right_blanks(file)) + hyo_text(" kann nicht geöffnet werden!");
}

bool hyo_check_date(FixedText<16>& date) {
  std::string text(date.view());
  // A day without a time of day is its beginning.
  if (text.size() == 10) text += " 00:00";
  DateText17 intern;
  DATE_GER2INTERN(text, MutableText(intern));
  // The converter gives its error date, 01.01.0001, for what is no date.
  if (DATE_CHECK(MutableText(intern)) && DATE_TEXT2R8(intern.full()) != DATE_ERROR_VALUE) {
    date = FixedText<16>(text);
    return true;
  }
  date = FixedText<16>{};
  return false;
}


std::string_view THYO_VERSION() { return "1.0"; }

void THYO_FREE_ARRAYS() { g_yearbook.work = HyoWork{}; }

// A unit number of 0 means that no unit was set, so it is not closed. The numbers themselves stay
// as they are.
void THYO_RELEASE() {
  YearbookModuleState& s = g_yearbook;
  if (s.input_unit > 0) FILE_CLOSE(s.input_unit);
  if (s.output_unit > 0) FILE_CLOSE(s.output_unit);
  if (s.report_unit > 0) FILE_CLOSE(s.report_unit);
  THYO_FREE_ARRAYS();
}

bool THYO_PROCESS_WRITEBIN(std::string_view file) {
  YearbookModuleState& s = g_yearbook;
  const std::string name(trim_right_blanks(file));
  // Deleted before the count is known, so a run without values leaves no earlier result behind.
  FILE_DELETE(name);
  const HyoWork& w = s.work;
  // Limits the count to the shorter array: with 10 dates, 8 values and value_count 12, n is 8. A
  // negative count becomes 0.
  const int32_t n = std::clamp<int32_t>(w.value_count, 0,
                                        static_cast<int32_t>(std::min(w.M_R8ARR.size(), w.M_R4ARR.size())));
  // With nothing to write the writer is not called and r is 0, which gives the "Keine Werte"
  // message.
  const int32_t r = n > 0 ? BIN_WRITESERIES(s.output_unit, name, false, n, w.M_R8ARR, w.M_R4ARR) : 0;
  if (r < 0) {
    hyo_error("Fehler beim Schreiben der Werte in Datei \"" + name + "{THYO_PROCESS_WRITEBIN}!");
  } else if (r == 0) {
    hyo_error("Keine Werte geschrieben in Datei \"" + name + "{THYO_PROCESS_WRITEBIN}!");
  }
  FILE_CLOSE(s.output_unit);
  return r > 0;
}

}  // namespace qx
