// The reading of a statistics job's input series into the module's work
// arrays: the whole binary series (dates in M_R8ARR, values in M_R4ARR, a
// missing or not-a-number value as -9999.999), optionally only the values of
// one calendar month, and on request a second pair of arrays of the same
// length, zeroed, for the job's own use.
#pragma once
#include <cstdint>
#include <string_view>

namespace qx {

// Reads the file on the module's input unit (set by the caller) and closes the
// unit. month 1..12 keeps only that month's values (0: all). True when the
// arrays hold the series; false after an ERROR entry.
bool TSTATIST_PROCESS_READBIN(std::string_view file, bool second_pair, int32_t month = 0);

}  // namespace qx
