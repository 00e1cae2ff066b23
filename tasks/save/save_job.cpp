#include "tasks/save/save_job.h"

#include <new>
#include <string>

#include "core/file_units.h"
#include "core/missing_values.h"
#include "core/settings_file.h"
#include "postproc/task_server/series_input.h"
#include "postproc/task_server/task_variables.h"
#include "tasks/save/save_module.h"
#include "timeseries/bin_file.h"
#include "timeseries/bin_merge.h"
#include "timeseries/period_reader.h"

namespace qx {

namespace {

// "<section>:Attribut "<key>"" and the tail.
std::string save_attr_msg(std::string_view section, std::string_view key, std::string_view tail) {
  std::string m(trim_right_blanks(section));
  m += ":Attribut \"";
  m += key;
  m += '"';
  m += tail;
  return m;
}

// One attribute of the section: the status of the look-up (below 0: the file
// cannot be read), the value's length in `len`.
int32_t save_look_up(int32_t unit, std::string_view file, std::string_view section, std::string_view key,
                Text512& value, int32_t& len) {
  int32_t status = 0;
  value = Text512();
  len = INI_GET_STRING(unit, file, section, key, "", TextOut(value), status);
  return status;
}

// Input or Output: a task-variable reference; its number, or 0 after the
// ERROR entry.
int32_t save_read_variable(int32_t unit, std::string_view file, std::string_view section, std::string_view key) {
  Text512 value;
  int32_t len = 0;
  if (save_look_up(unit, file, section, key, value, len) < 0 || len <= 0) {
    series_error(save_attr_msg(section, key, " kann nicht gelesen werden!"));
    return 0;
  }
  const int32_t var = TASK_PARAM_NUMBER(value.view());
  if (var <= 0) {
    std::string m(trim_right_blanks(section));
    m += ":Attribute {";
    m += key;
    m += "} must be a variable!";
    series_error(m);
    return 0;
  }
  return var;
}

// An optional word or reference: false after the ERROR entry of a file that
// cannot be read; `given` false when it is absent or empty.
bool save_read_optional(int32_t unit, std::string_view file, std::string_view section, std::string_view key,
                   Text512& text, int32_t& var, bool& given) {
  Text512 value;
  int32_t len = 0;
  if (save_look_up(unit, file, section, key, value, len) < 0) {
    series_error(save_attr_msg(section, key, " kann nicht gelesen werden!"));
    return false;
  }
  given = len > 0;
  if (!given) return true;
  const int32_t n = TASK_PARAM_NUMBER(value.view());
  if (n > 0) {
    var = n;
  } else {
    text = value;
  }
  return true;
}

std::string save_readbin_message(std::string_view head, std::string_view file) {
  std::string m(head);
  m += " \"";
  m += trim_right_blanks(file);
  m += "\" {TSAVE_PROCESS_READBIN}!";
  return m;
}

std::string save_writebin_message(std::string_view head, std::string_view file) {
  std::string m(head);
  m += " \"";
  m += trim_right_blanks(file);
  m += "{TSAVE_PROCESS_WRITEBIN}!";
  return m;
}

// The input series whole into the work arrays; the input unit closed.
bool save_read_input(std::string_view file) {
  SaveModuleState& s = save_state();
  const int32_t unit = s.input_unit;
  const SeriesReadTexts texts{.error = [](std::string_view t) { series_error(t); },
                              .named = save_readbin_message,
                              .overflow = "Mehr Werte gelesen als allokiert! {TSAVE_PROCESS_READBIN}!"};
  const int32_t got = TASK_READ_SERIES(unit, file, SeriesReadOptions{}, texts, s.dates, s.values);
  if (got < 0) return false;
  s.value_count = got;
  return true;
}

// The work arrays written to the output: rewritten for "WRITE", merged by
// date otherwise; the output unit closed.
bool save_write_output(const SaveJob& job) {
  SaveModuleState& s = save_state();
  const std::string_view file = job.output.view();
  const int32_t n = s.value_count;
  const int32_t r = job.OutputMode.view() == "WRITE"
                        ? BIN_WRITESERIES(s.output_unit, file, false, n, s.dates, s.values)
                        : BIN_MERGESERIES(s.output_unit, file, n, s.dates, s.values);
  FILE_CLOSE(s.output_unit);
  if (r < 0) {
    series_error(save_writebin_message("Fehler beim Schreiben der Werte in Datei", file));
    return false;
  }
  if (r == 0) {
    series_error(save_writebin_message("Keine Werte geschrieben in Datei", file));
    return false;
  }
  return true;
}

bool save_process(SaveJob& job) {
  SaveModuleState& s = save_state();
  series_progress("SAVE." + std::string(job.section.view()));
  s.input_unit = TSAVE_UNIT_BASE + job.object_number;
  s.output_unit = TSAVE_UNIT_BASE + 1 + job.object_number;
  const auto not_set = [](int32_t var) {
    series_error("Input f\xFCr Variable \"%" + series_number(var) + "\" nicht gesetzt! {TSAVE_PROCESS}");
  };
  job.input = TVARIA_GET_STRING(job.input_var);
  if (job.input.len() == 0) {
    not_set(job.input_var);
    return false;
  }
  job.output = TVARIA_GET_STRING(job.output_var);
  if (job.output.len() == 0) {
    not_set(job.output_var);
    return false;
  }
  series_progress("SAVE." + std::string(job.section.view()) + "." + std::string(job.output.view()));
  if (job.source_var > 0) job.source = TVARIA_GET_STRING(job.source_var);
  if (job.outputmode_var > 0) job.OutputMode = TVARIA_GET_STRING(job.outputmode_var);
  if (job.sourcemode_var > 0) job.SourceMode = TVARIA_GET_STRING(job.sourcemode_var);
  if (job.sourcedir_var > 0) job.SourceDir = TVARIA_GET_STRING(job.sourcedir_var);
  if (!save_read_input(job.input.view())) return false;
  if (!save_write_output(job)) return false;
  if (job.SourceMode.view() == "DELET" && job.source.len() > 0) FILE_DELETE(job.source.view());
  return true;
}

}  // namespace

bool TSAVE_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  series_progress("{TSAVE_READ}");
  SaveJob* job = TSAVE_FIND(id);
  if (job == nullptr) return true;
  if (FILE_OPEN_TEXT_ONCE(unit, file, 1) != 1) {
    series_error("\"" + std::string(trim_right_blanks(file)) + " kann nicht ge\xF6" "ffnet werden!");
    return false;
  }
  job->section = Text512(trim_right_blanks(section));
  const std::string_view sec = job->section.view();
  job->input_var = save_read_variable(unit, file, sec, "Input");
  if (job->input_var <= 0) return false;
  job->output_var = save_read_variable(unit, file, sec, "Output");
  if (job->output_var <= 0) return false;
  bool given = false;
  if (!save_read_optional(unit, file, sec, "OutputMode", job->OutputMode, job->outputmode_var, given)) return false;
  if (!given) {
    job->OutputMode = Text512("APPEND");
    series_warning(save_attr_msg(sec, "OutputMode", " ist nicht angegeben. Wird gesetzt auf:APPEND"));
  }
  if (!save_read_optional(unit, file, sec, "SourceDir", job->SourceDir, job->sourcedir_var, given)) return false;
  if (!given) series_warning(save_attr_msg(sec, "SourceDir", " ist nicht angegeben."));
  if (!save_read_optional(unit, file, sec, "SourceMode", job->SourceMode, job->sourcemode_var, given)) return false;
  if (!given) {
    if (job->SourceDir.len() > 0) {
      job->SourceMode = Text512("MOVE");
      series_warning(save_attr_msg(sec, "SourceMode", " ist nicht angegeben. Wird gesetzt auf:MOVE"));
    } else {
      series_warning(save_attr_msg(sec, "SourceMode", " ist nicht angegeben. Datei wird nicht verschoben:"));
    }
  }
  return true;
}

bool TSAVE_PROCESS(int32_t id) {
  SaveJob* job = TSAVE_FIND(id);
  const bool ok = job == nullptr || save_process(*job);
  TSAVE_FREEWORK();
  return ok;
}

}  // namespace qx
