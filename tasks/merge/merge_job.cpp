/*
 * Defines the MERGE job type: its attribute table, its entry points built on the shared job kit,
 * and the run that gathers the inputs. A run goes through the inputs twice. The first pass binds
 * the attributes to each input, checks them at the first one and opens the files; the second reads
 * an input and writes its part before the next is read, because the inputs share one set of
 * arrays. All of this lives in the single merge_state(), so two runs must not overlap. Failures
 * return false at once, and TMERG_PROCESS closes the units afterwards.
 */
#include "tasks/merge/merge_job.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/missing_values.h"
#include "core/work_vector.h"
#include "postproc/task_server/job_attributes.h"
#include "postproc/task_server/job_kit.h"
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

// The container of the job type, with its texts.
const JobContainerTexts kMergeJobsTexts = {
    "TASK-MERG",
    "TASK-MERG {Container} konnte nicht allokiert werden {Ini}!",
    "alle TASK-MERG Types bereits besetzt {Create}!",
    ""};
// Must stay below its texts: objects of one file are initialised in the order in which they are
// declared.
JobContainer<MergeJob> g_merge_jobs{kMergeJobsTexts};

}  // namespace

JobContainer<MergeJob>& merge_jobs() { return g_merge_jobs; }

namespace {

// Slot n writes to unit 22011 + n, keeps the unit below as the other one, and gives input i the
// output unit plus i. For slot 1 the output is 22012 and input 3 is 22015. The ranges of
// neighbouring slots overlap, so a run's units have to be closed before another job starts.
constexpr int32_t kUnitBase = 22011;

// "<section>:<tail>", the head of the job's own messages.
constexpr AttrText merge_text(std::string_view tail) {
  return AttrText([](std::string_view s, std::string_view, std::string_view) {
    return std::string(trim_right_blanks(s)) + ":";
  }, tail);
}

// Input and Output are references (an empty one is unreadable).
bool merge_reference(MergeJob&, const AttrContext& at) {
  // A plain value is the wrong case here, because only a variable can give another file for each
  // input. The remaining outcomes pass, since a missing key is already a failure through the row's
  // absent setting.
  if (at.outcome != AttrOutcome::value) return true;
  merge_error(std::string(trim_right_blanks(at.section)) + ":Attribut \"" + std::string(at.key) +
              "\" muss eine Variable (%n) sein!");
  return false;
}

// A delimiter other than "," or "TAB" is ",".
bool merge_delimiter(MergeJob& job, const AttrContext& at) {
  // When the attribute is a variable, its text is not known yet while the section is read.
  // check_first therefore tests the delimiter again during the run.
  if (at.outcome == AttrOutcome::value && job.Delimiter.view() != "," && job.Delimiter.view() != "TAB")
    job.Delimiter = ",";
  return true;
}

// A row of the job's section, looked up plainly; an unreadable key ends READ.
constexpr JobAttribute<MergeJob> merge_row(JobAttribute<MergeJob> row) {
  // Fills in what the rows have in common. The general text for an unreadable key is set only
  // where a row brings none of its own, as InputFormat and OutputFormat do.
  row.lookup = row.kind == AttrKind::INT ? AttrLookup::plain_fixed : AttrLookup::plain;
  if (!row.not_read.given()) row.not_read = AttrText(attr_head_attribut, " kann nicht gelesen werden!");
  return row;
}

// The order of the rows matters: resolve_attributes picks them by position, counted from 0, with
// Key at 2, Row at 3, LenOut at 5 and InputFormat at 8. Whoever inserts or moves a row must adjust
// the positions there too.
constexpr JobAttribute<MergeJob> kMergeAttributes[] = {
    merge_row({.key = "Input",
               .kind = AttrKind::STRING,
               .target = {.text = [](MergeJob& j) { return TextOut(j.Input); }, .variable = &MergeJob::input_var},
               .not_found = AttrText(attr_head_attribut, " kann nicht gelesen werden!"),
               .absent = AttrAbsent::fail,
               .check = merge_reference,
     .doc = "The task variable whose value, bound for each input element, is that element's input file: a Matrix result file (InputFormat TXT) or a binary series (BIN). Must be a task variable (`%n`); a plain value or an empty key makes the job fail, a blank value when the job runs too. A TXT input that does not open is a WARNING and, in a TXT result, a line of its number, `ERROR` and `no file found!`.",
     .doc_type = "FILE"}),
    merge_row({.key = "Output",
               .kind = AttrKind::STRING,
               .target = {.text = [](MergeJob& j) { return TextOut(j.Output); }, .variable = &MergeJob::output_var},
               .not_found = AttrText(attr_head_attribut, " kann nicht gelesen werden!"),
               .absent = AttrAbsent::fail,
               .check = merge_reference,
               .output = true,
     .doc = "The result: one Matrix result file (OutputFormat TXT) or binary series (BIN; see the files below). Must be a task variable (`%n`); a plain value or an empty key makes the job fail, a blank value when the job runs too.",
     .doc_type = "FILE"}),
    merge_row({.key = "Key",
               .kind = AttrKind::STRING,
               .target = {.text = [](MergeJob& j) { return TextOut(j.Key); }, .variable = &MergeJob::key_var},
               .not_found = AttrText(attr_head_attribut, " ist nicht angegeben. Wird auf \"???\" gesetzt!"),
               .absent_value = "???",
     .doc = "The Key of the result's header; with binary-series inputs also the heading of each input's column (its first 25 characters, as bound for that input). Empty: ??? with a WARNING."}),
    merge_row({.key = "Row",
               .kind = AttrKind::INT,
               .target = {.int4 = &MergeJob::Row, .variable = &MergeJob::row_var},
               .not_found = AttrText(attr_head_attribut, " ist nicht angegeben. Wird auf \"0\" gesetzt!"),
               .absent_value = "0",
     .doc = "The row of each input matrix to take (with binary-series inputs: the time step); with Col it chooses the layout of the result (see the files below). Empty: 0 with a WARNING.",
     .doc_values = "0: every row\n<n>: row n"}),
    merge_row({.key = "Col",
               .kind = AttrKind::INT,
               .target = {.int4 = &MergeJob::Col, .variable = &MergeJob::col_var},
               .not_found = AttrText(attr_head_attribut, " ist nicht angegeben. Wird auf \"0\" gesetzt!"),
               .absent_value = "0",
     .doc = "The column of each input matrix to take (with binary-series inputs and Row 0: only the input numbered n, its whole series). Empty: 0 with a WARNING.",
     .doc_values = "0: every column\n<n>: column n"}),
    merge_row({.key = "LenOut",
               .kind = AttrKind::STRING,
               .target = {.text = [](MergeJob& j) { return TextOut(j.LenOut); }, .variable = &MergeJob::lenout_var},
               .not_found = AttrText(attr_head_attribut, " ist nicht angegeben. Wird auf \"10\" gesetzt!"),
               .absent_value = "10",
     .doc = "The width of every number written to a TXT result, in characters (a number that does not fit is written as asterisks). Empty: 10 with a WARNING.",
     .doc_type = "INT"}),
    merge_row({.key = "DecimalOut",
               .kind = AttrKind::STRING,
               .target = {.text = [](MergeJob& j) { return TextOut(j.DecimalOut); },
                          .variable = &MergeJob::decimalout_var},
               .not_found = AttrText(attr_head_attribut, " ist nicht angegeben. Wird auf \"2\" gesetzt!"),
               .absent_value = "2",
     .doc = "The number of decimals of the real numbers written to a TXT result. Empty: 2 with a WARNING.",
     .doc_type = "INT"}),
    merge_row({.key = "Delimiter",
               .kind = AttrKind::STRING,
               .target = {.text = [](MergeJob& j) { return TextOut(j.Delimiter); },
                          .variable = &MergeJob::delimiter_var},
               .not_found = merge_text("Attribut Delimiter ist nicht angegeben. Wird auf , gesetzt!"),
               .absent_value = ",",
               .check = merge_delimiter,
     .doc = "The field separator of a TXT result. Empty: `,` with a WARNING.",
     .doc_values = ",: a comma\nTAB: a tab\n<any other>: a comma"}),
    merge_row({.key = "InputFormat",
               .kind = AttrKind::STRING,
               .target = {.text = [](MergeJob& j) { return TextOut(j.InputFormat); },
                          .variable = &MergeJob::inputformat_var},
               .not_read = merge_text("Attribut InputFormat kann nicht gelesen werden!"),
               .not_found = merge_text("Attribut InputFormat ist nicht angegeben. Wird auf TXT gesetzt!"),
               .absent_value = "TXT",
     .doc = "What the input files are; checked, letter case included, when the job runs. Empty: TXT with a WARNING.",
     .doc_values = "TXT: Matrix result files of the task server\nBIN: binary series\n<any other>: TXT, with a WARNING"}),
    merge_row({.key = "OutputFormat",
               .kind = AttrKind::STRING,
               .target = {.text = [](MergeJob& j) { return TextOut(j.OutputFormat); },
                          .variable = &MergeJob::outputformat_var},
               .not_read = merge_text("Attribute OutputFormat not found!"),
               .absent = AttrAbsent::quiet,
               .absent_value = "TXT",
     .doc = "What the job writes. Empty: TXT, without a message.",
     .doc_values = "TXT: one Matrix result file\nBIN: binary series, one value per day from the date of the row or column header\n<any other>: nothing is written"}),
};
// A malformed table stops the build instead of showing up in a run.
static_assert(job_attributes_valid<MergeJob>(kMergeAttributes));

std::string merge_not_opened(std::string_view file) {
  // The literal is split after \xF6 because a hex escape takes in every hex digit that follows,
  // and the two letters f would become part of it.
  return "\"" + std::string(trim_right_blanks(file)) + " kann nicht ge\xF6" "ffnet werden!";
}

std::string not_set(int32_t var) {
  return "Input for variable \"%" + merge_int(var) + "\" not set! {TMERG_PROCESS}";
}

// The job's Output from its variable; for "TXT" the file opened for writing.
bool resolve_output(MergeJob& job) {
  MergeModuleState& s = merge_state();
  job.Output = TVARIA_GET_STRING(job.output_var).view();
  // An empty name is refused for each output format. Only TXT is opened here; the binary writer
  // receives the unit and the name and writes its files itself.
  if (job.Output.len() == 0) {
    merge_error(not_set(job.output_var));
    return false;
  }
  if (job.OutputFormat.view() == "TXT") {
    // The unit is closed first because this function can be called again for a further input, and
    // the open below uses the same unit number.
    FILE_CLOSE(s.output_unit);
    if (FILE_OPEN_TEXT(s.output_unit, job.Output.view(), 3) != 1) {
      merge_error("Unable to open file \"" + job.Output.str() + "!");
      return false;
    }
  }
  return true;
}

// The attributes for which task variables stand, in the order a run has
// always taken them.
void resolve_attributes(MergeJob& job) {
  // The numbers are first position and length within the attribute table. Input and Output, at
  // positions 0 and 1, are left out: the run fetches them itself and reports an empty one with its
  // own message.
  const std::span<const JobAttribute<MergeJob>> rows(kMergeAttributes);
  bind_job_attributes<MergeJob>(rows.subspan(2, 1), job);  // Key
  bind_job_attributes<MergeJob>(rows.subspan(5, 3), job);  // LenOut, DecimalOut, Delimiter
  bind_job_attributes<MergeJob>(rows.subspan(3, 2), job);  // Row, Col
  bind_job_attributes<MergeJob>(rows.subspan(8, 2), job);  // InputFormat, OutputFormat
}

// The checks of the first element: delimiter, input format, and the
// attributes the writers cannot work with.
bool check_first(MergeJob& job, int32_t count) {
  // Wrong delimiters and input formats are replaced with a warning, while a negative Row or Col
  // ends the run. An OutputFormat that is neither TXT nor BIN passes, and then nothing is written.
  const std::string sec(job.section.view());
  const std::string_view d = job.Delimiter.view();
  // The tab itself is accepted beside the word TAB, because the replacement stays in the job and
  // is met again when the job runs for its next input.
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
    // Only the check is wanted, so the two numbers are dropped. Doing it here reports bad formats
    // before a file is opened.
    int w = 0, p = 0;
    if (!merge_formats(job, w, p)) return false;
  }
  // In a run over several inputs the output name is resolved once, so each further input would go
  // to the same file. count is 1 here unless the run covers all inputs.
  if (o == "BIN" && count > 1) {
    merge_error(sec + ":OutputFormat BIN merges one input per run! {TMERG_PROCESS}");
    return false;
  }
  return true;
}

