// Reading a whole series of 10 million records with the period reader
// against one plain read of the same file into memory. The ratio
// plain-read time / period-reader time is printed after the run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/missing_values.h"
#include "core/unit_table.h"
#include "timeseries/bin_file.h"
#include "timeseries/period_reader.h"

namespace {

constexpr int32_t kRecords = 10'000'000;
constexpr int32_t kUnit = 9001;

struct BenchFile {
  std::filesystem::path folder;
  std::string name;
  BenchFile() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qxbench-XXXXXX").string();
    folder = mkdtemp(tmpl.data());
    name = (folder / "series.bin").string();
    std::vector<double> d(kRecords);
    std::vector<float> v(kRecords);
    const double start = qx::DATE_JOIN(2000, 1, 1, 0, 0, 0);
    for (int32_t i = 0; i < kRecords; ++i) {
      d[i] = start + i / 6.0;  // 10-minute steps
      v[i] = (i % 997 == 500) ? qx::MISSING_VALUE : static_cast<float>(i % 1000) * 0.25f;
    }
    if (qx::BIN_WRITESERIES(kUnit, name, false, kRecords, d, v) != kRecords) std::abort();
  }
  ~BenchFile() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

std::unique_ptr<BenchFile> g_file;  // one file for the whole run

const std::string& bench_name() {
  if (!g_file) g_file = std::make_unique<BenchFile>();
  return g_file->name;
}

double plain_read_ns(const std::string& name) {
  auto t0 = std::chrono::steady_clock::now();
  const size_t bytes = std::filesystem::file_size(name);
  std::unique_ptr<char[]> buf(new char[bytes]);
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
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
}

double readrange_ns(const std::string& name) {
  auto t0 = std::chrono::steady_clock::now();
  int32_t first = 0, last = 0;
  int32_t n = qx::BIN_OPEN(kUnit, name, qx::DateParts{}, qx::DateParts{}, first, last);
  std::vector<double> d(static_cast<size_t>(n));
  std::vector<float> v(static_cast<size_t>(n));
  int32_t gaps = 0;
  int32_t m = qx::BIN_READRANGE(kUnit, name, first, last, 1, qx::GAP_MODE_INTERPOLATION, qx::MISSING_VALUE_WIDE,
                                0.0f, gaps, n, d, v);
  benchmark::DoNotOptimize(v.data());
  if (m != kRecords) std::abort();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
}

// One plain read of the whole file into memory.
void BM_plain_read(benchmark::State& state) {
  const std::string& name = bench_name();
  for (auto _ : state) state.SetIterationTime(plain_read_ns(name) * 1e-9);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * int64_t{kRecords + 1} * 12);
}
BENCHMARK(BM_plain_read)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// BIN_OPEN and BIN_READRANGE of the whole series (a missing value every 997
// records, interpolated); the counter "ratio" is the plain read's time over
// the period reader's, both measured in each iteration.
void BM_bin_readrange(benchmark::State& state) {
  const std::string& name = bench_name();
  double plain = 0, range = 0;
  for (auto _ : state) {
    plain += plain_read_ns(name);
    const double r = readrange_ns(name);
    range += r;
    state.SetIterationTime(r * 1e-9);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * int64_t{kRecords + 1} * 12);
  state.counters["ratio"] = range > 0 ? plain / range : 0.0;
}
BENCHMARK(BM_bin_readrange)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
