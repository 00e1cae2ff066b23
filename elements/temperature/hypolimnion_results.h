// The hypolimnion result series of the layered reservoirs: the description
// <System>.HYPO.WELINFO and the series <System>.HYPO.WEL (.HYPO.WBL binary),
// one column per hypolimnion value of every reservoir with the layered
// model that writes results: heights in mNN, volumes in thousand m3.
#pragma once
#include <cstdint>
#include <string_view>

#include "network/result_output_hooks.h"
#include "timeseries/date_value.h"

namespace qx {

// Sets up the series of every temperature object on the unit of the
// arguments; true also when the unit is already open (a later run of the
// job keeps the first run's file) or temperatures are not computed.
bool TEMP_OUTPUT_HYPO(const SubmodelOutputArgs& args);
// The value cells of object `object`'s hypolimnion columns.
bool TEMP_OUTCELLS_HYPO(int32_t object, int32_t count);
// The step's values of every hypolimnion series. False when a value is not
// a finite number: the log names the reservoir, the value and the date, and
// nothing of the step reaches the series.
bool TEMP_OUTVALUES_HYPO(DATE_VALUE date, std::string_view date_text);

// Fills the hypolimnion row of the result output's further outputs.
void register_hypolimnion(ResultOutputHooks& hooks);

}  // namespace qx
