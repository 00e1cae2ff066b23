/*
 * Prepares and writes the descriptive part of result files: the run's texts and the lines that
 * describe their columns. The run's texts are gathered once from the system record, the run
 * settings and the optional run information, and then handed to the description writer. Column
 * lines take their wording from a cache of state descriptions that the caller keeps from line to
 * line.
 */
#include "app/result_description.h"

#include <cmath>
#include <string>

#include "timeseries/result_files.h"
#include "app/run_info.h"
#include "app/run_state.h"
#include "app/system_record.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/system_states.h"
#include "core/text_util.h"
#include "core/unit_table.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_text.h"

namespace qx {

ResultRunTexts result_run_texts(const SYSCONT& sys) {
  const RunSettings& st = system_state().settings;
  ResultRunTexts t;
  t.run_stamp = sys.RUNSTAMP.full();
  t.sim_start = sys.SIMBEGINN.full();
  t.sim_end = sys.SIMENDE.full();
  t.zre_start = st.window_start.full();
  t.zre_end = st.window_end.full();
  t.step_minutes = sys.DTMIN;
  // Monthly steps: the description gives the length of the first step, as
  // the time loop takes it, so that its step count is that of the months.
  if (sys.MONTHSTEP) {
    // Date values count in hours, hence the factor 60 below. A start on 1 January gives 31 days,
    // 744 hours and so 44640 minutes. If either date is invalid, the step length of the record
    // stays.
    const DATE_VALUE start = DATE_TEXT2R8(sys.SIMBEGINN.view());
    int32_t weekday = 0;
    const DATE_VALUE next = DATE_ADD(start, 1, "m", weekday);
    if (start != DATE_ERROR_VALUE && next != DATE_ERROR_VALUE)
      t.step_minutes = static_cast<int32_t>(std::llround((next - start) * 60.0));
  }
  t.per_record = st.result_each_time_step;
  t.decimals = st.decimals;
  t.binary = sys.OUT_BIN;
  t.semicolon = sys.OUT_CSV;
  // Without a run information record the IDs, title, comments and names keep their initial values.
  if (const SYSINFO* info = sysinfo_record()) {
    t.sysvar_id = info->SysVarId;
    t.sim_id = info->SimId;
    t.title = info->caption.view();
    t.comment1 = info->text1.view();
    t.comment2 = info->text2.view();
    t.system_name = info->SystemName.view();
    t.variant_name = info->SysVarName.view();
  }
  return t;
}

bool result_write_info(int32_t unit, std::string_view ending, const ResultRunTexts& t, int32_t n,
                       std::string_view theme_key, std::string_view theme_text, int32_t value_type) {
  // A unit still connected from earlier use is closed first, so that the description starts on a
  // free unit.
  if (unit_is_connected(unit)) FILE_CLOSE(unit);
  if (RESULT_WRITEINFO(unit, ending, t.run_stamp, t.sim_start, t.sim_end, t.zre_start, t.zre_end,
                       t.step_minutes, n, t.sysvar_id, t.sim_id, t.title, t.comment1, t.comment2,
                       t.system_name, t.variant_name, theme_key, theme_text, value_type, t.binary))
    return true;
  // A failure is reported both as a message and in the log, so the caller only has to act on the
  // false result.
  MSG_ERROR(MSG_FILE_NOT_OPENED, ending, "", 0);
  LOG_WRITE("Result description cannot be written: " + result_file_name(ending), LOG_KIND_ERROR());
  return false;
}

// Looks a code up once and keeps the outcome, even an empty one. The returned view points into the
// stored entry, so it must not outlive this object. The key is the code exactly as passed: the
// same code with trailing blanks gets an entry of its own.
std::string_view StateDescriptions::of(std::string_view state_code) {
  auto it = known_.find(std::string(state_code));
  if (it == known_.end()) {
    FixedText<40> desc;
    SYSZUST_DESCRIPTION(state_code, desc);
    it = known_.emplace(std::string(state_code), desc).first;
  }
  return it->second.view();
}

bool result_write_column_line(int32_t unit, std::string_view head, std::string_view state_code,
                              std::string_view element_name, std::string_view unit_text, int32_t number,
                              StateDescriptions& known) {
  std::string line(trim_right_blanks(head));
  line.push_back(';');
  const std::string_view desc = known.of(state_code);
  // A state without a description is shown by its code, so the field is not left blank: head "Q",
  // code "QZU" and element "T001" start the line as "Q;QZU;T001;".
  line.append(desc.empty() ? trim_right_blanks(state_code) : desc);
  line.push_back(';');
  line.append(trim_right_blanks(element_name));
  line.push_back(';');
  ResultText15 u;
  STR_COPY_NONBLANK(unit_text, u);
  line.append(u.view());
  return RESULT_WRITELINE(unit, line, ";", number);
}

}  // namespace qx
