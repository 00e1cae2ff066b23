// GIS_FLOWTIME: the flow times along the D8 paths, the outlets of the
// catchments, the output grids and the time-area functions, and the
// refusals of the run.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "core/cp1252.h"
#include "grids_fixture.h"
#include "postproc/task_server/task_variables.h"
#include "tasks/grids/flow_paths.h"
#include "tasks/grids/flowtime_zfl.h"

namespace qx::test {
namespace {

// 25 m cells, kst 15, rhy 0.01, slope 1 %: v = 15 * 0.01^(2/3) * 0.1 =
// 0.0696238 m/s; a straight step 25 / v = 359.07 s = 0.099742 h, a diagonal
// one 35.355339 / v = 507.81 s = 0.141057 h; into a cell of slope 0 twice the
// length in seconds: 50 s = 0.013889 h straight, 70.71 s = 0.019642 h
// diagonal.
constexpr double kStraight = 0.099742, kDiagonal = 0.141057, kFlat = 50.0 / 3600.0;

class FlowtimeTest : public GridsTest {
 protected:
  // Variables 1..9: EzgId, SystemelementId, FlowDir, FlowAcc, Slope,
  // mapping, FlowTime, EzgNodes, OutputZfl.
  void SetUp() override {
    GridsTest::SetUp();
    ASSERT_TRUE(TVARIA_INI(9));
    for (int32_t v = 1; v <= 9; ++v) ASSERT_EQ(TVARIA_CREATE(), v);
    const char* names[] = {"ezg.asc", "sys.asc", "dir.asc", "acc.asc", "slope.asc", "map.txt",
                           "ft.asc",  "nodes.asc", "zfl.txt"};
    for (int32_t v = 1; v <= 9; ++v) TVARIA_LET_STRING(v, dir_.file(names[v - 1]));
  }

  // A 6-line grid of the rows; cell size and x corner as texts.
  void grid(const std::string& name, const std::vector<std::string>& rows, const std::string& cellsize = "25",
            const std::string& xll = "1000.0") {
    const size_t ncols = std::count(rows[0].begin(), rows[0].end(), ' ') + 1;
    std::vector<std::string> lines = {"NCOLS " + std::to_string(ncols), "NROWS " + std::to_string(rows.size()),
                                      "XLLCORNER " + xll, "YLLCORNER 2000.0", "CELLSIZE " + cellsize,
                                      "NODATA_VALUE -9999."};
    lines.insert(lines.end(), rows.begin(), rows.end());
    grid_file(name, lines);
  }

  // The grids of the worked example (3 rows, 4 columns), see the test.
  void example_grids() {
    grid("dir.asc", {"1 4 16 -9999", "2 0 64 64", "1 1 128 4"});
    grid("ezg.asc", {"1 1 1 1", "1 1 1 1", "1 1 1 1"});
    grid("sys.asc", {"-9999 7 7 7", "7 7 7 7", "7 7 7 7"});
    grid("acc.asc", {"0 2 0 0", "0 4 1 0", "0 1 9 0"});
    grid("slope.asc", {"1 1 1 1", "1 0 1 1", "1 1 1 1"});
    dir_.write("map.txt", "# Name, Id, Flaeche\n\nBach,7,12500.0\n'Obere Aue' 99 20000\n");
  }

  bool run(const std::vector<std::string>& extra = {}) {
    TGIS_TERMINATE();
    EXPECT_TRUE(TFLOWTIME_INI(1));
    EXPECT_EQ(TFLOWTIME_CREATE(), 1);
    std::vector<std::string> lines = {"EzgId=%1",   "SystemelementId=%2", "FlowDir=%3",     "FlowAcc=%4",
                                      "Slope=%5",   "MappingSysElemEzgId=%6", "OutputFlowTime=%7",
                                      "OutputEzgNodes=%8"};
    bool has_count = false, has_dt = false, has_zfl = false;
    for (const std::string& l : extra) {
      has_count |= l.rfind("CountEzg=", 0) == 0;
      has_dt |= l.rfind("deltaT_h=", 0) == 0;
      has_zfl |= l.rfind("OutputZfl=", 0) == 0;
    }
    lines.insert(lines.end(), extra.begin(), extra.end());
    if (!has_count) lines.push_back("CountEzg=3");
    if (!has_dt) lines.push_back("deltaT_h=0.1");
    if (!has_zfl) lines.push_back("OutputZfl=%9");
    lines.insert(lines.end(), {"kst=15", "rhy=0.01"});
    const std::string file = task_file(lines);
    EXPECT_TRUE(TFLOWTIME_READ(1, "S", kTemplateUnit, file));
    entries();
    return TFLOWTIME_PROCESS(1);
  }

