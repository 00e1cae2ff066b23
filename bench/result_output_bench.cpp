// Writing a text result series of 1,000 columns and 20,000 steps through
// the result objects, against writing the same number of bytes with one
// plain buffered stream (a prepared row written again and again). The ratio
// plain ÷ result time is the share of the plain write that the result
// writer reaches (1 would be no cost for formatting and averaging). Each
// repetition writes both files one after the other, and the repetitions
// report their median, so that a load on the machine falls on both alike.
#include <benchmark/benchmark.h>

#include "bench/repeated_main.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "timeseries/result_files.h"
#include "core/unit_table.h"
#include "timeseries/date_value.h"
#include "timeseries/result_layout.h"

namespace {

constexpr int32_t kColumns = 1000;
constexpr int32_t kSteps = 20000;

std::filesystem::path bench_dir() {
  std::filesystem::path p = std::filesystem::temp_directory_path() / "qx_result_output_bench";
  std::filesystem::create_directories(p);
  return p;
}

double write_result_file(const std::filesystem::path& dir, uintmax_t& bytes) {
  using namespace qx;
  unit_table_reset();
  result_reset();
  RESULT_SETPROJECTPATH(dir.string() + "/");
  RESULT_SETPROJECTNAME("BENCH");
  std::vector<ResultText15> heads(kColumns), units(kColumns);
  for (int32_t j = 0; j < kColumns; ++j) {
    heads[j] = "       A" + std::to_string(1000 + j % 9000).substr(1) + "_1ZU";
    units[j] = "    m3/s";
  }
  // The values of step s, column j are those of (s + j) mod 5000, so every
  // step's row is a window of one prepared pattern: the step copies it in,
  // and the timing holds the writer rather than making the values.
  std::vector<float> pattern(5000 + kColumns);
  for (size_t k = 0; k < pattern.size(); ++k) pattern[k] = static_cast<float>(k % 5000) * 0.137f;
  const auto t0 = std::chrono::steady_clock::now();
  const int32_t obj = RESULT_ALLOCATE();
  RESULT_OPEN(obj, 163, ".WEL", "01.01.2020 00:00:00", 1, 3, false, true, 4, kColumns, heads, units);
  RESULT_START(DATE_JOIN(2020, 1, 1, 0, 0), "01.01.2020 00:00");
  RESULT* r = RESULT_FIND(163);
  char date[17] = "01.01.2020 00:00";
  for (int32_t s = 0; s < kSteps; ++s) {
    std::copy_n(pattern.begin() + s % 5000, kColumns, r->R4VALEXTERN.begin());
    date[12] = static_cast<char>('0' + s % 10);  // a varying text; the layout is what counts
    RESULT_WRITESTEP(0, 163, s, std::string_view(date, 16), kColumns);
  }
  unit_disconnect(163);
  const auto t1 = std::chrono::steady_clock::now();
  bytes = std::filesystem::file_size(dir / "BENCH.WEL");
  result_reset();
  return std::chrono::duration<double>(t1 - t0).count();
}

double write_plain(const std::filesystem::path& dir, uintmax_t bytes) {
  std::string row(qx::wel_row_length(kColumns), ' ');
  row.push_back('\n');
  const auto t0 = std::chrono::steady_clock::now();
  std::FILE* f = std::fopen((dir / "PLAIN.TXT").string().c_str(), "wb");
  std::vector<char> buffer(1 << 16);
  std::setvbuf(f, buffer.data(), _IOFBF, buffer.size());
  uintmax_t left = bytes;
  while (left > 0) {
    const size_t n = left < row.size() ? static_cast<size_t>(left) : row.size();
    std::fwrite(row.data(), 1, n, f);
    left -= n;
  }
  std::fclose(f);
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(t1 - t0).count();
}

void BM_result_file_1000_columns_20000_steps(benchmark::State& state) {
  const std::filesystem::path dir = bench_dir();
  for (auto _ : state) {
    uintmax_t bytes = 0;
    const double result_s = write_result_file(dir, bytes);
    const double plain_s = write_plain(dir, bytes);
    state.SetIterationTime(result_s);
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["result_s"] = result_s;
    state.counters["plain_s"] = plain_s;
    state.counters["ratio"] = plain_s / result_s;
    state.counters["ns_per_value"] = result_s * 1e9 / (static_cast<double>(kColumns) * kSteps);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_result_file_1000_columns_20000_steps)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

QX_BENCHMARK_MAIN_REPEATED();
