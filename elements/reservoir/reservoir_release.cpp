// The release evaluation of one pass: each function's factor for the step,
// whether it is evaluated at this date or holds its previous discharge,
// its current table (the function module's, a held constant release, a
// structure's or the merge with its limit), the minimum test of limited
// releases and the correction of a repeated pass.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>

#include "core/console.h"
#include "core/edit_descriptor.h"
#include "core/log_file.h"
#include "core/unit_table.h"
#include "elements/reservoir/reservoir_run.h"
#include "elements/reservoir/reservoir_wants_pass.h"
#include "elements/structures/structures.h"
#include "model/controls.h"
#include "model/cycles.h"
#include "model/functions.h"
#include "model/storage_solver.h"
#include "model/system_series.h"
#include "network/run_context.h"
#include "timeseries/date_value.h"

namespace qx {

namespace {

constexpr double HOURS_PER_DAY = 24.0;

// Days from 1601-01-01 to a civil date (proleptic Gregorian).
int64_t days_from_civil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 584694;  // 584694: the days of 1601-01-01 from 0000-03-01
}

// The date `months` months after `date` on the day `day` of the target
// month, or its last day where the month is shorter; the time of day kept.
DATE_VALUE add_months(DATE_VALUE date, int32_t months, int32_t day) {
  const DateSplit p = date_split_fields(date);
  const int64_t total = static_cast<int64_t>(p.year) * 12 + (p.month - 1) + months;
  const int32_t y = static_cast<int32_t>(total / 12);
  const int32_t m = static_cast<int32_t>(total % 12) + 1;
  const int32_t d = std::min(day, DATE_MONTHDAYS(y, m));
  const double time = p.hour + p.minute / 60.0 + p.second / 3600.0;
  return static_cast<double>(days_from_civil(y, m, d)) * HOURS_PER_DAY + time;
}

// The next evaluation date of a function evaluated at intervals.
DATE_VALUE next_evaluation(const TFKT_RECORD& f) {
  const DATE_VALUE last = f.LastUpDate[2];
  const int32_t n = f.QABNSTEP;
  switch (f.QABUNIT) {
    case 1:
    case 2: {
      // Months keep the day of the sequence start, clamped to each month.
      const int32_t day = date_split_fields(f.QABSTART).day;
      return add_months(last, f.QABUNIT == 1 ? 12 * n : n, day);
    }
    case 3: return last + 7.0 * HOURS_PER_DAY * n;
    case 4: return last + HOURS_PER_DAY * n;
    case 5: return last + 1.0 * n;
    case 6: return last + n / 60.0;
    default: return last;
  }
}

// Whether function f is evaluated at this date (else it holds); writes
// the date of the evaluation.
bool evaluated(TFKT_RECORD& f, const TalStepInput& in) {
  switch (f.QABMODE) {
    case TAL_EVAL_EVERY_STEP:
      f.LastUpDate[1] = in.date;
      return true;
    case TAL_EVAL_INTERVAL: {
      const DATE_VALUE next = next_evaluation(f);
      if ((in.date - next) * 60.0 >= 0.0) {
        f.LastUpDate[1] = next;
        return true;
      }
      return false;
    }
    case TAL_EVAL_CYCLES: {
      const int32_t dtmin = static_cast<int32_t>(in.DT / 60.0);
      const double tgg = f.QABTGG > 0 ? TGG_GETFACTOR(f.QABTGG, in.HOUR) : 1.0;
      const double wgg = f.QABWGG > 0 ? WGG_GETFACTOR(f.QABWGG, in.WEEKDAY) : 1.0;
      const double jgg = f.QABJGG > 0 ? tal_annual_factor(f.QABJGG, in.MONTH, in.DAY, in.HOUR) : 1.0;
      double factor = jgg;
      if (dtmin < 1440)
        factor = tgg * wgg * jgg;
      else if (dtmin < 10080)
        factor = wgg * jgg;
      if (factor > 0.0) {
        f.LastUpDate[1] = in.date;
        return true;
      }
      return false;
    }
    default: return true;
  }
}

[[gnu::noinline]] void header_line(std::string_view label, const TAL_RECORD& r, size_t j) {
  std::string t(label);
  t += r.KENSYS.full();
  t += ' ';
  t += r.KENFUN[j].full();
  tal_test_line(t);
}

[[gnu::noinline]] void points_lines(const TalWork& w, size_t j) {
  for (int32_t k = 0; k < w.ANZSTZ[j]; ++k) {
    std::string t;
    for (const double* col : {w.tables.X[j], w.tables.Y[j], w.tables.M[j]}) {
      t += ' ';
      put_F(t, col[k], 15, 3);
    }
    tal_test_line(t);
  }
}

// The test output of a function's table: nothing to form while it is off
// (`on`, the switch as the pass found it).
inline void header(bool on, const char* label, const TAL_RECORD& r, size_t j) {
  if (on) header_line(label, r, j);
}
inline void points(bool on, const TalWork& w, size_t j) {
  if (on) points_lines(w, j);
}

// The solver entries of a trial solve: the inflow, 0 for a surface
// function, the factor of a release function.
void fill_entries(const TAL_RECORD& r, const TalStepInput& in, TalWork& w, int32_t nfun) {
  const size_t npre = static_cast<size_t>(r.NPRE);
  for (size_t k = 0; k < npre; ++k) w.BELA[k] = in.QIN;
  for (size_t j = 0; j < static_cast<size_t>(nfun); ++j) {
    w.BELA[npre + j] = w.surface[j] ? 0.0 : w.FAKFUN[j];
  }
}

// tal_function_table for a function of r (j below TAL_NFUN_MAX) looked up
// afresh into its links.
[[gnu::noinline]] const FKTRecord* link_function_table(const TAL_RECORD& r, size_t j, int32_t id) {
  TAL_RECORD::FunctionLinks& L = r.function_links;
  const uint64_t generation = fkt_records_generation();
  if (L.tables_generation != generation) {
    L.FKTID.fill(0);
    L.tables_generation = generation;
  }
  FKTRecord* t = FKT_GETREC(id);
  L.FKTID[j] = t != nullptr ? id : 0;
  L.T[j] = t;
  return t;
}

// tal_function_table for a function of r (j below TAL_NFUN_MAX), with the
// function module's records generation as the caller read it.
[[gnu::always_inline]] inline const FKTRecord* kept_function_table(const TAL_RECORD& r, size_t j, int32_t id,
                                                                   uint64_t generation) {
  const TAL_RECORD::FunctionLinks& L = r.function_links;
  if (id < 1) return nullptr;
  if (L.FKTID[j] == id && L.tables_generation == generation) [[likely]]
    return L.T[j];
  return link_function_table(r, j, id);
}

}  // namespace