std::string readbin_message(std::string_view head, std::string_view file) {
  return std::string(head) + " \"" + std::string(file) + "\" {TMERG_PROCESS_READBIN}!";
}

// The whole binary series of input k (number i, first of the run: first).
// The first input sets the room of the run's arrays; what a later input does
// not fill holds the missing value, not an earlier input's.
bool read_bin(MergeJob& job, int32_t i, int32_t k, int32_t first, int32_t last) {
  MergeModuleState& s = merge_state();
  if (s.M_I4ALLOC[k - 1] == -1) return true;
  const SeriesReadTexts texts{.error = merge_error,
                              .named = readbin_message,
                              .read_failed = "Error while reading Orvel Binary file",
                              .no_values = "No values read from Orvel Binary file",
                              .overflow = "More values found than allocated! {TMERG_PROCESS_READBIN}!"};
  WorkVector<double> dates;
  WorkVector<float> values;
  // Reads into vectors of its own first, so the shared arrays are touched only after the length
  // has been checked.
  const int32_t got = TASK_READ_SERIES(s.M_I4ALLOC[k - 1], s.M_CALLOC[k - 1], SeriesReadOptions{}, texts, dates, values);
  if (got < 0) return false;
  if (i == first) {
    // The first series fixes the room for the whole run. A later series may be shorter but not
    // longer: after 365 values, one with 366 fails.
    s.capacity = got;
    s.M_R8ALLOC.assign(static_cast<size_t>(got), 0.0);
    s.M_R4ALLOC.assign(static_cast<size_t>(got), MISSING_VALUE);
    s.M_CDATE.assign(static_cast<size_t>(got), std::string());
    // One row per time step and one column per input of the run, so inputs 1 to 4 give four
    // columns.
    s.M_R4ERGXY2D.allocate(got, last - first + 1, MISSING_VALUE);
  }
  if (got > s.capacity) {
    merge_error(texts.overflow);
    return false;
  }
  std::copy(dates.begin(), dates.end(), s.M_R8ALLOC.begin());
  std::copy(values.begin(), values.end(), s.M_R4ALLOC.begin());
  // Clears what a longer earlier input left behind. With room for 365 and 300 values read, the
  // last 65 become missing.
  std::fill(s.M_R4ALLOC.begin() + got, s.M_R4ALLOC.end(), MISSING_VALUE);
  // Holds the length of the current input, whereas capacity stays that of the first.
  s.value_count = got;
  // The counts of the result follow the first input; shorter series later on do not change them.
  if (k == 1) job.CountRow = got;
  return true;
}

