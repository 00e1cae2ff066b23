// The READ of the five grid job types: their attributes from a section of
// the task file, the defaults and messages of absent keys, variable
// references and the refusals.
#include <gtest/gtest.h>

#include "core/cp1252.h"
#include "grids_fixture.h"

namespace qx::test {
namespace {

class GridJobsTest : public GridsTest {
 protected:
  // A fresh job of the type reading section [S] of a task file of the lines;
  // the entries before the READ are dropped.
  bool read(bool (*ini)(int32_t), int32_t (*create)(), bool (*read)(int32_t, std::string_view, int32_t, std::string_view),
            const std::vector<std::string>& lines) {
    TGIS_TERMINATE();
    EXPECT_TRUE(ini(1));
    EXPECT_EQ(create(), 1);
    const std::string file = task_file(lines);
    entries();
    return read(1, "S", kTemplateUnit, file);
  }
  bool grdtots(const std::vector<std::string>& lines) { return read(TGRDTOTS_INI, TGRDTOTS_CREATE, TGRDtoTS_READ, lines); }
  bool raster(const std::vector<std::string>& lines) { return read(TASCGRD_INI, TASCGRD_CREATE, TASCGRD_READ, lines); }
  bool flowtime(const std::vector<std::string>& lines) {
    return read(TFLOWTIME_INI, TFLOWTIME_CREATE, TFLOWTIME_READ, lines);
  }
  bool extrem(const std::vector<std::string>& lines) { return read(TEXTREM_INI, TEXTREM_CREATE, TEXTREM_READ, lines); }
  bool musle(const std::vector<std::string>& lines) { return read(TMUSLE_INI, TMUSLE_CREATE, TMUSLE_READ, lines); }

