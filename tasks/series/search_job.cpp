#include "tasks/series/search_job.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/platform/memory.h"
#include "core/text_util.h"
#include "postproc/task_server/series_input.h"
#include "postproc/task_server/task_variables.h"
#include "stats/stat_keywords.h"
#include "tasks/series/filter_attributes.h"
#include "tasks/series/series_module.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_text.h"
#include "timeseries/date_value.h"

namespace qx {

namespace {

// The container of the job type, with its texts.
const JobContainerTexts kSearchJobsTexts = {
    "TASK-SEARCH",
    "TASK-SEARCH {Container} konnte nicht allokiert werden {Ini}!",
    "alle TASK-SEARCH Types bereits besetzt {Create}!",
    "",
    "TASK-SEARCH {ID} konnte nicht allokiert werden {Ini}!",
    "TASK-SEARCH {objptr} konnte nicht allokiert werden {Create}!"};
JobContainer<SearchJob> g_search_jobs{kSearchJobsTexts};

}  // namespace

JobContainer<SearchJob>& search_jobs() { return g_search_jobs; }

namespace {

constexpr float kSearchMissing = -9999.999f;
constexpr float kSearchHuge = 3.4028235E+38f;

std::string_view search_trimmed(std::string_view v) {
  v = trim_right_blanks(v);
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  return v;
}

std::string search_head(const SearchJob& j) { return std::string(trim_right_blanks(j.section.view())) + ":"; }

std::string search_german(DATE_VALUE d) {
  char german[16];
  date_german_text16(d, german);
  return std::string(german, 16);
}

// The German texts of the report's dates: a window's end is mostly the next
// window's start, so the last two texts are kept; the others mostly fall on
// a day just written, whose part of the text is kept as well.
class SearchGermanDates {
 public:
  void write(char* out, DATE_VALUE d) {
    for (const Entry& e : kept_) {
      if (e.set && e.date == d) {
        std::memcpy(out, &e.low, 8);
        std::memcpy(out + 8, &e.high, 8);
        return;
      }
    }
    Entry& e = kept_[next_];
    next_ = 1 - next_;
    e.set = true;
    e.date = d;
    texts_.text16(d, out);
    // Kept word by word, as the text was stored: one wider load of the two
    // stores just made would wait for them to reach the cache.
    std::memcpy(&e.low, out, 8);
    std::memcpy(&e.high, out + 8, 8);
  }

