/*
 * Saves one binary series into another as a job of the task server. Reading a job takes two
 * passes: first the table kSaveAttributes, then SourceMode, whose default depends on the SourceDir
 * just read. A run binds the variables, loads the input whole and then writes it out, replacing
 * the output or merging into it. The two halves meet in save_state(): save_read_input leaves
 * dates, values and their count there for save_write_output, so the write may follow only a
 * successful read. TSAVE_PROCESS frees this work data after each run.
 */
#include "tasks/save/save_job.h"

#include <new>
#include <string>

#include "core/file_units.h"
#include "core/missing_values.h"
#include "core/settings_file.h"
#include "postproc/task_server/job_kit.h"
#include "postproc/task_server/series_input.h"
#include "postproc/task_server/task_variables.h"
#include "tasks/save/save_module.h"
#include "timeseries/bin_file.h"
#include "timeseries/bin_merge.h"
#include "timeseries/period_reader.h"

namespace qx {

namespace {

// The container of the job type, with its texts.
const JobContainerTexts kSaveJobsTexts = {
    "TASK-SAVE",
    "TASK-SAVE {Container} konnte nicht allokiert werden {Ini}!",
    "alle TASK-SAVE Types bereits besetzt {Create}!",
    "",
    "TASK-SAVE {ID} konnte nicht allokiert werden {Ini}!",
    "TASK-SAVE {objptr} konnte nicht allokiert werden {Create}!"};
JobContainer<SaveJob> g_save_jobs{kSaveJobsTexts};

}  // namespace

JobContainer<SaveJob>& save_jobs() { return g_save_jobs; }

namespace {

// The tail of "<section>:Attribut "<key>"" when the key cannot be read.
constexpr std::string_view kSaveNotRead = " kann nicht gelesen werden!";

// Refuses a plain file name, since Input and Output must be bound through variables. For section
// "S1" and key "Input" the log shows: S1:Attribute {Input} must be a variable!
bool save_must_be_variable(SaveJob&, const AttrContext& at) {
  if (at.outcome == AttrOutcome::variable) return true;
  std::string m(trim_right_blanks(at.section));
  m += ":Attribute {";
  m += at.key;
  m += "} must be a variable!";
  series_error(m);
  return false;
}

// Input or Output: a task-variable reference that must be given (at PROCESS
// one without text ends the job); OutputMode
// and SourceDir: a word or a reference, an absent one warned.
// The last arguments say what the page of the job types shows of the row.
constexpr JobAttribute<SaveJob> save_variable_row(std::string_view key, TextOut (*text)(SaveJob&),
                                                  int32_t SaveJob::*variable, std::string_view doc) {
  // An unreadable key and an empty one give the same message, and an empty one fails the job. The
  // unset text belongs to a later moment, when the variable is known but has no value at the run.
  // The function is constexpr so that its rows can stand in the tables checked at compile time.
  return {.key = key,
          .target = {.text = text, .variable = variable},
          .not_read = {attr_head_attribut, kSaveNotRead},
          .not_found = {attr_head_attribut, kSaveNotRead},
          .lookup = AttrLookup::plain,
          .absent = AttrAbsent::fail,
          .check = save_must_be_variable,
          .unset = AttrText(attr_head_input_unset, "\" nicht gesetzt! {TSAVE_PROCESS}"),
          .doc = doc,
          .doc_type = "FILE"};
}
constexpr JobAttribute<SaveJob> save_optional_row(std::string_view key, TextOut (*text)(SaveJob&),
                                                  int32_t SaveJob::*variable, std::string_view absent_value,
                                                  std::string_view not_given, std::string_view doc,
                                                  std::string_view doc_values = {},
                                                  std::string_view doc_default = {}) {
  // Has no check for a variable, so a plain word is accepted as well as a reference. An empty key
  // takes absent_value, and not_given must name that same value in its warning.
  return {.key = key,
          .target = {.text = text, .variable = variable},
          .not_read = {attr_head_attribut, kSaveNotRead},
          .not_found = {attr_head_attribut, not_given},
          .lookup = AttrLookup::plain,
          .absent_value = absent_value,
          .doc = doc,
          .doc_values = doc_values,
          .doc_default = doc_default};
}

constexpr std::string_view kSaveSourceModeDoc =
    "Kept with the job; the run does not use it: the input file stays where it is. A word or a task variable; "
    "empty: MOVE when SourceDir holds a folder, else blank, with a WARNING.";
constexpr std::string_view kSaveSourceModeDefault = "MOVE with a SourceDir, else blank";

// SourceDir has to be in this table, because save_read_rest decides by its text. SourceMode is
// left out for that reason, so binding this table does not fetch it and save_process does so
// itself.
constexpr JobAttribute<SaveJob> kSaveAttributes[] = {
    save_variable_row("Input", [](SaveJob& j) { return TextOut(j.input); }, &SaveJob::input_var,
                      "The binary series of the current input element, read whole (missing values are copied as "
                      "they are). Must be a task variable (`%n`); a plain value or an empty key makes the job fail, "
                      "a blank value when the job runs too."),
    save_variable_row("Output", [](SaveJob& j) { return TextOut(j.output); }, &SaveJob::output_var,
                      "The binary series the input is saved to (created when missing), as OutputMode says. Must "
                      "be a task variable (`%n`), as Input."),
    save_optional_row("OutputMode", [](SaveJob& j) { return TextOut(j.OutputMode); }, &SaveJob::outputmode_var,
                      "APPEND", " ist nicht angegeben. Wird gesetzt auf:APPEND",
                      "How the input is saved (letter case as listed). A word or a task variable; empty: APPEND "
                      "with a WARNING.",
                      "WRITE: the output is rewritten with the input series alone\nAPPEND: the input is merged "
                      "into the output by date: the stored values from the input's first to its last date are "
                      "replaced, those before and after are kept\n<any other>: as APPEND"),
    save_optional_row("SourceDir", [](SaveJob& j) { return TextOut(j.SourceDir); }, &SaveJob::sourcedir_var, "",
                      " ist nicht angegeben.",
                      "A folder kept with the job; it only sets the default of SourceMode, the run does not use "
                      "it. A text or a task variable; empty: blank with a WARNING."),
};
// A row that breaks the rules of the table stops the build instead of showing up when a task is
// read.
static_assert(job_attributes_valid<SaveJob>(kSaveAttributes));

// SourceMode: an absent one moves the file when SourceDir names a folder and
// leaves it otherwise, each with its warning.
constexpr JobAttribute<SaveJob> kSourceModeMove[] = {
    save_optional_row("SourceMode", [](SaveJob& j) { return TextOut(j.SourceMode); }, &SaveJob::sourcemode_var,
                      "MOVE", " ist nicht angegeben. Wird gesetzt auf:MOVE", kSaveSourceModeDoc, {},
                      kSaveSourceModeDefault),
};
// Same key and same fields as kSourceModeMove; only the default and its warning differ. Two tables
// are needed because a constexpr row holds one fixed default and cannot look at the job.
constexpr JobAttribute<SaveJob> kSourceModeKeep[] = {
    save_optional_row("SourceMode", [](SaveJob& j) { return TextOut(j.SourceMode); }, &SaveJob::sourcemode_var, "",
                      " ist nicht angegeben. Datei wird nicht verschoben:", kSaveSourceModeDoc, {},
                      kSaveSourceModeDefault),
};
static_assert(job_attributes_valid<SaveJob>(kSourceModeMove) && job_attributes_valid<SaveJob>(kSourceModeKeep));

// Runs after kSaveAttributes has been read, as it needs SourceDir. With a folder there and an
// empty SourceMode the job gets MOVE; with both empty SourceMode stays blank. The section passed
// in is ignored in favour of the one stored in the job.
bool save_read_rest(SaveJob& job, int32_t unit, std::string_view, std::string_view file) {
  return read_job_attributes<SaveJob>(job.SourceDir.len() > 0 ? kSourceModeMove : kSourceModeKeep, job, unit,
                                      job.section.view(), file);
}

// The file name is cut at its trailing blanks before it is quoted. TASK_READ_SERIES gets this
// function through the texts, so its messages about the file carry this job's mark.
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
  // Fills the shared arrays and gives the number of values, or a negative number on failure.
  const int32_t got = TASK_READ_SERIES(unit, file, SeriesReadOptions{}, texts, s.dates, s.values);
  // On failure value_count keeps its old value, so the caller must not go on to write. A count of
  // 0 is no failure here; whether anything was written is judged in save_write_output.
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
  // The comparison is exact: "write" or a blank merges. As the OutputMode row describes it, stored
  // days 1 to 5 merged with an input of days 2 and 4 leave 1, 2, 4 and 5; the stored day 3 goes
  // because it lies within the input's span.
  const int32_t r = job.OutputMode.view() == "WRITE"
                        ? BIN_WRITESERIES(s.output_unit, file, false, n, s.dates, s.values)
                        : BIN_MERGESERIES(s.output_unit, file, n, s.dates, s.values);
  // Closed before the result is looked at, so that both error returns leave the unit free.
  FILE_CLOSE(s.output_unit);
  if (r < 0) {
    series_error(save_writebin_message("Fehler beim Schreiben der Werte in Datei", file));
    return false;
  }
  // Nothing written counts as a failure too, with a message of its own, so an empty input does not
  // pass for a saved one.
  if (r == 0) {
    series_error(save_writebin_message("Keine Werte geschrieben in Datei", file));
    return false;
  }
  return true;
}

// Stops at the first step that fails; cleaning up the work data is left to TSAVE_PROCESS, so the
// early returns need nothing of their own.
bool save_process(SaveJob& job) {
  SaveModuleState& s = save_state();
  series_progress("SAVE." + std::string(job.section.view()));
  // Object number 3 reads on base + 3 and writes on base + 4, and number 4 reads on base + 4. The
  // units must be closed again before the next job runs.
  s.input_unit = TSAVE_UNIT_BASE + job.object_number;
  s.output_unit = TSAVE_UNIT_BASE + 1 + job.object_number;
  // Puts the variables' current values into the job's texts. The second progress line shows the
  // output name and so has to wait for it. An Input or Output variable without text ends the run
  // here.
  if (!bind_job_attributes<SaveJob>(kSaveAttributes, job)) return false;
  series_progress("SAVE." + std::string(job.section.view()) + "." + std::string(job.output.view()));
  // Source and SourceMode are read after the table.
  if (job.source_var > 0) job.source = TVARIA_GET_STRING(job.source_var);
  // Needed because SourceMode is not in the table bound above. Without a variable number the text
  // from the task file stays.
  if (job.sourcemode_var > 0) job.SourceMode = TVARIA_GET_STRING(job.sourcemode_var);
  if (!save_read_input(job.input.view())) return false;
  if (!save_write_output(job)) return false;
  if (job.SourceMode.view() == "DELET" && job.source.len() > 0) FILE_DELETE(job.source.view());
  return true;
}

}  // namespace

