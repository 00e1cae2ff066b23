// The controls' share of reading the operating rules: the counting pass and
// the containers, the controls of every element, then the gauges and the
// control groups.
#pragma once
#include <cstdint>
#include <string_view>

namespace qx {

struct SYSCONT;

// The unit of the control file.
inline constexpr int32_t UNIT_KTR = 21;

// Counts the control file and allocates the containers; no control switches
// the controls off. The gauge switch goes on exactly when there are gauge
// controls. Failures set the error flag.
void SYS_READRULES_KTR_COUNT(SYSCONT& sys, bool& error);
// The controls of one element (while the controls are on).
void SYS_READRULES_KTR_ELEMENT(const SYSCONT& sys, std::string_view key, int32_t ielem, bool& error,
                               bool& warning);
// The gauges of the gauge controls and the control groups.
void SYS_READRULES_KTR_FINISH(const SYSCONT& sys, bool& error, bool& warning);

}  // namespace qx