 private:
  // The two words of a text lie apart, so that no copy joins them.
  struct Entry {
    uint64_t low = 0;
    DATE_VALUE date = 0.0;
    uint64_t high = 0;
    bool set = false;
  };
  Entry kept_[2];
  int next_ = 0;
  GermanDateTexts texts_;
};

// The text right-aligned in w columns.
void put_right(std::string& out, std::string_view text, size_t w) {
  if (text.size() < w) out.append(w - text.size(), ' ');
  out += text;
}

// The end of a window of `hours` hours from its start: DATE_ADD by hours,
// without the weekday that DATE_ADD also forms.
DATE_VALUE search_window_end(DATE_VALUE start, int32_t hours) { return start + static_cast<double>(hours); }

// A tolerance of 1e-6 is below the spacing of single-precision numbers near
// the missing value: only the missing value itself matches.
bool search_missing(float v) { return std::fabs(v - kSearchMissing) <= 1e-6f; }

// A text attribute with its default and the WARNING of a key left out.
constexpr JobAttribute<SearchJob> search_text_row(std::string_view key, TextOut (*text)(SearchJob&),
                                                  int32_t SearchJob::*variable, AttrText not_found,
                                                  std::string_view absent) {
  return filter_row<SearchJob>({.key = key,
                                .kind = AttrKind::STRING,
                                .target = {.text = text, .variable = variable},
                                .not_found = not_found,
                                .absent_value = absent});
}

// The head "<s>:Attribut {<k>}" of two of its WARNINGs.
std::string search_head_braced(std::string_view s, std::string_view k, std::string_view) {
  return std::string(trim_right_blanks(s)) + ":Attribut {" + std::string(k) + "}";
}

constexpr JobAttribute<SearchJob> kSearchRows[] = {
    documented(filter_series_row<SearchJob>("Input", [](SearchJob& j) { return TextOut(j.input); },
                                            &SearchJob::input_var, false, "\" nicht gesetzt! {TZSEARCH_PROCESS}"),
               "The task variable (`%n`) that names the target series, the binary series searched in the "
               "windows at each input element; a literal file name is refused.",
               {}, {}, "FILE"),
    documented(filter_series_row<SearchJob>("Output", [](SearchJob& j) { return TextOut(j.output); },
                                            &SearchJob::output_var, true),
               "The task variable that names the result series written; when its value is empty, the result "
               "goes to the work file `%<n>taskzreOut.tmp$`, which the variable then holds. The report is "
               "written beside it.",
               {}, {}, "FILE"),
    documented(search_text_row("Key", [](SearchJob& j) { return TextOut(j.Key); }, &SearchJob::key_var,
                               filter_tail(" ist nicht angegeben."), ""),
               "A name written into the report's `Identifikation` line; it changes no value."),
    documented(search_text_row("DateSource", [](SearchJob& j) { return TextOut(j.DateSource); },
                               &SearchJob::datesource_var,
                               filter_tail(" ist nicht angegeben und wird nicht verwendet!"), ""),
               "The binary series whose records define the windows (see `DateMode`), read whole. Empty or left "
               "out: no window is searched, the report has no data lines and the job fails at the write of its "
               "empty result.",
               {}, {}, "FILE"),
    documented(search_text_row("ReturnMode", [](SearchJob& j) { return TextOut(j.ReturnMode); },
                               &SearchJob::returnmode_var,
                               filter_tail(" ist nicht angegeben und wird zu \"MEAN\" gesetzt!"), "MEAN"),
               "The value each window gives from the valid values of the target series dated within it, with "
               "the date it is written at; any other word (also in lower case) warns and is taken as `MEAN`.",
               {},
               "MAX: the largest value, at the first record that holds it (-3.4028235E+38 when the window holds "
               "no valid value)\n"
               "MIN: the smallest value, at the first record that holds it (+3.4028235E+38 when none)\n"
               "MEAN: the mean, at the first valid record (0 when none)\n"
               "SUM: the sum, at the last valid record (0 when none)\n"
               "FIRST: the first valid value, at its date (0 when none)\n"
               "LAST: the last valid value, at its date (0 when none)"),
    documented(search_text_row("DateMode", [](SearchJob& j) { return TextOut(j.DateMode); },
                               &SearchJob::datemode_var,
                               AttrText(search_head_braced, " ist nicht angegeben und wird zu {STARTTIME} gesetzt!"),
                               "STARTTIME"),
               "How the date source makes the windows; any other word warns and is taken as `STARTTIME`.", {},
               "STARTTIME: every record of the date source starts a window of `DeltaTime_h` hours\n"
               "STARTEND: a window runs from a record where the date source's value changes sign in the "
               "direction of `ValueMode` to the next record"),
    documented(search_text_row("ValueMode", [](SearchJob& j) { return TextOut(j.ValueMode); },
                               &SearchJob::valuemode_var,
                               AttrText(search_head_braced, " ist nicht angegeben und wird zu {>} gesetzt!"), ">"),
               "With `DateMode=STARTEND` only: which sign change of the date source starts a window (a missing "
               "value counts as negative). Any other text logs an ERROR and finds no window.",
               {},
               ">, >=, <>: a record at or above 0 followed by one below 0\n"
               "<, <=: a record below 0 followed by one at or above 0"),
    documented(filter_row<SearchJob>({.key = "DeltaTime_h",
                                      .kind = AttrKind::INT,
                                      .target = {.int4 = &SearchJob::DeltaTime_h,
                                                 .variable = &SearchJob::deltatime_var},
                                      .not_found = filter_tail(" ist nicht angegeben. Wird auf 1 gesetzt!"),
                                      .absent_value = "1"}),
               "With `DateMode=STARTTIME`: the length of each window, from the date-source record's date to that "
               "date plus this many hours (both ends included); 0 takes only a record dated exactly at the start, "
               "a negative length finds no value.",
               "h"),
};
static_assert(job_attributes_valid<SearchJob>(kSearchRows));

}  // namespace

namespace {

constexpr JobDocEntry kSearchOutputs[] = {
    {"Output",
     "a [binary series](input-files/series-definitions.md#layout-of-a-binary-series) of one value per window at "
     "the date `ReturnMode` gives, in the unit of the target series. With `STARTTIME` every date-source record "
     "has its entry (a window that was not evaluated: the window start and -9999.999); with `STARTEND` only the "
     "windows found."},
    {"<Output>_Report.txt",
     "beside the output file, named after it without its extension (for the work file "
     "`%<n>taskzreOut_Report.txt` in the working folder): the lines `[TASK-SERVER]`, `Version=2.1.0`, "
     "`REPORT= Filtern von Zeitreihenwerten nach gegebenen Kriterien`, two empty lines, the settings "
     "(`Identifikation` the `Key`, `Zeireihe(Ziel)` the target series, `Zeitfenster [h]` `DeltaTime_h` or "
     "`variabel`, `Ausgabe Wert(Ziel)` the `ReturnMode`, `Zeitreihe(Quelle)` the date source), an empty line, "
     "the column heads and one line per window, fields separated by `;`: window start and end "
     "(`DD.MM.YYYY HH:MM`), the date source's value at the start, the result's date and value (3 decimals, "
     "16 columns; a value that does not fit, such as the +-3.4028235E+38 of an empty `MAX` or `MIN` window, "
     "shows asterisks) and `FehlerNr.`: 0 for a window evaluated, -103 for a start before the target series' "
     "first record, -104 after its last."},
};

constexpr JobKit<SearchJob> kSearchKit = {
    .jobs = search_jobs,
    .terminate = TZRE_TERMINATE,
    .release = []() { series_state().search = SearchWork{}; },
    .number = &SearchJob::object_number,
    .id = &SearchJob::id,
    .preamble = kFilterPreamble,
    .read_mark = "{TZSEARCH_READ}",
    .section = &SearchJob::section,
    .attributes = kSearchRows,
    .process = [](int32_t id, const JobCall&) { return TZSEARCH_PROCESS(id); },
    .doc = {.summary = "Evaluates the binary series of each input element (the target series) in time windows "
                       "that a second series, the date source, defines: each window gives one value of the target "
                       "series (maximum, minimum, mean, sum, first or last valid value) with its date. It writes "
                       "the values as a new binary series, one per window, and a report that lists every window. "
                       "Missing values (-9999.999) are passed over; a window whose start lies outside the target "
                       "series warns and is not evaluated.",
            .outputs = kSearchOutputs},
};
using SearchLife = JobLife<SearchJob, kSearchKit>;

}  // namespace

JobTypeOps TZSEARCH_OPS() { return SearchLife::ops(); }
bool TZSEARCH_INI(int32_t n) { return SearchLife::INI(n); }
int32_t TZSEARCH_CREATE() { return SearchLife::CREATE(); }
SearchJob* TZSEARCH_FIND(int32_t id) { return SearchLife::FIND(id); }
SearchJob* TZSEARCH_GETPTR(int32_t slot) { return SearchLife::FIND(slot); }
void TZSEARCH_FREE() {
  search_jobs().FREE();
  series_state().search = SearchWork{};
}
void TZSEARCH_SETSECTION(int32_t id, std::string_view text) {
  if (SearchJob* job = TZSEARCH_FIND(id)) job->section = Text512(trim_right_blanks(text));
}

bool TZSEARCH_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  return SearchLife::READ(id, section, unit, file);
}

