// The cells and lists of the grid job objects and their allocators: a grid
// with its header, the point of a GRID_TO_TIMESERIES job (its values per
// input grid), the selected cell of a RASTER job, the text, date and
// date/file cells. Every allocator logs its ERROR entry when there is no room
// and then hands back nothing.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "tasks/grids/ascii_grid.h"

namespace qx {

// One point of a GRID_TO_TIMESERIES job: its values per input grid (the
// array of the job's RasterType), its number, row and column, whether it lies
// inside every grid so far, its no-data flags per grid and its series file.
struct XYF_CELL {
  std::vector<float> R4VALUE;
  std::vector<int32_t> I4VALUE;
  int32_t NUMBER = 0;
  int32_t ROW = 0;
  int32_t COL = 0;
  bool BINSIDE = true;
  std::vector<bool> BISNODATA;
  Text512 CFILE;
};

// One selected cell of a RASTER job.
struct XY_CELL {
  float VALUE = 0.0f;
  int32_t ROW = 0;
  int32_t COL = 0;
  int32_t NUMBER = 0;
};

struct STRING_CELL {
  Text512 TEXT;
  int32_t NUMBER = 0;
};

struct DATE_CELL {
  double DATE = 0.0;
  FixedText<17> DATE_TEXT;
};

// One input grid of a GRID_TO_TIMESERIES job with its date.
struct DATE_FILE_CELL {
  double DATE = 0.0;
  int32_t LENGTH = 0;  // the file name's length without trailing blanks
  Text512 CFILE;
  FixedText<17> DATE_TEXT;
};

template <class Cell>
using CellList = std::vector<std::unique_ptr<Cell>>;

// A new grid with a new header and no cells; raster type 0 when none is given.
std::unique_ptr<GRID> GRID_CREATE(std::optional<int32_t> raster_type = std::nullopt);
// Frees the cells and the header of the grid.
void GRID_DELETE(GRID& grid);

// Value kind 1: n real values, 0: n integer values (n below 0 counts as 0);
// then n no-data flags, all false.
std::unique_ptr<XYF_CELL> XYF_CELL_CREATE(int32_t kind, int32_t n);
std::unique_ptr<XY_CELL> XY_CELL_CREATE();
std::unique_ptr<STRING_CELL> STRING_CELL_CREATE();
std::unique_ptr<DATE_CELL> DATE_CELL_CREATE();
// The date text is an ISO date (YYYY-MM-DD hh:mm:ss); an invalid one gives
// the error value of a date.
std::unique_ptr<DATE_FILE_CELL> DATE_FILE_CELL_CREATE(std::string_view date_text, std::string_view file);

// max(n, 0) new cells; false when the list itself cannot be had. A cell that
// cannot be had is left empty and the list goes on.
bool XY_ALLOCATE(int32_t n, CellList<XY_CELL>& list);
bool STR_ALLOCATE(int32_t n, CellList<STRING_CELL>& list);
bool DATE_ALLOCATE(int32_t n, CellList<DATE_CELL>& list);
// max(n, 0) empty references for the caller's date/file cells.
bool DATE_ALLOCATE(int32_t n, CellList<DATE_FILE_CELL>& list);

}  // namespace qx
