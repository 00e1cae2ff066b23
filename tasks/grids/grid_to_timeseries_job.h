// The GRID_TO_TIMESERIES job: the values of listed cells in a dated list of
// grids as binary series. Its object, attributes and READ.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "postproc/task_server/job_container.h"
#include "postproc/task_server/job_types.h"
#include "tasks/grids/grid_cells.h"

namespace qx {

// One point of the point list: its number, row and column, whether it lies
// inside every grid so far and its series file. The values and no-data
// flags of all points are arrays of the job.
struct GRDTOTS_POINT {
  int32_t NUMBER = 0;
  int32_t ROW = 0;
  int32_t COL = 0;
  bool BINSIDE = true;
  Text512 CFILE;
};

struct TGRDTOTS {
  std::vector<GRDTOTS_POINT> PTRXYF;  // the points, filled by the processing
  // The values of point p (from 0) at date d (from 0) at p * NDATES + d:
  // the array of the job's RasterType; the no-data flags likewise.
  std::vector<float> R4VALUE;
  std::vector<int32_t> I4VALUE;
  std::vector<uint8_t> BISNODATA;
  CellList<DATE_FILE_CELL> PTRINP;  // the input grids with their dates, filled by the processing
  float Scaling = 1.0f;
  int32_t OBJNR = 0;
  int32_t ID = 0;
  int32_t RasterType = 0;
  int32_t NPAIRS = 0;
  int32_t NDATES = 0;
  int32_t IVAR_Key = 0;
  int32_t IVAR_PointToTimeSeriesList = 0;
  int32_t IVAR_InputGridFile = 0;
  int32_t IVAR_RasterType = 0;
  int32_t IVAR_Scaling = 0;
  int32_t IVAR_RememberInputGridFile = 0;
  bool RememberInputGridFile = true;
  Text512 Key;
  Text512 SECTION;
  Text512 PointToTimeSeriesList;
  Text512 InputGridFile;
};

bool TGRDtoTS_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file);
bool TGRDTOTS_PROCESS(int32_t id);
// Both lists into the job's entries, the per-point arrays and the module's
// date and value arrays.
bool TGRDTOTS_PROCESS_READLIST(TGRDTOTS& job, int32_t unit);
// Every grid of the date list, the values of the points, the merge of each
// point's series into its file and the list of the points left out.
bool TGRDTOTS_PROCESS_READ(TGRDTOTS& job, int32_t unit);

// One cell of a grid of RasterType 1 (resp. 0); false for another type or a
// cell outside the grid.
bool GRID_GETCELL_R4(const GRID& grid, int32_t row, int32_t col, float& value);
bool GRID_GETCELL_I4(const GRID& grid, int32_t row, int32_t col, int32_t& value);
// |value - nodata| < 1e-4 in single precision.
bool GRID_ISNODATA_R4(float nodata, float value);
// The whole number nearest to nodata (halves away from zero) equals value.
bool GRID_ISNODATA_I4(float nodata, int32_t value);

// The container of the job type's jobs and its life cycle: INI, CREATE, the
// object of slot 1..created count (nullptr otherwise), the first object
// whose ID is id (false and nullptr when none), and the release of the
// type with its work arrays.
JobContainer<TGRDTOTS>& grid_to_timeseries_jobs();
JobTypeOps TGRDTOTS_OPS();
bool TGRDTOTS_INI(int32_t n);
int32_t TGRDTOTS_CREATE();
void TGRDTOTS_RELEASE();
TGRDTOTS* TGRDTOTS_GET(int32_t slot);
bool TGRDTOTS_FIND(int32_t id, TGRDTOTS*& job);

}  // namespace qx
