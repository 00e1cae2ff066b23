#include "tasks/merge/merge_job.h"

#include <string>

#include "core/console.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/missing_values.h"
#include "postproc/task_server/series_input.h"
#include "postproc/task_server/task_inputs.h"
#include "postproc/task_server/task_variables.h"
#include "tasks/merge/matrix_reader.h"
#include "tasks/merge/merge_bin_writer.h"
#include "tasks/merge/merge_module.h"
#include "tasks/merge/merge_text_writer.h"
#include "timeseries/bin_file.h"
#include "timeseries/period_reader.h"

namespace qx {

namespace {

constexpr int32_t kUnitBase = 22011;

std::string not_set(int32_t var) {
  return "Input for variable \"%" + merge_int(var) + "\" not set! {TMERG_PROCESS}";
}

// The job's Output from its variable; for "TXT" the file opened for writing.
bool resolve_output(MergeJob& job) {
  MergeModuleState& s = merge_state();
  job.Output = TVARIA_GET_STRING(job.output_var).view();
  if (job.Output.len() == 0) {
    merge_error(not_set(job.output_var));
    return false;
  }
  if (job.OutputFormat.view() == "TXT") {
    FILE_CLOSE(s.output_unit);
    if (FILE_OPEN_TEXT(s.output_unit, job.Output.view(), 3) != 1) {
      merge_error("Unable to open file \"" + job.Output.str() + "!");
      return false;
    }
  }
  return true;
}

void resolve_attributes(MergeJob& job) {
  if (job.key_var > 0) job.Key = TVARIA_GET_STRING(job.key_var).view();
  if (job.lenout_var > 0) job.LenOut = TVARIA_GET_STRING(job.lenout_var).view();
  if (job.decimalout_var > 0) job.DecimalOut = TVARIA_GET_STRING(job.decimalout_var).view();
  if (job.delimiter_var > 0) job.Delimiter = TVARIA_GET_STRING(job.delimiter_var).full();
  if (job.row_var > 0) job.Row = TVARIA_GET_INT(job.row_var);
  if (job.col_var > 0) job.Col = TVARIA_GET_INT(job.col_var);
  if (job.inputformat_var > 0) job.InputFormat = TVARIA_GET_STRING(job.inputformat_var).view();
  if (job.outputformat_var > 0) job.OutputFormat = TVARIA_GET_STRING(job.outputformat_var).view();
}

// The checks of the first element: delimiter, input format, and the
// attributes the writers cannot work with.
bool check_first(MergeJob& job, int32_t count) {
  const std::string sec(job.section.view());
  const std::string_view d = job.Delimiter.view();
  if (d == "TAB" || job.Delimiter.full().substr(0, 1) == "\t") {
    job.Delimiter = "\t";
  } else if (d != ",") {
    job.Delimiter = ",";
    merge_warning(sec + ":Attribute Delimiter not valid. Is set to: , !");
  }
  const std::string_view f = job.InputFormat.view();
  if (f != "TXT" && f != "BIN") {
    job.InputFormat = "TXT";
    merge_warning(sec + ":Attribute InputFormat not valid. Is set to: TXT !");
  }
  if (job.Row < 0) {
    merge_error(sec + ":Attribute Row not valid! {TMERG_PROCESS}");
    return false;
  }
  if (job.Col < 0) {
    merge_error(sec + ":Attribute Col not valid! {TMERG_PROCESS}");
    return false;
  }
  const std::string_view o = job.OutputFormat.view();
  if (o == "TXT") {
    int w = 0, p = 0;
    if (!merge_formats(job, w, p)) return false;
  }
  if (o == "BIN" && count > 1) {
    merge_error(sec + ":OutputFormat BIN merges one input per run! {TMERG_PROCESS}");
    return false;
  }
  return true;
}

// The whole binary series of input k (number i, first of the run: first).
bool read_bin(MergeJob& job, int32_t i, int32_t k, int32_t first, int32_t last) {
  MergeModuleState& s = merge_state();
  if (s.M_I4ALLOC[k - 1] == -1) return true;
  const std::string& file = s.M_CALLOC[k - 1];
  const std::string tail = "\" {TMERG_PROCESS_READBIN}!";
  int32_t first_rec = 0, last_rec = 0;
  const int32_t n = BIN_OPEN(s.M_I4ALLOC[k - 1], file, DateParts{}, DateParts{}, first_rec, last_rec);
  s.value_count = n;
  if (n < 0) {
    merge_error("Error while reading Orvel Binary file \"" + file + tail);
    return false;
  }
  if (n == 0) {
    merge_error("No values read from Orvel Binary file \"" + file + tail);
    return false;
  }
  const int32_t bad = TASK_CHECK_SERIES_DATES(s.M_I4ALLOC[k - 1], file, first_rec, last_rec, merge_error);
  if (bad != 0) {
    if (bad < 0) merge_error("Error while reading Orvel Binary file \"" + file + tail);
    return false;
  }
  if (i == first) {
    s.capacity = n;
    s.M_R8ALLOC.assign(static_cast<size_t>(n), 0.0);
    s.M_R4ALLOC.assign(static_cast<size_t>(n), MISSING_VALUE);
    s.M_CDATE.assign(static_cast<size_t>(n), std::string());
    s.M_R4ERGXY2D.allocate(n, last - first + 1, MISSING_VALUE);
  }
  if (n > s.capacity) {
    merge_error("More values found than allocated! {TMERG_PROCESS_READBIN}!");
    return false;
  }
  int32_t gaps = 0;
  const int32_t got = BIN_READRANGE(s.M_I4ALLOC[k - 1], file, first_rec, last_rec, 1, 0, MISSING_VALUE_WIDE,
                                    MISSING_VALUE, gaps, s.capacity, s.M_R8ALLOC, s.M_R4ALLOC);
  if (got < 0) {
    merge_error("Error while reading Orvel Binary file \"" + file + tail);
    return false;
  }
  s.value_count = got;
  // What the input does not fill holds the missing value, not an earlier input's.
  for (size_t j = static_cast<size_t>(got); j < s.M_R4ALLOC.size(); ++j) s.M_R4ALLOC[j] = MISSING_VALUE;
  if (k == 1) job.CountRow = got;
  return true;
}

bool run(MergeJob& job, int32_t mode, int32_t count, int32_t first, int32_t last) {
  MergeModuleState& s = merge_state();
  s.output_unit = job.slot + kUnitBase;
  s.other_unit = job.slot + kUnitBase - 1;
  TVARIA_SET_INPUT(first);
  const size_t n = static_cast<size_t>(count > 0 ? count : 0);
  s.M_I4ALLOC.assign(n, 0);
  s.M_CALLOC.assign(n, std::string());
  s.alloc_made = true;
  s.M_LMATRIXINIT = false;
  const std::string sec(job.section.view());
  for (int32_t i = first, k = 1; i <= last; ++i, ++k) {
    CONSOLE_PROGRESS("Open file", i, count, 20, 0, false, false);
    TVARIA_SET_INPUT(i);
    resolve_attributes(job);
    if (i == first) {
      if (!check_first(job, mode == 1 ? count : 1)) return false;
      if (job.InputFormat.view() == "BIN") s.M_CHEADCOL.assign(n, std::string());
    }
    if (mode == 0 || i == first) {
      if (!resolve_output(job)) return false;
    }
    const Text512 file = TVARIA_GET_STRING(job.input_var);
    if (file.len() == 0) {
      merge_error(not_set(job.input_var));
      return false;
    }
    if (static_cast<size_t>(k) > n) break;
    s.M_I4ALLOC[k - 1] = s.output_unit + i;
    s.M_CALLOC[k - 1] = file.str();
    if (job.InputFormat.view() == "TXT") {
      if (FILE_OPEN_TEXT(s.M_I4ALLOC[k - 1], file.view(), 1) != 1) {
        s.M_I4ALLOC[k - 1] = -1;
        merge_warning("Unable to open file \"" + file.str() + "\"!");
      }
    } else {
      if (i == 1) {
        job.CountCol = count;
        job.ColHeaderType = "STRING";
      }
      if (static_cast<size_t>(k) <= s.M_CHEADCOL.size()) s.M_CHEADCOL[k - 1] = job.Key.view().substr(0, 25);
    }
  }
  const std::string_view out = job.OutputFormat.view();
  const bool txt_in = job.InputFormat.view() == "TXT";
  for (int32_t i = first, k = 1; i <= last && static_cast<size_t>(k) <= n; ++i, ++k) {
    CONSOLE_PROGRESS("Process Values", i, count, 20, 0, false, false);
    if (txt_in) {
      if (!TMERG_PROCESS_READHEADER(job, i, k) || !TMERG_PROCESS_READMATRIX(job, i, k)) return false;
    } else if (!read_bin(job, i, k, first, last)) {
      return false;
    }
    // The header block follows the first input, so it describes what was read.
    if (k == 1 && out == "TXT" && !TMERG_PROCESS_WRITEHEADER(job, count, s.output_unit, false)) return false;
    if (out == "TXT") {
      if (!TMERG_PROCESS_WRITEINPUT(job, i, k, s.output_unit, first, last)) return false;
    } else if (out == "BIN") {
      if (!TMERG_PROCESS_WRITEBIN(job, k)) return false;
    }
  }
  return true;
}

}  // namespace

bool TMERG_PROCESS(int32_t id, int32_t mode, int32_t count, int32_t first, int32_t last) {
  MergeModuleState& s = merge_state();
  MergeJob* job = TMERG_FIND(id);
  bool result = false;
  if (job != nullptr) {
    LOG_WRITE(merge_join(LOG_SEPARATOR(), "MERGE;" + std::string(job->section.view())), LOG_KIND_PROGRESS());
    result = run(*job, mode, count, first, last);
  }
  for (int32_t u : s.M_I4ALLOC)
    if (u > 0) FILE_CLOSE(u);
  if (s.output_unit > 0) FILE_CLOSE(s.output_unit);
  return result;
}

}  // namespace qx
