// The CLASSMATRIX job on a generated 50-year hourly series (438,000 values),
// 50 events from a binary event file, 100 value classes and 12 duration
// classes: the whole PROCESS (series, events, crossing scans, listing,
// statistics, result files); and the crossing search of the same 100 bounds
// over the same values beside a plain loop that counts the crossings of those
// bounds. Allocations per PROCESS are reported.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "allocation_count.h"
#include "core/file_units.h"
#include "repeated_main.h"
#include "stats/series_thresholds.h"
#include "tasks/class_matrix/class_matrix_job.h"
#include "tasks/class_matrix/class_matrix_module.h"
#include "tasks/class_matrix/class_matrix_jobs.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"

namespace {

constexpr int32_t kTaskUnit = 12;
constexpr int32_t kBinUnit = 77;
constexpr int32_t kValues = 438000;
constexpr int32_t kBounds = 100;

struct Fixture {
  std::vector<double> dates;
  std::vector<float> values;
  std::vector<float> bounds;

  // Writes the series, the events and the task file to the temporary directory, then reads the
  // task into job 1. The values and bounds also stay in memory, so that the two crossing cases
  // work on the same data as the job.
  Fixture() {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qx_class_matrix_bench";
    std::filesystem::create_directories(dir);
    const qx::DATE_VALUE t0 = qx::DATE_JOIN(1970, 1, 1, 0, 0);
    dates.resize(kValues);
    values.resize(kValues);
    // The fixed seed repeats the same noise in every run, which keeps the timings comparable.
    std::mt19937 gen(20261218u);
    std::uniform_real_distribution<float> noise(0.0f, 5.0f);
    for (int32_t i = 0; i < kValues; ++i) {
      dates[static_cast<size_t>(i)] = t0 + i;
      // 8766 hours are a year of 365.25 days.
      const double season = std::sin(static_cast<double>(i) * 2.0 * 3.14159265 / 8766.0);
      const double day = std::sin(static_cast<double>(i) * 2.0 * 3.14159265 / 24.0);
      // The product of two draws lies between 0 and 25 and is mostly small, with rare peaks. With
      // both waves the values stay within about 15 to 110.
      values[static_cast<size_t>(i)] = static_cast<float>(50.0 + 30.0 * season + 5.0 * day + noise(gen) * noise(gen));
    }
    const std::string zre = (dir / "zre.bin").string();
    qx::BIN_WRITESERIES(kBinUnit, zre, false, kValues, dates, values);
    // The unit is closed here because the event file below is written through the same one.
    qx::FILE_CLOSE(kBinUnit);
    // 50 events of 360 days, one a year.
    std::vector<double> ed;
    std::vector<float> ev;
    for (int32_t e = 0; e < 50; ++e) {
      // An event is a pair of entries, 1 at its start and -1 at its end, with dates counted in
      // hours. Event e = 1 runs from hour 8760 to 17400, 120 hours before the next; the last ends
      // at hour 437,880, still inside the series.
      ed.push_back(t0 + 8760.0 * e);
      ev.push_back(1.0f);
      ed.push_back(t0 + 8760.0 * e + 24.0 * 360.0);
      ev.push_back(-1.0f);
    }
    const std::string events = (dir / "ev.bin").string();
    qx::BIN_WRITESERIES(kBinUnit, events, false, static_cast<int32_t>(ev.size()), ed, ev);
    qx::FILE_CLOSE(kBinUnit);
    // The names in braces match the sections appended below. Count=100 under [VAL] is plain text
    // and must be changed together with kBounds.
    std::string task = "[CM]\nKey=K\nElementKey=E\nQualKey=Q\nInputFileZre=" + zre + "\nInputFileEvents=" + events +
                       "\nOutputClsResults=" + (dir / "res").string() + "\nOutputClsProbability=" +
                       (dir / "prob.txt").string() +
                       "\nQualTarget=LOW\nIndependentTime_min=60\nCountYears=50\nUseAllEvents=1\n"
                       "ClassDefValue={VAL}\nClassDefDuration_h={DUR}\nClassDefTn={TN}\n"
                       "ClassDefDurationTxt={DURT}\nClassDefTnTxt={TNT}\n[VAL]\nCount=100\n";
    for (int32_t k = 0; k < kBounds; ++k) {
      // The bounds run from 20.0 to 89.3, inside the range of the values.
      bounds.push_back(20.0f + 0.7f * static_cast<float>(k));
      task += std::to_string(bounds.back()) + "\n";
    }
    task += "[DUR]\nCount=12\n1\n2\n3\n6\n12\n24\n48\n72\n168\n336\n720\n8760\n";
    task += "[DURT]\nCount=12\n1h\n2h\n3h\n6h\n12h\n1d\n2d\n3d\n1w\n2w\n1m\n1y\n";
    task += "[TN]\nCount=3\n2\n5\n10\n[TNT]\nCount=3\n2a\n5a\n10a\n";
    const std::string path = (dir / "task.tpl").string();
    // The temporary stream closes at the end of this statement, so the text is fully on disk
    // before the file is opened for reading.
    std::ofstream(path) << task;
    qx::FILE_OPEN_TEXT(kTaskUnit, path, 1);
    qx::TCLSMATRIX_INI(1);
    qx::TCLSMATRIX_CREATE();
    qx::TCLSMATRIX_READ(1, "CM", kTaskUnit, path);
    qx::FILE_CLOSE(kTaskUnit);
  }
};

Fixture& fixture() {
  static Fixture f;  // built once per program, for every case alike
  return f;
}

void BM_CLASSMATRIX_Job(benchmark::State& state) {
  // Called for its effect alone: job 1 must exist before PROCESS, and building it here keeps that
  // work out of the timing and the allocation count.
  fixture();
  AllocationCount count;
  for (auto _ : state) benchmark::DoNotOptimize(qx::TCLSMATRIX_PROCESS(1));
  count.report_per_job(state);
}

void BM_Crossings_100_bounds(benchmark::State& state) {
  Fixture& f = fixture();
  // Sized once, outside the loop, with room for one crossing per value, so the buffers' allocation
  // is not timed.
  std::vector<double> cross(kValues);
  std::vector<float> dirs(kValues);
  for (auto _ : state) {
    int64_t n = 0;
    for (float b : f.bounds) n += qx::TSALGO_CROSSINGS(b, kValues, f.dates, f.values, cross, dirs);
    benchmark::DoNotOptimize(n);
  }
  // One iteration covers 438,000 values times 100 bounds, 43.8 million in all; an iteration of
  // 43.8 ms therefore shows as 1 ns.
  state.counters["ns_per_value_class"] = benchmark::Counter(
      static_cast<double>(kValues) * kBounds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PlainCount_100_bounds(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    int64_t n = 0;
    for (float b : f.bounds) {
      for (int32_t i = 1; i < kValues; ++i) {
        const float a = f.values[static_cast<size_t>(i - 1)];
        const float c = f.values[static_cast<size_t>(i)];
        // A pair counts when it leaves the bound or passes over it, not when it only arrives
        // there. With b = 50, the values 49, 50, 51 count once, at the step from 50 to 51, and two
        // equal neighbours never count.
        n += ((a <= b && b < c) || (c < b && b <= a)) ? 1 : 0;
      }
    }
    benchmark::DoNotOptimize(n);
  }
  state.counters["ns_per_value_class"] = benchmark::Counter(
      static_cast<double>(kValues) * kBounds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_CLASSMATRIX_Job)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crossings_100_bounds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCount_100_bounds)->Unit(benchmark::kMillisecond);

}  // namespace

QX_BENCHMARK_MAIN_REPEATED();
