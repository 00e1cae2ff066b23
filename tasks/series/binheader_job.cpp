/*
 * Rebuilds the header sidecar of a binary series from texts given in a job section. One attribute
 * table, kHeaderRows, drives both the reading of the section and the binding of task variables at
 * each run, and the job kit ties that table, the job container and the process function into the
 * life cycle behind the TZHEADER functions. A run goes from TZHEADER_PROCESS through
 * header_process, which binds the attributes and chooses the series, to TZHEADER_PROCESS_CALC,
 * which fills a BININFO and has it written. The unit numbers and work arrays live in the series
 * module's shared state, so they are set anew at each run and released at its end.
 */
#include "tasks/series/binheader_job.h"

#include <string>

#include "core/file_units.h"
#include "core/text_util.h"
#include "postproc/task_server/attribute_readers.h"
#include "postproc/task_server/job_attributes.h"
#include "postproc/task_server/job_kit.h"
#include "postproc/task_server/task_variables.h"
#include "tasks/series/series_module.h"
#include "timeseries/bin_info.h"

namespace qx {

namespace {

// The container of the job type, with its texts.
const JobContainerTexts kBinheaderJobsTexts = {
    "TASK BINHEADER",
    "Could not allocate TASK BINHEADER {Container} {Ini}!",
    "no empty TASK-BINHEADER Types left {Create}!",
    "",
    "Could not allocate TASK BINHEADER {ID} {Ini}!",
    "Could not allocate TASK-BINHEADER {objptr} {Create}!"};
// Defined after its texts on purpose: objects of one source file that are initialised at run time
// are initialised from top to bottom, and the container takes the texts in its constructor.
JobContainer<BinHeaderJob> g_binheader_jobs{kBinheaderJobsTexts};

}  // namespace

JobContainer<BinHeaderJob>& binheader_jobs() { return g_binheader_jobs; }

namespace {

// Has the three-argument shape in which AttrText takes a message function; the third argument is
// not needed here and stays unnamed. The section is cut at its trailing blanks so that the colon
// follows the name directly.
std::string header_must_be_variable(std::string_view section, std::string_view key, std::string_view) {
  return std::string(trim_right_blanks(section)) + ":Attribute {" + std::string(key) + "} must be a variable!";
}

// Serves as the read error of Key and UseOutput, the two rows that do not pass through header_row.
// The other optional rows go on after a read error instead.
std::string header_not_read(std::string_view section, std::string_view key, std::string_view) {
  return std::string(trim_right_blanks(section)) + ":Attribute " + std::string(key) + " could not be read {TZHEADER_READ}!";
}

// Handed to the kit as the middle entry of its READ preamble, beside the progress and error
// functions.
std::string header_not_opened(std::string_view file) {
  return "Cannot open \"" + std::string(trim_right_blanks(file)) + " !";
}

// Input and Output: a variable each, else the ERROR that says so (also as
// the not-found WARNING of an absent one).
constexpr JobAttribute<BinHeaderJob> header_variable(std::string_view key, TextOut (*text)(BinHeaderJob&),
                                                     int32_t BinHeaderJob::*var, std::string_view doc,
                                                     AttrText unset = {}) {
  // One message serves four outcomes, so an absent key, an unreadable one and a literal value all
  // tell the user the same thing: a task variable is needed. The unset text is the only part in
  // which Input and Output differ in behaviour; without it, as for Output, an empty variable has
  // to be caught by the code that uses it.
  return {.key = key,
          .kind = AttrKind::VARIABLE,
          .target = {.text = text, .variable = var},
          .not_found = AttrText(header_must_be_variable),
          .absent = AttrAbsent::fail_error,
          .read_error = AttrText(header_must_be_variable),
          .absent_error = AttrText(header_must_be_variable),
          .not_variable = AttrText(header_must_be_variable),
          .unset = unset,
          .doc = doc,
          .doc_type = "FILE"};
}

// An attribute after Input, Output, Key and UseOutput: the tail after its
// not-found text (and after its not-read text for a real); an absent,
// unconvertible or unreadable one keeps its start value, which is its
// absent value, and READ goes on.
constexpr JobAttribute<BinHeaderJob> header_row(JobAttribute<BinHeaderJob> row, std::string_view tail) {
  // The row arrives by value, so these lines complete a copy, at compile time for the table below.
  // Whatever a row sets itself for these four members is overwritten here; a row that needs other
  // behaviour, like ExchangeId, must stand in the table without this wrapper.
  row.not_found = AttrText(TASK_MSG_NOTFOUND, tail);
  // Depends on the kind the row has already set. A row of kind INT, such as TimeStepMin, gets no
  // not-read text from here.
  if (row.kind == AttrKind::SNGL) row.not_read = AttrText(TASK_MSG_NOTREAD, tail);
  row.absent_sets = true;
  row.read_error_goes_on = true;
  return row;
}

using H = BinHeaderJob;

// A default stands in up to three places that must agree: the absent value here, the start value
// in BinHeaderJob and the tail of the message. For Interpretation all three say INTERPOL; changing
// only one would make the log or an untouched job differ from what is written. Adding a row makes
// an attribute readable but does not put it into the sidecar: for that, TZHEADER_PROCESS_CALC
// needs a line of its own, which is why Key, ErrorValue, Min, Max, DataPoints and the two dates
// have no effect there.
constexpr JobAttribute<H> kHeaderRows[] = {
    header_variable("Input", [](H& j) { return TextOut(j.input); }, &H::input_var,
                    "The task variable (`%n`) that names the binary series whose header information is rewritten "
                    "at each input element (with `UseOutput=0`); a literal file name is refused.",
                    AttrText(attr_head_input_unset_en, "\" not set! {TZHEADER_PROCESS}")),
    // The series whose header UseOutput rewrites: checked only then.
    header_variable("Output", [](H& j) { return TextOut(j.output); }, &H::output_var,
                    "A task variable that names a binary series; with `UseOutput=1` its header information is the "
                    "one rewritten, else it is not used. It must be given as a variable in any case."),
    {.key = "Key",
     .target = {.text = [](H& j) { return TextOut(j.Key); }, .variable = &H::key_var},
     .read_error = AttrText(header_not_read),
     .doc = "A name of the job; it is read and kept, and reaches no field of the header information."},
    {.key = "UseOutput",
     .kind = AttrKind::BOOL,
     .target = {.boolean = &H::UseOutput, .variable = &H::useoutput_var},
     .not_found = AttrText(TASK_MSG_NOTFOUND, " Is set to FALSE (=0) !"),
     .absent_value = "0",
     .absent_sets = true,
     .read_error = AttrText(header_not_read),
     .doc = "Which series' header information is rewritten.",
     .doc_values = "0: that of the `Input` series\n"
                   "1: that of the series the `Output` variable names (an empty `Output` variable fails the job)"},
    header_row({.key = "ErrorValue",
                .kind = AttrKind::SNGL,
                .target = {.sngl = &H::ErrorValue, .variable = &H::errorvalue_var},
                .absent_value = "-9999.999",
                .doc = "Read and kept; the header information always gets -9999.999.",
                .doc_unit = "the series' unit"},
               " Set to -9999.999  !"),
    header_row({.key = "Min", .kind = AttrKind::SNGL, .target = {.sngl = &H::Min, .variable = &H::min_var},
                .absent_value = "0.0",
                .doc = "Read and kept; the header information's minimum is found in the series.",
                .doc_unit = "the series' unit"},
               " Set to 0.0 !"),
    header_row({.key = "Max", .kind = AttrKind::SNGL, .target = {.sngl = &H::Max, .variable = &H::max_var},
                .absent_value = "0.0",
                .doc = "Read and kept; the header information's maximum is found in the series.",
                .doc_unit = "the series' unit"},
               " Set to 0.0 !"),
    header_row({.key = "TimeStepMin",
                .kind = AttrKind::INT,
                .target = {.int4 = &H::TimeStepMin, .variable = &H::timestepmin_var},
                .absent_value = "0",
                .doc = "The time step written as `TimeStepMin` (0: not equidistant or not known), which the PI "
                       "XML export needs.",
                .doc_unit = "min"},
               " Set to 0 !"),
    header_row({.key = "DataPoints",
                .kind = AttrKind::INT,
                .target = {.int4 = &H::DataPoints, .variable = &H::datapoints_var},
                .absent_value = "0",
                .doc = "Read and kept; the header information's count is found in the series."},
               " Set to 0 !"),
    header_row({.key = "ExchangeKey",
                .target = {.text = [](H& j) { return TextOut(j.ExchangeKey); }, .variable = &H::exchangekey_var},
                .doc = "The identifier written as `ExchangeId` (for the PI XML export `location|parameter`); "
                       "empty: `ExchangeId` is taken, and without both the header information's `ExchangeId` "
                       "stays empty."},
               " Set to empty !"),
    // The header information's own key name: taken without a word when absent.
    {.key = "ExchangeId",
     .target = {.text = [](H& j) { return TextOut(j.ExchangeId); }, .variable = &H::exchangeid_var},
     .lookup = AttrLookup::plain,
     .absent = AttrAbsent::quiet,
     .doc = "The identifier written as `ExchangeId` where `ExchangeKey` is empty; left out: nothing, without a "
            "WARNING."},
    header_row({.key = "Interpretation",
                .target = {.text = [](H& j) { return TextOut(j.Interpretation); },
                           .variable = &H::interpretation_var},
                .absent_value = "INTERPOL",
                .doc = "The `Interpretation` written: how a value holds between its date and the next; a word not"
                       " listed (also in lower case) is written as `?`.",
                .doc_values = "INTERPOL: interpolated\n"
                              "BLOCKR: a block to the right\n"
                              "BLOCKL: a block to the left\n"
                              "SUMME: a running sum\n"
                              "SUMDT: the sum over each step"},
               " Set to INTERPOL !"),
    header_row({.key = "Description",
                .target = {.text = [](H& j) { return TextOut(j.Description); }, .variable = &H::description_var},
                .doc = "The free text written as `Description`."},
               " Set to empty !"),
    header_row({.key = "Unit",
                .target = {.text = [](H& j) { return TextOut(j.Unit); }, .variable = &H::unit_var},
                .absent_value = "?",
                .doc = "The `Unit` written; it must be a unit key of the domain catalogue, else `?` (no unit "
                       "known) is written."},
               " Set to ? !"),
    header_row({.key = "Origin",
                .target = {.text = [](H& j) { return TextOut(j.Origin); }, .variable = &H::origin_var},
                .absent_value = "?",
                .doc = "The `Origin` written, an origin key of the domain catalogue; a key it does not hold is "
                       "written as `SONST`."},
               " Set to ? !"),
    header_row({.key = "Station",
                .target = {.text = [](H& j) { return TextOut(j.Station); }, .variable = &H::station_var},
                .doc = "The name of the measuring station written as `Station`."},
               " Set to empty !"),
    header_row({.key = "TimeSeriesType",
                .target = {.text = [](H& j) { return TextOut(j.TimeSeriesType); },
                           .variable = &H::timeseriestype_var},
                .absent_value = "?",
                .doc = "The `TimeSeriesType` written, a series-type key of the domain catalogue; a key it does "
                       "not hold is written as `?`."},
               " Set to ? !"),
    header_row({.key = "SystemState",
                .target = {.text = [](H& j) { return TextOut(j.SystemState); }, .variable = &H::systemstate_var},
                .absent_value = "?",
                .doc = "The `Systemzustand` written, a system-state key of the domain catalogue; a key it does "
                       "not hold is written as `?`."},
               " Set to ? !"),
    header_row({.key = "StartDate",
                .target = {.text = [](H& j) { return TextOut(j.StartDate); }, .variable = &H::startdate_var},
                .absent_value = "01.01.1901 00:00:00",
                .doc = "Read and kept (first 19 characters); the header information's first date is found in the "
                       "series.",
                .doc_type = "DATE"},
               " Set to 01.01.1901 00:00:00 !"),
    header_row({.key = "EndDate",
                .target = {.text = [](H& j) { return TextOut(j.EndDate); }, .variable = &H::enddate_var},
                .absent_value = "01.01.1901 01:00:00",
                .doc = "Read and kept (first 19 characters); the header information's last date is found in the "
                       "series.",
                .doc_type = "DATE"},
               " Set to 01.01.1901 01:00:00 !"),
};
// Checks the whole table while compiling, so a row that breaks the rules of the attribute reader
// stops the build rather than a job. The table must stay constexpr for this.
static_assert(job_attributes_valid<H>(kHeaderRows));

// Names the variable by its number, because an empty variable has no text that could be shown. The
// caller supplies the attribute's name as the first word.
std::string header_not_set(std::string_view what, int32_t var) {
  return std::string(what) + " for variable \"%" + series_number(var) + "\" not set! {TZHEADER_PROCESS}";
}

// Runs one job that has already been found. Its several returns leave the shared work arrays as
// they are; releasing them is left to TZHEADER_PROCESS.
bool header_process(BinHeaderJob& job) {
  SeriesModuleState& s = series_state();
  series_progress("BINHEADER." + std::string(job.section.view()));
  // The two units are neighbours derived from the object number: object 3 gets the base plus 3 for
  // reading and the base plus 4 for writing. They are set before anything else can fail, and
  // TZHEADER_PROCESS_CALC later takes the read unit from this shared state rather than as an
  // argument.
  s.read_unit = TZHEADER_UNIT_BASE + job.object_number;
  s.write_unit = TZHEADER_UNIT_BASE + 1 + job.object_number;
  // Must come before input, output or UseOutput is looked at, since all of them may come from task
  // variables whose values belong to the current run. A failed binding ends the run before any
  // sidecar is touched.
  if (!bind_job_attributes<BinHeaderJob>(kHeaderRows, job)) return false;
  // The normal case leaves here, so an empty Output variable does not matter to a job with
  // UseOutput=0.
  if (!job.UseOutput) return TZHEADER_PROCESS_CALC(job, job.input.view());
  // The Output row has no unset text, so the binding does not report an empty variable; this test
  // does it for the one case that needs the name. Without it an empty series name would reach the
  // path functions.
  if (job.output.len() == 0) {
    series_error(header_not_set("Output", job.output_var));
    return false;
  }
  // UseOutput: the header of the output series is the one rewritten.
  return TZHEADER_PROCESS_CALC(job, job.output.view());
}

}  // namespace

namespace {

// Text for the documentation page only. It has to be kept in step with TZHEADER_PROCESS_CALC by
// hand; Key is listed as empty because that function sets no such entry.
constexpr JobDocEntry kHeaderOutputs[] = {
    {"<series>.BININFO",
     "beside the series (same folder and name, extension `.BININFO`): the "
     "[header information](input-files/header-information.md) with `ErrorValue` -9999.999, the job's texts, "
     "`TimeStepMin`, and `StartDate`, `EndDate`, `Min`, `Max` and `DataPoints` from the series; `Key` "
     "empty."},
};

// The process entry drops the JobCall, as a run needs nothing but the job's id. The attribute
// table given here is the same one header_process binds, so reading and binding cannot drift
// apart.
constexpr JobKit<BinHeaderJob> kHeaderKit = {
    .jobs = binheader_jobs,
    .terminate = TZRE_TERMINATE,
    .number = &BinHeaderJob::object_number,
    .id = &BinHeaderJob::id,
    .preamble = {series_progress, header_not_opened, series_error},
    .read_mark = "{TZHEADER_READ}",
    .section = &BinHeaderJob::section,
    .attributes = kHeaderRows,
    .process = [](int32_t id, const JobCall&) { return TZHEADER_PROCESS(id); },
    .doc = {.summary = "Rewrites the header information (`.BININFO`) beside the binary series of each input "
                       "element: the texts the job gives (description, unit, interpretation, origin, station, "
                       "series type, system state, exchange id, time step) with the first and last date, minimum, "
                       "maximum and count found in the series itself. The file is rebuilt each time; what an older "
                       "one held is not read. A series that cannot be read, or a file that cannot be written, "
                       "fails the job with a WARNING.",
            .outputs = kHeaderOutputs},
};
using HeaderLife = JobLife<BinHeaderJob, kHeaderKit>;

}  // namespace

// The table of operations and the named functions below come from the same HeaderLife, so a job
// created through one way is found through the other.
JobTypeOps TZHEADER_OPS() { return HeaderLife::ops(); }
bool TZHEADER_INI(int32_t n) { return HeaderLife::INI(n); }
int32_t TZHEADER_CREATE() { return HeaderLife::CREATE(); }
BinHeaderJob* TZHEADER_FIND(int32_t id) { return HeaderLife::FIND(id); }
// The slot goes through the same lookup as an id in TZHEADER_FIND; no separate indexing by
// position takes place.
BinHeaderJob* TZHEADER_GETPTR(int32_t slot) { return HeaderLife::FIND(slot); }
// Goes straight to the container. No further clean-up is needed because this job type keeps no
// results of its own in the shared series state.
void TZHEADER_FREE() { binheader_jobs().FREE(); }
void TZHEADER_SETSECTION(int32_t id, std::string_view text) {
  // An id without a job is passed over silently. The stored section name later appears in the
  // progress line of each run.
  if (BinHeaderJob* job = TZHEADER_FIND(id)) job->section = Text512(trim_right_blanks(text));
}

bool TZHEADER_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  return HeaderLife::READ(id, section, unit, file);
}

