#include "stats/stat_hydro_year.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/fixed_text.h"
#include "core/missing_values.h"
#include "core/numeric.h"
#include "core/object_container.h"
#include "core/result_codes.h"
#include "core/step_values.h"
#include "stats/stat_duration.h"
#include "stats/stat_keywords.h"

namespace qx {
namespace {

struct HydroYearState {
  ObjectContainer<HYOJAHR> HYOJAHRCONT;
};

HydroYearState g_hydro_year;  // the module's one state, reached through hydro_year_state()

HydroYearState& hydro_year_state() { return g_hydro_year; }

bool hydro_year_name_ok(std::string_view name) { return trim_right_blanks(name) == HYOJAHR_VALUE_NAME; }

HYOJAHR* hydro_year_record(int32_t id, std::string_view name) {
  ObjectContainer<HYOJAHR>& c = hydro_year_state().HYOJAHRCONT;
  if (!hydro_year_name_ok(name) || id < 1 || id > c.count()) return nullptr;
  return c.GET(id);
}

// The curve point reached at d days: the first k with round(ANZAHL * x(k))
// >= d, halves away from zero; the last point when none.
float hydro_year_value_at(const HYOJAHR& r, int32_t d) {
  for (int32_t k = 0; k < r.ANZAHL; ++k) {
    if (std::lround(static_cast<double>(r.ANZAHL) * r.DBLEXPOS[static_cast<size_t>(k)]) >= d)
      return r.SNGLWERT[static_cast<size_t>(k)];
  }
  return r.SNGLWERT[static_cast<size_t>(r.ANZAHL - 1)];
}

int32_t hydro_year_fill(HYOJAHR& r, int16_t interpretation, int32_t N, std::span<const DATE_VALUE> dates,
                        std::span<float> values) {
  int32_t n = 0;
  const int32_t rc = HYOJAHR_DURATION(interpretation, TSALGO_PERIOD_ALL, N, dates, values, n, r.IDX, r.DBLEXPOS,
                                      r.SNGLWERT);
  if (rc >= 0) r.ANZAHL = n;
  if (rc > 0) r.DATUM = dates[0];
  return rc;
}

struct YearBlock {
  size_t first = 0;
  size_t count = 0;
};

}  // namespace

bool HYOJAHR_ALLOCATE(int32_t n) { return hydro_year_state().HYOJAHRCONT.ALLOCATE(n, "HYOJAHR"); }

int32_t HYOJAHR_CREATE() {
  ObjectContainer<HYOJAHR>& c = hydro_year_state().HYOJAHRCONT;
  const int32_t slot = c.NEWID_CREATE();
  if (slot > 0) c.GET(slot)->ID = slot;
  return slot;
}

int32_t HYOJAHR_COUNT() { return hydro_year_state().HYOJAHRCONT.count(); }

const HYOJAHR* HYOJAHR_GET(int32_t id) {
  ObjectContainer<HYOJAHR>& c = hydro_year_state().HYOJAHRCONT;
  if (id < 1 || id > c.count()) return nullptr;
  return c.GET(id);
}

int32_t HYOJAHR_SETVALUES(int32_t id, std::string_view name, int16_t interpretation, int32_t N,
                          std::span<const DATE_VALUE> dates, std::span<float> values) {
  HYOJAHR* r = hydro_year_record(id, name);
  if (r == nullptr) return STAT_RC_UNKNOWN_NAME;
  if (N > HYOJAHR_MAXDAYS) return STAT_RC_NO_ROOM;
  return hydro_year_fill(*r, interpretation, N, dates, values);
}

int32_t HYOJAHR_GETVALUES(int32_t id, std::string_view name, DATE_VALUE& date, int32_t N,
                          std::span<float> SNGLATTRIB) {
  const HYOJAHR* r = hydro_year_record(id, name);
  if (r == nullptr) return STAT_RC_UNKNOWN_NAME;
  if (N != r->ANZAHL || SNGLATTRIB.size() < static_cast<size_t>(N)) return STAT_RC_NO_ROOM;
  std::copy_n(r->SNGLWERT.begin(), static_cast<size_t>(N), SNGLATTRIB.begin());
  date = r->DATUM;
  return STAT_RC_OK;
}

float HYOJAHR_VALUE_AT(int32_t id, std::string_view name, int32_t d) {
  const HYOJAHR* r = hydro_year_record(id, name);
  if (r == nullptr || d < 1 || d > r->ANZAHL) return 0.0f;
  return hydro_year_value_at(*r, d);
}

int32_t HYOJAHR_CALC(int16_t interpretation, int32_t N, std::span<const DATE_VALUE> DBLEDATUM,
                     std::span<float> SNGLWERT, DATE_VALUE& start, DATE_VALUE& end, int32_t& day_count,
                     std::span<float> SNGLHYO, std::span<float> SNGLHYOMIN, std::span<float> SNGLHYOMAX) {
  if (day_count == 0) return HYOJAHR_DAYRANKS;
  constexpr auto ranks = static_cast<size_t>(HYOJAHR_DAYRANKS);
  if (SNGLHYO.size() < ranks || SNGLHYOMIN.size() < ranks || SNGLHYOMAX.size() < ranks) return STAT_RC_NO_ROOM;
  if (N < 1 || DBLEDATUM.size() < static_cast<size_t>(N) || SNGLWERT.size() < static_cast<size_t>(N))
    return STAT_RC_NO_HYDRO_YEAR;
  if (interpretation == TS_SUMME) return STAT_RC_BAD_ARGUMENT;
  const auto uN = static_cast<size_t>(N);
  const DATE_VALUE first = DBLEDATUM[0];
  const DATE_VALUE last = DBLEDATUM[uN - 1];
  int32_t Y1 = DATE_YEAR(first);
  const int32_t m1 = DATE_MONTH(first);
  if ((m1 == 11 && DATE_DAY(first) >= 2) || m1 == 12) ++Y1;
  int32_t Y2 = DATE_YEAR(last);
  const int32_t m2 = DATE_MONTH(last);
  if (m2 < 10 || (m2 == 10 && DATE_DAY(last) < 31)) --Y2;
  start = DATE_JOIN(Y1, 11, 1, 0, 0);
  end = DATE_JOIN(Y2, 10, 31, 0, 0);
  if (Y2 <= Y1) return STAT_RC_NO_HYDRO_YEAR;

  // Each year's block by date, so that a gap cannot shift the later years.
  std::vector<YearBlock> blocks;
  size_t i = static_cast<size_t>(std::lower_bound(DBLEDATUM.begin(), DBLEDATUM.begin() + N, start) - DBLEDATUM.begin());
  for (int32_t Y = Y1; Y < Y2; ++Y) {
    const DATE_VALUE year_start = DATE_JOIN(Y, 11, 1, 0, 0);
    const DATE_VALUE next_start = DATE_JOIN(Y + 1, 11, 1, 0, 0);
    const auto days = static_cast<size_t>(std::lround((next_start - year_start) / 24.0));
    while (i < uN && DBLEDATUM[i] < year_start) ++i;
    YearBlock b{i, 0};
    size_t valid = 0;
    while (i < uN && DBLEDATUM[i] < next_start) {
      if (!REAL_DBLE_EQUAL(SNGLWERT[i], MISSING_VALUE_WIDE)) ++valid;
      ++i;
    }
    b.count = i - b.first;
    if (b.count > static_cast<size_t>(HYOJAHR_MAXDAYS)) return STAT_RC_NO_ROOM;
    if (valid >= days) blocks.push_back(b);
  }
  if (blocks.empty()) return STAT_RC_NO_HYDRO_YEAR;
  const auto NY = static_cast<int32_t>(blocks.size());
  if (!HYOJAHR_ALLOCATE(NY)) return STAT_RC_NO_MEMORY;
  for (int32_t y = 0; y < NY; ++y)
    if (HYOJAHR_CREATE() == 0) return STAT_RC_NO_MEMORY;

  ObjectContainer<HYOJAHR>& c = hydro_year_state().HYOJAHRCONT;
  for (int32_t y = 0; y < NY; ++y) {
    const YearBlock& b = blocks[static_cast<size_t>(y)];
    const int32_t rc = hydro_year_fill(*c.GET(y + 1), interpretation, static_cast<int32_t>(b.count),
                                       DBLEDATUM.subspan(b.first, b.count), SNGLWERT.subspan(b.first, b.count));
    if (rc < 0) return rc;
  }

  for (int32_t d = 1; d <= HYOJAHR_DAYRANKS; ++d) {
    float minimum = 1e15f;
    float maximum = -1e15f;
    float sum = 0.0f;
    for (int32_t y = 1; y <= NY; ++y) {
      const HYOJAHR& r = *c.GET(y);
      const float v = r.ANZAHL < d ? 0.0f : hydro_year_value_at(r, d);
      sum += v;
      minimum = std::min(minimum, v);
      maximum = std::max(maximum, v);
    }
    SNGLHYO[static_cast<size_t>(d - 1)] = sum / static_cast<float>(NY);
    SNGLHYOMIN[static_cast<size_t>(d - 1)] = minimum;
    SNGLHYOMAX[static_cast<size_t>(d - 1)] = maximum;
  }
  day_count = HYOJAHR_DAYRANKS;
  return NY;
}

void hydro_year_reset() { hydro_year_state().HYOJAHRCONT.FREE(); }

}  // namespace qx
