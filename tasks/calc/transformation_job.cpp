#include "tasks/calc/transformation_job.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "core/cp1252.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/result_codes.h"
#include "core/settings_file.h"
#include "core/settings_lookup.h"
#include "core/unit_table.h"
#include "postproc/task_server/attribute_readers.h"
#include "postproc/task_server/job_attributes.h"
#include "postproc/task_server/task_messages.h"
#include "postproc/task_server/task_variables.h"
#include "timeseries/date_value.h"

namespace qx {

namespace {

constexpr std::string_view kTransLow = "-1.0E15";
constexpr std::string_view kTransHigh = "1.0E15";
constexpr float kTransLowValue = -1.0e15f;
constexpr float kTransHighValue = 1.0e15f;
constexpr size_t kTransLineLength = 512;

std::string trans_text(const Text512& t) { return std::string(t.view()); }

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

 private:
  DATE_VALUE lo_ = 1.0;
  DATE_VALUE hi_ = 0.0;  // empty span
  int32_t month_ = 0;
};

}  // namespace

namespace {

// The bucket of v >= x0: truncated, the last bucket also for anything beyond.
int32_t trans_bucket(const TransSearch& search, int32_t buckets, float v) {
  const float t = (v - search.x0) * search.scale;
  if (!(t < static_cast<float>(buckets))) return buckets - 1;
  return t > 0.0f ? static_cast<int32_t>(t) : 0;
}

// The first of the points lo..hi whose x exceeds v; the x of hi does.
int32_t trans_first_above(const float* x, int32_t lo, int32_t hi, float v) {
  if (hi - lo <= 3) {
    // The points lo..hi-1 at or below v, counted without a branch; the
    // reads stay within lo..hi, and x of hi exceeds v.
    return lo + (x[lo] <= v ? 1 : 0) + (x[std::min(lo + 1, hi)] <= v ? 1 : 0) +
           (x[std::min(lo + 2, hi)] <= v ? 1 : 0);
  }
  const float* base = x + lo;
  int32_t len = hi - lo + 1;
  while (len > 1) {
    const int32_t half = len / 2;
    base = base[half] <= v ? base + half : base;
    len -= half;
  }
  return static_cast<int32_t>(base - x) + (*base <= v ? 1 : 0);
}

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
    while (j < n - 1 && trans_bucket(search, buckets, x[j]) < b) ++j;
    search.first[static_cast<size_t>(b)] = j;
  }
  search.first[static_cast<size_t>(buckets)] = n - 1;
}

float ttrans_function_value(const float* x, const float* y, int32_t n, const TransSearch* search, float v) {
  if (v < x[0]) return (y[1] - y[0]) / (x[1] - x[0]) * (v - x[0]) + y[0];
  if (v >= x[n - 1]) return (y[n - 1] - y[n - 2]) / (x[n - 1] - x[n - 2]) * (v - x[n - 1]) + y[n - 1];
  // j: the first point whose x exceeds v, so x[j-1] <= v < x[j].
  int32_t j = 1;
  if (search == nullptr || search->first.empty()) {
    while (x[j] <= v) ++j;
  } else {
    const auto buckets = static_cast<int32_t>(search->first.size()) - 1;
    const auto b = static_cast<size_t>(trans_bucket(*search, buckets, v));
    j = trans_first_above(x, std::max(search->first[b], 1), search->first[b + 1], v);
  }
  return (y[j] - y[j - 1]) * (v - x[j - 1]) / (x[j] - x[j - 1]) + y[j - 1];
}

int16_t TTRANS_CALCMODE(std::string_view text) {
  const std::string_view t = trim_right_blanks(text);
  if (t == "TRANSFORM") return 0;
  if (t == "SCALE") return 1;
  return -1;
}

