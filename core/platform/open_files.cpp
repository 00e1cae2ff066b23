/*
 * Reads the descriptor limit, lifts it and reports the result.
 */
#include "core/platform/open_files.h"

#include <sys/resource.h>

namespace qx {

int64_t raise_open_file_limit() {
  rlimit lim{};
  if (::getrlimit(RLIMIT_NOFILE, &lim) != 0) return -1;
  if (lim.rlim_cur != lim.rlim_max) {
    rlimit raised = lim;
    raised.rlim_cur = lim.rlim_max;
    // When the system refuses the raise, lim still holds the old limit.
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) lim = raised;
  }
  if (lim.rlim_cur == RLIM_INFINITY) return INT64_MAX;
  return static_cast<int64_t>(lim.rlim_cur);
}

}  // namespace qx