namespace {

// The factor of cycle `number` not among the kept ones of the date: read and
// kept while a slot is free.
[[gnu::noinline]] float read_annual_factor(ReservoirState::CycleFactors& c, int32_t number, int32_t month, int32_t day,
                                           int32_t hour) {
  const float v = JGG_GETFACTOR(number, month, day, hour);
  if (c.n < c.SLOTS) {
    c.number[c.n] = number;
    c.factor[c.n] = v;
    ++c.n;
  }
  return v;
}

// The kept annual factors, forgotten when the date or the cycles'
// generation moved since they were kept.
[[gnu::always_inline]] inline ReservoirState::CycleFactors& current_cycle_factors(int32_t month, int32_t day,
                                                                                 int32_t hour) {
  ReservoirState::CycleFactors& c = reservoir_state().cycle_factors;
  const uint64_t generation = cycles_generation();
  if (c.generation != generation || c.month != month || c.day != day || c.hour != hour) [[unlikely]] {
    c.generation = generation;
    c.month = month;
    c.day = day;
    c.hour = hour;
    c.n = 0;
  }
  return c;
}

// The factor of cycle `number` at the date c is current for.
[[gnu::always_inline]] inline float kept_factor_in(ReservoirState::CycleFactors& c, int32_t number, int32_t month,
                                                   int32_t day, int32_t hour) {
  for (size_t k = 0; k < c.n; ++k)
    if (c.number[k] == number) return c.factor[k];
  return read_annual_factor(c, number, month, day, hour);
}

[[gnu::always_inline]] inline float kept_annual_factor(int32_t number, int32_t month, int32_t day, int32_t hour) {
  return kept_factor_in(current_cycle_factors(month, day, hour), number, month, day, hour);
}

// The value of a function of cycles (its mean QM times its cycles' factors,
// as tal_cycle_value forms them) with the annual factors c made current for
// the pass's date: a function with an annual cycle alone, the common case,
// takes its kept factor here without a call.
// `slot`: where the function's annual factor was found last; a hint only,
// taken where that slot of c holds the function's cycle.
[[gnu::always_inline]] inline float function_cycle_value(const TFKT_RECORD& f, const TalStepInput& in,
                                                         ReservoirState::CycleFactors& c, uint8_t& slot) {
  // The weekly and the daily cycle side by side: both 0 in one test.
  static_assert(offsetof(TFKT_RECORD, TGGID) == offsetof(TFKT_RECORD, WGGID) + sizeof(int32_t));
  uint64_t weekly_daily = 0;
  std::memcpy(&weekly_daily, &f.WGGID, sizeof weekly_daily);
  if (weekly_daily == 0) {
    const int32_t number = f.JGGID;
    if (number == 0) return f.QM;  // without a cycle the value is the mean itself
    if (slot < c.n && c.number[slot] == number) return f.QM * c.factor[slot];
    for (size_t k = 0; k < c.n; ++k)
      if (c.number[k] == number) {
        slot = static_cast<uint8_t>(k);
        return f.QM * c.factor[k];
      }
    const float v = read_annual_factor(c, number, in.MONTH, in.DAY, in.HOUR);
    if (c.n > 0 && c.number[c.n - 1] == number) slot = static_cast<uint8_t>(c.n - 1);
    return f.QM * v;
  }
  return tal_cycle_value(f.QM, in.MONTH, in.DAY, in.WEEKDAY, in.HOUR, f.JGGID, f.WGGID, f.TGGID);
}

}  // namespace