// first to last are the task's input numbers, and k counts the same inputs from 1 as the index
// into the state's lists. With mode 1 the range covers many inputs. Otherwise the caller passes
// one input number three times, so input 3 gives count 3 but a single turn with i = 3 and k = 1.
bool run(MergeJob& job, int32_t mode, int32_t count, int32_t first, int32_t last) {
  MergeModuleState& s = merge_state();
  s.output_unit = job.slot + kUnitBase;
  s.other_unit = job.slot + kUnitBase - 1;
  TVARIA_SET_INPUT(first);
  const size_t n = static_cast<size_t>(count > 0 ? count : 0);
  // 0 means not opened yet. The closing step in TMERG_PROCESS goes by this when a run ends before
  // all inputs have had their turn.
  s.M_I4ALLOC.assign(n, 0);
  s.M_CALLOC.assign(n, std::string());
  s.alloc_made = true;
  // Makes the first header read in this run size the arrays anew, whatever an earlier job has left
  // in them.
  s.M_LMATRIXINIT = false;
  const std::string sec(job.section.view());
  for (int32_t i = first, k = 1; i <= last; ++i, ++k) {
    CONSOLE_PROGRESS("Open file", i, count, 20, 0, false, false);
    // Must come before the attributes and the input name are fetched, since it selects the input
    // for which the task variables give their values.
    TVARIA_SET_INPUT(i);
    resolve_attributes(job);
    if (i == first) {
      if (!check_first(job, mode == 1 ? count : 1)) return false;
      // Binary inputs have no heading line to read, so room for their column heads is made here.
      if (job.InputFormat.view() == "BIN") s.M_CHEADCOL.assign(n, std::string());
    }
    // A run over all inputs has one output, taken at the first of them; in mode 0 the output
    // belongs to the input.
    if (mode == 0 || i == first) {
      if (!resolve_output(job)) return false;
    }
    const Text512 file = TVARIA_GET_STRING(job.input_var);
    if (file.len() == 0) {
      merge_error(not_set(job.input_var));
      return false;
    }
    // The lists have room for count entries only, so a wider range stops here.
    if (static_cast<size_t>(k) > n) break;
    s.M_I4ALLOC[k - 1] = s.output_unit + i;
    s.M_CALLOC[k - 1] = file.str();
    if (job.InputFormat.view() == "TXT") {
      if (FILE_OPEN_TEXT(s.M_I4ALLOC[k - 1], file.view(), 1) != 1) {
        // A file that does not open does not end the run. The -1 lets both matrix readers return
        // success without touching the unit.
        s.M_I4ALLOC[k - 1] = -1;
        merge_warning("Unable to open file \"" + file.str() + "\"!");
      }
    } else {
      if (i == 1) {
        job.CountCol = count;
        job.ColHeaderType = "STRING";
      }
      // Has to happen in this pass, while Key is still bound to this input; the next turn
      // overwrites it. The cut at 25 characters is the same as for text items read from a matrix
      // file.
      if (static_cast<size_t>(k) <= s.M_CHEADCOL.size()) s.M_CHEADCOL[k - 1] = job.Key.view().substr(0, 25);
    }
  }
  // A view into the job's own text, so OutputFormat must not be bound again while the loop below
  // runs. The second pass binds no attributes and works with the values that the first pass left
  // in the job.
  const std::string_view out = job.OutputFormat.view();
  const bool txt_in = job.InputFormat.view() == "TXT";
  for (int32_t i = first, k = 1; i <= last && static_cast<size_t>(k) <= n; ++i, ++k) {
    CONSOLE_PROGRESS("Process Values", i, count, 20, 0, false, false);
    if (txt_in) {
      // The order counts: the header gives the sizes, types and delimiter and makes the arrays,
      // and only then can the matrix lines be split and stored.
      if (!TMERG_PROCESS_READHEADER(job, i, k) || !TMERG_PROCESS_READMATRIX(job, i, k)) return false;
    } else if (!read_bin(job, i, k, first, last)) {
      return false;
    }
    // The header block follows the first input, so it describes what was read.
    if (k == 1 && out == "TXT" && !TMERG_PROCESS_WRITEHEADER(job, count, s.output_unit, false)) return false;
    // Each input is written before the next one is read, because the next overwrites the same
    // arrays.
    if (out == "TXT") {
      if (!TMERG_PROCESS_WRITEINPUT(job, i, k, s.output_unit, first, last)) return false;
    } else if (out == "BIN") {
      if (!TMERG_PROCESS_WRITEBIN(job, k)) return false;
    }
  }
  return true;
}

}  // namespace

