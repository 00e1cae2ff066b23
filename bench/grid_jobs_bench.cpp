// The runs of RASTER, GIS_EXTREM and GRID_TO_TIMESERIES beside GRID_READ of
// the same grids. RASTER over a side x side integer grid with ReadCols and
// ReadRows "ALL" in each CalcMode; GIS_EXTREM over nine source grids with
// nine related grids ("GRD") and with nine point files of 100,000 points
// ("XYZ"), its table written; GRID_TO_TIMESERIES over 100 dated grids of
// 1,000 x 1,000 cells and 1,000 points. The reference of each is the read
// of its grids alone (nine reads for GIS_EXTREM); the counters give the
// nanoseconds per cell beyond it, the seconds per grid and per merged series,
// and the allocations per cell or point. The side is 4,000 unless the
// environment sets QX_GRID_JOBS_SIDE. The files are generated into a
// temporary folder, or once into the folder QX_GRID_JOBS_DIR names and kept
// there (so that two builds run in turns read the same files without making
// them anew). GIS_EXTREM also reports the growth of the resident memory of
// its run over that before it, in MB (the peak as the kernel counts it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "allocation_count.h"
#include "app/registry.h"
#include "core/log_file.h"
#include "postproc/task_server/task_variables.h"
#include "repeated_main.h"
#include "tasks/grids/ascii_grid.h"
#include "tasks/grids/grids_module.h"
#include "tasks/grids/grids_jobs.h"
#include "tasks/grids/grid_to_timeseries_job.h"
#include "tasks/grids/raster_job.h"
#include "tasks/grids/gis_flowtime_job.h"
#include "tasks/grids/gis_extrem_job.h"
#include "tasks/grids/gis_musle_job.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kUnit = 641;
constexpr int32_t kGrids = 9;
constexpr int32_t kPoints = 100000;
constexpr int32_t kSeriesSide = 1000;
constexpr int32_t kSeriesGrids = 100;
constexpr int32_t kSeriesPoints = 1000;

int32_t side() {
  const char* s = std::getenv("QX_GRID_JOBS_SIDE");
  return s != nullptr && std::atoi(s) > 0 ? std::atoi(s) : 4000;
}

// An integer grid of n x n cells of 1 to 5 digits, a tenth no-data.
void write_grid(const std::string& path, int32_t n, uint32_t seed) {
  std::ofstream out(path, std::ios::binary);
  out << "ncols " << n << "\nnrows " << n << "\nxllcorner 3500000\nyllcorner 5600000\ncellsize 25\nNODATA_value -9999\n";
  std::mt19937 gen(seed);
  std::string line;
  for (int32_t r = 0; r < n; ++r) {
    line.clear();
    for (int32_t c = 0; c < n; ++c) {
      if (c > 0) line.push_back(' ');
      const uint32_t v = gen();
      line += v % 10 == 0 ? std::string("-9999") : std::to_string(v % 99999 + 1);
    }
    line.push_back('\n');
    out << line;
  }
}

struct JobFiles {
  fs::path dir;
  int32_t n = side();
  std::string raster;
  std::vector<std::string> sources, related, points;
  std::string dates, point_list;
  std::vector<std::string> series_grids;

  bool kept = false;

  JobFiles() {
    const char* given = std::getenv("QX_GRID_JOBS_DIR");
    if (given != nullptr && *given != '\0') {
      kept = true;
      dir = fs::path(given) / std::to_string(n);
      fs::create_directories(dir);
    } else {
      std::string tmpl = (fs::temp_directory_path() / "qxgridjobs-XXXXXX").string();
      if (mkdtemp(tmpl.data()) == nullptr) std::abort();
      dir = tmpl;
    }
    const bool made = kept && fs::exists(dir / "made");
    for (int32_t i = 0; i < kGrids; ++i) {
      sources.push_back((dir / ("s" + std::to_string(i) + ".asc")).string());
      related.push_back((dir / ("r" + std::to_string(i) + ".asc")).string());
      points.push_back((dir / ("p" + std::to_string(i) + ".xyz")).string());
      if (made) continue;
      write_grid(sources.back(), n, 100u + static_cast<uint32_t>(i));
      write_grid(related.back(), n, 200u + static_cast<uint32_t>(i));
      std::ofstream p(points.back(), std::ios::binary);
      p << "ID X Y VALUE DIR\n";
      std::mt19937 gen(300u + static_cast<uint32_t>(i));
      for (int32_t k = 1; k <= kPoints; ++k) {
        const double x = 3500000.0 + 12.5 + 25.0 * static_cast<double>(gen() % static_cast<uint32_t>(n));
        const double y = 5600000.0 + 12.5 + 25.0 * static_cast<double>(gen() % static_cast<uint32_t>(n));
        p << k << ' ' << x << ' ' << y << ' ' << (gen() % 1000) << ".5 " << (gen() % 360) << '\n';
      }
    }
    raster = sources[0];
    dates = (dir / "dates.txt").string();
    point_list = (dir / "points.txt").string();
    for (int32_t g = 0; g < kSeriesGrids; ++g) {
      series_grids.push_back((dir / ("t" + std::to_string(g) + ".asc")).string());
    }
    if (made) return;
    std::ofstream d(dates, std::ios::binary);
    for (int32_t g = 0; g < kSeriesGrids; ++g) {
      write_grid(series_grids[static_cast<size_t>(g)], kSeriesSide, 400u + static_cast<uint32_t>(g));
      char date[32];
      std::snprintf(date, sizeof date, "2020-01-%02dT%02d:00:00Z", 1 + g / 24, g % 24);
      d << date << ' ' << series_grids[static_cast<size_t>(g)] << '\n';
    }
    std::ofstream pl(point_list, std::ios::binary);
    std::mt19937 gen(500u);
    for (int32_t k = 1; k <= kSeriesPoints; ++k) {
      pl << k << ' ' << 1 + gen() % kSeriesSide << ' ' << 1 + gen() % kSeriesSide << ' '
         << (dir / ("series" + std::to_string(k) + ".bin")).string() << '\n';
    }
    pl.close();
    if (kept) std::ofstream(dir / "made") << "made\n";
  }
  ~JobFiles() {
    std::error_code ec;
    if (!kept) fs::remove_all(dir, ec);
  }
};

