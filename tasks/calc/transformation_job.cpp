#include "tasks/calc/transformation_job.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "core/cp1252.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/lanes.h"
#include "core/log_file.h"
#include "core/result_codes.h"
#include "core/settings_file.h"
#include "core/settings_lookup.h"
#include "core/unit_table.h"
#include "postproc/task_server/attribute_readers.h"
#include "postproc/task_server/job_attributes.h"
#include "postproc/task_server/job_kit.h"
#include "postproc/task_server/task_messages.h"
#include "postproc/task_server/task_variables.h"
#include "tasks/common/statistics_rows.h"
#include "timeseries/date_value.h"

namespace qx {

namespace {

// The container of the job type, with its texts.
const JobContainerTexts kTransformationJobsTexts = {
    "TASK-TRANSFORMATION",
    "TASK-TRANSFORMATION {Container} konnte nicht allokiert werden {Ini}!",
    "alle TASK-TRANSFORMATION Types bereits besetzt {Create}!",
    ""};
JobContainer<TransformationJob> g_transformation_jobs{kTransformationJobsTexts};

}  // namespace

JobContainer<TransformationJob>& transformation_jobs() { return g_transformation_jobs; }

namespace {

constexpr std::string_view kTransLow = "-1.0E15";
constexpr std::string_view kTransHigh = "1.0E15";
constexpr size_t kTransLineLength = 512;

// The x of points 1..n rise strictly.
bool trans_rising(const std::vector<float>& x, int32_t n) {
  for (int32_t i = 1; i < n; ++i)
    if (!(x[static_cast<size_t>(i - 1)] < x[static_cast<size_t>(i)])) return false;
  return true;
}

// Reads the Count points of function f from the unit's next lines: empty
// lines and lines beginning with "*" or "#" do not count; x and y are the
// first two numbers of a line, y scaled by the factor. Then the ends of the
// function are checked, as the end segments divide by their x difference.
bool trans_read_points(TransformationJob& job, size_t f, int32_t unit, const std::string& reading) {
  std::vector<float>& X = job.R4X[f];
  std::vector<float>& Y = job.R4Y[f];
  const auto n = static_cast<size_t>(job.Count);
  std::string raw;
  for (size_t i = 0; i < n; ++i) {
    std::string_view line;
    for (;;) {
      if (!unit_read_line(unit, raw)) {
        calc_error(reading);
        return false;
      }
      if (raw.size() > kTransLineLength) raw.resize(kTransLineLength);
      line = trim_right_blanks(raw);
      if (!line.empty() && line[0] != '*' && line[0] != '#') break;
    }
    TextLines source(line);
    ListReader reader(source);
    float x = 0.0f;
    float y = 0.0f;
    if (reader.read_all(x, y) != EDIT_OK) {
      calc_error(reading);
      return false;
    }
    X[i] = x;
    Y[i] = y * job.FunctionFactor;
  }
  job.rising[f] = trans_rising(X, job.Count);
  if (job.rising[f]) ttrans_build_search(X.data(), job.Count, job.search[f]);
  else job.search[f].first.clear();
  if (X[0] == X[1] || X[n - 2] == X[n - 1]) {
    calc_error(task_msg({job.section.view(), ":", "Function \"", job.Function.view(), "\" in file \"",
                         job.FunctionInput.view(), "\" needs at least two points with different x at both ends!"}));
    return false;
  }
  return true;
}

// True when the unit stands behind the line of the key (the look-up found it).
bool trans_key_found(int32_t unit, const std::string& key) {
  const std::vector<std::string>* lines = unit_text_lines(unit);
  const size_t pos = unit_line_pos(unit);
  if (lines == nullptr || pos < 1 || pos > lines->size()) return false;
  const SettingsKeyScan scan = settings_find_key_line(*lines, pos - 1, key + "=", false);
  return scan.found && scan.index == pos - 1;
}

bool trans_read_functions(TransformationJob& job, int32_t unit, const std::string& open_message) {
  const std::string_view sec = job.section.view();
  const std::string_view function = job.Function.view();
  const std::string_view file = job.FunctionInput.view();
  int32_t status = 0;
  job.Count = INI_GET_INT(unit, "", function, "Count", 0, status);
  if (status < 0) {
    calc_error(task_msg({sec, ":", "Section \"", function, "\" not found in file \"", file, "\"!"}));
    return false;
  }
  if (job.Count > TTRANS_MAX_POINTS) {
    std::string m = task_msg({sec, ":", "Attribute \"", "Function", "\" Number of entries exceeds",
                              " maximum. Possible entries are: "});
    // The number stands right after the colon.
    m.resize(trim_right_blanks(m).size());
    put_I(m, TTRANS_MAX_POINTS, 5);
    calc_error(m);
    return false;
  }
  // The end segments of a function need two points with different x.
  if (job.Count < 2) {
    calc_error(task_msg({sec, ":", "Function \"", function, "\" in file \"", file,
                         "\" needs at least two points with different x at both ends!"}));
    return false;
  }
  const auto n = static_cast<size_t>(job.Count);
  for (size_t f = 0; f < static_cast<size_t>(TTRANS_FUNCTIONS); ++f) {
    try {
      if (job.R4X[f].size() < n) job.R4X[f].resize(n, 0.0f);
      if (job.R4Y[f].size() < n) job.R4Y[f].resize(n, 0.0f);
    } catch (const std::bad_alloc&) {
      calc_error(open_message);
      return false;
    }
  }
  if (!job.Monthly) {
    const std::string reading = task_msg({open_message, " Error while reading ", " the function in ", " section \"",
                                          function, "\" in file: ", file});
    return trans_read_points(job, 0, unit, reading);
  }
  for (int32_t m = 1; m <= 12; ++m) {
    const std::string key = "Month" + calc_int_text(m);
    INI_GET_INT(unit, "", function, key, 0, status);
    // A month without its key would read the points of whatever follows.
    if (status < 0 || !trans_key_found(unit, key)) {
      calc_error(task_msg({sec, ":", "Attribute \"", key, "\" not found in file \"", file, "\" but \"", "Monthly",
                           " is set as TRUE!"}));
      return false;
    }
    const std::string reading = task_msg({open_message, " Error while reading ", " the function for ", key,
                                          " in section \"", function, "\" in file: ", file});
    if (!trans_read_points(job, static_cast<size_t>(m), unit, reading)) return false;
  }
  return true;
}

// The month of dates: DATE_MONTH's answer kept for the span from the date
// asked up to one second before the next month begins, which surely shares
// it, so that a series asks the calendar about once a month.
class TransMonths {
 public:
  int32_t of(DATE_VALUE d) {
    if (d >= lo_ && d <= hi_) return month_;
    month_ = DATE_MONTH(d);
    lo_ = 1.0;
    hi_ = 0.0;
    if (month_ >= 1 && month_ <= 12) {
      const int32_t year = DATE_YEAR(d);
      const DATE_VALUE next = month_ == 12 ? DATE_JOIN(year + 1, 1, 1, 0, 0) : DATE_JOIN(year, month_ + 1, 1, 0, 0);
      const DATE_VALUE hi = next - 1.0 / 3600.0;
      if (hi >= d && DATE_MONTH(hi) == month_) {
        lo_ = d;
        hi_ = hi;
      }
    }
    return month_;
  }
  // True when d lies in the span of the month last asked for, which ends at last().
  bool spans(DATE_VALUE d) const { return d >= lo_ && d <= hi_; }
  DATE_VALUE last() const { return hi_; }