  static std::string cp(std::string_view utf8) { return utf8_to_cp1252(utf8); }
};

TEST_F(GridJobsTest, GridToTimeseriesDefaultsAndRequiredLists) {
  ASSERT_TRUE(grdtots({"PointToTimeSeriesList=pts.txt", "InputGridFile=grids.txt"}));
  const std::vector<std::string> got = log();
  EXPECT_EQ(got, (std::vector<std::string>{
                     "PROGRESS; - ---{TGRDtoTS_READ}",
                     "WARNING;In section S:Attribute <Key> could not be found.",
                     "WARNING;In section S:Attribute <RememberInputGridFile> could not be found.",
                     "WARNING;In section S:Attribute <RasterType> could not be found. Set to 0=INTEGER  !",
                     "WARNING;In section S:Attribute <Scaling> could not be found. Set to 1.0  !"}));
  const TGRDTOTS& j = *TGRDTOTS_GET(1);
  EXPECT_EQ(j.SECTION.view(), "S");
  EXPECT_EQ(j.PointToTimeSeriesList.view(), "pts.txt");
  EXPECT_TRUE(j.Key.empty());
  EXPECT_TRUE(j.RememberInputGridFile);
  EXPECT_EQ(j.RasterType, 0);
  EXPECT_EQ(j.Scaling, 1.0f);

  EXPECT_FALSE(grdtots({"PointToTimeSeriesList=pts.txt", "RememberInputGridFile=1"}));
  EXPECT_EQ(log(), (std::vector<std::string>{"PROGRESS; - ---{TGRDtoTS_READ}",
                                             "WARNING;In section S:Attribute <Key> could not be found.",
                                             "WARNING;In section S:Attribute <InputGridFile> could not be found.",
                                             "ERROR;S:Attribute \"InputGridFile\" is empty!"}));

  // A variable stands for Scaling; an unreadable logical keeps its default.
  ASSERT_TRUE(grdtots({"Key=K", "PointToTimeSeriesList=p", "InputGridFile=g", "RememberInputGridFile=ja",
                       "RasterType=7", "Scaling=%4"}));
  EXPECT_EQ(errors(), std::vector<std::string>{"Falsches Format bei \"RememberInputGridFile"});
  EXPECT_EQ(TGRDTOTS_GET(1)->IVAR_Scaling, 4);
  EXPECT_EQ(TGRDTOTS_GET(1)->Scaling, 1.0f);
  EXPECT_EQ(TGRDTOTS_GET(1)->RasterType, 7);
  EXPECT_TRUE(TGRDTOTS_GET(1)->RememberInputGridFile);
}

TEST_F(GridJobsTest, RasterDefaultsAndItsVariableOnlyFiles) {
  ASSERT_TRUE(raster({"Input=%1", "Output=%2", "ReadCols=ALL", "ReadRows=ALL", "Date=2021-03-05 08:15"}));
  EXPECT_EQ(warnings(), (std::vector<std::string>{
                            "In section S:Attribute <Key> could not be found.",
                            "In section S:Attribute <RasterType> could not be found. Set to 0=INTEGER  !",
                            "In section S:Attribute <CalcMode> could not be found. Set to 0=AVERAGE  !",
                            "In section S:Attribute <OutMode> could not be found. Set to 0=Values only!",
                            "In section S:Attribute <CommentHeader> could not be found. Set to FALSE  !",
                            "In section S:Attribute <Scaling> could not be found. Set to 1.0  !"}));
  const TASCGRD& j = *TASCGRD_GET(1);
  EXPECT_EQ(j.IVAR_Input, 1);
  EXPECT_EQ(j.IVAR_Output, 2);
  EXPECT_EQ(j.Date.view(), "2021-03-05 08:15");
  EXPECT_FALSE(j.CommentHeader);
  EXPECT_EQ(j.Scaling, 1.0f);

  const std::string v_input = "S:Attribute {Input} must be a variable!";
  const std::string v_output = "S:Attribute {Output} must be a variable!";
  EXPECT_FALSE(raster({"Input=grid.asc", "Output=%2", "ReadCols=ALL", "ReadRows=ALL", "Date=d"}));
  EXPECT_EQ(log(), (std::vector<std::string>{"PROGRESS; - ---{TASCGRD_READ}",
                                             "WARNING;In section S:Attribute <Key> could not be found.",
                                             "ERROR;" + v_input}));
  EXPECT_FALSE(raster({"Key=k", "Input=%1", "ReadCols=ALL"}));
  EXPECT_EQ(log(), (std::vector<std::string>{"PROGRESS; - ---{TASCGRD_READ}", "WARNING;" + v_output,
                                             "ERROR;" + v_output}));
  EXPECT_FALSE(raster({"Key=k", "Input=%1", "Output=%2", "ReadRows=ALL"}));
  EXPECT_EQ(log(), (std::vector<std::string>{"PROGRESS; - ---{TASCGRD_READ}",
                                             "WARNING;In section S:Attribute <ReadCols> could not be found."}));
  ASSERT_TRUE(raster({"Key=k", "Input=%1", "Output=%2", "ReadCols=1-3", "ReadRows=ALL", "CalcMode=%7", "OutMode=5",
                      "Date=d", "CommentHeader=WAHR", "Scaling=2.5", "RasterType=1"}));
  EXPECT_EQ(TASCGRD_GET(1)->IVAR_CalcMode, 7);
  EXPECT_EQ(TASCGRD_GET(1)->CalcMode, 0);
  EXPECT_EQ(TASCGRD_GET(1)->OutMode, 5);
  EXPECT_TRUE(TASCGRD_GET(1)->CommentHeader);
  EXPECT_EQ(TASCGRD_GET(1)->Scaling, 2.5f);
  EXPECT_TRUE(TASCGRD_READ(-301, "S", kTemplateUnit, "none.tpl"));
}

TEST_F(GridJobsTest, FlowtimeVariablesDefaultsAndRefusals) {
  const std::vector<std::string> all = {"EzgId=%1",          "SystemelementId=%2", "FlowDir=%3",
                                        "FlowAcc=%4",        "Slope=%5",           "MappingSysElemEzgId=%6",
                                        "CountEzg=%7",       "kst=%8",             "rhy=%9",
                                        "deltaT_h=%10",      "OutputFlowTime=%11", "OutputEzgNodes=%12",
                                        "OutputZfl=%13"};
  ASSERT_TRUE(flowtime(all));
  EXPECT_EQ(log(), std::vector<std::string>{"PROGRESS; - ---{TFLOWTIME_READ}"});
  const TFLOWTIME& j = *TFLOWTIME_GET(1);
  EXPECT_EQ(j.IVAR_EzgId, 1);
  EXPECT_EQ(j.IVAR_CountEzg, 7);
  EXPECT_EQ(j.IVAR_deltaT_h, 10);
  EXPECT_EQ(j.IVAR_OutputZfl, 13);
  EXPECT_EQ(j.kst, 0.0f);

  // kst, rhy and deltaT_h absent: the defaults in F10.3 after the text's own
  // blank, so 15.0 stands after five blanks (one of the text, four of F10.3).
  std::vector<std::string> plain(all.begin(), all.begin() + 6);
  plain.insert(plain.end(), {"CountEzg=12", "OutputFlowTime=%11", "OutputEzgNodes=%12", "OutputZfl=zfl.txt"});
  ASSERT_TRUE(flowtime(plain));
  EXPECT_EQ(warnings(), (std::vector<std::string>{
                            "S:Attribut \"kst\" ist nicht angegeben. Wird auf (default):     15.000 gesetzt!",
                            "S:Attribut \"rhy\" ist nicht angegeben. Wird auf (default):      0.010 gesetzt!",
                            "S:Attribut \"deltaT_h\" ist nicht angegeben. Wird auf (default):      0.250 gesetzt!"}));
  EXPECT_EQ(TFLOWTIME_GET(1)->CountEzg, 12);
  EXPECT_EQ(TFLOWTIME_GET(1)->kst, 15.0f);
  EXPECT_EQ(TFLOWTIME_GET(1)->rhy, 0.01f);
  EXPECT_EQ(TFLOWTIME_GET(1)->deltaT_h, 0.25f);
  EXPECT_EQ(TFLOWTIME_GET(1)->OutputZfl.view(), "zfl.txt");
  EXPECT_EQ(TFLOWTIME_GET(1)->IVAR_OutputZfl, 0);

  const auto with = [&](const std::string& key, const std::string& line) {
    std::vector<std::string> v;
    for (const std::string& l : all)
      if (l.rfind(key + "=", 0) != 0) v.push_back(l);
    if (!line.empty()) v.push_back(line);
    return v;
  };
  const struct {
    std::vector<std::string> lines;
    std::string error;
  } refusals[] = {
      {with("EzgId", "EzgId=ezg.asc"), "S: Attribut \"EzgId\" nicht als Variable gesetzt!"},
      {with("SystemelementId", ""), "S: Attribut \"SystemelementId\" nicht als Variable gesetzt!"},
      {with("CountEzg", "CountEzg=zwölf"), "Falsches Format bei \"CountEzg"},
      {with("CountEzg", ""), "S:Attribut \"CountEzg\" ist nicht angegeben."},
      {with("kst", "kst=%"), "Falsches Format bei \"kst"},
      {with("OutputZfl", ""), "S:Attribut \"OutputZfl\" ist nicht gesetzt!"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.error);
    EXPECT_FALSE(flowtime(r.lines));
    EXPECT_EQ(errors(), std::vector<std::string>{cp(r.error)});
  }
  EXPECT_EQ(TFLOWTIME_GET(1)->IVAR_OutputFlowTime, 11);  // read before the failure
  EXPECT_FALSE(flowtime(with("CountEzg", "")));
  EXPECT_EQ(TFLOWTIME_GET(1)->CountEzg, 0);
  EXPECT_EQ(TFLOWTIME_GET(1)->IVAR_kst, 0);  // nothing after the failure is read

  TGIS_TERMINATE();
  ASSERT_TRUE(TFLOWTIME_INI(1));
  ASSERT_EQ(TFLOWTIME_CREATE(), 1);
  const std::string missing = dir_.file("none.tpl");
  entries();
  EXPECT_FALSE(TFLOWTIME_READ(1, "S", 13, missing));
  EXPECT_EQ(errors(), std::vector<std::string>{cp("\"" + missing + " kann nicht geöffnet werden!")});
}

TEST_F(GridJobsTest, ExtremAttributesAndGridLists) {
  ASSERT_TRUE(extrem({"CountGrids=3", "Output=out.txt", "RelatedFormat=XYZ", "SourceGrid1=a.asc", "SourceGrid2=%4",
                      "SourceGrid3=c.asc", "RelatedGrid1=never.asc"}));
  EXPECT_EQ(warnings(), (std::vector<std::string>{
                            "S:Attribut \"UseRelatedGrid\" ist nicht angegeben. Wird auf 0=FALSE\" gesetzt!",
                            "S:Attribut \"UseMin\" ist nicht angegeben. Wird auf 0=FALSE\" gesetzt!"}));
  const TEXTREM& j = *TEXTREM_GET(1);
  EXPECT_EQ(j.CSOURCEGRID[0].view(), "a.asc");
  EXPECT_EQ(j.IDSOURCEGRID[1], 4);
  EXPECT_TRUE(j.CSOURCEGRID[1].empty());
  EXPECT_EQ(j.CSOURCEGRID[2].view(), "c.asc");
  EXPECT_TRUE(j.CRELATEDGRID[0].empty());

  std::vector<std::string> nine = {"CountGrids=9", "UseRelatedGrid=0", "UseMin=1", "Output=o"};
  for (int k = 1; k <= 9; ++k) nine.push_back("SourceGrid" + std::to_string(k) + "=g" + std::to_string(k));
  ASSERT_TRUE(extrem(nine));
  EXPECT_EQ(warnings(), std::vector<std::string>{"S:Attribut \"RelatedFormat\" ist nicht gesetzt. Wird zu \"GRD\" gesetzt!"});
  EXPECT_EQ(TEXTREM_GET(1)->CSOURCEGRID[8].view(), "g9");
  EXPECT_EQ(TEXTREM_GET(1)->RelatedFormat.view(), "GRD");
  EXPECT_TRUE(TEXTREM_GET(1)->UseMin);
  nine[0] = "CountGrids=10";
  EXPECT_FALSE(extrem(nine));
  EXPECT_EQ(errors(), std::vector<std::string>{cp("S:Attribut \"CountGrids\" ist zu groß! Maximal erlaubt sind:  9")});

  // CountGrids absent: 1, and SourceGrid1 is required; a bad entry does
  // not stop the list.
  EXPECT_FALSE(extrem({"UseRelatedGrid=1", "UseMin=0", "Output=o", "RelatedFormat=GRD", "RelatedGrid1=r1"}));
  EXPECT_EQ(log(), (std::vector<std::string>{
                       "PROGRESS; - ---{TEXTREM_READ}",
                       "WARNING;S:Attribut \"CountGrids\" ist nicht angegeben. Wird auf \"1\" gesetzt!",
                       "PROGRESS; - ---{TEXTREM_READ_GRID}",
                       "ERROR;S:Attribut \"SourceGrid1\" ist nicht angegeben!"}));
  EXPECT_EQ(TEXTREM_GET(1)->CountGrids, 1);
  EXPECT_FALSE(extrem({"CountGrids=3", "UseRelatedGrid=1", "UseMin=0", "Output=o", "SourceGrid1=a",
                       "SourceGrid3=c", "RelatedGrid1=r1"}));
  EXPECT_EQ(errors(), std::vector<std::string>{"S:Attribut \"SourceGrid2\" ist nicht angegeben!"});
  EXPECT_EQ(TEXTREM_GET(1)->CSOURCEGRID[2].view(), "c");
  EXPECT_TRUE(TEXTREM_GET(1)->CRELATEDGRID[0].empty());  // the related list is not read

  ASSERT_TRUE(extrem({"CountGrids=2", "UseRelatedGrid=1", "UseMin=0", "Output=o", "SourceGrid1=a", "SourceGrid2=b",
                      "RelatedGrid1=r1", "RelatedGrid2=%6"}));
  EXPECT_EQ(TEXTREM_GET(1)->CRELATEDGRID[0].view(), "r1");
  EXPECT_EQ(TEXTREM_GET(1)->IDRELATEDGRID[1], 6);

  const struct {
    std::vector<std::string> lines;
    std::string error;
  } refusals[] = {
      {{"CountGrids=0", "Output=o", "RelatedFormat=xyz"},
       "S:Formatangabe bei Attribut \"RelatedFormat\" ist unbekannt! Möglich sind: \"GRD\", \"XYZ\"."},
      {{"CountGrids=0", "UseMin=ja", "Output=o"}, "Falsches Format bei \"UseMin"},
      {{"CountGrids=0", "UseMin=0"}, "S:Attribut \"Output\" ist nicht gesetzt!"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.error);
    EXPECT_FALSE(extrem(r.lines));
    EXPECT_EQ(errors(), std::vector<std::string>{cp(r.error)});
  }
  // A RelatedFormat given by a variable is not tested, and a CountGrids of
  // 0 reads no entry.
  EXPECT_TRUE(extrem({"CountGrids=-1", "UseRelatedGrid=1", "UseMin=0", "Output=o", "RelatedFormat=%3"}));
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(GridJobsTest, ExtremReadsItsListOnAfterTheTaskFileWasClosed) {
  ASSERT_TRUE(extrem({"CountGrids=%5", "UseRelatedGrid=0", "UseMin=0", "Output=o", "SourceGrid1=a",
                      "SourceGrid2=%8"}));
  TEXTREM& j = *TEXTREM_GET(1);
  EXPECT_TRUE(j.CSOURCEGRID[0].empty());  // the count is a variable: no entry read yet
  FILE_CLOSE(kTemplateUnit);
  j.CountGrids = 2;  // as the run resolves the variable
  EXPECT_TRUE(TEXTREM_READ_GRID(j, kTemplateUnit, "SOURCE"));
  EXPECT_EQ(j.CSOURCEGRID[0].view(), "a");
  EXPECT_EQ(j.IDSOURCEGRID[1], 8);
  EXPECT_FALSE(TEXTREM_READ_GRID(j, kTemplateUnit, "OTHER"));
}

TEST_F(GridJobsTest, MusleVariablesDefaultsAndRefusals) {
  std::vector<std::string> lines = {"FlowDir=%1", "FlowAcc=%2", "Slope=%3", "RainfallErosivityFactor=120.5",
                                    "SoilErodibilityGrid=%4", "LanduseCoverGrid=%5", "PracticeGrid=%6",
                                    "SedimentTrapsGrid=%7", "OutLSGrid=%8", "OutErosionGrid=%9",
                                    "OutAccumulatedErosionGrid=%10", "FlowDirToArcGis=true", "IgnoreHeaderCoord=0",
                                    "OutUnitOfArea=km2"};
  ASSERT_TRUE(musle(lines));
  EXPECT_EQ(log(), (std::vector<std::string>{"PROGRESS; - ---{TMUSLE_READ}",
                                             "WARNING;S: Attribute {RainfallErosivityGrid} is not set as variable!"}));
  const TMUSLE& j = *TMUSLE_GET(1);
  EXPECT_EQ(j.RainfallErosivityFactor, 120.5f);
  EXPECT_TRUE(j.FlowDirToArcGis);
  EXPECT_FALSE(j.IgnoreHeaderCoord);
  EXPECT_EQ(j.OutUnitOfArea.view(), "km2");
  EXPECT_EQ(j.IVAR_OutAccumulatedErosionGrid, 10);

  lines.back() = "OutUnitOfArea=hectare";
  ASSERT_TRUE(musle(lines));
  EXPECT_EQ(TMUSLE_GET(1)->OutUnitOfArea.view(), "hecta");
  lines.pop_back();
  ASSERT_TRUE(musle(lines));
  EXPECT_EQ(warnings().back(), "In section S:Attribute <OutUnitOfArea> could not be found. Set to ha!");
  EXPECT_EQ(TMUSLE_GET(1)->OutUnitOfArea.view(), "ha");

  lines[0] = "FlowDir=flow.asc";
  EXPECT_FALSE(musle(lines));
  EXPECT_EQ(log(), (std::vector<std::string>{"PROGRESS; - ---{TMUSLE_READ}",
                                             "ERROR;S: Attribute {FlowDir} is not set as variable!"}));
  EXPECT_EQ(TMUSLE_GET(1)->FlowDir.view(), "flow.asc");
  EXPECT_EQ(TMUSLE_GET(1)->IVAR_FlowAcc, 0);
  lines[0] = "FlowDir=%1";
  lines.erase(lines.begin() + 1);
  EXPECT_FALSE(musle(lines));
  EXPECT_EQ(log(), (std::vector<std::string>{"PROGRESS; - ---{TMUSLE_READ}",
                                             "WARNING;S: Attribute {FlowAcc} is not set as variable!",
                                             "ERROR;S: Attribute {FlowAcc} is not set as variable!"}));
}

TEST_F(GridJobsTest, MusleLogicalsAndTheFactorAsAVariable) {
  const std::vector<std::string> base = {"FlowDir=%1", "FlowAcc=%2", "Slope=%3", "SoilErodibilityGrid=%4",
                                         "LanduseCoverGrid=%5", "PracticeGrid=%6", "SedimentTrapsGrid=%7",
                                         "OutLSGrid=%8", "OutErosionGrid=%9", "OutAccumulatedErosionGrid=%10",
                                         "OutUnitOfArea=ha"};
  const struct {
    const char* text;
    bool value;
    bool format_error;
  } cases[] = {{"WAHR", true, false}, {"wahr", true, false}, {"TRUE", true, false}, {"true", true, false},
               {"1", true, false},    {"2", true, false},    {"0", false, false},   {"-1", false, false},
               {"ja", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> lines = base;
    lines.push_back(std::string("FlowDirToArcGis=") + c.text);
    lines.push_back("RainfallErosivityFactor=%5");
    ASSERT_TRUE(musle(lines));
    EXPECT_EQ(TMUSLE_GET(1)->FlowDirToArcGis, c.value);
    EXPECT_EQ(TMUSLE_GET(1)->IVAR_RainfallErosivityFactor, 5);
    EXPECT_EQ(TMUSLE_GET(1)->RainfallErosivityFactor, 0.0f);
    EXPECT_EQ(errors().size(), c.format_error ? 1u : 0u);
  }
}

}  // namespace
}  // namespace qx::test
