// The module-wide objects of the catchments that the system's set-up reads
// after the flow network and releases with the system: the hydrotopes, one
// snow object per catchment, the soil calibration and the soil data.
#pragma once
#include <cstdint>
#include <string_view>

namespace qx {

struct CatchmentObjectsArgs {
  std::string_view path;         // project folder, ending in the separator
  std::string_view system_name;
  bool irrigation = false;       // the system's irrigation objects were read
  bool hydrotope_test = false;   // the hydrotopes' test output is on
  bool soil_test = false;        // the soil calibration's test output is on
  bool soil_function_test = false;
  int32_t catchments = 0;        // catchments of the network
  int32_t calibration_unit = 0;  // the unit the calibration file is read on
};

// The hydrotopes (from the open hydrotope file when `hydrotope_file` is
// set, one slot per line; else, and for a file without a line, one per
// catchment, which then clears the flag), the snow objects and the soil
// calibration, in this order. False when the reading must stop (`error`
// is set); a failed snow allocation sets `error` and the reading goes on.
bool catchment_objects_read(const CatchmentObjectsArgs& a, bool& hydrotope_file, bool& error);

// Releases the soil types, soils, land uses and soil layers.
void catchment_soils_free();

}  // namespace qx
