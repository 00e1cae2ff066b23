// Event-based daily and hourly discharge series, turning points and the
// recession search.
//
// The clock is numeric: a step counter with the calendar fields advanced by
// one step, the remaining steps and the year end as step counts; the date
// text is formed only for output lines.
#include "runs/generator/generator_events.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/console.h"
#include "core/edit_descriptor.h"
#include "core/random.h"
#include "core/unit_table.h"
#include "stats/stat_pearson3_sampling.h"
#include "stats/stat_random.h"
#include "timeseries/date_value.h"

namespace qx::generator {

namespace {

// Below this a value on the 0.025 grid of the recession search is a
// rounding rest of the single-precision steps, not a grid value.
constexpr float kGridRest = 1.0e-5f;

int32_t nint(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int32_t>(std::lround(std::clamp(v, -1.0e9, 1.0e9)));
}

// tanh(x) as (e^x − e^−x)/(e^x + e^−x) in single precision, its limit ±1
// where a power leaves the range.
float tanh_single(float x) {
  const float E = std::exp(x), H = std::exp(-x);
  if (std::isinf(E)) return 1.0f;
  if (std::isinf(H)) return -1.0f;
  return (E - H) / (E + H);
}

// e of the start abscissa for level L, held away from c.
float recession_e(float QREF, float L, float c) {
  const float y = 2.0f * QREF / L - 1.0f;
  float e = y > 0.0f ? 2.0f / std::log(y) : std::numeric_limits<float>::quiet_NaN();
  // A level of 2·QREF or more has no abscissa: the fallback of c > e.
  if (!std::isfinite(e)) return c + 0.001f;
  if (std::fabs(e - c) < 1e-6f) e = e + 0.001f;
  if (c > e) e = c + 0.001f;
  return e;
}

float coefficient(float QMEAN, float A, float B) { return std::max(B * std::log10(QMEAN) + A, 1e-5f); }

// The reseed of the uniform source: the test seed when one is set, else a
// pause and the clock.
void reseed() {
  const GeneratorState& s = generator_state();
  if (s.test_seed)
    rand_seed(s.test_seed->first, s.test_seed->second);
  else
    RANDOM_RESEED();
}

// Fits the rise and the fall durations of every month. False on a failure.
bool fit_durations(const GenEventArgs& a, std::array<GenDurationFit, 13>& rise, std::array<GenDurationFit, 13>& fall) {
  const auto fit = [](double M, double S, double G, GenDurationFit& f) {
    return STAT_PEARSON3_AUX(M, S, G, f.Q, f.A, f.B, f.X0, f.GFKT, f.FMIN, f.FMAX, f.PMAX) >= 1;
  };
  for (size_t m = 1; m <= 12; ++m)
    if (!fit(a.TQQM[m], a.TQQS[m], a.TQQCS[m], rise[m])) return false;
  for (size_t m = 1; m <= 12; ++m)
    if (!fit(a.TWM[m], a.TWS[m], a.TWCS[m], fall[m])) return false;
  return true;
}

double draw(const GenDurationFit& f) { return STAT_RAND_REJECT(f.Q, f.A, f.B, f.X0, f.GFKT, f.FMIN, f.FMAX, f.PMAX); }

// A date text of the internal form YYYYMMDD HH:MM: its fields, false when
// it is no date.
struct Clock {
  int32_t y = 0, m = 0, d = 0, h = 0, mi = 0;
};
bool parse_date(std::string_view t, Clock& c) {
  if (t.size() < 14 || t[8] != ' ' || t[11] != ':') return false;
  const auto num = [&](size_t at, size_t n, int32_t& v) {
    v = 0;
    for (size_t i = at; i < at + n; ++i) {
      if (t[i] < '0' || t[i] > '9') return false;
      v = v * 10 + (t[i] - '0');
    }
    return true;
  };
  if (!num(0, 4, c.y) || !num(4, 2, c.m) || !num(6, 2, c.d) || !num(9, 2, c.h) || !num(12, 2, c.mi)) return false;
  return c.y >= 1 && c.m >= 1 && c.m <= 12 && c.d >= 1 && c.d <= DATE_MONTHDAYS(c.y, c.m) && c.h <= 23 &&
         c.mi <= 59;
}

DATE_VALUE value_of(const Clock& c) { return DATE_JOIN(c.y, c.m, c.d, c.h, c.mi); }

// The 14-character date text, one blank and the value in F14.3.
// The date is written digit by digit: this runs once for every step of a
// long series. A year past 9999 (a turning point after the end) shows stars.
void put_line(std::string& out, const Clock& c, float v) {
  if (c.y < 0 || c.y > 9999) {
    out.assign("****");
    put_I(out, c.m, 2, 2);
    put_I(out, c.d, 2, 2);
    out += ' ';
    put_I(out, c.h, 2, 2);
    out += ':';
    put_I(out, c.mi, 2, 2);
    out += ' ';
    put_F(out, v, 14, 3);
    return;
  }
  char t[15] = {'0', '0', '0', '0', '0', '0', '0', '0', ' ', '0', '0', ':', '0', '0', ' '};
  const auto two = [&t](int at, int32_t x) {
    t[at] = static_cast<char>('0' + x / 10 % 10);
    t[at + 1] = static_cast<char>('0' + x % 10);
  };
  two(0, c.y / 100);
  two(2, c.y % 100);
  two(4, c.m);
  two(6, c.d);
  two(9, c.h);
  two(12, c.mi);
  out.assign(t, sizeof t);
  put_F(out, v, 14, 3);
}

void write_line(int32_t unit, std::string& buffer, const Clock& c, float v) {
  if (unit <= 0) return;
  put_line(buffer, c, v);
  unit_write_line(unit, buffer);
}

// One step on: a day, or an hour.
void advance(Clock& c, bool hourly) {
  if (hourly && ++c.h <= 23) return;
  if (hourly) c.h = 0;
  if (++c.d <= DATE_MONTHDAYS(c.y, c.m)) return;
  c.d = 1;
  if (++c.m <= 12) return;
  c.m = 1;
  ++c.y;
}

// The generation of one call: the event loop and the per-step processing.
class EventSeries {
 public:
  EventSeries(GenEventArgs& a, bool hourly) : a_(a), hourly_(hourly), s_(generator_state().events) {}

