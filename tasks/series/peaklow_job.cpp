#include "tasks/series/peaklow_job.h"

#include <cstdio>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/settings_file.h"
#include "core/text_util.h"
#include "postproc/task_server/attribute_readers.h"
#include "postproc/task_server/task_variables.h"
#include "stats/series_peaks.h"
#include "tasks/series/series_module.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_text.h"

namespace qx {

namespace {

enum PeakRef : size_t { P_INPUT, P_OUTPUT, P_PEAK, P_DTAN, P_DTAB, P_KEY, P_THR, P_FLR, P_FLL, P_FPL, P_FPP };

std::string_view peak_trimmed(std::string_view v) {
  v = trim_right_blanks(v);
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  return v;
}

// " ", the German date text and " " appended, without a text of their own.
void peak_append_german(std::string& out, DATE_VALUE d) {
  FixedText<17> intern;
  DATE_R82TEXT(d, MutableText(intern));
  FixedText<16> german;
  DATE_INTERN2GER(intern.full(), german);
  out += ' ';
  out += german.full();
  out += ' ';
}

void peak_right(std::string& out, std::string_view text, size_t w) {
  if (text.size() < w) out.append(w - text.size(), ' ');
  out += text;
}

}  // namespace

bool TFLTEXT_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  series_progress("{TFLTEXT_READ}");
  PeakLowJob* job = TFLTEXT_FIND(id);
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
  };
  const Row rows[] = {{"Input", P_INPUT},         {"Output", P_OUTPUT},         {"OutputPeak", P_PEAK},
                      {"OutputdtAn", P_DTAN},     {"OutputdtAb", P_DTAB},       {"Key", P_KEY},
                      {"Threshold", P_THR},       {"FactorLowerRight", P_FLR},  {"FactorLowerLeft", P_FLL},
                      {"FactorPeakLower", P_FPL}, {"FactorPeakPeak", P_FPP}};
  float* numbers[] = {&job->Threshold, &job->FactorLowerRight, &job->FactorLowerLeft, &job->FactorPeakLower,
                      &job->FactorPeakPeak};
  const float defaults[] = {0.0f, 0.5f, 0.5f, 1.25f, 1.25f};
  const char* default_texts[] = {"0.0", "0.5", "0.5", "1.25", "1.25"};
  Text512* texts[] = {nullptr, nullptr, &job->OutputPeak, &job->OutputdtAn, &job->OutputdtAb, &job->Key};
  for (const Row& r : rows) {
    Text512 value;
    int32_t status = 0;
    INI_GET_STRING(unit, file, sec, r.key, "", TextOut(value), status);
    const std::string key(r.key);
    const bool number = r.ref >= P_THR;
    const bool unreadable = status < 0 && status != -125;
    const std::string_view v = peak_trimmed(value.view());
    if (number && (unreadable || v.empty())) {
      const size_t k = r.ref - P_THR;
      *numbers[k] = defaults[k];
      series_warning(h + key + (unreadable ? "\" kann nicht gelesen werden!" : "\" ist nicht angegeben.") +
                     " Es wird auf " + default_texts[k] + " gesetzt!");
      continue;
    }
    if (unreadable) {
      series_error(h + key + "\" kann nicht gelesen werden!");
      return false;
    }
    if (v.empty()) {
      if (r.ref <= P_OUTPUT) {
        series_error(h + key + "\" kann nicht gelesen werden!");
        return false;
      }
      if (r.ref == P_KEY) series_warning(h + "Key\" ist nicht angegeben.");
      else series_warning(h + key + "\" ist nicht angegeben. Es wird keine Bin\xE4rdatei erzeugt!");
      continue;
    }
    const int32_t n = TASK_PARAM_NUMBER(v);
    if (n > 0) {
      job->refs[r.ref] = n;
      continue;
    }
    if (r.ref <= P_OUTPUT) {
      series_error(sec + ":Attribute {" + key + "} must be a variable!");
      return false;
    }
    if (!number) {
      *texts[r.ref] = Text512(v);
      continue;
    }
    float x = 0.0f;
    if (read_F(v.substr(0, 100), 0, x) != EDIT_OK) {
      series_error("Falsches Format bei \"" + key);
      return false;
    }
    *numbers[r.ref - P_THR] = x;
  }
  return true;
}