namespace {

// The cases of a function's factor in the release plan.
constexpr uint8_t PLAN_NO_RECORD = 0, PLAN_SEQUENCE = 1, PLAN_CYCLES = 2, PLAN_SERIES = 3, PLAN_CONTROL = 4,
                  PLAN_OTHER = 5;
// Added to the case of a function with a control.
constexpr uint8_t PLAN_CONTROLLED = 8;

uint8_t plan_source(int32_t SKALTYP) {
  switch (SKALTYP) {
    case TAL_SOURCE_SEQUENCE: return PLAN_SEQUENCE;
    case TAL_SOURCE_CYCLES: return PLAN_CYCLES;
    case TAL_SOURCE_SERIES: return PLAN_SERIES;
    case TAL_SOURCE_WEIR:
    case TAL_SOURCE_PIPE:
    case TAL_SOURCE_POWER: return PLAN_CONTROL;
    default: return PLAN_OTHER;
  }
}

// r's release plan formed from its function records F.
[[gnu::noinline]] void form_release_plan(const TAL_RECORD& r, std::span<TFKT_RECORD* const> F, uint64_t facts) {
  TAL_RECORD::ReleasePlan& P = r.release_plan;
  P = {};
  for (size_t j = 0; j < F.size(); ++j) {
    const TFKT_RECORD* f = F[j];
    if (f == nullptr) continue;
    P.source[j] = static_cast<uint8_t>(plan_source(f->SKALTYP) + (f->KTRID > 0 ? PLAN_CONTROLLED : 0));
    P.surface[j] = f->FKTTYP == TAL_FKTTYP_SURFACE;
    P.every_step[j] = f->QABMODE == TAL_EVAL_EVERY_STEP;
    if (f->HYAID > 0) P.structures |= uint32_t{1} << j;
    if (f->IGRZ >= 1) P.limited = true;
  }
  P.nfun = static_cast<int32_t>(F.size());
  P.facts = facts;
  P.relinks = r.function_links.relinks;
  P.formed = true;
}

// r's release plan for its function records F (as tal_function_records
// gave them), formed again when a writer of the records told a change
// (tal_pass_facts) or the records were looked up again.
[[gnu::always_inline]] inline TAL_RECORD::ReleasePlan& current_release_plan(const TAL_RECORD& r,
                                                                         std::span<TFKT_RECORD* const> F) {
  TAL_RECORD::ReleasePlan& P = r.release_plan;
  const uint64_t facts = tal_pass_facts();
  if (!P.formed || P.facts != facts || P.relinks != r.function_links.relinks ||
      P.nfun != static_cast<int32_t>(F.size())) [[unlikely]]
    form_release_plan(r, F, facts);
  return P;
}

}  // namespace

