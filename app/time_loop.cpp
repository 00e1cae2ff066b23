#include "app/time_loop.h"

#include <array>
#include <cmath>
#include <ctime>
#include <optional>
#include <string>

#include "app/element_pass.h"
#include "app/result_output.h"
#include "app/run_state.h"
#include "app/sim_hooks.h"
#include "app/sim_maxima.h"
#include "app/sim_settings.h"
#include "app/step_results.h"
#include "app/system_record.h"
#include "core/console.h"
#include "core/edit_descriptor.h"
#include "core/log_file.h"
#include "core/result_codes.h"
#include "core/unit_table.h"
#include "network/module_objects.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_text.h"

namespace qx {

namespace {

constexpr int64_t SECONDS_PER_DAY = 86400;

// A date of the clock: whole seconds since the date origin.
struct ClockDate {
  int64_t sec = 0;
  bool valid = false;
};

ClockDate clock_of_text(std::string_view text) {
  const DATE_VALUE v = DATE_TEXT2R8(text);
  if (v == DATE_ERROR_VALUE) return {};
  return {std::llround(v * 3600.0), true};
}

DATE_VALUE value_of(const ClockDate& d) {
  return d.valid ? static_cast<double>(d.sec) / 3600.0 : DATE_ERROR_VALUE;
}

void text17_of(const DateSplit& f, DateText17& out) { date_fields_to_text17(f, out.data()); }

// A field of two columns with its leading zero: the digits of 0 to 99
// directly, any other value as the general writer gives it (blanks become
// zeros below).
void two_columns(char* p, int32_t v) {
  if (v >= 0 && v <= 99) {
    p[0] = static_cast<char>('0' + v / 10);
    p[1] = static_cast<char>('0' + v % 10);
  } else {
    date_write_int(p, 2, v);
  }
}

// DD.MM.YYYY HH:MM
void text16_of(const DateSplit& f, FixedText<16>& out) {
  char* p = out.data();
  two_columns(p, f.day);
  p[2] = '.';
  two_columns(p + 3, f.month);
  p[5] = '.';
  date_write_int(p + 6, 4, f.year);
  p[10] = ' ';
  two_columns(p + 11, f.hour);
  p[13] = ':';
  two_columns(p + 14, f.minute);
  for (int i = 0; i < 16; ++i)
    if (p[i] == ' ' && i != 10) p[i] = '0';
}

// The whole days of a clock date, as the weekday counts them: the weekday
// takes the whole part of the date in days, which for a date of whole
// seconds is the seconds divided by 86,400 rounded down (an exact multiple
// gives an exact quotient, any other lies far more than a rounding step
// from the next whole day).
int64_t days_of(const ClockDate& d) {
  const int64_t q = d.sec / SECONDS_PER_DAY;
  return d.sec < 0 && q * SECONDS_PER_DAY != d.sec ? q - 1 : q;
}

// Why a monthly step from a day cannot be made.
std::string month_lacks_day(int32_t day) {
  return ": the month that follows has no day " + std::to_string(day);
}

int64_t round_half_away(double v) { return static_cast<int64_t>(std::llround(v)); }

// The (A16,A20) line of the test file: the date text, then the label.
void tst_label_if_on(std::string_view date16, std::string_view label) {
  if (!sim_tstout()) return;
  std::string line;
  put_A(line, date16, 16);
  sim_tstout_line(line + sim_tstout_a20(label));
}

bool fail_date(std::string_view what, const FixedText<16>& date16, std::string_view why = {}) {
  LOG_WRITE("Time loop: " + std::string(what) + " " + date16.str() + std::string(why), LOG_KIND_ERROR());
  SIM_ERRCODE() = TIMELOOP_RC_BAD_DATE;
  return false;
}

// The step's date moved into the reference year 1990, from its fields
// (29 February becomes 1 March, as 1990 has no such day).
DATE_VALUE refyear_of(const DateSplit& f, bool valid, DATE_VALUE start_of_1990) {
  static constexpr int32_t kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  if (!valid || f.month < 1 || f.month > 12) return DATE_ERROR_VALUE;
  int32_t month = f.month, day = f.day;
  if (month == 2 && day == 29) month = 3, day = 1;
  const int32_t days = kDaysBefore[month - 1] + day - 1;
  return start_of_1990 + days * 24.0 + f.hour + f.minute / 60.0;
}

// What the work of one step is given by the loop.
struct StepInputs {
  DATE_VALUE date_value = 0.0;
  DATE_VALUE refyear = 0.0;  // the date in the reference year 1990
  std::string_view date16;  // DD.MM.YYYY HH:MM
  int32_t hydro_day = 0, day_of_year = 0;
  bool first_step = false;
  StepCalendar cal;
};

// The work of one step, from the step's flags to the Monte-Carlo values:
// input series, functions, evapotranspiration, control factors, the element
// pass, system states, step results, result output. False at the first
// service that fails.
bool step_work(int32_t system, SYSCONT& sys, const StepInputs& in) {
  SimJobState& job = sim_job_state();
  const SimHooks& hooks = sim_hooks();
  bool iteration = false;
  tst_label_if_on(in.date16, "STEP Start");
  StepCalendar cal = in.cal;
  if (hooks.ZRE_STEP && !hooks.ZRE_STEP(sys.NSTEP, job.ZRE_DATE.view(), sys.DTSEC)) return false;
  tst_label_if_on(in.date16, "STEP nachZRE");
  if (hooks.FKT_STEP && !hooks.FKT_STEP(in.date16, in.refyear)) return false;
  if (hooks.ETP_STEP && !hooks.ETP_STEP(cal, in.day_of_year)) return false;
  tst_label_if_on(in.date16, "STEP nachFKT");
  sys.ELAPSEDMIN += sys.DTMIN;
  if (hooks.KTR_SAVEFAKTOR && !hooks.KTR_SAVEFAKTOR()) return false;

  // Element pass. A missing series value that the pass met ends the run
  // before the step's results are kept.
  const bool passed =
      SYS_STEP(system, in.date_value, in.date16, in.hydro_day, in.day_of_year, in.first_step, iteration, &cal);
  if (hooks.ZRE_CHECKSTEP && !hooks.ZRE_CHECKSTEP()) return false;
  if (!passed) return false;
  tst_label_if_on(in.date16, "STEP vorWEL");
  if (sim_simstepmsg()) console_write_record("+" + std::string(17, ' ') + "WEL/UPDATE");

  // System states, step results, result output, Monte-Carlo values.
  const bool state_file = hooks.STATE_WRITE ? hooks.STATE_WRITE(in.date_value, job.SIM_STEPCOUNT) : false;
  // A state file that could not be written fails the step.
  if (hooks.STATE_WRITE && state_record_ops().STATE_ERROR && state_record_ops().STATE_ERROR()) return false;
  if (!SYS_STEPRESULTS(system, state_file)) return false;
  if (sys.IsWEL && !SYS_OUTSTEP(system, in.date16, in.date_value)) return false;
  if (hooks.STATE_CLOSE) hooks.STATE_CLOSE();
  return SYS_LOOPVALUES() >= 0;
}

}  // namespace

bool SYS_TIMESTEP(int32_t system, DATE_VALUE date, std::string_view date16, int32_t hydro_day,
                  int32_t day_of_year) {
  SYSCONT* sys = SYS_GETPTR(system);
  if (sys == nullptr) return false;
  // The calendar of the step from SIMDATUM (YYYYMMDD HH:MM:SS).
  const std::string_view d = sys->AKTDATUM.full();
  auto number = [&](size_t at) {
    const char a = d[at], b = d[at + 1];
    return (a >= '0' && a <= '9' && b >= '0' && b <= '9') ? (a - '0') * 10 + (b - '0') : 0;
  };
  StepInputs in;
  in.date_value = date;
  in.date16 = date16;
  in.hydro_day = hydro_day;
  in.day_of_year = day_of_year;
  in.first_step = sys->AKTDATUM.full() == sys->SIMBEGINN.full();
  in.cal = StepCalendar{number(4), number(6), sys->WEEKDAY, number(9)};
  return step_work(system, *sys, in);
}

int32_t SYS_LOOPVALUES() {
  const SimHooks& hooks = sim_hooks();
  if (!hooks.LOOP_COUNT || !hooks.LOOP_GET_FLAG || !hooks.LOOP_STORE_OUTPUT) return 1;
  // The loop elements belong to the last system.
  const int32_t system = system_state().n_records;
  const int32_t n = hooks.LOOP_COUNT();
  int32_t result = 1;
  for (int32_t i = 1; i <= n; ++i) {
    bool output = false;
    int32_t element = 0;
    if (hooks.LOOP_GET_FLAG(i, output, element) < 0) break;
    if (!output || element <= 0) continue;
    int32_t index = element;
    int32_t count = SYS_NSTATE(system, 0, index);
    std::array<float, 170> values{};
    int32_t width = 0;
    Text512 names;
    SYS_ELEMSTATES(system, element, count, values, width, names);
    const std::string_view text = names.view();
    const int32_t stored =
        hooks.LOOP_STORE_OUTPUT(i, count, values, width, text, static_cast<int32_t>(text.size()));
    if (stored < 0 && result >= 0) result = stored;
  }
  return result;
}

bool SYS_TIMELOOP(int32_t system, DateText17& STARTDATUM, std::string_view /*end_date*/,
                  int32_t& error_code) {
  SimJobState& job = sim_job_state();
  const SimHooks& hooks = sim_hooks();
  SIM_ERRCODE() = 0;
  error_code = 0;
  SYSCONT* sys = SYS_GETPTR(system);
  if (sys == nullptr) return false;
  const int32_t n_scenarios = hooks.SCE_COUNT ? hooks.SCE_COUNT() : 0;
  int32_t progress_counter = 1;
  const int32_t view_step = sim_view_timestep();
  sim_tstout_line(sim_tstout_a20("WEL Start"));

  // Texts of the step are needed every step only when a subsystem, the
  // result output, the maxima or an element kind takes them.
  const bool function_texts = hooks.FKT_STEP && hooks.FKT_TEXT_NEEDED && hooks.FKT_TEXT_NEEDED();
  const DATE_VALUE start_of_1990 = DATE_JOIN(1990, 1, 1, 0, 0);
  const bool texts_every_step = hooks.ZRE_STEP || function_texts || sys->IsWEL ||
                                sys->OUT_MAX || element_pass_needs_dates() || sim_tstout() || sim_simstepmsg() ||
                                system_state().switches.KTROUT;

  ClockDate cur = clock_of_text(STARTDATUM.view());
  ClockDate zre = clock_of_text(job.ZRE_DATE.view());
  const ClockDate begin = clock_of_text(sys->SIMBEGINN.view());
  const ClockDate end = clock_of_text(sys->SIMENDE.view());
  if (!sys->MONTHSTEP && round_half_away(sys->DTSEC / 60.0) < 1) {
    // A step of no length would never reach the end.
    LOG_WRITE("Time loop: the time step is not positive", LOG_KIND_ERROR());
    SIM_ERRCODE() = TIMELOOP_RC_BAD_DATE;
    error_code = SIM_ERRCODE();
    return false;
  }

  FixedText<16> date16;
  // The progress line, made in one buffer for the whole run.
  std::string progress_text;
  progress_text.reserve(64);
  DateSplit f{};
  // The fields of the next date, split for the day change, are those of the
  // step that follows.
  DateSplit next_fields{};
  bool next_split = false;
  // The day numbers of the step's day, kept while the day stays.
  DateFields numbered_day{-1, -1, -1, -1, -1};
  int32_t hydro_day_kept = 0, day_of_year_kept = 0;
  // The weekday of the last day it was computed for.
  int64_t weekday_days = 0;
  bool weekday_known = false;
  bool regular_end = false;
  bool ok = true;

  while (true) {
    // 1. The date of the step.
    job.SIM_STEPCOUNT += 1;
    sys->NSTEP += 1;
    const DATE_VALUE date_value = value_of(cur);
    f = cur.valid ? (next_split ? next_fields : date_split_fields(date_value)) : DateSplit{0, 0, 0, 0, 0, 0};
    next_split = false;
    const bool progress_due = progress_counter >= view_step;
    const bool texts = texts_every_step || progress_due;
    if (texts) {
      if (cur.valid) {
        text17_of(f, sys->AKTDATUM);
        text16_of(f, date16);
      } else {
        sys->AKTDATUM = STARTDATUM;
        date16.clear();
      }
    }

    // 2. Progress line.
    if (progress_due) {
      const double cpu = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
      std::string& line = progress_text;
      if (sys->HAS_SCE) {
        line = "+";
        put_X(line, 12);
        put_A(line, "     Current Timestep: ");
        put_A(line, date16.full(), 16);
        line += ' ';
        put_A(line, "SCE ready:");
        line += ' ';
        put_I(line, job.SCE_READYCOUNT, 5);
        put_A(line, " v ");
        put_I(line, n_scenarios, 5);
        console_write_record(line);
      } else if (sys->MONTHSTEP || sys->DTSEC >= SECONDS_PER_DAY) {
        line = "+";
        put_X(line, 17);
        put_A(line, "     Current Timestep: ");
        put_A(line, date16.full(), 16);
        console_write_record(line);
      } else {
        progress_text.assign("Current Timestep: ");
        progress_text += date16.view();
        put_F(progress_text, cpu - job.progress_cpu, 15, 8);
        CONSOLE_WRITE(progress_text, 17, 0, false, true);
      }
      job.progress_cpu = cpu;
      progress_counter = 0;
    }

    // 3. Monthly steps last to the same point of the next month.
    ClockDate next_month{};
    if (sys->MONTHSTEP) {
      int32_t wd = 0;
      const DATE_VALUE nm = cur.valid ? DATE_ADD(date_value, 1, "m", wd) : DATE_ERROR_VALUE;
      if (nm == DATE_ERROR_VALUE) {
        if (!texts) text16_of(f, date16);
        ok = fail_date("monthly step from", date16, cur.valid ? month_lacks_day(f.day) : std::string());
        break;
      }
      next_month = {std::llround(nm * 3600.0), true};
      sys->DTSEC = static_cast<int32_t>(60 * round_half_away((next_month.sec - cur.sec) / 60.0));
    }

    // 4. Step length and calendar of the step.
    sys->DTMIN = static_cast<int32_t>(round_half_away(sys->DTSEC / 60.0));
    const DateFields fields = {f.minute, f.hour, f.day, f.month, f.year};
    // Both numbers depend on the day, month and year alone.
    if (cur.valid && (fields[2] != numbered_day[2] || fields[3] != numbered_day[3] || fields[4] != numbered_day[4])) {
      hydro_day_kept = DATE_DAYOFYEAR_N(fields);
      day_of_year_kept = DATE_DAYOFYEAR(fields);
      numbered_day = fields;
    }
    const int32_t hydro_day = cur.valid ? hydro_day_kept : 0;
    const int32_t day_of_year = cur.valid ? day_of_year_kept : 0;
    progress_counter += 1;
    if (f.month >= 1 && f.month <= 12) sys->MONTHTAB[static_cast<size_t>(f.month - 1)] += sys->DTMIN;
    const bool first_step = cur.valid && begin.valid && cur.sec == begin.sec;
    if (hooks.ZRE_STEP) {
      if (texts && cur.valid && zre.valid && zre.sec == cur.sec) {
        // The series run on the step's own date: its text is the step's.
        job.ZRE_DATE = sys->AKTDATUM;
      } else {
        DateText17 zre_text;
        if (zre.valid) text17_of(date_split_fields(value_of(zre)), zre_text);
        job.ZRE_DATE = zre_text;
      }
    }
    // 4.–16. The work of the step.
    const StepInputs in{date_value, refyear_of(f, cur.valid, start_of_1990), date16.full(), hydro_day, day_of_year, first_step,
                        StepCalendar{f.month, f.day, sys->WEEKDAY, f.hour}};
    if (!step_work(system, *sys, in)) {
      ok = false;
      break;
    }

    // 17. A continuous scenario run ends when every scenario is ready.
    if (sys->HAS_SCE && sys->IsSCE) {
      int32_t ready = 0;
      for (int32_t s = 1; s <= n_scenarios; ++s)
        if (hooks.SCE_ISREADY && hooks.SCE_ISREADY(s)) ++ready;
      job.SCE_READYCOUNT = ready;
      if (n_scenarios > 0 && ready == n_scenarios) {
        regular_end = true;
        break;
      }
    }

    // 18. The next date.
    sys->DAYCHANGED = false;
    ClockDate next{}, next_zre{};
    if (sys->MONTHSTEP) {
      next = next_month;
      int32_t wd = 0;
      const DATE_VALUE nz = zre.valid ? DATE_ADD(value_of(zre), 1, "m", wd) : DATE_ERROR_VALUE;
      if (zre.valid && nz == DATE_ERROR_VALUE) {
        const DateSplit zf = date_split_fields(value_of(zre));
        FixedText<16> zre16;
        text16_of(zf, zre16);
        ok = fail_date("monthly step of the series from", zre16, month_lacks_day(zf.day));
        break;
      }
      next_zre = zre.valid ? ClockDate{std::llround(nz * 3600.0), true} : zre;
      sys->DAYCHANGED = true;
    } else {
      const int64_t step = static_cast<int64_t>(sys->DTMIN) * 60;
      next = cur.valid ? ClockDate{cur.sec + step, true} : cur;
      next_zre = zre.valid ? ClockDate{zre.sec + step, true} : zre;
      if (next.valid) {
        next_fields = date_split_fields(value_of(next));
        next_split = true;
        sys->DAYCHANGED = next_fields.day != f.day;
      }
    }
    // The weekday is a function of the whole days of the date.
    if (next.valid && (!weekday_known || days_of(next) != weekday_days)) {
      sys->WEEKDAY = date_weekday(value_of(next));
      weekday_days = days_of(next);
      weekday_known = true;
    }
    // The maxima learn the next date, so that they can close their block.
    max_stepdate_at(next.valid ? std::optional<DATE_VALUE>(value_of(next)) : std::nullopt);

    // 19. The step whose date reaches the simulation end is the last.
    const bool last = !cur.valid || !end.valid || round_half_away((end.sec - cur.sec) / 60.0) <= 0;
    if (last) {
      regular_end = true;
      // The block of maxima in progress closes with the run.
      max_close_last_block();
      break;
    }
    cur = next;
    zre = next_zre;
  }

  // The date of the last step computed goes back to the caller.
  if (cur.valid) {
    text17_of(date_split_fields(value_of(cur)), sys->AKTDATUM);
    STARTDATUM = sys->AKTDATUM;
  }
  if (zre.valid) text17_of(date_split_fields(value_of(zre)), job.ZRE_DATE);
  error_code = SIM_ERRCODE();
  if (!ok || !regular_end) return false;
  job.SIM_FINISHED = 1;
  return true;
}

}  // namespace qx