namespace {

enum class SearchKind : uint8_t { max, min, mean, sum, first, last };

// What a window has taken so far: the values counted, their sum, the first
// or last value, the extreme, and the date of the value the result names.
struct SearchWindow {
  int32_t count = 0;
  float sum = 0.0f;
  float x = 0.0f;
  float extreme = 0.0f;
  DATE_VALUE found = 0.0;

  template <SearchKind K>
  void add(DATE_VALUE dk, float val) {
    ++count;
    if constexpr (K == SearchKind::max) {
      if (val > extreme) {
        extreme = val;
        found = dk;
      }
    } else if constexpr (K == SearchKind::min) {
      if (val < extreme) {
        extreme = val;
        found = dk;
      }
    } else if constexpr (K == SearchKind::mean) {
      sum += val;
      if (count == 1) found = dk;
    } else if constexpr (K == SearchKind::sum) {
      sum += val;
      found = dk;
    } else if constexpr (K == SearchKind::first) {
      if (count == 1) {
        x = val;
        found = dk;
      }
    } else {
      x = val;
      found = dk;
    }
  }
};

// The window over m records in memory from its first one on: the values
// dated from start to end that are not missing; the first record after the
// end, or the end of the records, ends it.
template <SearchKind K>
[[gnu::noinline]] void search_scan(const double* d, const float* v, int64_t m, DATE_VALUE start, DATE_VALUE end,
                                   SearchWindow& a) {
  if constexpr (K == SearchKind::max || K == SearchKind::min) {
    // The extreme and its record as selections rather than jumps: where a
    // window has its extreme follows no pattern that a jump could foresee.
    // The first record of the extreme is the one named, as add() takes it.
    float extreme = a.extreme;
    int32_t count = a.count;
    int64_t at = -1;
    for (int64_t k = 0; k < m; ++k) {
      const DATE_VALUE dk = d[k];
      if (dk > end) break;
      const float val = v[k];
      if (search_missing(val) || dk < start) continue;
      ++count;
      const bool better = K == SearchKind::max ? val > extreme : val < extreme;
      extreme = better ? val : extreme;
      at = better ? k : at;
    }
    a.count = count;
    a.extreme = extreme;
    if (at >= 0) a.found = d[at];
  } else {
    SearchWindow w = a;
    for (int64_t k = 0; k < m; ++k) {
      const DATE_VALUE dk = d[k];
      if (dk > end) break;
      const float val = v[k];
      if (!search_missing(val) && dk >= start) w.add<K>(dk, val);
    }
    a = w;
  }
}

// A run of the target's records in memory: records first .. first + count - 1,
// read in one call each time the windows leave it; or the whole file, read
// once, when there is room for it.
class SearchBlock {
 public:
  static constexpr int64_t kRoom = 4096;
  SearchBlock(int32_t unit, SearchWork& w) : unit_(unit), w_(w) {}
  // Room for `room` records; false when there is none.
  bool reserve(int64_t room) {
    try {
      w_.block_dates = std::make_unique_for_overwrite<double[]>(static_cast<size_t>(room));
      w_.block_values = std::make_unique_for_overwrite<float[]>(static_cast<size_t>(room));
      // A whole file's records are faulted in a few large pages rather than
      // page by page as the read fills them.
      memory_advise_large_pages(w_.block_dates.get(), static_cast<size_t>(room) * sizeof(double));
      memory_advise_large_pages(w_.block_values.get(), static_cast<size_t>(room) * sizeof(float));
    } catch (const std::bad_alloc&) {
      w_.block_dates.reset();
      w_.block_values.reset();
      return false;
    }
    room_ = room;
    first_ = 0;
    count_ = 0;
    hint_ = 0;
    return true;
  }
  // Records from k on; false when the file cannot be read there.
  bool load(int64_t k) {
    first_ = k;
    hint_ = 0;
    count_ = std::max<int64_t>(bin_read_block(unit_, k, room_, w_.block_dates.get(), w_.block_values.get()), 0);
    return count_ > 0;
  }
  bool holds(int64_t k) const { return k >= first_ && k < first_ + count_; }
  int64_t count() const { return count_; }
  const double* dates() const { return w_.block_dates.get(); }
  const float* values() const { return w_.block_values.get(); }
  double date(int64_t k) const { return w_.block_dates[static_cast<size_t>(k - first_)]; }
  float value(int64_t k) const { return w_.block_values[static_cast<size_t>(k - first_)]; }
  // The record that the file search gives for t, when the block shows it:
  // the last of its records dated at or before t, with a later one in the
  // block at least the date tolerance after t (so t lies neither before the
  // file's first record nor at or after its last). 0 when the block cannot
  // tell.
  int32_t find(double t) const {
    const double* d = dates();
    if (count_ < 2 || !(d[0] <= t)) return 0;
    // The windows mostly follow each other: the search starts from the last
    // record found and widens its step until it has passed t (the dates
    // ascend, so the first date after t is the same as from the start).
    int64_t lo = hint_ < count_ && d[hint_] <= t ? hint_ : 0;
    int64_t hi = count_;
    for (int64_t step = 1; lo + step < count_; step *= 2) {
      if (d[lo + step] > t) {
        hi = lo + step;
        break;
      }
      lo += step;
    }
    const double* end = d + count_;
    const double* after = std::upper_bound(d + lo, d + hi, t);
    hint_ = after - d - 1;
    if (after == end || *after - t < BIN_DATE_TOL) return 0;
    return static_cast<int32_t>(first_ + (after - d) - 1);
  }

