// The start check of every run: a diversion keeps no start values of its
// own; the run starts when every diversion announced was created.
#include "elements/diversion/diversion.h"

namespace qx {

bool VER_START(int32_t /*i*/) {
  const DiversionState& s = diversion_state();
  return s.NVERREC == s.NVER;
}

}  // namespace qx
