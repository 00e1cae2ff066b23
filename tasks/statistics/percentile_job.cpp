#include "tasks/statistics/percentile_job.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <span>
#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/matrix_header.h"
#include "core/missing_values.h"
#include "core/result_codes.h"
#include "core/settings_file.h"
#include "core/unit_table.h"
#include "postproc/task_server/attribute_readers.h"
#include "postproc/task_server/task_variables.h"
#include "stats/stat_percentiles.h"
#include "tasks/statistics/statistics_attributes.h"
#include "tasks/statistics/statistics_module.h"
#include "tasks/statistics/statistics_series.h"
#include "timeseries/date_value.h"

namespace qx {

namespace {

// The container of the job type, with its texts.
const JobContainerTexts kPercentileJobsTexts = {
    "TASK-PERCENTILE",
    "TASK-PERCENTILE {Container}: unable to allocate {Ini}!",
    "all TASK-PERCENTiLE Types are already in use {Create}!",
    "",
    "TASK-PERCENTILE {ID}: unable to allocate {Ini}!",
    "TASK-PERCENTILE {objptr}: unable to allocate {Create}!"};
JobContainer<PercentileJob> g_percentile_jobs{kPercentileJobsTexts};

}  // namespace

JobContainer<PercentileJob>& percentile_jobs() { return g_percentile_jobs; }

namespace {

std::string perc_section(std::string_view section) { return std::string(trim_right_blanks(section)); }

// Percentiles or Month: a count, or "{name}" with a Count and as many rows,
// each through `take`. A negative count is 0.
template <class Take>
bool read_perc_rows(int32_t unit, std::string_view section, std::string_view file, std::string_view key, int32_t max,
               int32_t& count, Take take) {
  const std::string s = perc_section(section);
  const std::string k(key);
  Text512 value;
  int32_t status = 0;
  INI_GET_STRING(unit, file, section, key, "", value, status);
  if (status < 0) {
    stat_error(s + ":Attribute \"" + k + "\" not found!");
    return false;
  }
  if (value.len() == 0) {
    stat_error(s + ":Attribute \"" + k + "\" not set!");
    return false;
  }
  if (TASK_PARAM_NUMBER(value.view()) >= 1) {
    stat_error(s + ":Attribute \"" + k + "\" not possible as variable!");
    return false;
  }
  const std::string too_large = s + ":\"" + k + "\" is too large! Maximum possible:" + stat_i5(max);
  const std::string_view v = value.view();
  if (v[0] != '{') {
    int32_t n = 0;
    if (!attr_read_int(v, n)) {
      stat_error("Wrong format at \"" + k);
      return false;
    }
    if (n > max) {
      stat_error(too_large);
      return false;
    }
    count = std::max(n, 0);
    return true;
  }
  const std::string_view rows = v.size() >= 2 ? v.substr(1, v.size() - 2) : std::string_view();
  const int32_t n = INI_GET_INT(unit, file, rows, "Count", 0, status);
  if (n > max) {
    stat_error(too_large);
    return false;
  }
  count = std::max(n, 0);
  std::string item;
  for (int32_t i = 0; i < count; ++i) {
    if (!stat_next_row_item(unit, item) || !take(i, item)) {
      stat_error(std::string(trim_right_blanks(rows)) + ": Error while reading Percentiles!");
      return false;
    }
  }
  return true;
}

}  // namespace

// Percentiles and Month: the rows after the table.
bool perc_read_rest(PercentileJob& job, int32_t unit, std::string_view section, std::string_view file);
std::string perc_not_opened(std::string_view file);

namespace {

// Input and Output: a task-variable reference only, each with its own text.
constexpr JobAttribute<PercentileJob> kPercentileAttributes[] = {
    {.key = "Input",
     .kind = AttrKind::VARIABLE,
     .target = {.text = [](PercentileJob& j) { return TextOut(j.Input); }, .variable = &PercentileJob::input_var},
     .not_found = [](std::string_view s, std::string_view, std::string_view) {
       return perc_section(s) + ":Attribute {Input} is not set as variable!";
     },
     .absent = AttrAbsent::fail_error,
     .unset = AttrText(attr_head_input_unset_en, "\" not set! {TPERC_PROCESS}"),
     .doc = kStatDocInput,
     .doc_type = "FILE"},
    {.key = "Output",
     .kind = AttrKind::VARIABLE,
     .target = {.text = [](PercentileJob& j) { return TextOut(j.Output); }, .variable = &PercentileJob::output_var},
     .not_found = [](std::string_view s, std::string_view, std::string_view) {
       return perc_section(s) + ":Attribute {Output} not set as variable!";
     },
     .absent = AttrAbsent::fail_error,
     .output = true,
     .temporary = kStatTemporary,
     .doc = kStatDocOutput,
     .doc_type = "FILE"},
    {.key = "Key",
     .kind = AttrKind::STRING,
     .target = {.text = [](PercentileJob& j) { return TextOut(j.Key); }, .variable = &PercentileJob::key_var},
     .doc = "A text written as `Key=` into the header of the result file and at the head of every level row (its "
            "first 15 characters), e.g. the name of the series. Absent or empty: blank, with a WARNING."},
};

// The keys read after the table (perc_read_rest), for the page of the job types.
constexpr JobAttribute<PercentileJob> kPercentileDocRows[] = {
    {.key = "Percentiles",
     .variable = false,
     .mandatory = true,
     .read = false,
     .doc = "The levels: `{name}`, and the levels are the rows after the `Count=` line of the section [name] (see "
            "LEVELS below), at most 50. A plain number n gives n levels of 0, each written as -9999.0. A task "
            "variable may not stand here.",
     .doc_type = "{section} or INT"},
    {.key = "Month",
     .variable = false,
     .mandatory = true,
     .read = false,
     .doc = "The month columns: `{name}`, and the calendar months are the rows after the `Count=` line of the "
            "section [name] (see MONTHS below), at most 12; each column holds the percentiles of the values of its "
            "month. `0` (or a section whose Count is 0): one column, headed 0, over the whole series. A plain "
            "number n above 0 gives n columns of month 0, which hold no value. A task variable may not stand here.",
     .doc_type = "{section} or INT"},
};

constexpr JobDocEntry kPercentileSections[] = {
    {"LEVELS (the section Percentiles names)",
     "`Count=<k>` (at most 50), then k lines, each a level as a fraction: 0.5 is the median, 0.9 the value that 90 % "
     "of the values do not exceed. A level of 0 or less or of 1 or more is written as -9999.0. The first blank- or "
     "comma-delimited word of a line counts; lines whose word begins with `*` or `#` and empty lines are passed "
     "over."},
    {"MONTHS (the section Month names)",
     "`Count=<k>` (at most 12), then k lines, each a calendar month 1 to 12 (another number fails READ), read as "
     "the levels are."},
};
constexpr JobDocEntry kPercentileOutputs[] = {
    {"Output",
     "A matrix result file (`Job=PERCENTILE`, `CountRow=` the number of levels, `CountCol=` the number of month "
     "columns + 1): the header `[TASK-SERVER]`, `[MatrixHeader]` and `[MATRIX]` `Start=2`; the column line `Key`, "
     "`Perc` and the month of every column (0: the whole series); then one line per level, separated by tabs: the "
     "Key, the level and the value of the level in each month column, in the unit of the series. The value is "
     "interpolated linearly at the rank 1 + (M - 1) p of the M sorted valid values; a column without a valid "
     "value has -9999.999."},
};
static_assert(job_attributes_valid<PercentileJob>(kPercentileAttributes));

constexpr JobKit<PercentileJob> kPercentileKit = {
    .jobs = percentile_jobs,
    .terminate = TSTATIST_TERMINATE,
    .release = TSTATIST_TERMINATE,
    .number = &PercentileJob::slot,
    .id = &PercentileJob::id,
    .preamble = {stat_progress, perc_not_opened, stat_error},
    .read_mark = "{TPERC_READ}",
    .section = &PercentileJob::section,
    .attributes = kPercentileAttributes,
    .read_rest = perc_read_rest,
    .process = [](int32_t id, const JobCall&) { return TPERC_PROCESS(id); },
    .doc = JobDoc<PercentileJob>{
        .summary = "Computes the percentiles of one binary series at the levels of Percentiles, over the whole "
                   "series or separately for each calendar month of Month, and writes them as a matrix, one row "
                   "per level and one column per month. Missing values are left out. Its messages are English.",
        .more_rows = {kPercentileDocRows},
        .sections = kPercentileSections,
        .outputs = kPercentileOutputs},
};
using PercentileLife = JobLife<PercentileJob, kPercentileKit>;

}  // namespace

std::string perc_not_opened(std::string_view file) {
  return "Unable to open file \"" + std::string(trim_right_blanks(file)) + "\" !";
}

JobTypeOps TPERC_OPS() { return PercentileLife::ops(); }
bool TPERC_INI(int32_t n) { return PercentileLife::INI(n); }
int32_t TPERC_CREATE() { return PercentileLife::CREATE(); }
PercentileJob* TPERC_FIND(int32_t id) { return PercentileLife::FIND(id); }
PercentileJob* TPERC_GETOBJ(int32_t slot) { return PercentileLife::FIND(slot); }
void TPERC_FREE() {
  TSTATIST_TERMINATE();
  percentile_jobs().FREE();
}

bool TPERC_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  return PercentileLife::READ(id, section, unit, file);
}

