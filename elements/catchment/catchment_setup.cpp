/*
 * Runs the readers and allocators of the shared objects one after another, passing outcomes
 * through the flags that the argument struct points to. The return value only tells whether
 * reading stopped early, so a caller needs the error flag as well.
 */
#include "elements/catchment/catchment_setup.h"

#include <string>

#include "elements/hydrology/evapotranspiration.h"
#include "elements/hydrology/snow.h"
#include "elements/hydrotope/crop_water.h"
#include "elements/hydrotope/hydrotopes.h"
#include "elements/hydrotope/irrigation.h"
#include "elements/soil/soil_calibration.h"
#include "elements/soil/soil_files.h"
#include "elements/soil/soil_layers.h"
#include "elements/soil/soil_types.h"
#include "network/element_kinds.h"

namespace qx {

bool catchment_objects_read(const KindObjectsReadArgs& a) {
  bool& error = *a.error;
  // Soil types, soils and land uses: counted, allocated and read.
  if (!soil_read_files(*a.has_boa, *a.has_bod, *a.has_lnz, a.has_jgg, error, *a.warning)) return false;
  // Irrigation objects: a false result switches irrigation off; an error
  // in a record also ends the reading.
  cwr_set_environment(a.crop_output);
  if (*a.irrigation) {
    const bool ok = IRR_READ(IRR_UNIT, error, *a.warning);
    if (!ok || error) *a.irrigation = false;
    if (error) return false;
  }
  // Must follow the irrigation reading, which may have cleared the flag handed over here by value.
  EFL_SETSYSTEM({std::string(a.path), std::string(a.system_name), *a.irrigation, a.hydrotope_test});
  if (*a.has_efl) {
    const int32_t nhru = EFL_READHRU(EFL_UNIT);
    if (nhru < 1) {
      *a.has_efl = false;
    } else if (!EFL_ALLOCATE(nhru, a.elements, a.calibration_unit)) {
      error = true;
      return false;
    }
  } else if (a.elements >= 1 && !EFL_ALLOCATE(a.elements, a.calibration_unit)) {
    error = true;
    return false;
  }
  // With 40 elements and a failed allocation, error is set but the calibration is still read, and
  // the function returns true.
  if (a.elements > 0 && !SNOW_ALLOCATE(a.elements)) error = true;
  soil_set_debug_switches(a.soil_test, a.soil_function_test);
  if (!BF_READKAL(a.path, a.system_name, a.soil_test)) {
    error = true;
    return false;
  }
  // An error left by the snow allocation skips this reading; a false result from the reader itself
  // also sets the flag.
  if (!error && a.elements > 0 && a.has_hyo && !ETP_READ(ETP_UNIT, a.has_jgg, a.has_wgg, a.has_tgg, error))
    error = true;
  return true;
}

void catchment_soils_free() { BF_FREE(); }

}  // namespace qx