 private:
  DATE_VALUE lo_ = 1.0;
  DATE_VALUE hi_ = 0.0;  // empty span
  int32_t month_ = 0;
};

}  // namespace

void ttrans_build_search(const float* x, int32_t n, TransSearch& search) {
  search.first.clear();
  const int32_t buckets = n;
  const float range = x[n - 1] - x[0];
  const float scale = static_cast<float>(buckets) / range;
  if (!(range > 0.0f) || !(scale > 0.0f) || !std::isfinite(scale)) return;
  search.x0 = x[0];
  search.scale = scale;
  search.first.resize(static_cast<size_t>(buckets) + 1);
  // As x rise and the bucket of a value never falls as the value rises,
  // every point before first[b] lies below any value of bucket b, and the
  // point first[b + 1] above it.
  int32_t j = 0;
  for (int32_t b = 0; b < buckets; ++b) {
    while (j < n - 1 && lanes::line_bucket(search.x0, search.scale, buckets, x[j]) < b) ++j;
    search.first[static_cast<size_t>(b)] = j;
  }
  search.first[static_cast<size_t>(buckets)] = n - 1;
}

namespace {

// One function as a pass over a series uses it: its arrays and its search
// aid taken out of the job into values of their own, which the pass keeps
// in registers (a result written through a float pointer could otherwise be
// one of the function's own floats, and every value would load them anew).
lanes::LineCurve trans_curve(const float* x, const float* y, int32_t n, const TransSearch* search) {
  lanes::LineCurve c{.x = x, .y = y, .first = nullptr, .n = n, .buckets = 0, .x0 = 0.0f, .scale = 0.0f};
  if (search != nullptr && !search->first.empty()) {
    c.first = search->first.data();
    c.buckets = static_cast<int32_t>(search->first.size()) - 1;
    c.x0 = search->x0;
    c.scale = search->scale;
  }
  return c;
}

}  // namespace

float ttrans_function_value(const float* x, const float* y, int32_t n, const TransSearch* search, float v) {
  return lanes::line_value(trans_curve(x, y, n, search), v);
}

int16_t TTRANS_CALCMODE(std::string_view text) {
  const std::string_view t = trim_right_blanks(text);
  if (t == "TRANSFORM") return 0;
  if (t == "SCALE") return 1;
  return -1;
}

namespace {

std::string trans_must_be_variable(std::string_view section, std::string_view key, std::string_view) {
  return task_msg({section, ":", "Attribute {" + std::string(key) + "} must be a variable!"});
}

// Input and Output are references: one that is left out or unreadable ends READ.
bool trans_reference(TransformationJob&, const AttrContext& at) {
  if (at.outcome != AttrOutcome::absent) return true;
  calc_error(trans_must_be_variable(at.section, at.key, {}));
  return false;
}

// Function and FunctionInput must be given.
bool trans_given(TransformationJob&, const AttrContext& at) {
  if (at.outcome != AttrOutcome::absent) return true;
  calc_error(task_msg({at.section, ":", "Attribute {" + std::string(at.key) + "} must be set!"}));
  return false;
}

// The code of a CalcMode written as a word; none given: TRANSFORM.
bool trans_calc_code(TransformationJob& job, const AttrContext& at) {
  if (at.outcome == AttrOutcome::value) job.calc_code = TTRANS_CALCMODE(job.CalcMode.view());
  else if (at.outcome == AttrOutcome::absent) job.calc_code = 0;
  return true;
}

// A number that is left out, unreadable or no number takes its default; the
// page of the job types says what it does.
constexpr JobAttribute<TransformationJob> trans_number(std::string_view key, std::string_view default_text,
                                                       float TransformationJob::*value,
                                                       int32_t TransformationJob::*variable, std::string_view doc,
                                                       std::string_view doc_unit = {}) {
  return {.key = key,
          .kind = AttrKind::SNGL,
          .target = {.sngl = value, .variable = variable},
          .default_text = default_text,
          .absent_value = default_text,
          .absent_sets = true,
          .read_error_goes_on = true,
          .doc = doc,
          .doc_unit = doc_unit};
}

constexpr JobAttribute<TransformationJob> kTransAttributes[] = {
    {.key = "Input",
     .kind = AttrKind::VARIABLE,
     .target = {.text = [](TransformationJob& j) { return TextOut(j.Input); }, .variable = &TransformationJob::input_var},
     .not_found = trans_must_be_variable,
     .read_error_goes_on = true,
     .check = trans_reference,
     .unset = AttrText(attr_head_input_unset, "\" nicht gesetzt! {TCALC_PROCESS}"),
     .doc = kStatDocInput,
     .doc_type = "FILE",
     .doc_default = "required"},
    {.key = "Output",
     .kind = AttrKind::VARIABLE,
     .target = {.text = [](TransformationJob& j) { return TextOut(j.Output); }, .variable = &TransformationJob::output_var},
     .not_found = trans_must_be_variable,
     .read_error_goes_on = true,
     .check = trans_reference,
     .output = true,
     .temporary = kCalcTemporary,
     .doc = "The binary series the job writes anew, one value per input value with the input's dates, given as a "
            "task variable `%n` (a file name written here is refused and READ fails). A variable without a value "
            "makes the job write `%<n>taskcalcOut.tmp$` and give the variable that name.",
     .doc_type = "FILE",
     .doc_default = "required"},
    {.key = "Function",
     .kind = AttrKind::STRING,
     .target = {.text = [](TransformationJob& j) { return TextOut(j.Function); },
                .variable = &TransformationJob::function_var},
     .not_found = AttrText(TASK_MSG_NOTFOUND, "Attribute {Function} must be set!"),
     .read_error_goes_on = true,
     .check = trans_given,
     .doc = "The name of the function's section in the function file (see Function section below). The function "
            "file is read anew on every run, so a task variable may choose another function per input element.",
     .doc_default = "required"},
    {.key = "FunctionInput",
     .kind = AttrKind::STRING,
     .target = {.text = [](TransformationJob& j) { return TextOut(j.FunctionInput); },
                .variable = &TransformationJob::functioninput_var},
     .not_found = AttrText(TASK_MSG_NOTFOUND, "Attribute {FunctionInput} must be set!"),
     .read_error_goes_on = true,
     .check = trans_given,
     .doc = "The function file: a settings file whose section Function holds the points of the function.",
     .doc_type = "FILE",
     .doc_default = "required"},
    trans_number("FunctionFactor", "1.0", &TransformationJob::FunctionFactor,
                 &TransformationJob::functionfactor_var,
                 "A factor by which every y value of the function is multiplied when it is read."),
    {.key = "Monthly",
     .kind = AttrKind::BOOL,
     .target = {.boolean = &TransformationJob::Monthly, .variable = &TransformationJob::monthly_var},
     .default_text = "0",
     .absent_value = "0",
     .absent_sets = true,
     .read_error_goes_on = true,
     .doc = "Whether one function serves the whole year or each calendar month has its own (keys `Month1` to "
            "`Month12` of the function's section); a value takes the function of the month of its date.",
     .doc_values = "0: one function for the whole year\n1: twelve monthly functions (also `WAHR`, `TRUE` or any integer "
                   "above 0)"},
    {.key = "CalcMode",
     .kind = AttrKind::STRING,
     .target = {.text = [](TransformationJob& j) { return TextOut(j.CalcMode); },
                .variable = &TransformationJob::calcmode_var},
     .default_text = "0",
     .read_error_goes_on = true,
     .check = trans_calc_code,
     .doc = "What is done with the function value y = f(x) of each value x. Compared exactly (upper case); absent or "
            "any other text transforms.",
     .doc_values = "TRANSFORM: the result is f(x)\nSCALE: the result is x times f(x)",
     .doc_default = "0 (transforms)"},
    trans_number("MinYFunc", kTransLow, &TransformationJob::MinYFunc, &TransformationJob::minyfunc_var,
                 "The lower bound of the function value f(x): a smaller one is raised to it (it wins over MaxYFunc)."),
    trans_number("Min", kTransLow, &TransformationJob::Min, &TransformationJob::min_var,
                 "The lower bound of the result: a smaller one is raised to it (it wins over Max).",
                 "the result's unit"),
    trans_number("MaxYFunc", kTransHigh, &TransformationJob::MaxYFunc, &TransformationJob::maxyfunc_var,
                 "The upper bound of the function value f(x): a larger one is lowered to it."),
    trans_number("Max", kTransHigh, &TransformationJob::Max, &TransformationJob::max_var,
                 "The upper bound of the result: a larger one is lowered to it.", "the result's unit"),
};
static_assert(job_attributes_valid<TransformationJob>(kTransAttributes));

constexpr JobDocEntry kTransSections[] = {
    {"Function section (in the file FunctionInput)",
     "`Count=<n>` (at most 10000), the number of points of the function (of each monthly function); then the n "
     "point lines, each x and y (two numbers separated by blanks or a comma, the rest of the line ignored), x "
     "rising; empty lines and lines beginning with `*` or `#` are passed over. With Monthly=1 the keys `Month1=` to "
     "`Month12=` (their values unused) each stand before the n point lines of that month. Between two points f(x) "
     "is interpolated linearly; below the first and above the last point the first and the last segment are "
     "extended."},
};
constexpr JobDocEntry kTransOutputs[] = {
    {"Output",
     "A binary series of as many values as the input, with the input's dates: each value the result of CalcMode "
     "within Min and Max; no header information (`.BININFO`) is written beside it."},
};

constexpr JobKit<TransformationJob> kTransKit = {
    .jobs = transformation_jobs,
    .terminate = TCALC_TERMINATE,
    .release = TCALC_RELEASE_TRANS,
    .number = &TransformationJob::slot,
    .id = &TransformationJob::id,
    .preamble = {stat_progress, calc_not_opened, calc_error},
    .read_mark = "{TTRANS_READ}",
    .section = &TransformationJob::section,
    .attributes = kTransAttributes,
    .process = [](int32_t id, const JobCall&) { return TTRANS_PROCESS(id); },
    .doc = JobDoc<TransformationJob>{
        .summary = "Maps every value x of one binary series through a function y = f(x) given by points in a "
                   "function file, one for the whole year or one per calendar month, and writes f(x) or x times "
                   "f(x) as a new series with the same dates.",
        .sections = kTransSections,
        .outputs = kTransOutputs},
};
using TransLife = JobLife<TransformationJob, kTransKit>;

}  // namespace

JobTypeOps TTRANS_OPS() { return TransLife::ops(); }
bool TTRANS_INI(int32_t n) { return TransLife::INI(n); }
int32_t TTRANS_CREATE() { return TransLife::CREATE(); }
TransformationJob* TTRANS_FIND(int32_t id) { return TransLife::FIND(id); }
TransformationJob* TTRANS_GET(int32_t slot) { return TransLife::FIND(slot); }
void TTRANS_SET_SECTION(int32_t id, std::string_view text) {
  if (TransformationJob* j = TTRANS_FIND(id)) j->section = trim_right_blanks(text);
}

bool TTRANS_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  return TransLife::READ(id, section, unit, file);
}

