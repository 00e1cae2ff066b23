// The steps of a GIS_MUSLE run: the reading of its grids, the LS factor and
// soil loss of every cell, the load carried down the flow paths, and the
// three result grids with their header.
#pragma once
#include <cstdint>
#include <string_view>

#include "tasks/grids/ascii_grid.h"
#include "tasks/grids/gis_musle_job.h"

namespace qx {

// The reference header of the GIS_MUSLE runs (the FlowAcc grid's).
GRIDHEADER& musle_header();

// A flow direction of the 1-to-8 coding (or its negative) in the D8
// coding; every other value as it is.
int32_t musle_d8_code(int32_t code);

// The cell size: CELLSIZE, or the mean of dx and dy in the dx/dy form.
float musle_cell_size(const GRIDHEADER& header);
// The LS factor of a cell of flow accumulation `acc` and slope `s` percent
// on cells of `cs` metres.
float musle_ls(int32_t acc, float s, float cs);

bool TMUSLE_PROCESS_READ(TMUSLE& job, GRIDHEADER& header);
bool TMUSLE_PROCESS_CALC(TMUSLE& job, const GRIDHEADER& header);
bool TMUSLE_PROCESS_CALC_ACC(TMUSLE& job, const GRIDHEADER& header);
bool TMUSLE_PROCESS_WRITE_EROS(TMUSLE& job, const GRIDHEADER& header);
bool TMUSLE_PROCESS_WRITE_ACC(TMUSLE& job, const GRIDHEADER& header);
bool TMUSLE_PROCESS_WRITE(TMUSLE& job, const GRIDHEADER& header);
bool TMUSLE_WRITE_GRIDHEADER(const GRIDHEADER& header, int32_t unit, std::string_view file);

}  // namespace qx
