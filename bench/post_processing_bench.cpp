// Post-processing of a result file of 500 columns and 100,000 rows, as text
// (about 800 MB) and as binary series with its description (about 200 MB):
//   - the statistics' reading: every column in one pass, against the
//     reading of one column alone (which a pass per column would repeat 500
//     times);
//   - the statistics' fits: the twelve distributions of every column;
//   - the conversion of all 500 columns, one section per call, through a
//     writer stand-in, against one call that reads its range and its column
//     alone (which a conversion without the kept columns would repeat 500
//     times).
// Seconds per iteration; the repetitions of all cases interleaved (the fits
// run once).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "bench/repeated_main.h"
#include "core/console.h"
#include "core/unit_table.h"
#include "postproc/post_driver.h"
#include "postproc/post_extreme.h"
#include "stats/stat_extreme.h"
#include "timeseries/date_value.h"
#include "timeseries/result_reader.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRows = 100000;
constexpr int kColumns = 500;
constexpr int32_t kUnit = 162;

std::string key_of(int c) {
  char k[16];
  std::snprintf(k, sizeof k, "E%03d_1AB", c);
  return k;
}

// A value of row r in column c: a wave of a year's length over a level that
// rises with the column, with a short-period ripple.
float value_of(int r, int c) {
  const int day = (r / 24) % 365;
  return static_cast<float>(5.0 + 0.01 * c + 3.0 * ((day * 37 + c * 11) % 101) / 101.0 + 0.25 * (r % 7));
}

struct Files {
  fs::path dir;
  std::string text, binary;
  std::vector<std::string> keys;
};

Files make_files() {
  Files f;
  f.dir = fs::temp_directory_path() / "qx_post_processing_bench";
  fs::create_directories(f.dir);
  for (int c = 0; c < kColumns; ++c) f.keys.push_back(key_of(c));
  const qx::DATE_VALUE start = qx::DATE_JOIN(2000, 1, 1, 0, 0);

  f.text = (f.dir / "R.WEL").string();
  std::FILE* t = std::fopen(f.text.c_str(), "wb");
  std::string line = "*WEL;01.01.2026 00:00:00\n;      Datum_Zeit";
  char cell[32];
  for (const std::string& k : f.keys) {
    std::snprintf(cell, sizeof cell, ";%15s", k.c_str());
    line += cell;
  }
  line += "\n;               -";
  for (int c = 0; c < kColumns; ++c) line += ";           m3/s";
  line += "\n";
  std::fputs(line.c_str(), t);
  for (int r = 0; r < kRows; ++r) {
    int y, mo, d, h, mi;
    qx::DATE_SPLIT(start + r, y, mo, d, h, mi);
    std::snprintf(cell, sizeof cell, ";%02d.%02d.%04d %02d:%02d", d, mo, y, h, mi);
    line = cell;
    for (int c = 0; c < kColumns; ++c) {
      std::snprintf(cell, sizeof cell, ";%15.3f", static_cast<double>(value_of(r, c)));
      line += cell;
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), t);
  }
  std::fclose(t);

  f.binary = (f.dir / "B.WBL").string();
  const int recl = 8 + 4 * kColumns;
  std::string rec(static_cast<size_t>(recl), '\0');
  std::FILE* b = std::fopen(f.binary.c_str(), "wb");
  rec[0] = static_cast<char>(0xF7);
  rec[1] = static_cast<char>(recl & 0xFF);
  rec[2] = static_cast<char>((recl >> 8) & 0xFF);
  rec[3] = static_cast<char>((recl >> 16) & 0xFF);
  std::fwrite(rec.data(), 1, rec.size(), b);
  for (int r = 0; r < kRows; ++r) {
    const qx::DATE_VALUE date = start + r;
    std::memcpy(rec.data(), &date, 8);
    for (int c = 0; c < kColumns; ++c) {
      const float v = value_of(r, c);
      std::memcpy(rec.data() + 8 + 4 * c, &v, 4);
    }
    std::fwrite(rec.data(), 1, rec.size(), b);
  }
  std::fclose(b);
  std::string info = "*WELINFO\n[SETTINGS]\nDatumVon=01.01.2000 00:00\nZeitschrittMinute=   60\n";
  info += "AnzahlZeitSchritte=" + std::to_string(kRows - 1) + "\nDatentyp=2\nAnzahlElemente=" +
          std::to_string(kColumns) + "\n[Elemente]\n";
  for (int c = 0; c < kColumns; ++c) info += f.keys[static_cast<size_t>(c)] + ";;;m3/s;" + std::to_string(c) + "\n";
  std::FILE* i = std::fopen((f.dir / "B.WELINFO").string().c_str(), "wb");
  std::fputs(info.c_str(), i);
  std::fclose(i);

  // The conversion's post-processing files: one section per column.
  for (const auto& [name, input] : {std::pair{"T.pop", f.text}, std::pair{"B.pop", f.binary}}) {
    std::string pop = "[SETTINGS]\r\nMode=2\r\n[ZRE_CONVERT]\r\nInputfile=" + input + "\r\nCount=" +
                      std::to_string(kColumns) + "\r\n";
    for (int c = 0; c < kColumns; ++c) {
      pop += "[ZRE_CONVERT" + std::to_string(c + 1) + "]\r\nQuelix_Kng=" + f.keys[static_cast<size_t>(c)] +
             "\r\nQuelix_Descript=x\r\nOutputfile=" + (f.dir / "out.txt").string() + "\r\nExportType=1\r\n";
    }
    std::FILE* p = std::fopen((f.dir / name).string().c_str(), "wb");
    std::fputs(pop.c_str(), p);
    std::fclose(p);
  }
  return f;
}

