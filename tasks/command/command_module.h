// The CMD task module. It keeps no units and no work arrays, so its terminate
// has nothing to do; the job type keeps its container in its job file.
#pragma once
#include <string>

namespace qx {

// Does nothing; the container stays until the next INI.
void TCMD_TERMINATE();
// "1.0" into the text, 1.0 as the result.
float TCMD_VERSION(std::string& text);

}  // namespace qx
