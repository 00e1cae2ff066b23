#include "timeseries/bin_series_ops.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "core/file_units.h"
#include "core/missing_values.h"
#include "core/result_codes.h"
#include "core/unit_table.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_text.h"
#include "timeseries/period_reader.h"

namespace qx {

namespace {

constexpr int32_t kNoValue = -100;

void run_stats(bool falling, int32_t N, std::span<const double> R, std::span<const float> W, float tol,
               MonthInts& ANZ, MonthDoubles& MITTEL, MonthDoubles& STDABW, MonthDoubles& SCHIEFE, MonthInts& MAXW) {
  ANZ.fill(0);
  MAXW.fill(0);
  MITTEL.fill(0.0);
  STDABW.fill(0.0);
  SCHIEFE.fill(0.0);
  MonthDoubles s1{}, s2{}, s3{};
  N = static_cast<int32_t>(std::min<int64_t>({N, static_cast<int64_t>(R.size()), static_cast<int64_t>(W.size())}));
  if (N < 2) return;
  auto record = [&](int32_t month, int32_t len) {
    const size_t m = static_cast<size_t>(month - 1);
    const double l = len;
    ++ANZ[m];
    s1[m] += l;
    s2[m] += l * l;
    s3[m] += l * l * l;
    MAXW[m] = std::max(MAXW[m], len);
  };
  auto continues = [&](int32_t i) {
    const float a = W[static_cast<size_t>(i) - 1], b = W[static_cast<size_t>(i)];
    return (falling ? a > b : b > a) || std::fabs(a - b) < tol;
  };
  int32_t len = 0;
  bool crossed = false;
  int32_t current = DATE_MONTH(R[0]);
  for (int32_t i = 1; i < N; ++i) {
    const int32_t m = DATE_MONTH(R[static_cast<size_t>(i)]);
    if (m < 1 || m > 12 || current < 1 || current > 12) return;  // no date
    const bool cont = continues(i);
    if (m != current) {
      if (len >= 1) {
        if (cont) {
          ++len;
          crossed = true;
        } else {
          record(current, len);
          len = 0;
          crossed = false;
        }
      }
      current = m;
    } else if (cont) {
      ++len;
    } else if (len >= 1) {
      if (crossed) {
        record(m == 1 ? 12 : m - 1, len);
        crossed = false;
      }
      record(m, len);
      len = 0;
    }
  }
  BIN_RUNMOMENTS(ANZ, s1, s2, s3, MITTEL, STDABW, SCHIEFE);
}

}  // namespace

void BIN_RUNSTATS_FALL(int32_t N, std::span<const double> RDATUM, std::span<const float> WERT, float tolerance,
                       MonthInts& ANZ, MonthDoubles& MITTEL, MonthDoubles& STDABW, MonthDoubles& SCHIEFE,
                       MonthInts& MAXW) {
  run_stats(true, N, RDATUM, WERT, tolerance, ANZ, MITTEL, STDABW, SCHIEFE, MAXW);
}

void BIN_RUNSTATS_RISE(int32_t N, std::span<const double> RDATUM, std::span<const float> WERT, float tolerance,
                       MonthInts& ANZ, MonthDoubles& MITTEL, MonthDoubles& STDABW, MonthDoubles& SCHIEFE,
                       MonthInts& MAXW) {
  run_stats(false, N, RDATUM, WERT, tolerance, ANZ, MITTEL, STDABW, SCHIEFE, MAXW);
}

void BIN_RUNMOMENTS(const MonthInts& ANZ, const MonthDoubles& SUMME, const MonthDoubles& SUMME2,
                    const MonthDoubles& SUMME3, MonthDoubles& MITTEL, MonthDoubles& STDABW, MonthDoubles& SCHIEFE) {
  for (size_t m = 0; m < 12; ++m) {
    const double n = ANZ[m];
    if (ANZ[m] < 1) continue;
    const double s1 = SUMME[m], s2 = SUMME2[m], s3 = SUMME3[m];
    // A single run has no spread.
    STDABW[m] = ANZ[m] >= 2 ? std::sqrt(std::max(0.0, (s2 - s1 * s1 / n) / (n - 1.0))) : 0.0;
    MITTEL[m] = s1 / n;
    if (ANZ[m] >= 3 && STDABW[m] > 0.0) {
      SCHIEFE[m] = (n * n * s3 - 3.0 * n * s1 * s2 + 2.0 * s1 * s1 * s1) /
                   (n * (n - 1.0) * (n - 2.0) * std::pow(STDABW[m], 3));
    }
  }
}

int32_t BIN_TURNPOINTS(int32_t N, std::span<const double> RDATUM, std::span<const float> WERT, float tolerance,
                       std::span<double> RDATUMOUT, std::span<float> WERTOUT) {
  N = static_cast<int32_t>(
      std::min<int64_t>({N, static_cast<int64_t>(RDATUM.size()), static_cast<int64_t>(WERT.size())}));
  const size_t room = std::min(RDATUMOUT.size(), WERTOUT.size());
  if (N < 1 || room < 1) return 0;
  size_t count = 0;
  auto add = [&](size_t i) {
    if (count >= room) return;
    RDATUMOUT[count] = RDATUM[i];
    WERTOUT[count] = WERT[i];
    ++count;
  };
  add(0);
  bool falling = N >= 2 && WERT[1] < WERT[0];
  for (size_t i = 1; i < static_cast<size_t>(N); ++i) {
    const float a = WERT[i - 1], b = WERT[i];
    if (a > b && !falling && std::fabs(a - b) > tolerance) {
      add(i - 1);
      falling = true;
    } else if (b > a && falling && std::fabs(a - b) > tolerance) {
      add(i - 1);
      falling = false;
    }
  }
  return static_cast<int32_t>(count);
}

namespace {

template <class T>
bool alloc(std::vector<T>& v, int64_t n) {
  try {
    std::vector<T>(static_cast<size_t>(std::max<int64_t>(n, 1))).swap(v);
    return true;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return false;
}

}  // namespace

int32_t BIN_READPERIODALLOC(int32_t unit, std::string_view name, int32_t Y1, int32_t M1, int32_t D1, int32_t h1,
                            int32_t m1, int32_t Y2, int32_t M2, int32_t D2, int32_t h2, int32_t m2,
                            std::vector<double>& dates, std::vector<float>& values) {
  int32_t first = 0, last = 0;
  const int32_t n = BIN_OPEN(unit, name, DateParts{Y1, M1, D1, h1, m1, 0}, DateParts{Y2, M2, D2, h2, m2, 0}, first,
                             last);
  if (n <= 0) return kNoValue;
  if (!alloc(dates, n) || !alloc(values, n)) return FILE_RC_NO_MEMORY;
  int32_t gaps = 0;
  return BIN_READRANGE(unit, name, first, last, 0, GAP_MODE_ORIGINAL, MISSING_VALUE_WIDE, 0.0f, gaps, n, dates,
                       values);
}

int32_t BIN_READPERIODSTEP(int32_t unit, std::string_view name, int32_t Y1, int32_t M1, int32_t D1, int32_t h1,
                           int32_t m1, int32_t Y2, int32_t M2, int32_t D2, int32_t h2, int32_t m2, int32_t code,
                           int32_t count, int16_t gap_mode, int16_t interpretation, bool start_stamp,
                           std::vector<double>& dates, std::vector<float>& values) {
  double from = DATE_JOIN(Y1, M1, D1, h1, m1, 0);
  double to = DATE_JOIN(Y2, M2, D2, h2, m2, 0);
  // The file's first and last dates stand in for the open ends.
  const std::string work = bin_clean_name(name);
  int32_t rc = FILE_OPEN_CHECKED(unit, work, 1);
  if (rc < 0) return rc;
  const int32_t n = bin_count_open(unit, work);
  double first = 0.0, last = 0.0;
  float v = 0.0f;
  const bool ok = n >= 1 && bin_read(unit, 1, first, v) && bin_read(unit, n, last, v);
  FILE_CLOSE(unit);
  if (!ok) return n < 1 ? n : FILE_RC_READ_FAILED;
  if (Y1 == 0) from = first;
  if (Y2 == 0) to = last;
  const double steps = std::round(DATE_DIFF_BYCODE(from, to, code, count)) + 1.0;
  if (!(steps >= 1.0)) return 0;
  // One place more than the steps: the rules that write a leading record
  // also need one for the closing record. More places than a series file
  // holds (a file dated far beyond the calendar) are not asked of the memory.
  if (steps + 1.0 > BIN_MAX_RECORDS) return FILE_RC_NO_MEMORY;
  const int32_t places = static_cast<int32_t>(steps) + 1;
  if (!alloc(dates, places) || !alloc(values, places)) return FILE_RC_NO_MEMORY;
  return BIN_READREGULAR(unit, name, code, count, gap_mode, interpretation, start_stamp, places, dates, values,
                         from, to);
}

int32_t BIN_GENERATE_CYCLE(std::string_view start, std::string_view end, int32_t unit, std::string_view name,
                           int32_t K, std::span<const int32_t> IH, std::span<const float> R4VAL,
                           const std::array<float, 12>& R4JGGVAL) {
  if (unit_is_connected(unit)) return FILE_RC_ALREADY_OPEN;
  const std::string work = bin_clean_name(name);
  if (work.empty()) return FILE_RC_CANNOT_OPEN;
  const int32_t rc = bin_replace_begin(unit, work);
  if (rc < 0) return rc;
  DateText17 t0, t1;
  DATE_GER2INTERN(trim_right_blanks(start), MutableText(t0));
  DATE_GER2INTERN(trim_right_blanks(end), MutableText(t1));
  const double d0 = DATE_TEXT2R8(t0.full()), d1 = DATE_TEXT2R8(t1.full());
  if (d0 == DATE_ERROR_VALUE || d1 == DATE_ERROR_VALUE || !(d1 > d0)) {
    // Nothing to write: the stored file stays as it is.
    bin_replace_commit(unit, work, false);
    return 0;
  }
  K = static_cast<int32_t>(std::min<int64_t>({K, static_cast<int64_t>(IH.size()), static_cast<int64_t>(R4VAL.size())}));
  bool ok = true;
  int32_t written = 0;
  int32_t weekday = 0;
  for (double day = d0; day < d1; day = DATE_ADD(day, 1, "d", weekday)) {
    for (int32_t k = 0; k < K; ++k) {
      const double t = DATE_ADD(day, IH[static_cast<size_t>(k)], "h", weekday);
      const int32_t m = DATE_MONTH(t), d = DATE_DAY(t);
      if (m < 1 || m > 12) continue;
      const int32_t p = m == 1 ? 12 : m - 1, q = m == 12 ? 1 : m + 1;
      const float jm = R4JGGVAL[static_cast<size_t>(m - 1)];
      const float c = d < 15 ? R4JGGVAL[static_cast<size_t>(p - 1)] +
                                   static_cast<float>(d + 15) / 31.0f * (jm - R4JGGVAL[static_cast<size_t>(p - 1)])
                             : jm + static_cast<float>(d - 15) / 31.0f * (R4JGGVAL[static_cast<size_t>(q - 1)] - jm);
      ++written;
      if (!BIN_WRITEREC(unit, written, t, c * R4VAL[static_cast<size_t>(k)])) ok = false;
    }
  }
  if (bin_replace_commit(unit, work, ok) < 0) return FILE_RC_WRITE_FAILED;
  return written;
}

bool FILE_APPEND_LINES(int32_t unit, int32_t n) {
  const UnitInfo* info = unit_connection(unit);
  if (info == nullptr || info->props.access != UnitAccess::Sequential || info->props.action == UnitAction::Write) {
    return false;
  }
  std::string_view line;
  while (unit_read_line_view(unit, line)) {
  }
  for (int32_t i = 0; i < n; ++i) {
    if (unit_write_line(unit, " ") != UnitError::None) return false;
  }
  return true;
}

}  // namespace qx
