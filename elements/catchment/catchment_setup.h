// The module-wide objects of the catchments that the system's set-up reads
// after the flow network and releases with the system: the soil types,
// soils and land uses, the irrigation objects, the hydrotopes, one snow
// object per catchment, the soil calibration and the evapotranspiration
// objects. The catchment's registration puts them in its objects row.
#pragma once

namespace qx {

struct KindObjectsReadArgs;  // network/element_kinds.h

// Reads the objects in the order above. The hydrotopes come from the open
// hydrotope file when its flag is set, one slot per line; else, and for a
// file without a line (which then clears the flag), one per catchment.
// False when the reading must stop (the error flag is set); a failed snow
// allocation sets the error flag and the reading goes on up to the
// evapotranspiration objects, which are then not read.
bool catchment_objects_read(const KindObjectsReadArgs& a);

// Releases the soil types, soils, land uses and soil layers.
void catchment_soils_free();

}  // namespace qx
