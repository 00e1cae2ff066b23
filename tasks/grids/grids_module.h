// The grid and GIS task module: the containers of its five job types
// (GRID_TO_TIMESERIES, RASTER, GIS_FLOWTIME, GIS_EXTREM, GIS_MUSLE), their
// INI, CREATE, look-up and release, the module's file units and its shared
// work arrays, its terminate, its version and its registration.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "postproc/task_server/job_container.h"
#include "postproc/task_server/job_types.h"
#include "tasks/grids/ascii_grid.h"

namespace qx {

inline constexpr int32_t TEXTREM_MAX_GRIDS = 9;  // GIS_EXTREM: source and related grids at the most

// The shared arrays of the module, allocated on demand by the job types'
// readers and released by TGIS_FREE_GRIDS.
struct GisWorkArrays {
  std::vector<double> M_R8;  // GRID_TO_TIMESERIES: the dates of the date/grid list
  std::vector<float> M_R4;   // GRID_TO_TIMESERIES: the values of one point
  Grid2D<int32_t> M_IGRD2D;  // RASTER
  Grid2D<float> M_R4GRD2D;
  // GIS_EXTREM, whose grids stream through these one row at a time: the
  // extreme of each cell over the source grids read so far, and once the
  // related files are read the value its line writes; the grid (1 to 9) the
  // extreme came from, 0 when no grid took part; the direction of the
  // winner's point (related point files only); the row being read.
  Grid2D<float> extrem_value;
  Grid2D<uint8_t> extrem_winner;
  Grid2D<float> extrem_direction;
  std::vector<float> extrem_row;
  Grid2D<int32_t> M_I4EZGNODES2D;  // GIS_FLOWTIME
  Grid2D<float> M_R4FLOWTIME2D;
  Grid2D<int32_t> M_I4SYSELEMID2D;
  Grid2D<int32_t> M_I4EZGID2D;
  Grid2D<int32_t> M_I4FLOWDIR2D;  // GIS_FLOWTIME and GIS_MUSLE
  Grid2D<int32_t> M_I4FLOWACC2D;
  Grid2D<float> M_R4SLOPE2D;
  Grid2D<float> M_R4R2D;  // GIS_MUSLE
  Grid2D<float> M_R4K2D;
  Grid2D<float> M_R4C2D;
  Grid2D<float> M_R4P2D;
  Grid2D<float> M_R4SEDTRAP2D;
  Grid2D<float> M_R4EROS2D;
  Grid2D<float> M_R4ACCEROS2D;
  Grid2D<float> M_R4LS2D;
  bool r8_allocated = false;  // M_R8 and M_R4 are allocated (also when empty)
  bool r4_allocated = false;
};


// The module's file units, numbered by the running job (0: none yet).
struct GisUnits {
  int32_t input[6] = {};
  int32_t output[3] = {};
  int32_t flowtime = 0;
  int32_t source[9] = {};
  int32_t related[9] = {};
  int32_t extrem_out = 0;
};

// The module's state; each job type keeps its container in its job file.
struct GridsModuleState {
  GisUnits units;
  GisWorkArrays work;
  // The task file of the last GIS_EXTREM READ, for the later reading of its
  // grid lists.
  int32_t extrem_unit = 0;
  Text512 extrem_file;
  // The next RASTER CREATE fails to allocate its job's header (for the tests
  // of its text), once.
  bool raster_header_fault = false;
};

GridsModuleState& grids_state();
// The module's state as at process start (grids_reset() also empties the job
// types' containers).
void grids_state_reset();

// The work arrays of one job type released, before its INI sizes its
// container anew and when the type is released.
void TASCGRD_RELEASE_WORK();
void TFLOWTIME_RELEASE_WORK();
void TEXTREM_RELEASE_WORK();
void TMUSLE_RELEASE_WORK();

// Closes the module's units, releases the five types and the module's work
// arrays; may run again and again (defined beside the registration, which
// knows the containers).
void TGIS_TERMINATE();
// Every work array released.
void TGIS_RELEASE();
// "1.2" into the text, 1.2 as the result.
float TGIS_VERSION(std::string& text);

// The PROGRESS entry of a READ: the separator without its trailing blank and
// the text.
void gis_progress(std::string_view text);

}  // namespace qx