 private:
  int32_t unit_;
  SearchWork& w_;
  int64_t room_ = 0;
  int64_t first_ = 0;
  int64_t count_ = 0;
  mutable int64_t hint_ = 0;
};

int32_t search_findrec(SearchJob& job, int32_t& p, const SearchBlock* block, bool starttime) {
  SeriesModuleState& s = series_state();
  const int32_t n = job.date_count;
  const std::vector<double>& d = s.search.dates;
  const std::vector<float>& v = s.search.values;
  auto find = [&](int32_t pos) {
    const double t = d[static_cast<size_t>(pos - 1)];
    if (block != nullptr)
      if (const int32_t k = block->find(t); k > 0) return k;
    int32_t y = 0, mo = 0, da = 0, ho = 0, mi = 0, se = 0;
    DATE_SPLIT(t, y, mo, da, ho, mi, &se);
    return BIN_FINDREC(s.read_unit, true, y, mo, da, ho, mi, se, trim_right_blanks(job.input.view()));
  };
  if (starttime) return find(p);
  if (p >= n) return 0;
  const int16_t c = job.valuemode_code;
  for (int32_t j = p; j <= n - 1; ++j) {
    const float a = v[static_cast<size_t>(j - 1)];
    const float b = v[static_cast<size_t>(j)];
    const bool a_pos = a >= 0.0f && !search_missing(a);
    const bool b_pos = b >= 0.0f && !search_missing(b);
    bool start = false;
    if (c >= 3 && c <= 5) start = a_pos && !b_pos;
    else if (c == 1 || c == 2) start = !a_pos && b_pos;
    if (start) {
      p = j;
      return find(j);
    }
  }
  return 0;
}

}  // namespace

