// The grid module's containers and life cycle, its cells and its version.
#include <gtest/gtest.h>

#include "grids_fixture.h"
#include "tasks/grids/grid_cells.h"
#include "timeseries/date_value.h"

namespace qx::test {
namespace {

using GridsModuleTest = GridsTest;

// Slots count from 1, and -301 is the answer when none is free. A container of size 0 is valid:
// its INI succeeds and the first create is refused, which accounts for one of the two errors; the
// third create on two slots gives the other.
TEST_F(GridsModuleTest, SlotsAreHandedOutUntilTheContainerIsFull) {
  EXPECT_TRUE(TGRDTOTS_INI(0));
  EXPECT_EQ(TGRDTOTS_CREATE(), -301);
  EXPECT_TRUE(TGRDTOTS_INI(2));
  EXPECT_EQ(TGRDTOTS_CREATE(), 1);
  EXPECT_EQ(TGRDTOTS_CREATE(), 2);
  EXPECT_EQ(TGRDTOTS_CREATE(), -301);
  EXPECT_EQ(errors(), (std::vector<std::string>{"no empty TASK-GRDTOTS Type left {Create}!",
                                                "no empty TASK-GRDTOTS Type left {Create}!"}));
  // The full-container texts of the other four types.
  const struct {
    bool (*ini)(int32_t);
    int32_t (*create)();
    const char* full;
  } types[] = {{TASCGRD_INI, TASCGRD_CREATE, "no empty TASK-ASCGRD Type left {Create}!"},
               {TFLOWTIME_INI, TFLOWTIME_CREATE, "alle TASK-FLOWTIME Types bereits besetzt {Create}!"},
               {TEXTREM_INI, TEXTREM_CREATE, "alle TASK-EXTREM Types bereits besetzt {Create}!"},
               {TMUSLE_INI, TMUSLE_CREATE, "all TASK-MUSLE Types occupied {Create}!"}};
  // Each call of errors() uses up the log, so each type is compared with its own text alone.
  for (const auto& t : types) {
    EXPECT_TRUE(t.ini(1));
    EXPECT_EQ(t.create(), 1);
    EXPECT_EQ(t.create(), -301);
    EXPECT_EQ(errors(), std::vector<std::string>{t.full});
  }
}

// Each job type numbers its slots on its own, so all three first jobs get slot 1.
TEST_F(GridsModuleTest, NewObjectsCarryTheirSlotAndStartValues) {
  ASSERT_TRUE(TGRDTOTS_INI(1));
  ASSERT_TRUE(TASCGRD_INI(1));
  ASSERT_TRUE(TMUSLE_INI(1));
  ASSERT_EQ(TGRDTOTS_CREATE(), 1);
  ASSERT_EQ(TASCGRD_CREATE(), 1);
  ASSERT_EQ(TMUSLE_CREATE(), 1);
  const TGRDTOTS& g = *TGRDTOTS_GET(1);
  EXPECT_EQ(g.OBJNR, 1);
  EXPECT_EQ(g.ID, 1);
  EXPECT_EQ(g.Scaling, 1.0f);
  EXPECT_TRUE(g.RememberInputGridFile);
  EXPECT_TRUE(g.PTRXYF.empty());
  const TASCGRD& a = *TASCGRD_GET(1);
  ASSERT_TRUE(a.HEADER.has_value());
  EXPECT_EQ(a.HEADER->NODATA, -9999.0f);
  EXPECT_EQ(a.ReadCols.view(), "ALL");
  EXPECT_EQ(a.ReadRows.view(), "ALL");
  EXPECT_EQ(TMUSLE_GET(1)->OutUnitOfArea.view(), "ha");
  // Zero, a negative number and one past the end give a null pointer instead of reaching outside
  // the container.
  for (int32_t slot : {0, -1, 2}) EXPECT_EQ(TGRDTOTS_GET(slot), nullptr) << slot;
  TGRDTOTS* found = nullptr;
  EXPECT_TRUE(TGRDTOTS_FIND(1, found));
  EXPECT_EQ(found, TGRDTOTS_GET(1));
  // found still points at job 1 from the call above, so this shows that a failed search also
  // clears the pointer.
  EXPECT_FALSE(TGRDTOTS_FIND(-301, found));
  EXPECT_EQ(found, nullptr);
}

// A new INI drops the old jobs and the work grid of this job type, but leaves a grid that belongs
// to another type allocated.
TEST_F(GridsModuleTest, AnIniOverAFilledContainerReleasesItAndItsGrids) {
  ASSERT_TRUE(TASCGRD_INI(2));
  ASSERT_EQ(TASCGRD_CREATE(), 1);
  ASSERT_EQ(TASCGRD_CREATE(), 2);
  ASSERT_TRUE(grids_state().work.M_R4GRD2D.allocate(2, 2));
  ASSERT_TRUE(grids_state().work.M_I4FLOWDIR2D.allocate(2, 2));  // not RASTER's
  ASSERT_TRUE(TASCGRD_INI(1));
  EXPECT_FALSE(grids_state().work.M_R4GRD2D.allocated());
  EXPECT_TRUE(grids_state().work.M_I4FLOWDIR2D.allocated());
  EXPECT_EQ(TASCGRD_GET(1), nullptr);
  // The size comes from the latest INI: one slot now, where there were two before.
  EXPECT_EQ(TASCGRD_CREATE(), 1);
  EXPECT_EQ(TASCGRD_CREATE(), -301);
}

TEST_F(GridsModuleTest, TerminateReleasesEverythingAndThenChangesNothing) {
  ASSERT_TRUE(TFLOWTIME_INI(1));
  ASSERT_TRUE(TEXTREM_INI(1));
  ASSERT_EQ(TFLOWTIME_CREATE(), 1);
  ASSERT_EQ(TEXTREM_CREATE(), 1);
  ASSERT_TRUE(grids_state().work.M_R4LS2D.allocate(3, 3));
  entries();
  // The first round releases; the two that follow show that terminating again is harmless and logs
  // nothing.
  for (int k = 0; k < 3; ++k) {
    TGIS_TERMINATE();
    EXPECT_EQ(flowtime_jobs().count(), 0);
    EXPECT_EQ(extrem_jobs().count(), 0);
    EXPECT_EQ(TFLOWTIME_GET(1), nullptr);
    EXPECT_FALSE(grids_state().work.M_R4LS2D.allocated());
  }
  EXPECT_EQ(entries(), std::vector<LogEntry>{});
}

// Each fault strikes one allocation, so the call after it works normally again.
TEST_F(GridsModuleTest, FailedAllocationsLeaveAFreeSlotOrAJobWithoutHeader) {
  GridsModuleState& s = grids_state();
  flowtime_jobs().fail_next(JobFault::container);
  EXPECT_FALSE(TFLOWTIME_INI(2));
  musle_jobs().fail_next(JobFault::ids);
  EXPECT_FALSE(TMUSLE_INI(2));
  EXPECT_EQ(errors(), (std::vector<std::string>{"TASK-FLOWTIME {Container} konnte nicht allokiert werden {Ini}!",
                                                "Unable to allocate TASK-MUSLE {ID} {Ini}!"}));
  // The first job object cannot be had: its slot stays free and the next
  // job takes it.
  ASSERT_TRUE(TGRDTOTS_INI(2));
  grid_to_timeseries_jobs().fail_next(JobFault::object);
  // The same -301 as for a full container; only the logged text tells the two cases apart.
  EXPECT_EQ(TGRDTOTS_CREATE(), -301);
  EXPECT_EQ(TGRDTOTS_CREATE(), 1);
  EXPECT_EQ(errors(), std::vector<std::string>{"Unable to allocate GRDTOTS {Create}!"});
  TGRDTOTS* job = nullptr;
  EXPECT_TRUE(TGRDTOTS_FIND(1, job));
  EXPECT_EQ(job->ID, 1);
  // A caller may pass a failed create's -301 straight on: reading, like the run further down, then
  // does nothing and returns true.
  EXPECT_TRUE(TGRDtoTS_READ(-301, "S", kTemplateUnit, "none.tpl"));
  // A RASTER job whose header cannot be made keeps its slot and fails its run.
  ASSERT_TRUE(TASCGRD_INI(1));
  s.raster_header_fault = true;
  // Unlike a failed job object, a failed header still yields a valid slot. Callers learn of it
  // from the log or when the run returns false.
  EXPECT_EQ(TASCGRD_CREATE(), 1);
  EXPECT_FALSE(TASCGRD_GET(1)->HEADER.has_value());
  EXPECT_FALSE(TASCGRD_PROCESS(1));
  EXPECT_TRUE(TASCGRD_PROCESS(-301));
  EXPECT_EQ(errors(), (std::vector<std::string>{"Unable to allocate GRIDHEADER {Create}!",
                                                "RASTER job without grid header {TASCGRD_PROCESS}!"}));
  // Removes the job without a header so that it does not stay in the module-wide container.
  TGIS_TERMINATE();
}

TEST_F(GridsModuleTest, CellsAndListsOfTheJobs) {
  // Type 1 sizes only the real values and type 0 only the integer ones. A cell starts as inside
  // the grid with no value marked as no-data.
  const std::unique_ptr<XYF_CELL> real = XYF_CELL_CREATE(1, 3);
  EXPECT_EQ(real->R4VALUE.size(), 3u);
  EXPECT_TRUE(real->I4VALUE.empty());
  EXPECT_EQ(real->BISNODATA, std::vector<bool>(3, false));
  EXPECT_TRUE(real->BINSIDE);
  // A negative count is treated as 0, not as an error.
  EXPECT_EQ(XYF_CELL_CREATE(0, -2)->I4VALUE.size(), 0u);
  // A type other than 0 or 1 is reported with the text of a failed allocation.
  XYF_CELL_CREATE(2, 3);
  EXPECT_EQ(errors(), std::vector<std::string>{"Unable to allocate XYF Cell Values {Create}!"});
  CellList<XY_CELL> points;
  EXPECT_TRUE(XY_ALLOCATE(0, points));
  EXPECT_TRUE(points.empty());
  EXPECT_TRUE(XY_ALLOCATE(2, points));
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[1]->ROW, 0);
  CellList<DATE_FILE_CELL> inputs;
  EXPECT_TRUE(DATE_ALLOCATE(2, inputs));
  // XY_ALLOCATE fills its list with ready cells, whereas DATE_ALLOCATE makes empty places that
  // must be filled before use.
  EXPECT_EQ(inputs[0], nullptr);
  const std::unique_ptr<DATE_FILE_CELL> d = DATE_FILE_CELL_CREATE("2021-03-05 08:15:00", "grids/a.asc   ");
  EXPECT_EQ(d->CFILE.view(), "grids/a.asc");
  // The trailing blanks are cut before counting: "grids/a.asc" has 11 characters.
  EXPECT_EQ(d->LENGTH, 11);
  EXPECT_EQ(d->DATE, DATE_TEXT2R8("20210305 08:15:00"));
  // 30 February still gives an object; the bad date shows only in its DATE, which callers must
  // test.
  EXPECT_EQ(DATE_FILE_CELL_CREATE("2021-02-30 00:00:00", "x")->DATE, DATE_ERROR_VALUE);
  const std::unique_ptr<GRID> grid = GRID_CREATE(1);
  EXPECT_EQ(grid->RasterType, 1);
  ASSERT_NE(grid->HEADER, nullptr);
  // Frees the header only; the GRID itself stays with its unique_ptr.
  GRID_DELETE(*grid);
  EXPECT_EQ(grid->HEADER, nullptr);
  EXPECT_EQ(GRID_CREATE()->RasterType, 0);
}

TEST_F(GridsModuleTest, Version) {
  std::string text;
  // 1.2 has no exact binary form, so the number is compared with a small tolerance and the text
  // exactly. Both must change together.
  EXPECT_FLOAT_EQ(TGIS_VERSION(text), 1.2f);
  EXPECT_EQ(text, "1.2");
}

}  // namespace
}  // namespace qx::test
