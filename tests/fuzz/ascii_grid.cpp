// The ASCII raster grid readers on one file: the first byte picks the cell
// type, the row order and the integer cell size of the job readers; the rest
// is the file. The header is read, then the cells through GRID_READ and the
// value readers, and a second header is compared with the first. A header
// may claim any size: what the file cannot hold must fail before it is
// allocated.
#include "core/file_units.h"
#include "fuzz_support.h"
#include "tasks/grids/ascii_grid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qx;
  if (size < 1) return 0;
  fuzz::reset_modules();
  const uint8_t mode = data[0];
  const std::string file = fuzz::write_file("grid.asc", fuzz::as_text(data + 1, size - 1));
  constexpr int32_t kUnit = 631;
  GridReadOptions options;
  options.integer_cellsize = (mode & 4) != 0;
  options.flip = (mode & 2) != 0;
  GRIDHEADER header;
  if (grid_read_header(header, file, kUnit, true, options)) {
    if ((mode & 1) != 0) {
      Grid2D<float> cells;
      grid_read_values(header, file, kUnit, true, header.NCOLS, header.NROWS, cells, options);
    } else {
      Grid2D<int32_t> cells;
      grid_read_values(header, file, kUnit, true, header.NCOLS, header.NROWS, cells, options);
    }
    header.BIGNORECOORD = (mode & 8) != 0;
    TGIS_READ_GRD(header, file, kUnit, false);
  }
  GRID grid;
  GRID_READ(grid, file, kUnit, (mode & 1) != 0 ? 1 : 0, options.flip);
  FILE_CLOSE(kUnit);
  fuzz::finish();
  return 0;
}
