#include "tasks/command/command_module.h"

namespace qx {

void TCMD_TERMINATE() {}

float TCMD_VERSION(std::string& text) {
  text = "1.0";
  return 1.0f;
}

}  // namespace qx
