// The control result series: the description <System>.KTR.WELINFO and the
// factor series <System>.KTR.WEL (.KTR.WBL binary), one column per control
// that writes results.
#pragma once
#include <cstdint>
#include <string_view>

#include "network/result_output_hooks.h"
#include "timeseries/date_value.h"

namespace qx {

bool KTR_OUTPUT(const SubmodelOutputArgs& args);
bool KTR_OUTVALUES(int32_t unit, DATE_VALUE date, std::string_view date_text);

}  // namespace qx
