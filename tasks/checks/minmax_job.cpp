/*
 * Runs the limit checks on a binary series and keeps the jobs that describe them. READ fills a job
 * from its section by way of the two attribute tables, which tie each key to a field and to a
 * variable index. PROCESS binds the first table for the current element, resolves limits and
 * replacements into a copy, loads the series into the work arrays of checks_state(), lets CHECK
 * change them in place and then writes them. A job must therefore be created and read before it is
 * processed, and the work arrays hold its series only until PROCESS ends.
 */
#include "tasks/checks/minmax_job.h"

#include <cmath>
#include <string>

#include "core/file_units.h"
#include "core/numeric.h"
#include "postproc/task_server/job_attributes.h"
#include "postproc/task_server/job_kit.h"
#include "postproc/task_server/task_variables.h"
#include "tasks/checks/checks_module.h"

namespace qx {

namespace {

// The container of the job type, with its texts.
const JobContainerTexts kMinmaxJobsTexts = {
    "TASK-MINMAX",
    "TASK-MINMAX {Container} konnte nicht allokiert werden <Ini}!",
    "alle TASK-MINMAX Types bereits besetzt {Create}!",
    "",
    "TASK-MINMAX {ID} konnte nicht allokiert werden {Ini}!",
    "TASK-MINMAX {objptr} konnte nicht allokiert werden {Create}!"};
JobContainer<MinmaxJob> g_minmax_jobs{kMinmaxJobsTexts};

}  // namespace

// The kit below takes this function as a constant and TMINMAX_FREE calls it as well, so all
// life-cycle calls meet the same container.
JobContainer<MinmaxJob>& minmax_jobs() { return g_minmax_jobs; }

namespace {

// The standard not-found text followed by the job type's own tail.
std::string minmax_not_found(std::string_view section, std::string_view key, std::string_view tail) {
  std::string m(TASK_MSG_NOTFOUND(section, key).view());
  m += tail;
  return m;
}

// Has the signature of a not_found callback, hence the unused third parameter. READ also builds it
// directly for a literal value: section "CHK1" and key "Input" give "CHK1:Attribute {Input} must
// be a variable!".
std::string minmax_must_be_variable(std::string_view section, std::string_view key, std::string_view) {
  return std::string(trim_right_blanks(section)) + ":Attribute {" + std::string(key) + "} must be a variable!";
}


// READ walks these rows one by one in this order, and PROCESS, CLEAR_OUTPUTS and INPUT_NAMES use
// the same table. A row that is both mandatory and STRING must name a variable, so marking Key
// mandatory would make READ refuse a literal label. Min and Max are mandatory too but SNGL, and
// may be plain numbers.
constexpr JobAttribute<MinmaxJob> kMinmaxAttributes[] = {
    {.key = "Input",
     .kind = AttrKind::STRING,
     .target = {.text = [](MinmaxJob& j) { return TextOut(j.input); }, .variable = &MinmaxJob::input_var},
     .mandatory = true,
     .not_found = minmax_must_be_variable,
     .unset = AttrText(attr_head_input_unset, "\" nicht gesetzt! {TMINMAX_PROCESS}"),
     .doc = "The task variable (`%n`) that names the binary series checked at each input element (read whole, "
            "missing values kept); a literal file name is refused.",
     .doc_type = "FILE"},
    {.key = "Output",
     .kind = AttrKind::STRING,
     .target = {.text = [](MinmaxJob& j) { return TextOut(j.output); }, .variable = &MinmaxJob::output_var},
     .mandatory = true,
     .not_found = minmax_must_be_variable,
     .output = true,
     .temporary = kChecksTemporary,
     .doc = "The task variable that names the checked series written; when its value is empty, the series goes to"
            " the work file `%<n>taskchkOut  .tmp$` (two blanks before the dot), which the variable then holds "
            "for later jobs.",
     .doc_type = "FILE"},
    {.key = "Key",
     .kind = AttrKind::STRING,
     .target = {.text = [](MinmaxJob& j) { return TextOut(j.Key); }, .variable = &MinmaxJob::key_var},
     .not_found = [](std::string_view s, std::string_view k, std::string_view) {
       return minmax_not_found(s, k, "Attribute {Key} is set to empty (\" \")!");
     },
     .doc = "A label written at the end of every replacement line of the log."},
    {.key = "Min",
     .kind = AttrKind::SNGL,
     .target = {.sngl = &MinmaxJob::Min, .variable = &MinmaxJob::min_var},
     .mandatory = true,
     .not_found = [](std::string_view s, std::string_view k, std::string_view) {
       return minmax_not_found(s, k, "Attribute {Min} must not be empty!");
     },
     .doc = "The lower limit: a value strictly below it is replaced by `MinReplace` (a value equal to it stays). "
            "It must not be greater than `Max`, else the job fails.",
     .doc_unit = "the series' unit"},
    {.key = "Max",
     .kind = AttrKind::SNGL,
     .target = {.sngl = &MinmaxJob::Max, .variable = &MinmaxJob::max_var},
     .mandatory = true,
     .not_found = [](std::string_view s, std::string_view k, std::string_view) {
       return minmax_not_found(s, k, "Attribute {Max} must not be empty!");
     },
     .doc = "The upper limit: a value strictly above it is replaced by `MaxReplace` (a value equal to it stays).",
     .doc_unit = "the series' unit"},
    {.key = "LenOut",
     .kind = AttrKind::INT,
     .target = {.int4 = &MinmaxJob::LenOut, .variable = &MinmaxJob::lenout_var},
     .not_found = [](std::string_view s, std::string_view k, std::string_view) {
       return minmax_not_found(s, k, "Attribute {LenOut} not given. Is set to 8.");
     },
     .doc = "The field width of the old and new value in the replacement lines of the log; it must be greater "
            "than `DecimalOut` and at most 99, else the job fails. A value that does not fit (the missing value "
            "with the defaults) shows asterisks.",
     .doc_unit = "characters",
     .doc_default = "8"},
    {.key = "DecimalOut",
     .kind = AttrKind::INT,
     .target = {.int4 = &MinmaxJob::DecimalOut, .variable = &MinmaxJob::decimalout_var},
     .not_found = [](std::string_view s, std::string_view k, std::string_view) {
       return minmax_not_found(s, k, "Attribute {DecimalOut} not given. Is set to 3.");
     },
     .doc = "The decimals of the values in the replacement lines of the log; at least 0.",
     .doc_default = "3"},
};
// A malformed row stops the build here instead of failing a job at run time.
static_assert(job_attributes_valid<MinmaxJob>(kMinmaxAttributes));

// The five attributes whose default is the missing value: never absent, and a
// text that is no number only gives the reader's own entry. READ reads them
// by hand after the table; the rows say what they are.
constexpr JobAttribute<MinmaxJob> kReplacementRows[] = {
    {.key = "MinReplace",
     .kind = AttrKind::SNGL,
     .target = {.sngl = &MinmaxJob::MinReplace, .variable = &MinmaxJob::minreplace_var},
     .read = false,
     .doc = "The value that replaces a value below `Min`; left out: `Min` itself (the value is clipped), with a "
            "WARNING at the job's first input element.",
     .doc_unit = "the series' unit",
     .doc_default = "Min"},
    {.key = "MaxReplace",
     .kind = AttrKind::SNGL,
     .target = {.sngl = &MinmaxJob::MaxReplace, .variable = &MinmaxJob::maxreplace_var},
     .read = false,
     .doc = "The value that replaces a value above `Max`; left out: `Max` itself (the value is clipped), with a "
            "WARNING at the job's first input element. A value below `Min` whose `MinReplace` lies above `Max` is "
            "replaced twice.",
     .doc_unit = "the series' unit",
     .doc_default = "Max"},
    {.key = "Match",
     .kind = AttrKind::SNGL,
     .target = {.sngl = &MinmaxJob::Match, .variable = &MinmaxJob::match_var},
     .read = false,
     .doc = "A value to catch: a value equal to it (within 1e-6), after the tests of `Min` and `Max`, is replaced "
            "by `MatchReplace`. Left out (-9999.999): no value is caught.",
     .doc_unit = "the series' unit",
     .doc_default = "-9999.999: none"},
    {.key = "MatchReplace",
     .kind = AttrKind::SNGL,
     .target = {.sngl = &MinmaxJob::MatchReplace, .variable = &MinmaxJob::matchreplace_var},
     .read = false,
     .doc = "The value that replaces a value equal to `Match`; left out: `Match` itself (the value stays, the line "
            "is still logged), with a WARNING at the job's first input element.",
     .doc_unit = "the series' unit",
     .doc_default = "Match"},
    {.key = "ErrorReplace",
     .kind = AttrKind::SNGL,
     .target = {.sngl = &MinmaxJob::ErrorReplace, .variable = &MinmaxJob::errorreplace_var},
     .read = false,
     .doc = "The value that replaces a missing value (-9999.999), which is never tested against `Min`, `Max` or "
            "`Match`; left out: missing values stay, without a line.",
     .doc_unit = "the series' unit",
     .doc_default = "-9999.999: missing values stay"},
};

// Puts the section in front of a message: "CHK1" and "Min must be less than attribute Max" give
// "CHK1:Attribute Min must be less than attribute Max".
std::string minmax_attr(std::string_view section, std::string_view tail) {
  return std::string(trim_right_blanks(section)) + ":Attribute " + std::string(tail);
}

// CHECK applies this one test both to series values and to ErrorReplace, which is how the default
// of ErrorReplace comes to mean that missing values stay.
bool minmax_missing(float v) { return REAL_EQUAL(v, MISSING_VALUE); }

// The job's values for this element in a copy (the rows of the table bound
// before), the five replacements, which are read after the table, from their
// variables, and those not given following this element's limits.
bool minmax_values(MinmaxJob& job, MinmaxJob& now) {
  // The defaults go into the copy only. Written into the stored job, the Min of the first element
  // would look like a given MinReplace at the next element, whose Min may differ.
  now = job;
  for (const JobAttribute<MinmaxJob>& r : kReplacementRows)
    now.*r.target.sngl = attr_sngl(job.*r.target.sngl, job.*r.target.variable);
  const std::string_view sec = job.section.view();
  // Equal limits pass: with Min and Max both 5 and no replacements given, every value that is not
  // missing becomes 5.
  if (now.Min > now.Max) {
    series_error(minmax_attr(sec, "Min must be less than attribute Max"));
    return false;
  }
  // A field of the replacement lines needs 0 <= DecimalOut < LenOut <= 99.
  if (now.LenOut <= now.DecimalOut || now.LenOut > 99 || now.DecimalOut < 0) {
    // The same message reports all three violations. The defaults 8 and 3 pass; 3 and 3, 100 and
    // 3, or 8 and -1 fail.
    series_error(minmax_attr(sec, "LenOut must be larger than attribute DecimalOut"));
    return false;
  }
  // Taken before the flag is set below, so the warnings about defaults appear once per job and not
  // at each element. An element refused by the checks above leaves the flag unset, and the
  // warnings are then still to come.
  const bool first = !job.processed;
  const auto defaulted = [&](float& replacement, float limit, std::string_view text) {
    // Floats near 10000 lie about 0.001 apart, so a replacement counts as left out only when it
    // holds the missing value itself; -9999.99 is kept as given.
    if (std::fabs(replacement - MISSING_VALUE) >= 1e-6f) return;
    replacement = limit;
    if (first) series_warning(minmax_attr(sec, text));
  };
  defaulted(now.MinReplace, now.Min, "MinReplace not given and is set to Min");
  defaulted(now.MaxReplace, now.Max, "MaxReplace not given and is set to Max");
  // With Match left out as well, both fields hold the missing value and the warning is still
  // given. A value missing in the series never reaches the Match test in CHECK, so this pair does
  // not touch it.
  defaulted(now.MatchReplace, now.Match, "MatchReplace not given and is set to Match");
  job.processed = true;
  return true;
}

bool minmax_process(MinmaxJob& job) {
  ChecksModuleState& s = checks_state();
  series_progress("CHK_MINMAX." + std::string(job.section.view()));
  // The unit numbers of neighbouring jobs overlap: job 1 writes on base + 2, the unit job 2 reads
  // from. The two cannot hold their files open together.
  s.input_unit = TCHK_UNIT_BASE + job.object_number;
  s.output_unit = TCHK_UNIT_BASE + 1 + job.object_number;
  // Must come first: it sets the limits that minmax_values copies and the input and output names
  // used below to this element's values.
  if (!bind_job_attributes<MinmaxJob>(kMinmaxAttributes, job)) return false;
  MinmaxJob now;
  if (!minmax_values(job, now)) return false;
  if (!TCHK_PROCESS_READBIN(job.input.view())) return false;
  // Gets the resolved copy, while the file names come from the job. Reading, checking and writing
  // pass the series on through the shared work arrays, so their order is fixed.
  TMINMAX_CHECK(now);
  return TMINMAX_PROCESS_WRITEBIN(job.output.view());
}

// The life cycle of the container (READ puts checks between the rows and
// registers its own row).
constexpr JobDocEntry kMinmaxOutputs[] = {
    {"Output",
     "a [binary series](input-files/series-definitions.md#layout-of-a-binary-series) of the same dates as the "
     "input, every value as checked (replaced or as it was), in the unit of the input series."},
    {"log",
     "one INFO line per replacement in the task's log: `Min: Grenzwert unterschritten`, `Max: Grenzwert "
     "\xC3\xBC" "berschritten`, `Mat: Grenzwert \xC3\xBC" "berschritten` or `Err: Grenzwert \xC3\xBC" "berschritten` "
     "(a missing value), the date (`DD.MM.YYYY HH:MM:SS`), the old and the new value (`LenOut`, `DecimalOut`) "
     "and the `Key`, separated by `;`."},
};

// Both tables are handed over for the reference text, so the five replacement attributes are
// described there although they are not part of the bound table.
constexpr JobKit<MinmaxJob> kMinmaxKit = {
    .jobs = minmax_jobs,
    .number = &MinmaxJob::object_number,
    .id = &MinmaxJob::id,
    .doc = {.summary = "Checks every value of the binary series of each input element against a lower limit "
                       "`Min`, an upper limit `Max` and an optional value `Match`, replaces each offending value "
                       "and, with `ErrorReplace`, each missing value, logs one INFO line per replacement and "
                       "writes the checked series. The tests run in the order `Min`, `Max`, `Match`, each on the "
                       "value as the test before left it.",
            .more_rows = {kMinmaxAttributes, kReplacementRows},
            .outputs = kMinmaxOutputs},
};
using MinmaxLife = JobLife<MinmaxJob, kMinmaxKit>;

}  // namespace

bool TMINMAX_INI(int32_t n) { return MinmaxLife::INI(n); }
int32_t TMINMAX_CREATE() { return MinmaxLife::CREATE(); }
MinmaxJob* TMINMAX_FIND(int32_t id) { return MinmaxLife::FIND(id); }
void TMINMAX_FREE() { minmax_jobs().FREE(); }
// The slot goes through the same lookup as an id, so both are one numbering here.
MinmaxJob* TMINMAX_GETPTR(int32_t slot) { return MinmaxLife::FIND(slot); }
// An unknown id is ignored. Trailing blanks are cut before the text is stored.
void TMINMAX_SETSECTION(int32_t id, std::string_view text) {
  if (MinmaxJob* job = TMINMAX_FIND(id)) job->section = Text512(trim_right_blanks(text));
}

// An unknown id counts as success and reads nothing. Otherwise the first attribute that fails ends
// the read with false, and the attributes after it keep what they held.
bool TMINMAX_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  series_progress("{TMINMAX_READ}");
  MinmaxJob* job = TMINMAX_FIND(id);
  if (job == nullptr) return true;
  if (FILE_OPEN_TEXT_ONCE(unit, file, 1) != 1) {
    // The literal is split after \xF6 because a hex escape takes in all hex digits that follow,
    // and the f of "ffnet" is one. The same holds for \xFC before the b in CHECK.
    series_error("\"" + std::string(trim_right_blanks(file)) + " kann nicht ge\xF6" "ffnet werden!");
    return false;
  }
  job->section = Text512(trim_right_blanks(section));
  // A view into the job's own section text, so that text must not change while the rows are read.
  const std::string_view sec = job->section.view();
  // READ's own values when LenOut and DecimalOut are absent.
  job->LenOut = 8;
  job->DecimalOut = 3;
  for (const JobAttribute<MinmaxJob>& row : kMinmaxAttributes) {
    // One row per call, so that the test below follows its own row at once: a literal Input is
    // reported before Output is even read.
    if (!read_job_attributes<MinmaxJob>(std::span(&row, 1), *job, unit, sec, file)) return false;
    // Input and Output must be references.
    if (row.mandatory && row.kind == AttrKind::STRING && job->*(row.target.variable) <= 0) {
      // A literal file name is read without an error and shows only by its variable index of 0 or
      // less, so the row's own message is built here.
      series_error(trim_right_blanks(row.not_found.build(sec, row.key, {})));
      return false;
    }
  }
  for (const JobAttribute<MinmaxJob>& r : kReplacementRows) {
    // An absent key takes the text "-9999.999", the mark by which minmax_values later knows a
    // replacement as left out. Only a negative status ends the read.
    const int32_t status = TASK_GETATTR_SNGL(unit, sec, r.key, file, "-9999.999", TASK_MSG_NOTREAD(sec, r.key).view(),
                                             "", job->*(r.target.variable), job->*(r.target.sngl));
    if (status < 0) return false;
  }
  return true;
}