namespace {

std::string save_not_opened(std::string_view file) {
  // The literal is split after \xF6 because the next letter f is a hexadecimal digit: in one piece
  // the escape would take in the following letters.
  return "\"" + std::string(trim_right_blanks(file)) + " kann nicht ge\xF6" "ffnet werden!";
}

constexpr JobDocEntry kSaveOutputs[] = {
    {"Output",
     "A binary series (no .BININFO is written): with WRITE exactly the input's values and dates; with APPEND the "
     "stored series with the span of the input replaced by it. A run without any value to write fails."},
};

// Describes the job type to JobLife, which supplies the functions below. read_rest adds the second
// pass for SourceMode, and more_rows shows both of its variants in the documentation, since they
// are outside kSaveAttributes. The process entry ignores the JobCall: the current element's files
// come through the variables.
constexpr JobKit<SaveJob> kSaveKit = {
    .jobs = save_jobs,
    .terminate = TSAVE_TERMINATE,
    .number = &SaveJob::object_number,
    .id = &SaveJob::id,
    .preamble = {.progress = series_progress, .not_opened = save_not_opened, .error = series_error},
    .read_mark = "{TSAVE_READ}",
    .section = &SaveJob::section,
    .attributes = kSaveAttributes,
    .read_rest = save_read_rest,
    .process = [](int32_t id, const JobCall&) { return TSAVE_PROCESS(id); },
    .doc = JobDoc<SaveJob>{
        .summary = "Saves the binary series of the current input element into an output binary series: it "
                   "rewrites the output with it (OutputMode WRITE) or merges it into the series stored there by "
                   "date (APPEND). Both files are named by task variables, so that one job run over the task's "
                   "inputs saves each input to the output bound for it.",
        .more_rows = {kSourceModeMove, kSourceModeKeep},
        .outputs = kSaveOutputs},
};
using SaveLife = JobLife<SaveJob, kSaveKit>;

}  // namespace

