#include "tasks/yearbook/yearbook_module.h"

#include <algorithm>

#include "core/cp1252.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/settings_file.h"
#include "postproc/task_server/task_messages.h"
#include "postproc/task_server/task_variables.h"
#include "tasks/yearbook/etpcalc_job.h"
#include "tasks/yearbook/hyojahrbuch_job.h"
#include "tasks/yearbook/hypolimgrz_job.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_text.h"
#include "timeseries/date_value.h"

namespace qx {

namespace {

constexpr JobContainerTexts kHyobuchTexts = {"TASK-HYOBUCH", "TASK-HYOBUCH {Container} konnte nicht allokiert werden {Ini}!",
                                             "alle TASK-HYOBUCH Types bereits besetzt {Create}!", ""};
constexpr JobContainerTexts kHypogrzTexts = {"TASK-HYPOGRZ", "TASK-HYPOGRZ {Container} konnte nicht allokiert werden {Ini}!",
                                             "alle TASK-HYPOGRZ Types bereits besetzt {Create}!", ""};
constexpr JobContainerTexts kEtpcalcTexts = {"TASK-ETPCALC", "TASK-ETPCALC {Container} konnte nicht allokiert werden {Ini}!",
                                             "alle TASK-ETPCALC Types bereits besetzt {Create}!", ""};

struct YearbookModuleState {
  HyoContainer<THYOBUCH> THYOBUCH_C{kHyobuchTexts, "TASK-HYOBUCH {ID} konnte nicht allokiert werden {Ini}!",
                                    "TASK-HYOBUCH> {objptr} konnte nicht allokiert werden {Create}!"};
  HyoContainer<THYPOGRZ> THYPOGRZ_C{kHypogrzTexts, "TASK-HYPOGRZ {ID} konnte nicht allokiert werden {Ini}!",
                                    "TASK-HYPOGRZ {objptr} konnte nicht allokiert werden {Create}!"};
  HyoContainer<TETPCALC> TETPCALC_C{kEtpcalcTexts, "TASK-ETPCALC {ID} konnte nicht allokiert werden {Ini}!",
                                    "TASK-ETPCALC {objptr} konnte nicht allokiert werden {Create}!"};
  HyoWork work;
  int32_t input_unit = 0;
  int32_t output_unit = 0;
  int32_t report_unit = 0;
};

YearbookModuleState g_yearbook;

}  // namespace

HyoContainer<THYOBUCH>& thyobuch_container() { return g_yearbook.THYOBUCH_C; }
HyoContainer<THYPOGRZ>& thypogrz_container() { return g_yearbook.THYPOGRZ_C; }
HyoContainer<TETPCALC>& tetpcalc_container() { return g_yearbook.TETPCALC_C; }
HyoWork& hyo_work() { return g_yearbook.work; }
int32_t& hyo_input_unit() { return g_yearbook.input_unit; }
int32_t& hyo_output_unit() { return g_yearbook.output_unit; }
int32_t& hyo_report_unit() { return g_yearbook.report_unit; }

void yearbook_reset() {
  YearbookModuleState& s = g_yearbook;
  hyo_delete(s.THYOBUCH_C);
  hyo_delete(s.THYPOGRZ_C);
  hyo_delete(s.TETPCALC_C);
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

std::string hyo_work_file(int32_t variable) { return "%" + hyo_int_text(variable) + "taskhyoOut" + ".tmp$"; }

std::string_view THYO_VERSION() { return "1.0"; }

void THYO_FREE_ARRAYS() { g_yearbook.work = HyoWork{}; }

void THYO_TERMINATE() {
  YearbookModuleState& s = g_yearbook;
  if (s.input_unit > 0) FILE_CLOSE(s.input_unit);
  if (s.output_unit > 0) FILE_CLOSE(s.output_unit);
  if (s.report_unit > 0) FILE_CLOSE(s.report_unit);
  THYO_FREE_ARRAYS();
  hyo_delete(s.THYOBUCH_C);
  hyo_delete(s.THYPOGRZ_C);
  hyo_delete(s.TETPCALC_C);
}

bool THYO_PROCESS_WRITEBIN(std::string_view file) {
  YearbookModuleState& s = g_yearbook;
  const std::string name(trim_right_blanks(file));
  FILE_DELETE(name);
  const HyoWork& w = s.work;
  const int32_t n = std::clamp<int32_t>(w.value_count, 0,
                                        static_cast<int32_t>(std::min(w.M_R8ARR.size(), w.M_R4ARR.size())));
  const int32_t r = n > 0 ? BIN_WRITESERIES(s.output_unit, name, false, n, w.M_R8ARR, w.M_R4ARR) : 0;
  if (r < 0) {
    hyo_error("Fehler beim Schreiben der Werte in Datei \"" + name + "{THYO_PROCESS_WRITEBIN}!");
  } else if (r == 0) {
    hyo_error("Keine Werte geschrieben in Datei \"" + name + "{THYO_PROCESS_WRITEBIN}!");
  }
  FILE_CLOSE(s.output_unit);
  return r > 0;
}

void register_yearbook_jobs(JobTypeTable& table) {
  table.at("HYOJAHRBUCH") = THYOBUCH_OPS();
  table.at("HYO_HYPOLIMGRZ") = THYPOGRZ_OPS();
  table.at("HYO_ETPCALC") = TETPCALC_OPS();
}

}  // namespace qx