bool TTRANS_READFUNC(TransformationJob& job, int32_t unit) {
  const std::string open_message =
      task_msg({"Error while trying to open the file \"", job.FunctionInput.view(), "\" !"});
  if (FILE_OPEN_TEXT(unit, job.FunctionInput.view(), 1) != 1) {
    calc_error(open_message);
    FILE_CLOSE(unit);
    return false;
  }
  const bool ok = trans_read_functions(job, unit, open_message);
  FILE_CLOSE(unit);
  return ok;
}

bool TTRANS_PROCESS_CALC(const TransformationJob& job) {
  CalcModuleState& s = calc_state();
  s.M_NTRANS = s.M_NARR;
  const auto n = static_cast<size_t>(std::max(s.M_NTRANS, 0));
  // Every value of the result array is written below; an array of the
  // previous run of the same length is used as it stands, one of another
  // length gives its room to this one.
  if (s.M_R4TRANS.size() != n) {
    s.M_R4TRANS.clear();
    try {
      s.M_R4TRANS.resize(n);
    } catch (const std::bad_alloc&) {
      calc_error(task_msg({"Error while allocating result-aray for file \"", job.Input.view(),
                           "\" {TTRANS_PROCESS_CALC}!"}));
      s.M_NTRANS = 0;
      return false;
    }
  }
  const lanes::LineLimits limits{.min_y = job.MinYFunc, .max_y = job.MaxYFunc, .min_r = job.Min, .max_r = job.Max};
  const float* in = s.M_R4ARR.data();
  float* out = s.M_R4TRANS.data();
  const bool scale = job.calc_code == 1;
  auto curve = [&job](size_t f) {
    return trans_curve(job.R4X[f].data(), job.R4Y[f].data(), job.Count, &job.search[f]);
  };
  if (!job.Monthly) {
    lanes::line_pass(curve(0), limits, scale, in, out, n);
    return true;
  }
  // The monthly functions, each over a run of values of its month. As the
  // dates rise (the series reader checks them), the run of a month whose
  // span is known ends at the first date beyond the span, found by steps
  // that double and a halving, without reading every date.
  TransMonths months;
  const double* dates = s.M_R8ARR.data();
  for (size_t i = 0; i < n;) {
    const int32_t m = months.of(dates[i]);
    size_t end = i + 1;
    if (months.spans(dates[i])) {
      const DATE_VALUE last = months.last();
      size_t step = 1;
      while (end + step < n && dates[end + step - 1] <= last) {
        end += step;
        step *= 2;
      }
      end = static_cast<size_t>(std::upper_bound(dates + end, dates + std::min(end + step, n), last) - dates);
    } else {
      while (end < n && months.of(dates[end]) == m) ++end;
    }
    lanes::line_pass(curve(m >= 1 && m <= 12 ? static_cast<size_t>(m) : 0), limits, scale, in + i, out + i,
                     end - i);
    i = end;
  }
  return true;
}

