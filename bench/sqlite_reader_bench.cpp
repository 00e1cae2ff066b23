// Reads one million rows of a generated SQLite time-series database.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "timeseries/date_text.h"
#include "timeseries/sqlite_ts_reader.h"

namespace {

constexpr int kRows = 1000000;

// A class-0 database of hourly values from 1990 on, inserted in reverse
// order; with_index adds an index on rDate as series databases usually have.
std::string make_database(bool with_index) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("qx_sqlts_bench_" + std::to_string(getpid()) +
                             (with_index ? "_idx.db" : ".db")))
                               .string();
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db,
               "PRAGMA synchronous=OFF; PRAGMA journal_mode=OFF;"
               "CREATE TABLE Metadata(TimeSeriesClass INTEGER);"
               "INSERT INTO Metadata VALUES(0);"
               "CREATE TABLE TimeseriesValues(rDate TEXT, rValue REAL, attribFlag INTEGER);"
               "BEGIN;",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO TimeseriesValues VALUES(?, ?, 0);", -1, &ins, nullptr);
  const qx::DATE_VALUE start = qx::DATE_TEXT2R8("19900101 00:00:00");
  for (int i = kRows - 1; i >= 0; --i) {
    char t[17];
    qx::DATE_R82TEXT17(start + i, qx::MutableText(t, 17));
    char stamp[20];
    std::snprintf(stamp, sizeof stamp, "%.4s-%.2s-%.2s %.5s", t, t + 4, t + 6, t + 9);
    sqlite3_bind_text(ins, 1, stamp, 16, SQLITE_TRANSIENT);
    if (i % 97 == 0)
      sqlite3_bind_null(ins, 2);
    else
      sqlite3_bind_double(ins, 2, i * 0.25);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
  if (with_index) sqlite3_exec(db, "CREATE INDEX ix_date ON TimeseriesValues(rDate);", nullptr,
                               nullptr, nullptr);
  sqlite3_close(db);
  return path;
}

void read_million(benchmark::State& state, bool with_index) {
  const std::string path = make_database(with_index);
  std::vector<qx::DATE_VALUE> dates;
  std::vector<float> values;
  for (auto _ : state) {
    const bool ok = qx::SQLTS_READ(path, dates, values);
    if (!ok || dates.size() != static_cast<size_t>(kRows)) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(dates.data());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  std::filesystem::remove(path);
}

void BM_SqltsReadMillionRowsIndexed(benchmark::State& state) { read_million(state, true); }
void BM_SqltsReadMillionRowsSorted(benchmark::State& state) { read_million(state, false); }

BENCHMARK(BM_SqltsReadMillionRowsIndexed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqltsReadMillionRowsSorted)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
