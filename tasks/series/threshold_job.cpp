#include "tasks/series/threshold_job.h"

#include <new>
#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/settings_file.h"
#include "core/text_util.h"
#include "postproc/task_server/attribute_readers.h"
#include "postproc/task_server/task_variables.h"
#include "stats/series_thresholds.h"
#include "stats/stat_keywords.h"
#include "tasks/series/series_module.h"
#include "timeseries/date_arithmetic.h"

namespace qx {

namespace {

enum ThdRef : size_t { T_INPUT, T_OUTPUT, T_KEY, T_LOW, T_HIGH, T_VMODE, T_RMODE, T_INTERP, T_KOV, T_SD, T_DINC, T_KVO };

std::string_view thd_trimmed(std::string_view v) {
  v = trim_right_blanks(v);
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  return v;
}

}  // namespace

bool TFLTTHD_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  series_progress("{TFLTTHD_READ}");
  ThresholdJob* job = TFLTTHD_FIND(id);
  if (job == nullptr) return true;
  if (FILE_OPEN_TEXT_ONCE(unit, file, 1) != 1) {
    series_error("\"" + std::string(trim_right_blanks(file)) + " kann nicht ge\xF6" "ffnet werden!");
    return false;
  }
  job->section = Text512(trim_right_blanks(section));
  const std::string sec(trim_right_blanks(section));
  const std::string h = sec + ":Attribut \"";
  struct Row {
    std::string_view key;
    size_t ref;
    std::string_view missing;  // after "ist nicht angegeben."
  };
  const Row rows[] = {
      {"Input", T_INPUT, ""},
      {"Output", T_OUTPUT, ""},
      {"Key", T_KEY, ""},
      {"ThresholdLow", T_LOW, " Wird auf 0.0 gesetzt!"},
      {"ThresholdHigh", T_HIGH, " Wird auf unendlich gesetzt!"},
      {"Interpretation", T_INTERP, " Wird gesetzt zu \"1=Interpolieren\""},
      {"ValueMode", T_VMODE, " Wird auf (0=alle Werte) gesetzt!"},
      {"ReturnMode", T_RMODE, " Alle Werte werden zurueckgegeben!"},
      {"KeepOriginalValues", T_KOV, " Wird gesetzt zu \"0=FALSE\""},
      {"ShowDirection", T_SD, " Wird gesetzt zu \"0=FALSE\""},
      {"KeepValidOnly", T_KVO, " Wird gesetzt zu \"0=FALSE\""},
      {"DateIncreasing", T_DINC, " Wird gesetzt zu \"1=TRUE\""},
  };
  for (const Row& r : rows) {
    Text512 value;
    int32_t status = 0;
    INI_GET_STRING(unit, file, sec, r.key, "", TextOut(value), status);
    const std::string key(r.key);
    const bool unreadable = status < 0 && status != -125;
    const std::string_view v = thd_trimmed(value.view());
    const bool threshold = r.ref == T_LOW || r.ref == T_HIGH;
    if (threshold && (unreadable || v.empty())) {
      (r.ref == T_LOW ? job->ThresholdLow : job->ThresholdHigh) = r.ref == T_LOW ? 0.0f : 1.0E15f;
      series_warning(h + key + (unreadable ? "\" kann nicht gelesen werden!" : "\" ist nicht angegeben.") +
                     std::string(r.missing));
      continue;
    }
    if (unreadable) {
      series_error(h + key + "\" kann nicht gelesen werden!");
      return false;
    }
    if (v.empty()) {
      if (r.ref <= T_OUTPUT) {
        series_error(h + key + "\" kann nicht gelesen werden!");
        return false;
      }
      series_warning(h + key + "\" ist nicht angegeben." + std::string(r.missing));
      if (r.ref == T_INTERP) job->Interpretation = 1;
      if (r.ref == T_VMODE) job->valuemode_code = 0;
      if (r.ref == T_RMODE) job->ReturnMode = Text512("MEAN");
      if (r.ref == T_KOV) job->KeepOriginalValues = false;
      if (r.ref == T_SD) job->ShowDirection = false;
      if (r.ref == T_KVO) job->KeepValidOnly = false;
      if (r.ref == T_DINC) job->DateIncreasing = true;
      continue;
    }
    const int32_t n = TASK_PARAM_NUMBER(v);
    if (n > 0) {
      job->refs[r.ref] = n;
      continue;
    }
    if (r.ref <= T_OUTPUT) {
      series_error(sec + ":Attribute {" + key + "} must be a variable!");
      return false;
    }
    if (r.ref == T_KEY) job->Key = Text512(v);
    else if (r.ref == T_VMODE) job->ValueMode = Text512(trim_right_blanks(value.view()));
    else if (r.ref == T_RMODE) job->ReturnMode = Text512(trim_right_blanks(value.view()));
    else if (threshold) {
      float x = 0.0f;
      if (read_F(v.substr(0, 100), 0, x) != EDIT_OK) {
        series_error("Falsches Format bei \"" + key);
        return false;
      }
      (r.ref == T_LOW ? job->ThresholdLow : job->ThresholdHigh) = x;
    } else {
      int32_t x = 0;
      if (read_I(v.substr(0, 100), x) != EDIT_OK || (r.ref == T_INTERP && (x < INT16_MIN || x > INT16_MAX))) {
        series_error("Falsches Format bei \"" + key);
        return false;
      }
      if (r.ref == T_INTERP) job->Interpretation = static_cast<int16_t>(x);
      else if (r.ref == T_KOV) job->KeepOriginalValues = x > 0;
      else if (r.ref == T_SD) job->ShowDirection = x > 0;
      else if (r.ref == T_KVO) job->KeepValidOnly = x > 0;
      else job->DateIncreasing = x != 0;
    }
  }
  return true;
}