JobFiles& files() {
  static JobFiles f;
  return f;
}

// The task server's log and the module's jobs, one of each type, with
// variables 1..20 for the file names.
void set_up_jobs() {
  static bool done = false;
  if (done) return;
  done = true;
  qx::register_modules();
  qx::LOG_INIT();
  int32_t log_unit = 9;
  qx::LOG_OPEN(log_unit, (files().dir / "tasksrv.bench.log").string(), "TASK-SERVER");
  qx::TVARIA_INI(20);
  for (int32_t v = 1; v <= 20; ++v) qx::TVARIA_CREATE();
  qx::TGRDTOTS_INI(1);
  qx::TGRDTOTS_CREATE();
  qx::TASCGRD_INI(1);
  qx::TASCGRD_CREATE();
  qx::TEXTREM_INI(1);
  qx::TEXTREM_CREATE();
}

double cells() { return static_cast<double>(files().n) * static_cast<double>(files().n); }

void BM_ReadOneGrid(benchmark::State& state) {
  qx::GRID grid;
  for (auto _ : state) {
    if (!qx::GRID_READ(grid, files().raster, kUnit, 0, true)) state.SkipWithError("grid not read");
  }
}

void BM_Raster(benchmark::State& state) {
  set_up_jobs();
  qx::TASCGRD& job = *qx::TASCGRD_GET(1);
  job.IVAR_Input = 1;
  job.IVAR_Output = 2;
  qx::TVARIA_LET_STRING(1, files().raster);
  qx::TVARIA_LET_STRING(2, (files().dir / "raster.txt").string());
  job.CalcMode = static_cast<int32_t>(state.range(0));
  job.ReadCols = "ALL";
  job.ReadRows = "ALL";
  const AllocationCount count;
  double run_seconds = 0.0;
  double read_seconds = 0.0;
  qx::GRID grid;
  for (auto _ : state) {
    const auto r0 = std::chrono::steady_clock::now();
    if (!qx::TASCGRD_PROCESS(1)) state.SkipWithError("RASTER failed");
    run_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - r0).count();
    state.PauseTiming();
    const auto g0 = std::chrono::steady_clock::now();
    qx::GRID_READ(grid, files().raster, kUnit, 0, true);
    read_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - g0).count();
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["allocs/cell"] = static_cast<double>(g_allocations - count.start) / n / cells();
  state.counters["beyond_ns/cell"] = (run_seconds - read_seconds) * 1e9 / n / cells();
}

// The reference of GIS_EXTREM: its grids read alone, the nine source
// grids (with "XYZ") or these and the nine related grids (with "GRD").
void BM_ReadNineGrids(benchmark::State& state) {
  qx::GRID grid;
  for (auto _ : state) {
    for (const std::string& f : files().sources) {
      if (!qx::GRID_READ(grid, f, kUnit, 1)) state.SkipWithError("grid not read");
    }
  }
}
void BM_ReadEighteenGrids(benchmark::State& state) {
  qx::GRID grid;
  for (auto _ : state) {
    for (const auto* set : {&files().sources, &files().related}) {
      for (const std::string& f : *set) {
        if (!qx::GRID_READ(grid, f, kUnit, 1)) state.SkipWithError("grid not read");
      }
    }
  }
}

// A figure of /proc/self/status in kB ("VmRSS", "VmHWM"), 0 without it.
double status_kb(const std::string& key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, key.size() + 1, key + ":") == 0) return std::atof(line.c_str() + key.size() + 1);
  }
  return 0.0;
}

// The kernel's peak of the resident memory set back to the memory now.
void reset_peak_memory() { std::ofstream("/proc/self/clear_refs") << "5\n"; }

