// The two-level state values of an urban area, listed once in the order of
// its block in the system-state file: the storage of the linear store [m3]
// and, when it has a curve, the curve's flag that it was evaluated above its
// last point; each as its value at the end of the step and at its start.
// The run's start empties the store and clears the flag, so that a run
// reports only its own extrapolation.
#pragma once
#include "elements/urban/urban.h"

namespace qx {

struct UrbPairs {
  template <typename Fields>
  static void fields(URB_RECORD& r, Fields& f, UKNL_RECORD* k) {
    f.split("Surb", r.SURB, r.SURB0);
    if (k != nullptr) f.split("LKNLExpol", k->LKNLExpol, k->LKNLEXPOL0);
  }
};

}  // namespace qx
