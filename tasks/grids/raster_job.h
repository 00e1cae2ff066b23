// The RASTER job: one value from a block of cells of a grid, written with the
// grid's date. Its object (with a grid header of its own), attributes and
// READ.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "postproc/task_server/job_container.h"
#include "postproc/task_server/job_types.h"
#include "tasks/grids/ascii_grid.h"
#include "tasks/grids/grid_cells.h"

namespace qx {

struct TASCGRD {
  // The header of the grid the processing reads; absent when it could not
  // be made, and then the job cannot run.
  std::optional<GRIDHEADER> HEADER;
  // The selected cells in the order of the selection, one block.
  std::vector<XY_CELL> PTRXY;
  double DATE = 0.0;
  float RESULT = 0.0f;
  float Scaling = 1.0f;
  int32_t OBJNR = 0;
  int32_t ID = 0;
  int32_t RasterType = 0;
  int32_t CalcMode = 0;
  int32_t OutMode = 0;
  int32_t NPOINTS = 0;
  int32_t IVAR_Key = 0;
  int32_t IVAR_Input = 0;
  int32_t IVAR_Output = 0;
  int32_t IVAR_ReadCols = 0;
  int32_t IVAR_ReadRows = 0;
  int32_t IVAR_RasterType = 0;
  int32_t IVAR_CalcMode = 0;
  int32_t IVAR_OutMode = 0;
  int32_t IVAR_Date = 0;
  int32_t IVAR_CommentHeader = 0;
  int32_t IVAR_Scaling = 0;
  bool CommentHeader = false;
  Text512 Key;
  Text512 SECTION;
  Text512 Input;
  Text512 Output;
  Text512 ReadCols{"ALL"};
  Text512 ReadRows{"ALL"};
  FixedText<20> Date;
};

bool TASCGRD_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file);
// The first step of the job's run: a job without its grid header cannot run
// (ERROR "RASTER job without grid header {TASCGRD_PROCESS}!", false).
bool TASCGRD_PROCESS_HEADER(const TASCGRD& job);
bool TASCGRD_PROCESS(int32_t id);
// The grid of Input into the job's header and the module's cell array of
// RasterType (row 1 the last data line), the selection and the scaled value
// of every selected cell.
bool TASCGRD_PROCESS_READ(TASCGRD& job, int32_t unit);
// PTRXY from ReadCols, ReadRows and the extents of the job's header: every
// selected row in its order, within it every selected column.
bool TASCGRD_PROCESS_READ_PTS(TASCGRD& job);
// The result file of the job.
bool TASCGRD_PROCESS_WRITE(const TASCGRD& job, int32_t unit);
// The job's result over the selected cells by CalcMode; false when no cell
// counted in the average, minimum or maximum mode (the result is then
// MISSING_VALUE).
bool TASCGRD_REDUCE(TASCGRD& job);
// The value field of the result line: seven significant digits in 11
// columns and 4 blanks for 0.1 <= |v| < 10^7, else d.dddddddE+xx in 15.
void tascgrd_put_value(std::string& out, float v);

// The container of the job type's jobs and its life cycle: INI, CREATE, the
// object of slot 1..created count (nullptr otherwise), the first object
// whose ID is id (false and nullptr when none), and the release of the
// type with its work arrays.
JobContainer<TASCGRD>& raster_jobs();
JobTypeOps TASCGRD_OPS();
bool TASCGRD_INI(int32_t n);
int32_t TASCGRD_CREATE();
void TASCGRD_RELEASE();
TASCGRD* TASCGRD_GET(int32_t slot);
bool TASCGRD_FIND(int32_t id, TASCGRD*& job);

}  // namespace qx
