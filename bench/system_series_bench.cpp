// Loading 300 system time series of ten years of hourly values from their
// series files against one plain read of the same files, and the value of
// every series per step from the loaded table.
//
// Counters: "ratio" is the plain read's time over the preparation's (both
// measured in each iteration); "ns_per_series_step" the time of one step
// divided by the number of series; "table_MB" the size of the value table;
// "peak_RSS_MB" the process's peak resident size; "page_faults" the minor
// page faults of one preparation (its table's first touch among them).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/fixed_text.h"
#include "model/system_series.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_text.h"
#include "timeseries/date_value.h"

namespace {

constexpr int32_t kSeries = 300;
constexpr int32_t kHours = 87'600;          // ten years of 365 days
constexpr int32_t kSteps = kHours + 1;      // both ends
constexpr int32_t kRecords = kHours + 48;   // a little beyond the period

struct BenchFiles {
  std::filesystem::path folder;
  std::vector<std::string> names;
  std::string start, end;
  BenchFiles() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qxbench-XXXXXX").string();
    folder = mkdtemp(tmpl.data());
    const double t0 = qx::DATE_JOIN(2001, 1, 1, 0, 0, 0);
    std::vector<double> d(kRecords);
    std::vector<float> v(kRecords);
    for (int32_t s = 0; s < kSeries; ++s) {
      for (int32_t i = 0; i < kRecords; ++i) {
        d[i] = t0 + i;
        v[i] = static_cast<float>((i + s) % 500) * 0.1f;
      }
      names.push_back((folder / ("s" + std::to_string(s) + ".bin")).string());
      if (qx::BIN_WRITESERIES(9001, names.back(), false, kRecords, d, v) != kRecords) std::abort();
    }
    qx::FixedText<17> a, b;
    qx::DATE_R82TEXT17(t0, a);
    qx::DATE_R82TEXT17(t0 + kHours, b);
    start = a.full();
    end = b.full();
  }
  ~BenchFiles() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

struct LineFree {
  void operator()(char* p) const { ::operator delete[](p, std::align_val_t{64}); }
};

std::unique_ptr<BenchFiles> g_files;
std::ostringstream g_console;  // the progress lines of the preparation

const BenchFiles& files() {
  if (!g_files) {
    g_files = std::make_unique<BenchFiles>();
    qx::console_redirect(g_console, false);
  }
  return *g_files;
}

// The files are written before the clock starts: the first plain read would
// otherwise count their writing. Each buffer starts a cache line, as the
// file does a page: the system's copy from its page cache then moves whole
// lines (a copy to a place a part of a line further runs several times
// slower, and the place of a plain new in its line is the heap's).
double plain_read_ns() {
  const BenchFiles& written = files();
  auto t0 = std::chrono::steady_clock::now();
  for (const std::string& name : written.names) {
    const size_t bytes = std::filesystem::file_size(name);
    std::unique_ptr<char[], LineFree> buf(static_cast<char*>(::operator new[](bytes, std::align_val_t{64})));
    int fd = ::open(name.c_str(), O_RDONLY);
    size_t got = 0;
    while (fd >= 0 && got < bytes) {
      ssize_t r = ::read(fd, buf.get() + got, bytes - got);
      if (r <= 0) break;
      got += static_cast<size_t>(r);
    }
    if (fd >= 0) ::close(fd);
    benchmark::DoNotOptimize(buf.get());
    if (got != bytes) std::abort();
  }
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
}

void create_series() {
  qx::ZRE_DEALLOCATE();
  if (!qx::ZRE_ALLOCATE(kSeries)) std::abort();
  for (int32_t s = 0; s < kSeries; ++s) {
    const int32_t slot = qx::ZRE_NEWSLOT();
    qx::ZRE_DEFINITION d;
    d.number = slot;
    d.unit = qx::ZRE_UNIT_BASE + slot;
    d.gap_mode = 0;
    d.active = true;
    d.file_name = files().names[static_cast<size_t>(s)];
    d.name = "series";
    if (!qx::ZRE_CREATE(slot, d)) std::abort();
  }
}

double prepare_ns() {
  create_series();
  g_console.str("");
  auto t0 = std::chrono::steady_clock::now();
  if (qx::ZRE_GROUPFILES(kSteps, 0, true) != 1) std::abort();
  if (!qx::ZRE_PREPARE(0, 60, false, kSteps, files().start, files().end)) std::abort();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
}

long minor_faults() {
  struct rusage ru {};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_minflt;
}

double peak_rss_mb() {
  struct rusage ru {};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

// ZRE_GROUPFILES and ZRE_PREPARE of the 300 series.
void BM_zre_prepare(benchmark::State& state) {
  double plain = 0, prep = 0;
  long faults = 0;
  for (auto _ : state) {
    plain += plain_read_ns();
    const long faults_before = minor_faults();
    const double p = prepare_ns();
    faults += minor_faults() - faults_before;
    prep += p;
    state.SetIterationTime(p * 1e-9);
  }
  state.counters["ratio"] = prep > 0 ? plain / prep : 0.0;
  state.counters["table_MB"] =
      static_cast<double>(qx::system_series_state().ZRE_VALALLOC.size()) * sizeof(float) / 1e6;
  state.counters["peak_RSS_MB"] = peak_rss_mb();
  state.counters["page_faults"] = static_cast<double>(faults) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_zre_prepare)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// ZRE_STEP over the steps of the period.
void BM_zre_step(benchmark::State& state) {
  if (!qx::system_series_state().table_exists) prepare_ns();
  int32_t k = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qx::ZRE_STEP(k, "", 3600));
    if (++k > kSteps) k = 1;
  }
  state.counters["ns_per_series_step"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kSeries, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["peak_RSS_MB"] = peak_rss_mb();
}
BENCHMARK(BM_zre_step);

}  // namespace

BENCHMARK_MAIN();