JobTypeOps TSAVE_OPS() { return SaveLife::ops(); }
bool TSAVE_INI(int32_t n) { return SaveLife::INI(n); }
int32_t TSAVE_CREATE() { return SaveLife::CREATE(); }
SaveJob* TSAVE_FIND(int32_t id) { return SaveLife::FIND(id); }
void TSAVE_FREE() { save_jobs().FREE(); }
// The slot is looked up in the same way as an id in TSAVE_FIND.
SaveJob* TSAVE_GETPTR(int32_t slot) { return SaveLife::FIND(slot); }
// Trailing blanks are cut before the text is stored. An id without a job is passed over silently.
void TSAVE_SETSECTION(int32_t id, std::string_view text) {
  if (SaveJob* job = TSAVE_FIND(id)) job->section = Text512(trim_right_blanks(text));
}

bool TSAVE_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  return SaveLife::READ(id, section, unit, file);
}

// The one place where a run's work data is freed, after success and failure alike.
bool TSAVE_PROCESS(int32_t id) {
  SaveJob* job = TSAVE_FIND(id);
  // The null test comes first and short-circuits: an id without a job counts as success and
  // save_process is not called.
  const bool ok = job == nullptr || save_process(*job);
  TSAVE_FREEWORK();
  return ok;
}

}  // namespace qx
