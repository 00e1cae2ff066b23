/*
 * Holds the single work state that the check jobs share, and the steps they have in common: read a
 * series into the arrays, write the arrays out, release them, and format replacement lines for the
 * log. A job first sets the units in the state, then reads, changes the arrays in place and
 * writes. The state is one global without a lock, so jobs must run one after another.
 */
#include "tasks/checks/checks_module.h"

#include <new>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/missing_values.h"
#include "postproc/task_server/series_input.h"
#include "postproc/task_server/task_variables.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_text.h"
#include "timeseries/period_reader.h"

namespace qx {

namespace {
ChecksModuleState g_checks;

std::string chk_file_message(std::string_view head, std::string_view file, std::string_view tag) {
  std::string m(head);
  m += " \"";
  m += trim_right_blanks(file);
  m += "\" ";
  m += tag;
  return m;
}

// The number in a field of w characters with d decimals, left-adjusted.
std::string chk_value_text(float v, int32_t w, int32_t d) {
  std::string s;
  put_F(s, v, w, d);
  // The number stands at the right of its field, so the leading blanks go: 2.5 with w = 15 and d =
  // 3 gives "2.500".
  const size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}
}  // namespace

ChecksModuleState& checks_state() { return g_checks; }
void checks_state_reset() { g_checks = ChecksModuleState{}; }

void TCHK_FREEWORK() {
  g_checks.value_count = 0;
  g_checks.M_R8ARR = {};
  g_checks.M_R4ARR = {};
  g_checks.M_R8ARR2 = {};
  g_checks.M_R4ARR2 = {};
  g_checks.M_I4ARR = {};
}

void TCHK_TERMINATE() {
  // A unit is 0 until a PROCESS sets it, so 0 means there is nothing to close.
  for (const int32_t unit : {g_checks.input_unit, g_checks.output_unit, g_checks.source_unit}) {
    if (unit > 0) FILE_CLOSE(unit);
  }
  TCHK_FREEWORK();
}

float TCHK_VERSION(std::string& text) {
  text = "1.0";
  return 1.0f;
}

bool TCHK_PROCESS_READBIN(std::string_view file) {
  ChecksModuleState& s = g_checks;
  const int32_t unit = s.input_unit;
  const std::string_view name = trim_right_blanks(file);
  const SeriesReadTexts texts{
      .error = [](std::string_view t) { series_error(t); },
      .named = [](std::string_view head, std::string_view f) { return chk_file_message(head, f, "{TCHK_PROCESS_READBIN}!"); },
      .overflow = "Mehr Werte gelesen als allokiert! {TCHK_PROCESS_READBIN}!"};
  const int32_t m = TASK_READ_SERIES(unit, name, SeriesReadOptions{}, texts, s.M_R8ARR, s.M_R4ARR);
  // A negative count is the failure, and value_count then keeps its former value; a count of 0
  // passes as read.
  if (m < 0) return false;
  s.value_count = m;
  return true;
}

bool TMINMAX_PROCESS_WRITEBIN(std::string_view file) {
  ChecksModuleState& s = g_checks;
  const std::string_view name = trim_right_blanks(file);
  const int32_t r = BIN_WRITESERIES(s.output_unit, name, false, s.value_count, s.M_R8ARR, s.M_R4ARR);
  if (s.output_unit > 0) FILE_CLOSE(s.output_unit);
  // Above 0 is success; 0 (nothing written) and below 0 (an error) both fail, with different
  // texts. The unit is closed before this test, so a failure does not leave it open.
  if (r > 0) return true;
  series_error(chk_file_message(r == 0 ? "Keine Werte geschrieben in Datei" : "Fehler beim Schreiben der Werte in Datei",
                                name, "{TMINMAX_PROCESS_WRITEBIN}!"));
  return false;
}

std::string tchk_date_text(double date) {
  // Two steps: the date becomes the 17-character internal text, which is then rearranged into the
  // 19-character German form.
  FixedText<17> intern;
  DATE_R82TEXT(date, MutableText(intern));
  FixedText<19> german;
  DATE_INTERN2GER(intern.full(), MutableText(german));
  return std::string(german.full());
}

std::string tchk_replacement_line(std::string_view what, double date, float old_value, float new_value,
                                  int32_t len, int32_t decimals, std::string_view key) {
  const std::string sep = std::string(LOG_SEMICOLON()) + "  ";
  std::string line(trim_right_blanks(what));
  line += sep;
  line += tchk_date_text(date);
  line += sep;
  line += chk_value_text(old_value, len, decimals);
  line += sep;
  line += chk_value_text(new_value, len, decimals);
  line += sep;
  line += trim_right_blanks(key);
  return line;
}

}  // namespace qx
