#include "postproc/task_server/series_input.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "core/file_units.h"
#include "core/fixed_text.h"
#include "postproc/task_server/task_messages.h"
#include "timeseries/period_reader.h"

namespace qx {

namespace {

constexpr int64_t kBlock = 4096;

std::string bad_date(std::string_view file, int64_t record, std::string_view reason) {
  return "Ungueltiges Datum in Binaerdatei \"" + std::string(trim_right_blanks(file)) + "\", Datensatz " +
         std::to_string(record) + ": " + std::string(reason) + "!";
}

}  // namespace

int32_t task_check_dates(std::string_view file, const double* dates, int64_t count, int64_t first_record,
                         void (*error)(std::string_view text), bool ascending) {
  const DATE_VALUE kLow = DATE_JOIN(1, 1, 1, 0, 0, 0);
  const DATE_VALUE kHigh = DATE_JOIN(9999, 12, 31, 23, 59, 59);
  // The sound leading run is passed over in one plain sweep (a date that is
  // not finite fails the range comparison too); the first date that fails
  // is then examined for its reason.
  int64_t start = 0;
  if (count > 0 && dates[0] >= kLow && dates[0] <= kHigh) {
    start = 1;
    if (ascending) {
      while (start < count && dates[start] <= kHigh && dates[start] > dates[start - 1]) ++start;
    } else {
      while (start < count && dates[start] >= kLow && dates[start] <= kHigh) ++start;
    }
  }
  for (int64_t i = start; i < count; ++i) {
    const double d = dates[i];
    std::string_view reason;
    if (!std::isfinite(d)) {
      reason = "nicht endlich";
    } else if (d < kLow || d > kHigh) {
      reason = "ausserhalb der Jahre 1 bis 9999";
    } else if (ascending && i > 0 && !(d > dates[i - 1])) {
      reason = "nicht aufsteigend";
    } else {
      continue;
    }
    const int64_t record = first_record + i;
    (error != nullptr ? error : task_log_error)(bad_date(file, record, reason));
    return static_cast<int32_t>(std::max<int64_t>(record, 1));
  }
  return 0;
}

namespace {

// The check of data records first..last read from the file in blocks; with
// `has_before` the record before `first` is dated `before`, so that the
// order is checked across it. As TASK_CHECK_SERIES_DATES.
int32_t check_records(int32_t unit, std::string_view file, int64_t first, int64_t last, bool has_before,
                      double before, void (*error)(std::string_view text), bool ascending) {
  if (first < 1 || last < first) return 0;
  if (FILE_OPEN_BINARY(unit, trim_right_blanks(file), 1) != 1) return -1;
  std::vector<double> dates(static_cast<size_t>(std::min<int64_t>(kBlock, last - first + 1) + 1));
  std::vector<float> values(dates.size());
  int32_t result = 0;
  for (int64_t k = first; k <= last && result == 0;) {
    const int64_t want = std::min<int64_t>(kBlock, last - k + 1);
    // The block starts with the record before it, so the order is checked across blocks.
    const int64_t off = has_before ? 1 : 0;
    if (has_before) dates[0] = before;
    const int64_t got = bin_read_block(unit, k, want, dates.data() + off, values.data() + off);
    if (got < want) {
      result = -1;
      break;
    }
    const int32_t bad = task_check_dates(file, dates.data(), got + off, k - off, error, ascending);
    if (bad != 0) result = bad;
    before = dates[static_cast<size_t>(got + off - 1)];
    has_before = true;
    k += got;
  }
  FILE_CLOSE(unit);
  return result;
}

// The date check riding on the range read: each block the reader loads is
// checked from the first record not yet checked, with the same record
// numbers and texts as the check over the file. What the read leaves
// unchecked (it stopped early, or a block came short) is checked after it.
struct DateWatch {
  std::string_view file;
  void (*error)(std::string_view text) = nullptr;
  bool ascending = true;
  int64_t next = 0;  // the first record not yet checked
  double before = 0.0;  // the date of record next - 1 once one is checked
  bool has_before = false;
  bool lost = false;  // a block was not shown: the rest is checked after the read
  int32_t bad = 0;    // the record of the first unsound date, after its ERROR entry
  std::vector<double> dates;  // the block's dates, after the one before it

