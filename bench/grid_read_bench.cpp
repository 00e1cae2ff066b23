// Reading an ASCII raster grid of 4,000 x 4,000 cells (values of 6 to 10
// characters) with GRID_READ, as a real and as an integer grid, beside a
// plain loop that reads the same file with std::from_chars into a float
// array; and the read of a header that claims 10^9 cells in a file of a few
// hundred bytes, beside a 1 x 2 grid that ends after its first row: both end
// with the same message, and the oversized one allocates one less, the
// array. The files are generated into a temporary folder.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "allocation_count.h"
#include "repeated_main.h"
#include "tasks/grids/ascii_grid.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kSide = 4000;
constexpr int32_t kUnit = 631;

struct GridFiles {
  fs::path dir;
  std::string real;
  std::string integer;
  std::string oversized;
  std::string short_grid;

  static void write(const std::string& path, bool real_values) {
    std::ofstream out(path, std::ios::binary);
    out << "ncols " << kSide << "\nnrows " << kSide
        << "\nxllcorner 3500000.0\nyllcorner 5600000.0\ncellsize 25.0\nNODATA_value -9999\n";
    std::mt19937 gen(20261219u);
    std::uniform_int_distribution<int64_t> digits(0, 4);
    std::string line;
    char buf[32];
    for (int32_t r = 0; r < kSide; ++r) {
      line.clear();
      for (int32_t c = 0; c < kSide; ++c) {
        // 6 to 10 characters: a real with 1 to 5 integer digits and 4
        // decimals ("1.2345" to "98765.4321"), an integer of 6 to 10 digits.
        const int64_t n = digits(gen);
        int len = 0;
        if (real_values) {
          const int64_t whole = 1 + static_cast<int64_t>(gen() % 9) * [&] {
            int64_t p = 1;
            for (int64_t k = 0; k < n; ++k) p *= 10;
            return p;
          }();
          len = std::snprintf(buf, sizeof buf, "%lld.%04u", static_cast<long long>(whole),
                              static_cast<unsigned>(gen() % 10000));
        } else {
          int64_t low = 100000;
          for (int64_t k = 0; k < n; ++k) low *= 10;
          len = std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(low + gen() % 90000));
        }
        if (c > 0) line.push_back(' ');
        line.append(buf, static_cast<size_t>(len));
      }
      line.push_back('\n');
      out << line;
    }
  }

  GridFiles() {
    std::string tmpl = (fs::temp_directory_path() / "qxgridbench-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) std::abort();
    dir = tmpl;
    real = (dir / "real.asc").string();
    integer = (dir / "integer.asc").string();
    oversized = (dir / "oversized.asc").string();
    short_grid = (dir / "short.asc").string();
    write(real, true);
    write(integer, false);
    const std::string head = "xllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n";
    std::ofstream(oversized, std::ios::binary) << "ncols 100000\nnrows 10000\n" << head << "1 2 3\n";
    std::ofstream(short_grid, std::ios::binary) << "ncols 1\nnrows 2\n" << head << "1\n";
  }
  ~GridFiles() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

GridFiles& files() {
  static GridFiles f;
  return f;
}

void grid_read(benchmark::State& state, const std::string& path, int32_t type) {
  qx::GRID grid;
  grid.HEADER = qx::GRIDHEADER_CREATE();
  const AllocationCount count;
  for (auto _ : state) {
    if (!qx::GRID_READ(grid, path, kUnit, type)) state.SkipWithError("grid not read");
    benchmark::DoNotOptimize(type == 1 ? static_cast<const void*>(grid.R4CELL.cells().data())
                                       : static_cast<const void*>(grid.I4CELL.cells().data()));
  }
  state.counters["allocs/row"] = static_cast<double>(g_allocations - count.start) /
                                 static_cast<double>(state.iterations()) / static_cast<double>(kSide);
}

// The same file read whole in one fread and parsed value by value with
// from_chars.
void plain_from_chars(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    std::string text(static_cast<size_t>(fs::file_size(path)), '\0');
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr || std::fread(text.data(), 1, text.size(), in) != text.size()) state.SkipWithError("no file");
    if (in != nullptr) std::fclose(in);
    std::vector<float> cells(static_cast<size_t>(kSide) * kSide);
    size_t pos = 0;
    for (int k = 0; k < 6; ++k) pos = text.find('\n', pos) + 1;
    const char* p = text.data() + pos;
    const char* e = text.data() + text.size();
    size_t k = 0;
    while (p < e && k < cells.size()) {
      while (p < e && (*p == ' ' || *p == '\n')) ++p;
      const auto r = std::from_chars(p, e, cells[k++]);
      p = r.ptr;
    }
    if (k != cells.size()) state.SkipWithError("file not read");
    benchmark::DoNotOptimize(cells.data());
  }
}

void BM_GridReadReal(benchmark::State& state) { grid_read(state, files().real, 1); }
void BM_GridReadInteger(benchmark::State& state) { grid_read(state, files().integer, 0); }
void BM_PlainReal(benchmark::State& state) { plain_from_chars(state, files().real); }
void BM_PlainInteger(benchmark::State& state) { plain_from_chars(state, files().integer); }

// The reads of the short grid and of the oversized header, through the same
// steps to the same end-of-file message; the difference of their
// allocations is the short grid's array.
void BM_OversizedHeader(benchmark::State& state) {
  uint64_t short_allocs = 0;
  uint64_t oversized = 0;
  for (auto _ : state) {
    qx::GRIDHEADER h;
    qx::Grid2D<float> cells;
    const uint64_t a = g_allocations;
    if (!qx::TGIS_READ_GRD(h, files().short_grid, kUnit, true) ||
        qx::TGIS_READ_GRD_SNGL(h, files().short_grid, kUnit, true, h.NCOLS, h.NROWS, cells)) {
      state.SkipWithError("short grid read");
    }
    const uint64_t b = g_allocations;
    qx::TGIS_READ_GRD(h, files().oversized, kUnit, true);
    if (qx::TGIS_READ_GRD_SNGL(h, files().oversized, kUnit, true, h.NCOLS, h.NROWS, cells) || cells.allocated()) {
      state.SkipWithError("oversized header accepted");
    }
    short_allocs += b - a;
    oversized += g_allocations - b;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["allocs_short_grid"] = static_cast<double>(short_allocs) / n;
  state.counters["allocs_oversized"] = static_cast<double>(oversized) / n;
}

}  // namespace

BENCHMARK(BM_GridReadReal)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_PlainReal)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_GridReadInteger)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_PlainInteger)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_OversizedHeader)->Iterations(10);

QX_BENCHMARK_MAIN_REPEATED();