  bool run() {
    // Everything that would make nothing, or never end, before anything is written.
    Clock start, end;
    int32_t hq_day = 0, hq_month = 0;
    if (!parse_date(a_.SIMBEGINN, start) || !parse_date(a_.SIMENDE, end) || a_.NQMXI < 1 ||
        !parse_hq_start(hq_day, hq_month))
      return fail();
    reseed();
    if (!fit_durations(a_, s_.rise, s_.fall)) return fail();
    for (GenStatClass& c : s_.steps) GEN_STAT_RESET(c);
    for (GenStatClass& c : s_.months) GEN_STAT_RESET(c);
    GEN_STAT_RESET(s_.years);
    const double unit_hours = hourly_ ? 1.0 : 24.0;
    start_value_ = value_of(start);
    // The steps to the end, and the year end, counted from the first step.
    end_step_ = std::floor((value_of(end) - start_value_) / unit_hours + 1e-9);
    start_month_ = start.m;
    hq_day_ = hq_day;
    hq_month_ = hq_month;
    year_end_step_ = year_end(start.y + 1);
    maximum_ = 0.0f;
    s_.QMXI.assign(static_cast<size_t>(a_.NQMXI), a_.QSTART);
    window_sum_ = static_cast<double>(a_.QSTART) * a_.NQMXI;
    window_at_ = 0;
    s_.QMEAN = a_.QSTART;
    clock_ = start;
    step_ = 0;
    month_sum_ = year_sum_ = 0.0;
    month_count_ = year_count_ = 0;
    progress_month_ = 0;
    float QQPREV = static_cast<float>(a_.DQQM[static_cast<size_t>(start.m)]);
    int32_t peak_month = start.m;
    bool prev_bound = false;
    bool ended = false;
    while (!ended) {
      // The months of the event from the current date.
      const DATE_VALUE now = start_value_ + static_cast<double>(step_ == 0 ? 0 : step_ - 1) * unit_hours;
      const int32_t IMS = clock_.m;
      const double scale = hourly_ ? 24.0 : 1.0;
      int32_t NW = std::max(1, nint(scale * draw(s_.fall[static_cast<size_t>(IMS)])));
      const int32_t IMW = DATE_MONTH(now + NW * unit_hours);
      int32_t NQQ = std::max(1, nint(scale * draw(s_.rise[static_cast<size_t>(IMW)])));
      const int32_t IME = DATE_MONTH(now + (NW + NQQ) * unit_hours);
      const size_t ime = static_cast<size_t>(IME), ims = static_cast<size_t>(IMS), imw = static_cast<size_t>(IMW);
      const GenRecessionStart rs = GEN_RECESSION_TAU0(a_.QREF, s_.QMEAN, QQPREV, a_.A_FKT[ime], a_.B_FKT[ime]);
      size_event(static_cast<size_t>(NW + NQQ));
      std::vector<float>& QTAL = s_.QTAL;
      const float limit = a_.QREF * (1.0f - tanh_single(1.0f / rs.c));
      float tau = rs.tau0;
      for (int32_t j = 1; j <= NW + NQQ; ++j) {
        tau = hourly_ ? std::pow(rs.tau0 + 1.0f + static_cast<float>(j - 1) / 24.0f, a_.EXTAU)
                      : std::pow(tau + 1.0f, a_.EXTAU);
        // An abscissa beyond the range: the curve's limit.
        QTAL[static_cast<size_t>(j)] = std::isfinite(tau) ? GEN_RECESSION_VALUE(a_.QREF, tau, rs.c) : limit;
      }
      const GenAr1 peak = GEN_AR1_NEXT(a_.IMETH, a_.DQQM[ime], a_.DQQS[ime], a_.DQQS[static_cast<size_t>(peak_month)],
                                       a_.DQQCS[ims], a_.DQQCS[imw], a_.DQQKOR[ims], a_.DQQKOR[imw], QQPREV);
      float QQ = static_cast<float>(peak.value);
      peak_month = IME;
      const bool case_a = QTAL[static_cast<size_t>(NW)] >= QQ;
      if (case_a) {
        const float last = QTAL[static_cast<size_t>(NW + NQQ)];
        if (last >= QQ) QQ = (1.0f + a_.FQQ) * last;
        const float r = (QQPREV - QQ) / (QQPREV - last);
        NW += NQQ;
        NQQ = 1;
        for (int32_t j = 1; j <= NW; ++j) QTAL[static_cast<size_t>(j)] = QQPREV - (QQPREV - QTAL[static_cast<size_t>(j)]) * r;
        if (r < 0.0f && NW >= 2) {
          for (int32_t j = 1; j <= NW - 1; ++j)
            s_.QTMP[static_cast<size_t>(j)] =
                QTAL[static_cast<size_t>(NW)] - QTAL[static_cast<size_t>(NW - j)] + QQPREV;
          std::copy(s_.QTMP.begin() + 1, s_.QTMP.begin() + NW, QTAL.begin() + 1);
        }
      }
      const float k = 1.0f + 0.5f * stat_rand_draw();
      rise(NW, NQQ, case_a, k, QQ - QTAL[static_cast<size_t>(NW)]);
      if (!case_a && peak.bound && (std::fabs(QQPREV - QQ) < 1e-6f || prev_bound)) {
        const float fall_end = QTAL[static_cast<size_t>(NW)];
        float T = (static_cast<float>(NW) * fall_end + static_cast<float>(NQQ) * QQ) / static_cast<float>(NW + NQQ);
        if (T < fall_end) T = fall_end;
        rise(NW, NQQ, case_a, k, T - fall_end);
        QQ = s_.QBERG[static_cast<size_t>(NQQ)];
      }
      QQPREV = QQ;
      prev_bound = peak.bound;
      for (int32_t m = 1; m <= NW + NQQ && !ended; ++m)
        ended = !step(m <= NW ? QTAL[static_cast<size_t>(m)] : s_.QBERG[static_cast<size_t>(m - NW)]);
    }
    GenStatTables t;
    t.daily = t.monthly = t.yearly = true;
    t.day = s_.steps;
    t.month = s_.months;
    t.year = s_.years;
    GEN_PRINT_STATS(a_.listing_unit, "", t);
    return true;
  }

