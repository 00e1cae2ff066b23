// GIS_FLOWTIME and GIS_MUSLE on 4,000 x 4,000 grids, each on a grid of
// branching paths (40 catchments of 100 columns whose cells drain sideways
// into a middle column that runs south to the outlet on the last row) and on
// one serpentine path through all 16 million cells (east along row 1, west
// along row 2, ...), beside GRID_READ of the same input files. A whole run
// reads its grids, follows the paths and writes its outputs; what it takes
// beyond the reads, divided by the cells, is its time per cell. The files are
// generated into a temporary folder.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "allocation_count.h"
#include "core/console.h"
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

constexpr int32_t kSide = 4000;
// Must be even and divide kSide. kSide / kBlock = 40 is both the number of catchments the jobs are
// told of and the highest id in the grid, so a partial last block would carry an id beyond that
// number. An odd width would give the last column of a block a flow accumulation of -1. The area
// literal in the mapping file depends on this value too.
constexpr int32_t kBlock = 100;  // columns of a catchment of the branching grid
constexpr int32_t kUnit = 631;

// The grid of the values value(r, c) (r, c from 1), as integers or with two
// decimals.
void write_grid(const std::string& path, const std::function<double(int32_t, int32_t)>& value, bool real) {
  // Binary mode keeps the line ends as a bare \n. One string holds a row and is cleared, not
  // freed, so its memory is reused for the next row and the stream gets one write per row.
  std::ofstream out(path, std::ios::binary);
  out << "ncols " << kSide << "\nnrows " << kSide
      << "\nxllcorner 3500000.0\nyllcorner 5600000.0\ncellsize 25\nNODATA_value -9999\n";
  std::string line;
  char buf[32];
  for (int32_t r = 1; r <= kSide; ++r) {
    line.clear();
    for (int32_t c = 1; c <= kSide; ++c) {
      const double v = value(r, c);
      // The integer branch truncates, so callers pass whole numbers with real = false. With real =
      // true the no-data value comes out as -9999.00, which still equals the header's NODATA_value
      // as a number.
      const auto res = real ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2)
                            : std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(v));
      if (c > 1) line.push_back(' ');
      line.append(buf, res.ptr);
    }
    line.push_back('\n');
    out << line;
  }
}

struct Shape {
  std::string dir, acc, ezg;
};

// Creates the inputs in its constructor and owns the folder they lie in. The job outputs and the
// log are named through path() as well, so they go into the same folder and are removed with it.
struct FlowFiles {
  fs::path root;
  Shape branching, serpentine;
  std::string slope, k, c, p, traps, mapping;
  std::string path(const char* name) const { return (root / name).string(); }

