// Reading columns back from a large text result file: 100,000 rows of 500
// columns (about 800 MB), 50 columns read in one pass, against reading one
// column.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/unit_table.h"
#include "timeseries/date_value.h"
#include "timeseries/result_reader.h"

namespace {

constexpr int kRows = 100000;
constexpr int kColumns = 500;
constexpr int kWanted = 50;
constexpr int32_t kUnit = 30;

// The number is padded to three digits, so column 3 gives "E003_QQQ". Writer and reader both build
// their keys here, which keeps the requested keys equal to the headings in the file.
std::string key_of(int c) {
  char k[16];
  std::snprintf(k, sizeof k, "E%03d_QQQ", c);
  return k;
}

// Set once in main before the benchmarks run; both read the same file through it.
std::string g_path;

// Writes the file; its path.
std::string write_result_file() {
  {
    const std::string p = (std::filesystem::temp_directory_path() / "qx_result_reader_bench.WEL").string();
    std::FILE* f = std::fopen(p.c_str(), "wb");
    std::string line = ";      Datum_Zeit";
    for (int c = 0; c < kColumns; ++c) {
      // Room for the semicolon, 15 characters and the terminating null.
      char cell[17];
      std::snprintf(cell, sizeof cell, ";%15s", key_of(c).c_str());
      line += cell;
    }
    std::fputs("*WEL;01.01.2026 00:00:00\n", f);
    std::fputs((line + "\n").c_str(), f);
    line = ";               -";
    for (int c = 0; c < kColumns; ++c) line += ";           m3/s";
    std::fputs((line + "\n").c_str(), f);
    const qx::DATE_VALUE start = qx::DATE_JOIN(2000, 1, 1, 0, 0);
    // One hour per row, so the dates run over about 11 years.
    for (int r = 0; r < kRows; ++r) {
      int y, mo, d, h, mi;
      qx::DATE_SPLIT(start + r, y, mo, d, h, mi);
      char date[32];
      std::snprintf(date, sizeof date, ";%02d.%02d.%04d %02d:%02d", d, mo, y, h, mi);
      line = date;
      for (int c = 0; c < kColumns; ++c) {
        char cell[32];
        // Row 1001 of column 3 gives 0.5 + 3 = 3.500. The largest value is 998.5, so every cell
        // stays 16 characters wide and each row takes 17 + 500 * 16 + 1 = 8018 bytes.
        std::snprintf(cell, sizeof cell, ";%15.3f", (r % 1000) * 0.5 + c);
        line += cell;
      }
      line += '\n';
      std::fwrite(line.data(), 1, line.size(), f);
    }
    std::fclose(f);
    return p;
  }
}

void read_columns(benchmark::State& state, int wanted) {
  const std::string& path = g_path;
  std::vector<std::string> keys;
  // Spreads the wanted columns over the row: 50 give 3, 13, ... 493, and one gives column 3 alone.
  for (int k = 0; k < wanted; ++k) keys.push_back(key_of(k * (kColumns / wanted) + 3));
  std::vector<qx::DATE_VALUE> dates(kRows);
  std::vector<float> values(static_cast<size_t>(kRows) * static_cast<size_t>(wanted));
  for (auto _ : state) {
    const int32_t n = qx::wel_read_columns(kUnit, path, keys, 1, kRows, kRows, dates, values);
    if (n != kRows) state.SkipWithError("not every row was read");
    benchmark::DoNotOptimize(values.data());
  }
  // Counts the whole file per iteration, however few columns are wanted, so the two benchmarks'
  // rates compare directly.
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(std::filesystem::file_size(path)) / 1e6,
                                               benchmark::Counter::kIsIterationInvariantRate);
  qx::unit_table_reset();
}

void BM_Read50ColumnsOnePass(benchmark::State& state) { read_columns(state, kWanted); }
void BM_ReadOneColumn(benchmark::State& state) { read_columns(state, 1); }

BENCHMARK(BM_Read50ColumnsOnePass)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadOneColumn)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Written before any benchmark starts, so the cost of writing stays out of the timings.
  g_path = write_result_file();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove(g_path);
  return 0;
}
