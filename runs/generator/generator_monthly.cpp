// The seasonal monthly lag model, the synthetic monthly series and the
// residual listing of the measured monthly series.
#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/missing_values.h"
#include "core/unit_table.h"
#include "runs/generator/generator.h"
#include "runs/generator/generator_stages.h"
#include "stats/stat_moments.h"
#include "stats/stat_random.h"
#include "stats/stat_regression.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_text.h"
#include "timeseries/date_value.h"
#include "timeseries/period_reader.h"

namespace qx::generator {

namespace {

// The month of lag k before month m.
int32_t lag_month(int32_t m, int32_t k) {
  // Month 2 with lag 3 gives -1 and wraps to 11, in the previous year. One addition is enough
  // because the lags stop at 3.
  const int32_t t = m - k;
  return t < 1 ? t + 12 : t;
}

// The order of a month held to the lag arrays' room.
int32_t order_of(const ParRecord& p) { return std::clamp(p.NMarkov, 0, 3); }

// Fills the lag entries 1..N of month m from the parameters; entries above
// N stay.
void fill_lags(GenLagArrays& lag, const ParRecord& p, int32_t m, int32_t N) {
  // Mean, deviation and skew come from the lag month's own record, while correlation and weight
  // come from month m. A lag month without a record leaves its three statistics as they were.
  for (int32_t k = 1; k <= N; ++k) {
    const size_t i = static_cast<size_t>(k);
    const ParRecord* t = PAR_GET(lag_month(m, k));
    if (t) {
      lag.RQMLAST[i] = static_cast<float>(t->Mittel);
      lag.RQSTDLAST[i] = static_cast<float>(t->StdAbw);
      lag.RCSLAST[i] = static_cast<float>(t->Schiefe);
    }
    lag.RKORRELLAST[i] = static_cast<float>(p.R8AUTOKORREL[i]);
    lag.RANTEILLAST[i] = static_cast<float>(p.R8ANTEIL[i]);
  }
}

// The weighted lag terms of the model: each the standardised deviation of
// the lag value from its month's mean, scaled to month m's deviation (a lag
// month without deviation keeps the plain difference).
float lag_terms(int32_t N, float S, const GenLagArrays& lag, const std::array<float, 4>& QL) {
  // With S = 4, a lag month deviation of 2, correlation 0.5, weight 1 and a lag value of 12
  // against a mean of 10, the term is 2 * 0.5 * 2 * 1 = 2. Order 0 gives 0.
  float D = 0.0f;
  for (int32_t k = 1; k <= N; ++k) {
    const size_t i = static_cast<size_t>(k);
    const float QS = lag.RQSTDLAST[i];
    const float f = QS != 0.0f ? S / QS : 1.0f;
    D = D + f * lag.RKORRELLAST[i] * (QL[i] - lag.RQMLAST[i]) * lag.RANTEILLAST[i];
  }
  return D;
}

}  // namespace

std::string gen_german_text(double date) {
  std::string text;
  gen_append_german_text(text, date);
  return text;
}

void gen_append_german_text(std::string& out, double date) {
  Text512 intern;
  DATE_R82TEXT(date, intern);
  FixedText<16> german;
  DATE_INTERN2GER(intern.view(), german);
  out += german.full();
}

void gen_listing_line(std::string_view text) {
  // Without a listing channel the text is dropped, so callers need not check for one.
  const int32_t list = generator_state().list_channel;
  if (list > 0) unit_write_line(list, text);
}

bool gen_value_in_range(float w, std::string_view section, std::string_view input_file, std::string_view where) {
  // Rejects infinities and NaN. An infinity can come from the exponential of a logarithmic model,
  // which overflows single precision above about 88.7.
  if (std::isfinite(w)) return true;
  gen_error(std::string(section) + ": Der generierte Wert " + std::string(where) +
            " liegt ausserhalb des Zahlenbereichs (Parameter aus " + std::string(trim_right_blanks(input_file)) + ")!");
  return false;
}

void gen_read_error_line(int32_t code) {
  std::string line = gen_text(" Fehler beim Lesen der Werte aus Binär-Datei Fehlernummer: ");
  put_I(line, code, 4);
  gen_listing_line(line);
}

void gen_progress_record(int32_t blanks, std::string_view text) {
  std::string r = "+";
  // The count must not be negative, as the cast would turn it into a huge length.
  r.append(static_cast<size_t>(blanks), ' ');
  r += text;
  console_write_record(r);
}

std::string gen_of_count(int32_t i, int32_t n) {
  std::string s;
  put_I(s, i, 7);
  s += " von ";
  put_I(s, n, 7);
  return s;
}

bool gen_skew_switch() {
  // True only when all twelve records exist and none has a negative skew. A single negative month
  // changes the random generator for the whole run, so callers determine the switch once before
  // their loop.
  for (int32_t m = 1; m <= 12; ++m) {
    const ParRecord* p = PAR_GET(m);
    if (!p || p->Schiefe < 0.0) return false;
  }
  return true;
}

float GEN_LAG_STEP(int32_t N, float M, float S, float g, float /*r0*/, const GenLagArrays& lag,
                   const std::array<float, 4>& R4QLAST, bool skew_switch) {
  // The new value is the month's mean plus the lag terms plus a random part. The random part uses
  // only the first lag's skew and correlation, whatever the order.
  const float D = lag_terms(N, S, lag, R4QLAST);
  const float gp = lag.RCSLAST[1];
  const float r1 = lag.RKORRELLAST[1];
  float z = 0.0f;
  // Both generators take the same normal source, skews and correlations. The bound that the first
  // one also returns is not used.
  if (skew_switch) {
    float bound = 0.0f;
    z = STAT_RAND_PEARSON3K(STAT_RAND_BOXMULLER, gp, g, r1, r1, bound);
  } else {
    z = STAT_RAND_PEARSON3(STAT_RAND_BOXMULLER, gp, g, r1, r1);
  }
  // The factor leaves the random part the spread that lag 1 does not explain. With r1 = 0.6 it is
  // 0.8; for order 1, weight 1 and a z of unit variance, 0.36 S² + 0.64 S² gives S² again.
  const float R = z * S * std::sqrt(1.0f - r1 * r1);
  return M + D + R;
}

float GEN_MONTH_STEP(QmonRecord& q, int32_t m, bool skew_switch) {
  // Produces one month and advances the lag history in q, so a call changes the outcome of the
  // next one. A month without a record returns before anything is changed.
  const ParRecord* p = PAR_GET(m);
  if (!p) return MISSING_VALUE;
  GenLagArrays& lag = generator_state().lag;
  const int32_t N = order_of(*p);
  // Must come before the step, which sees the neighbouring months only through these shared
  // arrays.
  fill_lags(lag, *p, m, N);
  float v = GEN_LAG_STEP(N, static_cast<float>(p->Mittel), static_cast<float>(p->StdAbw),
                         static_cast<float>(p->Schiefe), static_cast<float>(p->R8AUTOKORREL[0]), lag, q.R4QLAST,
                         skew_switch);
  // For a logarithmic model Wert keeps the logarithm, while the return value is the exponential.
  // Otherwise both are the value after the lower limit.
  q.Wert = v;
  float w = 0.0f;
  if (!q.IsLog) {
    // The limit QMin applies only here, since an exponential cannot fall below zero.
    v = std::max(q.QMin, v);
    q.Wert = v;
    w = v;
  } else {
    w = std::exp(v);
  }
  // Runs from the oldest entry down: for order 3, entry 3 takes 2, then 2 takes 1. The other
  // direction would copy the newest value into every place.
  for (int32_t k = N; k >= 2; --k) q.R4QLAST[static_cast<size_t>(k)] = q.R4QLAST[static_cast<size_t>(k - 1)];
  q.R4QLAST[1] = w;
  return w;
}

// --- Mode 2 ------------------------------------------------------------------

int32_t GEN_MONTHLY_SERIES(GenRecord& g, bool progress) {
  // Generates the series into a binary file, reads it back and derives each calendar month's
  // moments and regression from the stored values. The results stay in the shared state and also
  // go to the statistics file.
  QmonRecord* q = QMON_GET(1);
  if (!q) return GEN_RC_INVALID;
  GeneratorState& s = generator_state();
  const int32_t unit = gen_channel_unit(q->Unit);
  const std::string out = gen_path(q->OutputFile.view());
  if (FILE_OPEN_BINARY(unit, out, 3) != 1) {
    gen_listing_line(std::string(q->OutputFile.view()) + gen_text(" kann nicht geöffnet werden!"));
    return GEN_RC_CANNOT_OPEN;
  }
  const DATE_VALUE start = gen_german_date(g.SimStart.full());
  const bool sw = gen_skew_switch();
  q->R4QLAST = q->R4QT;
  int32_t counter = 0;
  // Both ends count, so NCount = 120 writes 121 records, numbered from 1.
  for (int32_t k = 0; k <= g.NCount; ++k) {
    if (k > 0) ++counter;
    if (counter == 20) {
      if (progress) CONSOLE_PROGRESS("Aktuelle Generierung: ", k, g.NCount, 17, 1, false, false);
      counter = 0;
    }
    // Each date from the start, the day held to the month's length.
    const DATE_VALUE date = gen_add_months(start, k);
    const float w = GEN_MONTH_STEP(*q, DATE_MONTH(date), sw);
    if (!gen_value_in_range(w, "QMONAT1", q->InputFile.view(), "am " + gen_german_text(date))) {
      FILE_CLOSE(unit);
      return GEN_RC_INVALID;
    }
    BIN_WRITEREC(unit, k + 1, date, w);
  }
  // The same unit is opened again for reading below, so the written file must be closed first.
  FILE_CLOSE(unit);

  // The series read back whole.
  int32_t first = 0, last = 0;
  int32_t n = BIN_OPEN(unit, out, DateParts{}, DateParts{}, first, last);
  if (n < 0) {
    gen_read_error_line(n);
    return n;
  }
  std::vector<double> dates(static_cast<size_t>(n));
  std::vector<float> values(static_cast<size_t>(n));
  int32_t gaps = 0;
  if (n > 0) {
    n = BIN_READRANGE(unit, out, first, last, 1, 0, GEN_MISSING, MISSING_VALUE, gaps, n, dates, values);
    FILE_CLOSE(unit);
    if (n < 0) {
      gen_read_error_line(n);
      return n;
    }
  }
  // Cut to the n values actually read, which can be fewer than the open announced and the arrays
  // hold.
  std::vector<double> x(values.begin(), values.begin() + n);
  std::vector<double> pair_dates(x.size()), pair_x(x.size()), pair_y(x.size());
  std::vector<float> residuals(x.size());
  for (int32_t m = 1; m <= 12; ++m) {
    const size_t i = static_cast<size_t>(m);
    double sum = 0.0, var = 0.0, cv = 0.0, mn = 0.0, mx = 0.0;
    int32_t count = 0;
    const int32_t rc = STAT_MOMENTS(0, 0.0f, 0.0f, static_cast<int16_t>(m), false, sum, s.series_QM[i],
                                    s.series_QSTD[i], var, cv, s.series_CS[i], mn, mx, count, n, dates, values);
    if (rc < 0) {
      gen_listing_line(" Fehler bei der Berechnung der Momente!");
      FILE_CLOSE(unit);
      return rc;
    }
    // These markers remain when fewer than two pairs exist for the month, so the table still gets
    // a line for it.
    s.series_KOR[i] = s.series_REGM[i] = s.series_REGB[i] = GEN_MISSING;
    double mean_x = 0.0, mean_y = 0.0, r = 0.0, a = 0.0, b = 0.0, rm = 0.0, rs = 0.0, rv = 0.0, rk = 0.0;
    bool rflag = false;
    // The series is paired with itself, hence x twice. The length test comes first and keeps
    // shorter series out of the call.
    if (n >= 2 &&
        TSALGO_PAIR_XY(0, static_cast<int16_t>(m), false, GEN_MISSING, GEN_MISSING, false, 0.0, 0.0, 1, n, dates, x,
                       x, pair_dates, pair_x, pair_y, mean_x, mean_y, r, a, b, rm, rs, rv, rk, rflag,
                       residuals) >= 2) {
      s.series_KOR[i] = r;
      s.series_REGM[i] = a;
      s.series_REGB[i] = b;
    }
  }
  FILE_CLOSE(unit);
  // The table is an extra: when its file does not open, the mode still succeeds and the figures
  // remain in the state.
  if (FILE_OPEN_TEXT(unit, gen_path(q->OutputStatFile.view()), 3) == 1) {
    unit_write_line(unit, "Monat QM QStd CS Korrel RegM RegB");
    for (size_t m = 1; m <= 12; ++m) {
      std::string line;
      put_I(line, static_cast<int64_t>(m), 5);
      for (const double v : {s.series_QM[m], s.series_QSTD[m], s.series_CS[m], s.series_KOR[m], s.series_REGM[m],
                             s.series_REGB[m]}) {
        line += ' ';
        put_F(line, v, 8, 3);
      }
      unit_write_line(unit, line);
    }
  }
  FILE_CLOSE(unit);
  return GEN_RC_OK;
}

// --- Mode 6 ------------------------------------------------------------------

int32_t GEN_MONTH_RESIDUALS(GenRecord& /*g*/, bool /*progress*/) {
  // Splits each measured value into its month's mean, the part the lag model explains and the
  // remainder. Nothing is generated; the listing shows what the model would have to leave to
  // chance.
  QmonRecord* q = QMON_GET(1);
  if (!q) return GEN_RC_INVALID;
  GeneratorState& s = generator_state();
  const int32_t bin = gen_channel_unit(q->UnitBin);
  const std::string in = gen_path(q->InputBinFile.view());
  int32_t first = 0, last = 0;
  const int32_t n = BIN_OPEN(bin, in, DateParts{}, DateParts{}, first, last);
  if (n < 0) {
    gen_read_error_line(n);
    return n;
  }
  // Gives the memory of an earlier run back before the new arrays are requested. The flags are set
  // one by one below, so after a failure they tell which array exists.
  s.M_SNGL_ALLOC.clear();
  s.M_SNGL_ALLOC.shrink_to_fit();
  s.M_DBLE_ALLOC.clear();
  s.M_DBLE_ALLOC.shrink_to_fit();
  s.sngl_allocated = s.dble_allocated = false;
  try {
    if (gen_allocation_fails()) throw std::bad_alloc();
    s.M_SNGL_ALLOC.assign(static_cast<size_t>(n), 0.0f);
    s.sngl_allocated = true;
    if (gen_allocation_fails()) throw std::bad_alloc();
    s.M_DBLE_ALLOC.assign(static_cast<size_t>(n), 0.0);
    s.dble_allocated = true;
  } catch (const std::bad_alloc&) {
    gen_allocation_line(q->InputBinFile.view());
    return GEN_RC_ALLOC;
  }
  int32_t count = 0;
  if (n > 0) {
    int32_t gaps = 0;
    count = BIN_READRANGE(bin, in, first, last, 1, 0, GEN_MISSING, MISSING_VALUE, gaps, n, s.M_DBLE_ALLOC,
                          s.M_SNGL_ALLOC);
    FILE_CLOSE(bin);
    if (count < 0) {
      gen_read_error_line(count);
      return count;
    }
  }
  const int32_t unit = gen_channel_unit(q->Unit);
  if (FILE_OPEN_TEXT(unit, gen_path(q->OutputFile.view()), 3) != 1) {
    FILE_CLOSE(unit);
    return 0;
  }
  unit_write_line(unit, "  Datum Qorg QM Qauto Qzufall ");
  const std::vector<float>& v = s.M_SNGL_ALLOC;
  std::string line;
  // The first three values serve only as lags, so the listing starts with the fourth: at = 3 reads
  // v[2], v[1] and v[0]. A shorter series gives the heading alone.
  for (int32_t i = 4; i <= count; ++i) {
    const size_t at = static_cast<size_t>(i - 1);
    const float Qorg = v[at];
    // The lags are the measured values, so an error in one month does not carry over into the next
    // as it would with generated ones.
    for (size_t k = 1; k <= 3; ++k) q->R4QLAST[k] = v[at - k];
    const int32_t m = DATE_MONTH(s.M_DBLE_ALLOC[at]);
    const ParRecord* p = PAR_GET(m);
    if (!p) continue;
    const float QM = static_cast<float>(p->Mittel);
    const float S = static_cast<float>(p->StdAbw);
    const int32_t N = order_of(*p);
    fill_lags(s.lag, *p, m, N);
    const float Qauto = lag_terms(N, S, s.lag, q->R4QLAST);
    // The parts add up to the measurement again: 12 with a mean of 10 and a lag part of 1.5 leaves
    // 0.5.
    const float Qzufall = (Qorg - QM) - Qauto;
    line = " ";
    gen_append_german_text(line, s.M_DBLE_ALLOC[at]);
    for (const float x : {Qorg, QM, Qauto, Qzufall}) {
      line += ' ';
      put_F(line, x, 8, 3);
    }
    unit_write_line(unit, line);
  }
  FILE_CLOSE(unit);
  return GEN_RC_OK;
}

void gen_allocation_line(std::string_view file) {
  gen_listing_line(gen_text(" Die Werte aus der Binärdatei ") + std::string(trim_right_blanks(file)) +
                   gen_text(" können nicht allokiert werden!"));
}

}  // namespace qx::generator