[[gnu::noinline]] void tal_link_function_records(const TAL_RECORD& r, int32_t nfun) {
  TAL_RECORD::FunctionLinks& L = r.function_links;
  L.FUNID = r.FUNID;
  ++L.relinks;
  bool all = true;
  for (size_t j = 0; j < static_cast<size_t>(nfun); ++j) {
    L.F[j] = TFKT_GET(r.FUNID[j]);
    all = all && L.F[j] != nullptr;
  }
  L.nfun = all ? nfun : -1;
}

float tal_annual_factor(int32_t number, int32_t month, int32_t day, int32_t hour) {
  return kept_annual_factor(number, month, day, hour);
}

float tal_cycle_value(float value, int32_t month, int32_t day, int32_t weekday, int32_t hour, int32_t jgg, int32_t wgg,
                      int32_t tgg) {
  // As JGG_GETVALUE: each factor in turn, a missing cycle left out.
  float v = value;
  if (jgg != 0) v *= kept_annual_factor(jgg, month, day, hour);
  if (wgg != 0) v *= WGG_GETFACTOR(wgg, weekday);
  if (tgg != 0) v *= TGG_GETFACTOR(tgg, hour);
  return v;
}

bool TAL_FKTDUE(int32_t id, int32_t DT, std::string_view AKTDATUM, int32_t month, int32_t day, int32_t hour,
                int32_t weekday) {
  TFKT_RECORD* f = TFKT_GET(id);
  if (f == nullptr) return false;
  TalStepInput in;
  in.DT = DT;
  in.AKTDATUM = AKTDATUM;
  in.date = DATE_TEXT2R8(AKTDATUM);
  in.MONTH = month;
  in.DAY = day;
  in.HOUR = hour;
  in.WEEKDAY = weekday;
  return evaluated(*f, in);
}

bool tal_factor_moved(float built, float now) {
  return std::fabs(static_cast<double>(built) - static_cast<double>(now)) > static_cast<double>(0.03f);
}

const FKTRecord* tal_function_table(const TAL_RECORD& r, size_t j, int32_t id) {
  if (j >= r.function_links.T.size()) return nullptr;
  return kept_function_table(r, j, id, fkt_records_generation());
}

bool TAL_HYAFKT_CHANGED(int32_t i) {
  const TAL_RECORD* r = TAL_GET(i);
  if (r == nullptr) return false;
  const std::span<TFKT_RECORD* const> F = tal_function_records(*r);
  std::vector<TalStructureTable>& tables = reservoir_state().structure_tables;
  for (size_t j = 0; j < F.size(); ++j) {
    const TFKT_RECORD* f = F[j];
    if (f == nullptr || f->HYAID <= 0) continue;
    // The control is read anew (the controls' post-step may have moved it);
    // the structure is found through the slot its table keeps.
    const bool kept = f->structure_slot >= 1 && f->structure_slot <= static_cast<int32_t>(tables.size());
    const HYA_RECORD* h = kept ? hya_linked_entry(tables[static_cast<size_t>(f->structure_slot - 1)].link, f->HYAID)
                               : HYA_GET(HYA_FIND(f->HYAID));
    if (tal_factor_moved(f->HYAFAK, static_cast<float>(hya_faktor_of(h)))) return true;
  }
  return false;
}

void tal_failed(const TAL_RECORD& r, int32_t j, std::string_view cause) {
  std::string t = "Reservoir " + std::string(r.KENSYS.view());
  if (j >= 0 && j < TAL_NFUN_MAX) t += ", function " + std::string(r.KENFUN[static_cast<size_t>(j)].view());
  t += ": ";
  t += cause;
  LOG_WRITE(t, LOG_KIND_ERROR());
}

void tal_missing_capability(std::string_view what) {
  const std::string t = std::string(what) + " is not available in this program.";
  CONSOLE_WRITE(t, 17, 0, false, false);
  LOG_WRITE(t, LOG_KIND_ERROR());
}

