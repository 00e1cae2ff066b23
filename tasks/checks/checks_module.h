// The check task module: the job types CHK_MINMAX and CHK_GRADIENT. It owns
// one container per type, the units that every PROCESS sets from the unit
// base and the job's object number, and the work arrays into which the jobs
// read the series they check. Every PROCESS leaves the arrays released and
// its units closed.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "core/work_vector.h"
#include "postproc/task_server/job_types.h"
#include "tasks/checks/checks_records.h"
#include "tasks/common/task_log.h"

namespace qx {

// Input unit = 5010 + object number, output unit = 5011 + object number,
// the gradient check's source series 5012 + object number.
inline constexpr int32_t TCHK_UNIT_BASE = 5010;

struct ChecksModuleState {
  int32_t input_unit = 0;
  int32_t output_unit = 0;
  int32_t source_unit = 0;
  int32_t value_count = 0;
  WorkVector<double> M_R8ARR;  // DATE_VALUE
  WorkVector<float> M_R4ARR;
  std::vector<double> M_R8ARR2;  // the gradient check's source series
  std::vector<float> M_R4ARR2;
  std::vector<int32_t> M_I4ARR;
};

ChecksModuleState& checks_state();
// The module's state as at process start (checks_reset() also empties the job
// types' containers).
void checks_state_reset();

// The whole series of the file into M_R8ARR / M_R4ARR on the input unit,
// which is closed on every way out. False after the ERROR entry.
bool TCHK_PROCESS_READBIN(std::string_view file);
// The work arrays as the file's new content on the output unit, which is
// closed on every way out. True when at least one record was written.
bool TMINMAX_PROCESS_WRITEBIN(std::string_view file);
// The temporary name's middle of the module's outputs ("%<n>taskchkOut  .tmp$"
// names the file of an Output variable that holds no text).
inline constexpr std::string_view kChecksTemporary = "taskchkOut  ";
// The date as DD.MM.YYYY HH:MM:SS.
std::string tchk_date_text(double date);
// The replacement line: "<what>;  <date>;  <old>;  <new>;  <key>", the values
// in fields of `len` characters with `decimals` decimals, left-adjusted.
std::string tchk_replacement_line(std::string_view what, double date, float old_value, float new_value,
                                  int32_t len, int32_t decimals, std::string_view key);

// Value count 0, the work arrays released.
void TCHK_FREEWORK();
// Closes the module's units, then TCHK_FREEWORK; the containers stay.
void TCHK_TERMINATE();
// "1.0" into the text, 1.0 as the result.
float TCHK_VERSION(std::string& text);

}  // namespace qx