void extrem(benchmark::State& state, bool xyz) {
  set_up_jobs();
  qx::TEXTREM& job = *qx::TEXTREM_GET(1);
  job.SECTION = "EXT";
  job.CountGrids = kGrids;
  job.UseRelatedGrid = true;
  job.RelatedFormat = xyz ? "XYZ" : "GRD";
  const fs::path table = files().dir / "extrem.txt";
  job.Output = table.string();
  for (int32_t i = 0; i < kGrids; ++i) {
    job.IDSOURCEGRID[static_cast<size_t>(i)] = 3 + i;
    job.IDRELATEDGRID[static_cast<size_t>(i)] = 12 + i;
    qx::TVARIA_LET_STRING(3 + i, files().sources[static_cast<size_t>(i)]);
    qx::TVARIA_LET_STRING(12 + i, (xyz ? files().points : files().related)[static_cast<size_t>(i)]);
  }
  const AllocationCount count;
  double write_seconds = 0.0;
  double run_seconds = 0.0;
  double read_seconds = 0.0;
  qx::GRID grid;
  // Each run writes its table into a folder without it, as the first run
  // of a task does: replacing the table of the repetition before would add
  // the file system's truncation of its 768 MB, and the write-back it
  // starts at the close, which depend on how far that write-back has come.
  std::error_code ec;
  double peak_mb = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(table, ec);
    reset_peak_memory();
    const double before_kb = status_kb("VmRSS");
    state.ResumeTiming();
    const auto r0 = std::chrono::steady_clock::now();
    if (!qx::TEXTREM_PROCESS(1)) state.SkipWithError("GIS_EXTREM failed");
    run_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - r0).count();
    state.PauseTiming();
    peak_mb = std::max(peak_mb, (status_kb("VmHWM") - before_kb) / 1024.0);
    // The reference in the same iteration: the grids of the run read alone.
    const auto g0 = std::chrono::steady_clock::now();
    for (const std::string& f : files().sources) qx::GRID_READ(grid, f, kUnit, 1);
    if (!xyz) {
      for (const std::string& f : files().related) qx::GRID_READ(grid, f, kUnit, 1);
    }
    read_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - g0).count();
    // The table alone, once more over the grids the run has read.
    for (int32_t i = 0; i < kGrids; ++i) {
      job.CSOURCEGRID[static_cast<size_t>(i)] = files().sources[static_cast<size_t>(i)];
      job.CRELATEDGRID[static_cast<size_t>(i)] = (xyz ? files().points : files().related)[static_cast<size_t>(i)];
    }
    qx::TEXTREM_PROCESS_READ(job);
    if (xyz) qx::TEXTREM_PROCESS_READ_XYZ(job);
    fs::remove(table, ec);
    const auto t0 = std::chrono::steady_clock::now();
    qx::TEXTREM_PROCESS_WRITE(job);
    write_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    qx::TGIS_FREE_GRIDS();
    state.ResumeTiming();
  }
  const double per_cell = 1e9 / static_cast<double>(state.iterations()) / cells();
  state.counters["write_ns/cell"] = write_seconds * per_cell;
  state.counters["beyond_ns/cell"] = (run_seconds - read_seconds) * per_cell;
  state.counters["allocs/cell"] =
      static_cast<double>(g_allocations - count.start) / static_cast<double>(state.iterations()) / cells();
  state.counters["peak_MB"] = peak_mb;
}

void BM_ExtremGrd(benchmark::State& state) { extrem(state, false); }
void BM_ExtremXyz(benchmark::State& state) { extrem(state, true); }

void BM_GridToTimeseries(benchmark::State& state) {
  set_up_jobs();
  qx::TGRDTOTS& job = *qx::TGRDTOTS_GET(1);
  job.SECTION = "G2T";
  job.InputGridFile = files().dates;
  job.PointToTimeSeriesList = files().point_list;
  double run_seconds = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int32_t k = 1; k <= kSeriesPoints; ++k) fs::remove(files().dir / ("series" + std::to_string(k) + ".bin"));
    state.ResumeTiming();
    const auto r0 = std::chrono::steady_clock::now();
    if (!qx::TGRDTOTS_PROCESS(1)) state.SkipWithError("GRID_TO_TIMESERIES failed");
    run_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - r0).count();
  }
  // The whole run spread over its grids and over its series.
  const double n = static_cast<double>(state.iterations());
  state.counters["s/grid"] = run_seconds / n / kSeriesGrids;
  state.counters["s/series"] = run_seconds / n / kSeriesPoints;
}

}  // namespace

BENCHMARK(BM_ReadOneGrid)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_Raster)->Unit(benchmark::kSecond)->Iterations(1)->DenseRange(0, 3);
BENCHMARK(BM_ReadNineGrids)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_ReadEighteenGrids)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_ExtremGrd)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_ExtremXyz)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_GridToTimeseries)->Unit(benchmark::kSecond)->Iterations(1);

QX_BENCHMARK_MAIN_REPEATED();