bool perc_read_rest(PercentileJob& job, int32_t unit, std::string_view section, std::string_view file) {
  const bool levels = read_perc_rows(unit, section, file, "Percentiles", TPERC_MAX_LEVELS, job.level_count,
                                [&job](int32_t i, const std::string& item) {
                                  return attr_read_real(item, job.R4P[i]);
                                });
  if (!levels) return false;
  return read_perc_rows(unit, section, file, "Month", TPERC_MAX_MONTHS, job.month_count,
                   [&job](int32_t i, const std::string& item) {
                     int32_t m = 0;
                     if (!attr_read_int(item, m) || m < 1 || m > 12) return false;
                     job.IMONTH[i] = m;
                     return true;
                   });
}

bool TPERC_PROCESS_WRITE(PercentileJob& job) {
  const int32_t unit = statistics_state().output_unit;
  const std::string out(job.Output.view());
  if (FILE_OPEN_TEXT(unit, out, 3) != 1) {
    stat_error("Unable to open file \"" + out + "\"!");
    FILE_CLOSE(unit);
    return false;
  }
  const int32_t columns = std::max(job.month_count, 1);
  bool ok = MATRIX_WRITE_HEADER(unit, "PERCENTILE", job.Key.view(), "\t", 1, 1, job.level_count, columns + 1,
                                "STRING", "STRING", "SNGL", 2);
  std::string line = " ";
  stat_put_right(line, "Key", 15);
  line += '\t';
  stat_put_right(line, "Perc", 5);
  line += '\t';
  for (int32_t j = 0; j < columns; ++j) {
    line += '\t';
    put_I(line, job.IMONTH[j], 10);
  }
  ok = ok && unit_write_line(unit, line) == UnitError::None;
  std::string key(job.Key.view().substr(0, std::min<size_t>(job.Key.len(), 15)));
  key.resize(15, ' ');
  for (int32_t i = 0; ok && i < job.level_count; ++i) {
    line.assign(" ");
    line += key;
    line += '\t';
    put_F(line, job.R4P[i], 5, 2);
    line += '\t';
    for (int32_t j = 0; j < columns; ++j) {
      line += '\t';
      put_F(line, job.R4PRESULT[j][i], 10, 3);
    }
    ok = unit_write_line(unit, line) == UnitError::None;
  }
  if (!ok) stat_error("Error while writing values to file \"" + out + "\" {TPERC_PROCESS_WRITE}!");
  FILE_CLOSE(unit);
  return ok;
}

