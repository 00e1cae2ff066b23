// The start of every run: a curve diversion's flag that its curve was
// extrapolated is cleared (a run reports only its own extrapolation; a
// system-state file read after the start may set it again); the run starts
// when every diversion announced was created.
#include "elements/diversion/diversion.h"

namespace qx {

bool VER_START(int32_t i) {
  const DiversionState& s = diversion_state();
  if (VKNL_RECORD* k = VER_GETKNL(i)) k->LKNLExpol = {false, false};
  return s.NVERREC == s.NVER;
}

}  // namespace qx