Files g;
// The steps' console lines go nowhere.
std::ostream g_no_console(nullptr);

void remove_files() {
  std::error_code ec;
  fs::remove_all(g.dir, ec);
}

// The files, written at the first case that runs and removed at exit.
void ensure_files() {
  if (!g.dir.empty()) return;
  g = make_files();
  std::atexit(remove_files);
  qx::console_redirect(g_no_console, false);
}

const std::string& input_of(bool binary) {
  ensure_files();
  return binary ? g.binary : g.text;
}

void BM_StatisticsReadAllColumnsOnePass(benchmark::State& state) {
  const std::string& input = input_of(state.range(0) != 0);
  std::vector<qx::DATE_VALUE> dates(kRows);
  std::vector<float> values(static_cast<size_t>(kRows) * kColumns);
  std::vector<float> mn(kColumns), mx(kColumns);
  for (auto _ : state) {
    const int32_t n = qx::wel_read_columns(kUnit, input, g.keys, 1, kRows, kRows, dates, values, mn, mx);
    if (n != kRows) state.SkipWithError("not every row was read");
    benchmark::DoNotOptimize(values.data());
  }
  qx::unit_table_reset();
}

// The reference: one column read alone.
void BM_StatisticsReadOneColumnAlone(benchmark::State& state) {
  const std::string& input = input_of(state.range(0) != 0);
  std::vector<qx::DATE_VALUE> dates(kRows);
  std::vector<float> values(kRows);
  for (auto _ : state) {
    const int32_t n = qx::WEL_READSERIES(kUnit, input, g.keys[250], 1, kRows, kRows, dates, values);
    if (n != kRows) state.SkipWithError("not every row was read");
    benchmark::DoNotOptimize(values.data());
  }
  qx::unit_table_reset();
}

void BM_StatisticsFitsAllColumns(benchmark::State& state) {
  std::vector<float> column(kRows);
  const std::array<int16_t, 12> all = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  qx::PostColumnFit fit;
  for (auto _ : state) {
    for (int c = 0; c < kColumns; ++c) {
      for (int r = 0; r < kRows; ++r) column[static_cast<size_t>(r)] = value_of(r, c);
      if (qx::STAT_EXTREM_CALC(12, all, 0, 1.0f, qx::POST_NTN, qx::POST_TN, kRows, 0, column,
                               fit.IPROBFUNCTIONCALC, qx::POST_NRESULT, fit.RRESULT) < 1)
        state.SkipWithError("a fit failed");
      benchmark::DoNotOptimize(fit.RRESULT.data());
    }
  }
}

// Every call of the driver converts one section, through a stand-in writer
// that only sums the values.
void BM_ConversionAllColumns(benchmark::State& state) {
  ensure_files();
  const std::string pop = (g.dir / (state.range(0) != 0 ? "B.pop" : "T.pop")).string();
  for (auto _ : state) {
    qx::post_reset();
    double sum = 0.0;
    qx::post_step_ops().ZRE_EXPORT_WRITE = [&sum](int32_t first, int32_t& last, int32_t, int32_t, int32_t,
                                                  std::span<const qx::DATE_VALUE>, std::span<const float> v) {
      for (int32_t i = first; i <= last; ++i) sum += v[static_cast<size_t>(i - 1)];
      return last;
    };
    int32_t run_state = 0;
    for (int32_t k = 1; k <= kColumns; ++k) {
      if (qx::POST_RUN(48, pop, k, run_state) != k) state.SkipWithError("a conversion failed");
    }
    if (run_state != 1) state.SkipWithError("the conversion did not finish");
    benchmark::DoNotOptimize(sum);
  }
  qx::post_reset();
  qx::unit_table_reset();
}

// The reference: what one call costs that reads its range and its column
// alone.
void BM_ConversionOneCallAlone(benchmark::State& state) {
  const std::string& input = input_of(state.range(0) != 0);
  std::vector<qx::DATE_VALUE> dates(kRows);
  std::vector<float> values(kRows);
  for (auto _ : state) {
    int32_t first = 0, last = 0;
    const int32_t n = qx::WEL_READSERIES_RANGE(kUnit + 1, input, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, first, last);
    if (qx::WEL_READSERIES(kUnit + 1, input, g.keys[250], first, last, n, dates, values) != kRows)
      state.SkipWithError("not every row was read");
    benchmark::DoNotOptimize(values.data());
  }
  qx::unit_table_reset();
}

BENCHMARK(BM_StatisticsReadAllColumnsOnePass)
    ->ArgName("binary")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK(BM_StatisticsReadOneColumnAlone)
    ->ArgName("binary")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
// About 90 s of one core a run: once, not interleaved with the others.
BENCHMARK(BM_StatisticsFitsAllColumns)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(1);
BENCHMARK(BM_ConversionAllColumns)
    ->ArgName("binary")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK(BM_ConversionOneCallAlone)
    ->ArgName("binary")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace

QX_BENCHMARK_MAIN_REPEATED();
