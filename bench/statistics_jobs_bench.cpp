// The statistics jobs MOMENT, PERCENTILE (twelve month columns) and PLOTPOS
// (nine formulas, two return periods) on a generated 50-year series of
// 15-minute values (about 1.75 M values), each case one PROCESS of the job
// for one input element: reading the binary series, computing and writing the
// result file. Beside them the plain read of the same file into arrays and
// one std::sort of its values, the references the jobs are measured against.
// Allocations per PROCESS are reported (a fixed few, none per value).
//
// BM_MOMENT_PERCENTILE_1M_hourly runs MOMENT and then PERCENTILE (five
// levels, twelve month columns) on a series of 1,000,000 hourly values, whose
// dates (hours since 1601, 8-byte reals) and values (4-byte reals) are also
// left as raw arrays beside it, hourly_dates.f8 and hourly_values.f4 in the
// folder qx_statistics_jobs_bench of the temporary folder: the numpy
// reference of bench/statistics_numpy_bench.py reads them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "allocation_count.h"
#include "core/file_units.h"
#include "postproc/task_server/task_variables.h"
#include "repeated_main.h"
#include "tasks/statistics/moment_job.h"
#include "tasks/statistics/percentile_job.h"
#include "tasks/statistics/plotpos_job.h"
#include "tasks/statistics/statistics_module.h"
#include "tasks/statistics/statistics_jobs.h"
#include "tasks/statistics/duration_job.h"
#include "tasks/statistics/extremstat_job.h"
#include "tasks/statistics/nmatrix_job.h"
#include "tasks/statistics/statistics_series.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"
#include "timeseries/period_reader.h"

namespace {

constexpr int32_t kTaskUnit = 12;
constexpr int32_t kBinUnit = 77;

// Writes n values to a raw file of native 4- or 8-byte reals.
template <class T>
void write_raw(const std::filesystem::path& path, const std::vector<T>& v) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(v.size() * sizeof(T)));
}

struct Fixture {
  std::filesystem::path dir;
  std::string input;
  std::string output;
  std::string hourly_input;
  std::string hourly_moments;
  std::string hourly_percentiles;
  int32_t n = 0;
  int32_t hourly_n = 1000000;

  Fixture() {
    dir = std::filesystem::temp_directory_path() / "qx_statistics_jobs_bench";
    std::filesystem::create_directories(dir);
    input = (dir / "series.bin").string();
    output = (dir / "result.txt").string();
    // 50 years of 15-minute values: a seasonal flow with fixed-seed noise.
    const qx::DATE_VALUE t0 = qx::DATE_JOIN(1970, 1, 1, 0, 0);
    const qx::DATE_VALUE t1 = qx::DATE_JOIN(2020, 1, 1, 0, 0);
    n = static_cast<int32_t>((t1 - t0) * 4.0);
    std::vector<double> dates(static_cast<size_t>(n));
    std::vector<float> values(static_cast<size_t>(n));
    std::mt19937 gen(20261218u);
    std::uniform_real_distribution<float> noise(0.0f, 5.0f);
    for (int32_t i = 0; i < n; ++i) {
      dates[static_cast<size_t>(i)] = t0 + 0.25 * i;
      const double season = std::sin(static_cast<double>(i) * 2.0 * 3.14159265 / 35064.0);
      values[static_cast<size_t>(i)] = static_cast<float>(20.0 + 15.0 * season + noise(gen));
    }
    qx::BIN_WRITESERIES(kBinUnit, input, false, n, dates, values);
    qx::FILE_CLOSE(kBinUnit);
    // 1,000,000 hours from 1900 on (114 years): a seasonal flow with noise.
    hourly_input = (dir / "hourly.bin").string();
    hourly_moments = (dir / "hourly_moments.txt").string();
    hourly_percentiles = (dir / "hourly_percentiles.txt").string();
    const qx::DATE_VALUE h0 = qx::DATE_JOIN(1900, 1, 1, 0, 0);
    std::vector<double> hdates(static_cast<size_t>(hourly_n));
    std::vector<float> hvalues(static_cast<size_t>(hourly_n));
    for (int32_t i = 0; i < hourly_n; ++i) {
      hdates[static_cast<size_t>(i)] = h0 + i;
      const double season = std::sin(static_cast<double>(i) * 2.0 * 3.14159265 / 8766.0);
      hvalues[static_cast<size_t>(i)] = static_cast<float>(20.0 + 15.0 * season + noise(gen));
    }
    qx::BIN_WRITESERIES(kBinUnit, hourly_input, false, hourly_n, hdates, hvalues);
    qx::FILE_CLOSE(kBinUnit);
    write_raw(dir / "hourly_dates.f8", hdates);
    write_raw(dir / "hourly_values.f4", hvalues);
    const std::string task = (dir / "task.tpl").string();
    std::ofstream(task) << "[M]\nInput=%1\nOutput=%2\nKey=K\nValueMode=\nTimeMode=ALL\nThreshold1=0\n"
                           "Threshold2=0\nLog=0\n"
                           "[P]\nInput=%1\nOutput=%2\nKey=K\nPercentiles={L}\nMonth={MO}\n"
                           "[L]\nCount=5\n0.1\n0.25\n0.5\n0.75\n0.9\n"
                           "[MO]\nCount=12\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n"
                           "[PP]\nInput=%1\nOutput=%2\nKey=K\nCountYears=50\nWriteFunctions=0\nTn=2\nStartTn=\n"
                           "10\n100\n"
                           "[MH]\nInput=%3\nOutput=%4\nKey=K\nValueMode=\nTimeMode=ALL\nThreshold1=0\n"
                           "Threshold2=0\nLog=0\n"
                           "[PH]\nInput=%3\nOutput=%5\nKey=K\nPercentiles={L}\nMonth={MO}\n";
    qx::FILE_OPEN_TEXT(kTaskUnit, task, 1);
    qx::TVARIA_INI(5);
    for (int k = 0; k < 5; ++k) qx::TVARIA_CREATE();
    qx::TVARIA_LET_STRING(1, input);
    qx::TVARIA_LET_STRING(2, output);
    qx::TVARIA_LET_STRING(3, hourly_input);
    qx::TVARIA_LET_STRING(4, hourly_moments);
    qx::TVARIA_LET_STRING(5, hourly_percentiles);
    qx::TMOM_INI(2);
    qx::TMOM_CREATE();
    qx::TMOM_CREATE();
    qx::TMOM_READ(1, "M", kTaskUnit, task);
    qx::TMOM_READ(2, "MH", kTaskUnit, task);
    qx::TPERC_INI(2);
    qx::TPERC_CREATE();
    qx::TPERC_CREATE();
    qx::TPERC_READ(1, "P", kTaskUnit, task);
    qx::TPERC_READ(2, "PH", kTaskUnit, task);
    qx::TPLOTPOS_INI(1);
    qx::TPLOTPOS_CREATE();
    qx::TPLOTPOS_READ(1, "PP", kTaskUnit, task);
    qx::FILE_CLOSE(kTaskUnit);
  }
};

