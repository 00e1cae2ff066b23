// The real program runs GIS_FLOWTIME and GIS_MUSLE on hand-made 4 x 4 grids
// of two catchments with one sediment trap, and writes their grids and
// time-area functions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/text_lines.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

// The grids (25 m cells, NODATA -9999): catchment 1 (system element 101) in
// columns 1-2, catchment 2 (102) in columns 3-4; every cell drains south,
// row 4 east into the sinks (4,2) and (4,4), the outlets by their largest
// flow accumulation 7:
//   FlowDir  4 4 4 4 / 4 4 4 4 / 4 4 4 4 / 1 0 1 0
//   FlowAcc  0 0 0 0 / 1 1 1 1 / 2 2 2 2 / 3 7 3 7
//   Slope    1 % in rows 1-3, 4 % in row 4
//
// Flow times, kst 15, rhy 0.01: v = 15 * 0.01^(2/3) * sqrt(s / 100) is
// 0.0696238 m/s at 1 % and 0.1392477 m/s at 4 %; a 25 m step into a 1 %
// cell takes 0.099742 h, into a 4 % cell 0.049871 h. Column 1: (1,1) three
// steps to (4,1), whose next cell is the outlet: 0.249355; (2,1) 0.149613;
// (3,1) 0.049871; (4,1) 0. Column 2: (1,2) 0.199484, (2,2) 0.099742, (3,2)
// and the outlet (4,2) 0. Columns 3 and 4 alike.
//
// Time-area functions, deltaT_h 0.1, 625 m2 per cell: each catchment's
// eight times sorted 0 0 0 0.0499 0.0997 | 0.1496 0.1995 | 0.2494: 5, 7 and 8
// cells below 0.1, 0.2, 0.3 h: 3125, 4375, 5000 m2; scaled to 10000 m2
// (factor 2) and to 5000 m2 (factor 1). The largest time 0.249 / 0.1 gives
// 2 + 3 = 5 classes in the second line.
//
// Soil loss, R 5000, K 0.4, C 0.1, P 1, cs / 22.13 = 1.129688, 0.0625 ha:
//   LS (exponent 0.2 at 1 %, 0.4 at 4 %; polynomial 0.1165 and 0.349)
//     F 0: 0; F 1: 1.129688^0.2 * 0.1165 = 0.119376;
//     F 2: 2.259376^0.2 * 0.1165 = 0.137127; F 3: 3.389064^0.4 * 0.349 =
//     0.568666; F 7: 7.907816^0.4 * 0.349 = 0.798083.
//   soil loss per ha 200 LS: 0, 23.8752, 27.4254, 113.7332, 159.6166;
//   per cell (/16): L1 1.492202, L2 1.714090, L3 7.108327, L7 9.976038.
//   Accumulated: column 1 L1 = 1.49, L1 + L2 = 3.21, L1 + L2 + L3 = 10.31;
//   column 2 the same down to (3,2), the sink 9.976 + 3.206 + 10.315 =
//   23.497. The trap 0.5 at (3,3) lets half of L1 pass: (3,3) L2 + 0.5 L1
//   = 2.460, (4,3) 7.108 + 1.714 + 0.746 = 9.569, the sink (4,4)
//   9.976 + 3.206 + 9.569 = 22.751.
TEST(GridsFlowRun, FlowTimesTimeAreaFunctionsAndSoilLossesOfTwoCatchments) {
  TempDir dir;
  const fs::path proj = qx::test::copy_minimal_project(dir);
  qx::test::copy_test_folder("grids_flow", proj);
  dir.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj.string() + "\r\nSystem=Demo\r\nPostProcessing=1\r\n");
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir.path() / "OrvelDomain.ini");

  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir.path());
  const std::string log_text = TempDir::read(dir.file("tasksrv.Flow.tsk.log"));
  ASSERT_FALSE(log_text.empty()) << job.out;
  EXPECT_EQ(log_text.find(";ERROR;"), std::string::npos) << log_text;
  // The READs warn of their absent attributes; the runs warn of nothing.
  EXPECT_EQ(log_text.find(";WARNING;", log_text.find("{TASK_PROCESS}")), std::string::npos) << log_text;
  const auto file = [&](const char* name) { return qx::test::lines_of(TempDir::read((proj / name).string())); };

  const std::vector<std::string> flow_header = {"ncols         4",           "nrows         4",
                                                "xllcorner     500000.000000", "yllcorner     5200000.000000",
                                                "cellsize      25",          "NODATA_value  -9999."};
  std::vector<std::string> times = flow_header, nodes = flow_header;
  times.insert(times.end(), {"       0.25       0.20       0.25       0.20", "       0.15       0.10       0.15       0.10",
                             "       0.05       0.00       0.05       0.00", "       0.00       0.00       0.00       0.00"});
  const std::string none = "      -9999";
  nodes.insert(nodes.end(), {none + none + none + none, none + none + none + none, none + none + none + none,
                             none + "          1" + none + "          1"});
  EXPECT_EQ(file("flowtime.asc"), times);
  EXPECT_EQ(file("nodes.asc"), nodes);
  const auto block = [](const std::string& name, const std::vector<std::string>& areas) {
    std::string czeile = name;
    czeile.resize(10, ' ');
    czeile += "0 1 1 0 0   50.10  3000.0";
    czeile.resize(512, ' ');
    std::vector<std::string> b = {"ZFL       Fuer das Teilgebiet: " + name, czeile, "XY-WERTE T in h     F in m**2",
                                  "       0.00             0"};
    const char* t[] = {"       0.10", "       0.20", "       0.30", "    3000.00"};
    for (size_t k = 0; k < areas.size(); ++k) b.push_back(t[k] + std::string(" ") + areas[k]);
    return b;
  };
  std::vector<std::string> zfl = block("Links", {"         6250", "         8750", "        10000", "        10000"});
  const std::vector<std::string> right = block("Rechts", {"         3125", "         4375", "         5000", "         5000"});
  zfl.insert(zfl.end(), right.begin(), right.end());
  EXPECT_EQ(file("zfl.txt"), zfl);

  const std::vector<std::string> musle_header = {"ncols         4",           "nrows         4",
                                                 "xllcorner     500000.000000", "yllcorner     5200000.000000",
                                                 "cellsize      25.000",      "NODATA_value  -9999."};
  std::vector<std::string> ls = musle_header, eros = musle_header, acc = musle_header;
  ls.insert(ls.end(), {"       0.00       0.00       0.00       0.00", "       0.12       0.12       0.12       0.12",
                       "       0.14       0.14       0.14       0.14", "       0.57       0.80       0.57       0.80"});
  eros.insert(eros.end(), {"       0.00       0.00       0.00       0.00", "      23.88      23.88      23.88      23.88",
                           "      27.43      27.43      27.43      27.43", "     113.73     159.62     113.73     159.62"});
  const auto row = [](std::initializer_list<const char*> v) {
    std::string s;
    for (const char* x : v) s += std::string(16 - std::string(x).size(), ' ') + x;
    return s;
  };
  acc.insert(acc.end(), {row({"0.0", "0.0", "0.0", "0.0"}), row({"1.5", "1.5", "1.5", "1.5"}),
                         row({"3.2", "3.2", "2.5", "3.2"}), row({"10.3", "23.5", "9.6", "22.8"})});
  EXPECT_EQ(file("ls.asc"), ls);
  EXPECT_EQ(file("eros.asc"), eros);
  EXPECT_EQ(file("accum.asc"), acc);
}

}  // namespace
