#include "elements/reach/reach_kind.h"

#include "elements/reach/reach.h"
#include "network/run_context.h"

namespace qx {

void register_reach_kind(ElementKindTable& kinds) {
  ElementKindOps& trs = kinds.by_code[KSYS_TRS];
  // The calibration file and the channel test output come from the run.
  trs.ALLOCATE = [](int32_t n) {
    const RunContext& c = run_context();
    return TRS_ALLOCATE(n, c.calibration_file, c.trs_test_unit);
  };
  trs.NEWID = TRS_NEWID;
  trs.READ = TRS_READ;
}

}  // namespace qx
