#include "timeseries/ts_service_ops.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/arrays.h"
#include "core/file_units.h"
#include "core/missing_values.h"
#include "core/result_codes.h"
#include "core/step_values.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_arithmetic.h"

namespace qx {

namespace {

// Dates within this many hours count as one (as the date search takes them).
constexpr double kSameDate = 1.0e-6;
constexpr double kMinutesPerHour = 60.0;

// The first step start for a start date by the step code.
DATE_VALUE first_step_start(DATE_VALUE start, int32_t code) {
  int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  DATE_SPLIT(start, y, mo, d, h, mi, &s);
  if (code >= 1 && code <= 4) return DATE_JOIN(y, mo, d, 0, 0, s);
  if (code == 5) return DATE_JOIN(y, mo, d, h, 0, s);
  if (code == 6) {
    const int32_t rounded = static_cast<int32_t>(std::round(static_cast<double>(mi) / 5.0)) * 5;
    if (rounded == 60) {
      int32_t weekday = 0;
      return DATE_ADD(DATE_JOIN(y, mo, d, h, 59, 0), 1, "n", weekday);
    }
    return DATE_JOIN(y, mo, d, h, rounded, 0);
  }
  const double whole = std::trunc(start);
  return whole + std::trunc(20.0 * (start - whole)) / 20.0;
}

}  // namespace

void TSSERVICE_ADD(const TS_SERVICE&, std::span<const double> RDATEADD, std::span<const float> RVALUEADD,
                   std::span<const double> RDATE, std::span<const float> RVALUE, std::vector<double>& RDATEOUT,
                   std::vector<float>& RVALUEOUT) {
  free_vectors(RDATEOUT, RVALUEOUT);
  const size_t na = std::min(RDATEADD.size(), RVALUEADD.size());
  const size_t n = std::min({RDATE.size(), RVALUE.size(), static_cast<size_t>(INT32_MAX)});
  if (na == 0 || n == 0) return;
  const double a_first = RDATEADD[0];
  const double a_last = RDATEADD[na - 1];
  if (std::isnan(a_first) || std::isnan(a_last)) return;
  const int32_t i1 = TS_FINDDATE(a_first, static_cast<int32_t>(n), RDATE);
  const int32_t i2 = TS_FINDDATE(a_last, static_cast<int32_t>(n), RDATE);

  // The stored records kept before and after the added span: [0, keep_before)
  // and [keep_after, n).
  size_t keep_before = 0, keep_after = n;
  if (i1 == FILE_RC_BEFORE_FIRST && i2 == FILE_RC_BEFORE_FIRST) {
    keep_before = 0;
    keep_after = 0;
  } else if (i1 == FILE_RC_BEFORE_FIRST && i2 == FILE_RC_AFTER_LAST) {
    keep_before = 0;
    keep_after = n;
  } else if (i1 == FILE_RC_BEFORE_FIRST && i2 >= 1) {
    keep_before = 0;
    keep_after = static_cast<size_t>(i2);
  } else if (i1 == FILE_RC_AFTER_LAST && i2 == FILE_RC_AFTER_LAST) {
    keep_before = n;
    keep_after = n;
  } else if (i1 >= 1 && (i2 == FILE_RC_AFTER_LAST || (i2 >= i1))) {
    // Stored record i1 is the last one not after the first added date: it is
    // kept only when it lies before that date, so that the dates ascend.
    keep_before = static_cast<size_t>(i1);
    if (RDATE[keep_before - 1] >= a_first - kSameDate) --keep_before;
    keep_after = i2 == FILE_RC_AFTER_LAST ? n : static_cast<size_t>(i2);
  } else {
    return;
  }
  const size_t total = keep_before + na + (n - keep_after);
  try {
    RDATEOUT.reserve(total);
    RVALUEOUT.reserve(total);
  } catch (const std::bad_alloc&) {
    free_vectors(RDATEOUT, RVALUEOUT);
    return;
  }
  RDATEOUT.insert(RDATEOUT.end(), RDATE.begin(), RDATE.begin() + static_cast<std::ptrdiff_t>(keep_before));
  RVALUEOUT.insert(RVALUEOUT.end(), RVALUE.begin(), RVALUE.begin() + static_cast<std::ptrdiff_t>(keep_before));
  RDATEOUT.insert(RDATEOUT.end(), RDATEADD.begin(), RDATEADD.begin() + static_cast<std::ptrdiff_t>(na));
  RVALUEOUT.insert(RVALUEOUT.end(), RVALUEADD.begin(), RVALUEADD.begin() + static_cast<std::ptrdiff_t>(na));
  RDATEOUT.insert(RDATEOUT.end(), RDATE.begin() + static_cast<std::ptrdiff_t>(keep_after),
                  RDATE.begin() + static_cast<std::ptrdiff_t>(n));
  RVALUEOUT.insert(RVALUEOUT.end(), RVALUE.begin() + static_cast<std::ptrdiff_t>(keep_after),
                   RVALUE.begin() + static_cast<std::ptrdiff_t>(n));
}

int32_t TSBIN_ADD(TS_BIN& self, std::span<const double> dates, std::span<const float> values) {
  if (!tsbin_initialised(self)) return TS_RC_NOT_INITIALISED;
  std::vector<double> stored_dates, out_dates;
  std::vector<float> stored_values, out_values;
  int32_t result = TSBIN_READ(self, stored_dates, stored_values);
  if (result < 0) {
    ts_store_message(TS_ERRORTEXT2(result));
  } else {
    TSSERVICE_ADD(TSSERVICE_INIT(), dates, values, stored_dates, stored_values, out_dates, out_values);
    if (out_dates.empty()) {
      // Nothing to write: the file keeps its series.
      result = TS_RC_CREATE;
      ts_store_message(TS_ERRORTEXT2(result));
    } else {
      result = TSBIN_WRITE(self, out_dates, out_values);
      if (result != 0) ts_store_message(TS_ERRORTEXT2(result));
    }
  }
  FILE_CLOSE(self.IUNIT);
  return result;
}

int32_t TSSERVICE_RESAMPLE(const TS_SERVICE&, const TS_BIN& series, int32_t code, int32_t count,
                           DATE_VALUE start, DATE_VALUE end, int32_t n, std::span<const double> R8DATE,
                           std::span<const float> R4VALUE, std::vector<double>& R8DATEOUT,
                           std::vector<float>& R4VALUEOUT) {
  free_vectors(R8DATEOUT, R4VALUEOUT);
  if (!series.ATTRIB) return TS_RC_NOT_INITIALISED;
  const int16_t I = low16(series.ATTRIB->IINTERPRETATION);
  R8DATEOUT.assign(1, 0.0);
  R4VALUEOUT.assign(1, 0.0f);
  n = static_cast<int32_t>(std::min<int64_t>({n, static_cast<int64_t>(R8DATE.size()),
                                              static_cast<int64_t>(R4VALUE.size())}));
  if (n < 1) return FILE_RC_AFTER_LAST;
  auto D = [&](int32_t i) { return R8DATE[static_cast<size_t>(i - 1)]; };
  auto X = [&](int32_t i) { return R4VALUE[static_cast<size_t>(i - 1)]; };

  if (start <= 0.0) start = D(1);
  if (D(n) < start) return FILE_RC_AFTER_LAST;
  if (end <= 0.0) end = D(n);
  if (D(n) < end) return FILE_RC_END_AFTER_LAST;

  int32_t P = n;
  for (int32_t i = 1; i <= n; ++i) {
    if (D(i) > start) {
      P = std::max(i - 1, 1);
      break;
    }
  }
  // Steps of fewer than one unit would never advance.
  if (code >= 1 && code <= 7 && count < 1) return BIN_RC_NO_ROOM;
  // Interpretations without records write nothing.
  const bool writes = I >= 1 && I <= 5;
  if (!writes) {
    R8DATEOUT.clear();
    R4VALUEOUT.clear();
    return 0;
  }

  const double capacity = std::trunc(DATE_DIFF_BYCODE(start, end, code, count) + 2.0);
  const int64_t M = capacity >= 1.0 ? static_cast<int64_t>(std::min(capacity, static_cast<double>(INT32_MAX))) : 0;
  R8DATEOUT.clear();
  R4VALUEOUT.clear();
  int64_t k = 0;
  bool no_memory = false;
  auto put = [&](double date, float value) {
    if (k + 1 > M) return false;
    try {
      R8DATEOUT.push_back(date);
      R4VALUEOUT.push_back(value);
    } catch (const std::bad_alloc&) {
      no_memory = true;
      return false;
    }
    ++k;
    return true;
  };

  double t0 = first_step_start(start, code);
  double t1 = TSSERVICE_STEP(t0, code, count);
  int64_t j = 0;
  float V = 0.0f;
  float Y = 0.0f;
  do {
    // The step's first interval: the last input date not after t0.
    int32_t F = P;
    while (F <= n && D(F) <= t0) ++F;
    const int32_t p = F - 1;
    if (p < 1) {
      V = X(F);
      P = 1;
    } else if (p >= n) {
      // The step starts at or after the last input date: nothing follows it.
      V = (I == TS_SUMME || I == TS_SUMDT) ? 0.0f : X(n);
      P = n;
    } else {
      const double r0 = (t0 - D(p)) * kMinutesPerHour;
      double sum = 0.0, duration = 0.0;
      auto accumulate = [&](int32_t i, double r, double s) {
        const double len = (D(i) - D(i - 1)) * kMinutesPerHour;
        const float w = TS_STEP_VALUE(false, I, false, X(i - 1), X(i), r, s, len);
        TS_VALUE_ACCUM(I, s - r, duration, w, sum);
      };
      int32_t i = p + 1;
      for (;; ++i) {
        if (i > n) {
          P = n;
          break;
        }
        const double len = (D(i) - D(i - 1)) * kMinutesPerHour;
        const double r = i - 1 == p ? r0 : 0.0;
        if (D(i) <= t1) {
          accumulate(i, r, len);
          continue;
        }
        const double over = (D(i) - t1) * kMinutesPerHour;
        accumulate(i, r, len - over);
        P = i - 1;
        break;
      }
      V = TS_VALUE_RATE(I, duration, sum);
    }

    ++j;
    {
      bool ok = true;
      if (I == TS_INTERPOL || I == TS_BLOCKR) {
        ok = put(t0, V);
      } else {
        if (j == 1) ok = put(t0, 0.0f);
        if (I == TS_SUMME) {
          if (is_missing_real(V) || is_missing_real(Y)) {
            Y = MISSING_VALUE;
          } else {
            Y += V;
          }
          ok = ok && put(t1, Y);
        } else {
          ok = ok && put(t1, V);
        }
      }
      if (!ok) return no_memory ? FILE_RC_NO_MEMORY : BIN_RC_NO_ROOM;
    }
    t0 = t1;
    t1 = TSSERVICE_STEP(t0, code, count);
  } while (t0 < end);

  if (!put(t0, I == TS_SUMME ? Y : V)) return no_memory ? FILE_RC_NO_MEMORY : BIN_RC_NO_ROOM;
  if (k > 1 && DATE_DIFF(R8DATEOUT[static_cast<size_t>(k - 2)], R8DATEOUT[static_cast<size_t>(k - 1)], "s") <= 0.0) {
    R8DATEOUT.pop_back();
    R4VALUEOUT.pop_back();
    --k;
  }
  return static_cast<int32_t>(std::min<int64_t>(k, INT32_MAX));
}

}  // namespace qx
