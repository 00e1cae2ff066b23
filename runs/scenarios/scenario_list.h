// The scenario list of the scenario file: the numbers after the line
// "SCELIST=", one per line (only a line's first value counts), read on the
// list unit 29, which stays open from call to call.
#pragma once
#include <cstdint>

namespace qx {

// The next number of the list that differs from `current`: 0 when the
// scenario file has no list (message 3105 when it has no line "SCELIST="
// or cannot be opened for it), 999999 at an entry that is not a number, at
// 999999 itself and at the end of the file.
int32_t SCE_LIST_NEXT(int32_t current);

}  // namespace qx
