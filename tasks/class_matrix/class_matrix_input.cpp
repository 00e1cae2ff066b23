#include "tasks/class_matrix/class_matrix_input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/missing_values.h"
#include "core/unit_table.h"
#include "postproc/task_server/series_input.h"
#include "stats/stat_extreme.h"
#include "tasks/class_matrix/class_matrix_module.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_text.h"
#include "timeseries/date_value.h"
#include "timeseries/period_reader.h"

namespace qx {

namespace {

std::string key_of(const ClassMatrixJob& job) { return std::string(job.Key.view()); }

std::string readbin_message(std::string_view head, std::string_view name) {
  return std::string(head) + " \"" + std::string(trim_right_blanks(name)) + "\" {TMATRIX_PROCESS_READBIN}!";
}

// Rounded to the nearest whole number, halves away from zero.
int32_t years_rounded(double v) { return static_cast<int32_t>(std::lround(v)); }

void close_units() {
  const ClassMatrixModuleState& s = class_matrix_state();
  FILE_CLOSE(s.IUNIT_IN);
  FILE_CLOSE(s.IUNIT_OUT);
}

// Completion of the whole-series and GSU events: the read buffers become the
// event list.
bool complete_events(ClassMatrixJob& job) {
  ClassMatrixWork& w = class_matrix_state().work;
  const int32_t n = w.NVALUES;
  if (!TCLSMATRIX_ALLOCATE_EVENTS(n)) return false;
  for (int32_t i = 0; i < n; ++i) {
    w.M_R8EVENT[static_cast<size_t>(i)] = w.M_R8ARR[static_cast<size_t>(i)];
    w.M_R4EVENT[static_cast<size_t>(i)] = w.M_R4ARR[static_cast<size_t>(i)];
  }
  w.NEVENTVAL = n;
  job.NEVENT = n / 2;
  return true;
}

bool read_whole_series(ClassMatrixJob& job) {
  ClassMatrixWork& w = class_matrix_state().work;
  if (!TCLSMATRIX_ALLOCATE_DEFAULT(2)) return false;
  const double first = w.M_R8ZRE.front();
  const double last = w.M_R8ZRE[static_cast<size_t>(w.NZRE - 1)];
  w.M_R8ARR[0] = first;
  w.M_R4ARR[0] = static_cast<float>(DATE_DIFF(first, last, "n"));
  w.M_R8ARR[1] = last;
  w.M_R4ARR[1] = 0.0f;
  return complete_events(job);
}

bool read_binary_events(ClassMatrixJob& job) {
  ClassMatrixWork& w = class_matrix_state().work;
  if (!TMATRIX_PROCESS_READBIN(job.InputFileEvents.view(), true)) return false;
  if (!TCLSMATRIX_ALLOCATE_EVENTS(w.NVALUES)) return false;
  int32_t k = 0;
  for (int32_t m = 0; m + 1 < w.NVALUES; ++m) {
    if (w.M_R4ARR[static_cast<size_t>(m)] > 0.0f && w.M_R4ARR[static_cast<size_t>(m + 1)] < 0.0f) {
      w.M_R8EVENT[static_cast<size_t>(k)] = w.M_R8ARR[static_cast<size_t>(m)];
      w.M_R4EVENT[static_cast<size_t>(k)] = w.M_R4ARR[static_cast<size_t>(m)];
      w.M_R8EVENT[static_cast<size_t>(k + 1)] = w.M_R8ARR[static_cast<size_t>(m + 1)];
      w.M_R4EVENT[static_cast<size_t>(k + 1)] = w.M_R4ARR[static_cast<size_t>(m + 1)];
      k += 2;
    }
  }
  // Merging in place: the write position never passes the read position.
  const int32_t pairs = k / 2;
  int32_t read = 0;
  job.NEVENT = 0;
  while (read < pairs) {
    const double begin = w.M_R8EVENT[static_cast<size_t>(2 * read)];
    double end = w.M_R8EVENT[static_cast<size_t>(2 * read + 1)];
    ++read;
    while (job.IndependentTime_min >= -1 && read < pairs &&
           DATE_DIFF(end, w.M_R8EVENT[static_cast<size_t>(2 * read)], "n") <= job.IndependentTime_min) {
      end = w.M_R8EVENT[static_cast<size_t>(2 * read + 1)];
      ++read;
    }
    const size_t out = static_cast<size_t>(2 * job.NEVENT);
    w.M_R8EVENT[out] = begin;
    w.M_R4EVENT[out] = 1.0f;
    w.M_R8EVENT[out + 1] = end;
    w.M_R4EVENT[out + 1] = -1.0f;
    ++job.NEVENT;
  }
  w.NEVENTVAL = 2 * job.NEVENT;
  return true;
}

// The seven reals of a GSU class or event line; false on a bad field.
bool read_gsu_reals(std::string_view line, std::array<float, 7>& r) {
  for (size_t i = 0; i < 7; ++i) {
    float v = 0.0f;
    const std::string_view f = field_at(line, 36 + 11 * i, 8);
    if (trim_right_blanks(f).find_first_not_of(' ') == std::string_view::npos) {
      v = 0.0f;
    } else if (read_F(f, 0, v) != EDIT_OK) {
      return false;
    }
    r[i] = v;
  }
  return true;
}

// A converted date of an event line: the converter hands back its error date
// (1 January of year 1) for a text that is no date, which the date check
// alone would take.
bool gsu_date_valid(FixedText<32>& internal) {
  return internal.view().substr(0, 8) != "00010101" && DATE_CHECK(internal);
}

bool read_gsu_events(ClassMatrixJob& job) {
  const ClassMatrixModuleState& s = class_matrix_state();
  const std::string in_name(job.InputFileEvents.view());
  const std::string out_name(job.OutputFileEvents.view());
  if (FILE_OPEN_TEXT(s.IUNIT_IN, in_name, 1) != 1) {
    clm_error(clm_text("Datei " + in_name + " kann nicht geöffnet werden!"));
    return false;
  }
  FILE_DELETE(out_name);
  if (FILE_OPEN_BINARY(s.IUNIT_OUT, out_name, 3) != 1) {
    clm_error("Datei " + out_name + " kann nicht zum Schreiben geöffnet werden!");
    return false;
  }
  const std::string event_key(job.EventKey.view());
  const std::string element_key(job.ElementKey.view());
  std::string line;
  const auto next = [&]() {
    if (!unit_read_line(s.IUNIT_IN, line)) return false;
    if (line.size() > 512) line.resize(512);
    return true;
  };
  bool found = false;
  while (next()) {
    const std::string_view t = trim_right_blanks(line);
    if (t.size() >= 14 && trim_right_blanks(t.substr(4, 10)) == event_key) {
      found = true;
      break;
    }
  }
  if (!found) {
    clm_error("Fehler/Ende der Datei beim Suchen von Parameter " + event_key +
              " aufgetreten/erreicht in Datei: " + in_name);
    return false;
  }
  std::array<float, 7> reals{};
  const std::string class_error = "Fehler beim Lesen der Klassen von Parameter " + event_key + " in Datei: " + in_name;
  for (int i = 0; i < 3; ++i) {
    if (!next()) {
      clm_error(class_error);
      return false;
    }
  }
  if (!next() || (!job.FixClassDef && !read_gsu_reals(line, reals))) {
    clm_error(class_error);
    return false;
  }
  if (!job.FixClassDef) {
    for (size_t i = 0; i < 7; ++i) job.R4CLS[i] = reals[i];
    job.NCLS = 7;
  }
  for (int i = 0; i < 2; ++i) {
    if (!next()) {
      clm_error("Fehler beim Lesen von Ereignisbeginn/-ende fuer Element und Parameter " + element_key + "-" +
                event_key + " in Datei: " + in_name);
      return false;
    }
  }
  int32_t k = 0;
  bool written = true;
  while (written && next()) {
    if (!read_gsu_reals(line, reals)) break;
    FixedText<32> b(DATE_GER2INTERN_F(field_at(line, 113, 16)).view());
    FixedText<32> e(DATE_GER2INTERN_F(field_at(line, 132, 16)).view());
    if (!gsu_date_valid(b) || !gsu_date_valid(e)) break;
    const double begin = DATE_TEXT2R8(b.view());
    const double end = DATE_TEXT2R8(e.view());
    written = BIN_WRITEREC(s.IUNIT_OUT, k + 1, begin, static_cast<float>(DATE_DIFF(begin, end, "n"))) &&
              BIN_WRITEREC(s.IUNIT_OUT, k + 2, end, 0.0f);
    if (written) k += 2;
  }
  close_units();
  if (k < 2) {
    clm_error("Kein Ereignisbeginn/-ende beim Bearbeiten von Element und Parameter " + element_key + "-" + event_key +
              " in Datei: " + in_name + " gefunden!");
    return false;
  }
  return TMATRIX_PROCESS_READBIN(out_name, true) && complete_events(job);
}

}  // namespace

bool TCLSMATRIX_CHECK(ClassMatrixJob& job) {
  const std::string key = key_of(job);
  if (job.InputFileEvents.len() > 0) {
    const std::string_view format = job.InputFormatEvents.view();
    if (format == "GSU") {
      if (!job.FixClassDef) {
        clm_warning(clm_text("Bei Objekt {" + key +
                             "} werden die Klassen aus dem Template bei Verwendung des Formats {GSU} überschrieben! "
                             "{TCLSMATRIX_CHECK}"));
      }
    } else if (format != "BIN") {
      clm_warning("Bei Objekt {" + key + "} wird die gesamte Zeitreihe als ein Event verwendet! {TCLSMATRIX_CHECK}");
    }
  }
  if (job.NCLSTIME_H != job.NCLSTIMETXT) {
    clm_error("Anzahl der Klassen bei {" + key +
              "} fuer Variable {ClassDefDuration_h} und {ClassDefDurationTxt} muessen gleich sein! {TCLSMATRIX_CHECK}");
    return false;
  }
  if (job.NCLSTN != job.NCLSTNTXT) {
    clm_error("Anzahl der Klassen bei {" + key +
              "} fuer Variable {ClassDefTn} und {ClassDefTnTxt} muessen gleich sein! {TCLSMATRIX_CHECK}");
    return false;
  }
  if (!job.AutoMinMax && !(job.MinValue < job.MaxValue)) {
    clm_error("Wenn AutoMinMax nicht gesetzt ist muss MinValue < MaxValue sein! {TCLSMATRIX_CHECK}");
    return false;
  }
  if (job.DecimalOut < 1) {
    clm_warning("Der Wert DecimalOut muss > 1 sein! Wird auf 3 gesetzt! {TCLSMATRIX_CHECK}");
    job.DecimalOut = 3;
  }
  if (job.DecimalOut > 6) {
    clm_warning("Der Wert DecimalOut muss <= 6 sein! Wird auf 6 gesetzt! {TCLSMATRIX_CHECK}");
    job.DecimalOut = 6;
  }
  if (job.CountYears == 0) {
    clm_warning("Der Wert CountYears ist nicht gesetzt! Wird aus Zeitreihe ermittelt. {TCLSMATRIX_CHECK}");
  }
  return true;
}

bool TCLSMATRIX_ALLOCATE_DEFAULT(int32_t n) {
  ClassMatrixWork& w = class_matrix_state().work;
  w.NVALUES = n;
  const size_t m = n > 0 ? static_cast<size_t>(n) : 0;
  try {
    w.M_R8ARR.assign(m, 0.0);
    w.M_R4ARR.assign(m, 0.0f);
    w.M_I4ARR.assign(m, 0);
  } catch (const std::bad_alloc&) {
    clm_error("Fehler beim Allokieren der Events {TCLSMATRIX_ALLOCATE_DEFAULT}");
    return false;
  }
  return true;
}

bool TCLSMATRIX_ALLOCATE_EVENTS(int32_t n) {
  ClassMatrixWork& w = class_matrix_state().work;
  w.NEVENTVAL = n;
  const size_t m = n > 0 ? static_cast<size_t>(n) : 0;
  try {
    w.M_R8EVENT.assign(m, 0.0);
    w.M_R4EVENT.assign(m, 0.0f);
  } catch (const std::bad_alloc&) {
    clm_error("Fehler beim Allokieren der Events {TCLSMATRIX_ALLOCATE_EVENTS}");
    return false;
  }
  return true;
}

bool TMATRIX_PROCESS_READBIN(std::string_view name, bool events) {
  ClassMatrixModuleState& s = class_matrix_state();
  ClassMatrixWork& w = s.work;
  const std::string no_values = clm_text("Keine Werte gelesen aus Binärdatei");
  const SeriesReadTexts texts{.error = [](std::string_view t) { clm_error(t); },
                              .named = readbin_message,
                              .no_values = no_values,
                              .overflow = "Mehr Werte gelesen als allokiert! {TMATRIX_PROCESS_READBIN}!",
                              .no_memory_text = "Fehler beim Allokieren der Events {TCLSMATRIX_ALLOCATE_DEFAULT}"};
  const int32_t m = TASK_READ_SERIES(s.IUNIT_IN, trim_right_blanks(name), SeriesReadOptions{.ascending = !events}, texts, w.M_R8ARR,
                                     w.M_R4ARR);
  if (m < 0) return false;
  try {
    w.M_I4ARR.assign(w.M_R8ARR.size(), 0);
  } catch (const std::bad_alloc&) {
    clm_error("Fehler beim Allokieren der Events {TCLSMATRIX_ALLOCATE_DEFAULT}");
    return false;
  }
  w.NVALUES = m;
  return true;
}

bool TCLSMATRIX_PROCESS_READZRE(ClassMatrixJob& job) {
  ClassMatrixWork& w = class_matrix_state().work;
  const std::string_view name = job.InputFileZre.view();
  const bool read = TMATRIX_PROCESS_READBIN(name);
  close_units();
  if (!read) return false;
  // A missing value is no value of the series: the range of the automatic
  // classes comes from the valid values, and a series without any fails.
  float lo = 1.0e15f;
  float hi = -1.0e15f;
  int32_t valid = 0;
  for (int32_t i = 0; i < w.NVALUES; ++i) {
    const float v = w.M_R4ARR[static_cast<size_t>(i)];
    if (is_missing_real(v)) continue;
    ++valid;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  if (valid == 0) {
    clm_error(readbin_message(clm_text("Keine Werte gelesen aus Binärdatei"), name));
    return false;
  }
  w.NZRE = w.NVALUES;
  try {
    w.M_R8ZRE.assign(w.M_R8ARR.begin(), w.M_R8ARR.begin() + w.NZRE);
    w.M_R4ZRE.assign(w.M_R4ARR.begin(), w.M_R4ARR.begin() + w.NZRE);
  } catch (const std::bad_alloc&) {
    clm_error("Fehler beim Allokieren der Zeitreihenwerte aus Datei \"" + std::string(name) +
              "\" {TCLSMATRIX_PROCESS_READZRE}!");
    return false;
  }
  job.NYEARS = years_rounded(DATE_DIFF(w.M_R8ZRE.front(), w.M_R8ZRE.back(), "y"));
  if (job.CountYears > 0) job.NYEARS = job.CountYears;
  if (job.NYEARS == 0) {
    // No return period can be had from 0 years.
    clm_error("Anzahl der Jahre aus der Zeitreihe ist 0! CountYears angeben! {TCLSMATRIX_PROCESS_READZRE}");
    return false;
  }
  if (job.AutoMinMax) {
    job.R4ZREMIN = lo;
    job.R4ZREMAX = hi;
  } else {
    job.R4ZREMIN = job.MinValue;
    job.R4ZREMAX = job.MaxValue;
  }
  return true;
}

bool TCLSMATRIX_PROCESS_READEVENTS(ClassMatrixJob& job) {
  const std::string_view format = job.InputFormatEvents.view();
  bool ok = false;
  if (job.InputFileEvents.len() == 0 || (format != "BIN" && format != "GSU")) {
    ok = read_whole_series(job);
  } else if (format == "BIN") {
    ok = read_binary_events(job);
  } else {
    ok = read_gsu_events(job);
  }
  close_units();
  return ok;
}

void TCLSMATRIX_GSU_WORKNAME(const ClassMatrixJob& job, Text512& name) {
  const std::string text = "%" + clm_int(job.IVAR_7) + "gsu" + "taskstatOut" + ".tmp$";
  name.assign(text);
}

bool TCLSMATRIX_EXTREM(ClassMatrixJob& job) {
  ClassMatrixModuleState& s = class_matrix_state();
  const ClassMatrixWork& w = s.work;
  constexpr int16_t kDists = 12;
  const std::array<int16_t, kDists> asked = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  const std::array<float, 15> tn = {0.001f, 0.005f, 0.008f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f,
                                    0.6f,   0.7f,   0.8f,   0.9f, 2.0f, 5.0f, 10.0f};
  std::array<int16_t, kDists> calc{};
  bool ok = true;
  for (int32_t i = 0; ok && i < job.NCLSTIME_H; ++i) {
    const std::vector<ClassPeriod>& list = w.lists[static_cast<size_t>(i)];
    const int32_t n = std::min<int32_t>(job.NCOUNTTIME[static_cast<size_t>(i)], static_cast<int32_t>(list.size()));
    std::vector<float> sample(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) sample[static_cast<size_t>(k)] = static_cast<float>(list[static_cast<size_t>(k)].minutes);
    const int32_t nresult = 12 * job.NCLSTN + 12;
    std::vector<float> result(static_cast<size_t>(std::max(nresult, 1)));
    const int32_t r = STAT_EXTREM_CALC(kDists, asked, 1, 1.0f, 15, tn, n, job.NYEARS, sample, calc, nresult, result);
    if (r < 1) {
      clm_error("Fehler bei der Extremwertberechnung!Fehlernr" + clm_int(r, 5));
      ok = false;
    }
  }
  FILE_CLOSE(s.IUNIT_OUT);
  return ok;
}

}  // namespace qx
