// Small operations on the module's grids and job objects: the neighbours of
// a cell that drain into it over a D8 flow-direction grid (1 east, 2
// south-east, 4 south, 8 south-west, 16 west, 32 north-west, 64 north, 128
// north-east; row 1 the northern edge), the sums of a grid over them, two
// value tests, the comparison of two grid headers and the setting of a job's
// section name.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "tasks/grids/ascii_grid.h"

namespace qx {

// Indexed by the direction codes 1..128 (only the eight powers of two used):
// flag d set means the neighbour in direction d drains into the cell.
using InflowFlags = std::array<bool, 129>;

void TGIS_INFLOW_CELLS(const Grid2D<int32_t>& flowdir, int32_t row, int32_t col, InflowFlags& flags);
// The sum of the flagged neighbours' values that are no no-data value
// (|no-data - v| >= 1e-4); neighbours outside the grid are passed over.
double TGIS_INFLOW_SUM_SNGL(const Grid2D<float>& grid, const InflowFlags& flags, float nodata, int32_t row,
                            int32_t col);
// The same with the no-data value rounded to the nearest whole number.
int32_t TGIS_INFLOW_SUM_INT(const Grid2D<int32_t>& grid, const InflowFlags& flags, float nodata, int32_t row,
                            int32_t col);
bool TGIS_VALUE_DIFFERS_INT(int32_t a, int32_t b);
// |a - b| >= 1e-6 in single precision.
bool TGIS_VALUE_DIFFERS_SNGL(float a, float b);
// Rows, columns, cell size and corners agree; otherwise one ERROR entry that
// names the first field that differs and the two files, and false.
bool TGRDTOTS_CHECKHEADER(const GRIDHEADER& h1, const GRIDHEADER& h2, std::string_view file1,
                          std::string_view file2);

void TFLOWTIME_SET_SECTION(int32_t id, std::string_view text);
void TEXTREM_SET_SECTION(int32_t id, std::string_view text);
void TMUSLE_SET_SECTION(int32_t id, std::string_view text);

}  // namespace qx