bool TFLTEXT_PROCESS_CALC(PeakLowJob& job) {
  // A missing value is no trough nor peak: the events are sought across it.
  series_drop_missing_values();
  SeriesModuleState& s = series_state();
  PeakLowWork& w = s.peaklow;
  const int32_t n = s.value_count;
  auto run = [&](int32_t room) {
    return TSALGO_EXTREMES(job.Threshold, n, s.M_R8ARR, s.M_R4ARR, job.FactorLowerRight, job.FactorLowerLeft,
                           job.FactorPeakLower, job.FactorPeakPeak, room, w.dates[0], w.values[0], w.dates[1],
                           w.values[1], w.dates[2], w.values[2]);
  };
  auto allocate = [&](int32_t c) {
    try {
      for (int k = 0; k < 3; ++k) {
        w.dates[k].assign(static_cast<size_t>(c), 0.0);
        w.values[k].assign(static_cast<size_t>(c), 0.0f);
      }
    } catch (const std::bad_alloc&) {
      series_error("Fehler beim Allokieren der Ereignis-Arrays {TFLTEXT_PROCESS_CALC}!");
      return false;
    }
    return true;
  };
  if (!allocate(1)) return false;
  w.count = 0;
  const int32_t c = run(0);
  if (c < 1) {
    series_error("Fehler beim ersten Aufruf {TFLTEXT_PROCESS_CALC}");
    return false;
  }
  if (!allocate(c)) return false;
  w.count = c;
  if (run(c) < 1) {
    series_error("Fehler beim zweiten Aufruf {TFLTEXT_PROCESS_CALC}");
    return false;
  }
  // The peak-trough series in arrays of its own (3 points per event at most).
  std::vector<double> d;
  std::vector<float> v;
  try {
    d.reserve(static_cast<size_t>(3 * c));
    v.reserve(static_cast<size_t>(3 * c));
  } catch (const std::bad_alloc&) {
    series_error("Fehler beim Allokieren der Ereignis-Arrays {TFLTEXT_PROCESS_CALC}!");
    return false;
  }
  auto add = [&](int k, int32_t i) {
    d.push_back(w.dates[k][static_cast<size_t>(i)]);
    v.push_back(w.values[k][static_cast<size_t>(i)]);
  };
  add(2, 0);
  int32_t cur = 0;
  for (int32_t next = 1; next < c; ++next) {
    const size_t ci = static_cast<size_t>(cur);
    const size_t ni = static_cast<size_t>(next);
    if (w.dates[0][ni] > w.dates[1][ci]) {
      add(0, cur);
      add(1, cur);
      if (DATE_DIFF(w.dates[1][ci], w.dates[2][ni], "n") > 0.0) add(2, next);
      cur = next;
      continue;
    }
    // Event next begins before event cur has ended.
    series_warning("Ereignisse " + std::to_string(cur + 1) + " und " + std::to_string(next + 1) +
                   " \xFC" "berschneiden sich! {TFLTEXT_PROCESS_CALC}");
    if (w.dates[2][ni] > w.dates[0][ci]) {
      add(0, cur);
      add(2, next);
      cur = next;
    }
  }
  add(0, cur);
  add(1, cur);
  s.value_count = static_cast<int32_t>(d.size());
  s.M_R8ARR = std::move(d);
  s.M_R4ARR = std::move(v);
  return true;
}

