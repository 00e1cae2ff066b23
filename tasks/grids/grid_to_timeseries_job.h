// The GRID_TO_TIMESERIES job: the values of listed cells in a dated list of
// grids as binary series. Its object, attributes and READ.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/fixed_text.h"
#include "tasks/grids/grid_cells.h"

namespace qx {

struct TGRDTOTS {
  CellList<XYF_CELL> PTRXYF;        // the points, filled by the processing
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

}  // namespace qx
