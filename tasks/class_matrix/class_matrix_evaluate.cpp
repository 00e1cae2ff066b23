/*
 * Turns the events of a time series into a matrix of class bounds by return period and duration.
 * EVALUATE drives it: it opens the listing, sizes the work arrays, fits each event onto the series
 * and hands it to PROCESS_CLASS, which searches the event for periods between crossings of each
 * class bound. CLOSE_PERIOD lists a finished period, and STORE_PERIOD files it under its duration
 * class. When all events are through, STATISTICS sorts each duration class, ranks it and fills the
 * matrix. Everything passes through the work area of class_matrix_state(), so series and events
 * must be loaded there first and one job is evaluated at a time.
 */
#include "tasks/class_matrix/class_matrix_evaluate.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/missing_values.h"
#include "core/sorting.h"
#include "core/unit_table.h"
#include "stats/series_thresholds.h"
#include "stats/stat_plotpos.h"
#include "tasks/class_matrix/class_matrix_input.h"
#include "tasks/class_matrix/class_matrix_module.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_arithmetic.h"

namespace qx {

namespace {

// Halves round away from zero, 2.5 to 3. The listing and the stored periods both use it, so their
// minutes agree.
int64_t minutes_rounded(double v) { return std::llround(v); }

// Any text other than exactly HIGH counts as the low side; PROCESS_CLASS warns about such a text
// and sets it to LOW.
bool is_high(const ClassMatrixJob& job) { return job.QualTarget.view() == "HIGH"; }

bool write(int32_t unit, const std::string& line) { return unit_write_line(unit, line) == UnitError::None; }

// Every exit of EVALUATE passes here, so the input unit is closed together with the listing, after
// errors too.
void close_eval_units() {
  const ClassMatrixModuleState& s = class_matrix_state();
  FILE_CLOSE(s.IUNIT_IN);
  FILE_CLOSE(s.IUNIT_EVT);
}

std::string listing_write_error(const ClassMatrixJob& job) {
  return "Fehler beim Schreiben der Werte in Datei \"" + std::string(job.OutputClsResults.view()) +
         "\" {TCLSMATRIX_EVALUATE}!";
}

// The note line of a class whose bound has fewer than two crossings.
bool write_note(int32_t unit, std::string_view compare, float bound, std::string_view tail) {
  // Twelve blanks cover the two-character mark and the ten-wide event number of a period line, so
  // the note begins where that line's dates follow.
  std::string line(12, ' ');
  line += "Klasse ";
  line += compare;
  put_F(line, bound, 8, 2);
  line += tail;
  return write(unit, line);
}

}  // namespace

// Sizes and resets the work area for one job; negative counts become zero. The lists start empty
// here but NCOUNTTIME is not touched, so it must be zero on entry, or count and list no longer
// match.
bool TCLSMATRIX_ALLOCATE(ClassMatrixJob& job, int32_t n) {
  ClassMatrixWork& w = class_matrix_state().work;
  const size_t m = n > 0 ? static_cast<size_t>(n) : 0;
  const size_t classes = job.NCLSTIME_H > 0 ? static_cast<size_t>(job.NCLSTIME_H) : 0;
  const size_t tn = job.NCLSTN > 0 ? static_cast<size_t>(job.NCLSTN) : 0;
  try {
    // Scratch for the crossings of one event, as long as the whole series because an event may
    // span all of it.
    w.M_R8ARR3.assign(m, 0.0);
    w.M_R4ARR3.assign(m, 0.0f);
    w.lists.assign(classes, {});
    // The matrix is flat with the return-period class running fastest: with 3 of them, class 2 in
    // the second duration class is at (2 - 1) + 3 * 1 = 4. A cell that no period takes stays
    // missing.
    w.M_R4ARR2D2.assign(tn * classes, MISSING_VALUE);
    // Minimum and maximum start far outside on the wrong side, so that the first bound stored
    // replaces both.
    w.M_R4ARRMIN.assign(classes, 1.0e15f);
    w.M_R4ARRMAX.assign(classes, -1.0e15f);
    w.class_prob_b.assign(classes, job.PROB_B);
  } catch (const std::bad_alloc&) {
    clm_error("Fehler beim Allokieren der Variablen zur Auswertung <" + std::string(job.Key.view()) +
              "> {TCLSMATRIX_ALLOCATE}");
    return false;
  }
  return true;
}

// Without a bound it writes the event's own line, marked E; with one, the line of a period with
// its bound and number of crossings. The date texts and the line live in the work area and are
// overwritten by the next call.
bool TCLSMATRIX_WRITE_PERIOD(int32_t unit, int32_t eventno, double begin, double end, float duration,
                             int32_t decimals, const float* bound, int32_t crossings) {
  ClassMatrixWork& w = class_matrix_state().work;
  clm_date_into(begin, w.begin_text);
  clm_date_into(end, w.end_text);
  // Cut to 16 characters, the width of the von and bis columns in the header line.
  const std::string_view b = w.begin_text.full().substr(0, 16);
  const std::string_view e = w.end_text.full().substr(0, 16);
  // One line buffer for the whole listing: no allocation per line.
  std::string& line = w.line;
  line.clear();
  if (bound == nullptr) {
    line += "E ";
    put_I(line, eventno, 10);
    line += ' ';
    line += b;
    line += ' ';
    clm_put_right(line, e, 20);
    line += ' ';
    put_I(line, minutes_rounded(duration), 12);
  } else {
    line += "  ";
    put_I(line, eventno, 10);
    line += ' ';
    line += b;
    line += ' ';
    line += e;
    line += ' ';
    put_I(line, minutes_rounded(duration), 12);
    line += ' ';
    put_F(line, *bound, 20, decimals);
    put_I(line, crossings, 5);
  }
  if (!write(unit, line)) {
    clm_error("Fehler beim Schreiben von Event mit Start/Ende bei " + std::string(w.begin_text.view()) + "/" +
              std::string(w.end_text.view()) + "!");
    return false;
  }
  return true;
}

// Passes no bound and so gets the E line, in which the 3 decimals are not used.
bool TCLSMATRIX_WRITE_EVENT(int32_t unit, int32_t eventno, double begin, double end, float duration) {
  return TCLSMATRIX_WRITE_PERIOD(unit, eventno, begin, end, duration, 3);
}

// The class number m counts from 1. Two separate tests are needed, since the first bound must set
// both ends: 5 makes the range 5 to 5.
void TCLSMATRIX_CLASS_MINMAX(int32_t m, float bound) {
  ClassMatrixWork& w = class_matrix_state().work;
  float& lo = w.M_R4ARRMIN[static_cast<size_t>(m - 1)];
  float& hi = w.M_R4ARRMAX[static_cast<size_t>(m - 1)];
  if (lo > bound) lo = bound;
  if (bound > hi) hi = bound;
}

// Files a period under the first duration class whose limit is not below its duration, so the
// limits must ascend and be in minutes. With limits 60, 180 and 720, a period of 60 goes to class
// 1, one of 90 to class 2.
void TCLSMATRIX_STORE_PERIOD(ClassMatrixJob& job, double begin, float duration, float bound) {
  ClassMatrixWork& w = class_matrix_state().work;
  int32_t m = 0;
  for (int32_t i = 1; i <= job.NCLSTIME_H; ++i) {
    if (job.R4CLSTIME[static_cast<size_t>(i - 1)] >= duration) {
      m = i;
      break;
    }
  }
  // A period longer than the last limit belongs to no class: it stays in the listing but takes no
  // part in the statistics.
  if (m == 0) return;
  w.lists[static_cast<size_t>(m - 1)].push_back({begin, bound, static_cast<int32_t>(minutes_rounded(duration))});
  // List and count grow together; STATISTICS reads as many list entries as the count says.
  ++job.NCOUNTTIME[static_cast<size_t>(m - 1)];
  TCLSMATRIX_CLASS_MINMAX(m, bound);
}

// Lists a finished period, then either stores it at once or, with NEVENT above 1 and not all
// events in use, only remembers it if it is the longest so far. The caller stores that one after
// its last period. Of equally long periods the first is kept, and a period without a positive
// duration is passed over as success.
bool TCLSMATRIX_CLOSE_PERIOD(ClassMatrixJob& job, int32_t unit, int32_t eventno, double begin, double end,
                             float duration, float bound, int32_t crossings, double& longest_begin,
                             float& longest_duration, float& longest_bound) {
  if (!(duration > 0.0f)) return true;
  if (!TCLSMATRIX_WRITE_PERIOD(unit, eventno, begin, end, duration, job.DecimalOut, &bound, crossings)) return false;
  if (job.UseAllEvents || job.NEVENT == 1) {
    TCLSMATRIX_STORE_PERIOD(job, begin, duration, bound);
  } else if (job.NEVENT > 1 && duration > longest_duration) {
    longest_begin = begin;
    longest_duration = duration;
    longest_bound = bound;
  }
  return true;
}

// Searches one event for the periods of each class bound. The positions first and last count from
// 1 and are both included; evmin and evmax are the range of the event, rmin and rmax that of the
// series.
bool TCLSMATRIX_PROCESS_CLASS(ClassMatrixJob& job, int32_t unit, int32_t eventno, int32_t first, int32_t last,
                              float evmin, float evmax, float rmin, float rmax) {
  ClassMatrixModuleState& s = class_matrix_state();
  ClassMatrixWork& w = s.work;
  const int32_t n_values = last - first + 1;
  if (job.QualTarget.view() != "HIGH" && job.QualTarget.view() != "LOW") {
    // Only the exact keywords are known; anything else evaluates the low side.
    clm_warning(std::string(job.SECTION.view()) + ": QualTarget \"" + std::string(job.QualTarget.view()) +
                "\" ist weder HIGH noch LOW! Wird zu <LOW> gesetzt! {TCLSMATRIX_PROCESS_CLASS}");
    // The job itself is changed, so the warning comes once and not for each event, and STATISTICS
    // later works on the same side.
    job.QualTarget = Text512("LOW");
  }
  const bool high = is_high(job);
  const std::string_view compare = high ? "<=" : ">=";
  job.NCLSUSED = job.NCLS;
  if (job.AutoClassDelta > 0.0f) {
    // A range of 0 to 10 with a step of 3 gives 4 classes, the fraction being cut off. The high
    // side then gets the bounds 7, 4, 1 and -2, the low side 0, 3, 6 and 9.
    const int32_t automatic = static_cast<int32_t>(std::fabs(rmax - rmin) / job.AutoClassDelta + 1.0f);
    if (job.FixClassDef) {
      // Only the bounds given are classes: no class beyond them is used.
      job.NCLSUSED = std::min(automatic, job.NCLS);
      if (automatic > job.NCLS && !w.fix_warned) {
        clm_warning("Bei Objekt {" + std::string(job.Key.view()) + "} ergibt AutoClassDelta " + clm_int(automatic) +
                    " Klassen, ClassDefValue nur " + clm_int(job.NCLS) + "! Es werden " + clm_int(job.NCLS) +
                    " Klassen verwendet! {TCLSMATRIX_PROCESS_CLASS}");
        // This function runs once per event; the flag keeps the warning from coming back each
        // time.
        w.fix_warned = true;
      }
    } else {
      // The limit bounds the writes into R4CLS below. The bounds come from the range of the
      // series, so each event computes the same ones.
      job.NCLSUSED = std::min(automatic, CLSMATRIX_MAX_CLASSES);
      for (int32_t k = 1; k <= job.NCLSUSED; ++k) {
        job.R4CLS[static_cast<size_t>(k - 1)] =
            high ? rmax - static_cast<float>(k) * job.AutoClassDelta
                 : rmin + static_cast<float>(k - 1) * job.AutoClassDelta;
      }
    }
  }
  const std::span<const double> dates(w.M_R8ZRE.data() + (first - 1), static_cast<size_t>(n_values));
  const std::span<const float> values(w.M_R4ZRE.data() + (first - 1), static_cast<size_t>(n_values));
  const std::span<double> cross_dates(w.M_R8ARR3.data(), static_cast<size_t>(n_values));
  const std::span<float> cross_dirs(w.M_R4ARR3.data(), static_cast<size_t>(n_values));
  for (int32_t k = job.NCLSUSED; k >= 1; --k) {
    const float bound = job.R4CLS[static_cast<size_t>(k - 1)];
    CONSOLE_PROGRESS(job.Key.view(), k, job.NCLSUSED, 20, 0, false, false);
    // The event never reaches this bound, so there is nothing to search; unlike the cases below,
    // it leaves no note in the listing.
    if (bound < evmin || bound > evmax) continue;
    const int32_t n = TSALGO_CROSSINGS(bound, n_values, dates, values, cross_dates, cross_dirs);
    if (n <= 0) {
      if (!write_note(unit, compare, bound, ": keine Werte!")) return clm_error(listing_write_error(job)), false;
      continue;
    }
    if (n == 1) {
      if (!write_note(unit, compare, bound, ": nur 1 Wert!")) return clm_error(listing_write_error(job)), false;
      continue;
    }
    // pb, pe and psum describe the period being built, psum adding up the minutes of its pairs.
    // lb, ld and lbound hold the longest period of this bound for CLOSE_PERIOD and start anew with
    // each bound.
    bool open = false;
    double pb = 0.0;
    double pe = 0.0;
    float psum = 0.0f;
    double lb = 0.0;
    float ld = 0.0f;
    float lbound = 0.0f;
    int32_t p = 0;
    int32_t q = 1;
    while (q < n) {
      const float dp = cross_dirs[static_cast<size_t>(p)];
      const float dq = cross_dirs[static_cast<size_t>(q)];
      // A period begins and ends at two neighbouring crossings of opposite direction, and the side
      // decides which comes first. With directions -1, 1, -1, 1 the high side pairs crossings 1-2
      // and 3-4, while the low side finds only 2-3.
      const bool match = high ? (dp < 0.0f && dq >= 0.0f) : (dp >= 0.0f && dq < 0.0f);
      if (!match) {
        // No pair here, so the search moves on by one crossing and the second may still begin a
        // pair; after a match it moves on by two.
        p = q;
        ++q;
        continue;
      }
      const double date_p = cross_dates[static_cast<size_t>(p)];
      const double date_q = cross_dates[static_cast<size_t>(q)];
      const float d = static_cast<float>(DATE_DIFF(date_p, date_q, "n"));
      if (!open) {
        open = true;
        pb = date_p;
        pe = date_q;
        psum = d;
      } else if (DATE_DIFF(pe, date_p, "n") < job.IndependentTime_min) {
        // The gap since the last pair is too short for independence, so both become one period.
        // With 60 minutes required, 10:00-10:30 and 11:00-11:20 merge: psum goes from 30 to 50 and
        // pe moves to 11:20. A gap of exactly 60 begins a new period.
        psum += d;
        pe = date_q;
      } else {
        if (!TCLSMATRIX_CLOSE_PERIOD(job, unit, eventno, pb, pe, psum, bound, n, lb, ld, lbound)) return false;
        pb = date_p;
        pe = date_q;
        psum = d;
      }
      p = q + 1;
      q = p + 1;
    }
    // The loop closes a period only when an independent one follows, so the last one is still open
    // here.
    if (open) {
      const float span = static_cast<float>(DATE_DIFF(pb, pe, "n"));
      if (!TCLSMATRIX_CLOSE_PERIOD(job, unit, eventno, pb, pe, span, bound, n, lb, ld, lbound)) return false;
    }
    // lb is still 0 when no period was remembered. Each event thus adds at most one period per
    // bound in this mode.
    if (!job.UseAllEvents && job.NEVENT > 1 && lb > 1.0e-6) TCLSMATRIX_STORE_PERIOD(job, lb, ld, lbound);
  }
  return true;
}

// Needs the periods of all events, since ranks are taken over a whole duration class. Should its
// work memory not be available, it returns and the matrix stays missing.
void TCLSMATRIX_STATISTICS(ClassMatrixJob& job) {
  ClassMatrixWork& w = class_matrix_state().work;
  if (!TCLSMATRIX_ALLOCATE_DEFAULT(w.NZRE)) return;
  if (job.MaxNumberProbEvents > 0) {
    const int32_t cap = job.MaxNumberProbEvents * job.NEVENT;
    for (int32_t m = 0; m < job.NCLSTIME_H; ++m) {
      int32_t& c = job.NCOUNTTIME[static_cast<size_t>(m)];
      // Only the count is cut, and before sorting, so the periods stored first take part: a
      // maximum of 10 with NEVENT 3 leaves 30 of 45.
      if (c > cap) c = cap;
    }
  }
  const bool high = is_high(job);
  std::vector<float> keys;
  std::vector<double> positions;
  std::vector<int32_t> idx;
  std::vector<ClassPeriod> sorted;
  for (int32_t m = 0; m < job.NCLSTIME_H; ++m) {
    const int32_t N = job.NCOUNTTIME[static_cast<size_t>(m)];
    std::vector<ClassPeriod>& list = w.lists[static_cast<size_t>(m)];
    // A plotting-position constant equal to the count gives no return
    // period: this class is ranked with B = 1, the job keeps its value.
    float B = job.PROB_B;
    if (std::fabs(static_cast<float>(N) - B) < 1.0e-6f) B = 1.0f;
    // Set before empty classes are left, so they carry their constant as well.
    w.class_prob_b[static_cast<size_t>(m)] = B;
    if (N <= 0) continue;
    keys.resize(static_cast<size_t>(N));
    positions.assign(static_cast<size_t>(N), 0.0);
    idx.assign(static_cast<size_t>(N), 0);
    for (int32_t t = 0; t < N; ++t) keys[static_cast<size_t>(t)] = list[static_cast<size_t>(t)].bound;
    // keys comes back sorted, and idx tells for each place where the entry stood in the list,
    // counting from 1. The loop below uses it to bring begin and minutes along with their bound.
    SORT_INDEX_DBLE(N, positions, keys, idx);
    sorted.resize(static_cast<size_t>(N));
    for (int32_t t = 0; t < N; ++t) {
      sorted[static_cast<size_t>(t)] = list[static_cast<size_t>(idx[static_cast<size_t>(t)] - 1)];
      sorted[static_cast<size_t>(t)].bound = keys[static_cast<size_t>(t)];
    }
    // Only the first N entries are put in order; periods beyond a cut count stay behind them as
    // they were.
    std::copy(sorted.begin(), sorted.end(), list.begin());
    // The step is added before use: with N = 4 the ranks run 4, 3, 2, 1 on the high side and 1, 2,
    // 3, 4 on the low side.
    int32_t rank = high ? N + 1 : 0;
    const int32_t step = high ? -1 : 1;
    int32_t lo = 1;
    int32_t hi = job.NCLSTN;
    for (int32_t t = 0; t < N; ++t) {
      rank += step;
      const double T = STAT_TN_FROM_RANK(rank, N, job.PROB_A, B, job.NYEARS);
      // A zero divisor gives no finite return period: no class takes it.
      if (!(T > 0.0) || lo > hi) continue;
      // lo to hi is the window of classes still open. Each value placed narrows it by one, so a
      // duration class places at most NCLSTN values.
      for (int32_t j = lo; j <= hi; ++j) {
        const float tn = job.R4CLSTN[static_cast<size_t>(j - 1)];
        const bool takes = high ? tn > T : T > tn;
        if (!takes) continue;
        w.M_R4ARR2D2[static_cast<size_t>((j - 1) + job.NCLSTN * m)] = list[static_cast<size_t>(t)].bound;
        if (high) {
          --hi;
        } else {
          // With return-period classes 10, 5 and 2 and periods of 12, 7 and 4, the low side fills
          // classes 1, 2 and 3 in turn.
          ++lo;
        }
        break;
      }
    }
  }
}

// Runs the whole evaluation of one job and returns false at the first error, which leaves the
// listing as far as it was written.
bool TCLSMATRIX_EVALUATE(ClassMatrixJob& job) {
  ClassMatrixModuleState& s = class_matrix_state();
  ClassMatrixWork& w = s.work;
  const int32_t unit = s.IUNIT_EVT;
  const std::string name(job.OutputClsResults.view());
  if (FILE_OPEN_TEXT(unit, name, 3) != 1) {
    clm_error(clm_text("Datei \"" + name + "\" konnte nicht geöffnet werden!"));
    close_eval_units();
    return false;
  }
  std::string line = " Element: " + std::string(job.ElementKey.view()) + " QualKey: " + std::string(job.QualKey.view());
  bool ok = write(unit, line);
  line = "  ";
  clm_put_right(line, "Ereignis", 10);
  line += ' ';
  clm_put_right(line, "von", 16);
  line += ' ';
  clm_put_right(line, "bis", 16);
  line += ' ';
  clm_put_right(line, "Dauer [min]", 20);
  line += ' ';
  clm_put_right(line, "Klasse", 8);
  line += " Schnittpunkte";
  // Skipped when the first header line has failed, so one message below serves both.
  ok = ok && write(unit, line);
  if (!ok) {
    clm_error(listing_write_error(job));
    close_eval_units();
    return false;
  }
  if (!TCLSMATRIX_ALLOCATE(job, w.NZRE)) {
    close_eval_units();
    return false;
  }
  int32_t eventno = 0;
  // A view, not a copy: dates moved onto event bounds further down are what later events search.
  const std::span<const double> zre(w.M_R8ZRE.data(), static_cast<size_t>(w.NZRE));
  // Events are stored as pairs of begin and end; a last value without a partner is ignored, so 5
  // values make 2 events.
  for (int32_t e = 0; e + 1 < w.NEVENTVAL; e += 2) {
    // Counted before the checks, so an event that is skipped below still uses up its number.
    ++eventno;
    const double begin = w.M_R8EVENT[static_cast<size_t>(e)];
    const double end = w.M_R8EVENT[static_cast<size_t>(e + 1)];
    int32_t first = TS_FINDDATE(begin, w.NZRE, zre);
    if (first < 1) {
      clm_error(clm_text("Fehler beim Schreiben von Event " + clm_int(eventno, 5) +
                         "! Ereignisanfang liegt außerhalb der Zeitreihe."));
      close_eval_units();
      return false;
    }
    int32_t last = TS_FINDDATE(end, w.NZRE, zre);
    if (last < 1) {
      clm_error("Fehler beim Schreiben von Event " + clm_int(eventno, 5) +
                "! Ereignisende liegt ausserhalb der Zeitreihe.");
      close_eval_units();
      return false;
    }
    // Snap the event's bounds onto the series: the first date at or after
    // each bound takes the bound's date.
    int32_t j = first;
    while (j <= w.NZRE && w.M_R8ZRE[static_cast<size_t>(j - 1)] < begin) ++j;
    // Changes the work series itself: with points at 10:00 and 10:15 and a begin of 10:07, the
    // second point moves to 10:07 and keeps its value.
    if (j <= w.NZRE) w.M_R8ZRE[static_cast<size_t>(j - 1)] = begin;
    first = j;
    j = last;
    while (j <= w.NZRE && w.M_R8ZRE[static_cast<size_t>(j - 1)] < end) ++j;
    if (j <= w.NZRE) w.M_R8ZRE[static_cast<size_t>(j - 1)] = end;
    last = j;
    // An event that keeps fewer than two points, or whose end lies behind the last date, is passed
    // over without a line or an error.
    if (!(first < w.NZRE && last <= w.NZRE && first < last)) continue;
    const float duration = static_cast<float>(DATE_DIFF(w.M_R8ZRE[static_cast<size_t>(first - 1)],
                                                        w.M_R8ZRE[static_cast<size_t>(last - 1)], "n"));
    if (!TCLSMATRIX_WRITE_EVENT(unit, eventno, begin, end, duration)) {
      close_eval_units();
      return false;
    }
    // A missing value is no value of the event.
    float lo = 1.0e15f;
    // If all values are missing, both keep these extremes, and PROCESS_CLASS then skips every
    // bound as out of range.
    float hi = -1.0e15f;
    for (int32_t i = first; i <= last; ++i) {
      const float v = w.M_R4ZRE[static_cast<size_t>(i - 1)];
      if (is_missing_real(v)) continue;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    // Two ranges go in: the event's own decides which bounds are searched, the one of the series
    // places the automatic bounds, which keeps classes comparable between events.
    if (!TCLSMATRIX_PROCESS_CLASS(job, unit, eventno, first, last, lo, hi, job.R4ZREMIN, job.R4ZREMAX)) {
      close_eval_units();
      return false;
    }
  }
  TCLSMATRIX_STATISTICS(job);
  close_eval_units();
  return true;
}

}  // namespace qx