bool TZHEADER_PROCESS(int32_t id) {
  BinHeaderJob* job = TZHEADER_FIND(id);
  // An id without a job counts as success, so the caller carries on as if there had been nothing
  // to do.
  if (job == nullptr) return true;
  const bool ok = header_process(*job);
  // Runs after success and failure alike, which is why the result is held in ok first instead of
  // being returned directly.
  TZRE_FREEWORK();
  return ok;
}

// The job is const here: a run changes the sidecar but not the job, so the same job can serve the
// next input element after a new binding.
bool TZHEADER_PROCESS_CALC(const BinHeaderJob& job, std::string_view series) {
  BININFO info;
  // The defaults come first because each later call replaces one entry. Called after the texts,
  // this would put the defaults back over them; entries that are not set below keep what it gave
  // them.
  BININFO_DEFAULTS(info);
  // BININFO_CREATE takes folder and name apart, so the series path is split once here. Both parts
  // are copies of their own and outlive the calls that use them.
  const Text512 folder = PATH_DIR(series);
  const Text512 name = PATH_FILE(series);
  BININFO_SETTEXT(info, "Description", job.Description.view());
  BININFO_SETTEXT(info, "Unit", job.Unit.view());
  BININFO_SETTEXT(info, "Interpretation", job.Interpretation.view());
  BININFO_SETTEXT(info, "Origin", job.Origin.view());
  BININFO_SETTEXT(info, "Station", job.Station.view());
  BININFO_SETTEXT(info, "TimeSeriesType", job.TimeSeriesType.view());
  // The entry is named Systemzustand although the job's attribute is SystemState; the name in
  // quotes is the sidecar's key and must not be adapted to the field.
  BININFO_SETTEXT(info, "Systemzustand", job.SystemState.view());
  // The exchange id ("location|parameter") and the step that an export in
  // PI XML needs, when the job gives them.
  const std::string_view exchange = !trim_right_blanks(job.ExchangeKey.view()).empty()
                                        ? trim_right_blanks(job.ExchangeKey.view())
                                        : trim_right_blanks(job.ExchangeId.view());
  // A blank ExchangeKey counts as not given: with ExchangeKey holding only blanks and ExchangeId
  // "A|Q", the entry becomes "A|Q"; with both filled, ExchangeKey wins. When both are blank the
  // entry is not touched and keeps its default.
  if (!exchange.empty()) BININFO_SETTEXT(info, "ExchangeId", exchange);
  // Set even when it is 0, unlike the exchange id, because 0 has a meaning of its own: no fixed
  // step is known.
  BININFO_SETINT(info, "TimeStepMin", job.TimeStepMin);
  // The statistics are not in info at this point; the call gets the read unit and the path so that
  // it can take them from the series itself.
  if (BININFO_CREATE(series_state().read_unit, info, folder.view(), name.view())) return true;
  // A failure here is logged as a WARNING, not as an ERROR, yet the false result still travels
  // through header_process and TZHEADER_PROCESS to the caller and fails the job.
  series_warning("Error while updat\xEDng ORVEL binary file " + std::string(trim_right_blanks(series)) +
                 " ! {TZHEADER_PROCESS_CALC}");
  return false;
}

}  // namespace qx