namespace {

// A binary output of the whole matrix is written as one file per row, its
// row number before the file part of the name: the file the attribute names
// itself is not the job's and stays.
bool merge_keeps_output(MergeJob& job, std::string_view, std::string_view) {
  // Both numbers and the format are asked through their variables, because the job's fields may
  // not be bound yet. Formats other than TXT count as well, since for an unknown one nothing is
  // written and the named file stays too.
  const Text512 format = attr_string(job.OutputFormat.view(), job.outputformat_var);
  return format.view() != "TXT" && attr_int(job.Row, job.row_var) == 0 &&
         attr_int(job.Col, job.col_var) == 0;
}

constexpr JobDocEntry kMergeOutputs[] = {
    {"Output with OutputFormat TXT",
     "A Matrix result file (a header block with `Job=MERGE`, the Key, the Delimiter and the counts), then the "
     "inputs in task order, each line beginning with the input's number (5 characters). With Matrix inputs: Row n "
     "and Col 0 one line per input with row n (a heading line of the column heads first); Row 0 and Col n one "
     "line per input with column n; Row and Col both n one line per input with that cell; Row 0 and Col 0 a "
     "block per input with its whole matrix. With binary-series inputs: Row n and Col 0 one line per input "
     "(number, Key, date, value) of time step n; Row 0 and Col n the whole series of input n, one line per time "
     "step; Row 0 and Col 0 a table of all inputs side by side (the date, then one column per input, the dates "
     "those of the first input). Numbers in LenOut characters with DecimalOut decimals; a missing value is "
     "written as its number."},
    {"Output with OutputFormat BIN",
     "Binary series (no .BININFO), each replaced: Row n and Col 0 the values of row n, dated from its row header "
     "(DD.MM.YYYY hh:mm), one value per day; Row 0 and Col n the values of column n, dated from its column header; "
     "Row 0 and Col 0 one series per row i, written to `<i>.<Output>`. A header that is a number, not a STRING or "
     "DATE, makes the job fail; both Row and Col above 0 writes nothing."},
};

constexpr JobKit<MergeJob> kMergeKit = {
    .jobs = merge_jobs,
    .terminate = TMERG_TERMINATE,
    .release = TMERG_TERMINATE,
    .number = &MergeJob::slot,
    .id = &MergeJob::id,
    .preamble = {merge_progress, merge_not_opened, merge_error},
    .read_mark = "{TMERG_READ}",
    .section = &MergeJob::section,
    .attributes = kMergeAttributes,
    .process = [](int32_t id, const JobCall& call) {
      // Mode 1 hands over the whole range in a single call. Otherwise the current input stands for
      // count, first and last, which makes a run of exactly one input.
      if (call.mode == 1) return TMERG_PROCESS(id, 1, call.n_inputs, call.first, call.last);
      return TMERG_PROCESS(id, call.mode, call.input, call.input, call.input);
    },
    .keeps_output = merge_keeps_output,
    .doc = JobDoc<MergeJob>{
        .summary = "Gathers values of all input elements of the task into one result: of each input's Matrix result "
                   "file a cell, a row, a column or the whole matrix, or of each input's binary series a time step "
                   "or the whole series, written together into one Matrix result file or into binary series. With "
                   "RUNMODE 1 it runs once over all inputs and binds each input itself; with RUNMODE 0 once per "
                   "input element, each run writing a result of that element alone.",
        .outputs = kMergeOutputs},
};
using MergeLife = JobLife<MergeJob, kMergeKit>;

}  // namespace