 private:
  bool fail() {
    a_.IERR = -1;
    return false;
  }

  // CHQSTART "DD.MM", a blank read as "0".
  bool parse_hq_start(int32_t& day, int32_t& month) const {
    const std::string_view t = a_.CHQSTART;
    if (t.size() < 5) return false;
    const auto digit = [](char ch, int32_t& v) {
      if (ch == ' ') ch = '0';
      if (ch < '0' || ch > '9') return false;
      v = v * 10 + (ch - '0');
      return true;
    };
    day = month = 0;
    if (!digit(t[0], day) || !digit(t[1], day) || !digit(t[3], month) || !digit(t[4], month)) return false;
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
  }

  // The step position of the year end in `year`, day held to the month.
  double year_end(int32_t year) const {
    const DATE_VALUE ye = DATE_JOIN(year, hq_month_, std::min(hq_day_, DATE_MONTHDAYS(year, hq_month_)), 0, 0);
    return (ye - start_value_) / (hourly_ ? 1.0 : 24.0);
  }

  void size_event(size_t n) {
    for (std::vector<float>* v : {&s_.QTAL, &s_.QTMP, &s_.ZUF, &s_.QBERG})
      if (v->size() < n + 1) v->resize(n + 1);
    if (s_.rise_share.size() < n + 1) s_.rise_share.resize(n + 1);
  }

