// The number of files the process may hold open at once.
#pragma once
#include <cstdint>

namespace qx {

// Raises the soft limit of open files to the hard limit and returns the soft
// limit in force afterwards; -1 when the system does not tell.
int64_t raise_open_file_limit();

}  // namespace qx
