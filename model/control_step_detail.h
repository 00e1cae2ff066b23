// What the control checks and the group step share: the new factor of a
// control from its observed value, and the test line of an evaluation.
#pragma once
#include <cstdint>
#include <string_view>

#include "model/controls.h"

namespace qx::ktr_step {

// The due test with the rule of a summation control: a due date clears its
// sums, and the control is then evaluated whatever the test said.
bool due(KTR_RECORD& r, int32_t i, const KTR_STEPINFO& s);
// FAKTOR(1) from the observed value x by the control's type.
void new_factor(KTR_RECORD& r, float x, const KTR_STEPINFO& s);
// The threshold rule and then the smoothing, both from pass 2 on.
void threshold_and_smoothing(KTR_RECORD& r, const KTR_STEPINFO& s);
// The line of TSTKTR.TMP when the test output is on and the control writes.
void test_line(const KTR_RECORD& r, std::string_view tag, const KTR_STEPINFO& s);

}  // namespace qx::ktr_step
