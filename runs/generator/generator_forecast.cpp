// Monthly forecast sets and their hindcast against the measured series.
#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/missing_values.h"
#include "core/sorting.h"
#include "core/unit_table.h"
#include "runs/generator/generator.h"
#include "runs/generator/generator_stages.h"
#include "stats/stat_duration.h"
#include "stats/stat_month_table.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"
#include "timeseries/period_reader.h"

namespace qx::generator {

namespace {

// "Startmonat: " and the month in (A12, 1X, I2).
std::string start_month_line(int32_t m0) {
  std::string line;
  put_A(line, "Startmonat: ", 12);
  line += ' ';
  put_I(line, m0, 2);
  return line;
}

// A set line (1X, I5, 12(1X, F8.3)) of values [1..12].
void write_set_line(int32_t unit, int32_t i, const std::array<float, 13>& v) {
  std::string line = " ";
  put_I(line, i, 5);
  for (size_t s = 1; s <= 12; ++s) {
    line += ' ';
    put_F(line, v[s], 8, 3);
  }
  unit_write_line(unit, line);
}

// The month of the s-th forecast month from m0.
int32_t forecast_month(int32_t m0, int32_t s) {
  // Month 1 is the start month itself. With m0 = 11 and s = 3 the sum is 13, which wraps to 1. One
  // subtraction is enough, because m0 and s are at most 12 and the sum therefore at most 23.
  const int32_t m = m0 - 1 + s;
  return m > 12 ? m - 12 : m;
}

// The forecast months of a set, at most twelve.
int32_t forecast_months(const GenRecord& g) { return std::clamp(g.NCountProg, 0, 12); }

// The sets' monthly statistics, with the failure line of its result.
int32_t month_table(const QmonRecord& q, int32_t rows) {
  const std::string out(q.OutputFile.view());
  const int32_t rc = STAT_MONTH_TABLE(gen_channel_unit(q.Unit), gen_path(out), gen_channel_unit(q.UnitStatFile),
                                      gen_path(q.OutputStatFile.view()), 12, rows, 11, true);
  // The switch only picks the listing line. The result goes back to the caller unchanged, also for
  // codes that have no line here.
  switch (rc) {
    case -101:
      gen_listing_line(out + " oder " + std::string(q.OutputStatFile.view()) +
                       gen_text(" kann nicht geöffnet werden!"));
      break;
    case -107:
      gen_listing_line(" Fehler beim Lesen der Werte aus der Datei " + out);
      break;
    case -301:
      gen_listing_line(" Es gibt mehr Zeilen in der Datei " + out + " als erwartet und dimensioniert wurde!");
      break;
    case -305:
      gen_listing_line(" Fehler bei der Berechnung Dauerlinie!");
      break;
    case -145:
      gen_listing_line(" Fehler bei der Sortierung der Werte!");
      break;
    default:
      break;
  }
  return rc;
}

void close_both(const QmonRecord& q) {
  FILE_CLOSE(gen_channel_unit(q.Unit));
  FILE_CLOSE(gen_channel_unit(q.UnitStatFile));
}

}  // namespace

// --- Mode 4 ------------------------------------------------------------------

int32_t GEN_MONTHLY_FORECAST(GenRecord& g, int32_t& first, int32_t& last, bool& first_call, bool finish,
                             bool progress) {
  // Writes one line per set and can be called repeatedly with successive ranges. Between calls the
  // output stays open on its unit, while the start month and the skew switch wait in the shared
  // generator state. The statistics follow once the range reaches NCount or the caller sets
  // finish.
  QmonRecord* q = QMON_GET(1);
  if (!q) return GEN_RC_INVALID;
  GeneratorState& s = generator_state();
  const int32_t unit = gen_channel_unit(q->Unit);
  if (first_call) {
    first_call = false;
    // A set line has twelve columns whatever NCountProg says. Months past the forecast length are
    // never assigned and print this zero: with NCountProg = 6, columns 7 to 12 show 0.000.
    s.R4QMON.fill(0.0f);
    s.forecast_counter = 0;
    // Always a fresh file, also when it was left open.
    FILE_CLOSE(unit);
    if (FILE_OPEN_EXISTING(unit, gen_path(q->OutputFile.view()), 3) != 1) {
      gen_listing_line(std::string(q->OutputFile.view()) + " oder " + std::string(q->OutputStatFile.view()) +
                       gen_text(" kann nicht geöffnet werden!"));
      return GEN_RC_CANNOT_OPEN;
    }
    // Kept in the state because later calls skip this block but need the same month and switch for
    // their sets.
    s.forecast_m0 = DATE_MONTH(gen_german_date(g.SimStart.full()));
    s.forecast_switch = gen_skew_switch();
    unit_write_line(unit, start_month_line(s.forecast_m0));
  }
  // Bounds below 2 stand for the whole range: 0 and 0 with NCount = 500 run sets 1 to 500. Both
  // are references, so the caller sees the adjusted values.
  if (first < 2) first = 1;
  if (last < 2 || last > g.NCount) last = g.NCount;
  const int32_t months = forecast_months(g);
  int32_t counter = 0;
  for (int32_t i = first; i <= last; ++i) {
    // The first set is not counted, so progress appears at first + 20, first + 40 and so on.
    if (i > first) ++counter;
    if (counter == 20) {
      if (progress) gen_progress_record(17, "Aktuelle Generierung: " + gen_of_count(i, g.NCount));
      counter = 0;
    }
    // GEN_MONTH_STEP shifts its results into R4QLAST. Without this reset a set would continue from
    // the end of the previous one instead of from the common start values.
    q->R4QLAST = q->R4QT;
    for (int32_t m = 1; m <= months; ++m) {
      // The months must run in ascending order, since each step reads the values its predecessors
      // left in R4QLAST.
      s.R4QMON[static_cast<size_t>(m)] = GEN_MONTH_STEP(*q, forecast_month(s.forecast_m0, m), s.forecast_switch);
      if (!gen_value_in_range(s.R4QMON[static_cast<size_t>(m)], "QMONAT1", q->InputFile.view(),
                              "in Satz " + std::to_string(i) + ", Monat " + std::to_string(m))) {
        close_both(*q);
        return GEN_RC_INVALID;
      }
    }
    write_set_line(unit, i, s.R4QMON);
  }
  // More sets are to come, so the file stays open for the next call to append to.
  if (last < g.NCount && !finish) return 0;
  // Closed before the statistics, which receive the same unit and path.
  FILE_CLOSE(unit);
  const int32_t rc = month_table(*q, g.NCount);
  close_both(*q);
  return rc;
}

// --- Mode 5 ------------------------------------------------------------------

int32_t GEN_FORECAST_HINDCAST(GenRecord& g, bool progress) {
  // For each year from the simulation start, generates NCount sets from the three measured months
  // before that year, reduces every forecast month to eleven duration curve values and writes how
  // far the measurement lies from the middle one.
  QmonRecord* q = QMON_GET(1);
  if (!q) return GEN_RC_INVALID;
  GeneratorState& s = generator_state();
  const DATE_VALUE start = gen_german_date(g.SimStart.full());
  // The loop stops after the first year whose twelfth month lies beyond this limit. With a start
  // in January of year 1 and SimEnd in January of year 6 the limit is January of year 5; the
  // fourth year ends in December of year 4 and goes on, the fifth ends the loop.
  const DATE_VALUE end_limit = gen_add_months(gen_german_date(g.SimEnd.full()), -12);
  const int32_t m0 = DATE_MONTH(start);
  const bool sw = gen_skew_switch();
  const int32_t unit = gen_channel_unit(q->Unit);
  if (FILE_OPEN_TEXT(unit, gen_path(q->OutputFile.view()), 3) != 1) {
    close_both(*q);
    return 0;
  }
  unit_write_line(unit, start_month_line(m0));
  // Months past the forecast length stay 0 and enter the result matrix as such.
  s.R4QPROG.fill(0.0f);

  // Every array sized once for the stage.
  const size_t sets = static_cast<size_t>(std::max(g.NCount, 0));
  std::vector<float> result, keys;
  std::vector<double> positions, plotting;
  std::vector<int32_t> index;
  std::vector<double> read_dates;
  std::vector<float> read_values;
  try {
    if (gen_allocation_fails()) throw std::bad_alloc();
    // Set after set with twelve months each: month m of set i is at (i - 1) * 12 + m - 1, so month
    // 2 of set 3 is at index 25.
    result.assign(sets * 12, 0.0f);
    keys.assign(sets, 0.0f);
    positions.assign(sets, 0.0);
    plotting.assign(sets, 0.0);
    index.assign(sets, 0);
    // The window from t-3 to t+12 covers sixteen months, so 32 places normally suffice; the loop
    // enlarges both arrays when the file reports more.
    read_dates.assign(32, 0.0);
    read_values.assign(32, 0.0f);
  } catch (const std::bad_alloc&) {
    gen_allocation_line(q->InputBinFile.view());
    close_both(*q);
    return GEN_RC_ALLOC;
  }
  for (size_t k = 0; k < sets; ++k)
    plotting[k] = static_cast<float>(static_cast<float>(k + 1) / static_cast<float>(g.NCount + 1));

  const int32_t months = forecast_months(g);
  const int32_t bin = gen_channel_unit(q->UnitBin);
  const std::string in = gen_path(q->InputBinFile.view());
  std::array<float, 4> before{};
  std::array<float, 13> observed{};
  std::array<std::array<float, 11>, 13> table{};
  std::array<double, 11> map_p{};
  std::array<float, 11> map_v{};
  int32_t h = 0;
  int32_t shown = 0;
  for (;;) {
    ++h;
    const DATE_VALUE t = gen_add_months(start, 12 * (h - 1));
    // The measured months t-3 .. t+11, and the month after.
    int32_t first = 0, last = 0;
    int32_t n = BIN_OPEN(bin, in, date_parts(gen_add_months(t, -3)), date_parts(gen_add_months(t, 12)), first, last);
    if (n >= 0) {
      if (static_cast<size_t>(n) > read_values.size()) {
        read_values.resize(static_cast<size_t>(n));
        read_dates.resize(static_cast<size_t>(n));
      }
      int32_t gaps = 0;
      n = n > 0 ? BIN_READRANGE(bin, in, first, last, 1, 0, GEN_MISSING, MISSING_VALUE, gaps, n, read_dates,
                                read_values)
                : 0;
      FILE_CLOSE(bin);
      // A year needs its fifteen months.
      if (n >= 0 && n < 15) n = GEN_RC_END_OF_FILE;
    }
    // Takes failures of the open and of the read as well as a window that is too short. Lines of
    // earlier years stay in the output, but no statistics are made.
    if (n < 0) {
      gen_read_error_line(n);
      close_both(*q);
      return n;
    }
    // The file runs forward in time and the lags backward: before[1] takes read_values[2], month
    // t-1, and before[3] takes read_values[0], month t-3. The measured year starts at
    // read_values[3].
    for (size_t k = 1; k <= 3; ++k) before[k] = read_values[3 - k];
    for (size_t k = 1; k <= 12; ++k) observed[k] = read_values[k + 2];

    for (int32_t i = 1; i <= g.NCount; ++i) {
      // The count runs on across the years. With 25 sets, the first year reports sets 1, 11 and
      // 21, the second 6 and 16.
      if (shown % 10 == 0 && progress)
        gen_progress_record(10, "Start: " + gen_german_text(t) + " Aktuelle Generierung: " + gen_of_count(i, g.NCount));
      ++shown;
      // All sets of a year start from the same measured months, so only the random draws tell them
      // apart.
      q->R4QLAST = before;
      for (int32_t m = 1; m <= months; ++m) {
        s.R4QPROG[static_cast<size_t>(m)] = GEN_MONTH_STEP(*q, forecast_month(m0, m), sw);
        if (!gen_value_in_range(s.R4QPROG[static_cast<size_t>(m)], "QMONAT1", q->InputFile.view(),
                                "in Satz " + std::to_string(i) + ", Monat " + std::to_string(m))) {
          close_both(*q);
          return GEN_RC_INVALID;
        }
      }
      std::copy(s.R4QPROG.begin() + 1, s.R4QPROG.end(), result.begin() + static_cast<long>((i - 1) * 12));
    }
    for (size_t m = 1; m <= 12; ++m) {
      // Refilled for each month, so nothing the sort or the mapping leaves in keys reaches the
      // next month.
      for (size_t i = 0; i < sets; ++i) keys[i] = result[i * 12 + m - 1];
      const int32_t rc = SORT_INDEX_DBLE(g.NCount, positions, keys, index);
      if (rc < 0) {
        gen_listing_line(" Fehler bei der Sortierung der Werte!");
        close_both(*q);
        return rc;
      }
      map_v.fill(0.0f);
      const int32_t mapped = TSALGO_DURATION_MAP(g.NCount, plotting, keys, 11, map_p, map_v);
      if (mapped < 0) {
        gen_listing_line(" Fehler bei der Berechnung Dauerlinie!");
        close_both(*q);
        return mapped;
      }
      table[m] = map_v;
    }
    std::array<float, 13> d{};
    // Index 5 is the middle of the eleven values. The sign is dropped: measured 12.5 or 7.5
    // against 10 both give 2.5.
    for (size_t m = 1; m <= 12; ++m) d[m] = std::fabs(observed[m] - table[m][5]);
    write_set_line(unit, h, d);
    if (end_limit < gen_add_months(start, 12 * (h - 1) + 11)) break;
  }
  FILE_CLOSE(unit);
  // The loop is left only after a year's line is written, so h equals the number of lines in the
  // file.
  const int32_t rc = month_table(*q, h);
  close_both(*q);
  return rc;
}

}  // namespace qx::generator
