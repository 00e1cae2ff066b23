// SEARCH, FLT_PEAKLOW and FLT_THRESHOLD on a series of 5 million hourly
// values, each a whole PROCESS (read, evaluate, write the result and any
// report), against a plain pass in the same run that reads the same file with
// bin_read_block, sums its values and writes as many records as the job
// writes with BIN_WRITESERIES. The jobs are read from a template file as the
// task server reads them. Times per value (of the input) and allocations per
// call are reported.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "allocation_count.h"
#include "app/registry.h"
#include "core/file_units.h"
#include "postproc/task_server/task_variables.h"
#include "repeated_main.h"
#include "tasks/series/peaklow_job.h"
#include "tasks/series/search_job.h"
#include "tasks/series/series_module.h"
#include "tasks/series/series_jobs.h"
#include "tasks/series/binheader_job.h"
#include "tasks/series/prepare_job.h"
#include "tasks/series/threshold_job.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"

namespace {

constexpr int32_t kValues = 5'000'000;
constexpr int32_t kUnit = 9102;
constexpr int32_t kTemplateUnit = 9103;

enum class FilterCase { search, peaklow, threshold_intersect, threshold_mean };

struct FilterFiles {
  std::filesystem::path folder;
  std::string series, dates, out, plain_out, tpl;

  FilterFiles() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qxbench-XXXXXX").string();
    folder = mkdtemp(tmpl.data());
    series = (folder / "q.bin").string();
    dates = (folder / "days.bin").string();
    out = (folder / "out.bin").string();
    plain_out = (folder / "plain.bin").string();
    tpl = (folder / "jobs.tsk").string();
    // A wave of 200 hours around 50 with a faster ripple: an event every 200
    // hours and two crossings of 50 in each.
    const double start = qx::DATE_JOIN(1900, 1, 1, 0, 0, 0);
    std::vector<double> d(kValues);
    std::vector<float> v(kValues);
    for (int32_t i = 0; i < kValues; ++i) {
      d[static_cast<size_t>(i)] = start + i;
      v[static_cast<size_t>(i)] = static_cast<float>(50.0 + 30.0 * std::sin(i * 2.0 * 3.14159265 / 200.0) +
                                                     2.0 * std::sin(i * 0.9));
    }
    if (qx::BIN_WRITESERIES(kUnit, series, false, kValues, d, v) != kValues) std::abort();
    qx::FILE_CLOSE(kUnit);
    // One window start a day over the whole series.
    std::vector<double> days;
    for (int32_t i = 0; i < kValues; i += 24) days.push_back(start + i);
    std::vector<float> zeros(days.size(), 0.0f);
    const auto nd = static_cast<int32_t>(days.size());
    if (qx::BIN_WRITESERIES(kUnit, dates, false, nd, days, zeros) != nd) std::abort();
    qx::FILE_CLOSE(kUnit);
    std::ofstream(tpl, std::ios::binary)
        << "[S]\r\nInput=%1\r\nOutput=%2\r\nKey=K\r\nDateSource=%3\r\nDateMode=STARTTIME\r\nReturnMode=MAX\r\n"
           "ValueMode=>\r\nDeltaTime_h=24\r\n"
           "[P]\r\nInput=%1\r\nOutput=%2\r\nKey=K\r\nOutputPeak=\r\nOutputdtAn=\r\nOutputdtAb=\r\n"
           "[TI]\r\nInput=%1\r\nOutput=%2\r\nKey=K\r\nThresholdLow=50\r\nThresholdHigh=100\r\nInterpretation=1\r\n"
           "ValueMode=>\r\nReturnMode=INTERSECT|DURATION\r\nKeepOriginalValues=0\r\nShowDirection=0\r\n"
           "KeepValidOnly=0\r\nDateIncreasing=1\r\n"
           "[TM]\r\nInput=%1\r\nOutput=%2\r\nKey=K\r\nThresholdLow=50\r\nThresholdHigh=100\r\nInterpretation=1\r\n"
           "ValueMode=>\r\nReturnMode=MEAN\r\nKeepOriginalValues=0\r\nShowDirection=0\r\nKeepValidOnly=0\r\n"
           "DateIncreasing=1\r\n";
    set_up();
  }
  ~FilterFiles() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  // The jobs as READ leaves them: SEARCH 1, FLT_PEAKLOW 1, FLT_THRESHOLD 1
  // (INTERSECT|DURATION) and 2 (MEAN).
  void set_up() const {
    qx::reset_all_modules();
    qx::TVARIA_INI(3);
    for (int k = 0; k < 3; ++k) qx::TVARIA_CREATE();
    qx::TVARIA_LET_STRING(1, series);
    qx::TVARIA_LET_STRING(3, dates);
    if (qx::FILE_OPEN_TEXT(kTemplateUnit, tpl, 1) != 1) std::abort();
    qx::TZSEARCH_INI(1);
    qx::TFLTEXT_INI(1);
    qx::TFLTTHD_INI(2);
    bool ok = qx::TZSEARCH_CREATE() == 1 && qx::TFLTEXT_CREATE() == 1 && qx::TFLTTHD_CREATE() == 1 &&
              qx::TFLTTHD_CREATE() == 2;
    ok = ok && qx::TZSEARCH_READ(1, "S", kTemplateUnit, tpl) && qx::TFLTEXT_READ(1, "P", kTemplateUnit, tpl) &&
         qx::TFLTTHD_READ(1, "TI", kTemplateUnit, tpl) && qx::TFLTTHD_READ(2, "TM", kTemplateUnit, tpl);
    qx::FILE_CLOSE(kTemplateUnit);
    if (!ok) std::abort();
  }
};

