#include "tasks/statistics/nmatrix_evaluation.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/matrix_header.h"
#include "core/missing_values.h"
#include "core/sorting.h"
#include "core/unit_table.h"
#include "stats/series_events.h"
#include "tasks/statistics/nmatrix_idf.h"
#include "tasks/statistics/nmatrix_regression.h"
#include "tasks/statistics/statistics_module.h"
#include "timeseries/date_text.h"

namespace qx {

namespace {

std::string f_text(float v, int w, int d) {
  std::string s;
  put_F(s, v, w, d);
  return s;
}

// "DD.MM.YYYY HH:MM" of the date.
std::string german_minutes(DATE_VALUE date) {
  FixedText<14> intern;
  DATE_R82TEXT(date, intern);
  return date_german_text(intern.view());
}

bool write_all(int32_t unit, std::initializer_list<std::string> records) {
  for (const std::string& r : records) {
    if (unit_write_line(unit, r) != UnitError::None) return false;
  }
  return true;
}

}  // namespace

int32_t TNSTAT_NMATRIX(NmatrixJob& job, int32_t M) {
  StatisticsModuleState& s = statistics_state();
  StatisticsWork& work = s.work;
  const bool threshold_mode = std::fabs(job.Threshold - MISSING_VALUE) > 1e-6f;
  const float threshold = threshold_mode ? job.Threshold : 0.0f;
  TNSTAT_NMATRIX_RESET(s.nmx_fits, s.nmx_durations);
  work.M_R8ARR2.clear();
  work.M_R4ARR2.clear();

  int32_t N = 0;
  if (!threshold_mode) {
    if (job.Values < M) {
      job.Values = M;
      stat_warning(std::string(job.section.view()) +
                   ": Attribut \"Values\" ist < Anzahl der Jahre \" und wird auf Anzahl der Jahre:" + stat_i5(M) +
                   " gesetzt!");
    }
    N = job.Values;
  } else {
    N = work.value_count <= 10000 && !job.Skip5min ? work.value_count - 1 : 10000;
  }
  N = std::max(N, 0);
  const size_t cap = static_cast<size_t>(N);
  bool allocated = true;
  try {
    work.M_R8ARR2.assign(cap, 0.0);
    work.M_R8ARR3.assign(cap, 0.0);
    work.M_R4ARR2.assign(cap, 0.0f);
    work.M_I4ARR2.assign(cap, 0);
  } catch (const std::bad_alloc&) {
    allocated = false;
  }
  if (!allocated) {
    stat_error("Fehler beim Allokieren der Serie!");
    return -1;
  }

  const int32_t report = s.report_unit;
  const int32_t matrix = s.output_unit;
  auto fail = [&](std::string_view message) {
    stat_error(message);
    FILE_CLOSE(report);
    FILE_CLOSE(matrix);
    return -1;
  };
  if (FILE_OPEN_TEXT(report, job.report.view(), 3) != 1) {
    FILE_CLOSE(report);
    stat_error("Error while trying to open the file \"" + std::string(job.report.view()) + "\"!");
    return -1;
  }
  std::vector<std::string> head = {"[TASK-SERVER]",
                                   "Version=2.1.0  ",
                                   "REPORT= Intensity-Duration-Frequency Curves",
                                   "",
                                   "",
                                   "Identification     =" + std::string(job.Key.view()),
                                   "Source             =" + std::string(job.Input.view()),
                                   job.DVWK124 ? "Evaluation type    =DVWK 124" : "Evaluation type    =max. Intervall",
                                   job.PartielleSerie ? "Evaluation         =Partiel series"
                                                      : "Evaluation         =Annual series",
                                   threshold_mode ? "Evaluation         =Threshold   > " + f_text(threshold, 8, 3)
                                                  : "Type of evaluation =Number of Values"};
  // Under Skip<DAY the durations below a day are left out of the matrix and
  // the tables, not extrapolated (also with Skip5min): the head says only
  // what was done.
  if (job.SkipDay) {
    head.insert(head.end(), {"Additional Settings: Skip<DAY", "Durations <1440 minutes were omitted!", ""});
  }
  if (job.Skip5min) {
    head.insert(head.end(), {"Additional Settings: Skip5min",
                             job.SkipDay ? "Durations <120 minutes were omitted!"
                                         : "Durations <120 minutes were omitted and IDF curve were extrapolated for "
                                           "durations <120 min!",
                             ""});
  }
  for (const std::string& r : head) {
    if (unit_write_line(report, r) != UnitError::None) return fail("Error writing the series!");
  }
  if (FILE_OPEN_TEXT(matrix, job.Output.view(), 3) != 1) {
    return fail("Error while trying to open the file \"" + std::string(job.Output.view()) + "\"!");
  }
  MATRIX_WRITE_HEADER(matrix, "NMATRIX", job.Key.view(), " ", 1, 1, nmatrix_row_count(job.SkipDay), NMATRIX_PERIODS,
                      "INT", "SNGL", "SNGL", 2);

  NmatrixDurations& dur = s.nmx_durations;
  const int32_t first = job.SkipDay ? 16 : job.Skip5min ? 9 : 1;
  for (int32_t i = first; i <= NMATRIX_DURATIONS; ++i) {
    const int32_t D = IDAUER[i - 1];
    int32_t k = 0;
    std::string label;
    if (D <= 90) {
      k = D / 5;
      label = "5 Min";
    } else if (D < 1440) {
      k = D / 60;
      label = "1 hour";
    } else {
      k = D / 1440;
      label = "1 Day";
    }
    if (!write_all(report, {"", " Duration   [min] : " + stat_i5(D), " Evaluation basis : " + label,
                            " Intervall        : " + stat_i5(k)})) {
      return fail("Error writing the series!");
    }
    CONSOLE_WRITE("Analyse Duration   [min]: " + stat_i5(D), 20, 0, false, true);

    int32_t window = D / 5, day = 288;
    bool have = true;
    if (job.DVWK124 && D > 90) {
      if (D < 1440) {
        have = TNSTAT_PROCESS_READBIN(job, 5, 1);
        window = D / 60;
        day = 24;
      } else {
        have = TNSTAT_PROCESS_READBIN(job, 4, 1);
        window = D / 1440;
        day = 1;
      }
    }
    if (!have || work.M_R8ARR.empty() || work.value_count < 1) {
      return fail("Es wurden keine Input-Werte gelesen - Abbruch! {TNSTAT_NMATRIX}");
    }
    const size_t n = static_cast<size_t>(work.value_count);
    const std::span<const double> dates(work.M_R8ARR.data(), n);
    const std::span<const float> values(work.M_R4ARR.data(), n);
    // The count of this duration's extreme series; the room stays N.
    int32_t count = 0;
    const bool annual = !job.PartielleSerie;
    if (annual) {
      DATE_VALUE extreme_date = 0.0;
      float extreme = 0.0f;
      const int32_t r = TSALGO_ANNUAL_SERIES(work.value_count, dates, values, 2, 14, window, N, work.M_R8ARR2,
                                             work.M_R4ARR2, extreme_date, extreme);
      if (r < 0) {
        std::string m = "Fehler beim Erstellen der jährlichen Serie! Fehlernummer: ";
        put_I(m, r, 4);
        return fail(stat_text(m) + ".");
      }
      count = r;
      if (count >= 1 &&
          SORT_INDEX_DBLE(count, work.M_R8ARR3, std::span<float>(work.M_R4ARR2.data(), cap), work.M_I4ARR2) < 1) {
        return fail("Fehler beim Sortieren der Serie nach Groesse!");
      }
    } else {
      // The room of a threshold series is bounded by the base series, which
      // cannot hold more events than values.
      const int32_t room = threshold_mode ? std::min(N, work.value_count) : N;
      const int32_t r =
          TSALGO_PARTIAL_SERIES(work.value_count, dates, values, 2, 14, window, day, threshold_mode ? 1 : 0,
                                threshold, room, work.M_R8ARR2, work.M_R4ARR2);
      if (r < 0) {
        std::string m = "Fehler beim Erstellen der partiellen Serie! Fehlernummer: ";
        put_I(m, r, 4);
        return fail(m + " {TNSTAT_NMATRIX}");
      }
      count = r;
    }
    if (count < 2) {
      return fail("Fewer than 2 values in the extreme series of duration " + stat_int_text(D) +
                  " min! {TNSTAT_NMATRIX}");
    }
    // The factors correct maxima of fixed clock intervals of the base series;
    // the sliding windows of the 5-minute series ("max. Intervall") need none.
    const float factor = job.DVWK124 ? R4KORREKT[std::min(k, 7) - 1] : 1.0f;
    for (int32_t j = 0; j < count; ++j) work.M_R4ARR2[static_cast<size_t>(j)] *= factor;
    // Rank j (1 = largest): its depth and date.
    auto rank_pos = [&](int32_t j) { return annual ? count - j : j - 1; };
    auto rank_date = [&](int32_t j) {
      const int32_t p = rank_pos(j);
      return annual ? work.M_R8ARR2[static_cast<size_t>(work.M_I4ARR2[static_cast<size_t>(p)] - 1)]
                    : work.M_R8ARR2[static_cast<size_t>(p)];
    };
    const std::string f_text53 = f_text(factor, 5, 3);
    for (int32_t j = 1; j <= count; ++j) {
      std::string r = " " + german_minutes(rank_date(j)) + " ";
      put_F(r, work.M_R4ARR2[static_cast<size_t>(rank_pos(j))], 10, 4);
      r += ' ';
      r += f_text53;
      if (unit_write_line(report, r) != UnitError::None) {
        return fail("Fehler beim Schreiben der Serie in den Report!");
      }
    }
    const float Nf = static_cast<float>(count);
    const float Mf = static_cast<float>(M);
    float sx = 0.0f, sy = 0.0f, sxy = 0.0f, syy = 0.0f;
    for (int32_t j = 1; j <= count; ++j) {
      const float x = work.M_R4ARR2[static_cast<size_t>(rank_pos(j))];
      const float jf = static_cast<float>(j);
      const float y = annual ? -std::log(std::log((Nf + 0.2f) / (Nf - jf + 0.6f)))
                             : std::log((Mf / Nf) * (Nf + 0.2f) / (jf - 0.4f));
      sx += x;
      sy += y;
      sxy += x * y;
      syy += y * y;
    }
    const float xm = sx / Nf, ym = sy / Nf;
    const float w = (sxy - Nf * xm * ym) / (syy - Nf * ym * ym);
    dur.R4WP[i - 1] = w;
    dur.R4UP[i - 1] = xm - w * ym;
    dur.computed[i - 1] = true;
  }

  CONSOLE_WRITE("Auswertung der Dauerstufen ...", 20, 0, false, true);
  std::vector<std::string> table = {"",
                                    stat_text(job.PartielleSerie ? " u(j) und w(j) aus partieller Serie "
                                                                        : " u(j) und w(j) aus jährlicher Serie "),
                                    " ----------------------------------- ",
                                    "    I Dauerstufe I   u   I   w   I   "};
  for (int32_t i = first; i <= NMATRIX_DURATIONS; ++i) {
    std::string r(11, ' ');
    put_I(r, IDAUER[i - 1], 4);
    r += "   ";
    put_F(r, dur.R4UP[i - 1], 10, 3);
    r += "  ";
    put_F(r, dur.R4WP[i - 1], 10, 3);
    table.push_back(r);
  }
  table.push_back(" ----------------------------------- ");
  table.push_back("");
  for (const std::string& r : table) {
    if (unit_write_line(report, r) != UnitError::None) return fail("Error writing the series!");
  }

  NmatrixFits& fits = s.nmx_fits;
  int32_t status = 0;
  const std::string_view type = job.RegressionType.view();
  if (!job.SkipDay) {
    TNSTAT_NMATRIX_REGRESSION(report, dur, status, job.Skip5min ? 120 : 5, 180, fits, type);
  }
  if (status >= 0) TNSTAT_NMATRIX_REGRESSION(report, dur, status, job.SkipDay ? 1440 : 180, 2880, fits, type);
  if (status >= 0) TNSTAT_NMATRIX_REGRESSION(report, dur, status, 2880, 8640, fits, type);
  if (status >= 0) TNSTAT_NMATRIX_LIMITS(report, dur, status, fits);
  if (status >= 0 && !TNSTAT_NMATRIX_IDF(job.Skip5min, job.SkipDay, matrix, report, fits)) status = -1;
  FILE_CLOSE(report);
  FILE_CLOSE(matrix);
  return status;
}

}  // namespace qx
