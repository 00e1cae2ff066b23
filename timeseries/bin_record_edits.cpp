#include "timeseries/bin_record_edits.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "core/missing_values.h"
#include "core/numeric.h"
#include "core/result_codes.h"
#include "core/unit_table.h"
#include "timeseries/bin_merge.h"
#include "timeseries/period_reader.h"

namespace qx {

namespace {

// Records written one after the other from data record 1 on.
struct RecordSink {
  int32_t unit;
  int32_t written = 0;
  bool ok = true;
  void put(DATE_VALUE date, float value) {
    ++written;
    if (!BIN_WRITEREC(unit, written, date, value)) ok = false;
  }
};

int32_t clip_count(int32_t n, size_t a, size_t b) {
  return static_cast<int32_t>(std::min<int64_t>({n, static_cast<int64_t>(a), static_cast<int64_t>(b)}));
}

bool ascending(int32_t n, std::span<const double> d) {
  for (int32_t i = 1; i < n; ++i) {
    if (d[static_cast<size_t>(i)] < d[static_cast<size_t>(i) - 1]) return false;
  }
  return true;
}

// Checks of the two units and files before anything is opened: distinct
// units, neither connected, neither file held by any unit. 1 or -109.
int32_t check_free(int32_t unit, const std::string& name, int32_t unit2, const std::string& name2) {
  if (unit == unit2 || unit_is_connected(unit) || unit_is_connected(unit2)) return FILE_RC_ALREADY_OPEN;
  if (unit_of_file(name) || (!name2.empty() && unit_of_file(name2))) return FILE_RC_ALREADY_OPEN;
  return FILE_RC_OK;
}

// An existing file must be a binary series file: 1, or the query's code.
int32_t check_binary(int32_t unit, const std::string& name) {
  bool was_open = false;
  const int32_t q = FILE_QUERY(unit, name, true, 1, was_open);
  return q < 0 ? q : FILE_RC_OK;
}

// Records 1..count of the cursor into the sink: 1, or -111 when one cannot
// be read.
int32_t copy_all(BinRecordCursor& from, RecordSink& sink) {
  double d = 0.0;
  float v = 0.0f;
  for (int32_t i = 1; i <= from.count(); ++i) {
    if (!from.at(i, d, v)) return FILE_RC_READ_FAILED;
    sink.put(d, v);
  }
  return FILE_RC_OK;
}

void close_if_open(int32_t unit) {
  if (unit_is_connected(unit)) FILE_CLOSE(unit);
}

// Writes the new content of `target` on unit2 from the records that `fill`
// puts into the sink, then closes the reading unit and renames the content
// into place. The number of records, -133, or the code of `fill` (which
// returns 1 when it succeeded).
template <class Fill>
int32_t rewrite(int32_t reading_unit, int32_t unit2, const std::string& target, Fill fill) {
  int32_t rc = bin_replace_begin_reading(unit2, target);
  if (rc < 0) {
    close_if_open(reading_unit);
    return rc;
  }
  RecordSink sink{unit2};
  rc = fill(sink);
  close_if_open(reading_unit);
  if (rc < 0) {
    bin_replace_commit(unit2, target, false);
    return rc;
  }
  if (bin_replace_commit(unit2, target, sink.ok) < 0) return FILE_RC_WRITE_FAILED;
  return sink.written;
}

}  // namespace

int32_t BIN_MERGE_TO_FILE(int32_t unit, std::string_view name, int32_t unit2, std::string_view name2,
                          int32_t n, std::span<const double> RDATUM, std::span<float> WERT) {
  const std::string w1 = bin_clean_name(name), w2 = bin_clean_name(name2);
  n = clip_count(n, RDATUM.size(), WERT.size());
  if (n < 1 || w1.empty() || w2.empty()) return FILE_RC_BAD_ARGUMENT;
  int32_t rc = check_free(unit, w1, unit2, w2);
  if (rc < 0) return rc;
  const bool exists = unit_file_exists(w1);
  if (exists && (rc = check_binary(unit, w1)) < 0) return rc;

  BinMergePlan plan;
  plan.tail_from = 1;
  if (exists) {
    rc = FILE_OPEN_CHECKED(unit, w1, 1);
    if (rc < 0) return rc;
    rc = bin_merge_plan(unit, w1, n, RDATUM, WERT, plan);
    if (rc < 0) {
      FILE_CLOSE(unit);
      return rc;
    }
  } else {
    // A missing file holds no stored value for the keep markers.
    if (RDATUM[static_cast<size_t>(n) - 1] < RDATUM[0]) return BIN_RC_NOT_ASCENDING;
    if (REAL_EQUAL(WERT[0], BIN_MERGE_KEEP_MARKER)) WERT[0] = MISSING_VALUE;
    if (REAL_EQUAL(WERT[static_cast<size_t>(n) - 1], BIN_MERGE_KEEP_MARKER)) {
      WERT[static_cast<size_t>(n) - 1] = MISSING_VALUE;
    }
  }
  return rewrite(unit, unit2, w2, [&](RecordSink& sink) {
    auto copy = [&](int32_t i) {
      const int32_t r = BIN_COPYREC(unit, i, unit2, sink.written + 1);
      if (r < 0) return false;  // the stored record cannot be read
      ++sink.written;
      if (r > 0) sink.ok = false;
      return true;
    };
    for (int32_t i = 1; i <= plan.head; ++i) {
      if (!copy(i)) return BIN_RC_NOT_ASCENDING;
    }
    for (int32_t k = 0; k < n; ++k) sink.put(RDATUM[static_cast<size_t>(k)], WERT[static_cast<size_t>(k)]);
    for (int32_t i = plan.tail_from; i <= plan.stored; ++i) {
      if (!copy(i)) return BIN_RC_NOT_ASCENDING;
    }
    return FILE_RC_OK;
  });
}

int32_t BIN_MERGE_TO_FILE2(int32_t unit, std::string_view name, int32_t unit2, std::string_view name2,
                           bool& second, int32_t n, std::span<const double> RDATUM,
                           std::span<const float> WERT) {
  second = false;
  const std::string w1 = bin_clean_name(name), w2 = bin_clean_name(name2);
  n = clip_count(n, RDATUM.size(), WERT.size());
  if (n < 1 || w1.empty() || w2.empty()) return FILE_RC_BAD_ARGUMENT;
  int32_t rc = check_free(unit, w1, unit2, w2);
  if (rc < 0) return rc;
  if (!ascending(n, RDATUM)) return BIN_RC_NOT_ASCENDING;
  const bool exists = unit_file_exists(w1);
  if (exists && (rc = check_binary(unit, w1)) < 0) return rc;

  const double F = RDATUM[0], L = RDATUM[static_cast<size_t>(n) - 1];
  auto new_records = [&](RecordSink& sink) {
    for (int32_t k = 0; k < n; ++k) sink.put(RDATUM[static_cast<size_t>(k)], WERT[static_cast<size_t>(k)]);
  };
  int32_t m = 0;
  if (exists) {
    rc = FILE_OPEN_CHECKED(unit, w1, 1);
    if (rc < 0) return rc;
    m = bin_count_open(unit, w1);
  }
  if (m < 1) {
    // An empty file takes the series as it is.
    return rewrite(unit, unit2, w1, [&](RecordSink& sink) {
      new_records(sink);
      return FILE_RC_OK;
    });
  }
  BinRecordCursor stored(unit, m);
  double d1 = 0.0, dm = 0.0;
  float v = 0.0f;
  if (!stored.at(1, d1, v) || !stored.at(m, dm, v)) {
    FILE_CLOSE(unit);
    return FILE_RC_READ_FAILED;
  }
  auto copy_stored = [&](RecordSink& sink) { return copy_all(stored, sink); };
  if (L < d1 - BIN_MERGE_SAME_DATE) {
    // Wholly before: placed in front, the stored records moved back.
    return rewrite(unit, unit2, w1, [&](RecordSink& sink) {
      new_records(sink);
      return copy_stored(sink);
    });
  }
  if (F > dm + BIN_MERGE_SAME_DATE) {
    return rewrite(unit, unit2, w1, [&](RecordSink& sink) {
      const int32_t r = copy_stored(sink);
      if (r > 0) new_records(sink);
      return r;
    });
  }

  // Interleaved by date into the second file.
  rc = rewrite(unit, unit2, w2, [&](RecordSink& sink) {
    int32_t i = 1, k = 0;
    double ds = 0.0, prev = -std::numeric_limits<double>::infinity();
    float vs = 0.0f;
    bool have = false;  // stored record i is in ds, vs
    while (i <= m || k < n) {
      if (!have && i <= m) {
        if (!stored.at(i, ds, vs)) return FILE_RC_READ_FAILED;
        if (ds < prev) return BIN_RC_NOT_ASCENDING;
        prev = ds;
        have = true;
      }
      if (k >= n) {
        sink.put(ds, vs);
        ++i;
        have = false;
        continue;
      }
      const double dn = RDATUM[static_cast<size_t>(k)];
      const float vn = WERT[static_cast<size_t>(k)];
      if (!have) {
        sink.put(dn, vn);
        ++k;
      } else if (std::fabs(ds - dn) <= BIN_MERGE_SAME_DATE) {
        if (is_missing_real(vn)) {
          sink.put(ds, vs);
        } else {
          sink.put(dn, vn);
        }
        ++i;
        ++k;
        have = false;
      } else if (dn < ds) {
        sink.put(dn, vn);
        ++k;
      } else {
        sink.put(ds, vs);
        ++i;
        have = false;
      }
    }
    return FILE_RC_OK;
  });
  if (rc >= 0) second = true;
  return rc;
}

int32_t BIN_CUTRANGE(int32_t unit, std::string_view name, int32_t unit2, std::string_view name2,
                     const DateParts& from, const DateParts& to, bool& cut) {
  cut = false;
  const std::string w1 = bin_clean_name(name), w2 = bin_clean_name(name2);
  if (w1.empty() || w2.empty()) return FILE_RC_BAD_ARGUMENT;
  const double inf = std::numeric_limits<double>::infinity();
  const double t0 = from.all_zero() ? -inf : from.value();
  const double t1 = to.all_zero() ? inf : to.value();
  // An invalid date would otherwise stand for an open end of the period.
  if (t0 == DATE_ERROR_VALUE || t1 == DATE_ERROR_VALUE) return FILE_RC_BAD_ARGUMENT;
  if (t0 > t1) return BIN_RC_NOT_ASCENDING;
  int32_t rc = check_free(unit, w1, unit2, w2);
  if (rc < 0) return rc;
  // The records outside the period, from the first file on `unit` into
  // `target` on unit2. The number kept, or a negative code.
  int32_t removed = 0;
  auto keep_outside = [&](const std::string& target) {
    int32_t rc2 = FILE_OPEN_CHECKED(unit, w1, 1);
    if (rc2 < 0) return rc2;
    const int32_t m = bin_count_open(unit, w1);
    if (m < 1) {
      FILE_CLOSE(unit);
      return FILE_RC_NO_DATA;
    }
    BinRecordCursor stored(unit, m);
    removed = 0;
    return rewrite(unit, unit2, target, [&](RecordSink& sink) {
      double d = 0.0;
      float v = 0.0f;
      for (int32_t i = 1; i <= m; ++i) {
        if (!stored.at(i, d, v)) return FILE_RC_READ_FAILED;
        if (d >= t0 - BIN_DATE_TOL && d <= t1 + BIN_DATE_TOL) {
          ++removed;
        } else {
          sink.put(d, v);
        }
      }
      return FILE_RC_OK;
    });
  };
  // The second file first: the stored series is rewritten only once its
  // remaining records have been written in full.
  const int32_t left = keep_outside(w2);
  if (left < 0 || removed == 0) return left;
  rc = keep_outside(w1);
  if (rc < 0) return rc;
  cut = true;
  return left;
}

int32_t BIN_DELETEDATES(int32_t unit, std::string_view name, int32_t n, std::span<const double> RDATUM) {
  const std::string w = bin_clean_name(name);
  if (w.empty()) return FILE_RC_BAD_ARGUMENT;
  if (unit_is_connected(unit) || unit_of_file(w)) return FILE_RC_ALREADY_OPEN;
  int32_t rc = FILE_OPEN_CHECKED(unit, w, 1);
  if (rc < 0) return rc;
  auto finish = [&](int32_t r) {
    close_if_open(unit);
    BIN_WORKFREE("M");
    return r;
  };
  const int32_t m = bin_count_open(unit, w);
  if (m < 1) return finish(FILE_RC_NO_DATA);
  n = static_cast<int32_t>(std::min<int64_t>(n, static_cast<int64_t>(RDATUM.size())));
  if (n < 1) return finish(m);

  std::vector<int32_t> pos(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) {
    const DateParts p = date_parts(RDATUM[static_cast<size_t>(k)]);
    const int32_t i = BIN_FINDREC(unit, true, p.year, p.month, p.day, p.hour, p.minute, p.second, w);
    if (i < 1) return finish(i);
    if (k > 0 && i <= pos[static_cast<size_t>(k) - 1]) return finish(BIN_RC_NOT_ASCENDING);
    pos[static_cast<size_t>(k)] = i;
  }

  // The positions ascend strictly within 1..m, so n <= m records go.
  const int32_t left = m - n;
  if (!BIN_WORKALLOC(left, "M")) return finish(FILE_RC_NO_MEMORY);
  BinWorkArrays& work = bin_series_state().work;
  BinRecordCursor stored(unit, m);
  size_t next = 0, kept = 0;
  double d = 0.0;
  float v = 0.0f;
  for (int32_t i = 1; i <= m; ++i) {
    if (next < pos.size() && pos[next] == i) {
      ++next;
      continue;
    }
    if (!stored.at(i, d, v)) return finish(FILE_RC_READ_FAILED);
    work.M_R8DATUMARR[kept] = d;
    work.M_R4WERTARR[kept] = v;
    ++kept;
  }
  FILE_CLOSE(unit);

  rc = bin_replace_begin(unit, w);
  if (rc < 0) return finish(rc);
  bool ok = true;
  for (size_t i = 0; i < kept; ++i) {
    if (!BIN_WRITEREC(unit, static_cast<int32_t>(i + 1), work.M_R8DATUMARR[i], work.M_R4WERTARR[i])) ok = false;
  }
  if (bin_replace_commit(unit, w, ok) < 0) return finish(FILE_RC_WRITE_FAILED);
  return finish(left);
}

}  // namespace qx