  std::vector<std::string> lines_of(const std::string& name) {
    std::vector<std::string> out;
    std::string text = TempDir::read(dir_.file(name)), line;
    for (char c : text) {
      if (c == '\n') {
        out.push_back(line);
        line.clear();
      } else if (c != '\r') {
        line += c;
      }
    }
    return out;
  }
  bool exists(const std::string& name) { return std::filesystem::exists(dir_.file(name)); }

  static std::string cp(std::string_view utf8) { return utf8_to_cp1252(utf8); }
};

TEST_F(FlowtimeTest, StepTimesFromTheStricklerVelocity) {
  EXPECT_NEAR(flowtime_step_hours(25.0f * 1.4142135f, 1.0f, 15.0f, 0.01f), kDiagonal, 1e-6);
  EXPECT_NEAR(flowtime_step_hours(25.0f * 1.4142135f, 1.0f, 15.0f, 0.01f) * 3600.0, 507.8, 0.05);
  EXPECT_NEAR(flowtime_step_hours(25.0f, 1.0f, 15.0f, 0.01f), kStraight, 1e-6);
  // No velocity, or no number: twice the length in seconds.
  const struct {
    float slope, kst, rhy;
  } slow[] = {{0.0f, 15.0f, 0.01f}, {-1.0f, 15.0f, 0.01f}, {1.0f, 0.0f, 0.01f}, {1.0f, 15.0f, 0.0f},
              {1.0f, 15.0f, -0.01f}};
  for (const auto& s : slow) EXPECT_NEAR(flowtime_step_hours(25.0f, s.slope, s.kst, s.rhy), kFlat, 1e-7);
}

// The worked example, 25 m cells, slope 1 % but 0 at (2,2); the outlet of
// catchment 1 is (3,3), its largest flow accumulation 9.
//   FlowDir           flow times (h)
//    1   4  16  nd     (1,1) E, S into the sink (2,2): s + flat = 0.113631
//    2   0  64  64     (1,2) S into the sink: flat = 0.013889
//    1   1 128   4     (1,3) W, S: s + flat = 0.113631; (1,4) no data
// (2,1) SE into (3,2), which drains into the outlet: d = 0.141055
// (2,2) code 0: 0; (2,3) N, W, S: 2 s + flat = 0.213373
// (2,4) N into a no-data cell: 0; (3,1) E into (3,2): s = 0.099742
// (3,2) into the outlet: 0; (3,3) the outlet itself walks on: NE into (2,4),
// whose step ends: d = 0.141055; (3,4) S off the grid: 0.
TEST_F(FlowtimeTest, TheWorkedExampleWritesItsGridsAndFunctions) {
  example_grids();
  ASSERT_TRUE(run());
  EXPECT_EQ(errors(), std::vector<std::string>{});
  EXPECT_EQ(lines_of("ft.asc"), (std::vector<std::string>{
                                    "NCOLS         4", "NROWS         3", "XLLCORNER     1000.000000",
                                    "YLLCORNER     2000.000000", "CELLSIZE      25", "NODATA_VALUE  -9999.",
                                    "       0.11       0.01       0.11   -9999.00",
                                    "       0.14       0.00       0.21       0.00",
                                    "       0.10       0.00       0.14       0.00"}));
  const std::vector<std::string> nodes = lines_of("nodes.asc");
  ASSERT_EQ(nodes.size(), 9u);
  EXPECT_EQ(nodes[6], "      -9999      -9999      -9999      -9999");
  EXPECT_EQ(nodes[8], "      -9999      -9999          1      -9999");
  // Id 7: ten cells ((1,1) has no id, (1,4) no flow direction) with the
  // times 0 (4 cells), 0.013889, 0.099742 | 0.113631, 0.141055 (2) |
  // 0.213373: 6, 9, 10 cells of 625 m2 below 0.1, 0.2 and 0.3 h, scaled by
  // 12500 / 6250 = 2. The largest time 0.213 / 0.1 gives 2 + 3 = 5.
  // Id 99 has no cell: five times of 100 / 0.15 / 3600 / 5 = 0.037037 h
  // steps, 2 and 5 of them below 0.1 and 0.2 h: 1250 and 3125 m2 scaled by
  // 20000 / 3125 = 6.4; the largest 0.185 gives 1 + 3 = 4.
  const std::string czeile1 = "Bach      0 1 1 0 0   50.10  3000.0" + std::string(512 - 35, ' ');
  const std::string czeile2 = "Obere Aue 0 1 1 0 0   40.10  3000.0" + std::string(512 - 35, ' ');
  EXPECT_EQ(lines_of("zfl.txt"),
            (std::vector<std::string>{"ZFL       Fuer das Teilgebiet: Bach", czeile1, "XY-WERTE T in h     F in m**2",
                                      "       0.00             0", "       0.10          7500",
                                      "       0.20         11250", "       0.30         12500",
                                      "    3000.00         12500",
                                      "ZFL       Fuer das Teilgebiet: Obere Aue (ohne Elemente)", czeile2,
                                      "XY-WERTE T in h     F in m**2", "       0.00             0",
                                      "       0.10          8000", "       0.20         20000",
                                      "    3000.00         20000"}));
}

// The flow times of every cell by a literal walk: from the cell downstream
// until the next cell is off the grid, without a flow direction, an outlet
// or a cell already passed.
std::vector<double> walked_flow_times(const TFLOWTIME& job, const Grid2D<int32_t>& dir, const Grid2D<int32_t>& nodes,
                                      const Grid2D<float>& slope) {
  std::vector<double> out;
  const int32_t nd = -9999;
  for (int32_t r = 1; r <= job.NROWS; ++r) {
    for (int32_t c = 1; c <= job.NCOLS; ++c) {
      if (dir(r, c) == nd) {
        out.push_back(nd);
        continue;
      }
      std::set<std::pair<int32_t, int32_t>> passed = {{r, c}};
      double sum = 0.0;
      int32_t cr = r, cc = c;
      while (true) {
        int32_t dr = 0, dc = 0;
        if (!d8_step(dir(cr, cc), dr, dc)) break;
        const int32_t nr = cr + dr, nc = cc + dc;
        if (nr < 1 || nr > job.NROWS || nc < 1 || nc > job.NCOLS || dir(nr, nc) == nd || nodes(nr, nc) == 1) break;
        if (!passed.insert({nr, nc}).second) break;
        const bool diag = dr != 0 && dc != 0;
        sum += flowtime_step_hours(job.CELLSIZE * (diag ? 1.4142135f : 1.0f), slope(nr, nc), job.kst, job.rhy);
        cr = nr, cc = nc;
      }
      out.push_back(sum);
    }
  }
  return out;
}

TEST_F(FlowtimeTest, FlowTimesAgreeWithALiteralWalkOnRandomGridsWithRings) {
  std::mt19937 rng(120);
  const int32_t codes[] = {1, 2, 4, 8, 16, 32, 64, 128, 0, -9999, 3};
  int32_t grids_with_rings = 0;
  for (int trial = 0; trial < 60; ++trial) {
    TFLOWTIME job;
    job.NROWS = 1 + static_cast<int32_t>(rng() % 7);
    job.NCOLS = 1 + static_cast<int32_t>(rng() % 7);
    job.CELLSIZE = 25.0f;
    job.NODATA = -9999.0f;
    job.kst = 15.0f;
    job.rhy = 0.01f;
    GisWorkArrays& w = grids_state().work;
    w.M_I4FLOWDIR2D.allocate(job.NROWS, job.NCOLS);
    w.M_I4EZGNODES2D.allocate(job.NROWS, job.NCOLS);
    w.M_R4SLOPE2D.allocate(job.NROWS, job.NCOLS);
    w.M_I4SYSELEMID2D.allocate(job.NROWS, job.NCOLS);
    w.M_R4FLOWTIME2D.allocate(job.NROWS, job.NCOLS);
    for (int32_t& v : w.M_I4FLOWDIR2D.cells()) v = codes[rng() % (trial % 2 == 0 ? 8 : 11)];
    // Some pairs pointing at each other.
    if (job.NCOLS > 1) w.M_I4FLOWDIR2D(1, 1) = 1, w.M_I4FLOWDIR2D(1, 2) = 16;
    for (int32_t& v : w.M_I4EZGNODES2D.cells()) v = rng() % 9 == 0 ? 1 : -9999;
    for (float& v : w.M_R4SLOPE2D.cells()) v = static_cast<float>(rng() % 400) / 100.0f;
    const std::vector<double> expected = walked_flow_times(job, w.M_I4FLOWDIR2D, w.M_I4EZGNODES2D, w.M_R4SLOPE2D);
    ASSERT_TRUE(TFLOWTIME_PROCESS_CALCFLOWTIME(job));
    const std::span<const float> got = w.M_R4FLOWTIME2D.cells();
    for (size_t c = 0; c < expected.size(); ++c)
      ASSERT_NEAR(got[c], expected[c], 1e-5 * std::max(1.0, std::abs(expected[c]))) << "trial " << trial << " cell " << c;
    for (const std::string& wtext : warnings()) grids_with_rings += wtext.find("Ringe") != std::string::npos;
    TGIS_FREE_GRIDS();
  }
  EXPECT_GT(grids_with_rings, 10);
}

TEST_F(FlowtimeTest, ARingIsWalkedOnceRoundAndNamedInOneWarning) {
  // Four cells of a 2 x 3 grid leading round: (1,1) E, (1,2) S, (2,2) W,
  // (2,1) N; (1,3) W into them, (2,3) S off the grid. Slope 1 %: straight
  // steps of 0.099742 h.
  grid("dir.asc", {"1 4 16", "64 16 4"});
  grid("ezg.asc", {"1 1 1", "1 1 2"});
  grid("sys.asc", {"7 7 7", "7 7 7"});
  grid("acc.asc", {"1 1 1", "1 1 1"});
  grid("slope.asc", {"1 1 1", "1 1 1"});
  dir_.write("map.txt", "Bach 7 6\n");
  ASSERT_TRUE(run());
  // (1,1) is the outlet of catchment 1 (first of the ties): no ring, the
  // paths end before it: (1,1) three steps, (1,2) two, (1,3) three, (2,1)
  // none, (2,2) one.
  EXPECT_EQ(lines_of("ft.asc")[6], "       0.30       0.20       0.30");
  EXPECT_EQ(lines_of("ft.asc")[7], "       0.00       0.10       0.00");
  EXPECT_EQ(warnings(), std::vector<std::string>{});
  // The outlet off the ring: every ring cell walks three steps and stops
  // before itself, (1,3) four.
  grid("acc.asc", {"1 1 1", "1 1 5"});
  grid("ezg.asc", {"2 2 2", "2 2 2"});
  ASSERT_TRUE(run());
  EXPECT_EQ(lines_of("ft.asc")[6], "       0.30       0.30       0.40");
  EXPECT_EQ(lines_of("ft.asc")[7], "       0.30       0.30       0.00");
  EXPECT_EQ(warnings(), std::vector<std::string>{cp(
                            "In Datei \"" + dir_.file("dir.asc") +
                            "\" laufen die Fliessrichtungen von 4 Zellen in 1 Ringe (erste Ringzelle: Zeile 1, "
                            "Spalte 1); die Fliesswege enden vor der ersten schon durchlaufenen Zelle! "
                            "{TFLOWTIME_PROCESS_CALCFLOWTIME}")});
}

TEST_F(FlowtimeTest, OutletsTakeTheLargestAccumulationAndLeaveIdZeroOut) {
  TFLOWTIME job;
  job.NROWS = 2;
  job.NCOLS = 3;
  job.NODATA = -9999.0f;
  job.CountEzg = 2;
  GisWorkArrays& w = grids_state().work;
  w.M_I4EZGID2D.allocate(2, 3);
  w.M_I4FLOWACC2D.allocate(2, 3);
  w.M_I4EZGNODES2D.allocate(2, 3);
  // Id 0 holds the largest value; catchment 5 ties at 4 in (1,3) and (2,1):
  // the upper row wins. Catchment 6 has one cell.
  const int32_t ids[] = {0, 0, 5, 5, 6, -9999};
  const int32_t acc[] = {99, 98, 4, 4, 1, 100};
  std::copy(std::begin(ids), std::end(ids), w.M_I4EZGID2D.cells().begin());
  std::copy(std::begin(acc), std::end(acc), w.M_I4FLOWACC2D.cells().begin());
  ASSERT_TRUE(TLOWTIME_PROCESS_CALCNODES(job));
  const std::vector<int32_t> nodes(w.M_I4EZGNODES2D.cells().begin(), w.M_I4EZGNODES2D.cells().end());
  EXPECT_EQ(nodes, (std::vector<int32_t>{-9999, -9999, 1, -9999, 1, -9999}));
  // A third id finds no slot.
  w.M_I4EZGID2D(2, 3) = 17;
  EXPECT_FALSE(TLOWTIME_PROCESS_CALCNODES(job));
  EXPECT_EQ(errors(), std::vector<std::string>{"EzgID mit der ID \"        17\" nicht gefunden! "
                                               "{TLOWTIME_PROCESS_CALCNODES}!"});
  TGIS_FREE_GRIDS();
}

// The classes of the time-area step on given flow times (cells of 10 m).
class ZflTest : public FlowtimeTest {
 protected:
  std::vector<std::string> zfl(std::vector<float> times, float dt, float area) {
    TFLOWTIME job;
    job.OBJNR = 1;
    job.CELLSIZE = 10.0f;
    job.deltaT_h = dt;
    job.MappingSysElemEzgId = dir_.file("map.txt");
    job.OutputZfl = dir_.file("zfl.txt");
    dir_.write("map.txt", "A 3 " + std::to_string(area) + "\n");
    flowtime_entries().clear();
    for (float t : times) flowtime_entries().emplace_back(3, t);
    EXPECT_TRUE(TFLOWTIME_PROCESS_CALCZFL(job));
    std::vector<std::string> out = lines_of("zfl.txt");
    out.erase(out.begin(), out.begin() + 3);
    return out;
  }
  static std::string zfl_pair_text(float t, int64_t f) {
    char buf[40];
    std::snprintf(buf, sizeof buf, " %10.2f %13lld", static_cast<double>(t), static_cast<long long>(f));
    return buf;
  }
};

TEST_F(ZflTest, ClassesCountTheTimesNotAboveEachBound) {
  // All times within the first class: one class of the whole area; the
  // largest time 0.25 / 0.25 gives 1 + 3.
  EXPECT_EQ(zfl({0.1f, 0.25f}, 0.25f, 500.0f),
            (std::vector<std::string>{"       0.00             0", "       0.25           500",
                                      "    3000.00           500"}));
  EXPECT_EQ(lines_of("zfl.txt")[1].substr(19, 8), "   40.25");
  // Largest 0.3 with 0.25: two classes, 1 + 3 = 4 in the second line.
  EXPECT_EQ(zfl({0.1f, 0.3f}, 0.25f, 1000.0f),
            (std::vector<std::string>{"       0.00             0", "       0.25           500",
                                      "       0.50          1000", "    3000.00          1000"}));
  EXPECT_EQ(lines_of("zfl.txt")[1].substr(19, 4), "   4");
  // Largest 0.5 exactly: two classes, count 5, one more than the four pairs.
  EXPECT_EQ(zfl({0.5f}, 0.25f, 100.0f).size(), 4u);
  EXPECT_EQ(lines_of("zfl.txt")[1].substr(19, 4), "   5");
}

TEST_F(ZflTest, ClassCountsAgreeWithCountingTheSortedTimes) {
  // The classes as the sorted times are walked: the bound grows by deltaT_h
  // in single precision and takes every time not above it.
  std::mt19937 rng(205);
  for (int trial = 0; trial < 20; ++trial) {
    std::vector<float> times(1 + rng() % 40);
    for (float& t : times) t = static_cast<float>(rng() % 3000) / 1000.0f;  // multiples of 0.001 up to 3 h
    const float dt = trial % 2 == 0 ? 0.1f : 0.25f;
    std::vector<float> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> expected = {"       0.00             0"};
    float bound = 0.0f;
    size_t j = 0;
    int64_t area = 0;
    while (true) {
      bound += dt;
      while (j < sorted.size() && !(sorted[j] > bound)) ++j, area += 100;
      expected.push_back(zfl_pair_text(bound, area));
      if (j == sorted.size()) break;
    }
    expected.push_back(zfl_pair_text(3000.0f, area));
    // The mapping area equal to the cells' area: no scaling.
    EXPECT_EQ(zfl(times, dt, static_cast<float>(area)), expected) << "trial " << trial;
  }
}

TEST_F(ZflTest, FiveHundredClassesAtMostWithAWarning) {
  // 0.01 h classes: a time of 7 h would need 700; two of three cells count.
  const std::vector<std::string> pairs = zfl({0.005f, 0.015f, 7.0f}, 0.01f, 300.0f);
  ASSERT_EQ(pairs.size(), 502u);
  EXPECT_EQ(pairs[1], "       0.01           150");
  EXPECT_EQ(pairs[500], "       5.00           300");
  EXPECT_EQ(pairs[501], "    3000.00           300");
  EXPECT_EQ(warnings(), std::vector<std::string>{cp("Zeitflächenfunktion von Ezg: A nach 500 Klassen beendet, 1 "
                                                    "Zellen nicht erfasst! {TFLOWTIME_PROCESS_CALCZFL}")});
}

TEST_F(FlowtimeTest, RefusalsOfTheRun) {
  const std::string ft = dir_.file("ft.asc");
  const struct {
    const char* what;
    std::vector<std::string> extra;
    std::function<void()> change;
    std::string error;
    bool grids_read;
  } cases[] = {
      {"a cell size with a decimal point", {}, [this] { grid("slope.asc", {"1 1 1 1", "1 0 1 1", "1 1 1 1"}, "25.0"); },
       "Fehler beim Lesen des Headers aus Datei \"" + dir_.file("slope.asc") + "\" {TFLOWTIME_PROCESS_READ}!", true},
      {"x corner 2e-6 off", {}, [this] { grid("acc.asc", {"0 2 0 0", "0 4 1 0", "0 1 9 0"}, "25", "1000.000002"); },
       "In Datei \"" + dir_.file("acc.asc") + "\" sind Angaben im Header unterschiedlich zum Header in \"" +
           dir_.file("dir.asc") + "\"!", true},
      {"a short data part", {}, [this] { grid("acc.asc", {"0 2 0 0", "0 4 1 0"}); grid_file("acc.asc", {"NCOLS 4", "NROWS 3", "XLLCORNER 1000.0", "YLLCORNER 2000.0", "CELLSIZE 25", "NODATA_VALUE -9999.", "0 2 0 0", "0 4 1 0 0 1 9"}); },
       "Fehler beim Lesen der Werte aus Datei \"" + dir_.file("acc.asc") + "\" bei Zeile 3 {TFLOWTIME_PROCESS_READ}!", true},
      {"a blank OutputZfl", {}, [] { TVARIA_LET_STRING(9, ""); },
       "Input für Variable \"%9\" nicht gesetzt! {TFLOWTIME_PROCESS}", false},
      {"a blank grid name", {}, [] { TVARIA_LET_STRING(4, " "); },
       "Input für Variable \"%4\" nicht gesetzt! {TFLOWTIME_PROCESS}", false},
      {"CountEzg 0", {"CountEzg=0"}, [] {},
       "Input für Variable \"CountEzg\" ist unzulässig (muss >0 sein)! {TFLOWTIME_PROCESS}", false},
      {"deltaT_h 0", {"deltaT_h=0"}, [] {},
       "Input für Variable \"deltaT_h\" ist unzulässig (muss >0 sein)! {TFLOWTIME_PROCESS}", false},
      {"a mapping line without an id", {}, [this] { dir_.write("map.txt", "# c\nBach x 12\n"); },
       "Fehler beim Lesen der Zeile 2 in Datei \"" + dir_.file("map.txt") + "\" {TFLOWTIME_PROCESS_CALCZFL}!", true},
      {"no cell with an id", {}, [this] { grid("sys.asc", {"-9999 -9999 -9999 -9999", "-9999 -9999 -9999 -9999", "-9999 -9999 -9999 -9999"}); },
       "In temporärer Datei \"%1taskgistmpout.tmp$\" sind keine Einträge zur Ermittlung von Zeitflächenfunktionen "
       "enthalten! {TFLOWTIME_PROCESS}_CALCZFL", true},
      {"the FlowTime header cannot be written", {}, [] { grid_write_fail_after(0); },
       "Fehler beim Schreiben des Headers in Datei \"" + ft + "\" {TFLOWTIME_WRITE_GRIDHEADER}!", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    example_grids();
    std::filesystem::remove(dir_.file("ft.asc"));
    std::filesystem::remove(dir_.file("nodes.asc"));
    c.change();
    EXPECT_FALSE(run(c.extra));
    EXPECT_EQ(errors(), std::vector<std::string>{cp(c.error)});
    if (!c.grids_read) {
      EXPECT_FALSE(exists("ft.asc"));
    }
    grid_write_fail_after(-1);
    TVARIA_LET_STRING(9, dir_.file("zfl.txt"));
    TVARIA_LET_STRING(4, dir_.file("acc.asc"));
  }
  // The x corner within 1e-6 is accepted; a job number no job has is true.
  example_grids();
  grid("acc.asc", {"0 2 0 0", "0 4 1 0", "0 1 9 0"}, "25", "1000.000001");
  EXPECT_TRUE(run());
  EXPECT_EQ(errors(), std::vector<std::string>{});
  EXPECT_TRUE(TFLOWTIME_PROCESS(7));
  EXPECT_EQ(entries(), std::vector<LogEntry>{});
}

}  // namespace
}  // namespace qx::test