  FlowFiles() {
    // mkdtemp replaces the XXXXXX in place, so the template has to be a writable string. root must
    // be set before the first call of path(), which builds on it.
    std::string tmpl = (fs::temp_directory_path() / "qxflowbench-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) std::abort();
    root = tmpl;
    // The middle column of the block that holds c: columns 1 to 100 give 50, columns 101 to 200
    // give 150. The integer division has to come before the multiplication.
    const auto middle = [](int32_t c) { return (c - 1) / kBlock * kBlock + kBlock / 2; };
    branching = {path("dir_b.asc"), path("acc_b.asc"), path("ezg_b.asc")};
    serpentine = {path("dir_s.asc"), path("acc_s.asc"), path("ezg_s.asc")};
    write_grid(branching.dir, [&](int32_t r, int32_t c) {
      const int32_t m = middle(c);
      // Direction codes: 1 is east, 16 west, 4 south, and 0 marks the outlet on the last row.
      return c < m ? 1.0 : c > m ? 16.0 : r < kSide ? 4.0 : 0.0;
    }, false);
    write_grid(branching.acc, [&](int32_t r, int32_t c) {
      const int32_t m = middle(c);
      // Counts the cells upstream, without the cell itself. In row 1 column 49 has 48 and column
      // 51 has 49, so column 50 receives 49 + 50 = 99 = 100 * 1 - 1. Each further row adds 100:
      // its 99 side cells and the middle cell above.
      return c == m ? kBlock * r - 1.0 : c < m ? c - (m - kBlock / 2) - 1.0 : (m + kBlock / 2) - c;
    }, false);
    write_grid(branching.ezg, [](int32_t, int32_t c) { return (c - 1) / kBlock + 1.0; }, false);
    write_grid(serpentine.dir, [](int32_t r, int32_t c) {
      // Odd rows run east and even rows west, with one step south at the end of each row. The r <
      // kSide test stands in both branches, so the path ends in a 0 on the last row whether kSide
      // is odd or even.
      if (r % 2 == 1) return c < kSide ? 1.0 : r < kSide ? 4.0 : 0.0;
      return c > 1 ? 16.0 : r < kSide ? 4.0 : 0.0;
    }, false);
    write_grid(serpentine.acc, [](int32_t r, int32_t c) {
      // The position along the path, from 0. Row 1 ends with 3999 in column 4000, row 2 goes on
      // with 4000 in the same column, and the outlet at row 4000, column 1 has 15,999,999.
      return static_cast<double>(r - 1) * kSide + (r % 2 == 1 ? c - 1 : kSide - c);
    }, false);
    write_grid(serpentine.ezg, [](int32_t, int32_t) { return 1.0; }, false);
    slope = path("slope.asc");
    // The remainder is taken before the division, so the slopes run from 0.50 to 9.99 and are
    // never zero. Row 1, column 1 gives 0.5 + 20 / 100 = 0.70.
    write_grid(slope, [](int32_t r, int32_t c) { return 0.5 + (r * 7 + c * 13) % 950 / 100.0; }, true);
    k = path("k.asc");
    write_grid(k, [](int32_t, int32_t) { return 0.3; }, true);
    c = path("c.asc");
    write_grid(c, [](int32_t, int32_t) { return 0.2; }, true);
    p = path("p.asc");
    write_grid(p, [](int32_t, int32_t) { return 1.0; }, false);
    traps = path("traps.asc");
    // About one cell in 997 holds a trap, the first at row 1, column 985 (4985 = 5 * 997). The
    // others are no-data.
    write_grid(traps, [](int32_t r, int32_t c) { return (r * kSide + c) % 997 == 0 ? 0.25 : -9999.0; }, true);
    mapping = path("map.txt");
    std::ofstream m(mapping, std::ios::binary);
    // One line per catchment: a name, its id in the branching grid, and its area, 100 * 4,000
    // cells of 25 * 25 = 250,000,000.
    for (int32_t e = 1; e <= kSide / kBlock; ++e) m << "E" << e << " " << e << " 250000000.0\n";
  }
  ~FlowFiles() {
    // With the error code, a failed removal is ignored instead of throwing out of a destructor.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

FlowFiles& files() {
  // Built on the first call and kept until the program ends, so the benchmarks share one set of
  // files and the grids are generated once.
  static FlowFiles f;
  return f;
}

// The task variables, the log and the two jobs, once.
void set_up() {
  static bool done = false;
  if (done) return;
  done = true;
  // Static, so the stream still exists after this function returns.
  static std::ostringstream sink;
  qx::console_redirect(sink, false);
  qx::LOG_INIT();
  int32_t unit = 9;
  qx::LOG_OPEN(unit, files().path("bench.log"), "FLOW PATHS BENCH");
  qx::TVARIA_INI(16);
  // The variables must exist before names are assigned: 4 to 15 get theirs below, 1 to 3 in
  // bind().
  for (int v = 1; v <= 16; ++v) qx::TVARIA_CREATE();
  qx::TFLOWTIME_INI(1);
  qx::TFLOWTIME_CREATE();
  qx::TMUSLE_INI(1);
  qx::TMUSLE_CREATE();
  qx::TFLOWTIME& f = *qx::TFLOWTIME_GET(1);
  // Variable 1 serves as both the catchment and the system-element grid, which is why read_inputs
  // reads that file twice for this job.
  f.IVAR_EzgId = 1, f.IVAR_SystemelementId = 1, f.IVAR_FlowDir = 2, f.IVAR_FlowAcc = 3, f.IVAR_Slope = 4;
  f.IVAR_MappingSysElemEzgId = 5, f.IVAR_OutputFlowTime = 6, f.IVAR_OutputEzgNodes = 7, f.IVAR_OutputZfl = 8;
  f.CountEzg = kSide / kBlock;
  f.kst = 15.0f, f.rhy = 0.01f, f.deltaT_h = 0.25f;
  f.SECTION = "FLT";
  qx::TMUSLE& m = *qx::TMUSLE_GET(1);
  m.IVAR_FlowDir = 2, m.IVAR_FlowAcc = 3, m.IVAR_Slope = 4, m.IVAR_SoilErodibilityGrid = 9;
  m.IVAR_LanduseCoverGrid = 10, m.IVAR_PracticeGrid = 11, m.IVAR_SedimentTrapsGrid = 12, m.IVAR_OutLSGrid = 13;
  m.IVAR_OutErosionGrid = 14, m.IVAR_OutAccumulatedErosionGrid = 15;
  m.RainfallErosivityFactor = 80.0f;
  m.SECTION = "MUS";
  const FlowFiles& g = files();
  const std::pair<int, std::string> fixed[] = {
      {4, g.slope},          {5, g.mapping},        {6, g.path("flowtime.asc")}, {7, g.path("nodes.asc")},
      {8, g.path("zfl.txt")}, {9, g.k},              {10, g.c},                   {11, g.p},
      {12, g.traps},         {13, g.path("ls.asc")}, {14, g.path("eros.asc")},   {15, g.path("accum.asc")}};
  for (const auto& [v, s] : fixed) qx::TVARIA_LET_STRING(v, s);
}

// Switches both jobs to another shape through variables 1 to 3, the only ones that differ between
// the shapes. Needs set_up() first. The output names stay the same, so runs on either shape write
// to the same files.
void bind(const Shape& s) {
  qx::TVARIA_LET_STRING(1, s.ezg);
  qx::TVARIA_LET_STRING(2, s.dir);
  qx::TVARIA_LET_STRING(3, s.acc);
}

constexpr double kCells = static_cast<double>(kSide) * kSide;

void run_job(benchmark::State& state, const Shape& shape, bool musle) {
  set_up();
  bind(shape);
  // Taken after set_up() and bind(), so their allocations stay out of allocs/cell.
  const AllocationCount count;
  for (auto _ : state) {
    if (!(musle ? qx::TMUSLE_PROCESS(1) : qx::TFLOWTIME_PROCESS(1))) state.SkipWithError("run failed");
  }
  state.counters["allocs/cell"] =
      static_cast<double>(g_allocations - count.start) / static_cast<double>(state.iterations()) / kCells;
}

// The same inputs read with GRID_READ: the integer grids and the real ones.
void read_inputs(benchmark::State& state, const Shape& shape, bool musle) {
  set_up();
  const FlowFiles& g = files();
  // The second value is the kind passed to GRID_READ, 0 for integer and 1 for real. It doesn't
  // follow from the file's text: the practice grid is written as integers but read as real.
  std::vector<std::pair<std::string, int32_t>> inputs = {{shape.dir, 0}, {shape.ezg, 0}, {shape.acc, 0}, {g.slope, 1}};
  if (musle) {
    inputs.insert(inputs.end(), {{g.k, 1}, {g.c, 1}, {g.p, 1}, {g.traps, 1}});
  } else {
    inputs.emplace_back(shape.ezg, 0);  // the system-element ids
  }
  std::vector<qx::GRID> grids(inputs.size());
  // The headers are created before the loop, outside the timed part. Each input has its own grid,
  // so all of them are in memory together at the end of an iteration.
  for (qx::GRID& grid : grids) grid.HEADER = qx::GRIDHEADER_CREATE();
  for (auto _ : state) {
    for (size_t i = 0; i < inputs.size(); ++i) {
      if (!qx::GRID_READ(grids[i], inputs[i].first, kUnit, inputs[i].second)) state.SkipWithError("grid not read");
    }
    benchmark::DoNotOptimize(grids.data());
  }
}

// files() is evaluated as an argument, before the timed loop starts, so generating the grids isn't
// part of any measured time.
void BM_FlowtimeBranching(benchmark::State& s) { run_job(s, files().branching, false); }
void BM_FlowtimeSerpentine(benchmark::State& s) { run_job(s, files().serpentine, false); }
void BM_FlowtimeReadsBranching(benchmark::State& s) { read_inputs(s, files().branching, false); }
void BM_FlowtimeReadsSerpentine(benchmark::State& s) { read_inputs(s, files().serpentine, false); }
void BM_MusleBranching(benchmark::State& s) { run_job(s, files().branching, true); }
void BM_MusleSerpentine(benchmark::State& s) { run_job(s, files().serpentine, true); }
void BM_MusleReadsBranching(benchmark::State& s) { read_inputs(s, files().branching, true); }
void BM_MusleReadsSerpentine(benchmark::State& s) { read_inputs(s, files().serpentine, true); }

}  // namespace

// One iteration is one whole run. Fixing the count stops the library from choosing its own. Each
// job is followed by the reads to subtract from it.
BENCHMARK(BM_FlowtimeBranching)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_FlowtimeReadsBranching)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_FlowtimeSerpentine)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_FlowtimeReadsSerpentine)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_MusleBranching)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_MusleReadsBranching)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_MusleSerpentine)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_MusleReadsSerpentine)->Unit(benchmark::kSecond)->Iterations(1);

QX_BENCHMARK_MAIN_REPEATED();
