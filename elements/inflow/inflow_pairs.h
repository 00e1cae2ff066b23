// The two-level state values of the inflow records, listed once in the
// order of their lines in the inflow's block of the system-state file: the
// discharge and the input of every substance, each as its value of the
// current step and of the previous one.
#pragma once
#include "elements/inflow/inflow.h"

namespace qx {

struct EinPairs {
  template <typename Fields>
  static void fields(EIN_RECORD& r, Fields& f) {
    f.pair("Qein", r.QEIN);
    for (EINSTOFF& e : r.PTRSTOFF) f.pair("Stoff", e.R4STOFF);
  }
};

}  // namespace qx