  // The rise from the fall's end by D: the running sum of the increments
  // over the last increment, or in double precision as a sum of
  // e^(j^k − NQQ^k) once e^(NQQ^k) leaves the single-precision range.
  void rise(int32_t NW, int32_t NQQ, bool case_a, float k, float D) {
    std::vector<float>& Z = s_.ZUF;
    std::vector<float>& QB = s_.QBERG;
    QB[0] = s_.QTAL[static_cast<size_t>(NW)];
    const float last = case_a ? 1.0f : std::exp(std::pow(static_cast<float>(NQQ), k)) - 1.0f;
    if (case_a || std::isfinite(last)) {
      float sum = 0.0f;
      for (int32_t j = 1; j <= NQQ; ++j) {
        Z[static_cast<size_t>(j)] = case_a ? 1.0f : std::exp(std::pow(static_cast<float>(j), k)) - 1.0f;
        sum += Z[static_cast<size_t>(j)];
        QB[static_cast<size_t>(j)] = QB[0] + D * sum / last;
      }
      return;
    }
    const double top = std::pow(static_cast<double>(NQQ), static_cast<double>(k));
    double share = 0.0;
    for (int32_t j = 1; j <= NQQ; ++j) {
      share += std::exp(std::pow(static_cast<double>(j), static_cast<double>(k)) - top);
      QB[static_cast<size_t>(j)] = static_cast<float>(QB[0] + static_cast<double>(D) * share);
    }
  }

  // The per-step processing of value v. False once the step lies after the end.
  bool step(float v) {
    if (step_ > 0) advance(clock_, hourly_);
    const bool first = step_ == 0;
    const double R = end_step_ - static_cast<double>(step_);
    ++step_;
    if (R < 0.0) return false;
    const int32_t IM = clock_.m;
    write_line(a_.series_unit, line_, clock_, v);
    if (a_.month_base_unit > 0) write_line(a_.month_base_unit + IM, line_, clock_, v);
    const bool day_one = clock_.d == 1 && progress_month_ != IM;
    if (day_one) progress_month_ = IM;
    if (day_one || R == 0.0) {
      record_.assign("+");
      record_.append(17, ' ');
      record_ += "Aktueller Zeitschritt: ";
      gen_append_german_text(record_, value_of(clock_));
      console_write_record(record_);
    }
    // The moving window: exact sums every NQMXI steps.
    std::vector<float>& W = s_.QMXI;
    window_sum_ += static_cast<double>(v) - static_cast<double>(W[window_at_]);
    W[window_at_] = v;
    if (++window_at_ == W.size()) {
      window_at_ = 0;
      window_sum_ = 0.0;
      for (const float x : W) window_sum_ += x;
    }
    s_.QMEAN = static_cast<float>(window_sum_ / static_cast<double>(W.size()));
    maximum_ = std::max(maximum_, v);
    if (std::trunc(year_end_step_ - static_cast<double>(step_ - 1)) < 1.0) {
      Clock ye;
      const DATE_VALUE at = start_value_ + year_end_step_ * (hourly_ ? 1.0 : 24.0);
      DATE_SPLIT(at, ye.y, ye.m, ye.d, ye.h, ye.mi);
      if (a_.maximum_unit > 0 && unit_is_connected(a_.maximum_unit)) write_line(a_.maximum_unit, line_, ye, maximum_);
      year_end_step_ = year_end(clock_.y + 1);
      maximum_ = 0.0f;
    }
    GEN_STAT_ADD(v, s_.steps[static_cast<size_t>(IM)]);
    GEN_STAT_ADD(v, s_.steps[0]);
    if (first) {
      running_month_ = IM;
      month_sum_ = year_sum_ = v;
      month_count_ = year_count_ = 1;
      return true;
    }
    if (IM != running_month_) {
      close_month();
      if (IM == start_month_) close_year();
      running_month_ = IM;
      month_sum_ = v;
      month_count_ = 1;
      if (IM == start_month_) {
        year_sum_ = v;
        year_count_ = 1;
      } else {
        year_sum_ += v;
        ++year_count_;
      }
    } else {
      month_sum_ += v;
      ++month_count_;
      year_sum_ += v;
      ++year_count_;
    }
    if (R == 0.0) {
      close_month();
      const int32_t before_start = start_month_ == 1 ? 12 : start_month_ - 1;
      if (running_month_ == before_start) close_year();
    }
    return true;
  }