int32_t TZSEARCH_PROCESS_FINDREC(SearchJob& job, int32_t& p) {
  return search_findrec(job, p, nullptr, search_trimmed(job.DateMode.view()) == "STARTTIME");
}

bool TZSEARCH_PROCESS_CALC(SearchJob& job) {
  SeriesModuleState& s = series_state();
  if (search_trimmed(job.DateSource.view()).empty()) return true;
  const std::string file(trim_right_blanks(job.input.view()));
  // The target's dates are checked before the search computes with them:
  // the whole file read once and checked in memory, or, where it cannot be
  // held, checked in a pass of its own and then read a block at a time.
  SearchBlock block(s.read_unit, s.search);
  int32_t first = 0;
  int32_t last = 0;
  int32_t records = -1;
  bool whole = false;
  if (BIN_OPEN(s.read_unit, file, DateParts{}, DateParts{}, first, last) > 0) {
    if (FILE_OPEN_BINARY(s.read_unit, file, 1) >= 1) {
      records = bin_count_open(s.read_unit, file);
      whole = records >= 1 && first >= 1 && last <= records && block.reserve(records) && block.load(1) &&
              block.count() == records;
    }
    if (whole) {
      if (task_check_dates(file, block.dates() + (first - 1), last - first + 1, first, series_error) != 0) {
        FILE_CLOSE(s.read_unit);
        return false;
      }
    } else if (TASK_CHECK_SERIES_DATES(s.read_unit, file, first, last, series_error) > 0) {
      return false;
    }
  }
  if (!whole) {
    if (FILE_OPEN_BINARY(s.read_unit, file, 1) < 1) {
      series_error("F\xFCr das Attribut \"Input\" kann die Datei \"" + file + "\" nicht ge\xF6" "ffnet werden!");
      return false;
    }
    records = bin_count_open(s.read_unit, file);
    if (!block.reserve(SearchBlock::kRoom)) throw std::bad_alloc();
  }
  const bool starttime = search_trimmed(job.DateMode.view()) == "STARTTIME";
  const std::string_view mode = search_trimmed(job.ReturnMode.view());
  // Any other word takes the last value, as "LAST" (PROCESS has made it "MEAN").
  const SearchKind kind = mode == "MAX"     ? SearchKind::max
                          : mode == "MIN"   ? SearchKind::min
                          : mode == "MEAN"  ? SearchKind::mean
                          : mode == "SUM"   ? SearchKind::sum
                          : mode == "FIRST" ? SearchKind::first
                                            : SearchKind::last;
  const int32_t n = job.date_count;
  const int32_t w = starttime ? 1 : 2;
  int32_t p = 0;
  while (n >= w && p <= n - w) {
    ++p;
    const int32_t r = search_findrec(job, p, &block, starttime);
    const size_t i = static_cast<size_t>(p - 1);
    const DATE_VALUE start = s.search.dates[i];
    if (r < 1) {
      series_warning("Das Datum \"" + search_german(start) + "\" konnte in Datei \"" + file +
                     "\" nicht gefunden werden!");
      s.M_R8ARR[i] = start;
      s.M_I4ARR[i] = r < 0 ? r : 1;
      s.M_R4ARR[i] = kSearchMissing;
    } else {
      const DATE_VALUE end = starttime ? search_window_end(start, job.DeltaTime_h) : s.search.dates[i + 1];
      SearchWindow a;
      a.extreme = kind == SearchKind::max ? -kSearchHuge : kind == SearchKind::min ? kSearchHuge : 0.0f;
      a.found = start;
      if (whole) {
        // The records r .. records in memory, the kind's loop of its own.
        const double* d = block.dates() + (r - 1);
        const float* v = block.values() + (r - 1);
        const int64_t m = records - r + 1;
        switch (kind) {
          case SearchKind::max: search_scan<SearchKind::max>(d, v, m, start, end, a); break;
          case SearchKind::min: search_scan<SearchKind::min>(d, v, m, start, end, a); break;
          case SearchKind::mean: search_scan<SearchKind::mean>(d, v, m, start, end, a); break;
          case SearchKind::sum: search_scan<SearchKind::sum>(d, v, m, start, end, a); break;
          case SearchKind::first: search_scan<SearchKind::first>(d, v, m, start, end, a); break;
          case SearchKind::last: search_scan<SearchKind::last>(d, v, m, start, end, a); break;
        }
      } else {
        for (int64_t k = r;; ++k) {
          // The end of the file ends the window like a record after its end.
          if (records >= 0 && k > records) break;
          if (!block.holds(k) && !block.load(k)) {
            series_error("Lesefehler in Datei {" + file + "} bei Auswertung von Datum" + search_german(start));
            FILE_CLOSE(s.read_unit);
            return false;
          }
          const DATE_VALUE dk = block.date(k);
          if (dk > end) break;
          const float val = block.value(k);
          if (!search_missing(val) && dk >= start) {
            switch (kind) {
              case SearchKind::max: a.add<SearchKind::max>(dk, val); break;
              case SearchKind::min: a.add<SearchKind::min>(dk, val); break;
              case SearchKind::mean: a.add<SearchKind::mean>(dk, val); break;
              case SearchKind::sum: a.add<SearchKind::sum>(dk, val); break;
              case SearchKind::first: a.add<SearchKind::first>(dk, val); break;
              case SearchKind::last: a.add<SearchKind::last>(dk, val); break;
            }
          }
        }
      }
      const int32_t count = a.count;
      const DATE_VALUE found = a.found;
      // A window without a valid value has no result in any return mode: the
      // missing value, not a 0 that would read as a measured one.
      float result = kSearchMissing;
      if (count > 0) {
        if (kind == SearchKind::max || kind == SearchKind::min) result = a.extreme;
        else if (kind == SearchKind::mean) result = a.sum / static_cast<float>(count);
        else if (kind == SearchKind::sum) result = a.sum;
        else result = a.x;
      }
      s.M_R8ARR[i] = found;
      s.M_R4ARR[i] = result;
      s.M_I4ARR[i] = 0;
    }
    s.value_count = p;
  }
  FILE_CLOSE(s.read_unit);
  return true;
}