FilterFiles& filter_files() {
  static FilterFiles f;  // built once per program, for every case alike
  return f;
}

bool run_job(FilterCase c) {
  qx::TVARIA_LET_STRING(2, filter_files().out);
  switch (c) {
    case FilterCase::search: return qx::TZSEARCH_PROCESS(1);
    case FilterCase::peaklow: return qx::TFLTEXT_PROCESS(1);
    case FilterCase::threshold_intersect: return qx::TFLTTHD_PROCESS(1);
    case FilterCase::threshold_mean: return qx::TFLTTHD_PROCESS(2);
  }
  return false;
}

// The number of records the job writes.
int32_t written_by(FilterCase c) {
  if (!run_job(c)) std::abort();
  const int32_t n = qx::bin_count_open(kUnit, filter_files().out);
  qx::FILE_CLOSE(kUnit);
  return n;
}

void per_value(benchmark::State& state) {
  state.counters["time/value"] = benchmark::Counter(static_cast<double>(kValues),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}

// The file read in one block, its values summed, and as many records written
// as the job writes.
void BM_Plain(benchmark::State& state, FilterCase c) {
  const FilterFiles& f = filter_files();
  const int32_t records = written_by(c);
  // Room for the records written, which may be more than the values read.
  std::vector<double> dates(static_cast<size_t>(std::max(records, kValues)));
  std::vector<float> values(dates.size());
  for (auto _ : state) {
    if (qx::FILE_OPEN_CHECKED(kUnit, f.series, 1) != 1) std::abort();
    const int32_t n = qx::bin_count_open(kUnit, f.series);
    if (qx::bin_read_block(kUnit, 1, n, dates.data(), values.data()) != kValues) std::abort();
    qx::FILE_CLOSE(kUnit);
    double sum = 0.0;
    for (size_t i = 0; i < static_cast<size_t>(kValues); ++i) sum += values[i];
    benchmark::DoNotOptimize(sum);
    if (qx::BIN_WRITESERIES(kUnit, f.plain_out, false, records, dates, values) != records) std::abort();
    qx::FILE_CLOSE(kUnit);
  }
  state.counters["records"] = records;
  per_value(state);
}

void BM_Job(benchmark::State& state, FilterCase c) {
  filter_files();
  AllocationCount count;
  for (auto _ : state)
    if (!run_job(c)) std::abort();
  count.report_per_job(state);
  per_value(state);
}

BENCHMARK_CAPTURE(BM_Plain, search, FilterCase::search)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Job, search_max_24h, FilterCase::search)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Plain, peaklow, FilterCase::peaklow)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Job, peaklow_defaults, FilterCase::peaklow)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Plain, threshold_intersect, FilterCase::threshold_intersect)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Job, threshold_intersect_duration, FilterCase::threshold_intersect)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Plain, threshold_mean, FilterCase::threshold_mean)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Job, threshold_mean, FilterCase::threshold_mean)->Unit(benchmark::kMillisecond);

}  // namespace

QX_BENCHMARK_MAIN_REPEATED();
