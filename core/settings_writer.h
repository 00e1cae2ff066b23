// The settings writer: one 'Key=Value' or '[Section]' line at the current
// position of a settings file that the caller has opened for writing.
// Nothing is searched or replaced: a key already in the file is written a
// second time.
#pragma once
#include <cstdint>
#include <string_view>

namespace qx {

// Writes 'key=value' (both without trailing blanks, control characters
// dropped). 1 when written; -110 (no such file) and -101 (file not open)
// close the unit; -107 (open for another access) and -133 (the write failed)
// leave it open.
int32_t INI_WRITE_KEY(int32_t unit, std::string_view file_name, std::string_view key, std::string_view value);

// Writes '[section]' with the same checks and codes. The line is at most
// 255 characters, so a section name may have at most 253.
int32_t INI_WRITE_SECTION(int32_t unit, std::string_view file_name, std::string_view section);

}  // namespace qx
