// The two-level state values of the reach records, listed once in the
// order of their lines in the reach's block of the system-state file. The
// translation buffer is no pair: it shifts by one entry per step.
#pragma once
#include "elements/reach/reach.h"

namespace qx {

struct TrsPairs {
  template <typename Fields>
  static void fields(TRS_RECORD& r, Fields& f) {
    f.pair("r4Vol", r.r4Vol);
    f.pair("r4Volg", r.r4Volg);
  }
};

struct TrorPairs {
  template <typename Fields>
  static void fields(TROR_RECORD& r, Fields& f) {
    f.pairs("UFKT", r.UFKT);
    f.pairs("VOL", r.VOL);
  }
};

// Channels and curves alike.
struct TgerPairs {
  template <typename Fields, typename Record>
  static void fields(Record& r, Fields& f) {
    f.pairs("UFKT", r.UFKT);
    f.pair("WSPakt", r.WSPAKT);
  }
};

}  // namespace qx