// An unknown id has nothing to clear and counts as success. Output is the one row marked as output
// in the table.
bool TMINMAX_CLEAR_OUTPUTS(int32_t id, std::span<const std::string> inputs) {
  MinmaxJob* job = TMINMAX_FIND(id);
  return job == nullptr || remove_job_outputs<MinmaxJob>(kMinmaxAttributes, *job, inputs);
}

void TMINMAX_INPUT_NAMES(int32_t id, std::vector<std::string>& names) {
  if (MinmaxJob* job = TMINMAX_FIND(id)) job_input_names<MinmaxJob>(kMinmaxAttributes, *job, names);
}

void TMINMAX_REFERENCE(JobReference& reference) { MinmaxLife::REFERENCE(reference); }

bool TMINMAX_PROCESS(int32_t id) {
  MinmaxJob* job = TMINMAX_FIND(id);
  const bool ok = job == nullptr || minmax_process(*job);
  // Runs after success, failure and an unknown id alike, so the work arrays do not outlive the
  // call; the result is kept in ok for that reason.
  TCHK_FREEWORK();
  return ok;
}

// Expects a job whose defaults are resolved. With the stored job, a MinReplace left out would
// write -9999.999 over each value below Min.
bool TMINMAX_CHECK(const MinmaxJob& job) {
  ChecksModuleState& s = checks_state();
  float* v = s.M_R4ARR.data();
  const double* d = s.M_R8ARR.data();
  const int32_t n = s.value_count;
  const bool replace_missing = !minmax_missing(job.ErrorReplace);
  const auto line = [&](std::string_view what, int32_t i, float replacement) {
    // The log line needs the old value, so it is built before v[i] is overwritten.
    series_info(tchk_replacement_line(what, d[i], v[i], replacement, job.LenOut, job.DecimalOut, job.Key.view()));
    v[i] = replacement;
  };
  for (int32_t i = 0; i < n; ++i) {
    if (minmax_missing(v[i])) {
      if (replace_missing) line("Err: Grenzwert \xFC" "berschritten", i, job.ErrorReplace);
      // Missing values leave before the limit tests, since -9999.999 lies below most lower limits
      // and would be clipped to Min. An ErrorReplace of 50 therefore stays 50 even when Max is 10.
      continue;
    }
    // The three tests form a chain on the changing value. With Min 0, Max 10, MinReplace 20 and
    // MaxReplace 10, a value of -3 becomes 20 and then 10, with two log lines; a Match of 10 would
    // catch it a third time.
    if (v[i] < job.Min) line("Min: Grenzwert unterschritten", i, job.MinReplace);
    if (v[i] > job.Max) line("Max: Grenzwert \xFC" "berschritten", i, job.MaxReplace);
    if (REAL_EQUAL(v[i], job.Match)) line("Mat: Grenzwert \xFC" "berschritten", i, job.MatchReplace);
  }
  return true;
}

}  // namespace qx