Fixture& fixture() {
  static Fixture f;  // built once per program, for every case alike
  return f;
}

void BM_PlainRead(benchmark::State& state) {
  Fixture& f = fixture();
  std::vector<double> dates;
  std::vector<float> values;
  for (auto _ : state) {
    int32_t first = 0;
    int32_t last = 0;
    const int32_t n = qx::BIN_OPEN(1311, f.input, qx::DateParts{}, qx::DateParts{}, first, last);
    dates.assign(static_cast<size_t>(n), 0.0);
    values.assign(static_cast<size_t>(n), 0.0f);
    int32_t gaps = 0;
    benchmark::DoNotOptimize(qx::BIN_READRANGE(1311, f.input, first, last, 1, 0, -9999.999, -9999.999f, gaps, n,
                                               dates, values));
    qx::FILE_CLOSE(1311);
  }
  state.counters["values"] = f.n;
}

void BM_Sort(benchmark::State& state) {
  Fixture& f = fixture();
  std::vector<float> values(static_cast<size_t>(f.n));
  std::mt19937 gen(1u);
  std::uniform_real_distribution<float> u(0.0f, 40.0f);
  std::vector<float> source(values.size());
  for (float& x : source) x = u(gen);
  for (auto _ : state) {
    state.PauseTiming();
    values = source;
    state.ResumeTiming();
    std::sort(values.begin(), values.end());
    benchmark::DoNotOptimize(values.data());
  }
}

// The module's series reader alone, without and with the second pair of
// arrays (which costs the fresh memory of a second copy of the series).
void BM_ReadBin(benchmark::State& state) {
  Fixture& f = fixture();
  qx::stat_set_units(qx::TMOM_UNIT_BASE, 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(qx::TSTATIST_PROCESS_READBIN(f.input, state.range(0) != 0));
    qx::TSTATIST_FREEWORK();
  }
}

template <bool (*Process)(int32_t)>
void BM_Job(benchmark::State& state) {
  fixture();
  AllocationCount count;
  for (auto _ : state) benchmark::DoNotOptimize(Process(1));
  count.report_per_job(state);
}

// MOMENT and PERCENTILE of the hourly series, the pair timed against numpy.
void BM_MomentPercentileHourly(benchmark::State& state) {
  Fixture& f = fixture();
  AllocationCount count;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qx::TMOM_PROCESS(2));
    benchmark::DoNotOptimize(qx::TPERC_PROCESS(2));
  }
  count.report_per_job(state);
  state.counters["values"] = f.hourly_n;
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBin)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Job<qx::TMOM_PROCESS>)->Name("BM_MOMENT")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Job<qx::TPERC_PROCESS>)->Name("BM_PERCENTILE_12_months")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Job<qx::TPLOTPOS_PROCESS>)->Name("BM_PLOTPOS")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MomentPercentileHourly)->Name("BM_MOMENT_PERCENTILE_1M_hourly")->Unit(benchmark::kMillisecond);

}  // namespace

QX_BENCHMARK_MAIN_REPEATED();
