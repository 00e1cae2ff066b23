/*
 * Asks the system about standard output; an isatty error counts as no.
 */
#include "core/platform/terminal.h"

#include <unistd.h>

namespace qx {

bool stdout_is_terminal() { return isatty(STDOUT_FILENO) == 1; }

}  // namespace qx
