// The MERGE job's matrix reader on a matrix result file of 1,000 rows by 500
// SNGL columns (header and matrix read with Row 0), beside a plain
// std::from_chars loop over the same file's cells; and a whole MERGE run
// putting 100 binary series of 100,000 values side by side into one table.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/file_units.h"
#include "core/matrix_header.h"
#include "core/unit_table.h"
#include "postproc/task_server/task_inputs.h"
#include "postproc/task_server/task_variables.h"
#include "repeated_main.h"
#include "tasks/merge/matrix_reader.h"
#include "tasks/merge/merge_job.h"
#include "tasks/merge/merge_module.h"
#include "tasks/merge/merge_jobs.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRows = 1000;
constexpr int kCols = 500;

fs::path bench_dir() {
  const fs::path dir = fs::temp_directory_path() / "qx_merge_bench";
  fs::create_directories(dir);
  return dir;
}

std::string matrix_file() {
  const std::string path = (bench_dir() / "matrix.txt").string();
  // An existing file is reused as it stands, so a change to the dimensions or the cell formula
  // takes effect only once the old file is removed from the temporary directory.
  if (fs::exists(path)) return path;
  qx::FILE_OPEN_TEXT(60, path, 3);
  qx::MATRIX_WRITE_HEADER(60, "BENCH", "key", "\t", 1, 1, kRows, kCols, "STRING", "STRING", "SNGL", 2, 1);
  // The column line has a leading "x" over the row names, then c1 to c500, which makes 501
  // tab-separated fields as in each data row.
  std::string line = "x";
  for (int c = 1; c <= kCols; ++c) line += "\tc" + std::to_string(c);
  qx::unit_write_line(60, line);
  char cell[32];
  for (int r = 1; r <= kRows; ++r) {
    line = "r" + std::to_string(r);
    for (int c = 1; c <= kCols; ++c) {
      // % and / bind equally and run left to right: row 1, column 1 gives 20 % 1000 / 7.0 = 2.857.
      // The largest value is 999 / 7.0 = 142.714, so a cell with its tab fits the buffer easily.
      std::snprintf(cell, sizeof cell, "\t%.3f", (r * 7 + c * 13) % 1000 / 7.0);
      line += cell;
    }
    qx::unit_write_line(60, line);
  }
  qx::FILE_CLOSE(60);
  return path;
}

void BM_MatrixReader(benchmark::State& state) {
  const std::string path = matrix_file();
  std::ostringstream sink;
  qx::console_redirect(sink, false);
  for (auto _ : state) {
    // The job is created anew and the module state set again in every iteration, so each one reads
    // header and matrix from the start. This work is part of the measured time.
    qx::TMERG_INI(1);
    qx::TMERG_CREATE();
    qx::MergeJob& job = *qx::TMERG_FIND(1);
    qx::MergeModuleState& s = qx::merge_state();
    // Unit and path must match those of the FILE_OPEN_TEXT call below.
    s.M_I4ALLOC = {61};
    s.M_CALLOC = {path};
    s.M_LMATRIXINIT = false;
    qx::FILE_OPEN_TEXT(61, path, 1);
    // The matrix is read only if the header was, and the file is closed in either case before a
    // failure is reported.
    const bool ok = qx::TMERG_PROCESS_READHEADER(job, 1, 1) && qx::TMERG_PROCESS_READMATRIX(job, 1, 1);
    qx::FILE_CLOSE(61);
    if (!ok) state.SkipWithError("matrix not read");
    benchmark::DoNotOptimize(s.M_R4ERGXY2D.cells.data());
  }
}

