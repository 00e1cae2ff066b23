/*
 * Registers the SPI job type and takes one job from its settings section to its result file.
 * Reading the settings fills the periods, weights and, where needed, the gamma parameters of a
 * SpiJob. Processing then binds the task variables, loads the monthly series into R4PREC, has the
 * SPI of each period calculated into R4SPI and writes the parameters and SPI values as matrices.
 * The series passes through the work arrays of drought_state(), which also holds the file units,
 * so it has to be copied into the job before those arrays are released at the end of processing.
 * READ must come before PROCESS, and within READ the periods come before the statistics, whose
 * sections are counted by them.
 */
#include "tasks/drought/spi_job.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/matrix_header.h"
#include "core/settings_file.h"
#include "core/unit_table.h"
#include "postproc/task_server/attribute_readers.h"
#include "postproc/task_server/job_kit.h"
#include "postproc/task_server/series_input.h"
#include "postproc/task_server/task_messages.h"
#include "postproc/task_server/task_variables.h"
#include "tasks/drought/drought_module.h"
#include "tasks/drought/spi_calc.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_text.h"
#include "timeseries/date_value.h"
#include "timeseries/period_reader.h"

namespace qx {

namespace {

// The container of the job type, with its texts.
const JobContainerTexts kSpiJobsTexts = {
    "TASK-DROUGHT SPI",
    "TASK-DROUGHT SPI {Container} could not be allocated {Ini}!",
    "all TASK-DROUGHT SPI Types are occupied {Create}!",
    "",
    "TASK-DROUGHT SPI {ID} could not be allocated {Ini}!"};
// The one container of SPI jobs; code outside this unnamed namespace reaches it through
// spi_jobs(), which the job kit also uses.
JobContainer<SpiJob> g_spi_jobs{kSpiJobsTexts};

}  // namespace

JobContainer<SpiJob>& spi_jobs() { return g_spi_jobs; }

namespace {

// Marks a month without a value in a binary series. TDRO_PROCESS_READBIN hands it to the reader as
// error value and as replacement, and is_error_value recognises it afterwards, so the two must
// keep using the same constant.
constexpr double kErrorValue = -9999.999;

// Number with field width 5, for the limits quoted in error messages.
std::string i5(int64_t n) {
  std::string s;
  put_I(s, n, 5);
  return s;
}
// Number with field width 0, so without padding. It builds section names such as Stat1 and
// headings such as [MATRIX1], where a blank before the digit would give a different name.
std::string int_text(int64_t n) {
  std::string s;
  put_I(s, n, 0);
  return s;
}

// "<section>:Attribut \"<key>\"" and the tail.
std::string attr_msg(std::string_view section, std::string_view key, std::string_view tail) {
  return task_msg({section, ":Attribut \"", key, "\"", tail});
}

// The next row of a section's list: a line that is not empty and does not
// begin with "*" or "#". False at the end of the file.
bool next_row(int32_t unit, std::string& line) {
  // Reads on from the unit's current position, which the callers set by fetching Count from the
  // section just before. The end of the section is not looked for: the caller's row count decides
  // when to stop, so a Count above the real number of rows runs into whatever follows.
  while (unit_read_line(unit, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    // The emptiness test has to stand first, because line[0] is read after it. A mark counts in
    // column one alone; a line with a blank before its "*" is returned as a row.
    if (trim_right_blanks(line).empty() || line[0] == '*' || line[0] == '#') continue;
    return true;
  }
  return false;
}

// The three forms of a row-list attribute.
enum class ListForm { absent, unreadable, variable, section, number };

// Sorts the text of an attribute by its first character and leaves in value what the caller goes
// on with: the section name without braces, or the raw text for a number or variable. A number is
// not checked here, so any other word also comes back as ListForm::number and fails later in
// attr_read_int.
ListForm list_form(int32_t unit, std::string_view file, std::string_view section, std::string_view key,
                   std::string& value) {
  Text512 text;
  int32_t status = 0;
  INI_GET_STRING(unit, file, section, key, "", TextOut(text), status);
  if (status < 0) return ListForm::unreadable;
  const std::string_view v = text.view();
  value.assign(v);
  if (v.empty()) return ListForm::absent;
  if (v[0] == '%') return ListForm::variable;
  if (v[0] == '{') {
    // Cuts the first and the last character: "{Stat}" has 6, so 4 are taken from position 1,
    // giving "Stat". A lone "{" gives an empty name instead of a length that wraps below zero.
    value.assign(v.size() >= 2 ? v.substr(1, v.size() - 2) : std::string_view{});
    return ListForm::section;
  }
  return ListForm::number;
}

// The common answers of the three list attributes to a form other than a
// section or a number; true when the form was one of those two.
bool list_form_usable(ListForm form, std::string_view section, std::string_view key) {
  // Logs the error itself, so a caller that gets false just returns.
  switch (form) {
    case ListForm::absent: dro_error(attr_msg(section, key, " ist nicht gesetzt!")); return false;
    case ListForm::unreadable: dro_error(attr_msg(section, key, " kann nicht gelesen werden!")); return false;
    case ListForm::variable: dro_error(attr_msg(section, key, " darf nicht als Variable gesetzt sein!")); return false;
    default: return true;
  }
}

// Sets period_count and, for a section, the lengths in IAGGMONTH. period_count is stored before
// the rows are read, so after a failed row the job keeps the new count with the lengths partly
// replaced; a job whose READ failed is not fit for processing.
bool read_aggregate_month(SpiJob& job, int32_t unit, std::string_view file, std::string_view section) {
  std::string value;
  const ListForm form = list_form(unit, file, section, "AggregateMonth", value);
  if (!list_form_usable(form, section, "AggregateMonth")) return false;
  const auto too_many = [&](int32_t allowed) {
    dro_error(task_msg({section, ":Attribut \"AggregateMonth\" Anzahl zu hoch! Erlaubt sind maximal:", i5(allowed)}));
    return false;
  };
  if (form == ListForm::number) {
    int32_t n = 0;
    if (!attr_read_int(value, n)) {
      dro_error("Falsches Format bei \"AggregateMonth");
      return false;
    }
    if (n > SPI_PERIODS) return too_many(SPI_PERIODS);
    // A plain number selects the lengths the job holds: a new job holds five.
    int32_t held = 0;
    while (held < SPI_PERIODS && job.IAGGMONTH[held] > 0) ++held;
    // IAGGMONTH is filled from the front, and the first entry that is not positive ends the held
    // lengths. With 3, 6, 9, 12, 24 held, n = 3 selects 3, 6 and 9, while n = 7 passes the limit
    // of SPI_PERIODS but is refused here with 5 as the allowed number.
    if (n > held) return too_many(held);
    job.period_count = n;
    return true;
  }
  int32_t status = 0;
  // Besides giving the count, this call places the unit inside the section for next_row, so no
  // other read on the unit may come between it and the loop.
  const int32_t count = INI_GET_INT(unit, file, value, "Count", 0, status);
  // Must precede the loop, which writes IAGGMONTH[k] without a further bound. A count of zero or
  // less passes, the loop does not run and the job has no periods.
  if (count > SPI_PERIODS) return too_many(SPI_PERIODS);
  job.period_count = count;
  std::string line;
  for (int32_t k = 0; k < count; ++k) {
    int32_t months = 0;
    bool ok = next_row(unit, line);
    if (ok) {
      TextLines lines(line);
      ListReader reader(lines);
      // A length beyond SPI_MONTHS could never be filled by the series, and one below 1 has no
      // sum. Items after the first on the line are ignored.
      ok = reader.read(months) == EDIT_OK && months >= 1 && months <= SPI_MONTHS;
    }
    if (!ok) {
      dro_error(task_msg({value, ": Fehler beim Lesen der Month-Zeilen!"}));
      return false;
    }
    job.IAGGMONTH[k] = months;
  }
  return true;
}

// Fills the twelve monthly factors that TDROSPI_READ_INPUT multiplies into the series as it is
// loaded.
bool read_weights(SpiJob& job, int32_t unit, std::string_view file, std::string_view section) {
  std::string value;
  const ListForm form = list_form(unit, file, section, "WeightsMonthly", value);
  if (!list_form_usable(form, section, "WeightsMonthly")) return false;
  const std::string invalid = task_msg({section, ":Attribute \"WeightsMonthly\" invalid! Number must be 12"});
  if (form == ListForm::number) {
    int32_t n = 0;
    if (!attr_read_int(value, n) || n != 12) {
      dro_error(invalid);
      return false;
    }
    // The plain number 12 assigns nothing; the weights stay as they are, which is 1.0 from the
    // constructor for a new job.
    return true;
  }
  int32_t status = 0;
  if (INI_GET_INT(unit, file, value, "Count", 0, status) != 12) {
    dro_error(invalid + ".");
    return false;
  }
  std::string line;
  // Rows carry no month number, so their order decides: the first row is January, index 0. A
  // missing row would otherwise shift the later ones, which is why a bad line ends the read.
  for (int32_t m = 0; m < 12; ++m) {
    float w = 0.0f;
    bool ok = next_row(unit, line);
    if (ok) {
      TextLines lines(line);
      ListReader reader(lines);
      ok = reader.read(w) == EDIT_OK;
    }
    if (!ok) {
      dro_error(task_msg({value, ": Error while reading WeightMonth-Rows!"}));
      return false;
    }
    job.R4WEIGHTMONTH[m] = w;
  }
  return true;
}

// Loads the gamma parameters for a job that is not calibrated, from one section per period, and
// sets statistic_read once everything has been taken. TDROSPI_PROCESS checks that flag when a
// variable switches calibration off.
bool read_statistic(SpiJob& job, int32_t unit, std::string_view file, std::string_view section) {
  std::string value;
  const ListForm form = list_form(unit, file, section, "Statistic", value);
  if (!list_form_usable(form, section, "Statistic")) return false;
  const std::string too_many_tail = std::string(":Attribut \"Statistic\" Anzahl zu hoch! Erlaubt sind maximal:");
  if (form == ListForm::number) {
    int32_t n = 0;
    if (!attr_read_int(value, n)) {
      dro_error("Falsches Format bei \"Statistic");
      return false;
    }
    if (n > 12) {
      dro_error(task_msg({section, too_many_tail, i5(12)}));
      return false;
    }
    // A plain number loads no parameters but still counts as a statistic that was given, so the
    // job runs with what its tables already hold.
    job.statistic_read = true;
    return true;
  }
  std::string line;
  // Depends on period_count, so read_aggregate_month must have run. With value "Stat" and 3
  // periods, the sections Stat1, Stat2 and Stat3 are read.
  for (int32_t k = 1; k <= job.period_count && k <= SPI_PERIODS; ++k) {
    const std::string name = value + int_text(k);
    int32_t status = 0;
    // Finding Count also moves the unit into the section of this period; the rows below are read
    // from there.
    if (INI_GET_INT(unit, file, name, "Count", 0, status) > 12) {
      dro_error(task_msg({name, too_many_tail, i5(12)}));
      return false;
    }
    for (int32_t r = 0; r < 12; ++r) {
      int32_t month = 0;
      float alpha = 0.0f;
      float beta = 0.0f;
      float gamma = 0.0f;
      float pzero = 0.0f;
      bool ok = next_row(unit, line);
      if (ok) {
        TextLines lines(line);
        ListReader reader(lines);
        // The order month, alpha, beta, gamma, pzero is the column order TDROSPI_WRITE_MATRIX
        // writes, which lets its rows be copied into a settings file. Change both together. The
        // range check on month also protects the table index.
        ok = reader.read_all(month, alpha, beta, gamma, pzero) == EDIT_OK && month >= 1 && month <= 12;
      }
      if (!ok) {
        dro_error(value + ": Fehler beim Lesen der Statistic-Values: " + name);
        return false;
      }
      // The month in the row picks the slot, not the row's position, so rows may stand in any
      // order and a repeated month overwrites the earlier one. Example: section 2, month 3 goes to
      // [1][2].
      job.R4ALPHA[k - 1][month - 1] = alpha;
      job.R4BETA[k - 1][month - 1] = beta;
      job.R4GAMM[k - 1][month - 1] = gamma;
      job.R4PZERO[k - 1][month - 1] = pzero;
    }
  }
  job.statistic_read = true;
  return true;
}

// A value of the binary reader that stands for no value (no valid neighbour).
bool is_error_value(float v) { return std::fabs(static_cast<double>(v) - kErrorValue) <= 0.001; }

// A German date text as date fields: all 0 for a blank one; false for an invalid one.
bool date_fields(std::string_view german, DateParts& parts) {
  // Clearing first means that an invalid text leaves zeros behind, never half a date, since the
  // fields are split only after both checks have passed.
  parts = DateParts{};
  if (trim_right_blanks(german).empty()) return true;
  DateText17 intern;
  DATE_GER2INTERN(trim_right_blanks(german), MutableText(intern));
  if (!DATE_CHECK(MutableText(intern)) || DATE_TEXT2R8(intern.full()) == DATE_ERROR_VALUE) return false;
  DATE_TEXT_SPLIT(intern.full(), parts.year, parts.month, parts.day, parts.hour, parts.minute, &parts.second);
  return true;
}

}  // namespace

// Tells a month without SPI from one with a value. Near -99 neighbouring floats lie about 7.6e-6
// apart, so the tolerance of 1e-6 lets nothing but the marker through; a computed index that is
// merely close to it still counts as a value.
bool spi_empty(float v) { return std::fabs(v - SPI_EMPTY) <= 1e-6f; }

// Starts with no precipitation and no SPI in any month, and with neutral weights. The weights of
// 1.0 are what a plain WeightsMonthly=12 relies on.
SpiJob::SpiJob() {
  R4PREC.fill(SPI_EMPTY);
  R4WEIGHTMONTH.fill(1.0f);
  for (auto& period : R4SPI) period.fill(SPI_EMPTY);
}

namespace {

// Input and Output must be task variables.
bool spi_is_variable(int32_t var, const AttrContext& at) {
  // A variable number of 1 or more means that the attribute named a task variable; a literal file
  // name leaves it below that and makes READ fail with this message.
  if (var >= 1) return true;
  dro_error(task_msg({at.section, ":Attribute {", at.key, "} is not a variable!"}));
  return false;
}

// The attributes handled by the generic reader. The same table is used twice: by the kit at READ,
// and by bind_job_attributes at the start of TDROSPI_PROCESS, where values given as variables are
// put in. A new row therefore affects both steps.
constexpr JobAttribute<SpiJob> kSpiAttributes[] = {
    {.key = "Input",
     .target = {.text = [](SpiJob& j) { return TextOut(j.Input); }, .variable = &SpiJob::input_var},
     .check = [](SpiJob& job, const AttrContext& at) { return spi_is_variable(job.input_var, at); },
     .unset = AttrText(
         [](std::string_view, std::string_view, std::string_view n) { return "Input for variable <%" + std::string(n); },
         "> not set! {TDROSPI_PROCESS}"),
     .doc = "The monthly precipitation series the job reads (its format: InputFormat), given as a task variable "
            "`%n` whose value is its file name (a file name written here is refused and READ fails).",
     .doc_type = "FILE",
     .doc_default = "required"},
    {.key = "Output",
     .target = {.text = [](SpiJob& j) { return TextOut(j.Output); }, .variable = &SpiJob::output_var},
     .check = [](SpiJob& job, const AttrContext& at) { return spi_is_variable(job.output_var, at); },
     .output = true,
     .temporary = "taskdroOut",
     .doc = "The matrix result file the job writes, given as a task variable `%n` (a file name written here is "
            "refused and READ fails). A variable without a value makes the job write `%<n>taskdroOut.tmp$` and give "
            "the variable that name.",
     .doc_type = "FILE",
     .doc_default = "required"},
    {.key = "Key",
     .target = {.text = [](SpiJob& j) { return TextOut(j.Key); }, .variable = &SpiJob::key_var},
     .doc = "A text written as `Key=` into the header of the result file. Absent: blank, with a WARNING."},
    // Absent or not a truth value: calibrated from the series. A variable is
    // bound at PROCESS, the value staying as it was.
    {.key = "Calibration",
     .kind = AttrKind::BOOL,
     .target = {.boolean = &SpiJob::Calibration, .variable = &SpiJob::calibration_var},
     .not_found = {TASK_MSG_NOTFOUND, " Wird auf 1=TRUE\" gesetzt!"},
     .absent_value = "TRUE",
     .absent_sets = true,
     .doc = "Where the gamma distribution of each calendar month and period comes from.",
     .doc_values = "1: fitted to the series itself (also `TRUE`, `WAHR`)\n"
                   "0: taken from the rows of Statistic, which is then required"},
    // Only a literal format stays; absent or a variable, none until PROCESS.
    {.key = "InputFormat",
     .target = {.text = [](SpiJob& j) { return TextOut(j.InputFormat); }, .variable = &SpiJob::inputformat_var},
     .absent_sets = true,
     .check =
         [](SpiJob& job, const AttrContext& at) {
           if (at.outcome == AttrOutcome::variable) job.InputFormat = Text512{};
           return true;
         },
     .doc = "The format of the input series, compared exactly. Absent (a WARNING) or any other word: the job fails "
            "when it reads the series.",
     .doc_values = "BIN: a binary series, one value per month (the whole series)\n"
                   "COR: a text file: a header line, then one line per month of year, month and the precipitation in "
                   "hundredths (1234 is 12.34), separated by blanks or commas",
     .doc_default = "none"},
};
// A table that breaks the rules of the attribute reader stops the build here.
static_assert(job_attributes_valid<SpiJob>(kSpiAttributes));

// The keys read after the table (spi_read_rest), for the page of the job types.
constexpr JobAttribute<SpiJob> kSpiDocRows[] = {
    {.key = "AggregateMonth",
     .variable = false,
     .mandatory = true,
     .read = false,
     .doc = "The aggregation periods, in months: `{name}`, and the periods are the rows of the section [name] (see "
            "AggregateMonth rows below), at most 10; or a number n, the first n of 3, 6, 9, 12 and 24 months. Each "
            "period gives the SPI of the sums of that many consecutive months. A task variable may not stand here.",
     .doc_unit = "months",
     .doc_type = "{section} or INT"},
    {.key = "WeightsMonthly",
     .variable = false,
     .mandatory = true,
     .read = false,
     .doc = "The weights by which the value of each calendar month is multiplied before the sums: `{name}`, the 12 "
            "rows of the section [name] (January first), or `12`, every weight 1.0. Another count fails READ. A task "
            "variable may not stand here.",
     .doc_type = "{section} or INT"},
    {.key = "Statistic",
     .variable = false,
     .read = false,
     .doc = "With Calibration=0 (required then): the parameters of the gamma distributions, `{name}`, and the sections "
            "[name1], [name2], ... (one per period) hold them (see Statistic rows below). A number up to 12 leaves "
            "the parameters as they are. Not read with Calibration=1. A task variable may not stand here.",
     .doc_type = "{section} or INT",
     .doc_default = "-"},
};

// Text for the page of the job types, with the limits written out as digits. If SPI_PERIODS or
// SPI_MONTHS changes, or a row layout in the read functions, these strings have to be edited by
// hand.
constexpr JobDocEntry kSpiSections[] = {
    {"AggregateMonth rows",
     "The section [name] of `AggregateMonth={name}`: `Count=<k>` (at most 10), then k lines, each the length of a "
     "period in months (1 to 2400), the first item of the line; empty lines and lines beginning with `*` or `#` "
     "are passed over."},
    {"WeightsMonthly rows",
     "The section [name] of `WeightsMonthly={name}`: `Count=12`, then 12 lines, the weight of January to December, "
     "read as the AggregateMonth rows are."},
    {"Statistic rows",
     "For period k the section [name<k>] of `Statistic={name}` ([Stat1], [Stat2], ...): `Count=12`, then 12 lines, "
     "each the month (1 to 12), alpha, beta (the scale), gamma (the shape) and pzero (the share of months without "
     "precipitation), separated by blanks or commas; the layout of the statistics matrices a calibrating job "
     "writes, so those rows can be copied."},
};
// Describes the file as TDROSPI_WRITE_MATRIX lays it out; headings, column order and the empty
// marker have to be kept in step with that function.
constexpr JobDocEntry kSpiOutputs[] = {
    {"Output",
     "A matrix result file (`Job=DROUGHTINDEX_SPI`, `CountMatrix=` the number of periods + 1), separated by tabs: "
     "per period k a matrix `[MATRIX<k>]`, `Count= 12`, the line `#month alpha beta gamma pzero` and one line per "
     "calendar month with the parameters of its gamma distribution (fitted, or those of Statistic); then the SPI "
     "matrix `[MATRIX<n+1>]`, `Start=  2`, the line `#year month` and the period lengths (`3m`, `12m`, ...), and "
     "one line per month from the first month the first period has an SPI to its last: year, month and the SPI of "
     "every period (dimensionless, the standard normal quantile of the month's sum; -99.000 where a period has "
     "none)."},
};

// The three lists, and the statistics only where they are needed: when the
// job is not calibrated, or when a variable decides and they are given.
bool spi_read_rest(SpiJob& job, int32_t unit, std::string_view, std::string_view file) {
  // Runs after the attribute table, since it needs Calibration and calibration_var. The periods
  // must be read before the statistics, because period_count tells read_statistic how many
  // sections to expect.
  const std::string_view s = job.section.view();
  if (!read_aggregate_month(job, unit, file, s)) return false;
  if (!read_weights(job, unit, file, s)) return false;
  // When Calibration is a variable its value is not known until PROCESS, so a missing Statistic
  // cannot be judged yet. An empty attribute is accepted here and statistic_read stays unset for
  // the later check; one that is given, or that cannot be read, goes through read_statistic and
  // its error messages.
  if (job.calibration_var > 0) {
    Text512 text;
    int32_t status = 0;
    INI_GET_STRING(unit, file, s, "Statistic", "", TextOut(text), status);
    if (status >= 0 && text.len() == 0) return true;
    return read_statistic(job, unit, file, s);
  }
  // The series itself supplies the parameters, so Statistic is not looked at, even if it is
  // present and malformed.
  if (job.Calibration) return true;
  return read_statistic(job, unit, file, s);
}

// Writes the mark behind the log separator, the same form as the start line of TDROSPI_PROCESS.
void spi_progress(std::string_view mark) {
  LOG_WRITE(std::string(trim_right_blanks(LOG_SEPARATOR())) + std::string(mark));
}
std::string spi_not_opened(std::string_view file) {
  return "<" + std::string(trim_right_blanks(file)) + "> unable to open!";
}

// Ties the job type to the generic life cycle: SpiLife takes INI, CREATE, FIND and READ from these
// entries, and the public functions below just forward to it. Processing goes the other way, from
// the kit into TDROSPI_PROCESS, which receives the id and looks the job up again.
constexpr JobKit<SpiJob> kSpiKit = {
    .jobs = spi_jobs,
    .terminate = TDRO_TERMINATE,
    .number = &SpiJob::slot,
    .id = &SpiJob::id,
    .preamble = {.progress = spi_progress, .not_opened = spi_not_opened, .error = dro_error},
    .read_mark = "{TDROSPI_READ}",
    .section = &SpiJob::section,
    .attributes = kSpiAttributes,
    .read_rest = spi_read_rest,
    .process = [](int32_t id, const JobCall&) { return TDROSPI_PROCESS(id); },
    .doc = JobDoc<SpiJob>{
        .summary = "Computes the Standardized Precipitation Index (SPI) of a monthly precipitation series for up to "
                   "ten aggregation periods: the sums of each period's number of consecutive months are fitted, "
                   "per calendar month, by a gamma distribution with a probability of zero, and every sum is turned "
                   "into the standard normal quantile of its probability. Months of the years 1881 to 2079 are "
                   "used.",
        .more_rows = {kSpiDocRows},
        .sections = kSpiSections,
        .outputs = kSpiOutputs},
};
using SpiLife = JobLife<SpiJob, kSpiKit>;

}  // namespace

JobTypeOps TDROSPI_OPS() { return SpiLife::ops(); }
bool TDROSPI_INI(int32_t n) { return SpiLife::INI(n); }
int32_t TDROSPI_CREATE() { return SpiLife::CREATE(); }
SpiJob* TDROSPI_FIND(int32_t id) { return SpiLife::FIND(id); }
SpiJob* TDROSPI_GETOBJ(int32_t slot) { return SpiLife::FIND(slot); }
void TDROSPI_FREE() { spi_jobs().FREE(); }

bool TDROSPI_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  return SpiLife::READ(id, section, unit, file);
}

// Reads a binary series into the shared work arrays, limited by two German date texts; a blank one
// is passed on as all zeros. The result is false for an invalid date or a failed read, while a
// series with zero values is still true with value_count 0.
bool TDRO_PROCESS_READBIN(int32_t unit, std::string_view start, std::string_view end, std::string_view file) {
  DroughtWork& w = drought_state().work;
  const std::string name(trim_right_blanks(file));
  bool ok = false;
  DateParts from;
  DateParts to;
  if (!date_fields(start, from)) {
    dro_error("Attribute <StartDate> is invalid!");
  } else if (!date_fields(end, to)) {
    dro_error("Attribute <EndDate> is invalid!");
  } else {
    const SeriesReadTexts texts{
        .error = [](std::string_view t) { dro_error(t); },
        .named = [](std::string_view head, std::string_view f) {
          return std::string(head) + " <" + std::string(f) + "> {TDRO_PROCESS_READBIN}!";
        },
        .read_failed = "Error while readin value from binary file",
        .no_values = "No values found in binary file",
        .overflow = "More values read than allocated! {TDRO_PROCESS_READBIN}!",
        .no_memory_text = "Error while allocating values {TDRO_PROCESS_READBIN}!"};
    // Replacing with the error value keeps missing months recognisable after the conversion to
    // float; TDROSPI_READ_INPUT then leaves them empty rather than taking them for measured
    // amounts.
    const SeriesReadOptions options{.from = from,
                                    .to = to,
                                    .interpretation = 1,
                                    .gap_mode = 3,
                                    .error_value = kErrorValue,
                                    .replacement = static_cast<float>(kErrorValue)};
    const int32_t got = TASK_READ_SERIES(unit, name, options, texts, w.M_R8ARR, w.M_R4ARR);
    // A negative result means failure; the count is held at 0 so that nobody loops over a negative
    // number.
    w.value_count = std::max(got, 0);
    ok = got >= 0;
  }
  // Reached on every path, including the ones where a date was refused before any reading.
  FILE_CLOSE(unit);
  return ok;
}

// Reads the text format in two passes over the file, because the work arrays must be allocated
// before they are filled: the first pass checks and counts the records, the second stores them.
// The unit stays open on success and on failure; TDROSPI_PROCESS closes it at its end.
bool TDROSPI_READ_ORG(SpiJob& job, int32_t unit) {
  DroughtWork& w = drought_state().work;
  const std::string name(job.Input.view());
  if (FILE_OPEN_TEXT(unit, name, 1) != 1) {
    dro_error("Error while opening input file <" + name + "> {TDROSPI_READ_ORG}!");
    return false;
  }
  const auto failed = [&]() {
    dro_error("Error while reading header from input file <" + name + "> {TDRO_PROCESS_READBIN}!");
    return false;
  };
  // One record: year, month 1..12 and the value in hundredths.
  const auto record = [](const std::string& line, int32_t& year, int32_t& month, int32_t& value) {
    TextLines lines(line);
    ListReader reader(lines);
    return reader.read_all(year, month, value) == EDIT_OK && month >= 1 && month <= 12;
  };
  std::string line;
  // The line read here is the header, which is dropped unchecked. A file without any line fails at
  // this point.
  if (unit_rewind(unit) != UnitError::None || !unit_read_line(unit, line)) return failed();
  int32_t count = 0;
  int32_t year = 0;
  int32_t month = 0;
  int32_t value = 0;
  while (unit_read_line(unit, line)) {
    // Blank lines do not count as records, and a lone carriage return is treated as blank. The
    // second pass has to use the same test, or its records would no longer match the count.
    if (trim_right_blanks(line).empty() || line == "\r") continue;
    if (!record(line, year, month, value)) return failed();
    ++count;
  }
  if (unit_rewind(unit) != UnitError::None || !unit_read_line(unit, line)) return failed();
  // Room for exactly the counted records; the bound j < count below keeps the second pass inside
  // it.
  if (!TDRO_ALLOC_VALUES(1, count)) return false;
  int32_t j = 0;
  while (j < count && unit_read_line(unit, line)) {
    if (trim_right_blanks(line).empty() || line == "\r") continue;
    if (!record(line, year, month, value)) return failed();
    // Each record is dated to midnight on the first of its month. A line "1990 3 1234" becomes 1
    // March 1990 with 12.34.
    w.M_R8ARR[static_cast<size_t>(j)] = DATE_JOIN(year, month, 1, 0, 0, 0);
    w.M_R4ARR[static_cast<size_t>(j)] = static_cast<float>(value) / 100.0f;
    ++j;
  }
  w.value_count = j;
  return true;
}

// Loads the series into R4PREC, one slot per calendar month. Clearing the array first makes months
// absent from the input count as empty and keeps values of an earlier run out.
bool TDROSPI_READ_INPUT(SpiJob& job, int32_t unit) {
  job.R4PREC.fill(SPI_EMPTY);
  const std::string_view format = job.InputFormat.view();
  bool read = false;
  // A format that is neither of these two, blank included, leaves read false and ends in the error
  // below.
  if (format == "COR") {
    read = TDROSPI_READ_ORG(job, unit);
  } else if (format == "BIN") {
    read = TDRO_PROCESS_READBIN(unit, job.StartDate.view(), job.EndDate.view(), job.Input.view());
  }
  if (!read) {
    dro_error("Error while reading input from file <" + std::string(job.Input.view()) + "> ! [TDROSPI_READ_INPUT]");
    return false;
  }
  const DroughtWork& w = drought_state().work;
  // Takes the smaller of count and array size, so the loop stays inside the array whatever the
  // reader reported.
  const int32_t n = std::min<int32_t>(w.value_count, static_cast<int32_t>(w.M_R4ARR.size()));
  for (int32_t i = 0; i < n; ++i) {
    const float v = w.M_R4ARR[static_cast<size_t>(i)];
    // No value at all is no dry month.
    if (is_error_value(v)) continue;
    const DATE_VALUE d = w.M_R8ARR[static_cast<size_t>(i)];
    const int32_t y = DATE_YEAR(d);
    const int32_t m = DATE_MONTH(d);
    // Guards the index that follows. January 1881 lands in slot 12 and December 2079 in slot (2079
    // - 1880) * 12 + 11 = 2399; the twelve slots of 1880 are never filled.
    if (y < 1881 || y > 2079 || m < 1 || m > 12) continue;
    // The weight is applied once, here, so the sums of every period are built from weighted
    // months. If a month occurs twice, the later value replaces the earlier one.
    job.R4PREC[static_cast<size_t>((y - 1880) * 12 + m - 1)] = v * job.R4WEIGHTMONTH[static_cast<size_t>(m - 1)];
    ++job.row_count;
  }
  return true;
}

// Writes one parameter matrix per period and then a single SPI matrix for all periods. The first
// period alone decides which months get a row: gaps inside its range are written with the empty
// marker, and months outside it are left out even if another period has a value there.
bool TDROSPI_WRITE_MATRIX(SpiJob& job) {
  DroughtModuleState& s = drought_state();
  const std::array<float, SPI_MONTHS>& first_period = job.R4SPI[0];
  // Row numbers are 1-based, with 0 for "none found". That 0 keeps both searches going until the
  // first hit from either end.
  job.first_row = 0;
  job.last_row = 0;
  for (int32_t i = 1; i <= SPI_MONTHS && job.first_row == 0; ++i)
    if (!spi_empty(first_period[static_cast<size_t>(i - 1)])) job.first_row = i;
  for (int32_t i = SPI_MONTHS; i >= 1 && job.last_row == 0; --i)
    if (!spi_empty(first_period[static_cast<size_t>(i - 1)])) job.last_row = i;
  // Without any value of the first period the SPI matrix has no rows.
  job.row_count = job.first_row > 0 ? job.last_row - job.first_row + 1 : 0;
  // The readers limit the count upwards but let a negative one through, so both ends are clamped
  // before it sizes the header and the loops.
  const int32_t periods = std::min(std::max(job.period_count, 0), SPI_PERIODS);

  const std::string output(job.Output.view());
  const int32_t unit = s.output_unit;
  // Removes the result of an earlier run before the new file is opened.
  FILE_DELETE(output);
  if (FILE_OPEN_TEXT(unit, output, 3) != 1) {
    dro_error("File <" + output + "> cannot be opened for writing!");
    FILE_CLOSE(unit);
    FILE_CLOSE(s.third_unit);
    return false;
  }
  const auto put = [&](std::string_view line) { return unit_write_line(unit, line) == UnitError::None; };
  // The SPI matrix has the columns year and month besides the periods, hence periods + 2, and it
  // follows the parameter matrices, hence periods + 1 matrices. With 3 periods that is 5 columns
  // and 4 matrices.
  bool ok = MATRIX_WRITE_HEADER(unit, "DROUGHTINDEX_SPI", job.Key.view(), "\t", 0, 1, job.row_count, periods + 2,
                                "STRING", "STRING", "SNGL", -1, periods + 1);
  std::string line;
  // From here on ok goes through every write and loop condition: the first failed line stops the
  // output, and the error is logged once at the end. What was written up to then stays in the
  // file.
  for (int32_t k = 1; ok && k <= periods; ++k) {
    ok = put("[MATRIX" + int_text(k) + "]") && put("Count= 12") && put("#month\talpha\tbeta\tgamma\tpzero");
    for (int32_t m = 0; ok && m < 12; ++m) {
      line.clear();
      put_I(line, m + 1, 5);
      // The order of the tables must match the heading line above and the order read_statistic
      // expects.
      for (const auto* table : {&job.R4ALPHA, &job.R4BETA, &job.R4GAMM, &job.R4PZERO}) {
        line += '\t';
        put_F(line, (*table)[static_cast<size_t>(k - 1)][static_cast<size_t>(m)], 15, 5);
      }
      ok = put(line);
    }
  }
  ok = ok && put("");
  ok = ok && put("[MATRIX" + int_text(periods + 1) + "]") && put("Start=  2");
  if (ok) {
    line = "#year\tmonth";
    for (int32_t k = 0; k < periods; ++k) {
      line += '\t';
      put_I(line, job.IAGGMONTH[static_cast<size_t>(k)], 3);
      line += 'm';
    }
    ok = put(line);
  }
  // The test i >= 1 matters when the first period has no value: first_row and last_row are then
  // both 0, so i <= last_row would hold and index -1 would be read.
  for (int32_t i = job.first_row; ok && i >= 1 && i <= job.last_row; ++i) {
    line = " ";
    // Turns the row back into a date, the reverse of the index in TDROSPI_READ_INPUT: row 15 gives
    // 14 / 12 + 1880 = 1881 and 14 % 12 + 1 = 3, so March 1881.
    put_I(line, (i - 1) / 12 + 1880, 4);
    line += '\t';
    put_I(line, (i - 1) % 12 + 1, 4);
    for (int32_t k = 0; k < periods; ++k) {
      line += '\t';
      put_F(line, job.R4SPI[static_cast<size_t>(k)][static_cast<size_t>(i - 1)], 10, 3);
    }
    ok = put(line);
  }
  if (!ok) dro_error("Error while writing values to file <" + output + "> {TDROSPI_WRITE_MATRIX}!");
  FILE_CLOSE(unit);
  FILE_CLOSE(s.third_unit);
  return ok;
}

// Runs the whole job: bind variables, read, calculate, write. Each step depends on the one before,
// and a failure skips the rest but still reaches the clean-up. An id without a job is no failure
// and returns true.
bool TDROSPI_PROCESS(int32_t id) {
  DroughtModuleState& s = drought_state();
  SpiJob* found = TDROSPI_FIND(id);
  bool ok = false;
  if (found == nullptr) {
    ok = true;
  } else {
    SpiJob& job = *found;
    LOG_WRITE(std::string(trim_right_blanks(LOG_SEPARATOR())) + "DROUGHTINDEX_SPI;" + std::string(job.section.view()),
              LOG_KIND_INFO());
    // The units are derived from the slot and kept in the shared state, where the writer and the
    // clean-up pick them up; they must be set before anything is opened.
    s.input_unit = TDRO_UNIT_BASE + job.slot;
    s.output_unit = TDRO_UNIT_BASE + 1 + job.slot;
    s.third_unit = TDRO_UNIT_BASE + 2 + job.slot;
    // Puts the values of the task variables into the job. Input, Output, InputFormat and
    // Calibration may not be relied on before this has succeeded.
    if (bind_job_attributes<SpiJob>(kSpiAttributes, job)) {
      bool ready = true;
      // Without calibration from a variable the statistic must have been read.
      if (job.calibration_var > 0) {
        // The check spi_read_rest had to put off: the variable now turns calibration off, and READ
        // found no Statistic to use in its place.
        if (!job.Calibration && !job.statistic_read) {
          dro_error(attr_msg(job.section.view(), "Statistic", " ist nicht gesetzt!"));
          ready = false;
        }
      }
      // TDROSPI_READ_INPUT adds to this counter without resetting it, so a second run would
      // otherwise start from the old number.
      job.row_count = 0;
      if (ready && TDROSPI_READ_INPUT(job, s.input_unit)) {
        // k is 1-based for the calculation but the arrays start at 0. The array of the period
        // serves as work space for the sums first and holds the SPI afterwards.
        for (int32_t k = 1; k <= job.period_count && k <= SPI_PERIODS; ++k)
          TDROSPI_CALC_SPI(job, k, job.IAGGMONTH[static_cast<size_t>(k - 1)], job.R4SPI[static_cast<size_t>(k - 1)]);
        ok = TDROSPI_WRITE_MATRIX(job);
      }
    }
  }
  // Closes the input that TDROSPI_READ_ORG leaves open. The test passes over a unit that was never
  // assigned, as when no job was found and none ran before.
  if (s.input_unit > 0) FILE_CLOSE(s.input_unit);
  // Releases the shared work arrays on every path. By now the job holds its own copy of the
  // series, so nothing may refer to the work arrays after this call.
  TDRO_FREEWORK();
  return ok;
}

}  // namespace qx
