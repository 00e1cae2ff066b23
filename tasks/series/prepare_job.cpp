#include "tasks/series/prepare_job.h"

#include <cmath>
#include <new>
#include <string>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/result_codes.h"
#include "core/numeric.h"
#include "core/operators.h"
#include "core/settings_file.h"
#include "core/text_util.h"
#include "postproc/task_server/attribute_readers.h"
#include "postproc/task_server/job_attributes.h"
#include "postproc/task_server/series_input.h"
#include "postproc/task_server/task_info.h"
#include "postproc/task_server/task_variables.h"
#include "stats/stat_keywords.h"
#include "tasks/series/series_module.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/period_reader.h"
#include "timeseries/ts_constants.h"

namespace qx {

namespace {

std::string_view prep_trim(std::string_view v) {
  v = trim_right_blanks(v);
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  return v;
}

// Positions of the reference fields of the job record.
enum PrepRef : int {
  R_INPUT, R_OUTPUT, R_KEY, R_START, R_END, R_STEPDATE, R_INTERP, R_STEP, R_MOVE, R_STEPCOUNT, R_MOVECOUNT,
  R_FACTOR, R_ADD, R_EXPO, R_ERRMODE, R_ERRSUB, R_MATHZRE, R_MATHMODE, R_LAG, R_MATHINTERP, R_TIMEMODE,
  R_DATESOURCE
};

enum class PrepKind : uint8_t { TEXT, DATE, LETTER, INT, INT2, SNGL };

// One attribute of a PREPARE section, in reading order.
struct PrepAttribute {
  std::string_view key;
  PrepKind kind;
  int ref;
  std::string_view tail;        // after the not-found text (and not-read for the reals)
  std::string_view default_text;
  float default_number;
  std::string_view info_type;
};

const PrepAttribute kAttributes[] = {
    {"Key", PrepKind::TEXT, R_KEY, "", "", 0, "STRING"},
    {"StartDate", PrepKind::DATE, R_START, " Reading starts at the beginning of the time series!", "", 0, "DATE"},
    {"EndDate", PrepKind::DATE, R_END, "", "", 0, "DATE"},
    {"TimeMode", PrepKind::TEXT, R_TIMEMODE, " Is set to {HYO}!", "HYO", 0, "STRING"},
    {"TimeStepDate", PrepKind::DATE, R_STEPDATE, " Is set to : 01.11.1990 00:00", "01.11.1990 00:00", 0, "DATE"},
    {"TimeStep", PrepKind::LETTER, R_STEP, " Variable is not used!", "", 0, "STRING"},
    {"MoveStep", PrepKind::LETTER, R_MOVE, " Variable is not used!", "", 0, "STRING"},
    {"TimeStepCount", PrepKind::INT, R_STEPCOUNT, " Is set to 1!", "", 1, "INTEGER"},
    {"MoveStepCount", PrepKind::INT, R_MOVECOUNT, " Is set to 0!", "", 0, "INTEGER"},
    {"Interpretation", PrepKind::INT2, R_INTERP, " Is set to 1=interpolation!", "", 1, "INTEGER"},
    {"Factor", PrepKind::SNGL, R_FACTOR, " Is set to 1.0!", "", 1.0f, "REAL"},
    {"AddValue", PrepKind::SNGL, R_ADD, " Is set to 0.0!", "", 0.0f, "REAL"},
    {"Expo", PrepKind::SNGL, R_EXPO, " Is set to 1.0!", "", 1.0f, "REAL"},
    {"ErrorMode", PrepKind::TEXT, R_ERRMODE, " Is set to ORIGINAL", "ORIGINAL", 0, "STRING"},
    {"ErrorSubstitute", PrepKind::SNGL, R_ERRSUB, " Is set to 0.0!", "", 0.0f, "REAL"},
    {"DateSource", PrepKind::TEXT, R_DATESOURCE, "", "", 0, "STRING"},
    {"MathZre", PrepKind::TEXT, R_MATHZRE, "", "", 0, "STRING"},
};

Text512* text_field(PrepareJob& j, int ref) {
  switch (ref) {
    case R_KEY: return &j.Key;
    case R_TIMEMODE: return &j.TimeMode;
    case R_ERRMODE: return &j.ErrorMode;
    case R_DATESOURCE: return &j.DateSource;
    case R_MATHZRE: return &j.MathZre;
    case R_MATHMODE: return &j.MathMode;
    default: return nullptr;
  }
}
FixedText<16>* date_field(PrepareJob& j, int ref) {
  switch (ref) {
    case R_START: return &j.StartDate;
    case R_END: return &j.EndDate;
    case R_STEPDATE: return &j.TimeStepDate;
    default: return nullptr;
  }
}
FixedText<1>* letter_field(PrepareJob& j, int ref) { return ref == R_STEP ? &j.TimeStep : &j.MoveStep; }
int32_t* int_field(PrepareJob& j, int ref) {
  switch (ref) {
    case R_STEPCOUNT: return &j.TimeStepCount;
    case R_MOVECOUNT: return &j.MoveStepCount;
    default: return &j.MathZreLag;
  }
}
int16_t* int2_field(PrepareJob& j, int ref) { return ref == R_INTERP ? &j.Interpretation : &j.MathInterpretation; }
float* sngl_field(PrepareJob& j, int ref) {
  switch (ref) {
    case R_FACTOR: return &j.Factor;
    case R_ADD: return &j.AddValue;
    case R_EXPO: return &j.Expo;
    default: return &j.ErrorSubstitute;
  }
}

// The default of a row put into the job.
void put_default(PrepareJob& j, const PrepAttribute& a) {
  switch (a.kind) {
    case PrepKind::TEXT: *text_field(j, a.ref) = Text512(a.default_text); break;
    case PrepKind::DATE: *date_field(j, a.ref) = a.default_text; break;
    case PrepKind::LETTER: *letter_field(j, a.ref) = ""; break;
    case PrepKind::INT: *int_field(j, a.ref) = static_cast<int32_t>(a.default_number); break;
    case PrepKind::INT2: *int2_field(j, a.ref) = static_cast<int16_t>(a.default_number); break;
    case PrepKind::SNGL: *sngl_field(j, a.ref) = a.default_number; break;
  }
}

// Reads one row; the reader's status.
int32_t read_row(PrepareJob& j, const PrepAttribute& a, int32_t unit, std::string_view sec, std::string_view file) {
  std::string not_read(TASK_MSG_NOTREAD(sec, a.key).view());
  if (a.kind == PrepKind::SNGL) not_read += a.tail;
  std::string not_found(TASK_MSG_NOTFOUND(sec, a.key).view());
  not_found += a.tail;
  int32_t& var = j.refs[static_cast<size_t>(a.ref)];
  switch (a.kind) {
    case PrepKind::TEXT:
      return TASK_GETATTR_STRING(unit, sec, a.key, file, "", not_read, not_found, var, TextOut(*text_field(j, a.ref)));
    case PrepKind::DATE:
    case PrepKind::LETTER: {
      Text512 value;
      const int32_t r = TASK_GETATTR_STRING(unit, sec, a.key, file, "", not_read, not_found, var, TextOut(value));
      if (r > 0 && var == 0) {
        if (a.kind == PrepKind::DATE) *date_field(j, a.ref) = value.full().substr(0, 16);
        else *letter_field(j, a.ref) = value.full().substr(0, 1);
      }
      return r;
    }
    case PrepKind::INT:
      return TASK_GETATTR_INT(unit, sec, a.key, file, "", not_read, not_found, var, *int_field(j, a.ref));
    case PrepKind::INT2:
      return TASK_GETATTR_INT2(unit, sec, a.key, file, "", not_read, not_found, var, *int2_field(j, a.ref));
    case PrepKind::SNGL:
      return TASK_GETATTR_SNGL(unit, sec, a.key, file, "", not_read, not_found, var, *sngl_field(j, a.ref));
  }
  return 0;
}

std::string expo_refused(std::string_view sec) {
  return std::string(trim_right_blanks(sec)) + ":Attribute {Expo} = 0 is invalid!";
}

// MathMode, MathZreLag, MathInterpretation: a settings look-up each.
bool read_math(PrepareJob& j, int32_t unit, std::string_view sec, std::string_view file) {
  struct MathRow {
    std::string_view key;
    int ref;
    std::string_view missing;
  };
  const MathRow rows[] = {{"MathMode", R_MATHMODE, " Wird zu {leer} gesetzt"},
                          {"MathZreLag", R_LAG, " Wird auf 0 gesetzt!"},
                          {"MathInterpretation", R_MATHINTERP, " Wird gesetzt zu: 2=BLOCK_RECHTS"}};
  for (const MathRow& r : rows) {
    Text512 value;
    int32_t status = 0;
    INI_GET_STRING(unit, file, sec, r.key, "", TextOut(value), status);
    const std::string head = std::string(sec) + ":Attribut \"" + std::string(r.key) + "\"";
    if (status < 0 && status != -125) {
      series_error(head + " kann nicht gelesen werden!");
      return false;
    }
    const std::string_view v = prep_trim(value.view());
    if (v.empty()) {
      series_warning(head + " ist nicht angegeben." + std::string(r.missing));
      if (r.ref == R_LAG) j.MathZreLag = 0;
      if (r.ref == R_MATHINTERP) j.MathInterpretation = 2;
      continue;
    }
    const int32_t n = TASK_PARAM_NUMBER(v);
    if (n > 0) {
      j.refs[static_cast<size_t>(r.ref)] = n;
      continue;
    }
    if (r.ref == R_MATHMODE) {
      j.MathMode = Text512(v);
      continue;
    }
    int32_t number = 0;
    if (read_I(v, number) != EDIT_OK || (r.ref == R_MATHINTERP && (number < INT16_MIN || number > INT16_MAX))) {
      series_error("Falsches Format bei \"" + std::string(r.key));
      return false;
    }
    if (r.ref == R_LAG) j.MathZreLag = number;
    else j.MathInterpretation = static_cast<int16_t>(number);
  }
  return true;
}

// Failure texts of the date source, built from their pieces.
std::string datesource_message(const PrepareJob& j, std::string_view tail) {
  return "DateSource from file {" + std::string(trim_right_blanks(j.DateSource.view())) +
         "} with attribute {DateSource} does not conform with value-pairs of start- and end dates. " + std::string(tail);
}

bool allocate(std::vector<double>& d, std::vector<float>& v, int32_t n) {
  try {
    d.assign(static_cast<size_t>(n > 0 ? n : 0), 0.0);
    v.assign(static_cast<size_t>(n > 0 ? n : 0), 0.0f);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

std::string readbin_text(std::string_view head, std::string_view file) {
  return std::string(head) + " \"" + std::string(trim_right_blanks(file)) + "\" {TZPREP_PROCESS_READBIN}!";
}

bool readbin(const PrepareJob& job, std::string_view file_in, int16_t interpretation, bool single) {
  SeriesModuleState& s = series_state();
  const int32_t unit = s.read_unit;
  const std::string name(trim_right_blanks(file_in));
  s.value_count = 0;
  const int32_t step_unit = job.TimeStep.len() == 0 ? 0 : std::max(0, DATE_UNIT_CODE(job.TimeStep.view()));
  DateParts grid_parts;
  series_window_end(job.TimeStepDate.view(), grid_parts);
  const DATE_VALUE R = grid_parts.value();
  // The file's dates are checked before the window is computed from them (a
  // list of start and end dates need not ascend).
  if (!TASK_SERIES_DATES_SOUND(unit, name, series_error, !single)) return false;
  if (FILE_OPEN_BINARY(unit, name, 1) < 1) {
    series_error("Datei \"" + name + "\" kann nicht ge\xF6" "ffnet werden!");
    return false;
  }
  DateParts start;
  DateParts end;
  DATE_VALUE S = 0;
  DATE_VALUE E = 0;
  int32_t err = 0;
  if (job.StartDate.len() == 0) {
    BIN_READREC(unit, 1, S, err);
    if (err != 0) {
      series_error("Fehler beim Lesen des ersten Wertes aus Datei \"" + name);
      FILE_CLOSE(unit);
      return false;
    }
  } else {
    if (!series_window_end(job.StartDate.view(), start)) {
      series_error("Attribut \"StartDate\" ist unzulaessig!");
      FILE_CLOSE(unit);
      return false;
    }
    S = start.value();
    if (BIN_FINDREC(unit, true, start.year, start.month, start.day, start.hour, start.minute, start.second, name) < 1) {
      series_error("Startdatum \"" + std::string(trim_right_blanks(job.StartDate.view())) +
                   "\" nicht in der Datei \"" + name + "\" enthalten!");
      FILE_CLOSE(unit);
      return false;
    }
  }
  const DATE_VALUE A = step_unit > 0 ? DATE_PERIOD_ALIGN(R, S, step_unit, job.TimeStepCount) : S;
  if (job.StartDate.len() != 0 || step_unit > 0) {
    DATE_SPLIT(A, start.year, start.month, start.day, start.hour, start.minute, &start.second);
  }
  if (job.EndDate.len() != 0) {
    if (!series_window_end(job.EndDate.view(), end)) {
      series_error("Attribut \"EndDate\" ist unzulaessig!");
      FILE_CLOSE(unit);
      return false;
    }
    E = end.value();
    if (BIN_FINDREC(unit, true, end.year, end.month, end.day, end.hour, end.minute, end.second, name, true) < 1) {
      series_error("Enddatum \"" + std::string(trim_right_blanks(job.EndDate.view())) + "\" nicht in der Datei \"" +
                   name + "\" enthalten!");
      FILE_CLOSE(unit);
      return false;
    }
  } else {
    const int32_t n = BIN_COUNT(unit, name);
    BIN_READREC(unit, n, E, err);
    if (n < 1 || err != 0) {
      series_error("Fehler beim Lesen des letzten Wertes aus Datei \"" + name);
      FILE_CLOSE(unit);
      return false;
    }
  }
  FILE_CLOSE(unit);
  bool ok = false;
  if (step_unit == 0 || job.TimeStepCount < 1 || single) {
    const SeriesReadTexts texts{.error = series_error,
                                .named = readbin_text,
                                .no_memory = "Fehler beim Allokieren der Zeitreihenwerte aus",
                                .overflow = "Mehr Werte gelesen als allokiert! {TZPREP_PROCESS_READBIN}!"};
    const SeriesReadOptions options{.from = start,
                                    .to = end,
                                    .interpretation = interpretation,
                                    .gap_mode = job.gap_mode,
                                    .replacement = job.ErrorSubstitute,
                                    .dates_checked = true};
    const int32_t m = TASK_READ_SERIES(unit, name, options, texts, s.M_R8ARR, s.M_R4ARR);
    if (m >= 0) {
      s.value_count = m;
      ok = true;
    }
  } else {
    const double size = std::nearbyint(DATE_DIFF(S, E, job.TimeStep.view()) / job.TimeStepCount) + 10.0;
    if (!(size <= static_cast<double>(BIN_MAX_RECORDS)) || !allocate(s.M_R8ARR, s.M_R4ARR, static_cast<int32_t>(size))) {
      series_error(readbin_text("Fehler beim Allokieren der Zeitreihenwerte aus Datei", name));
    } else {
      const int32_t cap = static_cast<int32_t>(size);
      const int32_t m = BIN_READPERIOD(unit, start.year, start.month, start.day, start.hour, start.minute, end.year,
                                       end.month, end.day, end.hour, end.minute, name, step_unit, job.TimeStepCount,
                                       interpretation, false, cap, s.M_R8ARR, s.M_R4ARR);
      if (m < 0) {
        series_error("Fehler beim Erzeugen konstanter Werteaus Datei \"" + name + "\" {TZPREP_PROCESS_READBIN}!");
      } else if (m > cap) {
        series_error("Mehr Werte gelesen als allokiert! {TZPREP_PROCESS_READBIN}!");
      } else {
        s.value_count = m;
        ok = true;
      }
    }
  }
  FILE_CLOSE(unit);
  return ok;
}

bool season_keeps(int16_t code, int32_t month) {
  if (code >= 1 && code <= 12) return month == code;
  if (code == 15) return month >= 5 && month <= 10;
  if (code == 16) return month >= 11 || month <= 4;
  return true;
}

bool prepare_process(PrepareJob& job, int32_t input_number) {
  SeriesModuleState& s = series_state();
  series_progress("PREPARE." + std::string(job.section.view()));
  s.read_unit = TZPREP_UNIT_BASE + job.object_number;
  s.write_unit = TZPREP_UNIT_BASE + 1 + job.object_number;
  auto& r = job.refs;
  job.input = TVARIA_GET_STRING(r[R_INPUT]);
  if (job.input.len() == 0) {
    series_error("Input f\xFCr Variable \"%" + series_number(r[R_INPUT]) + "\" nicht gesetzt! {TZPREP_PROCESS}");
    return false;
  }
  job.output = TVARIA_GET_STRING(r[R_OUTPUT]);
  if (job.output.len() == 0) {
    job.output = Text512("%" + series_number(r[R_OUTPUT]) + "taskzreOut" + series_number(input_number) + ".tmp$");
    TVARIA_LET_STRING(r[R_OUTPUT], job.output.view());
  }
  for (int ref : {R_KEY, R_TIMEMODE, R_ERRMODE, R_MATHZRE, R_MATHMODE, R_DATESOURCE}) {
    if (r[ref] > 0) *text_field(job, ref) = TVARIA_GET_STRING(r[ref]);
  }
  for (int ref : {R_START, R_END, R_STEPDATE}) {
    if (r[ref] > 0) *date_field(job, ref) = TVARIA_GET_STRING(r[ref]).full().substr(0, 16);
  }
  for (int ref : {R_STEP, R_MOVE}) {
    if (r[ref] > 0) *letter_field(job, ref) = TVARIA_GET_STRING(r[ref]).full().substr(0, 1);
  }
  if (r[R_INTERP] > 0) job.Interpretation = static_cast<int16_t>(TVARIA_GET_INT(r[R_INTERP]));
  if (r[R_MATHINTERP] > 0) job.MathInterpretation = static_cast<int16_t>(TVARIA_GET_INT(r[R_MATHINTERP]));
  if (r[R_STEPCOUNT] > 0) job.TimeStepCount = TVARIA_GET_INT(r[R_STEPCOUNT]);
  if (r[R_MOVECOUNT] > 0) job.MoveStepCount = TVARIA_GET_INT(r[R_MOVECOUNT]);
  if (r[R_LAG] > 0) job.MathZreLag = TVARIA_GET_INT(r[R_LAG]);
  for (int ref : {R_FACTOR, R_ADD, R_EXPO, R_ERRSUB}) {
    if (r[ref] > 0) *sngl_field(job, ref) = TVARIA_GET_SNGL(r[ref]);
  }
  if (r[R_EXPO] > 0 && job.Expo == 0.0f) {
    series_error(expo_refused(job.section.view()));
    return false;
  }
  const int32_t period = TSALGO_PERIODCODE(job.TimeMode.view());
  if (period < 0 || period > 16) {
    series_error("Input f\xFCr \"TimeMode\" unbekannt! {TZPREP_PROCESS}");
    return false;
  }
  job.period_code = static_cast<int16_t>(period);
  const int32_t gap = TS_GAP_MODE(job.ErrorMode.view());
  if (gap < 0) {
    series_error("Input f\xFCr \"ErrorMode\" unbekannt! {TZPREP_PROCESS}");
    return false;
  }
  job.gap_mode = static_cast<int16_t>(gap);
  if (job.MathZre.len() != 0) {
    const int32_t op = OPERATOR_CODE(job.MathMode.view());
    if (op < 0) {
      series_error("Input f\xFCr \"MathMode\" unbekannt! {TZPREP_PROCESS}");
      return false;
    }
    job.operator_code = static_cast<int16_t>(op);
    if (job.MathZreLag >= 1 && (job.TimeStep.len() == 0 || job.TimeStepCount == 0)) {
      series_error("Wenn MathZreLag gesetzt ist m\xFCssen die AttributeTimeStep undTimeStepCount gef\xFCllt sein! "
                   "{TZPREP_PROCESS}");
      return false;
    }
  }
  DateParts grid;
  if (job.TimeStepDate.len() < 16 || !series_window_end(job.TimeStepDate.view(), grid)) {
    series_error("Attribut \"TimeStepDate\" ist unzulaessig! {TZPREP_PROCESS}");
    return false;
  }
  if (!TZPREP_PROCESS_READ(job)) return false;
  if (!TZPREP_PROCESS_CALC(job)) return false;
  PrepareWork& w = s.prepare;
  if (job.MoveStep.len() != 0) {
    for (int32_t i = 0; i < w.counts[1]; ++i) {
      int32_t weekday = 0;
      const DATE_VALUE moved = DATE_ADD(w.dates[1][static_cast<size_t>(i)], job.MoveStepCount, job.MoveStep.view(), weekday);
      if (moved == DATE_ERROR_VALUE) {
        int32_t y, mo, d, h, mi, se;
        DATE_SPLIT(w.dates[1][static_cast<size_t>(i)], y, mo, d, h, mi, &se);
        char text[32];
        std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d", d, mo, y, h, mi);
        series_error("Datum \"" + std::string(text) + "\" kann nicht um " + series_number(job.MoveStepCount) + " " +
                     std::string(job.MoveStep.view()) + " verschoben werden! {TZPREP_PROCESS}");
        return false;
      }
      w.dates[1][static_cast<size_t>(i)] = moved;
    }
  }
  const std::string out(trim_right_blanks(job.output.view()));
  FILE_DELETE(out);
  const int32_t n = w.counts[1];
  const int32_t written = BIN_WRITESERIES(s.write_unit, out, false, n,
                                          std::span<const double>(w.dates[1].data(), static_cast<size_t>(n)),
                                          std::span<const float>(w.values[1].data(), static_cast<size_t>(n)));
  FILE_CLOSE(s.write_unit);
  if (written < 0) {
    series_error("Fehler beim Schreiben der Werte in Datei \"" + out + "{TZRE_PROCESS_WRITEBIN}!");
    return false;
  }
  if (written == 0) {
    series_error("Keine Werte geschrieben in Datei \"" + out + "{TZRE_PROCESS_WRITEBIN}!");
    return false;
  }
  return true;
}

}  // namespace

bool TZPREP_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  series_progress("{TZPREP_READ}");
  PrepareJob* job = TZPREP_FIND(id);
  if (job == nullptr) return true;
  if (FILE_OPEN_TEXT_ONCE(unit, file, 1) != 1) {
    series_error("\"" + std::string(trim_right_blanks(file)) + " kann nicht ge\xF6" "ffnet werden!");
    return false;
  }
  job->section = Text512(trim_right_blanks(section));
  const std::string_view sec = job->section.view();
  Text512 unused;
  for (auto [key, ref] : {std::pair<std::string_view, int>{"Input", R_INPUT}, {"Output", R_OUTPUT}}) {
    const std::string must = std::string(TASK_MSG_NOTFOUND(sec, key).view()) + "Attribute {" + std::string(key) +
                             "} must be a variable!";
    int32_t& number = job->refs[static_cast<size_t>(ref)];
    const int32_t r =
        TASK_GETATTR_STRING(unit, sec, key, file, "", TASK_MSG_NOTREAD(sec, key).view(), must, number, TextOut(unused));
    if (r <= 0 || number <= 0) {
      number = 0;
      series_error(std::string(sec) + ":Attribute {" + std::string(key) + "} must be a variable!");
      return false;
    }
  }
  for (const PrepAttribute& a : kAttributes) {
    const int32_t r = read_row(*job, a, unit, sec, file);
    if (r < 0 && a.kind != PrepKind::SNGL) {
      series_error(std::string(sec) + ":Attribute {" + std::string(a.key) + "} could not be read {TZPREP_READ}!");
      return false;
    }
    if (r <= 0 && job->refs[static_cast<size_t>(a.ref)] == 0) put_default(*job, a);
    if (a.ref == R_FACTOR && job->refs[R_FACTOR] == 0 && std::fabs(job->Factor) < 1e-6f) {
      series_warning(std::string(sec) + ":Attribute {Factor} sets all values to 0!");
    }
    if (a.ref == R_EXPO && job->refs[R_EXPO] == 0 && job->Expo == 0.0f) {
      series_error(expo_refused(sec));
      return false;
    }
  }
  if (job->refs[R_MATHZRE] == 0 && prep_trim(job->MathZre.view()) == "?") job->MathZre = Text512("");
  if (job->refs[R_MATHZRE] == 0 && job->MathZre.len() == 0) return true;
  return read_math(*job, unit, sec, file);
}

bool TZPREP_PROCESS(int32_t id, int32_t input_number) {
  PrepareJob* job = TZPREP_FIND(id);
  if (job == nullptr) return true;
  const bool ok = prepare_process(*job, input_number);
  FILE_CLOSE(series_state().read_unit);
  FILE_CLOSE(series_state().write_unit);
  TZRE_FREEWORK();
  return ok;
}

bool TZPREP_PROCESS_READBIN(const PrepareJob& job, std::string_view file, int16_t interpretation, bool single_values) {
  return readbin(job, file, interpretation, single_values);
}

bool TZPREP_PROCESS_READ(PrepareJob& job) {
  SeriesModuleState& s = series_state();
  PrepareWork& w = s.prepare;
  if (!readbin(job, job.input.view(), job.Interpretation, false)) return false;
  const int32_t n = s.value_count;
  if (!allocate(w.dates[0], w.values[0], n) || !allocate(w.dates[1], w.values[1], n)) {
    series_error("Fehler beim Allokieren der Haupt-Reihe aus Datei \"" + std::string(trim_right_blanks(job.input.view())) +
                 "\" {TZPREP_PROCESS_READ}!");
    return false;
  }
  int32_t kept = 0;
  for (int32_t i = 0; i < n; ++i) {
    const double d = s.M_R8ARR[static_cast<size_t>(i)];
    if (!season_keeps(job.period_code, DATE_MONTH(d))) continue;
    w.dates[0][static_cast<size_t>(kept)] = d;
    w.values[0][static_cast<size_t>(kept)] = s.M_R4ARR[static_cast<size_t>(i)];
    ++kept;
  }
  w.counts[0] = kept;
  w.counts[1] = kept;
  const std::string_view math = prep_trim(job.MathZre.view());
  job.linked_series = false;
  if (!math.empty() && math[0] != '?') {
    if (!readbin(job, math, job.MathInterpretation, false)) return false;
    if (!allocate(w.dates[2], w.values[2], s.value_count)) {
      series_error("Fehler beim Allokieren der Math-Reihe aus Datei \"" + std::string(math) +
                   "\" bei Attribut \"MathZre\" {TZPREP_PROCESS_READ}!");
      return false;
    }
    std::copy_n(s.M_R8ARR.begin(), s.value_count, w.dates[2].begin());
    std::copy_n(s.M_R4ARR.begin(), s.value_count, w.values[2].begin());
    w.counts[2] = s.value_count;
    job.linked_series = true;
  }
  const std::string_view ds = prep_trim(job.DateSource.view());
  job.date_source = false;
  if (!ds.empty() && ds[0] != '?') {
    if (!readbin(job, ds, 2, true)) return false;
    const int32_t c = s.value_count;
    if (c % 2 != 0) {
      series_error(datesource_message(job, "Even number of entries expected!} {TZPREP_PROCESS_READ}!"));
      return false;
    }
    if (c < 4) {
      // Two values hold no complete period, none hold no first value.
      series_error(datesource_message(job, "At least one pair of start- and end dates expected! {TZPREP_PROCESS_READ}!"));
      return false;
    }
    if (!allocate(w.dates[3], w.values[3], c)) {
      series_error("Error while allocating DateSource from file {" + std::string(ds) +
                   "} with attribute {DateSource} {TZPREP_PROCESS_READ}!");
      return false;
    }
    std::copy_n(s.M_R8ARR.begin(), c, w.dates[3].begin());
    std::copy_n(s.M_R4ARR.begin(), c, w.values[3].begin());
    w.counts[3] = c;
    job.date_source = true;
  }
  if (job.date_source && !job.linked_series) {
    series_error("If DateSource attribute {DateSource} is set, then attribute {MathZre must be set as well!} "
                 "{TZPREP_PROCESS_READ}!");
    return false;
  }
  return true;
}

namespace {

// The value pass for one operation: `Code` is the operator code fixed for the
// whole pass (kNoLinked without a linked series), so that the operation is
// chosen once, not per value. False after the date-source message.
constexpr int32_t kNoLinked = -100;

template <int32_t Code>
bool calc_pass(PrepareJob& job) {
  PrepareWork& w = series_state().prepare;
  bool source = job.date_source;
  size_t p = 1;  // zero-based position of the current period's start
  const size_t source_count = static_cast<size_t>(w.counts[3]);
  const int32_t n = w.counts[0];
  const float factor = job.Factor;
  const float expo = job.Expo;
  const float add = job.AddValue;
  const bool ignore = job.gap_mode == 1;
  const double* dates = w.dates[0].data();
  const float* values = w.values[0].data();
  double* out_d = w.dates[1].data();
  float* out_v = w.values[1].data();
  const float* linked = w.values[2].data();
  const int64_t linked_count = w.counts[2];
  const int64_t lag = job.MathZreLag;
  const double* source_dates = w.dates[3].data();
  const float* source_values = w.values[3].data();
  for (int32_t i = 0; i < n; ++i) {
    const double d = dates[i];
    const float v = values[i];
    int16_t mode = 1;
    double e = 0.0;
    if (source) {
      const double st = source_dates[p];
      e = source_dates[p + 1];
      if (d < st || d > e) {
        mode = 2;
      } else if (e <= st) {
        series_error(datesource_message(job, "End-date lies before start-date! {TZPREP_PROCESS_READ}!"));
        return false;
      } else if (std::fabs(source_values[p] - 1.0f) > 1e-6f || std::fabs(source_values[p + 1] - 2.0f) > 1e-6f) {
        series_error(datesource_message(
            job, "startdate requires value=1, enddate requires value=2, {TZPREP_PROCESS_READ}!"));
        return false;
      }
    }
    float y;
    if (REAL_EQUAL(v, MISSING_VALUE) && !ignore) {
      y = MISSING_VALUE;
    } else {
      const float x = expo == 1.0f ? factor * v + add : factor * std::pow(v, expo) + add;
      if constexpr (Code == kNoLinked) {
        y = x;
      } else {
        const int64_t k = static_cast<int64_t>(i) + lag;
        float m = 0.0f;
        if (k >= 0 && k < linked_count) {
          m = linked[k];
          if (REAL_EQUAL(m, MISSING_VALUE)) m = 0.0f;
        }
        float res = 0.0f;
        y = operator_apply_inline(Code, mode, x, m, res) ? res : MISSING_VALUE;
      }
    }
    out_d[i] = d;
    out_v[i] = y;
    if (source && d > e) {
      p += 2;
      if (p + 1 >= source_count) source = false;
    }
  }
  w.counts[1] = n > 0 ? n : 0;
  return true;
}

}  // namespace

bool TZPREP_PROCESS_CALC(PrepareJob& job) {
  PrepareWork& w = series_state().prepare;
  w.counts[1] = 0;
  if (job.date_source && std::fabs(w.values[3][0]) > 1e-6f) {
    series_error(datesource_message(job, "First entry requires value=0! {TZPREP_PROCESS_READ}!"));
    return false;
  }
  if (!job.linked_series) return calc_pass<kNoLinked>(job);
  switch (job.operator_code) {
    case OP_ADD: return calc_pass<OP_ADD>(job);
    case OP_SUB: return calc_pass<OP_SUB>(job);
    case OP_MUL: return calc_pass<OP_MUL>(job);
    case OP_DIV: return calc_pass<OP_DIV>(job);
    case OP_REPLACE: return calc_pass<OP_REPLACE>(job);
    case OP_MEAN: return calc_pass<OP_MEAN>(job);
    case OP_MAX: return calc_pass<OP_MAX>(job);
    case OP_MIN: return calc_pass<OP_MIN>(job);
    case OP_SQRT: return calc_pass<OP_SQRT>(job);
    case OP_EXP: return calc_pass<OP_EXP>(job);
    case OP_LESS: return calc_pass<OP_LESS>(job);
    case OP_GREATER: return calc_pass<OP_GREATER>(job);
    case OP_NOT_EQUAL: return calc_pass<OP_NOT_EQUAL>(job);
    case OP_EQUAL: return calc_pass<OP_EQUAL>(job);
    case OP_ERRORVALUE: return calc_pass<OP_ERRORVALUE>(job);
    default: return calc_pass<OP_NONE>(job);  // any other code: the table's default
  }
}

void TZPREP_INFO(int32_t unit) {
  TASK_INFO_JOBSTART(unit, "PREPARE");
  TASK_INFO_KEYVALUE(unit, "Description",
                     "Zeitreihe aufbereiten: Zeitfenster, Zeitschritt, Saison, Transformation, Verkn\xFCpfung");
  TASK_INFO_ATTR(unit, "Input", "%", "STRING", "", "", "Eingangszeitreihe", "");
  TASK_INFO_ATTR(unit, "Output", "%", "STRING", "", "", "Ergebniszeitreihe", "");
  for (const PrepAttribute& a : kAttributes) {
    TASK_INFO_ATTR(unit, a.key, "N", a.info_type, a.default_text, "", "", "");
  }
  TASK_INFO_ATTR(unit, "MathMode", "N", "STRING", "", "MathMode", "", "");
  TASK_INFO_ATTR(unit, "MathZreLag", "N", "INTEGER", "0", "", "", "");
  TASK_INFO_ATTR(unit, "MathInterpretation", "N", "INTEGER", "2", "MathInterpretation", "", "");
  TASK_INFO_STOP(unit);
  const struct {
    std::string_view name;
    void (*write)(int32_t);
  } lists[] = {{"PREPARE+Interpretation", TASK_INFO_LIST_INTERPOL}, {"PREPARE+TimeStep", TASK_INFO_LIST_TIMEUNIT},
               {"PREPARE+TimeMode", TASK_INFO_LIST_PERIOD},         {"PREPARE+ErrorMode", TASK_INFO_LIST_ERRORMODE},
               {"PREPARE+MathMode", TASK_INFO_LIST_MATHMODE},       {"PREPARE+MathInterpretation", TASK_INFO_LIST_INTERPOL}};
  for (const auto& l : lists) {
    TASK_INFO_SECTION(unit, l.name);
    l.write(unit);
    TASK_INFO_STOP(unit);
  }
  TASK_INFO_JOBEND(unit);
  TASK_INFO_BLANK(unit);
}

}  // namespace qx
