// The real program runs a task file with one job of each grid type on
// hand-made grids: every READ logs its warnings and defaults, a RASTER job
// whose Input names a file instead of a variable fails its task while the
// next tasks go on, the processing of GRID_TO_TIMESERIES, RASTER and
// GIS_EXTREM names itself as not part of this build, and GIS_FLOWTIME and
// GIS_MUSLE refuse their unset FlowDir variable.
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

// The log lines that end with the text, in the order of the log.
std::vector<std::string> ending_with(const std::vector<std::string>& lines, const std::string& text) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.size() >= text.size() && l.compare(l.size() - text.size(), text.size(), text) == 0) out.push_back(l);
  return out;
}

TEST(GridsRun, OneJobOfEachTypeReadsAndNamesItsProcessing) {
  TempDir dir;
  const fs::path proj = qx::test::copy_minimal_project(dir);
  for (const auto& f : fs::directory_iterator(fs::path(QX_TEST_DIR) / "grids")) {
    std::string t = TempDir::read(f.path().string());
    for (size_t p = t.find("@DIR@"); p != std::string::npos; p = t.find("@DIR@", p)) t.replace(p, 5, proj.string());
    std::ofstream((proj / f.path().filename()).string(), std::ios::binary) << t;
  }
  dir.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj.string() + "\r\nSystem=Demo\r\nPostProcessing=1\r\n");
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir.path() / "OrvelDomain.ini");

  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir.path());
  const std::string log_text = TempDir::read(dir.file("tasksrv.Grids.tsk.log"));
  const std::vector<std::string> log = qx::test::lines_of(log_text);
  ASSERT_FALSE(log.empty()) << job.out;

  // The READs of the first task: each job's warnings and defaults.
  const struct {
    const char* text;
    size_t count;
  } expected[] = {
      {"WARNING;In section G2T:Attribute <Key> could not be found.", 1},
      {"WARNING;In section G2T:Attribute <RememberInputGridFile> could not be found.", 1},
      {"WARNING;In section G2T:Attribute <RasterType> could not be found. Set to 0=INTEGER  !", 1},
      {"WARNING;In section G2T:Attribute <Scaling> could not be found. Set to 1.0  !", 1},
      {"WARNING;In section RAS:Attribute <CalcMode> could not be found. Set to 0=AVERAGE  !", 2},
      {"WARNING;In section RAS:Attribute <OutMode> could not be found. Set to 0=Values only!", 2},
      {"WARNING;In section RAS:Attribute <CommentHeader> could not be found. Set to FALSE  !", 2},
      {"WARNING;FLT:Attribut \"kst\" ist nicht angegeben. Wird auf (default):    15.000 gesetzt!", 2},
      {"WARNING;FLT:Attribut \"rhy\" ist nicht angegeben. Wird auf (default):     0.010 gesetzt!", 2},
      {"WARNING;FLT:Attribut \"deltaT_h\" ist nicht angegeben. Wird auf (default):     0.250 gesetzt!", 2},
      {"WARNING;EXT:Attribut \"UseRelatedGrid\" ist nicht angegeben. Wird auf 0=FALSE\" gesetzt!", 2},
      {"WARNING;EXT:Attribut \"RelatedFormat\" ist nicht gesetzt. Wird zu \"GRD\" gesetzt!", 2},
      {"WARNING;MUS: Attribute {RainfallErosivityGrid} is not set as variable!", 2},
      {"WARNING;In section MUS:Attribute <FlowDirToArcGis> could not be found. Set to 0=FALSE!", 2},
      {"WARNING;In section MUS:Attribute <OutUnitOfArea> could not be found. Set to ha!", 2},
      // The second task: its one job cannot be read, and the next task runs.
      {"ERROR;RASBAD:Attribute {Input} must be a variable!", 1},
      {"ERROR;Job   1 konnte nicht eingelesen werden!", 1},
      // The processing of each type is not part of this build.
      {"ERROR;Job type \"GRID_TO_TIMESERIES\" is not available in this build {TGRDTOTS_PROCESS}!", 1},
      {"ERROR;Job type \"RASTER\" is not available in this build {TASCGRD_PROCESS}!", 1},
      // GIS_FLOWTIME and GIS_MUSLE run and find their FlowDir variable unset.
      {"ERROR;Input f\xFCr Variable \"%3\" nicht gesetzt! {TFLOWTIME_PROCESS}", 1},
      {"ERROR;Job type \"GIS_EXTREM\" is not available in this build {TEXTREM_PROCESS}!", 1},
      {"ERROR;Input for variable \"%3\" not set! {TMUSLE_PROCESS}", 1},
  };
  for (const auto& e : expected) {
    EXPECT_EQ(ending_with(log, e.text).size(), e.count) << e.text << "\n" << log_text;
  }
}

}  // namespace