bool TTRANS_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  LOG_WRITE(std::string(trim_right_blanks(LOG_SEPARATOR())) + "{TTRANS_READ}");
  TransformationJob* found = TTRANS_FIND(id);
  if (found == nullptr) return true;
  TransformationJob& job = *found;
  if (FILE_OPEN_TEXT_ONCE(unit, file, 1) != 1) {
    calc_error("\"" + std::string(trim_right_blanks(file)) + utf8_to_cp1252(" kann nicht geöffnet werden!"));
    return false;
  }
  job.section = Text512(trim_right_blanks(section));
  const std::string sec = trans_text(job.section);
  auto not_read = [&](std::string_view key) { return TASK_MSG_NOTREAD(sec, key); };

  // Input and Output: task-variable references only.
  struct VarRow {
    std::string_view key;
    int32_t TransformationJob::*variable;
    Text512 TransformationJob::*value;
  };
  for (const VarRow& r : {VarRow{"Input", &TransformationJob::input_var, &TransformationJob::Input},
                          VarRow{"Output", &TransformationJob::output_var, &TransformationJob::Output}}) {
    const std::string must = task_msg({sec, ":", "Attribute {" + std::string(r.key) + "} must be a variable!"});
    const int32_t len = TASK_GETATTR_STRING(unit, sec, r.key, file, "", not_read(r.key).view(), must,
                                            job.*(r.variable), job.*(r.value));
    if (len <= 0 || job.*(r.variable) < 1) {
      calc_error(must);
      return false;
    }
  }
  // Function and FunctionInput: a name or a reference.
  for (const VarRow& r : {VarRow{"Function", &TransformationJob::function_var, &TransformationJob::Function},
                          VarRow{"FunctionInput", &TransformationJob::functioninput_var,
                                 &TransformationJob::FunctionInput}}) {
    const std::string must = "Attribute {" + std::string(r.key) + "} must be set!";
    const std::string missing = task_msg({TASK_MSG_NOTFOUND(sec, r.key).view(), must});
    const int32_t len = TASK_GETATTR_STRING(unit, sec, r.key, file, "", not_read(r.key).view(), missing,
                                            job.*(r.variable), job.*(r.value));
    if (len <= 0) {
      calc_error(task_msg({sec, ":", must}));
      return false;
    }
  }
  auto not_found = [&](std::string_view key) { return TASK_MSG_NOTFOUND(sec, key); };
  if (TASK_GETATTR_SNGL(unit, sec, "FunctionFactor", file, "1.0", not_read("FunctionFactor").view(),
                        not_found("FunctionFactor").view(), job.functionfactor_var, job.FunctionFactor) <= 0)
    job.FunctionFactor = 1.0f;
  if (TASK_GETATTR_BOOL(unit, sec, "Monthly", file, "0", not_read("Monthly").view(), not_found("Monthly").view(),
                        job.monthly_var, job.Monthly) <= 0)
    job.Monthly = false;
  const int32_t calc = TASK_GETATTR_STRING(unit, sec, "CalcMode", file, "0", not_read("CalcMode").view(),
                                           not_found("CalcMode").view(), job.calcmode_var, job.CalcMode);
  if (calc <= 0) job.calc_code = 0;
  else if (job.calcmode_var < 1) job.calc_code = TTRANS_CALCMODE(job.CalcMode.view());
  struct LimitRow {
    std::string_view key;
    std::string_view default_text;
    float default_value;
    int32_t TransformationJob::*variable;
    float TransformationJob::*value;
  };
  const LimitRow limits[] = {
      {"MinYFunc", kTransLow, kTransLowValue, &TransformationJob::minyfunc_var, &TransformationJob::MinYFunc},
      {"Min", kTransLow, kTransLowValue, &TransformationJob::min_var, &TransformationJob::Min},
      {"MaxYFunc", kTransHigh, kTransHighValue, &TransformationJob::maxyfunc_var, &TransformationJob::MaxYFunc},
      {"Max", kTransHigh, kTransHighValue, &TransformationJob::max_var, &TransformationJob::Max},
  };
  for (const LimitRow& r : limits)
    if (TASK_GETATTR_SNGL(unit, sec, r.key, file, r.default_text, not_read(r.key).view(), not_found(r.key).view(),
                          job.*(r.variable), job.*(r.value)) <= 0)
      job.*(r.value) = r.default_value;
  return true;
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
  // The result array of the previous run gives its room to this one.
  s.M_R4TRANS.clear();
  s.M_NTRANS = s.M_NARR;
  try {
    s.M_R4TRANS.resize(static_cast<size_t>(std::max(s.M_NTRANS, 0)));
  } catch (const std::bad_alloc&) {
    calc_error(task_msg({"Error while allocating result-aray for file \"", job.Input.view(),
                         "\" {TTRANS_PROCESS_CALC}!"}));
    s.M_NTRANS = 0;
    return false;
  }
  const auto n = static_cast<size_t>(std::max(s.M_NTRANS, 0));
  const int32_t count = job.Count;
  const bool scale = job.calc_code == 1;
  const float max_y = job.MaxYFunc, min_y = job.MinYFunc, max_r = job.Max, min_r = job.Min;
  TransMonths months;
  for (size_t i = 0; i < n; ++i) {
    const float x = s.M_R4ARR[i];
    size_t f = 0;
    if (job.Monthly) {
      const int32_t m = months.of(s.M_R8ARR[i]);
      f = m >= 1 && m <= 12 ? static_cast<size_t>(m) : 0;
    }
    float y = ttrans_function_value(job.R4X[f].data(), job.R4Y[f].data(), count, &job.search[f], x);
    if (y >= max_y) y = max_y;
    if (y <= min_y) y = min_y;
    float r = scale ? x * y : y;
    if (r >= max_r) r = max_r;
    if (r <= min_r) r = min_r;
    s.M_R4TRANS[i] = r;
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
  calc_info("TRANSFORMATION;" + trans_text(job.section));
  CalcModuleState& s = calc_state();
  s.M_IUNITIN = job.slot + TTRANS_UNIT_BASE;
  s.M_IUNITOUT = job.slot + TTRANS_UNIT_BASE + 1;
  s.M_IUNITFUNC = job.slot + TTRANS_UNIT_BASE + 2;
  bool ok = false;
  job.Input = TVARIA_GET_STRING(job.input_var);
  if (job.Input.len() == 0) {
    calc_error(task_msg({utf8_to_cp1252("Input für Variable \"%"), calc_int_text(job.input_var), "\" nicht gesetzt!",
                         " {TCALC_PROCESS}"}));
  } else {
    job.Output = calc_output_name(job.output_var);
    if (job.function_var > 0) job.Function = TVARIA_GET_STRING(job.function_var);
    if (job.functioninput_var > 0) job.FunctionInput = TVARIA_GET_STRING(job.functioninput_var);
    job.FunctionFactor = attr_sngl(job.FunctionFactor, job.functionfactor_var);
    job.Monthly = attr_bool(job.Monthly, job.monthly_var);
    if (job.calcmode_var > 0) {
      job.CalcMode = TVARIA_GET_STRING(job.calcmode_var);
      job.calc_code = TTRANS_CALCMODE(job.CalcMode.view());
    }
    job.MinYFunc = attr_sngl(job.MinYFunc, job.minyfunc_var);
    job.MaxYFunc = attr_sngl(job.MaxYFunc, job.maxyfunc_var);
    job.Min = attr_sngl(job.Min, job.min_var);
    job.Max = attr_sngl(job.Max, job.max_var);
    ok = TTRANS_READFUNC(job, s.M_IUNITFUNC) && TCALC_PROCESS_READBIN("", "", job.Input.view()) &&
         TTRANS_PROCESS_CALC(job) && TCALC_PROCESS_WRITEBIN(job.Output.view(), s.M_NTRANS, s.M_R8ARR, s.M_R4TRANS);
  }
  TCALC_PROCESS_CLOSE();
  return ok;
}

}  // namespace qx