bool TZSEARCH_PROCESS_WRITE(SearchJob& job) {
  SeriesModuleState& s = series_state();
  const std::string report(trim_right_blanks(job.report.view()));
  std::FILE* f = std::fopen(report.c_str(), "wb");
  if (f == nullptr) {
    series_error("Fehler beim \xD6" "ffnen der Datei \"" + report + "\"!");
    FILE_CLOSE(s.write_unit);
    return false;
  }
  const bool starttime = search_trimmed(job.DateMode.view()) == "STARTTIME";
  std::string out = "[TASK-SERVER]\nVersion=2.1.0  \nREPORT= Filtern von Zeitreihenwerten nach gegebenen Kriterien\n\n\n";
  out += "Identifikation     =" + std::string(trim_right_blanks(job.Key.view())) + "\n";
  out += "Zeireihe(Ziel)     =" + std::string(trim_right_blanks(job.input.view())) + "\n";
  out += "Zeitfenster [h]    =";
  if (starttime) put_I(out, job.DeltaTime_h, 7);
  else out += "variabel";
  out += "\n";
  out += "Ausgabe Wert(Ziel) =" + std::string(trim_right_blanks(job.ReturnMode.view())) + "\n";
  const std::string source(trim_right_blanks(job.DateSource.view()));
  if (!search_trimmed(source).empty()) out += "Zeitreihe(Quelle)  =" + source + "\n";
  out += "\n ";
  put_right(out, "von(Quelle)", 16);
  out += ";";
  put_right(out, "bis(Quelle)", 16);
  out += ";";
  put_right(out, "Wert(Quelle)", 16);
  out += ";";
  put_right(out, "Datum(Ziel)", 16);
  out += ";";
  put_right(out, "Wert(Ziel)", 16);
  out += ";";
  put_right(out, "FehlerNr.", 10);
  out += "\n";
  const int32_t n = job.date_count;
  const int32_t last = starttime ? n : n - 1;
  // Each line is laid out in place, field by field, in a block of lines
  // that goes to the file when it is full, so that the report is never
  // held whole: " date;date;F16.3;date;F16.3;I10" and its line feed.
  constexpr size_t kLine = 97;
  constexpr size_t kLines = 676;
  bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  out.assign(kLine * kLines, ' ');
  size_t used = 0;
  SearchGermanDates german;
  for (int32_t p = 1; p <= last; ++p) {
    const size_t i = static_cast<size_t>(p - 1);
    if (!starttime && s.M_I4ARR[i] != 0) continue;
    if (used == kLines) {
      written = written && std::fwrite(out.data(), 1, kLine * used, f) == kLine * used;
      used = 0;
    }
    const DATE_VALUE start = s.search.dates[i];
    const DATE_VALUE end = starttime ? search_window_end(start, job.DeltaTime_h) : s.search.dates[i + 1];
    char* line = out.data() + kLine * used++;
    line[0] = ' ';
    german.write(line + 1, start);
    line[17] = ';';
    german.write(line + 18, end);
    line[34] = ';';
    put_F_at(line + 35, s.search.values[i], 16, 3);
    line[51] = ';';
    german.write(line + 52, s.M_R8ARR[i]);
    line[68] = ';';
    put_F_at(line + 69, s.M_R4ARR[i], 16, 3);
    line[85] = ';';
    put_I_at(line + 86, s.M_I4ARR[i], 10);
    line[96] = '\n';
  }
  out.resize(kLine * used);
  written = written && std::fwrite(out.data(), 1, out.size(), f) == out.size();
  std::fclose(f);
  if (!written) {
    series_error("Fehler beim Schreiben des Reports in Datei \"" + report + "{TZSEARCH_PROCESS_WRITE}!");
    FILE_CLOSE(s.write_unit);
    return false;
  }
  int32_t count = s.value_count;
  if (!starttime) {
    int32_t m = 0;
    for (int32_t i = 0; i < s.value_count; ++i) {
      if (s.M_I4ARR[static_cast<size_t>(i)] != 0) continue;
      s.M_R8ARR[static_cast<size_t>(m)] = s.M_R8ARR[static_cast<size_t>(i)];
      s.M_R4ARR[static_cast<size_t>(m)] = s.M_R4ARR[static_cast<size_t>(i)];
      ++m;
    }
    count = m;
  }
  const bool ok = TZRE_PROCESS_WRITEBIN(trim_right_blanks(job.output.view()), count, s.M_R8ARR, s.M_R4ARR);
  FILE_CLOSE(s.write_unit);
  return ok;
}

