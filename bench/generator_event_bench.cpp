// The event-based series of the inflow generator: GEN_STEP_HOURLY over 100
// years and GEN_STEP_DAILY over 1000 years, each writing its series file,
// per step (counter s/step); beside them a plain loop that writes the same
// number of lines in the same layout (a 14-character date, a blank, F14.3)
// to a file.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "bench/allocation_count.h"
#include "bench/repeated_main.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/unit_table.h"
#include "runs/generator/generator.h"
#include "runs/generator/generator_events.h"

namespace {

using namespace qx::generator;

std::filesystem::path folder() {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qx_generator_event_bench";
  std::filesystem::create_directories(dir);
  return dir;
}

GenEventArgs arguments(const std::string& from, const std::string& to) {
  GenEventArgs a;
  a.series_unit = 801;
  a.listing_unit = 802;
  a.CHQSTART = "01.11";
  a.SIMBEGINN = from;
  a.SIMENDE = to;
  a.QREF = 20.0f;
  a.NQMXI = 30;
  a.QSTART = 5.0f;
  a.FQQ = 0.1f;
  for (size_t m = 1; m <= 12; ++m) {
    a.DQQM[m] = 10.0, a.DQQS[m] = 2.0, a.DQQCS[m] = 0.5, a.DQQKOR[m] = 0.3;
    a.TQQM[m] = 2.0, a.TQQS[m] = 1.0, a.TQQCS[m] = 1.0;
    a.TWM[m] = 5.0, a.TWS[m] = 2.0, a.TWCS[m] = 1.0;
    a.A_FKT[m] = 0.5f;
  }
  return a;
}

void run_series(benchmark::State& state, bool hourly, const std::string& from, const std::string& to, double steps) {
  const std::filesystem::path dir = folder();
  generator_reset();
  gen_set_test_seed(std::pair<int64_t, int64_t>{5, 6});
  AllocationCount allocs;
  for (auto _ : state) {
    qx::FILE_OPEN_TEXT(801, (dir / "series.txt").string(), 3);
    qx::FILE_OPEN_TEXT(802, (dir / "listing.txt").string(), 3);
    GenEventArgs a = arguments(from, to);
    benchmark::DoNotOptimize(hourly ? GEN_STEP_HOURLY(a) : GEN_STEP_DAILY(a));
    qx::FILE_CLOSE(801);
    qx::FILE_CLOSE(802);
  }
  allocs.report_per_job(state);
  state.counters["allocs/step"] = state.counters["allocs/job"] / steps;
  state.counters["s/step"] =
      benchmark::Counter(steps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  generator_reset();
}

// 100 years of hours: 876 600 steps; 1000 years of days: 365 250 steps.
void BM_GEN_STEP_HOURLY_100y(benchmark::State& state) {
  run_series(state, true, "19000101 00:00", "19991231 23:00", 876600.0);
}
void BM_GEN_STEP_DAILY_1000y(benchmark::State& state) {
  run_series(state, false, "10000101 00:00", "19991231 00:00", 365242.0);
}

// The same number of lines in the same layout.
void BM_plain_lines(benchmark::State& state) {
  const std::filesystem::path dir = folder();
  const int64_t n = state.range(0);
  std::string line;
  for (auto _ : state) {
    qx::FILE_OPEN_TEXT(801, (dir / "plain.txt").string(), 3);
    for (int64_t i = 0; i < n; ++i) {
      line.assign("19000101 00:00 ");
      qx::put_F(line, 5.0f + static_cast<float>(i % 97) * 0.125f, 14, 3);
      qx::unit_write_line(801, line);
    }
    qx::FILE_CLOSE(801);
  }
  state.counters["s/step"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                            benchmark::Counter::kInvert);
}

BENCHMARK(BM_GEN_STEP_HOURLY_100y)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GEN_STEP_DAILY_1000y)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_plain_lines)->Arg(876600)->Arg(365242)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

QX_BENCHMARK_MAIN_REPEATED();