  // The label of month m: the current date's time, day 01, the month's year.
  Clock label(int32_t m) const {
    Clock c = clock_;
    if (m > clock_.m) --c.y;
    c.m = m;
    c.d = 1;
    return c;
  }

  void close_month() {
    const float mean = static_cast<float>(month_sum_ / month_count_);
    GEN_STAT_ADD(mean, s_.months[static_cast<size_t>(running_month_)]);
    GEN_STAT_ADD(mean, s_.months[0]);
    write_line(a_.monthly_unit, line_, label(running_month_), mean);
  }

  void close_year() {
    const float mean = static_cast<float>(year_sum_ / year_count_);
    GEN_STAT_ADD(mean, s_.years);
    write_line(a_.annual_unit, line_, label(start_month_ == 1 ? 12 : start_month_ - 1), mean);
  }

  GenEventArgs& a_;
  const bool hourly_;
  GenEventState& s_;
  Clock clock_;
  int64_t step_ = 0;
  double end_step_ = 0.0;
  DATE_VALUE start_value_ = 0.0;
  int32_t start_month_ = 1, hq_day_ = 1, hq_month_ = 1, running_month_ = 1, progress_month_ = 0;
  double year_end_step_ = 0.0;
  float maximum_ = 0.0f;
  double window_sum_ = 0.0;
  size_t window_at_ = 0;
  double month_sum_ = 0.0, year_sum_ = 0.0;
  int64_t month_count_ = 0, year_count_ = 0;
  std::string line_;
  std::string record_;
};

}  // namespace

GenAr1 GEN_AR1_NEXT(int32_t IMETH, double M, double S, double SPREV, double CSPREV, double CSNEW, double RPREV,
                    double RNEW, double PREV) {
  const double g = SPREV != 0.0 ? (S / SPREV) * RPREV * (PREV - M) : (PREV - M) * RPREV;
  float bound = 0.0f;
  const float t = STAT_RAND_PEARSON3K(IMETH, static_cast<float>(CSPREV), static_cast<float>(CSNEW),
                                      static_cast<float>(RPREV), static_cast<float>(RNEW), bound);
  GenAr1 out;
  out.bound = std::fabs(t - bound) < 1e-6f;
  out.value = M + g + static_cast<double>(t) * S * std::sqrt(1.0 - RNEW * RNEW);
  return out;
}

GenRecessionStart GEN_RECESSION_TAU0(float QREF, float QMEAN, float level, float A, float B) {
  GenRecessionStart r;
  r.c = coefficient(QMEAN, A, B);
  float L = level;
  if (std::fabs(L - QREF) < 1e-6f) L = L + 0.001f;
  r.tau0 = 1.0f / (recession_e(QREF, L, r.c) - r.c);
  return r;
}

float GEN_RECESSION_VALUE(float QREF, float tau, float c) {
  return QREF * (1.0f - tanh_single(tau / std::max(c * tau + 1.0f, 1e-5f)));
}

void GEN_STAT_RESET(GenStatClass& c) { c = GenStatClass{0, 1.0e10f, -1.0e10f, 0.0, 0.0, 0.0}; }
void GEN_STAT_RESET_WIDE(GenStatClass& c) { c = GenStatClass{0, 1.0e15f, -1.0e15f, 0.0, 0.0, 0.0}; }

bool GEN_STEP_DAILY(GenEventArgs& a) { return EventSeries(a, false).run(); }
bool GEN_STEP_HOURLY(GenEventArgs& a) { return EventSeries(a, true).run(); }

bool GEN_TURNING_POINTS(GenEventArgs& a) {
  Clock start, end;
  if (!parse_date(a.SIMBEGINN, start) || !parse_date(a.SIMENDE, end)) {
    a.IERR = -1;
    return false;
  }
  GenEventState& s = generator_state().events;
  reseed();
  if (!fit_durations(a, s.tp_rise, s.tp_fall)) {
    a.IERR = -1;
    return false;
  }
  const DATE_VALUE end_value = value_of(end);
  DATE_VALUE now = value_of(start);
  int32_t IM = start.m;
  int32_t peak_month = IM, trough_month = IM;
  double peak = a.DQQM[static_cast<size_t>(IM)];
  std::string line;
  const auto write = [&](double v) {
    if (a.series_unit <= 0) return;
    Clock c;
    DATE_SPLIT(now, c.y, c.m, c.d, c.h, c.mi);
    put_line(line, c, static_cast<float>(v));
    unit_write_line(a.series_unit, line);
  };
  const size_t im = static_cast<size_t>(IM);
  double trough = GEN_AR1_NEXT(a.IMETH, a.DQTM[im], a.DQTS[im], a.DQTS[im], a.DQTCS[im], a.DQTCS[im], a.DQTKOR[im],
                               a.DQTKOR[im], a.QSTARTM[im])
                      .value;
  write(trough);
  for (;;) {
    // The rise duration of the current month.
    const int32_t NQ = std::max(1, nint(24.0 * draw(s.tp_rise[static_cast<size_t>(IM)])));
    now += NQ;
    IM = DATE_MONTH(now);
    const size_t m = static_cast<size_t>(IM), pm = static_cast<size_t>(peak_month);
    peak = GEN_AR1_NEXT(a.IMETH, a.DQQM[m], a.DQQS[m], a.DQQS[pm], a.DQQCS[pm], a.DQQCS[m], a.DQQKOR[pm],
                        a.DQQKOR[m], peak)
               .value;
    peak_month = IM;
    write(peak);
    const int32_t NT = std::max(1, nint(24.0 * draw(s.tp_fall[static_cast<size_t>(peak_month)])));
    now += NT;
    IM = DATE_MONTH(now);
    const size_t n = static_cast<size_t>(IM), tm = static_cast<size_t>(trough_month);
    trough = GEN_AR1_NEXT(a.IMETH, a.DQTM[n], a.DQTS[n], a.DQTS[tm], a.DQTCS[tm], a.DQTCS[n], a.DQTKOR[tm],
                          a.DQTKOR[n], trough)
                 .value;
    trough_month = IM;
    write(trough);
    if (std::floor(end_value - now + 1e-9) < 0.0) break;
  }
  return true;
}

GenRecessionSearch GEN_RECESSION_SEARCH(float X1, float X2, float X3, float& LEVEL, float TARGET, int32_t N,
                                        float QREF, float& L, float A, float B, float EXTAU) {
  GenRecessionSearch out;
  GenEventState& s = generator_state().events;
  const float ratio = X1 * X3 / X2;
  // X2 = 0 or no finite maximum: no grid.
  if (X2 == 0.0f || !std::isfinite(ratio)) return out;
  const float RMAX = std::min(ratio, 1.0f);
  // The grid RMAX − k·0.025 down to its first value above zero. Forty
  // single-precision steps from 1 leave a rounding rest of about 4e-7,
  // which counts as zero: the grid then starts near 0.025, not at 4e-7.
  float r0 = RMAX;
  while (r0 > kGridRest) r0 -= 0.025f;
  r0 += 0.025f;
  if (r0 > RMAX) return out;
  float r = r0;
  float V = 0.0f;
  for (int32_t pass = 0; pass < 40; ++pass) {
    LEVEL = LEVEL - r * LEVEL;
    // No logarithm of a level that is gone.
    if (!(LEVEL > 0.0f)) break;
    const float c = coefficient(LEVEL, A, B);
    if (std::fabs(L - QREF) < 1e-6f) L = L + 0.001f;
    float tau = 1.0f / (recession_e(QREF, L, c) - c);
    for (int32_t i = 0; i < N; ++i) tau = std::pow(tau + 1.0f, EXTAU);
    V = std::isfinite(tau) ? GEN_RECESSION_VALUE(QREF, tau, c) : QREF * (1.0f - tanh_single(1.0f / c));
    out = GenRecessionSearch{r, LEVEL, V};
    if (TARGET <= V || r + 0.025f > RMAX) break;
    r = r + 0.025f;
  }
  s.search_r = out.r;
  s.search_level = out.level;
  s.search_value = out.value;
  return out;
}

}  // namespace qx::generator
