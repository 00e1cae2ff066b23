/*
 * One template serves both precisions, so the two entry points always agree on what a gap mode
 * does.
 */
#include "core/missing_values.h"

#include "core/result_codes.h"

namespace qx {

namespace {

template <typename T>
int32_t gap_mode_apply(int16_t mode, T replacement, T& target) {
  switch (mode) {
    case GAP_MODE_ORIGINAL: return 0;
    case GAP_MODE_IGNORE: return 1;
    // The only mode that writes to the target; its result equals that of GAP_MODE_IGNORE, so the
    // code alone does not show a replacement.
    case GAP_MODE_REPLACE: target = replacement; return 1;
    case GAP_MODE_INTERPOLATION: return 3;
    case GAP_MODE_CANCEL: return GAP_RC_CANCEL;
    default: return 1;
  }
}

}  // namespace

int32_t GAP_MODE_APPLY(int16_t mode, float replacement, float& target) {
  return gap_mode_apply(mode, replacement, target);
}

int32_t GAP_MODE_APPLY_DBLE(int16_t mode, double replacement, double& target) {
  return gap_mode_apply(mode, replacement, target);
}

}  // namespace qx
