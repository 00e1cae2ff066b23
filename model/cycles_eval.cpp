// The run preparation of the annual cycles and the look-ups of the annual,
// weekly and daily factors at the calendar position of a step. Every year
// repeats the reference year 1990 (365 days); 29 February is read as
// 1 March.
#include <cmath>
#include <new>

#include "core/messages.h"
#include "model/cycles.h"

namespace qx {

namespace {

constexpr int32_t SECONDS_PER_YEAR = 31'536'000;  // 365 days

// True when the date service gives the date the year 1990. Away from the
// year's ends a comparison settles it; within a second of them the date's
// rounding to the second decides, as the date service rounds.
bool in_1990(DATE_VALUE d) {
  constexpr double lo = GG_JAN1_1990, hi = GG_JAN1_1990 + 8760.0, second = 1.0 / 3600.0;
  if (d > lo + second && d < hi - second) return true;
  if (d < lo - second || d > hi + second) return false;
  return date_split_fields(d).year == 1990;
}

bool on_29_february(DATE_VALUE d) {
  const DateSplit f = date_split_fields(d);
  return f.month == 2 && f.day == 29;
}

// The last point K with RDATUM(K) <= d (d a date of 1990 or the first day
// of 1991); 0 when d lies before the first point.
int32_t point_at(const JGG_RECORD& r, DATE_VALUE d) {
  const double day = std::floor((d - GG_JAN1_1990) / 24.0);
  if (day < 0.0) return 0;
  return r.point_of_day[day >= 365.0 ? 365 : static_cast<size_t>(day)];
}

// The linear course between the two supports around d; values are the
// support values (the cycle's own or those of the run's start).
float interpolate(const JGG_RECORD& r, DATE_VALUE d, int32_t K, const float* values) {
  const size_t n = static_cast<size_t>(r.ANZ);
  DATE_VALUE d0 = 0.0, d1 = 0.0;
  float v0 = 0.0f, v1 = 0.0f;
  if (K == 0) {
    d0 = r.wrap_before;
    v0 = values[n - 1];
    d1 = r.RDATUM[0];
    v1 = values[0];
  } else {
    const size_t k = static_cast<size_t>(K - 1);
    d0 = r.RDATUM[k];
    v0 = values[k];
    if (k + 1 < n) {
      d1 = r.RDATUM[k + 1];
      v1 = values[k + 1];
    } else {
      d1 = r.wrap_after;
      v1 = values[0];
    }
  }
  const double frac = (d - d0) / (d1 - d0);
  const float diff = v1 - v0;
  return static_cast<float>(static_cast<double>(v0) + frac * static_cast<double>(diff));
}

// The date in 1990 of month, day and hour and its day of the year (365 for
// hour 24 of 31 December); false where the date service forms no date.
bool date_1990(int32_t month, int32_t day, int32_t hour, int32_t& doy, DATE_VALUE& d) {
  if (day == 29 && month == 2) {
    day = 1;
    month = 3;
  }
  if (month < 1 || month > 12 || day < 1 || day > gg_days_of_month_1990(month) || hour < 0 || hour > 24)
    return false;
  doy = GG_MONTH_FIRSTDAY[static_cast<size_t>(month - 1)] + day - 1;
  d = GG_JAN1_1990 + 24.0 * doy + hour;
  if (hour == 24) ++doy;
  return true;
}

float annual_factor(const JGG_RECORD& r, int32_t month, int32_t day, int32_t hour) {
  int32_t doy = 0;
  DATE_VALUE d = 0.0;
  const bool valid = date_1990(month, day, hour, doy, d);
  if (r.TYP != JGG_TYP_INTERPOLATED) {
    // Before the first point the last point's value carries over.
    const int32_t K = valid ? r.point_of_day[static_cast<size_t>(doy)] : 0;
    return r.WERT[static_cast<size_t>((K == 0 ? r.ANZ : K) - 1)];
  }
  const JGG_STEPTABLE* t = r.PSTEP.get();
  if (t == nullptr || t->direct) {
    // No step table: interpolated at the date itself, from the values of
    // the run's start (the cycle's own before any start).
    const float* values = t != nullptr ? t->support.data() : r.WERT.data();
    if (!valid) d = GG_JAN1_1990;
    const int32_t K = valid ? r.point_of_day[static_cast<size_t>(doy)] : point_at(r, d);
    return interpolate(r, d, K, values);
  }
  // The step of the date counted from STARTDATUM, held to the table.
  double k = 1.0;
  if (valid) k = std::round((d - t->STARTDATUM) / static_cast<double>(cycles_state().dt_h));
  if (!(k >= 1.0)) k = 1.0;
  if (k > t->ANZ) k = t->ANZ;
  return t->WERT[static_cast<size_t>(k) - 1];
}

// Builds the step table of one interpolated cycle.
bool prepare(JGG_RECORD& r, int32_t year, int32_t month, int32_t day, int32_t hour) {
  const CyclesState& s = cycles_state();
  std::unique_ptr<JGG_STEPTABLE> t;
  const bool direct = s.monthstep || s.dtsec < 1;
  const size_t positions = direct ? 0 : static_cast<size_t>(SECONDS_PER_YEAR / s.dtsec) + 1;
  try {
    t = std::make_unique<JGG_STEPTABLE>();
    if (direct) {
      t->direct = true;
      t->support = r.WERT;
    } else {
      t->WERT.resize(positions);
    }
  } catch (const std::bad_alloc&) {
    r.PSTEP.reset();
    MSG_ERROR(MSG_NO_MEMORY, "JGG ", "    ", 0);
    return false;
  }
  if (direct) {
    r.PSTEP = std::move(t);
    return true;
  }
  const double dt = static_cast<double>(s.dt_h);
  DATE_VALUE d = DATE_JOIN(year, month, day, hour, 0);
  while (on_29_february(d)) d -= dt;
  const DateSplit f = date_split_fields(d);
  d = DATE_JOIN(1990, f.month, f.day, f.hour, 0);
  while (in_1990(d)) d -= dt;
  d += dt;
  t->STARTDATUM = d;
  while (in_1990(d) && static_cast<size_t>(t->ANZ) < positions) {
    t->WERT[static_cast<size_t>(t->ANZ)] = interpolate(r, d, point_at(r, d), r.WERT.data());
    ++t->ANZ;
    d += dt;
  }
  if (t->ANZ == 0) {
    t->WERT[0] = interpolate(r, t->STARTDATUM, point_at(r, t->STARTDATUM), r.WERT.data());
    t->ANZ = 1;
  }
  if (static_cast<size_t>(t->ANZ) < positions) t->WERT[positions - 1] = t->WERT[static_cast<size_t>(t->ANZ) - 1];
  r.PSTEP = std::move(t);
  return true;
}

}  // namespace

void cycles_set_time_step(int32_t dtsec, bool monthstep) {
  cycles_changed();
  CyclesState& s = cycles_state();
  s.dtsec = dtsec;
  s.monthstep = monthstep;
  s.dt_h = static_cast<float>(dtsec) / 3600.0f;
}

bool JGG_START(int32_t year, int32_t month, int32_t day, int32_t hour) {
  cycles_changed();
  CyclesState& s = cycles_state();
  s.start_year = year;
  s.start_month = month;
  s.start_day = day;
  s.start_hour = hour;
  s.started = true;
  ObjectContainer<JGG_RECORD>& c = s.JGGCONT;
  for (int32_t slot = 1; slot <= c.capacity(); ++slot)
    if (!JGG_PREPARE(slot, year, month, day, hour)) return false;
  return true;
}

bool JGG_PREPARE(int32_t slot, int32_t year, int32_t month, int32_t day, int32_t hour) {
  cycles_changed();
  JGG_RECORD* r = cycles_state().JGGCONT.GET(slot);
  if (r == nullptr || r->TYP != JGG_TYP_INTERPOLATED) return true;
  return prepare(*r, year, month, day, hour);
}

bool JGG_REBUILD(int32_t number) {
  cycles_changed();
  CyclesState& s = cycles_state();
  JGG_RECORD* r = s.JGGCONT.GET(s.jgg_index.find(number));
  if (r == nullptr || r->TYP != JGG_TYP_INTERPOLATED || !s.started || r->PSTEP == nullptr) return true;
  return prepare(*r, s.start_year, s.start_month, s.start_day, s.start_hour);
}

int32_t JGG_FIND(int32_t number) { return cycles_state().jgg_index.find(number); }
int32_t WGG_FIND(int32_t number) { return cycles_state().wgg_index.find(number); }
int32_t TGG_FIND(int32_t number) { return cycles_state().tgg_index.find(number); }
bool JGG_EXISTS(int32_t number) { return JGG_FIND(number) > 0; }
bool WGG_EXISTS(int32_t number) { return WGG_FIND(number) > 0; }
bool TGG_EXISTS(int32_t number) { return TGG_FIND(number) > 0; }
const JGG_RECORD* JGG_GET(int32_t number) { return cycles_state().JGGCONT.GET(JGG_FIND(number)); }
const WGG_RECORD* WGG_GET(int32_t number) { return cycles_state().WGGCONT.GET(WGG_FIND(number)); }
const TGG_RECORD* TGG_GET(int32_t number) { return cycles_state().TGGCONT.GET(TGG_FIND(number)); }

float JGG_GETFACTOR(int32_t number, int32_t month, int32_t day, int32_t hour) {
  const JGG_RECORD* r = JGG_GET(number);
  return r != nullptr ? annual_factor(*r, month, day, hour) : GG_NEUTRAL();
}

float WGG_GETFACTOR(int32_t number, int32_t weekday) {
  const WGG_RECORD* r = WGG_GET(number);
  if (r == nullptr || weekday < 1 || weekday > 7) return GG_NEUTRAL();
  return r->WERT[static_cast<size_t>(weekday - 1)];
}

float TGG_GETFACTOR(int32_t number, int32_t hour) {
  const TGG_RECORD* r = TGG_GET(number);
  if (r == nullptr || hour < 0 || hour > 23) return GG_NEUTRAL();
  return r->WERT[static_cast<size_t>(hour)];
}

float JGG_GETVALUE(float value, int32_t month, int32_t day, int32_t weekday, int32_t hour, int32_t jgg,
                   int32_t wgg, int32_t tgg) {
  // Each factor is 1.0 without its cycle; a multiplication by 1.0 is exact,
  // so it is left out.
  float v = value;
  if (jgg != 0) v *= JGG_GETFACTOR(jgg, month, day, hour);
  if (wgg != 0) v *= WGG_GETFACTOR(wgg, weekday);
  if (tgg != 0) v *= TGG_GETFACTOR(tgg, hour);
  return v;
}

}  // namespace qx