void tal_test_line(std::string_view text) {
  const int32_t unit = run_context().tal_test_unit;
  if (unit > 0) unit_write_line(unit, text);
}

int32_t tal_route(const TAL_RECORD& r, const TalStepInput& in, const TalWork& w, std::span<const double> bela,
                  double VOL0, double& VOL1, std::span<double> PROZMIT, bool* own) {
  if (own != nullptr) *own = false;
  // The reservoir's own closed form first; the solver's terms only when it
  // has to solve.
  if (tal_route_own(r, in, w, bela, VOL0, VOL1, PROZMIT)) {
    if (own != nullptr) *own = true;
    return 0;
  }
  const int32_t nfun = std::clamp(r.NFUN, 0, TAL_NFUN_MAX);
  const size_t npre = static_cast<size_t>(r.NPRE);
  const size_t un = static_cast<size_t>(nfun);
  const StorageStep step{.KENSYS = r.KENSYS.full(),
                         .kind = 10,
                         .AKTDATUM = in.AKTDATUM,
                         .dt = in.DT,
                         .capacity = r.VOLMAX,
                         .explicit_flag = r.LSOLVEJN,
                         .slope_square_test = false,
                         .jump_test = true,
                         .pulse_mode = true};
  const StorageTerms terms{.load_flag = r.NPRE > 0,
                           .NB = r.NPRE,
                           .VORZZREI = std::span<const int32_t>(w.VORZZREI.data(), npre),
                           .NFUN = nfun,
                           .ANZSTZ = std::span<const int32_t>(w.ANZSTZ.data(), un),
                           .VORZFUN = std::span<const int32_t>(w.VORZFUN.data(), un),
                           .tables = &w.tables,
                           .BELA = bela.first(npre + un),
                           .BELAX = std::span<const double>(w.BELAX.data(), npre + un),
                           .last_inflow = r.QZULAST,
                           .last_outflows = std::span<const float>(r.QOUTLAST.data(), un)};
  StorageResults results{.PROZMIT = PROZMIT.first(un)};
  double S = VOL0;
  VOL1 = VOL0;
  return STORAGE_ROUTE(step, terms, S, VOL1, results);
}