bool TFLTTHD_PROCESS_CALC(ThresholdJob& job) {
  SeriesModuleState& s = series_state();
  // A missing value is no value to compare: the crossings are sought across it.
  series_drop_missing_values();
  ThresholdWork& w = s.threshold;
  const int32_t n = s.value_count;
  // At most three candidates per value ("<>" across both thresholds).
  const int32_t room = n > 0 ? 3 * n : 0;
  try {
    w.dates.assign(static_cast<size_t>(room), 0.0);
    w.values.assign(static_cast<size_t>(room), 0.0f);
  } catch (const std::bad_alloc&) {
    series_error("Fehler beim Allokieren der Filterwerte\" {TFLTTHD_PROCESS_CALC}!");
    return false;
  }
  w.count = room;
  const int32_t m = TSALGO_THRESHOLD(job.valuemode_code, job.Interpretation, job.KeepOriginalValues,
                                     job.ShowDirection, job.KeepValidOnly, job.ThresholdLow, job.ThresholdHigh,
                                     trim_right_blanks(job.ReturnMode.view()), "h", n, s.M_R8ARR, s.M_R4ARR, w.dates,
                                     w.values);
  const std::string file(trim_right_blanks(job.input.view()));
  if (m == -301 || m > room) {
    series_error("Zu viele Filterwerte in Zeitreihe " + file + " {TFLTTHD_PROCESS_CALC}!");
    return false;
  }
  if (m < 1) {
    series_warning("Keine Werte in Zeitreihe " + file + " fuer die Filter-Eigenschaften gefunden! {TFLTTHD_PROCESS_CALC}");
    return false;
  }
  w.count = m;
  s.value_count = 0;
  try {
    s.M_R8ARR.assign(static_cast<size_t>(m), 0.0);
    s.M_R4ARR.assign(static_cast<size_t>(m), 0.0f);
  } catch (const std::bad_alloc&) {
    series_error("Fehler beim Allokieren der Ausgabereihe\" {TFLTTHD_PROCESS_CALC}!");
    return false;
  }
  for (int32_t i = 0; i < m; ++i) {
    const size_t k = static_cast<size_t>(i);
    DATE_VALUE d = w.dates[k];
    if (job.DateIncreasing && i > 0 && DATE_DIFF(s.M_R8ARR[k - 1], d, "s") < 1.0) {
      int32_t wd = 0;
      d = DATE_ADD(s.M_R8ARR[k - 1], 1, "s", wd);
    }
    s.M_R8ARR[k] = d;
    s.M_R4ARR[k] = w.values[k];
    s.value_count = i + 1;
  }
  return true;
}

bool TFLTTHD_PROCESS(int32_t id) {
  ThresholdJob* job = TFLTTHD_FIND(id);
  if (job == nullptr) return true;
  SeriesModuleState& s = series_state();
  const std::string sec(trim_right_blanks(job->section.view()));
  series_progress("FLT_THRESHOLD." + sec);
  s.read_unit = TFLTTHD_UNIT_BASE + job->object_number;
  s.write_unit = s.read_unit + 1;
  auto done = [&](bool ok) {
    TZRE_FREEWORK();
    return ok;
  };
  const auto& r = job->refs;
  job->input = TVARIA_GET_STRING(r[T_INPUT]);
  if (thd_trimmed(job->input.view()).empty()) {
    series_error("Input f\xFCr Variable \"%" + std::to_string(r[T_INPUT]) + "\" nicht gesetzt! {TFLTTHD_PROCESS}");
    return done(false);
  }
  job->output = TZRE_OUTPUT_NAME(r[T_OUTPUT]);
  if (r[T_LOW] > 0) job->ThresholdLow = TVARIA_GET_SNGL(r[T_LOW]);
  if (r[T_HIGH] > 0) job->ThresholdHigh = TVARIA_GET_SNGL(r[T_HIGH]);
  if (r[T_INTERP] > 0) job->Interpretation = static_cast<int16_t>(TVARIA_GET_INT(r[T_INTERP]));
  if (r[T_VMODE] > 0) job->ValueMode = TVARIA_GET_STRING(r[T_VMODE]);
  if (r[T_RMODE] > 0) job->ReturnMode = TVARIA_GET_STRING(r[T_RMODE]);
  if (r[T_KOV] > 0) job->KeepOriginalValues = TVARIA_GET_BOOL(r[T_KOV]);
  if (r[T_SD] > 0) job->ShowDirection = TVARIA_GET_BOOL(r[T_SD]);
  if (r[T_KVO] > 0) job->KeepValidOnly = TVARIA_GET_BOOL(r[T_KVO]);
  if (r[T_DINC] > 0) job->DateIncreasing = TVARIA_GET_BOOL(r[T_DINC]);
  job->valuemode_code = static_cast<int16_t>(TSALGO_COMPARECODE(trim_right_blanks(job->ValueMode.view())));
  if (job->valuemode_code == 5 && !(job->ThresholdLow < job->ThresholdHigh))
    series_warning(sec + ":Attribut {ThresholdLow} ist >= {ThresholdHigh} !");
  if (job->KeepOriginalValues && job->ShowDirection) {
    job->ShowDirection = false;
    series_warning(sec + ":Attribut {KeepOriginalValues} und {ShowDirection} sind gesetzt! Es wird "
                         "{KeepOriginalValues} verwendet.");
  }
  if (!TZRE_PROCESS_READBIN("", "", trim_right_blanks(job->input.view()), 1, 0)) return done(false);
  if (!TFLTTHD_PROCESS_CALC(*job)) return done(false);
  return done(TZRE_PROCESS_WRITEBIN(trim_right_blanks(job->output.view()), s.value_count, s.M_R8ARR, s.M_R4ARR));
}

}  // namespace qx