  static bool see(void* context, int64_t first, int64_t count, const char* records) {
    DateWatch& w = *static_cast<DateWatch*>(context);
    if (w.lost) return true;
    if (first > w.next) {
      w.lost = true;
      return true;
    }
    const int64_t from = w.next - first;  // the block's first record not yet checked
    if (from >= count) return true;
    // The records' dates are swept where they lie; only a block with an
    // unsound date is gathered for the check that names it.
    static const DATE_VALUE kLow = DATE_JOIN(1, 1, 1, 0, 0, 0);
    static const DATE_VALUE kHigh = DATE_JOIN(9999, 12, 31, 23, 59, 59);
    const char* rec = records + from * BIN_RECL;
    const int64_t k = count - from;
    double before = w.before;
    int64_t i = 0;
    if (!w.has_before && k > 0) {
      std::memcpy(&before, rec, sizeof(double));
      if (before >= kLow && before <= kHigh) i = 1;
    }
    if (i > 0 || w.has_before) {
      if (w.ascending) {
        // Runs of records are tested together, the run with a fault then
        // record by record.
        constexpr int64_t kRun = 16;
        for (; i + kRun <= k; i += kRun) {
          uint32_t bad = 0;
          double prev = before;
          for (int64_t j = 0; j < kRun; ++j) {
            double d;
            std::memcpy(&d, rec + (i + j) * BIN_RECL, sizeof(double));
            const bool good = (d <= kHigh) & (d > prev);
            bad |= good ? 0u : 1u;
            prev = d;
          }
          if (bad != 0) break;
          before = prev;
        }
        for (; i < k; ++i) {
          double d;
          std::memcpy(&d, rec + i * BIN_RECL, sizeof(double));
          if (!(d <= kHigh && d > before)) break;
          before = d;
        }
      } else {
        for (; i < k; ++i) {
          double d;
          std::memcpy(&d, rec + i * BIN_RECL, sizeof(double));
          if (!(d >= kLow && d <= kHigh)) break;
          before = d;
        }
      }
    }
    if (i < k) {
      const int64_t off = w.has_before ? 1 : 0;
      w.dates.resize(static_cast<size_t>(k + off));
      if (w.has_before) w.dates[0] = w.before;
      for (int64_t j = 0; j < k; ++j) {
        std::memcpy(&w.dates[static_cast<size_t>(j + off)], rec + j * BIN_RECL, sizeof(double));
      }
      const int32_t bad = task_check_dates(w.file, w.dates.data(), static_cast<int64_t>(w.dates.size()),
                                           w.next - off, w.error, w.ascending);
      if (bad != 0) {
        w.bad = bad;
        return false;
      }
      before = w.dates.back();
    }
    w.before = before;
    w.has_before = true;
    w.next = first + count;
    return true;
  }
};

}  // namespace

int32_t TASK_CHECK_SERIES_DATES(int32_t unit, std::string_view file, int32_t first, int32_t last,
                                void (*error)(std::string_view text), bool ascending) {
  return check_records(unit, file, first, last, false, 0.0, error, ascending);
}

bool TASK_SERIES_DATES_SOUND(int32_t unit, std::string_view file, void (*error)(std::string_view text),
                             bool ascending) {
  int32_t first = 0;
  int32_t last = 0;
  if (BIN_OPEN(unit, file, DateParts{}, DateParts{}, first, last) <= 0) return true;
  return TASK_CHECK_SERIES_DATES(unit, file, first, last, error, ascending) <= 0;
}

namespace {

// The step mode: the period read into equidistant steps.
template <typename Dates, typename Values>
int32_t read_steps(int32_t unit, std::string_view file, const SeriesReadOptions& options,
                   const SeriesReadTexts& texts, Dates& dates, Values& values) {
  const auto no_memory = [&]() {
    FILE_CLOSE(unit);
    dates.clear();
    values.clear();
    if (texts.no_memory_text.empty()) {
      texts.error(texts.named(texts.no_memory, file));
    } else {
      texts.error(texts.no_memory_text);
    }
    return -1;
  };
  if (options.capacity > BIN_MAX_RECORDS) return no_memory();
  const int32_t capacity = static_cast<int32_t>(options.capacity);
  const size_t room = capacity > 0 ? static_cast<size_t>(capacity) : 0;
  try {
    dates.assign(room, 0.0);
    values.assign(room, 0.0f);
  } catch (const std::bad_alloc&) {
    return no_memory();
  }
  const DateParts& a = options.from;
  const DateParts& z = options.to;
  const int32_t got =
      options.step_gaps_by_mode
          ? BIN_READPERIOD2(unit, a.year, a.month, a.day, a.hour, a.minute, z.year, z.month, z.day, z.hour, z.minute,
                            file, options.step_unit, options.step_count, options.gap_mode, options.interpretation,
                            false, capacity, dates, values, options.replacement)
          : BIN_READPERIOD(unit, a.year, a.month, a.day, a.hour, a.minute, z.year, z.month, z.day, z.hour,
                           z.minute, file, options.step_unit, options.step_count, options.interpretation, false,
                           capacity, dates, values);
  FILE_CLOSE(unit);
  if (got < 0) {
    texts.error(texts.named(texts.no_steps, file));
    return -1;
  }
  if (got == 0 && options.empty_is_error) {
    texts.error(texts.named(texts.no_values, file));
    return -1;
  }
  if (got > capacity) {
    texts.error(texts.overflow);
    return -1;
  }
  return got;
}

template <typename Dates, typename Values>
int32_t read_series(int32_t unit, std::string_view file, const SeriesReadOptions& options,
                    const SeriesReadTexts& texts, Dates& dates, Values& values) {
  const auto fail = [&](std::string_view head) {
    FILE_CLOSE(unit);
    texts.error(texts.named(head, file));
    return -1;
  };
  dates.clear();
  values.clear();
  if (options.step_count > 0) return read_steps(unit, file, options, texts, dates, values);
  int32_t first = 0;
  int32_t last = 0;
  const int32_t n = BIN_OPEN(unit, file, options.from, options.to, first, last);
  if (n < 0) return fail(texts.read_failed);
  if (n == 0) {
    if (!options.empty_is_error) {
      FILE_CLOSE(unit);
      return 0;
    }
    return fail(texts.no_values);
  }
  // The arrays keep their room from one input to the next when it holds this
  // series (a job reads series of one length again and again); a room too
  // small is released before the larger one is taken.
  if (dates.capacity() < static_cast<size_t>(n)) Dates().swap(dates);
  if (values.capacity() < static_cast<size_t>(n)) Values().swap(values);
  try {
    dates.resize(static_cast<size_t>(n));
    values.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    if (texts.no_memory_text.empty()) return fail(texts.no_memory);
    FILE_CLOSE(unit);
    texts.error(texts.no_memory_text);
    return -1;
  }
  // The dates are checked on the records as the read loads them, so that
  // the file is read once; the gap handling and the interpretation change
  // only what is stored, never what is checked.
  DateWatch watch;
  watch.file = file;
  watch.error = texts.date_error != nullptr ? texts.date_error : texts.error;
  watch.ascending = options.ascending;
  watch.next = first;
  const BinBlockWatch see{.see = options.dates_checked ? nullptr : DateWatch::see, .context = &watch};
  int32_t gaps = 0;
  const int32_t got =
      options.dates_checked
          ? BIN_READRANGE(unit, file, first, last, options.interpretation, options.gap_mode, options.error_value,
                          options.replacement, gaps, n, dates, values, options.month)
          : BIN_READRANGE_WATCHED(unit, file, first, last, options.interpretation, options.gap_mode,
                                  options.error_value, options.replacement, gaps, n, dates, values, options.month,
                                  see);
  FILE_CLOSE(unit);
  // The places the read did not fill hold 0.
  const size_t filled = static_cast<size_t>(std::clamp(got, 0, n));
  std::fill(dates.begin() + static_cast<std::ptrdiff_t>(filled), dates.end(), 0.0);
  std::fill(values.begin() + static_cast<std::ptrdiff_t>(filled), values.end(), 0.0f);
  if (!options.dates_checked && watch.bad == 0 && watch.next <= last) {
    // The records the read did not show, checked as the check before a read would have.
    const int32_t bad = check_records(unit, file, watch.next, last, watch.has_before, watch.before, watch.error,
                                      options.ascending);
    if (bad < 0) return fail(texts.read_failed);
    watch.bad = bad;
  }
  if (watch.bad > 0) return -1;
  if (got > n) {
    texts.error(texts.overflow);
    return -1;
  }
  // A failed range read is a failed read, not a count.
  if (got < 0) return fail(texts.read_failed);
  return got;
}

}  // namespace

int32_t TASK_READ_SERIES(int32_t unit, std::string_view file, const SeriesReadOptions& options,
                         const SeriesReadTexts& texts, std::vector<double>& dates, std::vector<float>& values) {
  return read_series(unit, file, options, texts, dates, values);
}

int32_t TASK_READ_SERIES(int32_t unit, std::string_view file, const SeriesReadOptions& options,
                         const SeriesReadTexts& texts, WorkVector<double>& dates, WorkVector<float>& values) {
  return read_series(unit, file, options, texts, dates, values);
}

}  // namespace qx