bool TAL_SKAL(TAL_RECORD& r, int32_t i, const TalStepInput& in, TalWork& w) {
  // The trial solves' method, set before the first of them (the guard lives
  // until the function returns); nothing before them reads it.
  std::optional<TalPulsMode> puls;
  const int32_t nfun = std::clamp(r.NFUN, 0, TAL_NFUN_MAX);
  const int32_t ngrz = std::clamp(r.NGRZ, 0, TAL_NGRZ_MAX);
  const size_t npre = static_cast<size_t>(r.NPRE);
  const size_t un = static_cast<size_t>(nfun);
  const bool test_out = run_context().tal_test_unit > 0;
  // The axis scales are 1 (written only where the work does not already
  // know them to be); the entries themselves are all written at the end
  // (and where a trial solve needs them before).
  if (w.belax_ones < npre + un) [[unlikely]] {
    for (size_t k = 0; k < npre + un; ++k) w.BELAX[k] = 1.0;
    w.belax_ones = npre + un;
  }

  // The factor of each function, its current table and whether it is
  // evaluated at this date or holds its previous discharge.
  const double x2 = r.VOLMAX * static_cast<double>(0.001f);
  const std::span<TFKT_RECORD* const> F = tal_function_records(r);
  // No function's table look-up below moves the records generation.
  const uint64_t tables_generation = fkt_records_generation();
  // The kept table links of another records generation are forgotten once
  // here, so that each function compares its table's number alone.
  TAL_RECORD::FunctionLinks& links = r.function_links;
  if (links.tables_generation != tables_generation) [[unlikely]] {
    links.FKTID.fill(0);
    links.tables_generation = tables_generation;
  }
  // Nor does anything below change a cycle: the annual factors are made
  // current for the date once.
  ReservoirState::CycleFactors& cycle_factors = current_cycle_factors(in.MONTH, in.DAY, in.HOUR);
  TAL_RECORD::ReleasePlan& P = current_release_plan(r, F);
  const uint32_t structures = P.structures;  // the functions with a structure, by bit
  const bool limited = P.limited;
  // The loop in one form for each of the pass's first-step and repeat
  // switches, so that no function tests them.
  const auto evaluate_functions = [&]<bool First, bool Repeat>() __attribute__((always_inline)) {
  for (size_t j = 0; j < un; ++j) {
    w.VORZFUN[j] = r.VORZ[j];
    TFKT_RECORD* f = w.F[j] = F[j];
    w.surface[j] = P.surface[j];
    // Each entry is written once: a function without a record or without
    // a table has factor 1 and no points.
    // The factor of the function's source times its control, if any (the
    // case without a control takes the product by 1 as it stands).
    const auto factor = [&](uint8_t source, double control) __attribute__((always_inline)) -> double {
      switch (source) {
        case PLAN_SEQUENCE: {
          // The last value holds after the end of the sequence; an empty
          // sequence releases nothing.
          const int32_t nq = std::min(f->NQAB, static_cast<int32_t>(f->QAB.size()));
          const int32_t n = in.STEPNO >= 1 && in.STEPNO <= nq ? in.STEPNO : nq;
          return n >= 1 ? f->QAB[static_cast<size_t>(n - 1)] * control : 0.0;
        }
        case PLAN_CYCLES: {
          const float v = function_cycle_value(*f, in, cycle_factors, P.cycle_slot[j]);
          return v * control;
        }
        case PLAN_SERIES: return ZRE_STEPVALUE(f->ZREID) * static_cast<double>(f->QM) * control;
        case PLAN_CONTROL: return control;
        default: return 1.0;
      }
    };
    const uint8_t source = P.source[j];
    if (source == PLAN_NO_RECORD) {
      w.FAKFUN[j] = 1.0;
      w.ANZSTZ[j] = 0;
      w.tables.size[j] = 0;
      w.table_generation[j] = 0;
      continue;
    }
    if (source < PLAN_CONTROLLED) [[likely]]
      w.FAKFUN[j] = factor(source, 1.0);
    else
      w.FAKFUN[j] = factor(source - PLAN_CONTROLLED, static_cast<double>(KTR_GETFAKTOR(f->KTRID, 1)));
    if (Repeat && f->QR[1] > 0.0f) w.FAKFUN[j] += f->QR[1];
    const int32_t table_id = f->FKTID;
    const FKTRecord* t = table_id < 1                  ? nullptr
                         : links.FKTID[j] == table_id ? links.T[j]
                                                      : link_function_table(r, j, table_id);
    if (t != nullptr) {
      w.ANZSTZ[j] = std::clamp(t->NAKT, 0, FKT_AKT_MAX);
      w.tables.X[j] = t->XAKT.data();
      w.tables.Y[j] = t->YAKT.data();
      w.tables.M[j] = t->MAKT.data();
      w.tables.size[j] = static_cast<int32_t>(t->XAKT.size());
      w.table_generation[j] = t->AKTGEN;
    } else {
      w.ANZSTZ[j] = 0;
      w.tables.size[j] = 0;
      w.table_generation[j] = 0;
    }
    // Evaluation dates: on the first step every function counts as
    // evaluated; one evaluated at every step takes the step's date.
    if (First) continue;
    if (P.every_step[j]) {
      f->LastUpDate[1] = in.date;
      continue;
    }
    if (evaluated(*f, in)) continue;
    // A held function keeps releasing its previous discharge above 0.1 %
    // of the capacity, less in proportion below.
    // The table follows from the capacity alone: formed again (with a new
    // generation) only when the capacity differs in its bits from the one
    // it was formed for.
    if (w.hold_generation[j] == 0 || std::bit_cast<uint64_t>(w.hold_volmax[j]) != std::bit_cast<uint64_t>(r.VOLMAX)) {
      w.XHOLD[j] = {0.0, x2, r.VOLMAX};
      w.YHOLD[j] = {0.0, 1.0, 1.0};
      w.MHOLD[j] = {0.0, x2 > 0.0 ? 1.0 / x2 : 0.0, 0.0};
      w.hold_volmax[j] = r.VOLMAX;
      w.hold_generation[j] = fkt_next_generation();
    }
    w.ANZSTZ[j] = 3;
    w.tables.X[j] = w.XHOLD[j].data();
    w.tables.Y[j] = w.YHOLD[j].data();
    w.tables.M[j] = w.MHOLD[j].data();
    w.tables.size[j] = 3;
    w.table_generation[j] = w.hold_generation[j];
    w.FAKFUN[j] = f->QFKT[2];
  }
  };
  if (in.FIRST) {
    if (in.REPEAT)
      evaluate_functions.template operator()<true, true>();
    else
      evaluate_functions.template operator()<true, false>();
  } else if (in.REPEAT) {
    evaluate_functions.template operator()<false, true>();
  } else {
    evaluate_functions.template operator()<false, false>();
  }
  for (size_t k = 0; k < static_cast<size_t>(ngrz); ++k) {
    const TGRZ_RECORD* z = TGRZ_GET(r.GRZID[k]);
    const FKTRecord* t = z != nullptr && z->FKTID >= 1 ? FKT_GETREC(z->FKTID) : nullptr;
    w.ANZSTZGRZ[k] = t != nullptr ? std::clamp(t->NAKT, 0, FKT_AKT_MAX) : 0;
    w.XGRZ[k] = t != nullptr ? t->XAKT.data() : nullptr;
    w.YGRZ[k] = t != nullptr ? t->YAKT.data() : nullptr;
    w.MGRZ[k] = t != nullptr ? t->MAKT.data() : nullptr;
    w.grz_generation[k] = t != nullptr ? t->AKTGEN : 0;
  }

  // The solver entries are filled where a solve needs them (the minimum
  // test, the repeated pass) and last for the step's own solve.
  if (structures != 0 && !tal_structure_tables(r, i, w, structures)) return false;

  // Limits: the function's table times its factor bounded by the limit's.
  // Without limits the loop has only the test output to write.
  bool min_test = false;
  for (size_t j = 0; j < (limited || test_out ? un : 0); ++j) {
    const TFKT_RECORD* f = w.F[j];
    if (f == nullptr) continue;
    if (f->IGRZ < 1) {
      if (test_out) [[unlikely]] {
        header_line(f->HYAID > 0 ? "hya fkt" : "fkt", r, j);
        points_lines(w, j);
      }
      continue;
    }
    const int32_t k = TAL_GRZPOS(r, f->IGRZ);
    const TGRZ_RECORD* z = k >= 1 ? TGRZ_GET(r.GRZID[static_cast<size_t>(k - 1)]) : nullptr;
    const int32_t k2 = z != nullptr ? TAL_GRZPOS(r, z->ZEIGID) : 0;
    if (z == nullptr || k2 < 1) {
      tal_failed(r, static_cast<int32_t>(j), "the function's limit is not a limit of the reservoir");
      return false;
    }
    if (z->GRZWERT > 1e-15f) min_test = true;
    const size_t g = static_cast<size_t>(k2 - 1);
    if (w.ANZSTZGRZ[g] < 1 || w.ANZSTZ[j] < 2) {
      tal_failed(r, static_cast<int32_t>(j),
                 w.ANZSTZGRZ[g] < 1 ? "the limit has no table" : "the function's table has fewer than 2 points");
      return false;
    }
    const TalMergedTable* merged = tal_merged_table(*f, w.FAKFUN[j], w.ANZSTZ[j], w.tables.X[j], w.tables.Y[j],
                                                    w.ANZSTZGRZ[g], w.XGRZ[g], w.YGRZ[g], w.MGRZ[g],
                                                    w.table_generation[j], w.grz_generation[g]);
    int32_t n = 0;
    if (merged != nullptr) {
      n = merged->c;
      w.tables.X[j] = merged->XNEU.data();
      w.tables.Y[j] = merged->YNEU.data();
      w.tables.M[j] = merged->MNEU.data();
      w.table_generation[j] = merged->generation;
    } else {
      n = TAL_MERGETABLE(w.FAKFUN[j], w.ANZSTZ[j], w.tables.X[j], w.tables.Y[j], w.ANZSTZGRZ[g], w.XGRZ[g],
                         w.YGRZ[g], w.MGRZ[g], w.XFUN[j].data(), w.YFUN[j].data(), w.MFUN[j].data());
      w.tables.X[j] = w.XFUN[j].data();
      w.tables.Y[j] = w.YFUN[j].data();
      w.tables.M[j] = w.MFUN[j].data();
      w.table_generation[j] = fkt_next_generation();
    }
    if (n < 1) {
      tal_failed(r, static_cast<int32_t>(j), "the table merged with the limit would have more than 400 points");
      return false;
    }
    w.ANZSTZ[j] = n;
    w.tables.size[j] = TAL_TABLE_MAX;
    header(test_out, "fun-grz", r, j);
    points(test_out, w, j);
    w.FAKFUN[j] = 1.0;
  }

  // Minimum test: a limited release whose trial mean stays below the
  // limit's value does not run in this step.
  if (min_test) {
    puls.emplace(r);
    fill_entries(r, in, w, nfun);
    double VOLB = r.VOLTAL[1];
    const int32_t rc = tal_route(r, in, w, w.BELA, r.VOLTAL[1], VOLB, w.trial);
    if ((rc & 1) != 0) {
      tal_failed(r, -1, "the trial solution of the minimum test failed");
      return false;
    }
    for (size_t j = 0; j < un; ++j) {
      const TFKT_RECORD* f = w.F[j];
      if (f == nullptr || f->IGRZ < 1) continue;
      const TGRZ_RECORD* z = TGRZ_GET(r.GRZID[static_cast<size_t>(TAL_GRZPOS(r, f->IGRZ) - 1)]);
      w.YFUNE[j] = w.trial[j];
      if (std::fabs(w.YFUNE[j]) < z->GRZWERT) {
        header(test_out, "fun<min", r, j);
        w.FAKFUN[j] = 0.0;
      }
    }
  }

  // A repeated pass brings a function with a negative additional discharge
  // to its target.
  if (in.REPEAT) {
    if (!puls) puls.emplace(r);
    for (size_t j = 0; j < un; ++j) {
      const TFKT_RECORD* f = w.F[j];
      if (f == nullptr || f->HYAID > 0 || !(f->QR[1] < 0.0f)) continue;
      const float q2 = static_cast<float>(f->QFKT[2]);
      const float T = std::fabs(q2) / static_cast<float>(in.DT) + f->QR[1];
      if (!(T > 0.0f)) {
        // Nothing left to release (a target of 0 cannot be scaled to).
        w.FAKFUN[j] = 0.0;
        continue;
      }
      const double now = std::fabs(static_cast<double>(q2) / in.DT);
      if (now <= 0.0) {
        w.FAKFUN[j] = 0.0;
        continue;
      }
      w.FAKFUN[j] = w.FAKFUN[j] * T / now;
      for (size_t k = 0; k < npre; ++k) w.BELA[k] = in.QIN;
      for (size_t q = 0; q < un; ++q) w.BELA[npre + q] = w.FAKFUN[q];
      for (int32_t it = 1; it <= 15; ++it) {
        w.BELA[npre + j] = w.FAKFUN[j];
        double VOLB = r.VOLTAL[1];
        const int32_t rc = tal_route(r, in, w, w.BELA, r.VOLTAL[1], VOLB, w.trial);
        if ((rc & 1) != 0) {
          tal_failed(r, static_cast<int32_t>(j), "the trial solution of the repeated pass failed");
          return false;
        }
        const double got = std::fabs(w.trial[j]);
        if (std::fabs(got - T) / T <= 0.005 || it == 15 || got <= 0.0) break;
        w.FAKFUN[j] = w.FAKFUN[j] * T / got;
      }
    }
  }

  // The step's own entries: the inflow and every function's factor (two
  // at a time; a loop this short costs more in the vector form's set-up).
  const double qin = in.QIN;
  if (npre == 1) [[likely]]
    w.BELA[0] = qin;  // the one inflow entry of nearly every reservoir
  else
    for (size_t k = 0; k < npre; ++k) w.BELA[k] = qin;
  double* entry = w.BELA.data() + npre;
  size_t j = 0;
  for (; j + 1 < un; j += 2) std::memcpy(entry + j, w.FAKFUN.data() + j, 2 * sizeof(double));
  if (j < un) entry[j] = w.FAKFUN[j];
  return true;
}

}  // namespace qx
