// An ASCII raster grid (or the catchment mapping) as the task server's grid
// jobs read it: the task of tests/fuzz/projects/grid_task runs GIS_FLOWTIME
// and GIS_MUSLE over the grids of two small catchments, and the first byte
// of the input picks the file it replaces (the catchment, system-element,
// flow-direction, flow-accumulation, slope, K, C, P or sediment-trap grid,
// or the mapping file). A header may claim any size and the cells any
// values.
#include <array>
#include <string>

#include "task_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qx::fuzz;
  if (size < 1) return 0;
  static constexpr std::array<const char*, 10> kFiles = {"ezg.asc", "sys.asc", "dir.asc", "acc.asc", "slope.asc",
                                                         "k.asc",   "c.asc",   "p.asc",   "trap.asc", "map.txt"};
  run_task("grid_task", "Flow.tsk", kFiles[data[0] % kFiles.size()], as_text(data + 1, size - 1));
  return 0;
}