bool TFLTEXT_PROCESS_WRITE(PeakLowJob& job) {
  SeriesModuleState& s = series_state();
  PeakLowWork& w = s.peaklow;
  const std::string output(trim_right_blanks(job.output.view()));
  const std::string report(trim_right_blanks(job.report.view()));
  FILE_DELETE(output);
  FILE_DELETE(report);
  if (!TZRE_PROCESS_WRITEBIN(output, s.value_count, s.M_R8ARR, s.M_R4ARR)) return false;
  std::FILE* f = std::fopen(report.c_str(), "wb");
  if (f == nullptr) {
    series_error("Fehler beim \xD6" "ffnen der Datei \"" + report + "\"!");
    return false;
  }
  std::string out = "[TASK-SERVER]\nVersion=2.1.0  \nREPORT= Zeitreihen-Scheitel-Tal-Auswertung\n\n\n";
  for (std::string_view head : {std::string_view("Scheitel [m\xB3/s]"), std::string_view("Anlaufzeit [h]"),
                                std::string_view("Ablaufzeit [h]")}) {
    out += " ";
    peak_right(out, head, 27);
  }
  out += "\n";
  for (int k = 0; k < 3; ++k) out += " " + std::string(27, '-');
  out += "\n";
  for (int32_t i = 0; i < w.count; ++i) {
    const size_t e = static_cast<size_t>(i);
    const double rise = DATE_DIFF(w.dates[2][e], w.dates[0][e], "h");
    const double fall = DATE_DIFF(w.dates[0][e], w.dates[1][e], "h");
    peak_append_german(out, w.dates[0][e]);
    put_F(out, w.values[0][e], 10, 2);
    peak_append_german(out, w.dates[2][e]);
    put_F(out, static_cast<float>(rise), 10, 2);
    peak_append_german(out, w.dates[1][e]);
    put_F(out, static_cast<float>(fall), 10, 2);
    out += "\n";
  }
  const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  std::fclose(f);
  if (!written) {
    series_error("Fehler beim Schreiben des Reports in Datei \"" + report + "\"!");
    return false;
  }
  const std::string peak(peak_trimmed(job.OutputPeak.view()));
  if (!peak.empty()) {
    FILE_DELETE(peak);
    if (!TZRE_PROCESS_WRITEBIN(peak, w.count, w.dates[0], w.values[0])) return false;
  }
  for (int k = 0; k < 2; ++k) {
    const std::string name(peak_trimmed((k == 0 ? job.OutputdtAn : job.OutputdtAb).view()));
    if (name.empty()) continue;
    FILE_DELETE(name);
    s.M_R8ARR.assign(static_cast<size_t>(w.count), 0.0);
    s.M_R4ARR.assign(static_cast<size_t>(w.count), 0.0f);
    for (int32_t i = 0; i < w.count; ++i) {
      const size_t e = static_cast<size_t>(i);
      const DATE_VALUE from = k == 0 ? w.dates[2][e] : w.dates[0][e];
      const DATE_VALUE to = k == 0 ? w.dates[0][e] : w.dates[1][e];
      s.M_R8ARR[e] = from;
      s.M_R4ARR[e] = static_cast<float>(DATE_DIFF(from, to, "h"));
    }
    if (!TZRE_PROCESS_WRITEBIN(name, w.count, s.M_R8ARR, s.M_R4ARR)) return false;
  }
  return true;
}

bool TFLTEXT_PROCESS(int32_t id) {
  PeakLowJob* job = TFLTEXT_FIND(id);
  if (job == nullptr) return true;
  SeriesModuleState& s = series_state();
  series_progress("FLT_PEAKLOW." + std::string(trim_right_blanks(job->section.view())));
  s.read_unit = TFLTEXT_UNIT_BASE + job->object_number;
  s.write_unit = s.read_unit + 1;
  s.extra_unit = s.read_unit + 2;
  auto done = [&](bool ok) {
    TZRE_FREEWORK();
    return ok;
  };
  job->input = TVARIA_GET_STRING(job->refs[P_INPUT]);
  if (peak_trimmed(job->input.view()).empty()) {
    series_error("Input f\xFCr Variable \"%" + std::to_string(job->refs[P_INPUT]) +
                 "\" nicht gesetzt! {TFLTEXT_PROCESS}");
    return done(false);
  }
  job->output = TZRE_OUTPUT_NAME(job->refs[P_OUTPUT]);
  {
    const std::string o(trim_right_blanks(job->output.view()));
    const size_t slash = o.find_last_of('\\');
    const std::string dir = slash == std::string::npos ? "" : o.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? o : o.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name = name.substr(0, dot);
    job->report = Text512(dir + name + "_Report.txt");
  }
  if (job->refs[P_PEAK] > 0) job->OutputPeak = TVARIA_GET_STRING(job->refs[P_PEAK]);
  if (job->refs[P_DTAN] > 0) job->OutputdtAn = TVARIA_GET_STRING(job->refs[P_DTAN]);
  if (job->refs[P_DTAB] > 0) job->OutputdtAb = TVARIA_GET_STRING(job->refs[P_DTAB]);
  float* numbers[] = {&job->Threshold, &job->FactorLowerRight, &job->FactorLowerLeft, &job->FactorPeakLower,
                      &job->FactorPeakPeak};
  for (size_t k = 0; k < 5; ++k)
    if (job->refs[P_THR + k] > 0) *numbers[k] = TVARIA_GET_SNGL(job->refs[P_THR + k]);
  const char* keys[] = {"FactorLowerRight", "FactorLowerLeft", "FactorPeakLower", "FactorPeakPeak"};
  for (size_t k = 0; k < 4; ++k)
    if (*numbers[k + 1] < 0.0f)
      series_warning(std::string(trim_right_blanks(job->section.view())) + ":Attribut \"" + keys[k] +
                     "\" ist < 0!Der Wert muss > 0 sein!");
  if (!TZRE_PROCESS_READBIN("", "", trim_right_blanks(job->input.view()), 1, 0)) return done(false);
  if (!TFLTEXT_PROCESS_CALC(*job)) return done(false);
  return done(TFLTEXT_PROCESS_WRITE(*job));
}

}  // namespace qx