bool TZSEARCH_PROCESS(int32_t id) {
  SearchJob* job = TZSEARCH_FIND(id);
  if (job == nullptr) return true;
  SeriesModuleState& s = series_state();
  const std::string step = "SEARCH  ." + std::string(trim_right_blanks(job->section.view()));
  series_progress(step);
  s.read_unit = TZSEARCH_UNIT_BASE + job->object_number;
  s.write_unit = s.read_unit + 1;
  s.extra_unit = s.read_unit + 2;
  auto done = [&](bool ok) {
    TZRE_FREEWORK();
    s.search.block_dates.reset();
    s.search.block_values.reset();
    return ok;
  };
  if (!bind_job_attributes<SearchJob>(kSearchRows, *job)) return done(false);
  {
    const std::string o(trim_right_blanks(job->output.view()));
    const size_t slash = o.find_last_of('\\');
    const std::string dir = slash == std::string::npos ? "" : o.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? o : o.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name = name.substr(0, dot);
    job->report = Text512(dir + name + "_Report.txt");
    series_progress(step + "." + o);
  }
  const std::string h = search_head(*job);
  const std::string_view rm = trim_right_blanks(job->ReturnMode.view());
  if (rm != "MAX" && rm != "MEAN" && rm != "SUM" && rm != "MIN" && rm != "FIRST" && rm != "LAST") {
    job->ReturnMode = Text512("MEAN");
    series_warning(h + "Attribut \"ReturnMode\" ist unbekannt. Wird zu \"MEAN\" gesetzt!");
  }
  const std::string_view dm = trim_right_blanks(job->DateMode.view());
  if (dm != "STARTTIME" && dm != "STARTEND") {
    job->DateMode = Text512("STARTTIME");
    series_warning(h + "Attribut {DateMode} ist unbekannt. Wird zu {STARTTIME} gesetzt!");
  }
  if (trim_right_blanks(job->DateMode.view()) == "STARTEND") {
    job->valuemode_code = static_cast<int16_t>(TSALGO_COMPARECODE(search_trimmed(job->ValueMode.view())));
    if (job->valuemode_code < 1 || job->valuemode_code > 5) series_error(h + "Attribut {ValueMode} ist unbekannt!");
  }
  job->date_count = 0;
  if (!search_trimmed(job->DateSource.view()).empty()) {
    // The date source is a list of its own order.
    if (!TZRE_PROCESS_READBIN(" ", " ", job->DateSource.view(), 1, 2, false)) return done(false);
    const int32_t n = s.value_count;
    job->date_count = n;
    try {
      s.search.dates.assign(s.M_R8ARR.begin(), s.M_R8ARR.begin() + n);
      s.search.values.assign(s.M_R4ARR.begin(), s.M_R4ARR.begin() + n);
      s.search.count = n;
      s.M_I4ARR.assign(static_cast<size_t>(n), 1);
    } catch (const std::bad_alloc&) {
      series_error("Fehler beim Allokieren des Arrays \"m_r8ZSearchArr\" {TZSEARCH_PROCESS_READBIN}!");
      return done(false);
    }
  }
  s.value_count = 0;
  if (!TZSEARCH_PROCESS_CALC(*job)) return done(false);
  return done(TZSEARCH_PROCESS_WRITE(*job));
}

}  // namespace qx