bool TTRANS_PROCESS(int32_t id) {
  TransformationJob* found = TTRANS_FIND(id);
  if (found == nullptr) {
    TCALC_PROCESS_CLOSE();
    return true;
  }
  TransformationJob& job = *found;
  calc_info("TRANSFORMATION;" + std::string(job.section.view()));
  CalcModuleState& s = calc_state();
  s.M_IUNITIN = job.slot + TTRANS_UNIT_BASE;
  s.M_IUNITOUT = job.slot + TTRANS_UNIT_BASE + 1;
  s.M_IUNITFUNC = job.slot + TTRANS_UNIT_BASE + 2;
  bool ok = false;
  if (bind_job_attributes<TransformationJob>(kTransAttributes, job)) {
    if (job.calcmode_var > 0) job.calc_code = TTRANS_CALCMODE(job.CalcMode.view());
    ok = TTRANS_READFUNC(job, s.M_IUNITFUNC) && TCALC_PROCESS_READBIN("", "", job.Input.view()) &&
         TTRANS_PROCESS_CALC(job) && TCALC_PROCESS_WRITEBIN(job.Output.view(), s.M_NTRANS, s.M_R8ARR, s.M_R4TRANS);
  }
  TCALC_PROCESS_CLOSE();
  return ok;
}

}  // namespace qx