bool TPERC_PROCESS(int32_t id) {
  PercentileJob* found = TPERC_FIND(id);
  if (found == nullptr) {
    TSTATIST_FREEWORK();
    return true;
  }
  PercentileJob& job = *found;
  stat_progress("PERCENTILE;" + std::string(job.section.view()));
  stat_set_units(TPERC_UNIT_BASE, job.slot);
  bool ok = false;
  if (bind_job_attributes<PercentileJob>(kPercentileAttributes, job) && TSTATIST_PROCESS_READBIN(job.Input.view(), true)) {
    // The series is read once; its values are grouped by month, in series
    // order within each month, in one pass (the month of every value found
    // once), and each month column takes its month's group.
    StatisticsWork& w = statistics_state().work;
    const size_t n = static_cast<size_t>(w.value_count);
    const int32_t columns = std::max(job.month_count, 1);
    const bool by_month = job.month_count > 0;
    // Group m (1 to 12, 0 for a date without a month) is M_R4ARR2[start[m], start[m + 1]).
    std::array<size_t, 14> start{};
    if (by_month) {
      w.M_I2ARR.resize(n);
      std::array<size_t, 13> count{};
      for (size_t k = 0; k < n; ++k) {
        const int32_t m = DATE_MONTH(w.M_R8ARR[k]);
        const int16_t g = static_cast<int16_t>(m >= 1 && m <= 12 ? m : 0);
        w.M_I2ARR[k] = g;
        ++count[static_cast<size_t>(g)];
      }
      for (size_t g = 0; g < 13; ++g) start[g + 1] = start[g] + count[g];
      std::array<size_t, 13> next{};
      std::copy_n(start.begin(), 13, next.begin());
      for (size_t k = 0; k < n; ++k) w.M_R4ARR2[next[static_cast<size_t>(w.M_I2ARR[k])]++] = w.M_R4ARR[k];
    }
    const std::span<const float> levels(job.R4P, static_cast<size_t>(job.level_count));
    for (int32_t j = 0; j < columns; ++j) {
      std::span<const float> values(w.M_R4ARR.data(), n);
      if (by_month) {
        // A month outside 1 to 12 (0 is left by a run without months) has
        // no value, as group 0.
        const int32_t month = job.IMONTH[j];
        const auto g = static_cast<size_t>(month >= 1 && month <= 12 ? month : 0);
        values = std::span<const float>(w.M_R4ARR2.data() + start[g], start[g + 1] - start[g]);
      }
      const std::span<float> result(job.R4PRESULT[j], TPERC_MAX_LEVELS);
      const int32_t r = TSALGO_PERCENTILE(static_cast<int32_t>(values.size()), values, job.level_count, levels,
                                          result);
      if (r == STAT_RC_TOO_FEW_VALUES) {
        // A column without a valid value has no percentile: missing, not 0.
        for (int32_t i = 0; i < job.level_count; ++i) {
          if (job.R4P[i] > 0.0f && job.R4P[i] < 1.0f) result[static_cast<size_t>(i)] = MISSING_VALUE;
          else result[static_cast<size_t>(i)] = -9999.0f;
        }
      }
    }
    if (job.month_count < 1) {
      job.month_count = 1;
      job.IMONTH[0] = 0;
    }
    // Between two values of opposite sign near the largest single-precision
    // numbers a percentile is beyond single precision: such a series has no
    // percentiles to write.
    bool finite = true;
    for (int32_t j = 0; j < columns; ++j)
      for (int32_t i = 0; i < job.level_count; ++i) finite = finite && std::isfinite(job.R4PRESULT[j][i]);
    if (!finite) {
      stat_error("The percentiles of the values of \"" + std::string(trim_right_blanks(job.Input.view())) +
                 "\" exceed the range of single-precision numbers: its values are too large {TPERC_PROCESS}!");
    } else {
      ok = TPERC_PROCESS_WRITE(job);
    }
  }
  TSTATIST_FREEWORK();
  return ok;
}

}  // namespace qx
