#include "timeseries/bin_file.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "core/file_units.h"
#include "core/fixed_text.h"
#include "core/missing_values.h"
#include "core/numeric.h"
#include "core/platform/file_names.h"
#include "core/raw_file_io.h"
#include "core/result_codes.h"
#include "core/text_clean.h"
#include "core/unit_table.h"

namespace qx {

static_assert(std::endian::native == std::endian::little,
              "the series records are stored little-endian as the machine holds them");

namespace {

void decode(const char* rec, double& date, float& value) {
  std::memcpy(&date, rec, 8);
  std::memcpy(&value, rec + 8, 4);
  if (!std::isfinite(value)) value = MISSING_VALUE;
}

// The size of the file as the counting sees it: the connection's size when
// the unit holds it (pending writes included), else the size on disk; at
// most the 32-bit range.
int64_t file_bytes(int32_t unit, std::string_view name) {
  int64_t size = unit_is_connected(unit) ? unit_file_size(unit) : FILE_SIZE(unit, name);
  if (size < 0) size = 0;
  return std::min<int64_t>(size, std::numeric_limits<int32_t>::max());
}

// Floor search by bisection and stepping over records read by `at`
// (1..n); `at` returns false when a record cannot be read. The target lies
// within [first, last) of the stored dates, with date(1) <= t.
template <class At>
int32_t floor_search(int32_t n, double t, double first_date, At at, int32_t read_error) {
  int32_t lo = 1, hi = n, mid = 1;
  double cur = first_date;
  while (std::fabs(cur - t) > BIN_DATE_TOL) {
    mid = lo + (hi - lo) / 2;
    if (!at(mid, cur)) return read_error;
    if (cur > t) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
    if (lo > hi) break;
  }
  double d = 0.0;
  if (cur <= t) {
    int32_t k = mid;
    while (k < n) {
      if (!at(k + 1, d)) return read_error;
      if (d > t) break;
      ++k;
    }
    return k;
  }
  int32_t k = mid;
  while (k > 1) {
    --k;
    if (!at(k, d)) return read_error;
    if (d <= t) return k;
  }
  return 1;
}

}  // namespace

DateParts date_parts(DATE_VALUE date) {
  DateSplit f = date_split_fields(date);
  return DateParts{f.year, f.month, f.day, f.hour, f.minute, f.second};
}

std::string bin_clean_name(std::string_view name) {
  Text512 work;
  if (STR_NO_CTRL(name, work) <= 0) return {};
  return work.str();
}

int32_t bin_count_of_size(int64_t bytes, int32_t recl) {
  if (recl < 1 || bytes - recl <= 0) return FILE_RC_NO_DATA;
  return static_cast<int32_t>((bytes - recl) / recl);
}

int32_t bin_count_open(int32_t unit, std::string_view name) {
  return bin_count_of_size(file_bytes(unit, name));
}

bool bin_read(int32_t unit, int64_t i, DATE_VALUE& date, float& value) {
  char rec[BIN_RECL];
  if (i < 1 || unit_read_record(unit, i + 1, std::span<char>(rec, BIN_RECL)) != UnitError::None) return false;
  decode(rec, date, value);
  return true;
}

int64_t bin_read_block(int32_t unit, int64_t first, int64_t count, double* dates, float* values) {
  if (first < 1 || count <= 0) return 0;
  // Only the bytes the read delivers are decoded: the buffer needs no zeroing.
  // The records lie in their cache lines as in the file (a full block is a
  // multiple of 64 bytes long, so every block keeps that).
  const size_t block = static_cast<size_t>(std::min(count, BIN_BLOCK_RECORDS) * BIN_RECL);
  const auto room = std::make_unique_for_overwrite<char[]>(block + 64);
  char* const buf = bin_place_in_lines(room.get(), first * BIN_RECL);  // data record `first` starts there
  static_assert(BIN_BLOCK_RECORDS * BIN_RECL % 64 == 0, "a full block keeps the records' places in their lines");
  int64_t done = 0;
  while (done < count) {
    int64_t want = std::min(count - done, BIN_BLOCK_RECORDS);
    int64_t pos = (first + done) * BIN_RECL + 1;  // byte position of data record first + done
    int64_t got = unit_stream_read(unit, pos, std::span<char>(buf, static_cast<size_t>(want * BIN_RECL)));
    if (got < 0) return done == 0 ? -1 : done;
    int64_t recs = got / BIN_RECL;
    const char* p = buf;
    for (int64_t r = 0; r < recs; ++r, p += BIN_RECL) decode(p, dates[done + r], values[done + r]);
    done += recs;
    if (recs < want) break;
  }
  return done;
}

void bin_close_if(int32_t unit, bool opened) {
  if (opened) FILE_CLOSE(unit);
}

int32_t BIN_COUNT(int32_t unit, std::string_view name, bool keep_open, std::optional<int32_t> recl) {
  if (keep_open) {
    if (FILE_OPEN_CHECKED(unit, name, 1, true) < 0) return FILE_RC_CANNOT_OPEN;
  } else {
    int32_t rc = FILE_OPEN_CHECKED(unit, name, 1);
    if (rc < 0) return rc;
  }
  int32_t n = bin_count_of_size(file_bytes(unit, name), recl.value_or(BIN_RECL));
  bin_close_if(unit, !keep_open);
  return n;
}

int32_t BIN_COUNT12(int32_t unit, std::string_view name, int32_t, int32_t) {
  return BIN_COUNT(unit, name, true);
}

int32_t BIN_FINDREC(int32_t unit, bool keep_open, int32_t year, int32_t month, int32_t day,
                    int32_t hour, int32_t minute, int32_t second, std::string_view name, bool next) {
  if (FILE_OPEN_CHECKED(unit, name, 1, keep_open) < 0) return FILE_RC_CANNOT_OPEN;
  const bool opened = !keep_open;
  auto finish = [&](int32_t rc) {
    bin_close_if(unit, opened);
    return rc;
  };
  int32_t n = bin_count_open(unit, name);
  if (n < 1) return finish(n);
  double last = 0.0, first = 0.0;
  float v = 0.0f;
  if (!bin_read(unit, n, last, v)) return finish(FILE_RC_CANNOT_OPEN);
  const double t = DATE_JOIN(year, month, day, hour, minute, second);
  if (t > last) return finish(FILE_RC_AFTER_LAST);
  if (std::fabs(t - last) < BIN_DATE_TOL) return finish(n);
  if (!bin_read(unit, 1, first, v)) return finish(FILE_RC_SEARCH_READ);
  if (first > t) return finish(FILE_RC_BEFORE_FIRST);
  int32_t k = floor_search(
      n, t, first, [&](int32_t i, double& d) { return bin_read(unit, i, d, v); }, FILE_RC_SEARCH_READ);
  if (k > 0 && next) k = std::min(k + 1, n);
  return finish(k);
}

int32_t bin_find_in_records(const char* records, int32_t n, DATE_VALUE t, bool next) {
  if (n < 1) return FILE_RC_NO_DATA;
  auto date_at = [records](int32_t i) {
    double d;
    std::memcpy(&d, records + static_cast<size_t>(i - 1) * BIN_RECL, 8);
    return d;
  };
  const double last = date_at(n);
  if (t > last) return FILE_RC_AFTER_LAST;
  if (std::fabs(t - last) < BIN_DATE_TOL) return n;
  const double first = date_at(1);
  if (first > t) return FILE_RC_BEFORE_FIRST;
  int32_t k = floor_search(
      n, t, first,
      [&](int32_t i, double& d) {
        d = date_at(i);
        return true;
      },
      FILE_RC_SEARCH_READ);
  if (k > 0 && next) k = std::min(k + 1, n);
  return k;
}

int32_t TS_FINDDATE(DATE_VALUE date, int32_t n, std::span<const double> R8DATE, int32_t, bool next) {
  n = std::min<int64_t>(n, static_cast<int64_t>(R8DATE.size()));
  if (n < 1) return FILE_RC_BEFORE_FIRST;
  const double t = date;
  if (t > R8DATE[n - 1]) return FILE_RC_AFTER_LAST;
  if (t < R8DATE[0]) return FILE_RC_BEFORE_FIRST;
  if (t - R8DATE[0] < BIN_DATE_TOL) return 1;
  if (R8DATE[n - 1] - t < BIN_DATE_TOL) return n;
  int32_t k = floor_search(
      n, t, R8DATE[0],
      [&](int32_t i, double& d) {
        d = R8DATE[i - 1];
        return true;
      },
      FILE_RC_SEARCH_READ);
  if (next) k = std::min(k + 1, n);
  return k;
}

int32_t TS_FINDDATE_YMD(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                        int32_t second, int32_t n, std::span<const double> R8DATE, int32_t unused,
                        bool next) {
  return TS_FINDDATE(DATE_JOIN(year, month, day, hour, minute, second), n, R8DATE, unused, next);
}

int32_t BIN_OPEN(int32_t unit, std::string_view name, const DateParts& start, const DateParts& end,
                 int32_t& first, int32_t& last) {
  const std::string work = bin_clean_name(name);
  if (work.empty()) return FILE_RC_BAD_ARGUMENT;
  const double t0 = start.all_zero() ? -1e15 : start.value();
  const double t1 = end.all_zero() ? 1e15 : end.value();
  int32_t rc = FILE_OPEN_CHECKED(unit, work, 1);
  if (rc < 0) return rc;
  auto finish = [&](int32_t r) {
    FILE_CLOSE(unit);
    return r;
  };
  int32_t n = bin_count_open(unit, work);
  if (n < 1) return finish(n);
  double d_last = 0.0, d_first = 0.0;
  float v = 0.0f;
  if (!bin_read(unit, n, d_last, v)) return finish(FILE_RC_READ_FAILED);
  if (t0 > d_last) return finish(0);
  const double t1_cut = std::min(t1, d_last);
  if (!bin_read(unit, 1, d_first, v)) return finish(FILE_RC_READ_FAILED);
  if (d_first > t1_cut) return finish(0);
  int32_t i0 = 1;
  if (t0 > 0.0) {
    i0 = BIN_FINDREC(unit, true, start.year, start.month, start.day, start.hour, start.minute,
                     start.second, work);
    if (i0 == FILE_RC_BEFORE_FIRST) {
      i0 = 1;
    } else if (i0 < 1) {
      return finish(0);
    }
  }
  first = i0;
  int32_t i1 = n;
  if (!end.all_zero()) {
    i1 = BIN_FINDREC(unit, true, end.year, end.month, end.day, end.hour, end.minute, end.second, work, true);
    if (i1 == FILE_RC_AFTER_LAST || i1 == FILE_RC_SEARCH_READ) {
      i1 = n;
    } else if (i1 < 1) {
      return finish(0);
    }
  }
  last = i1;
  // An end before the start (or dates out of order) locates no record.
  return finish(std::max(0, i1 - i0 + 1));
}

int32_t BIN_OPEN_SCAN(int32_t unit, std::string_view name, const DateParts& start,
                      const DateParts& end, int32_t& first, int32_t& last) {
  const std::string work = bin_clean_name(name);
  if (work.empty()) return FILE_RC_BAD_ARGUMENT;
  const double t0 = start.all_zero() ? 0.0 : start.value();
  const double t1 = end.all_zero() ? 1e15 : end.value();
  int32_t rc = FILE_OPEN_CHECKED(unit, work, 1);
  if (rc < 0) return rc;
  auto finish = [&](int32_t r) {
    FILE_CLOSE(unit);
    return r;
  };
  int32_t n = bin_count_open(unit, work);
  if (n < 1) return finish(n);
  double d = 0.0;
  float v = 0.0f;
  int32_t i = 1;
  for (; i <= n; ++i) {
    if (!bin_read(unit, i, d, v)) return finish(FILE_RC_SEARCH_READ);
    if (d > t0) break;
  }
  if (i > n) return finish(0);  // every record at or before the start
  const int32_t i0 = std::max(1, i - 1);
  int32_t count = 0, i1 = i0 - 1;
  float prev1 = 0.0f, prev2 = 0.0f;
  for (int32_t k = i0; k <= n; ++k) {
    if (!bin_read(unit, k, d, v)) return finish(FILE_RC_SEARCH_READ);
    if (k > i0 && d > t1) break;
    const int32_t pos = k - i0 + 1;
    if (pos <= 2 || std::fabs(v - prev1) > TOL_REAL || std::fabs(v - prev2) > TOL_REAL) ++count;
    prev2 = prev1;
    prev1 = v;
    i1 = k;
  }
  first = i0;
  last = i1;
  return finish(count);
}

float BIN_READREC(int32_t unit, int32_t i, DATE_VALUE& date, int32_t& error) {
  float v = 0.0f;
  error = bin_read(unit, i, date, v) ? 0 : -1;
  return v;
}

bool BIN_WRITEREC(int32_t unit, int32_t i, DATE_VALUE date, float value) {
  if (i < 1) return false;
  char rec[BIN_RECL];
  std::memcpy(rec, &date, 8);
  std::memcpy(rec + 8, &value, 4);
  return unit_write_record(unit, int64_t{i} + 1, std::string_view(rec, BIN_RECL)) == UnitError::None;
}

int32_t BIN_COPYREC(int32_t unit_in, int32_t i, int32_t unit_out, int32_t j) {
  double d = 0.0;
  float v = 0.0f;
  if (!bin_read(unit_in, i, d, v)) return -1;
  return BIN_WRITEREC(unit_out, j, d, v) ? 0 : 1;
}

namespace {

// The work file beside a series file.
std::string work_name_of(const std::string& name) { return name + ".new$"; }

}  // namespace

int32_t bin_replace_begin(int32_t unit, const std::string& name) {
  if (unit_is_connected(unit) || unit_of_file(name)) return FILE_RC_ALREADY_OPEN;
  return FILE_OPEN_CHECKED(unit, work_name_of(name), 3);
}

int32_t bin_replace_begin_reading(int32_t unit, const std::string& name) {
  if (unit_is_connected(unit)) return FILE_RC_ALREADY_OPEN;
  return FILE_OPEN_CHECKED(unit, work_name_of(name), 3);
}

bool BinRecordCursor::at(int64_t i, DATE_VALUE& date, float& value) {
  if (i < 1 || i > count_) return false;
  if (i < base_ || i >= base_ + loaded_) {
    // Forwards the block starts at i, backwards it ends there.
    const int64_t base = i < base_ ? std::max<int64_t>(1, i - kBlock + 1) : i;
    const int64_t want = std::min<int64_t>(kBlock, count_ - base + 1);
    dates_.resize(static_cast<size_t>(want));
    values_.resize(static_cast<size_t>(want));
    const int64_t got = bin_read_block(unit_, base, want, dates_.data(), values_.data());
    base_ = base;
    loaded_ = std::max<int64_t>(0, got);
    if (i >= base_ + loaded_) return false;
  }
  date = dates_[static_cast<size_t>(i - base_)];
  value = values_[static_cast<size_t>(i - base_)];
  return true;
}

int32_t bin_replace_commit(int32_t unit, const std::string& name, bool ok) {
  const UnitInfo* info = unit_connection(unit);
  std::string work_path = info != nullptr ? info->path : std::string();
  if (unit_flush(unit) != UnitError::None) ok = false;
  if (unit_disconnect(unit) != UnitError::None) ok = false;
  if (work_path.empty()) return FILE_RC_WRITE_FAILED;
  if (ok) {
    std::optional<std::string> target = resolve_existing_path(name);
    const std::string to = target ? *target : resolve_new_path(name);
    if (std::rename(work_path.c_str(), to.c_str()) == 0) return FILE_RC_OK;
  }
  std::remove(work_path.c_str());
  return FILE_RC_WRITE_FAILED;
}

int32_t BIN_WRITESERIES(int32_t unit, std::string_view name, bool compact, int32_t n,
                        std::span<const double> RDATUM, std::span<const float> WERT) {
  const std::string work = bin_clean_name(name);
  if (work.empty()) return FILE_RC_CANNOT_OPEN;
  int32_t rc = bin_replace_begin(unit, work);
  if (rc < 0) return rc;
  n = static_cast<int32_t>(std::min<int64_t>({n, static_cast<int64_t>(RDATUM.size()),
                                              static_cast<int64_t>(WERT.size())}));
  bool ok = true;
  int32_t written = 0;
  for (int32_t i = 1; i <= n; ++i) {
    if (compact && i >= 3 && i <= n - 2 && REAL_EQUAL(WERT[i - 1], WERT[i - 2]) &&
        REAL_EQUAL(WERT[i - 1], WERT[i])) {
      continue;
    }
    ++written;
    if (!BIN_WRITEREC(unit, written, RDATUM[i - 1], WERT[i - 1])) ok = false;
  }
  if (bin_replace_commit(unit, work, ok) < 0) return FILE_RC_WRITE_FAILED;
  return std::max(0, written);
}

int32_t BIN_SPAN(int32_t unit, std::string_view name, int32_t& count, DATE_VALUE& first,
                 DATE_VALUE& last) {
  const std::string work = bin_clean_name(name);
  if (work.empty()) return FILE_RC_BAD_ARGUMENT;
  int32_t rc = FILE_OPEN_CHECKED(unit, work, 1);
  if (rc < 0) return rc;
  float v = 0.0f;
  rc = FILE_RC_OK;
  if (!bin_read(unit, 1, first, v)) {
    rc = FILE_RC_LOOKUP_FAILED;
  } else {
    count = bin_count_open(unit, work);
    if (!bin_read(unit, count, last, v)) rc = FILE_RC_LOOKUP_FAILED;
  }
  FILE_CLOSE(unit);
  return rc;
}

}  // namespace qx