JobTypeOps TMERG_OPS() { return MergeLife::ops(); }
bool TMERG_INI(int32_t n) { return MergeLife::INI(n); }
int32_t TMERG_CREATE() { return MergeLife::CREATE(); }
MergeJob* TMERG_FIND(int32_t id) { return MergeLife::FIND(id); }
MergeJob* TMERG_GET(int32_t i) { return MergeLife::FIND(i); }
void TMERG_FREE() {
  TMERG_TERMINATE();
  merge_jobs().FREE();
}
void TMERG_SETNAME(int32_t id, std::string_view text) {
  // An unknown id is ignored without a message.
  if (MergeJob* job = TMERG_FIND(id)) job->name = trim_right_blanks(text);
}

bool TMERG_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  return MergeLife::READ(id, section, unit, file);
}

// Wraps the run so that it may return early at any point without cleaning up. An unknown id gives
// false and writes no log line.
bool TMERG_PROCESS(int32_t id, int32_t mode, int32_t count, int32_t first, int32_t last) {
  MergeModuleState& s = merge_state();
  MergeJob* job = TMERG_FIND(id);
  bool result = false;
  if (job != nullptr) {
    LOG_WRITE(merge_join(LOG_SEPARATOR(), "MERGE;" + std::string(job->section.view())), LOG_KIND_PROGRESS());
    result = run(*job, mode, count, first, last);
  }
  // Entries of 0 were not reached and entries of -1 are skipped inputs, so neither is a unit to
  // close. The loop runs after a failure as well as after a success.
  for (int32_t u : s.M_I4ALLOC)
    if (u > 0) FILE_CLOSE(u);
  // Closed last, after the inputs, and also when the run failed halfway; a TXT result then keeps
  // the lines written up to that point.
  if (s.output_unit > 0) FILE_CLOSE(s.output_unit);
  return result;
}

}  // namespace qx