void BM_PlainFromChars(benchmark::State& state) {
  const std::string path = matrix_file();
  for (auto _ : state) {
    // Opening the file, copying it into a string and allocating the cells all lie inside the loop,
    // so they are timed along with the conversion.
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> cells(static_cast<size_t>(kRows) * kCols);
    // Finds the line break before the first data row, which skips the header and the column line.
    // From then on pos always stands on the line break that precedes the next row.
    size_t pos = text.find("\nr1\t");
    size_t k = 0;
    while (pos != std::string::npos && k < cells.size()) {
      const size_t end = text.find('\n', pos + 1);
      // Skips the row name up to and including its tab, so p starts at the first number.
      const char* p = text.data() + text.find('\t', pos + 1) + 1;
      const char* e = text.data() + (end == std::string::npos ? text.size() : end);
      while (p < e && k < cells.size()) {
        auto r = std::from_chars(p, e, cells[k++]);
        // The conversion stops at the tab after a number and + 1 steps over it: in "2.857\t4.714"
        // the next call starts at the 4. After the last cell p is no longer below e, which ends
        // the row.
        p = r.ptr + 1;
      }
      pos = end;
    }
    benchmark::DoNotOptimize(cells.data());
  }
}

void BM_SideBySide100x100k(benchmark::State& state) {
  const fs::path dir = bench_dir();
  constexpr int kInputs = 100;
  constexpr int kValues = 100000;
  std::vector<double> dates(kValues);
  std::vector<float> values(kValues);
  for (int i = 0; i < kValues; ++i) {
    // The dates count in hours, so each series is hourly and all of them share the same dates and
    // values.
    dates[static_cast<size_t>(i)] = qx::DATE_JOIN(1990, 1, 1, 0, 0, 0) + i;
    values[static_cast<size_t>(i)] = static_cast<float>(i % 977) / 3.0f;
  }
  std::string vars = "[VARIABLES]\nCountVariables=2\n1;INPUT;STRING;in\n2;OUTPUT;STRING;out\n[1]\nName=in\n";
  std::string outs = "[2]\nName=out\n";
  for (int n = 1; n <= kInputs; ++n) {
    const std::string f = (dir / ("s" + std::to_string(n) + ".bin")).string();
    if (!fs::exists(f)) {
      qx::BIN_WRITESERIES(62, f, false, kValues, dates, values);
      qx::FILE_CLOSE(62);
    }
    vars += f + "\n";
    // The same table is named once per input, so that the output list is as long as the input list
    // and all series go to one file.
    outs += (dir / "table.txt").string() + "\n";
  }
  const std::string vfile = (dir / "vars.tsk").string();
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is opened for reading below.
  std::ofstream(vfile, std::ios::binary) << vars << outs;
  std::ostringstream sink;
  qx::console_redirect(sink, false);
  qx::FILE_OPEN_TEXT(63, vfile, 1);
  qx::TVARIA_INI(2);
  // The variables are numbered in the order of the list in the file, 1 the input and 2 the output;
  // the job below refers to them by these numbers.
  for (int v = 1; v <= 2; ++v) {
    qx::TVARIA_CREATE();
    qx::TVARIA_READ(v, 63, vfile, "VARIABLES", "CountVariables");
  }
  qx::TINPUT_READ(63, vfile, kInputs);
  qx::FILE_CLOSE(63);
  for (auto _ : state) {
    // TMERG_INI starts the job table again in each iteration, so the settings of the job have to
    // be filled in again as well.
    qx::TMERG_INI(1);
    qx::TMERG_CREATE();
    qx::MergeJob& job = *qx::TMERG_FIND(1);
    job.input_var = 1;
    job.output_var = 2;
    job.key_var = 1;
    job.LenOut = "10";
    job.DecimalOut = "2";
    job.Delimiter = ",";
    job.InputFormat = "BIN";
    job.OutputFormat = "TXT";
    job.section = "BENCH";
    if (!qx::TMERG_PROCESS(1, 1, kInputs, 1, kInputs)) state.SkipWithError("merge failed");
  }
}

}  // namespace

BENCHMARK(BM_MatrixReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFromChars)->Unit(benchmark::kMillisecond);
// One iteration already merges 100 * 100,000 = 10 million values, so the count is fixed instead of
// being searched for.
BENCHMARK(BM_SideBySide100x100k)->Unit(benchmark::kSecond)->Iterations(1);

QX_BENCHMARK_MAIN_REPEATED();
