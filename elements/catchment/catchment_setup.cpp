#include "elements/catchment/catchment_setup.h"

#include <string>

#include "elements/hydrology/snow.h"
#include "elements/hydrotope/hydrotopes.h"
#include "elements/soil/soil_calibration.h"
#include "elements/soil/soil_layers.h"
#include "elements/soil/soil_types.h"

namespace qx {

bool catchment_objects_read(const CatchmentObjectsArgs& a, bool& hydrotope_file, bool& error) {
  EFL_SETSYSTEM({std::string(a.path), std::string(a.system_name), a.irrigation, a.hydrotope_test});
  if (hydrotope_file) {
    const int32_t nhru = EFL_READHRU(EFL_UNIT);
    if (nhru < 1) {
      hydrotope_file = false;
    } else if (!EFL_ALLOCATE(nhru, a.catchments, a.calibration_unit)) {
      error = true;
      return false;
    }
  } else if (a.catchments >= 1 && !EFL_ALLOCATE(a.catchments, a.calibration_unit)) {
    error = true;
    return false;
  }
  if (a.catchments > 0 && !SNOW_ALLOCATE(a.catchments)) error = true;
  soil_set_debug_switches(a.soil_test, a.soil_function_test);
  if (!BF_READKAL(a.path, a.system_name, a.soil_test)) {
    error = true;
    return false;
  }
  return true;
}

void catchment_soils_free() { BF_FREE(); }

}  // namespace qx
