// The system's own result files as an import source: the step results
// (".WEL" text or ".WBL" binary with its ".WELINFO") and the maxima file
// (".WMX"), one reader for both; the file tells its kind. The series of one
// element and result code, "<element>_<code>", within the import's period
// becomes a binary series.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "formats/import/import_driver.h"

namespace qx {

// The key's series of the steps between the state's range start and end
// (each where greater than 0) into the target. The number of values
// written; -121 a key that is not blank and holds no "_" (the file is not
// touched); 0 or the range's code when no step lies within the period or the
// file cannot be read; -136 no memory; the series read's code; -113 the key
// is not in the file; -133 the target could not be written. Both units are
// closed on return.
int32_t TIMPORT_WEL_READ(int32_t source_unit, std::string_view source_file, std::string_view key,
                         int32_t target_unit, std::string_view target_file, const TIMPORT_STATE& state);

// The driver's reader of codes 4 and 24: TIMPORT_WEL_READ with the import
// object as the key.
int32_t TIMPORT_WEL_READ(ImportCall& c);

// TIMPORT_WEL_READ with the driver's part built in: -107 without an import
// object, else the import object as the key; the finished flag set.
int32_t TIMPORT_WEL_READ_OBJECT(int32_t source_unit, int32_t target_unit, std::string_view source_file,
                                std::string_view target_file, std::array<int32_t, 6>& date_parts,
                                TIMPORT_STATE& state);

}  // namespace qx
